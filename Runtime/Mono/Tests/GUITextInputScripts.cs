using System;
using System.Collections;
using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngineTests;

// Text inputs and the text editor of the script-facing GUI: the keyboard
// path played by a TextProbe behaviour through the frame's dispatch
// (TextDriver, registered by GUITextInputTests.cpp, over a recording host
// keyboard), and TextEditState driven directly inside the GUI pass the test
// opens, measured with the default font the test installs.
namespace KyvexTests
{
    // Native helpers the test registers.
    public static class TextDriver
    {
        // Queues one event and runs the frame's GUI dispatch of it.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Dispatch(int type, float x, float y);
        // Queues one key-down event and runs the dispatch of it.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Key(int keyCode, int character, int modifiers);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Repaint();
        // The recording host keyboard: how often it was opened, with what.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int Opens();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string OpenedWith();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool OpenedMultiline();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool OpenedSecure();
        // What the user typed so far (UTF-8 on the host side), and the done button.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Type(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void PressDone();
        // The font the test installed as the GUI's default.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Font DefaultFont();
    }

    public class TextProbe : MonoBehaviour
    {
        void OnGUI()
        {
            if (TextInputCases.scene != null)
                TextInputCases.scene(this);
        }
    }

    public static class TextInputCases
    {
        public static Action<MonoBehaviour> scene;
        static string s_First = "", s_Second = "";
        static int s_Changes;
        static int s_FirstId, s_SecondId;
        static EventType s_AfterControl;
        static string s_Masked;

        public static void Reset()
        {
            scene = null;
            In.SetStatic("GUI", "keyboardTextInputId", -1);
            GUIUtility.hotControl = 0;
        }

        static void Tap(float x, float y)
        {
            TextDriver.Dispatch((int)EventType.MouseDown, x, y);
            TextDriver.Dispatch((int)EventType.MouseUp, x, y);
        }

        // A text area at (0, 0, 100, 40) and, below it, a single-line field
        // of at most `limit` code units, hidden behind '*' when `hidden` is given.
        static void PlayTwoInputs(int limit, string hidden)
        {
            scene = self => {
                s_First = GUI.TextAreaControl(new Rect(0, 0, 100, 40), s_First);
                if (GUI.changed)
                    ++s_Changes;
                var content = new GUIContent(s_Second);
                s_SecondId = GUIUtility.GetControlID(FocusType.Keyboard, new Rect(0, 50, 100, 20));
                GUI.TextInputControl(new Rect(0, 50, 100, 20), s_SecondId, content, false, limit, GUI.ActiveSkin.textAreaStyle,
                                     hidden, '*');
                s_Second = content.text;
                s_AfterControl = Event.current.type;
                if (Event.current.type == EventType.Repaint || Event.current.type == EventType.Layout)
                    s_Masked = GUI.MaskedText("ab\U0001F600", '*');
            };
        }

        static TouchScreenKeyboard KeyboardOf(int id)
        {
            return ((TextEditState)GUIUtility.GetControlState(typeof(TextEditState), id)).keyboardOnScreen;
        }

