using System;
using System.Collections;
using System.Reflection;
using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngineTests;

// Automatic layout, sliders, scrollbars, scroll areas and windows of the
// script-facing GUI: case tables that build layout trees directly, run
// layout passes (inside the GUI pass GUILayoutTests.cpp opens), or queue
// events through the frame's dispatch (GUIDriver) to a LayoutProbe whose
// OnGUI plays the table's scene, with the repeat clock stepped by the table.
// Fixture styles have fixed sizes, margins and paddings, so no font is needed.
namespace KyvexTests
{
    // Native helpers the test registers.
    public static class GUIDriver
    {
        // Queues one event and runs the frame's GUI dispatch of it.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Dispatch(int type, float x, float y, float dx, float dy);
        // The frame's repaint dispatch, at the last event's mouse position.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Repaint();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetFixedSize(GUIStyle style, float width, float height);
    }

    // The engine's internal layout and control members, by name.
    static class In
    {
        const BindingFlags kAny = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
        static readonly Assembly s_Engine = typeof(GUI).Assembly;

        public static Type Type(string name) { return s_Engine.GetType("KyvexEngine." + name, true); }

        static MemberInfo Member(Type type, string name)
        {
            for (Type t = type; t != null; t = t.BaseType)
            {
                FieldInfo field = t.GetField(name, kAny | BindingFlags.DeclaredOnly);
                if (field != null)
                    return field;
                PropertyInfo property = t.GetProperty(name, kAny | BindingFlags.DeclaredOnly);
                if (property != null)
                    return property;
            }
            throw new MissingMemberException(type.Name, name);
        }

        static object Read(MemberInfo member, object target)
        {
            var field = member as FieldInfo;
            return field != null ? field.GetValue(target) : ((PropertyInfo)member).GetValue(target, null);
        }

        static void Write(MemberInfo member, object target, object value)
        {
            var field = member as FieldInfo;
            if (field != null)
                field.SetValue(target, value);
            else
                ((PropertyInfo)member).SetValue(target, value, null);
        }

        public static object Get(object target, string name) { return Read(Member(target.GetType(), name), target); }
        public static void Set(object target, string name, object value) { Write(Member(target.GetType(), name), target, value); }
        public static object GetStatic(string type, string name) { return Read(Member(Type(type), name), null); }
        public static void SetStatic(string type, string name, object value) { Write(Member(Type(type), name), null, value); }

        static object Invoke(Type type, object target, string name, object[] args)
        {
            foreach (MethodInfo method in type.GetMethods(kAny))
            {
                if (method.Name != name || method.GetParameters().Length != args.Length || method.IsStatic != (target == null))
                    continue;
                try
                {
                    return method.Invoke(target, args);
                }
                catch (TargetInvocationException e)
                {
                    throw e.InnerException;
                }
            }
            throw new MissingMethodException(type.Name, name);
        }

        public static object Call(object target, string name, params object[] args) { return Invoke(target.GetType(), target, name, args); }
        public static object Static(string type, string name, params object[] args) { return Invoke(Type(type), null, name, args); }

        public static object New(string type, params object[] args)
        {
            try
            {
                return Activator.CreateInstance(Type(type), kAny, null, args, null);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }
    }

    // A layout entry or group of the engine.
    sealed class LayoutNode
    {
        public readonly object target;

        public LayoutNode(object target) { this.target = target; }

        float F(string name) { return (float)In.Get(target, name); }
        public float minWidth { get { return F("minWidth"); } }
        public float maxWidth { get { return F("maxWidth"); } }
        public float minHeight { get { return F("minHeight"); } }
        public float maxHeight { get { return F("maxHeight"); } }
        public int stretchWidth { get { return (int)In.Get(target, "stretchWidth"); } }
        public int stretchHeight { get { return (int)In.Get(target, "stretchHeight"); } }
        public Rect rect { get { return (Rect)In.Get(target, "rect"); } }
        public RectOffset Margin { get { return (RectOffset)In.Get(target, "Margin"); } }
        public object this[string name] { get { return In.Get(target, name); } }

        public IList Children { get { return (IList)In.Get(target, "entries"); } }
        public LayoutNode Child(int i) { return new LayoutNode(Children[i]); }

        // "x+width" of every child.
        public string Spans()
        {
            var spans = new System.Collections.Generic.List<string>();
            foreach (object child in Children)
            {
                Rect r = new LayoutNode(child).rect;
                spans.Add(r.x + "+" + r.width);
            }
            return string.Join(" ", spans.ToArray());
        }

        public void MeasureWidth() { In.Call(target, "MeasureWidth"); }
        public void MeasureHeight() { In.Call(target, "MeasureHeight"); }
        public void PlaceHorizontally(float x, float width) { In.Call(target, "PlaceHorizontally", x, width); }
        public void PlaceVertically(float y, float height) { In.Call(target, "PlaceVertically", y, height); }

        public LayoutNode LayOutWidth(float x, float width)
        {
            MeasureWidth();
            PlaceHorizontally(x, width);
            return this;
        }
    }

    public static class GUILayoutCases
    {
        // Styles of fixed sizes, margins and paddings; they never stretch unless asked.
        static GUIStyle Style(float fixedWidth = 0, float fixedHeight = 0, bool stretch = false)
        {
            var style = new GUIStyle();
            style.stretchWidth = stretch;
            style.stretchHeight = stretch;
            GUIDriver.SetFixedSize(style, fixedWidth, fixedHeight);
            return style;
        }

