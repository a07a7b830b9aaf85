using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.Serialization;
using KyvexEngine;
using KyvexEngineTests;
using Point3 = KyvexEngine.Vector3;

// The script-facing GUI over the real engine: case tables the test runs
// outside or inside a GUI pass (GUIScriptTests.cpp opens one around a
// table when asked), and a behaviour whose OnGUI plays one control scene
// per dispatched event, reporting through LifecycleHooks.Step.
namespace KyvexTests
{
    public static class GUICases
    {
        const BindingFlags kAny = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        static object Field(object target, string name)
        {
            return target.GetType().GetField(name, kAny).GetValue(target);
        }

        static object StaticField(Type type, string name) { return type.GetField(name, kAny).GetValue(null); }
        static void SetStaticField(Type type, string name, object value) { type.GetField(name, kAny).SetValue(null, value); }

        static object Invoke(object target, string method, params object[] args)
        {
            try
            {
                return target.GetType().GetMethod(method, kAny).Invoke(target, args);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static T Uninitialized<T>() { return (T)FormatterServices.GetUninitializedObject(typeof(T)); }

        static string Text(Rect r) { return r.x + "," + r.y + "," + r.width + "," + r.height; }

        // "Class::Member" of every binding the GUI classes declare.
        public static string InternalCallNames()
        {
            var names = new List<string>();
            foreach (string name in new[] { "Event", "GUI", "GUILayoutUtility", "GUISettings", "GUIStyleState", "RectOffset",
                                            "GUIStyle", "GUIUtility", "GUIClip" })
            {
                Type type = typeof(GUI).Assembly.GetType("KyvexEngine." + name, true);
                foreach (MethodInfo method in type.GetMethods(kAny | BindingFlags.DeclaredOnly))
                {
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(name + "::" + method.Name);
                }
            }
            return string.Join(" ", names.ToArray());
        }

        // The bindings' own cases; any event, no pass needed.
        public static string Bindings()
        {
            return CaseTable.Run(t =>
            {
                RectOffset offset = new RectOffset();
                offset.left = 2; offset.right = 3; offset.top = 4; offset.bottom = 5;
                t.Same(Text(offset.Remove(new Rect(10, 10, 100, 50))), "12,14,95,41", "Remove");
                t.Same(offset.horizontal + "," + offset.vertical, "5,9", "horizontal, vertical");

                Event e = new Event();
                e.type = (EventType)(-1);
                t.Same((int)e.rawType, -1, "raw type after set_type(-1)");
                t.Same(e.commandName, "", "no command name");
                e.commandName = "Paste";
                t.Same(e.commandName, "", "set_commandName changes nothing");

                GUIUtility.systemCopyBuffer = "abc";
                t.Same(GUIUtility.systemCopyBuffer, "abc", "copy buffer");

                t.Raises<NullReferenceException>(() => Event.PopEvent(null), "PopEvent(null)", "GetRef");
                t.Raises<ArgumentException>(() => new Event((Event)null), "Event(null)");
                t.Raises<NullReferenceException>(() => new GUIStyle((GUIStyle)null), "GUIStyle(null)", "GetRef");

                // Objects made without their constructor have no record.
                t.Raises<NullReferenceException>(() => { var x = Uninitialized<Event>().type; }, "event without record", "GetRef");
                t.Raises<NullReferenceException>(() => { var x = Uninitialized<GUIStyle>().name; }, "style without record", "GetRef");
                t.Raises<NullReferenceException>(() => { var x = Uninitialized<RectOffset>().left; }, "offset without record", "GetRef");
                t.Raises<NullReferenceException>(() => Uninitialized<GUIStyle>().CalcSize(GUIContent.none), "measuring a zero style", "GetRef");
                t.Raises<NullReferenceException>(() => EngineSide.Call("GUI", "INTERNAL_CALL_DoLabel", new Rect(), GUIContent.none, IntPtr.Zero),
                                                 "label with a zero style", "GetRef");
                foreach (object target in new object[] { Uninitialized<Event>(), Uninitialized<GUIStyle>(), Uninitialized<RectOffset>(),
                                                         Uninitialized<GUIStyleState>() })
                {
                    try { Invoke(target, "Cleanup"); }
                    catch (Exception x) { t.That(false, "Cleanup of a " + target.GetType().Name + " without record raised " + x.GetType().Name); }
                }

                // State indices 0-7, offset indices 0-3.
                GUIStyle style = new GUIStyle();
                foreach (int index in new[] { -1, 8 })
                    t.Raises<ArgumentException>(() => Invoke(style, "GetStyleStatePtr", index), "state " + index);
                foreach (int index in new[] { -1, 4 })
                    t.Raises<ArgumentException>(() => Invoke(style, "GetRectOffsetPtr", index), "offset " + index);
                t.That((IntPtr)Invoke(style, "GetStyleStatePtr", 7) != IntPtr.Zero, "state 7");

                t.Same((float)EngineSide.Call("GUISettings", "Internal_GetCursorFlashSpeed"), 2.0f, "flash speed");
                t.That((bool)typeof(GUI).GetProperty("usePageScrollbars", kAny).GetValue(null, null), "page scrollbars");
                EngineSide.Call("GUI", "InternalRepaintEditorWindow");
                EngineSide.Call("GUIUtility", "Internal_ExitGUI");
                t.That(object.ReferenceEquals(EngineSide.Call("GUIUtility", "Internal_GetDefaultSkin", 1),
                                              EngineSide.Call("GUIUtility", "Internal_GetDefaultSkin", 0)), "one default skin");
            });
        }

        // A queued event whose command name only the engine sets.
        public static string PoppedCommandName()
        {
            Event e = new Event();
            bool popped = Event.PopEvent(e);
            e.commandName = "Paste";
            return popped + " " + e.commandName + " " + Event.PopEvent(e);
        }

        // F1: an event made from an address borrows the record.
        public static string BorrowAndClean(IntPtr record)
        {
            Event borrowed = new Event(record);
            string seen = borrowed.rawType + " " + borrowed.button;
            Invoke(borrowed, "Cleanup");
            GC.SuppressFinalize(borrowed);
            return seen + " " + (IntPtr)Field(borrowed, "nativePtr");
        }

        // Many owned events and styles left to the collector's finaliser thread.
        public static void Abandon(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                new Event(new Event());
                new GUIStyle(new GUIStyle()).normal.textColor = Color.red;
                new RectOffset();
                new GUIStyleState();
            }
        }