        public static string Keyboard()
        {
            return CaseTable.Run(t =>
            {
                PlayTwoInputs(-1, null);
                s_First = "abc";
                TextDriver.Repaint();
                Tap(150, 10);
                t.Same(TextDriver.Opens(), 0, "a tap outside opens nothing");
                t.Same(GUIUtility.hotControl, 0, "and takes no mouse");

                TextDriver.Dispatch((int)EventType.MouseDown, 10, 10);
                s_FirstId = GUIUtility.keyboardControl;
                t.That(s_FirstId != 0 && s_FirstId != s_SecondId, "the text area takes the keyboard focus");
                t.Same(TextDriver.Opens(), 1, "a tap inside opens the keyboard");
                t.Same(TextDriver.OpenedWith(), "abc", "with the current text");
                t.That(TextDriver.OpenedMultiline(), "multi-line for a text area");
                t.That(!TextDriver.OpenedSecure(), "not secure");
                t.Same(GUIUtility.hotControl, s_FirstId, "the press takes the mouse");
                t.Same(s_AfterControl, EventType.Used, "the press is used");
                TextDriver.Dispatch((int)EventType.MouseUp, 10, 10);
                t.Same(GUIUtility.hotControl, 0, "the release gives the mouse back");
                t.Same(s_AfterControl, EventType.Used, "the release is used");

                s_Changes = 0;
                TextDriver.Type("abcde");
                TextDriver.Repaint();
                t.Same(s_First, "abcde", "the repaint shows the keyboard's text");
                TextDriver.Type("abcdefg");
                TextDriver.Repaint();
                t.Same(s_Changes, 0, "typing changes nothing yet");
                TextDriver.PressDone();
                TextDriver.Repaint();
                t.Same(s_Changes, 1, "the repaint that finds the keyboard done reports the change");
                t.Same(s_First, "abcdefg", "with the keyboard's text");
                t.That(KeyboardOf(s_FirstId) == null, "and drops the keyboard");
                TextDriver.Repaint();
                t.Same(s_Changes, 1, "once");

                // The second input takes the keyboard over; the first keeps what it showed last.
                Tap(10, 10);
                TextDriver.Type("first");
                TextDriver.Repaint();
                s_Second = "two";
                Tap(10, 60);
                t.Same(TextDriver.OpenedWith(), "two", "the second input opens with its text");
                t.That(!TextDriver.OpenedMultiline(), "single-line");
                t.That(KeyboardOf(s_FirstId) == null, "the first input lets the keyboard go");
                t.Same((int)In.GetStatic("GUI", "keyboardTextInputId"), s_SecondId, "the second owns it");
                TextDriver.Type("second");
                TextDriver.Repaint();
                t.Same(s_First, "first", "the first keeps its last shown text");
                t.Same(s_Second, "second", "the second shows the keyboard's");
            });
        }

        public static string HiddenAndLimits()
        {
            return CaseTable.Run(t =>
            {
                PlayTwoInputs(-1, "secret");
                s_Second = "shown";
                Tap(10, 60);
                t.Same(TextDriver.OpenedWith(), "secret", "a hidden field opens the keyboard with the hidden text");
                t.That(TextDriver.OpenedSecure(), "a secure keyboard");
                TextDriver.Repaint();
                t.Same(s_Masked, "***", "one mask character per character, an emoji being one");
                TextDriver.Dispatch((int)EventType.Layout, 0, 0);
                t.Same(s_Masked, "ab\U0001F600", "other events see the text");
                Reset();

                PlayTwoInputs(4, null);
                s_Second = "abcdef";
                TextDriver.Dispatch((int)EventType.Layout, 0, 0);
                t.Same(s_Second, "abcd", "the script's text is cut to maxLength");
                s_Second = "ab\U0001F600";
                TextDriver.Dispatch((int)EventType.Layout, 0, 0);
                t.Same(s_Second, "ab\U0001F600", "an emoji ending at maxLength stays");
                s_Second = "abc\U0001F600";
                TextDriver.Dispatch((int)EventType.Layout, 0, 0);
                t.Same(s_Second, "abc", "one that would be split goes whole");
                Tap(10, 60);
                TextDriver.Type("123456");
                TextDriver.Repaint();
                t.Same(s_Second, "1234", "the keyboard's text is cut before it is shown");
                TextDriver.Type("1\U0001F600\u00e9");
                TextDriver.Repaint();
                t.Same(s_Second, "1\U0001F600\u00e9", "an emoji typed on the keyboard comes back whole");
                Reset();

                PlayTwoInputs(0, null);
                s_Second = "abc";
                TextDriver.Dispatch((int)EventType.Layout, 0, 0);
                t.Same(s_Second, "", "maxLength 0 cuts every text");
            });
        }