        static GUIStyle Margins(int left, int right)
        {
            GUIStyle style = Style();
            style.margin.left = left;
            style.margin.right = right;
            return style;
        }

        static LayoutOption Option(int kind, object value)
        {
            return (LayoutOption)In.New("LayoutOption", Enum.ToObject(In.Type("LayoutOptionKind"), kind), value);
        }

        const int kFixedWidth = 0, kFixedHeight = 1, kMinWidth = 2, kMaxWidth = 3, kStretchWidth = 6, kSpacing = 13;

        static LayoutNode Entry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, params LayoutOption[] options)
        {
            return new LayoutNode(In.New("LayoutEntry", minWidth, maxWidth, minHeight, maxHeight, style, options));
        }

        static LayoutNode Group(string type, bool vertical, GUIStyle style, LayoutOption[] options, params LayoutNode[] children)
        {
            var group = new LayoutNode(In.New(type));
            In.Set(group.target, "vertical", vertical);
            In.Set(group.target, "style", style);
            In.Call(group.target, "TakeOptions", (object)options);
            foreach (LayoutNode child in children)
                In.Call(group.target, "Add", child.target);
            return group;
        }

        static LayoutNode Row(params LayoutNode[] children) { return Group("LayoutGroup", false, GUIStyle.none, null, children); }

        static GUIStyle SpacerStyle { get { return (GUIStyle)In.GetStatic("GUILayoutUtility", "SpacerStyle"); } }

        public static string OptionsAndEntries()
        {
            return CaseTable.Run(t =>
            {
                GUIStyle plain = Style();
                LayoutNode minThenMax = Entry(0, 0, 0, 0, plain, Option(kMinWidth, 80f), Option(kMaxWidth, 50f));
                t.Same(minThenMax.minWidth + "/" + minThenMax.maxWidth, "50/50", "minimum 80, then maximum 50");
                LayoutNode maxThenMin = Entry(0, 0, 0, 0, plain, Option(kMaxWidth, 50f), Option(kMinWidth, 80f));
                t.Same(maxThenMin.minWidth + "/" + maxThenMin.maxWidth, "80/80", "maximum 50, then minimum 80");

                GUIStyle stretching = Style(0, 0, true);
                t.Same(Entry(0, 0, 0, 0, stretching).stretchWidth, 1, "a stretching style stretches");
                t.Same(Entry(0, 0, 0, 0, stretching, Option(kFixedWidth, 40f)).stretchWidth, 0, "a fixed width clears stretch");
                t.Same(Entry(0, 0, 0, 0, stretching, Option(kMinWidth, 40f)).stretchWidth, 1, "a minimum width keeps it");
                t.Same(Entry(0, 0, 0, 0, stretching, Option(kFixedHeight, 40f)).stretchHeight, 0, "a fixed height clears it");
                t.Same(Entry(0, 0, 0, 0, Style(30, 0, true)).stretchWidth, 0, "a style of fixed width never stretches");
                t.Raises<InvalidCastException>(() => Entry(0, 0, 0, 0, plain, Option(kStretchWidth, 2f)), "a stretch share must be an int");
                t.Raises<NullReferenceException>(() => Entry(0, 0, 0, 0, null, Option(kMinWidth, 1f)), "an entry with options needs a style");
                t.That(object.ReferenceEquals(new LayoutNode(In.New("LayoutEntry", 0f, 0f, 0f, 0f, null))["style"], GUIStyle.none),
                       "an entry without options takes the none style for null");

                LayoutNode shares = Row(Entry(10, 10, 5, 5, plain, Option(kStretchWidth, 3)), Entry(10, 10, 5, 5, plain, Option(kStretchWidth, 1)));
                t.Same(shares.LayOutWidth(0, 100).Spans(), "0+70 70+30", "stretch 3 gets three times the surplus of stretch 1");
            });
        }

        // Heights of wrapped text at two widths, with and without a fixed height (the test sets a font).
        public static string WrappedText()
        {
            return CaseTable.Run(t =>
            {
                GUIStyle wrapping = Style();
                wrapping.wordWrap = true;
                var content = new GUIContent("Some words that wrap onto several lines in a narrow place");
                Func<LayoutOption[], float, float> heightAt = (options, width) => {
                    var entry = new LayoutNode(In.New("WrappedTextEntry", wrapping, content, options));
                    entry.LayOutWidth(0, width);
                    entry.MeasureHeight();
                    return entry.minHeight + entry.maxHeight;
                };
                LayoutOption[] fixedHeight = { Option(kFixedHeight, 25f) };
                t.Same(heightAt(fixedHeight, 60), 50f, "a fixed height at a narrow width");
                t.Same(heightAt(fixedHeight, 600), 50f, "a fixed height at a wide width");
                float narrow = heightAt(new LayoutOption[0], 60), wide = heightAt(new LayoutOption[0], 600);
                t.That(wide > 0 && narrow > wide, "without height options the height follows the width: " + narrow + " at 60, " + wide + " at 600");
                var measured = new LayoutNode(In.New("WrappedTextEntry", wrapping, content, new LayoutOption[0]));
                measured.MeasureWidth();
                t.That(measured.minWidth > 0 && measured.maxWidth > measured.minWidth, "widths measured from the text");
            });
        }