        public static void CollectAll()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        static Event Key(string description, EventModifiers extra = EventModifiers.None)
        {
            Event e = Event.ParseKeyboardEvent(description);
            e.modifiers |= extra;
            return e;
        }

        static string Parsed(string description)
        {
            Event e = Event.ParseKeyboardEvent(description);
            return (int)e.type + " " + (int)e.modifiers + " " + (int)e.keyCode + " " + (int)e.character;
        }

        public static string ParsedKey(string description) { return Parsed(description); }

        public static string Events()
        {
            return CaseTable.Run(t =>
            {
                // type, modifiers, key code, character
                var parses = new[] {
                    "#a|4 1 97 0", "a|4 0 97 97", "A|4 0 97 97", "|4 0 0 0", "return|4 0 13 10", "#return|4 1 13 10",
                    "tab|4 0 9 0", "escape|4 0 27 0", "space|4 0 32 32", "up|4 64 273 0", "^f5|4 66 286 0",
                    "[+]|4 0 270 43", "[enter]|4 0 271 10", "=|4 0 272 61", "[=]|4 0 272 61", "pgup|4 64 280 0",
                    "page up|4 64 280 0", "page down|4 64 281 0", "%delete|4 72 127 0", "&[0]|4 4 256 48",
                    "home|4 64 278 0", "keypadenter|4 0 271 0", "#1|4 1 49 0" };
                foreach (string row in parses)
                {
                    string[] parts = row.Split('|');
                    t.Same(Parsed(parts[0]), parts[1], "ParseKeyboardEvent(\"" + parts[0] + "\")");
                }

                // Equality and hashing.
                Event a = Key("a"), a32 = Key("a", EventModifiers.CapsLock);
                t.That(a.Equals(a32), "key downs differing in bit 32 are equal");
                t.Same(a.GetHashCode(), 97 * 37, "hash of a");
                t.Same(a32.GetHashCode(), 97 * 37 | 32, "hash of a with bit 32");
                Event upX = Key("x"), upY = Key("x");
                upX.type = upY.type = EventType.KeyUp;
                upY.character = 'Q';
                t.That(upX.Equals(upY), "key ups with equal key codes are equal");
                t.That(!Key("a").Equals(Key("b")), "other key codes differ");
                t.That(!Key("a").Equals(Key("#a")), "other modifiers differ");
                Event repaint = new Event(), twin = new Event();
                repaint.type = twin.type = EventType.Repaint;
                t.That(!repaint.Equals(twin) && repaint.Equals(repaint), "a repaint equals only itself");
                t.That(!a.Equals(null) && !a.Equals("a"), "null and other classes");
                Event down = new Event(), sameDown = new Event();
                down.type = sameDown.type = EventType.MouseDown;
                down.mousePosition = sameDown.mousePosition = new Vector2(3, 4);
                t.That(down.Equals(sameDown), "mouse events at one position");
                t.Same(down.GetHashCode(), new Vector2(3, 4).GetHashCode() * 37, "mouse hash");

                Event bits = new Event();
                bits.modifiers = EventModifiers.Shift | EventModifiers.FunctionKey;
                bits.modifier16 = true;
                t.Same((int)bits.modifiers, 1 | 16 | 64, "modifier16 set");
                bits.modifier16 = false;
                t.Same((int)bits.modifiers, 1 | 64, "modifier16 cleared");
                bits.shift = false;
                t.Same((int)bits.modifiers, 64, "shift cleared");

                t.That(new Event().pointerRay.origin == Point3.up, "pointer ray");
            });
        }