        // The path without an on-screen keyboard (never taken on this
        // player): the control's set-up as the core does it, then the
        // desktop handling, on a single-line field of at most 5 code units.
        static void PlayDesktop()
        {
            scene = self => {
                var position = new Rect(0, 0, 300, 20);
                s_FirstId = GUIUtility.GetControlID(FocusType.Keyboard, position);
                var content = new GUIContent(s_First);
                var editor = (TextEditState)GUIUtility.GetControlState(typeof(TextEditState), s_FirstId);
                editor.content.text = content.text;
                editor.SaveForUndo();
                editor.position = position;
                editor.style = GUI.ActiveSkin.textAreaStyle;
                editor.isMultiline = false;
                editor.controlID = s_FirstId;
                editor.CheckFocus();
                In.Static("GUI", "DesktopTextInput", position, s_FirstId, content, false, 5, editor.style, null, '\0', editor);
                s_First = content.text;
                if (GUI.changed)
                    ++s_Changes;
                s_AfterControl = Event.current.type;
            };
        }

        public static string Desktop()
        {
            return CaseTable.Run(t =>
            {
                // Every GUI pass makes the skin's font the default one.
                ((GUISkin)In.Static("GUIUtility", "GetDefaultSkin")).font = TextDriver.DefaultFont();
                PlayDesktop();
                s_First = "abcd";
                s_Changes = 0;
                TextDriver.Dispatch((int)EventType.MouseDown, 400, 10);
                t.Same(GUIUtility.hotControl, 0, "a press outside is not taken");
                TextDriver.Dispatch((int)EventType.MouseDown, 1, 10);
                t.Same(GUIUtility.hotControl, s_FirstId, "a press inside takes the mouse");
                t.Same(GUIUtility.keyboardControl, s_FirstId, "and the keyboard focus");
                TextDriver.Dispatch((int)EventType.MouseUp, 1, 10);
                t.Same(GUIUtility.hotControl, 0, "the release lets go");
                t.Same(s_AfterControl, EventType.Used, "and is used");
                var editor = (TextEditState)GUIUtility.GetControlState(typeof(TextEditState), s_FirstId);
                t.Same(editor.cursorIndex, 0, "the press put the cursor before the first character");

                TextDriver.Key((int)KeyCode.End, 0, (int)EventModifiers.FunctionKey);
                t.Same(editor.cursorIndex, 4, "the end key (this player's key set) goes to the line end");
                t.Same(s_Changes, 1, "a handled key reports a change");
                TextDriver.Key((int)KeyCode.Backspace, 0, (int)EventModifiers.FunctionKey);
                t.Same(s_First, "abc", "backspace edits the text");
                TextDriver.Key(0, 'x', 0);
                TextDriver.Key(0, 'y', 0);
                TextDriver.Key(0, 'z', 0);
                t.Same(s_First, "abcxy", "typed characters go in, the text cut to 5");
                TextDriver.Key(0, '\n', 0);
                t.Same(editor.content.text, "abcxy", "a single-line field leaves the line feed");
                t.Same(s_AfterControl, EventType.KeyDown, "unused");
                TextDriver.Key((int)KeyCode.Tab, '\t', 0);
                t.Same(s_AfterControl, EventType.KeyDown, "and leaves Tab for focus cycling");
                TextDriver.Repaint();
                t.Same(s_First, "abcxy", "the focused field repaints with its cursor");
            });
        }

        // ---- The editor, directly (inside a GUI pass, with the default font).

        const string kText = "ab cd\nef";

        static TextEditState Editor(string text, int cursor, int select)
        {
            var editor = new TextEditState();
            editor.style = new GUIStyle();
            editor.isMultiline = true;
            editor.controlID = 4711;
            editor.content.text = text;
            editor.position = new Rect(0, 0, 400, 100);
            editor.cursorIndex = cursor;
            editor.selectionIndex = select;
            return editor;
        }

        static string State(TextEditState editor)
        {
            return editor.content.text.Replace("\n", "\\n") + "|" + editor.cursorIndex + "|" + editor.selectionIndex;
        }