        public static string Groups()
        {
            return CaseTable.Run(t =>
            {
                GUIStyle plain = Style();
                // Margins (5 | 4), (6 | 2), (3 | 7) at spacing 0: gaps max(4, 6) and max(2, 3).
                LayoutNode margins = Row(Entry(10, 10, 5, 5, Margins(5, 4)), Entry(10, 10, 5, 5, Margins(6, 2)), Entry(10, 10, 5, 5, Margins(3, 7)));
                t.Same(margins.LayOutWidth(0, 39).Spans(), "0+10 16+10 29+10", "touching margins collapse to the larger");
                t.Same(margins.minWidth, 39f, "the gaps 6 and 3 count in the width, the outer margins do not");
                t.Same(margins.Margin.left + " " + margins.Margin.right, "5 7", "the outer margins pass to the row");

                LayoutNode ranges = Row(Entry(10, 30, 5, 5, plain), Entry(20, 60, 5, 5, plain));
                t.Same(ranges.LayOutWidth(0, 60).Spans(), "0+20 20+40", "between the sums every child gets t = 0.5 of its range");
                t.Same(ranges.LayOutWidth(0, 20).Spans(), "0+10 10+20", "below the minimum t = 0 and the row overflows");
                LayoutNode surplus = Row(Entry(10, 30, 5, 5, plain), Entry(20, 60, 5, 5, plain, Option(kStretchWidth, 1)));
                t.Same(surplus.LayOutWidth(0, 110).Spans(), "0+30 30+80", "beyond the maximum only the stretching child grows");

                LayoutNode half = Row(Entry(11.5f, 11.5f, 5, 5, plain));
                t.Same(half.LayOutWidth(10.5f, 11.5f).Spans(), "10+12", "10.5 and 11.5 place at 10 and 12");

                // A spacer: its width but no spacing and no gap in the measure; spacing after it in placement.
                LayoutNode spaced = Group("LayoutGroup", false, GUIStyle.none, new[] { Option(kSpacing, 5) },
                                    Entry(8, 8, 0, 0, SpacerStyle), Entry(10, 10, 5, 5, Margins(6, 0)), Entry(10, 10, 5, 5, Margins(3, 0)));
                t.Same(spaced.LayOutWidth(0, 36).Spans(), "0+8 13+10 31+10", "a spacer is followed by the spacing");
                t.Same(spaced.minWidth, 36f, "8 + 10 + 5 + 3 + 10: the first child after the spacer has no gap");

                // An unstyled column passes its children's smallest side margins outward and
                // places the child of the smallest left margin flush with its own rectangle.
                LayoutNode bare = Group("LayoutGroup", true, GUIStyle.none, null,
                                        Entry(10, 50, 5, 5, Margins(4, 6)), Entry(10, 50, 5, 5, Margins(7, 2)));
                t.Same(bare.LayOutWidth(100, 30).Spans(), "100+26 103+27", "children within the margins the column passed out");
                t.Same(bare.Margin.left + " " + bare.Margin.right + " " + bare.minWidth, "4 2 14", "the smallest margins become the column's");
                LayoutNode fixedColumn = Group("LayoutGroup", true, GUIStyle.none, new[] { Option(kFixedWidth, 40f) },
                                               Entry(10, 50, 5, 5, Margins(4, 6)), Entry(10, 50, 5, 5, Margins(7, 2)));
                t.Same(fixedColumn["heightPaddingForced"] + " " + fixedColumn["widthPaddingForced"], "True False",
                       "a width option forces the height side's padding only");
                fixedColumn.MeasureWidth();
                t.Same(fixedColumn.Margin.left + " " + fixedColumn.Margin.right, "4 2", "and the width measure still passes the margins out");

                // Heights of a column: the larger of touching margins and the padding.
                GUIStyle padded = Style();
                padded.padding.top = 4;
                padded.padding.bottom = 2;
                GUIStyle top3 = Style(), bottom5 = Style();
                top3.margin.top = 3;
                bottom5.margin.bottom = 5;
                LayoutNode column = Group("LayoutGroup", true, padded, null, Entry(10, 10, 20, 20, bottom5), Entry(10, 10, 30, 30, top3));
                column.LayOutWidth(0, 10);
                column.MeasureHeight();
                column.PlaceVertically(0, 100);
                t.Same(column.minHeight, 4f + 20 + 5 + 30 + 2, "a column's height");
                t.Same(column.Child(0).rect.y + " " + column.Child(1).rect.y, "4 29", "children below the padding, 5 apart");

                LayoutNode empty = Group("LayoutGroup", false, padded, null);
                empty.MeasureWidth();
                empty.MeasureHeight();
                t.Same(empty.minHeight + " " + empty["stretchableCountX"], "6 100", "an empty group measures to its padding");
            });
        }

        static LayoutNode ScrollGroup(GUIStyle horizontalBar, GUIStyle verticalBar, params LayoutNode[] children)
        {
            LayoutNode group = Group("ScrollLayoutGroup", true, GUIStyle.none, null, children);
            In.Set(group.target, "horizontalScrollbar", horizontalBar);
            In.Set(group.target, "verticalScrollbar", verticalBar);
            return group;
        }

        static GUIStyle HorizontalBar()
        {
            GUIStyle bar = Style(0, 15);
            bar.margin.top = 3;
            return bar;
        }