        // `current` assigned null before any dispatch (no master event yet).
        public static string CurrentBeforeDispatch()
        {
            object master = StaticField(typeof(Event), "s_MasterEvent"), current = StaticField(typeof(Event), "s_Current");
            SetStaticField(typeof(Event), "s_MasterEvent", null);
            SetStaticField(typeof(Event), "s_Current", null);
            string result = Event.current == null ? "null" : "set";
            try
            {
                Event.current = null;
                result += " nothing raised";
            }
            catch (NullReferenceException)
            {
                result += " raised";
            }
            SetStaticField(typeof(Event), "s_MasterEvent", master);
            SetStaticField(typeof(Event), "s_Current", current);
            return result;
        }

        public static float LineHeight() { return new GUIStyle().lineHeight; }

        public static string Styles()
        {
            return CaseTable.Run(t =>
            {
                GUIStyle style = new GUIStyle();
                t.That(object.ReferenceEquals(style.normal, style.normal), "one normal wrapper");
                t.That(object.ReferenceEquals(style.padding, style.padding), "one padding wrapper");
                style.wordWrap = true;
                t.That(style.heightDependsOnWidth, "a wrapping style depends on its width");
                style.name = "Grün";
                t.Same(style.name, "Grün", "name round trip");
                t.Same(new GUIStyle(style).name, "Grün", "copied name");
                t.Same(style.ToString(), "GUIStyle 'Grün'", "text form");
                t.Same(new RectOffset().ToString(), "RectOffset (l:0 r:0 t:0 b:0)", "offset text");
                t.That(object.ReferenceEquals(GUIStyle.none, GUIStyle.none), "one none style");

                // An offset taken from a style outlives every other reference to it.
                RectOffset kept = PaddingOfAFreshStyle();
                CollectAll();
                t.Same(kept.left + "," + kept.bottom, "7,9", "kept padding");
            });
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static RectOffset PaddingOfAFreshStyle()
        {
            GUIStyle style = new GUIStyle();
            style.padding.left = 7;
            style.padding.bottom = 9;
            return style.padding;
        }

        // The style's native state, as the test reads it back.
        public static GUIStyle NewStyle() { return new GUIStyle(); }
        public static string DependsOnWidth(GUIStyle style) { return "" + style.heightDependsOnWidth; }
        public static void SetNormalTextColor(GUIStyle style) { style.normal.textColor = new Color(0.25f, 0.5f, 0.75f, 1); }

        // The colour the caret would be drawn in now (inside a pass).
        public static Color CursorColor() { return (Color)EngineSide.Call("GUIStyle", "CursorColor"); }

        public static void SetCursorFlashSpeed(GUISkin skin, float speed)
        {
            skin.settings.GetType().GetField("m_CursorFlashSpeed", kAny).SetValue(skin.settings, speed);
        }

        public static GUISkin NewSkin() { return ScriptableObject.CreateInstance<GUISkin>(); }

        public static string Skins()
        {
            return CaseTable.Run(t =>
            {
                GUISkin skin = NewSkin();
                int count = 0;
                var seen = new List<string>();
                foreach (GUIStyle s in skin)
                {
                    ++count;
                    seen.Add(s.name);
                }
                t.Same(count, 20, "styles of a new skin");
                t.Same(skin.labelStyle.name, "label", "slot 4's name");
                t.Same(skin.windowStyle.name, "window", "slot 7's name");
                t.Same(skin.customStyles.Length, 1, "one empty custom entry");
                t.That(object.ReferenceEquals(skin.FindStyle("BOX"), skin.boxStyle), "letter case aside");
                t.That(object.ReferenceEquals(skin.FindStyle("HorizontalScrollbarThumb"), skin.styleSlot13), "scrollbar thumb");
                t.That(skin.FindStyle("nothing") == null, "FindStyle of a missing name");

                GUIStyle custom = new GUIStyle();
                custom.name = "Label";
                skin.customStyles = new[] { null, custom };
                t.That(object.ReferenceEquals(skin.FindStyle("label"), custom), "a custom style replaces a slot of its name");
                t.Same(skin.labelStyle.name, "label", "the slot keeps its name");

                skin.boxStyle = null;
                t.That(skin.boxStyle != null && skin.boxStyle.name == "box", "an emptied slot gets a new style");

                GUISettings settings = new GUISettings();
                t.Same(settings.cursorFlashSpeed, 2.0f, "default flash speed");
                t.That(settings.selectionColor.Equals(new Color(0.5f, 0.5f, 1.0f, 1.0f)), "selection colour");
                t.That(settings.cursorColor.Equals(Color.white), "cursor colour");
                t.That(settings.selectWordOnDoubleClick && settings.selectLineOnTripleClick, "click selections");
                SetCursorFlashSpeedOf(settings, 0);
                t.Same(settings.cursorFlashSpeed, 0.0f, "stored speed 0");
            });
        }

        static void SetCursorFlashSpeedOf(GUISettings settings, float speed)
        {
            settings.GetType().GetField("m_CursorFlashSpeed", kAny).SetValue(settings, speed);
        }

        public static GUIStyle Lookup(GUISkin skin, string name) { return skin.GetStyle(name); }

        public static string SkinSummary(GUISkin skin)
        {
            int count = 0;
            foreach (GUIStyle style in skin)
                ++count;
            return count + " styles " + skin.boxStyle.name + " " + skin.labelStyle.name + " " + skin.windowStyle.name + " " +
                   skin.styleSlot13.name + " " + skin.styleSlot19.name;
        }
        public static GUIStyle ErrorStyle() { return GUISkin.errorStyle; }
        public static GUIStyle FromName(string name) { return GUIStyle.FromName(name); }
        public static GUIStyle Converted(string name) { GUIStyle style = name; return style; }
        public static void ForgetCurrentSkin() { SetStaticField(typeof(GUISkin), "current", null); }
        public static void SetFont(GUISkin skin, Font font) { skin.font = font; }
        public static void MakeCurrent(GUISkin skin) { Invoke(skin, "MakeCurrent"); }
        public static void SetDefaultFont(Font font) { GUIStyle.SetDefaultFont(font); }

        // Inside a pass.
        public static string BeginGUI(int skinMode, int instanceID)
        {
            EngineSide.Call("GUIUtility", "BeginGUI", skinMode, instanceID, 1);
            return StaticField(typeof(GUIUtility), "ownerInstanceID") + " " + GUI.ActiveSkin.GetInstanceID();
        }

        public static void SetActiveSkin(GUISkin skin) { GUI.ActiveSkin = skin; }
        public static int ActiveSkinID() { return GUI.ActiveSkin.GetInstanceID(); }

        public static string Utility()
        {
            return CaseTable.Run(t =>
            {
                Func<Exception, bool> fromException = x => (bool)EngineSide.Call("GUIUtility", "EndGUIFromException", x);
                t.That(!fromException(null), "no exception");
                t.That(!fromException(new InvalidOperationException()), "an ordinary exception");
                t.That(fromException(new GUIExitException()), "an exit exception");
                t.That(fromException(new TargetInvocationException(new GUIExitException())), "a wrapped exit exception");

                object first = GUIUtility.GetControlState(typeof(List<int>), 4242);
                t.That(object.ReferenceEquals(first, GUIUtility.GetControlState(typeof(List<int>), 4242)), "same ID and type");
                object other = GUIUtility.GetControlState(typeof(List<string>), 4242);
                t.That(other is List<string>, "another type replaces it");
                t.That(!object.ReferenceEquals(first, GUIUtility.GetControlState(typeof(List<int>), 4242)), "and is replaced again");
                t.Raises<MissingMethodException>(() => GUIUtility.GetControlState(typeof(string), 4243), "a type without parameterless constructor");

                Matrix4x4 saved = GUI.TransformMatrix;
                GUIUtility.RotateAboutPoint(90, new Vector2(10, 0));
                t.Near(GUI.TransformMatrix.MultiplyPoint(new Point3(20, 0, 0)), new Point3(10, 10, 0), 1e-4f, "rotate (20, 0)");
                GUI.TransformMatrix = saved;
                GUIUtility.ScaleAboutPoint(new Vector2(2, 2), new Vector2(10, 10));
                t.Near(GUI.TransformMatrix.MultiplyPoint(new Point3(10, 10, 0)), new Point3(10, 10, 0), 1e-4f, "scale keeps the pivot");
                t.Near(GUI.TransformMatrix.MultiplyPoint(new Point3(11, 10, 0)), new Point3(12, 10, 0), 1e-4f, "scale (11, 10)");
                GUI.TransformMatrix = saved;

                GUI.color = new Color(1, 0, 0, 0.5f);
                t.That(GUI.color.Equals(new Color(1, 0, 0, 0.5f)), "colour");
                GUI.color = Color.white;
                t.That(GUI.contentColor.Equals(Color.white), "content colour");
                GUIUtility.hotControl = 17;
                t.Same(GUIUtility.hotControl, 17, "hot control");
                GUIUtility.hotControl = 0;
                GUIUtility.keyboardControl = 5;
                t.Same(GUIUtility.keyboardControl, 5, "keyboard control");
                GUIUtility.keyboardControl = 0;
                t.Same(GUIUtility.pixelsPerPoint, 1.0f, "pixels per point");
                int id = GUIUtility.GetControlID(9, FocusType.Passive);
                t.Same(GUIUtility.GetControlID(9, FocusType.Passive, new Rect()), id + 1, "IDs in order");
            });
        }

        public static string OutsideOnGUI()
        {
            return CaseTable.Run(t =>
            {
                t.Raises<ArgumentException>(() => { var s = GUI.ActiveSkin; }, "skin outside OnGUI", ScriptApiTexts());
                t.Raises<ArgumentException>(() => GUI.BoxControl(new Rect(), GUIContent.none, GUIStyle.none), "box outside OnGUI");
            });
        }

        static string ScriptApiTexts() { return (string)typeof(GUI).Assembly.GetType("KyvexEngine.ScriptApiTexts").GetField("OutsideOnGUI").GetValue(null); }

        public static string TextureFits()
        {
            return CaseTable.Run(t =>
            {
                var rows = new[] {
                    // mode, aspect, screen, source
                    "2|2|0,25,100,50|0,0,1,1", "1|2|0,0,100,100|0.25,0,0.5,1", "0|2|0,0,100,100|0,0,1,1",
                    "2|0.5|25,0,50,100|0,0,1,1", "1|0.5|0,0,100,100|0,0.25,1,0.5" };
                foreach (string row in rows)
                {
                    string[] p = row.Split('|');
                    object[] args = { new Rect(0, 0, 100, 100), float.Parse(p[1]), (TextureScaleMode)int.Parse(p[0]), null, null };
                    bool drawn = (bool)typeof(GUI).GetMethod("FitTexture", kAny).Invoke(null, args);
                    t.That(drawn, "mode " + p[0] + " draws");
                    t.Same(Text((Rect)args[3]) + "|" + Text((Rect)args[4]), p[2] + "|" + p[3], "mode " + p[0] + " aspect " + p[1]);
                }
                object[] bad = { new Rect(0, 0, 100, 100), 2.0f, (TextureScaleMode)3, null, null };
                t.That(!(bool)typeof(GUI).GetMethod("FitTexture", kAny).Invoke(null, bad), "mode 3 draws nothing");
            });
        }

        public static string ScratchText() { return "" + Field(StaticField(typeof(GUIContent), "textScratch"), "m_Text"); }

        // F20: a control's state object, kept to compare with a later request.
        static object s_KeptState;
        public static void KeepState(int controlID) { s_KeptState = GUIUtility.GetControlState(typeof(List<int>), controlID); }
        public static string SameState(int controlID)
        {
            return "" + object.ReferenceEquals(s_KeptState, GUIUtility.GetControlState(typeof(List<int>), controlID));
        }
    }