        // code | cursor | select | text after | cursor after | select after | returned
        static readonly string[] s_Commands = {
            "0|3|3|ab cd\\nef|2|2|False", "1|3|3|ab cd\\nef|4|4|False", "2|7|7|ab cd\\nef|1|1|False",
            "3|1|1|ab cd\\nef|7|7|False", "4|7|7|ab cd\\nef|6|6|False", "5|1|1|ab cd\\nef|5|5|False",
            "6|4|4|ab cd\\nef|0|0|False", "7|1|1|ab cd\\nef|8|8|False", "10|7|7|ab cd\\nef|6|6|False",
            "11|1|1|ab cd\\nef|5|5|False", "12|4|4|ab cd\\nef|3|3|False", "13|0|0|ab cd\\nef|2|2|False",
            "14|1|1|ab cd\\nef|5|5|False", "15|7|7|ab cd\\nef|6|6|False", "16|0|0|ab cd\\nef|3|3|False",
            "17|5|5|ab cd\\nef|3|3|False", "18|3|3|ab cd\\nef|2|3|False", "19|3|3|ab cd\\nef|4|3|False",
            "20|7|7|ab cd\\nef|1|7|False", "21|1|1|ab cd\\nef|7|1|False", "22|4|4|ab cd\\nef|0|4|False",
            "23|4|4|ab cd\\nef|8|4|False", "26|7|7|ab cd\\nef|6|7|False", "27|1|1|ab cd\\nef|5|1|False",
            "28|7|7|ab cd\\nef|6|7|False", "29|1|1|ab cd\\nef|5|1|False", "30|4|4|ab cd\\nef|3|4|False",
            "31|0|0|ab cd\\nef|2|0|False", "32|5|5|ab cd\\nef|3|5|False", "33|0|0|ab cd\\nef|3|0|False",
            "34|7|7|ab cd\\nef|6|7|False", "35|1|1|ab cd\\nef|5|1|False", "36|2|2|abcd\\nef|2|2|True",
            "37|3|3|abcd\\nef|2|2|True", "38|5|5|ab \\nef|3|3|True", "39|0|0|cd\\nef|0|0|True",
            "40|8|8|ab cd\\n|6|6|True", "41|0|2| cd\\nef|0|0|True", "42|3|5|ab cd\\nef|3|5|False",
            "43|2|2|abXY cd\\nef|4|4|True", "44|3|3|ab cd\\nef|0|8|False", "45|2|5|ab cd\\nef|2|2|False",
            "8|3|3|ab cd\\nef|3|3|False" };

        public static string Commands()
        {
            return CaseTable.Run(t =>
            {
                foreach (string row in s_Commands)
                {
                    string[] p = row.Split('|');
                    GUIUtility.systemCopyBuffer = "XY";
                    TextEditState editor = Editor(kText, int.Parse(p[1]), int.Parse(p[2]));
                    bool returned = editor.PerformCommand(int.Parse(p[0]));
                    t.Same(State(editor) + "|" + returned, p[3] + "|" + p[4] + "|" + p[5] + "|" + p[6], "command " + p[0]);
                }
                TextEditState cut = Editor(kText, 0, 2);
                cut.PerformCommand(TextEditCommand.Cut);
                t.Same(GUIUtility.systemCopyBuffer, "ab", "cut copies the selection");
                TextEditState copy = Editor(kText, 5, 3);
                copy.PerformCommand(TextEditCommand.Copy);
                t.Same(GUIUtility.systemCopyBuffer, "cd", "copy takes the smaller to the larger index");
            });
        }