        static GUIStyle VerticalBar()
        {
            GUIStyle bar = Style(15, 0);
            bar.margin.left = 3;
            return bar;
        }

        public static string ScrollGroups()
        {
            return CaseTable.Run(t =>
            {
                GUIStyle plain = Style();
                LayoutNode wide = ScrollGroup(HorizontalBar(), VerticalBar(), Entry(500, 500, 50, 50, plain));
                wide.MeasureWidth();
                t.Same(wide.minWidth, 32f, "a scrollable side asks for at most 32");
                wide.PlaceHorizontally(0, 300);
                t.That((bool)wide["needsHorizontalScrollbar"], "500 in 300 needs the horizontal bar");
                t.Same(wide.Spans(), "0+500", "the content is placed in 500");
                t.Same(wide.rect.width + " " + wide["clientWidth"], "300 500", "the view keeps 300, the client is 500");
                wide.MeasureHeight();
                t.Same(wide.maxHeight, 50f + 15 + 3, "the height measure adds the bar's height and margin");

                LayoutNode big = ScrollGroup(HorizontalBar(), VerticalBar(), Entry(500, 500, 400, 400, plain));
                big.MeasureWidth();
                big.MeasureHeight();
                t.Same(big.minWidth + " " + big.minHeight, "32 32", "without size options at most 32 each way");
                LayoutNode sized = ScrollGroup(HorizontalBar(), VerticalBar(), Entry(500, 500, 400, 400, plain));
                In.Call(sized.target, "TakeOptions", (object)new[] { Option(kMinWidth, 200f) });
                sized.MeasureWidth();
                t.Same(sized.minWidth, 200f, "a minimum-width option wins over the cap");

                LayoutNode requested = ScrollGroup(HorizontalBar(), VerticalBar(), Entry(50, 60, 50, 50, plain));
                In.Set(requested.target, "needsVerticalScrollbar", true);
                requested.LayOutWidth(0, 100);
                t.Same(requested["clientWidth"] + " " + requested.rect.width, "82 100",
                       "content that fits gets the view less the requested vertical bar");

                // Taller than the view: placed again beside a vertical bar, then measured again.
                LayoutNode tall = ScrollGroup(HorizontalBar(), VerticalBar(), Entry(50, 200, 400, 400, plain));
                tall.LayOutWidth(0, 100);
                t.Same(tall["clientWidth"], (object)100f, "at first the content has the whole width");
                tall.MeasureHeight();
                tall.PlaceVertically(0, 100);
                t.Same(tall["clientWidth"] + " " + tall["clientHeight"] + " " + tall.rect.width, "82 400 100",
                       "then the width beside the vertical bar, and the content's height");
            });
        }

        static void SetType(EventType type) { Event.current.type = type; }
        static object Current { get { return In.GetStatic("GUILayoutUtility", "current"); } }
        static LayoutNode TopGroup { get { return new LayoutNode(In.Get(Current, "topGroup")); } }

        static object OpenGroup(GUIStyle style, Type type)
        {
            return In.Static("GUILayoutUtility", "OpenGroup", style, null, type);
        }

        static void CloseGroup() { In.Static("GUILayoutUtility", "CloseGroup"); }

        static Rect Reserve(float minWidth, float maxWidth, GUIStyle style)
        {
            return (Rect)In.Static("GUILayoutUtility", "ReserveSizedRect", minWidth, maxWidth, 10f, 10f, style, null);
        }