    // Plays the control scene GUIScenes.scene in OnGUI, once per event.
    public class GUIControlProbe : MonoBehaviour
    {
        void OnGUI() { GUIScenes.Play(this); }
    }

    public static class GUIScenes
    {
        public static string scene = "";
        public static KyvexEngine.Texture texture;

        public static void SetScene(string name) { scene = name; }
        public static void SetTexture(KyvexEngine.Texture t) { texture = t; }

        static void Report(KyvexEngine.Object self, string step) { LifecycleHooks.Step(self, step); }

        public static void Play(MonoBehaviour self)
        {
            Event e = Event.current;
            string type = "" + (int)e.rawType;
            switch (scene)
            {
                case "hold":
                {
                    bool held = GUI.HoldButtonControl(new Rect(0, 0, 100, 40), GUIContent.none, GUIStyle.none, FocusType.Passive);
                    Report(self, "hold " + type + " " + held + " hot " + (GUIUtility.hotControl != 0));
                    break;
                }
                case "button":
                    if (GUI.ButtonControl(new Rect(0, 0, 100, 40), "Tap"))
                        Report(self, "clicked " + type);
                    break;
                case "label":
                    GUI.LabelControl(new Rect(0, 0, 100, 40), "scratch text");
                    break;
                case "texture":
                    GUI.TextureControl(new Rect(0, 0, 100, 100), texture, TextureScaleMode.FitInRect);
                    Report(self, "texture " + type);
                    break;
                case "box":
                    GUI.BoxControl(new Rect(0, 0, 100, 40), "Box");
                    Report(self, "box " + type + " " + e.rawType);
                    break;
            }
        }
    }

    // Reports the mouse messages its game object receives, as "<name> <message>".
    public class MouseProbe : MonoBehaviour
    {
        void Report(string message) { LifecycleHooks.Step(this, gameObject.name + " " + message); }
        void OnMouseDown() { Report("down"); }
        void OnMouseUp() { Report("up"); }
        void OnMouseUpAsButton() { Report("upAsButton"); }
        void OnMouseDrag() { Report("drag"); }
        void OnMouseEnter() { Report("enter"); }
        void OnMouseOver() { Report("over"); }
        void OnMouseExit() { Report("exit"); }
    }
}