        public static string Cursor()
        {
            return CaseTable.Run(t =>
            {
                TextEditState e = Editor(kText, 0, 0);
                e.PerformCommand(TextEditCommand.MoveLeft);
                t.Same(State(e), "ab cd\\nef|0|0", "left at 0 stays");

                e = Editor(kText, 8, 8);
                e.hasFocus = true;
                GUIUtility.keyboardControl = 1;
                e.PerformCommand(TextEditCommand.MoveRight);
                t.Same(State(e), "ab cd\\nef|8|8", "right at the end stays");
                t.That(!e.hasFocus, "and still checks focus");

                e = Editor(kText, 5, 2);
                e.PerformCommand(TextEditCommand.MoveLeft);
                t.Same(State(e), "ab cd\\nef|2|2", "cursor 5 select 2: left collapses to 2");
                e = Editor(kText, 5, 2);
                e.PerformCommand(TextEditCommand.MoveRight);
                t.Same(State(e), "ab cd\\nef|5|5", "and right to 5");

                e = Editor(kText, 0, 0);
                t.That(!e.PerformCommand(TextEditCommand.Backspace), "backspace at 0 returns false");
                e = Editor(kText, 8, 8);
                t.That(!e.PerformCommand(TextEditCommand.Delete), "delete at the end returns false");
                t.Same(State(e), "ab cd\\nef|8|8", "and leaves the text");

                foreach (string row in new[] { "3|8|8|-1", "3|1|7|3", "2|0|0|-1", "2|7|1|3" })
                {
                    string[] p = row.Split('|');
                    e = Editor(kText, int.Parse(p[1]), int.Parse(p[1]));
                    e.alternateCursorIndex = 3;
                    e.PerformCommand(int.Parse(p[0]));
                    t.Same(e.cursorIndex + "|" + e.alternateCursorIndex, p[2] + "|" + p[3], "vertical move " + row);
                }
            });
        }

        public static string Words()
        {
            return CaseTable.Run(t =>
            {
                // text | from | start of next word
                foreach (string row in new[] { "a \t\n b|1|5", "a\t  b|1|2", "a\n  b|1|2", "a\r  b|1|1", "ab  cd|0|4", "ab|2|2" })
                {
                    string[] p = row.Split('|');
                    t.Same(Editor(p[0], 0, 0).StartOfNextWord(int.Parse(p[1])), int.Parse(p[2]), "next word start: " + row);
                }
                foreach (string row in new[] { "-ab|1|1", "xab|1|0" })
                {
                    string[] p = row.Split('|');
                    TextEditState e = Editor(p[0], int.Parse(p[1]), int.Parse(p[1]));
                    e.PerformCommand(TextEditCommand.MoveWordLeft);
                    t.Same(e.cursorIndex, int.Parse(p[2]), "word left: " + row);
                }

                TextEditState drag = Editor("one two three", 10, 10);
                drag.SetWordDrag(true);
                drag.SetDragSnap(TextEditState.DragSnapping.Words);
                Vector2 atFive = drag.style.GetCursorPixelPosition(drag.position, drag.content, 5);
                drag.DragSelectTo(atFive + new Vector2(1, 2));
                t.Same(drag.cursorIndex + "|" + drag.selectionIndex, "4|13",
                       "a backward word drag: from the pointer's word start to the anchor's word end");
                drag.SetWordDrag(false);
                drag.DragSelectTo(atFive + new Vector2(1, 2));
                t.Same(drag.cursorIndex, 5, "without word drag the cursor follows the pointer");
            });
        }