        // Inside a pass, on a 2048 x 1536 screen at 2 pixels per point.
        public static string LayoutUtility()
        {
            return CaseTable.Run(t =>
            {
                GUIStyle plain = Style();
                Type plainGroup = In.Type("LayoutGroup");

                SetType(EventType.Layout);
                In.Static("GUILayoutUtility", "BeginLayout", 42);
                object first = OpenGroup(plain, plainGroup);
                t.Same(Reserve(10, 10, plain), new Rect(0, 0, 1, 1), "the layout event gets the placeholder");
                CloseGroup();
                In.Static("GUILayoutUtility", "PerformLayout");
                SetType(EventType.Used);
                In.Static("GUILayoutUtility", "BeginLayout", 42);
                object appended = OpenGroup(plain, plainGroup);
                t.Same(Reserve(10, 10, plain), new Rect(0, 0, 1, 1), "the used event gets the placeholder");
                CloseGroup();
                t.Same(TopGroup.Children.Count, 2, "a used event appends a new group");
                SetType(EventType.Repaint);
                In.Static("GUILayoutUtility", "BeginLayout", 42);
                t.That(object.ReferenceEquals(OpenGroup(plain, plainGroup), first) && !object.ReferenceEquals(first, appended),
                       "the repaint walk finds the earlier group first");
                t.Same(Reserve(10, 10, plain).width, 10f, "and its placed entry");
                CloseGroup();

                // Requests that differ from the layout event's.
                SetType(EventType.Layout);
                In.Static("GUILayoutUtility", "BeginLayout", 42);
                Reserve(10, 10, plain);
                In.Static("GUILayoutUtility", "PerformLayout");
                SetType(EventType.MouseDown);
                In.Static("GUILayoutUtility", "BeginLayout", 42);
                const string requestsDiffer = " event: the GUI function made other requests in its layout event.";
                t.Raises<ArgumentException>(() => OpenGroup(plain, plainGroup), "a group where the layout event had an entry",
                                            "GUI layout: a group was opened where the layout event had a plain entry, in a MouseDown" + requestsDiffer);
                t.Raises<ArgumentException>(() => Reserve(10, 10, plain), "past the last child",
                                            "GUI layout: request 1 of a group that holds only 1 entries, in a MouseDown" + requestsDiffer);
                t.Same(TopGroup.Children.Count, 1, "the tree is unchanged");
                t.Raises<ArgumentException>(() => In.Static("GUILayoutUtility", "CreateGroupOfType", typeof(string)), "not a group type");

                // The screen in points: 1024 wide.
                SetType(EventType.Layout);
                In.Static("GUILayoutUtility", "BeginLayout", 43);
                Reserve(100, 300, plain);
                In.Static("GUILayoutUtility", "PerformLayout");
                t.Same(TopGroup.rect.width, 300f, "PerformLayout keeps the top group within its maximum");
                In.Static("GUILayoutUtility", "PerformFullScreenLayout");
                t.Same(TopGroup.rect.width, 1024f, "PerformFullScreenLayout gives it the screen");

                // A space takes height in a column and width in a row.
                In.Static("GUILayoutUtility", "BeginLayout", 44);
                GUIAutoLayout.SpaceControl(20);
                object row = OpenGroup(GUIStyle.none, plainGroup);
                In.Set(row, "vertical", false);
                GUIAutoLayout.SpaceControl(30);
                CloseGroup();
                LayoutNode spaceInColumn = TopGroup.Child(0), spaceInRow = new LayoutNode(row).Child(0);
                t.Same(spaceInColumn.minWidth + " " + spaceInColumn.maxWidth + " " + spaceInColumn.minHeight + " " + spaceInColumn.maxHeight,
                       "0 0 20 20", "a space in a column");
                t.Same(spaceInRow.minWidth + " " + spaceInRow.maxWidth + " " + spaceInRow.minHeight + " " + spaceInRow.maxHeight,
                       "30 30 0 0", "a space in a row");

                // An area: laid out on its own at its screen rectangle, the origin moved to its corner.
                Rect screenRect = new Rect(30, 40, 100, 50);
                In.Static("GUILayoutUtility", "BeginLayout", 45);
                GUIAutoLayout.OpenAreaControl(screenRect);
                t.Same(new LayoutNode(In.Get(Current, "topGroup")).rect, Rect.MinMaxRect(30, 40, 0, 0),
                       "the layout event opens the area from its corner to the new group's far corner");
                t.Same(GUIClip.Unclip(Vector2.zero), new Vector2(30, 40), "with the origin at the corner");
                Reserve(10, 10, plain);
                GUIAutoLayout.CloseAreaControl();
                In.Static("GUILayoutUtility", "PerformLayout");
                SetType(EventType.Repaint);
                In.Static("GUILayoutUtility", "BeginLayout", 45);
                GUIAutoLayout.OpenAreaControl(screenRect);
                t.Same(GUIClip.Unclip(Vector2.zero), new Vector2(30, 40), "inside the area the origin is its corner");
                t.Same(Reserve(10, 10, plain), new Rect(0, 0, 10, 10), "and its entries are placed from there");
                object area = In.Get(Current, "topGroup");
                t.Same(new LayoutNode(area).rect, screenRect, "the area is placed at its screen rectangle");
                SetType(EventType.Used);
                GUIAutoLayout.CloseAreaControl();
                t.That(object.ReferenceEquals(In.Get(Current, "topGroup"), area), "closing an area in a used event pops nothing");
                SetType(EventType.Repaint);
                GUIAutoLayout.CloseAreaControl();
            });
        }

        // Inside a layout pass: a window's function through the engine's call-back.
        public static string Windows()
        {
            return CaseTable.Run(t =>
            {
                GUISkin windowSkin = ScriptableObject.CreateInstance<GUISkin>(), callerSkin = ScriptableObject.CreateInstance<GUISkin>();
                GUI.ActiveSkin = callerSkin;
                string seen = "";
                GUI.WindowFunction function = id => {
                    seen = id + " " + (GUI.ActiveSkin == windowSkin) + " " + Event.current.type;
                    GUIAutoLayout.LabelControl(GUIContent.none, Style(30, 20));
                };
                In.Static("GUI", "CallWindowDelegate", function, 7, windowSkin, 1, 120f, 80f, GUIStyle.none);
                t.Same(seen, "7 True Layout", "the window's skin is current during its function");
                t.That(GUI.ActiveSkin == callerSkin, "and the caller's skin again afterwards");
                LayoutNode top = TopGroup;
                t.Same(top.rect, new Rect(0, 0, 120, 80), "forceRect fixes the window group's size");
                t.Same(top["windowID"], (object)7, "the group tops window 7's layout");
                t.Same(top.Child(0).rect, new Rect(0, 0, 30, 20), "the window's label is placed");
                UnityObjectDestroy(windowSkin);
                UnityObjectDestroy(callerSkin);
            });
        }

        static void UnityObjectDestroy(KyvexEngine.Object o) { KyvexEngine.Object.DestroyImmediate(o); }

        // Scenes played by LayoutProbe, and the values they keep between events.
        public static Action<MonoBehaviour> scene;
        static float s_Value;
        static Vector2 s_Position;
        static Vector2 s_Origin;
        static Rect s_Shown;
        static double s_Now;

        static object s_EngineClock;

        // After each test: no scene, the engine's own clock, nothing held.
        public static void Reset()
        {
            scene = null;
            if (s_EngineClock != null)
                In.SetStatic("GUI", "repeatClock", s_EngineClock);
            In.SetStatic("GUI", "activeScrollbarId", 0);
            GUIUtility.hotControl = 0;
        }

        static void At(double milliseconds) { s_Now = milliseconds; }
        static void Press(float x, float y) { GUIDriver.Dispatch((int)EventType.MouseDown, x, y, 0, 0); }
        static void Drag(float x, float y) { GUIDriver.Dispatch((int)EventType.MouseDrag, x, y, 0, 0); }
        static void Release(float x, float y) { GUIDriver.Dispatch((int)EventType.MouseUp, x, y, 0, 0); }
        static bool Hot { get { return GUIUtility.hotControl != 0; } }

        // Repaints at each time; the values after each.
        static string RepaintsAt(params double[] times)
        {
            var values = new System.Collections.Generic.List<string>();
            foreach (double time in times)
            {
                At(time);
                GUIDriver.Repaint();
                values.Add("" + s_Value);
            }
            return string.Join(" ", values.ToArray());
        }

        static void UseSteppedClock()
        {
            if (s_EngineClock == null)
                s_EngineClock = In.GetStatic("GUI", "repeatClock");
            Func<double> clock = () => s_Now;
            In.SetStatic("GUI", "repeatClock", clock);
        }

        static void PlaySlider(Rect track, float size, float start, float end, GUIStyle trackStyle, GUIStyle thumbStyle)
        {
            scene = self => {
                int id = GUIUtility.GetControlID(4711, FocusType.Passive);
                s_Value = (float)In.Static("GUI", "SliderControl", track, s_Value, size, start, end, trackStyle, thumbStyle, true, id);
            };
        }

        public static string Sliders()
        {
            return CaseTable.Run(t =>
            {
                UseSteppedClock();
                GUIStyle track = Style(), narrowThumb = Style(4, 0), noThumb = Style();

                PlaySlider(new Rect(0, 0, 100, 20), 0, 5, 5, track, narrowThumb);
                s_Value = 7;
                Press(50, 10);
                t.Same(s_Value, 7f, "start = end: the value comes back");
                t.That(!Hot, "start = end: a press is ignored");

                // Pixels per unit 1: the 4-wide thumb at 50 is hit from 46 to 58.
                PlaySlider(new Rect(0, 0, 100, 20), 0, 0, 96, track, narrowThumb);
                s_Value = 50;
                Press(47, 10);
                t.Same(s_Value, 50f, "a press on the thumb's 12-pixel hit area keeps the value");
                t.That(Hot, "and takes the mouse");
                Drag(57, 10);
                t.Same(s_Value, 60f, "the drag moves the value by the mouse");
                Release(57, 10);
                t.That(!Hot, "the release lets go");
                s_Value = 50;
                Press(45, 10);
                t.Same(s_Value, 43f, "size 0 never pages: the thumb jumps under the mouse");
                Drag(55, 10);
                t.Same(s_Value, 53f, "and follows it");
                Release(55, 10);

                // Reversed, size 10: limits [0, 90], paging by 9 the other way; pixels per unit -1.1.
                PlaySlider(new Rect(0, 0, 110, 20), 10, 100, 0, track, noThumb);
                foreach (string row in new[] { "50|10|59", "50|100|41", "88|1|90", "-5|100|-5" })
                {
                    string[] p = row.Split('|');
                    s_Value = float.Parse(p[0]);
                    Press(float.Parse(p[1]), 10);
                    t.Same("" + s_Value, p[2], "reversed: value " + p[0] + ", press at " + p[1]);
                    Release(0, 10);
                }

                // A trough press pages at once, then at 250, 280 and 310 ms and never between.
                PlaySlider(new Rect(0, 0, 200, 20), 10, 0, 200, track, noThumb);
                s_Value = 0;
                At(0);
                Press(150, 10);
                t.Same(s_Value, 9f, "the press pages at once");
                t.Same(RepaintsAt(100, 249, 250, 260, 279, 280, 309, 310), "9 9 18 18 18 27 27 36", "the repeat");
                At(320);
                Drag(5, 10);
                t.Same(RepaintsAt(340, 370, 400), "36 36 36", "crossing the thumb stops the paging");
                Release(5, 10);
                s_Value = 0;
                At(1000);
                Press(30, 10);
                t.Same(RepaintsAt(1250, 1280, 1310, 1340), "18 27 27 27", "it stops where the thumb reaches the mouse");
                t.That(!Hot, "and lets go of the mouse there");

                // F8: a track exactly as long as its padding and thumb has 0 pixels per unit.
                GUIStyle paddedTrack = Style();
                paddedTrack.padding.left = 5;
                paddedTrack.padding.right = 5;
                PlaySlider(new Rect(0, 0, 30, 20), 0, 0, 10, paddedTrack, Style(20, 0));
                s_Value = 4;
                Press(15, 10);
                Drag(25, 10);
                t.Same(s_Value, 4f, "0 pixels per unit: the value comes back");
                t.That(!Hot, "and no press is taken");
                PlaySlider(new Rect(0, 0, 100, 20), 0, 0, 96, track, narrowThumb);
                s_Value = float.NaN;
                Press(47, 10);
                GUIDriver.Repaint();
                t.That(float.IsNaN(s_Value) && !Hot, "a value that is not a number comes back unchanged");
            });
        }