        public static string CopyBuffer()
        {
            return CaseTable.Run(t =>
            {
                string flat = TextEditState.FlattenLineBreaks("a\nb\r\nc\u2028d");
                t.Same(flat, "a b  c d", "each line break becomes one space");
                t.That(flat.IndexOfAny(new[] { '\n', '\r', '\u2028' }) < 0, "none is left");
                t.Same(TextEditState.FlattenLineBreaks("plain"), "plain", "a text without them comes back equal");
                t.Raises<NullReferenceException>(() => TextEditState.FlattenLineBreaks(null), "a null text");

                TextEditState e = Editor("some text", 5, 2);
                e.SaveForUndo();
                t.Same(e.undoCursorIndex + "|" + e.undoSelectionIndex, "5|2", "the undo copy keeps cursor and selection");
                t.That((object)e.undoText == (object)e.content.text, "and the same string object");
                e.content = null;
                t.Raises<NullReferenceException>(() => e.SaveForUndo(), "a null content");

                GUIUtility.systemCopyBuffer = "x\ny";
                e = Editor("ab", 1, 1);
                e.isMultiline = false;
                t.That(e.PerformCommand(TextEditCommand.Paste), "paste changes the text");
                t.Same(State(e), "ax yb|4|4", "a single-line editor flattens the pasted lines");
                e = Editor("ab", 1, 1);
                e.PerformCommand(TextEditCommand.Paste);
                t.Same(State(e), "ax\\nyb|4|4", "a multi-line editor keeps them");
                GUIUtility.systemCopyBuffer = "";
                e = Editor("ab", 1, 1);
                t.That(!e.PerformCommand(TextEditCommand.Paste), "an empty buffer returns false");
                t.Same(State(e), "ab|1|1", "and changes nothing");

                GUIUtility.systemCopyBuffer = "keep";
                e = Editor("password", 0, 8);
                e.isPasswordField = true;
                e.PerformCommand(TextEditCommand.Copy);
                t.That(!e.PerformCommand(TextEditCommand.Cut), "cut in a password editor returns false");
                t.Same(GUIUtility.systemCopyBuffer, "keep", "copy and cut leave the buffer");
                t.Same(State(e), "password|0|8", "and the text");

                // Surrogate pairs go whole, and survive the copy buffer's UTF-8.
                const string emoji = "a\U0001F600b";
                foreach (string row in new[] { "37|3|ab|1", "37|2|ab|1", "36|1|ab|1", "36|2|ab|1", "37|4|a\U0001F600|3" })
                {
                    string[] p = row.Split('|');
                    e = Editor(emoji, int.Parse(p[1]), int.Parse(p[1]));
                    e.PerformCommand(int.Parse(p[0]));
                    t.Same(e.content.text + "|" + e.cursorIndex, p[2] + "|" + p[3], "command " + p[0] + " at " + p[1]);
                }
                e = Editor(emoji, 0, 4);
                e.PerformCommand(TextEditCommand.Copy);
                t.Same(GUIUtility.systemCopyBuffer, emoji, "an emoji survives the copy buffer");
            });
        }

        public static string KeysAndScrolling()
        {
            return CaseTable.Run(t =>
            {
                TextEditState.BuildKeyTable();
                TextEditState.BindKey("^q", 10);
                TextEditState.BindKey("^q", 12);
                var table = (IDictionary)In.GetStatic("TextEditState", "keyActions");
                t.Same((int)table[Event.ParseKeyboardEvent("^q")], 12, "the later binding wins");

                TextEditState e = Editor("abc", 2, 2);
                Event left = Event.ParseKeyboardEvent("left");
                left.modifiers |= EventModifiers.CapsLock;
                EventModifiers before = left.modifiers;
                t.That(e.HandleKey(left), "caps lock takes no part in the lookup");
                t.Same(e.cursorIndex, 1, "the binding ran");
                t.Same(left.modifiers, before, "the event's modifiers are left as they were");
                t.That(!e.HandleKey(Event.ParseKeyboardEvent("^f12")), "an unbound key is not handled");
                e = Editor("abc", 2, 2);
                e.HandleKey(Event.ParseKeyboardEvent("^a"));
                t.Same(State(e), "abc|0|3", "this player's set binds control-a to select all");

                TextEditState shortText = Editor("ab", 2, 2);
                shortText.position = new Rect(0, 0, 50, 20);
                shortText.PerformCommand(TextEditCommand.MoveTextEnd);
                shortText.ScrollToCursor();
                t.Same(shortText.scrollOffset.x, 0f, "the offset stays 0 while the content fits");
                TextEditState longLine = Editor("the quick brown fox jumps over the lazy dog", 0, 0);
                longLine.position = new Rect(0, 0, 50, 20);
                longLine.PerformCommand(TextEditCommand.MoveTextEnd);
                longLine.ScrollToCursor();
                t.That(longLine.graphicalCursorPos.x > 100, "the cursor is far right");
                t.Same(longLine.scrollOffset.x, longLine.graphicalCursorPos.x - 50, "x scrolls to cursor x - view width");
                t.Same(longLine.scrollOffset.y, 0f, "one line fits in height");
            });
        }
    }
}