        static void PlayScrollbar(float size, float top, float bottom)
        {
            scene = self => {
                s_Value = GUI.VerticalScrollbarControl(new Rect(0, 0, 20, 200), s_Value, size, top, bottom, GUI.ActiveSkin.verticalScrollbarStyle);
            };
        }

        // The default skin's vertical scrollbar with arrows 15 high.
        static void SizeScrollbarParts()
        {
            var skin = (GUISkin)In.Static("GUIUtility", "GetDefaultSkin");
            GUIDriver.SetFixedSize(skin.GetStyle("verticalScrollbarUpButton"), 0, 15);
            GUIDriver.SetFixedSize(skin.GetStyle("verticalScrollbarDownButton"), 0, 15);
        }

        public static string Scrollbars()
        {
            return CaseTable.Run(t =>
            {
                UseSteppedClock();
                SizeScrollbarParts();
                PlayScrollbar(20, 0, 200);
                s_Value = 100;
                At(0);
                Press(10, 5);
                t.Same(s_Value, 100f, "the press on the up arrow steps nothing yet");
                t.Same(RepaintsAt(0, 100, 249, 250, 260, 280, 300, 310), "90 90 90 80 80 70 70 60",
                       "a held arrow steps 10 at the first repaint, then at 250, 280 and 310 ms");
                At(320);
                Release(10, 5);
                t.Same(s_Value, 60f, "a release before the next step is due steps nothing");
                t.Same(In.GetStatic("GUI", "activeScrollbarId"), (object)0, "the release the arrow took ends the hold");

                PlayScrollbar(20, 200, 0);
                s_Value = 100;
                At(1000);
                Press(10, 5);
                t.Same(RepaintsAt(1000), "110", "reversed: the up arrow increases the value");
                Release(10, 5);
                t.Same(RepaintsAt(1100), "110", "nothing held, nothing steps");

                PlayScrollbar(20, 0, 200);
                s_Value = 500;
                t.Same(RepaintsAt(2000), "180", "a value beyond the range comes back clamped");
                s_Value = -3;
                t.Same(RepaintsAt(2000), "0", "below it too");
                s_Value = float.NaN;
                t.Same(RepaintsAt(2000), "0", "a value that is not a number becomes the range's start");

                PlayScrollbar(20, 0, 200);
                s_Value = 100;
                At(3000);
                Press(10, 5);
                t.Same(RepaintsAt(3000), "90", "the up arrow's first step");
                Press(10, 195);
                t.Same(RepaintsAt(3100, 3249, 3250), "90 90 100",
                       "the other arrow of the held bar is no first press: it waits for the step due at 250 ms");
                Release(10, 195);

                PlayScrollbar(20, 200, 0);
                s_Value = 195;
                t.Same(RepaintsAt(4000), "180", "reversed: clamped to the bottom value and the top less the size");
            });
        }

        static void PlayScrollArea(Rect position, Rect content, GUIStyle horizontal, GUIStyle vertical)
        {
            scene = self => {
                s_Position = (Vector2)In.Static("GUI", "OpenScrollArea", position, s_Position, content, false, false, horizontal, vertical, GUIStyle.none);
                s_Origin = GUIClip.Unclip(Vector2.zero);
                object states = In.GetStatic("GUI", "scrollAreaStates");
                s_Shown = (Rect)In.Get(In.Call(states, "Peek"), "shownRect");
                In.Static("GUI", "CloseScrollArea", true);
            };
        }

        static string Area() { return s_Position.x + "," + s_Position.y + " shown " + s_Shown.width + "x" + s_Shown.height; }

        // The default skin's scrollbars: 15 thick with a margin of 3 towards the content.
        static void SizeScrollbars(GUISkin skin)
        {
            GUIDriver.SetFixedSize(skin.horizontalScrollbarStyle, 0, 15);
            skin.horizontalScrollbarStyle.margin.top = 3;
            GUIDriver.SetFixedSize(skin.verticalScrollbarStyle, 15, 0);
            skin.verticalScrollbarStyle.margin.left = 3;
        }

        public static string ScrollAreas()
        {
            return CaseTable.Run(t =>
            {
                var skin = (GUISkin)In.Static("GUIUtility", "GetDefaultSkin");
                SizeScrollbars(skin);
                GUIStyle h = skin.horizontalScrollbarStyle, v = skin.verticalScrollbarStyle;
                Rect area = new Rect(0, 0, 100, 100);
                var rows = new[] {
                    // content size, position in, position and shown part out
                    new object[] { new Rect(0, 0, 50, 50), new Vector2(5, 5), "0,0 shown 100x100", "content that fits: no bars, position (0, 0)" },
                    new object[] { new Rect(0, 0, 50, 300), new Vector2(5, 40), "0,40 shown 82x100", "taller content: the vertical bar" },
                    new object[] { new Rect(0, 0, 90, 300), new Vector2(5, 40), "5,40 shown 82x82", "which narrows the clip below the content's width" },
                };
                foreach (object[] row in rows)
                {
                    PlayScrollArea(area, (Rect)row[0], h, v);
                    s_Position = (Vector2)row[1];
                    GUIDriver.Repaint();
                    t.Same(Area(), (string)row[2], (string)row[3]);
                }
                PlayScrollArea(area, new Rect(0, 0, 300, 300), GUIStyle.none, GUIStyle.none);
                s_Position = new Vector2(500, -5);
                GUIDriver.Repaint();
                t.Same(Area(), "200,0 shown 100x100", "the none style shows no bars but clamps");

                PlayScrollArea(area, new Rect(0, 0, 300, 300), h, v);
                s_Position = new Vector2(10.5f, 0);
                GUIDriver.Repaint();
                t.Same(s_Origin.x + " " + s_Position.x, "-10 10.5", "position 10.5 gives the offset -10");
                s_Position = Vector2.zero;
                GUIDriver.Dispatch((int)EventType.ScrollWheel, 50, 50, 0, 2);
                GUIDriver.Repaint();
                t.Same(Area(), "0,40 shown 82x82", "a wheel step moves 20 pixels per unit");
                GUIDriver.Dispatch((int)EventType.ScrollWheel, 50, 50, 0, 100);
                GUIDriver.Repaint();
                t.Same(Area(), "0,218 shown 82x82", "the wheel reaches the last row: 300 less the shown 82");
                GUIDriver.Dispatch((int)EventType.ScrollWheel, 150, 50, 0, -100);
                GUIDriver.Repaint();
                t.Same(Area(), "0,218 shown 82x82", "a wheel outside the area does nothing");
                s_Position = new Vector2(float.NaN, float.NaN);
                GUIDriver.Repaint();
                t.Same(Area(), "0,0 shown 82x82", "no NaN reaches a scroll position");
            });
        }

        static float s_ContentHeight;
        static bool s_AlwaysShowBars;

        public static string LayoutScrollViews()
        {
            return CaseTable.Run(t =>
            {
                var skin = (GUISkin)In.Static("GUIUtility", "GetDefaultSkin");
                SizeScrollbars(skin);
                scene = self => {
                    LayoutOption[] size = { GUIAutoLayout.FixedWidth(100), GUIAutoLayout.FixedHeight(100) };
                    s_Position = s_AlwaysShowBars
                        ? GUIAutoLayout.OpenScrollViewControl(s_Position, true, true, skin.horizontalScrollbarStyle,
                                                              skin.verticalScrollbarStyle, skin.scrollViewStyle, size)
                        : GUIAutoLayout.OpenScrollViewControl(s_Position, size);
                    GUIAutoLayout.LabelControl(GUIContent.none, Style(80, s_ContentHeight));
                    object states = In.GetStatic("GUI", "scrollAreaStates");
                    s_Shown = (Rect)In.Get(In.Call(states, "Peek"), "shownRect");
                    GUIAutoLayout.CloseScrollViewControl();
                };
                // content height | bars always shown | position and shown part out
                foreach (string row in new[] { "90|no|0,0 shown 100x100|content that fits shows no bars",
                                               "150|no|0,30 shown 82x100|taller content shows the vertical bar",
                                               "100|no|0,0 shown 100x100|content exactly as tall as the view fits",
                                               "60|yes|0,0 shown 82x82|content that fits beside both bars shown anyway does not scroll",
                                               "150|yes|0,30 shown 82x82|taller content beside both bars scrolls" })
                {
                    string[] p = row.Split('|');
                    s_ContentHeight = float.Parse(p[0]);
                    s_AlwaysShowBars = p[1] == "yes";
                    s_Position = new Vector2(0, 30);
                    GUIDriver.Repaint();
                    t.Same(Area(), p[2], p[3]);
                }
                s_AlwaysShowBars = false;
            });
        }

        // Two behaviours; the first asks for one rectangle more outside the layout event.
        public static void PlayMismatch()
        {
            scene = self => {
                GUIStyle fixedStyle = Style(10, 10);
                GUIAutoLayout.LabelControl(GUIContent.none, fixedStyle);
                if (self.gameObject.name == "First" && Event.current.type != EventType.Layout)
                    GUIAutoLayout.LabelControl(GUIContent.none, fixedStyle);
                LifecycleHooks.Step(self, self.gameObject.name + " " + Event.current.rawType);
            };
        }

        // A behaviour's layout and a window with a layout of its own.
        public static void PlayLayoutAndWindow(bool withWindow)
        {
            GUI.WindowFunction inside = id => GUIAutoLayout.LabelControl(GUIContent.none, Style(30, 20));
            scene = self => {
                s_Position = GUIAutoLayout.OpenScrollViewControl(s_Position, GUIAutoLayout.FixedWidth(100), GUIAutoLayout.FixedHeight(100));
                GUIAutoLayout.LabelControl(GUIContent.none, Style(80, 150));
                GUIAutoLayout.CloseScrollViewControl();
                if (withWindow)
                    GUI.WindowControl(1, new Rect(200, 0, 100, 80), inside, "window");
            };
        }

        public static int LiveTrees() { return (int)In.GetStatic("GUILayoutUtility", "LiveTreeCount"); }

        public static int OwnerTreeEntries(int instanceID)
        {
            var trees = (IDictionary)In.GetStatic("GUILayoutUtility", "s_OwnerTrees");
            return new LayoutNode(In.Get(trees[instanceID], "topGroup")).Children.Count;
        }
    }

    // Plays GUILayoutCases.scene in OnGUI, once per event.
    public class LayoutProbe : MonoBehaviour
    {
        void OnGUI()
        {
            if (GUILayoutCases.scene != null)
                GUILayoutCases.scene(this);
        }
    }
}
