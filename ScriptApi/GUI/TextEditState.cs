using System;
using System.Collections.Generic;

namespace KyvexEngine
{
    // The editing state of one text field or text area: the text (inside a
    // content record), the style it is measured and drawn with, its
    // rectangle, the cursor and selection, the scroll offset that keeps the
    // cursor in view and the mouse-selection modes. Text controls keep one
    // per control ID (GUIUtility.GetControlState). Key-down events go
    // through one key table shared by every editor to numbered commands
    // (PerformCommand); copy, cut and paste use GUIUtility.systemCopyBuffer.
    // Positions are UTF-16 code-unit indices into the text; deletes never
    // split a surrogate pair. Main thread only, inside GUI passes.
    public sealed class TextEditState
    {
        // What the word moves see: white space, letters and digits (and the
        // apostrophe), anything else.
        enum CharClass { LetterLike = 0, Symbol = 1, WhiteSpace = 3 }

        // How a word-drag extends the selection.
        public enum DragSnapping : byte { Words = 0, Paragraphs = 1 }

        // The one replacement the single-line paste makes before the line
        // breaks become spaces: the Unicode line separator, a line break
        // too, becomes one space.
        const string kFlattenSearch = "\u2028";
        const string kFlattenReplacement = " ";
        // Where a platform of value 17 counts as a Mac (the key table's set A).
        const string kMacMarker = "Mac OS";
        const string kUnknownCommand = "Text editor: unknown command {0}.";

        // The on-screen keyboard the text field's touch path opened; null when closed.
        public TouchScreenKeyboard keyboardOnScreen;
        public int controlID;
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        public bool isMultiline;
        public bool isPasswordField;       // copy and cut do nothing
        public bool hasFocus;
        public Vector2 scrollOffset;
        Rect m_Position;
        int m_CursorIndex;
        int m_SelectionIndex;
        bool m_RevealCursor;
        public Vector2 graphicalCursorPos;
        public Vector2 graphicalSelectCursorPos;
        bool m_WordDrag;
        int m_DragAnchor;
        DragSnapping m_DragSnap;
        bool m_JustSelected;
        public int alternateCursorIndex = -1;
        // The undo copy: written each time the text control runs, read by nothing here.
        public string undoText;
        public int undoCursorIndex;
        public int undoSelectionIndex;

        // Key-down events (type, modifiers, key) to command codes; built on first use.
        static Dictionary<Event, int> keyActions;

        string Text { get { return content.text; } set { content.text = value; } }
        int Length { get { return content.text.Length; } }

        public int cursorIndex
        {
            get { return m_CursorIndex; }
            set
            {
                int old = m_CursorIndex;
                m_CursorIndex = Mathf.Clamp(value, 0, Length);
                if (m_CursorIndex != old)
                    m_RevealCursor = true;
            }
        }

        public int selectionIndex { get { return m_SelectionIndex; } set { m_SelectionIndex = Mathf.Clamp(value, 0, Length); } }

        // Setting a new rectangle scrolls the cursor into view.
        public Rect position
        {
            get { return m_Position; }
            set
            {
                if (m_Position == value)
                    return;
                m_Position = value;
                ScrollToCursor();
            }
        }

        public bool hasSelection { get { return m_CursorIndex != m_SelectionIndex; } }
        public bool revealCursor { get { return m_RevealCursor; } }

        void ForgetAlternateCursor() { alternateCursorIndex = -1; }

        void SetBothEnds(int index)
        {
            cursorIndex = index;
            selectionIndex = m_CursorIndex;
        }

        // ---- The members the text control calls before it edits.

        // Keeps the text (the same string), cursor and selection for undo.
        public void SaveForUndo()
        {
            if (content == null)
                throw new NullReferenceException();
            undoText = content.text;
            undoCursorIndex = m_CursorIndex;
            undoSelectionIndex = m_SelectionIndex;
        }

        // The text on one line: each line break becomes one space, so the
        // length is kept.
        public static string FlattenLineBreaks(string text)
        {
            if (text == null)
                throw new NullReferenceException();
            return text.Replace(kFlattenSearch, kFlattenReplacement).Replace('\n', ' ').Replace('\r', ' ');
        }

        // Binds a key description (Event.ParseKeyboardEvent) to a command; a
        // later binding of an equal event wins.
        public static void BindKey(string key, int command)
        {
            Event e = Event.ParseKeyboardEvent(key);
            if (keyActions == null)
                throw new NullReferenceException();
            keyActions[e] = command;
        }

        // Focus follows the keyboard control.
        public void CheckFocus()
        {
            if (hasFocus && GUIUtility.keyboardControl != controlID)
                LoseFocus();
            if (!hasFocus && GUIUtility.keyboardControl == controlID)
                GainFocus();
        }

        void GainFocus()
        {
            if (isMultiline)
            {
                selectionIndex = 0;
                cursorIndex = 0;
            }
            else
                PerformCommand(TextEditCommand.SelectAll);
            hasFocus = true;
        }

        void LoseFocus()
        {
            hasFocus = false;
            scrollOffset = Vector2.zero;
        }

        // ---- Keys and commands.

        public static void BuildKeyTable()
        {
            if (keyActions != null)
                return;
            keyActions = new Dictionary<Event, int>();
            Bind(s_CommonKeys);
            Bind(UsesMacKeys() ? s_MacKeys : s_OtherKeys);
        }

        static bool UsesMacKeys()
        {
            switch ((int)Application.platform)
            {
                case 0:
                case 1:
                case 3:
                case 4:
                    return true;
                case 17:
                    return SystemInfo.operatingSystem.StartsWith(kMacMarker);
                default:
                    return false;
            }
        }

        static void Bind(object[] table)
        {
            for (int i = 0; i < table.Length; i += 2)
                BindKey((string)table[i], (int)table[i + 1]);
        }

        // "#" shift, "^" control, "&" alt, "%" command.
        static readonly object[] s_CommonKeys = {
            "left", 0, "right", 1, "up", 2, "down", 3, "#left", 18, "#right", 19, "#up", 20, "#down", 21,
            "delete", 36, "backspace", 37, "#backspace", 37 };
        static readonly object[] s_MacKeys = {
            "^left", 10, "^right", 11, "&left", 12, "&right", 13, "&up", 15, "&down", 14, "%left", 10, "%right", 11,
            "%up", 6, "%down", 7, "#%up", 22, "#%down", 23, "#^left", 26, "#^right", 27, "#&up", 34, "#&down", 35,
            "#&left", 30, "#&right", 31, "#^up", 34, "#^down", 35, "#%left", 26, "#%right", 27, "#home", 22, "#end", 23,
            "%a", 44, "%x", 41, "%c", 42, "%v", 43, "^d", 36, "^h", 37, "^b", 0, "^f", 1, "^a", 4, "^e", 5,
            "&delete", 39, "&backspace", 38, "%backspace", 40 };
        static readonly object[] s_OtherKeys = {
            "home", 10, "end", 11, "^left", 12, "^right", 13, "^up", 15, "^down", 14, "%left", 17, "%right", 16,
            "%up", 15, "%down", 14, "#^left", 32, "#^right", 33, "#^up", 34, "#^down", 35, "#home", 28, "#end", 29,
            "^delete", 39, "^backspace", 38, "%backspace", 40, "^a", 44, "^x", 41, "^c", 42, "^v", 43,
            "#delete", 41, "^insert", 42, "#insert", 43 };

        // Runs the command bound to the key-down event; caps lock takes no
        // part in the lookup and the event's modifiers are left as they were.
        public bool HandleKey(Event e)
        {
            BuildKeyTable();
            EventModifiers modifiers = e.modifiers;
            e.modifiers &= ~EventModifiers.CapsLock;
            try
            {
                int command;
                if (!keyActions.TryGetValue(e, out command))
                    return false;
                PerformCommand(command);
                return true;
            }
            finally
            {
                e.modifiers = modifiers;
            }
        }

        // True only when a delete, cut or paste changed the text.
        public bool PerformCommand(int command)
        {
            m_RevealCursor = true;
            int c = m_CursorIndex, s = m_SelectionIndex, L = Length;
            switch (command)
            {
                case TextEditCommand.MoveLeft:
                    if (!hasSelection)
                    {
                        cursorIndex = StepBack(m_CursorIndex);
                        selectionIndex = m_CursorIndex;
                    }
                    else if (c < s)
                        selectionIndex = c;
                    else
                        cursorIndex = s;
                    ForgetAlternateCursor();
                    return false;
                case TextEditCommand.MoveRight:
                    ForgetAlternateCursor();
                    if (!hasSelection)
                    {
                        cursorIndex = StepForward(m_CursorIndex);
                        CheckFocus();
                        selectionIndex = m_CursorIndex;
                    }
                    else if (c < s)
                        cursorIndex = s;
                    else
                        selectionIndex = c;
                    return false;
                case TextEditCommand.MoveUp:
                    CollapseBeforeVerticalMove(c, s, true);
                    ReadPixelPositions();
                    SetBothEnds(IndexAt(new Vector2(graphicalCursorPos.x, graphicalCursorPos.y - 1)));
                    if (m_CursorIndex <= 0)
                        ForgetAlternateCursor();
                    return false;
                case TextEditCommand.MoveDown:
                    CollapseBeforeVerticalMove(c, s, false);
                    ReadPixelPositions();
                    SetBothEnds(IndexAt(new Vector2(graphicalCursorPos.x, graphicalCursorPos.y + style.lineHeight + 5)));
                    if (m_CursorIndex == Length)
                        ForgetAlternateCursor();
                    return false;
                case TextEditCommand.MoveLineStart: SetBothEnds(LineStartBefore(Math.Min(c, s))); return false;
                case TextEditCommand.MoveLineEnd: SetBothEnds(EndOfLine(Math.Max(c, s))); return false;
                case TextEditCommand.MoveTextStart: SetBothEnds(0); return false;
                case TextEditCommand.MoveTextEnd: SetBothEnds(L); return false;
                case TextEditCommand.MoveGraphicalLineStart: SetBothEnds(VisualLineStart(Math.Min(c, s))); return false;
                case TextEditCommand.MoveGraphicalLineEnd: SetBothEnds(VisualLineEnd(Math.Max(c, s))); return false;
                case TextEditCommand.MoveWordLeft:
                    cursorIndex = Math.Min(c, s);
                    cursorIndex = PreviousSeparator(m_CursorIndex);
                    selectionIndex = m_CursorIndex;
                    return false;
                case TextEditCommand.MoveWordRight:
                    cursorIndex = Math.Max(c, s);
                    SetBothEnds(NextSeparator(m_CursorIndex));
                    ForgetAlternateCursor();
                    return false;
                case TextEditCommand.MoveParagraphForward:
                    cursorIndex = Math.Max(c, s);
                    if (m_CursorIndex < L)
                        SetBothEnds(EndOfLine(m_CursorIndex + 1));
                    return false;
                case TextEditCommand.MoveParagraphBackward:
                    cursorIndex = Math.Min(c, s);
                    SetBothEnds(m_CursorIndex > 1 ? LastLineFeedAtOrBefore(m_CursorIndex - 2) + 1 : 0);
                    return false;
                case TextEditCommand.MoveToStartOfNextWord:
                    ForgetAlternateCursor();
                    if (hasSelection)
                        return PerformCommand(TextEditCommand.MoveRight);
                    SetBothEnds(StartOfNextWord(c));
                    return false;
                case TextEditCommand.MoveToEndOfPreviousWord:
                    ForgetAlternateCursor();
                    if (hasSelection)
                        return PerformCommand(TextEditCommand.MoveLeft);
                    SetBothEnds(EndOfPreviousWord(c));
                    return false;
                case TextEditCommand.SelectLeft:
                    SwapIfJustSelected(c > s);
                    cursorIndex = StepBack(m_CursorIndex);
                    return false;
                case TextEditCommand.SelectRight:
                    SwapIfJustSelected(c < s);
                    cursorIndex = StepForward(m_CursorIndex);
                    return false;
                case TextEditCommand.SelectUp:
                    ReadPixelPositions();
                    cursorIndex = IndexAt(new Vector2(graphicalCursorPos.x, graphicalCursorPos.y - 1));
                    return false;
                case TextEditCommand.SelectDown:
                    ReadPixelPositions();
                    cursorIndex = IndexAt(new Vector2(graphicalCursorPos.x, graphicalCursorPos.y + style.lineHeight + 5));
                    return false;
                case TextEditCommand.SelectTextStart: cursorIndex = 0; return false;
                case TextEditCommand.SelectTextEnd: cursorIndex = L; return false;
                case TextEditCommand.ExpandSelectGraphicalLineStart:
                    ForgetAlternateCursor();
                    if (c < s)
                        cursorIndex = VisualLineStart(c);
                    else
                    {
                        cursorIndex = VisualLineStart(s);
                        selectionIndex = c;
                    }
                    return false;
                case TextEditCommand.ExpandSelectGraphicalLineEnd:
                    ForgetAlternateCursor();
                    if (c > s)
                        cursorIndex = VisualLineEnd(c);
                    else
                    {
                        cursorIndex = VisualLineEnd(s);
                        selectionIndex = c;
                    }
                    return false;
                case TextEditCommand.SelectGraphicalLineStart: ForgetAlternateCursor(); cursorIndex = VisualLineStart(c); return false;
                case TextEditCommand.SelectGraphicalLineEnd: ForgetAlternateCursor(); cursorIndex = VisualLineEnd(c); return false;
                case TextEditCommand.SelectWordLeft:
                    ForgetAlternateCursor();
                    selectionIndex = c;
                    PerformCommand(TextEditCommand.MoveWordLeft);
                    selectionIndex = s;
                    if (s < c)
                        cursorIndex = Math.Max(m_CursorIndex, m_SelectionIndex);
                    return false;
                case TextEditCommand.SelectWordRight:
                    ForgetAlternateCursor();
                    selectionIndex = c;
                    PerformCommand(TextEditCommand.MoveWordRight);
                    selectionIndex = s;
                    if (c < s)
                        cursorIndex = Math.Min(m_CursorIndex, m_SelectionIndex);
                    return false;
                case TextEditCommand.SelectToEndOfPreviousWord: ForgetAlternateCursor(); cursorIndex = EndOfPreviousWord(c); return false;
                case TextEditCommand.SelectToStartOfNextWord: ForgetAlternateCursor(); cursorIndex = StartOfNextWord(c); return false;
                case TextEditCommand.SelectParagraphBackward:
                    ForgetAlternateCursor();
                    if (c < 2)
                        SetBothEnds(0);
                    else
                    {
                        cursorIndex = LastLineFeedAtOrBefore(c - 2) + 1;
                        if (c > s && m_CursorIndex < s)
                            cursorIndex = s;
                    }
                    return false;
                case TextEditCommand.SelectParagraphForward:
                    ForgetAlternateCursor();
                    if (c < L)
                    {
                        cursorIndex = EndOfLine(c + 1);
                        if (c < s && m_CursorIndex > s)
                            cursorIndex = s;
                    }
                    return false;
                case TextEditCommand.Delete:
                    if (hasSelection)
                        return DeleteSelection();
                    if (c >= L)
                        return false;
                    if (InsidePair(c))
                        return RemovePairAround(c);
                    Text = Text.Remove(c, StepForward(c) - c);
                    return true;
                case TextEditCommand.Backspace:
                {
                    if (hasSelection)
                        return DeleteSelection();
                    if (c <= 0)
                        return false;
                    if (InsidePair(c))
                        return RemovePairAround(c);
                    int before = StepBack(c);
                    Text = Text.Remove(before, c - before);
                    SetBothEnds(before);
                    ForgetAlternateCursor();
                    return true;
                }
                case TextEditCommand.DeleteWordBack: return hasSelection ? DeleteSelection() : RemoveBackTo(EndOfPreviousWord(c));
                case TextEditCommand.DeleteWordForward:
                {
                    if (hasSelection)
                        return DeleteSelection();
                    int n = StartOfNextWord(c);
                    if (c >= L)
                        return false;
                    Text = Text.Remove(c, n - c);
                    return true;
                }
                case TextEditCommand.DeleteLineBack: return hasSelection ? DeleteSelection() : RemoveBackTo(LineStartBefore(c));
                case TextEditCommand.Cut:
                    if (isPasswordField)
                        return false;
                    Copy();
                    return DeleteSelection();
                case TextEditCommand.Copy: Copy(); return false;
                case TextEditCommand.Paste:
                {
                    string pasted = GUIUtility.systemCopyBuffer;
                    if (string.IsNullOrEmpty(pasted))
                        return false;
                    if (!isMultiline)
                        pasted = FlattenLineBreaks(pasted);
                    ReplaceSelection(pasted);
                    return true;
                }
                case TextEditCommand.SelectAll:
                    cursorIndex = 0;
                    selectionIndex = L;
                    ForgetAlternateCursor();
                    return false;
                case TextEditCommand.SelectNone:
                    selectionIndex = m_CursorIndex;
                    ForgetAlternateCursor();
                    return false;
                default:
                    Debug.Log(string.Format(kUnknownCommand, command));
                    return false;
            }
        }

        // Removes the text from p up to the cursor and puts both ends at p;
        // false when p is the cursor.
        bool RemoveBackTo(int p)
        {
            int c = m_CursorIndex;
            if (p == c)
                return false;
            Text = Text.Remove(p, c - p);
            SetBothEnds(p);
            return true;
        }

        void CollapseBeforeVerticalMove(int c, int s, bool selectLater)
        {
            if (selectLater ? s < c : c < s)
                selectionIndex = c;
            else
                cursorIndex = s;
        }

        void SwapIfJustSelected(bool needed)
        {
            if (m_JustSelected && needed)
            {
                int c = m_CursorIndex;
                m_CursorIndex = m_SelectionIndex;
                m_SelectionIndex = c;
            }
            m_JustSelected = false;
        }

        void Copy()
        {
            if (!hasSelection || isPasswordField)
                return;
            int from = Math.Min(m_CursorIndex, m_SelectionIndex);
            GUIUtility.systemCopyBuffer = Text.Substring(from, Math.Abs(m_CursorIndex - m_SelectionIndex));
        }

        // ---- Text changes.

        public bool DeleteSelection()
        {
            int L = Length;
            m_CursorIndex = Math.Min(m_CursorIndex, L);
            m_SelectionIndex = Math.Min(m_SelectionIndex, L);
            if (!hasSelection)
                return false;
            int from = Math.Min(m_CursorIndex, m_SelectionIndex);
            Text = Text.Remove(from, Math.Abs(m_CursorIndex - m_SelectionIndex));
            SetBothEnds(from);
            ForgetAlternateCursor();
            return true;
        }

        public void ReplaceSelection(string replacement)
        {
            DeleteSelection();
            Text = Text.Insert(m_CursorIndex, replacement);
            SetBothEnds(m_CursorIndex + replacement.Length);
            ForgetAlternateCursor();
        }

        public void InsertChar(char c) { ReplaceSelection(c.ToString()); }

        // One character back or forward, a surrogate pair counting as one.
        int StepBack(int p)
        {
            if (p <= 0)
                return 0;
            return p >= 2 && char.IsLowSurrogate(Text[p - 1]) && char.IsHighSurrogate(Text[p - 2]) ? p - 2 : p - 1;
        }

        int StepForward(int p)
        {
            if (p >= Length)
                return Length;
            return p + 1 < Length && char.IsHighSurrogate(Text[p]) && char.IsLowSurrogate(Text[p + 1]) ? p + 2 : p + 1;
        }

        // Whether p lies between the two halves of a surrogate pair (a mouse
        // or a script can put the cursor there).
        bool InsidePair(int p)
        {
            return p > 0 && p < Length && char.IsHighSurrogate(Text[p - 1]) && char.IsLowSurrogate(Text[p]);
        }

        bool RemovePairAround(int p)
        {
            Text = Text.Remove(p - 1, 2);
            SetBothEnds(p - 1);
            ForgetAlternateCursor();
            return true;
        }

        // ---- Mouse.

        public void PlaceCursorAt(Vector2 point)
        {
            selectionIndex = IndexAt(point + scrollOffset);
            if (!Event.current.shift)
                cursorIndex = m_SelectionIndex;
            CheckFocus();
        }

        public void DragSelectTo(Vector2 point)
        {
            int p = IndexAt(point + scrollOffset);
            int L = Length;
            if (!m_WordDrag)
            {
                cursorIndex = p;
                return;
            }
            if (m_DragSnap == DragSnapping.Words)
            {
                if (p < m_DragAnchor)
                {
                    cursorIndex = ClassEnd(p, -1);
                    selectionIndex = ClassEnd(m_DragAnchor, +1);
                }
                else
                {
                    p = Math.Min(p, L - 1);
                    cursorIndex = ClassEnd(p, +1);
                    selectionIndex = ClassEnd(m_DragAnchor - 1, -1);
                }
            }
            else if (p < m_DragAnchor)
            {
                cursorIndex = p > 0 ? LastLineFeedAtOrBefore(Math.Max(p - 2, 0)) + 1 : 0;
                selectionIndex = LastLineFeedAtOrBefore(m_DragAnchor);
            }
            else
            {
                cursorIndex = p < L ? EndOfLine(p) : L;
                selectionIndex = LastLineFeedAtOrBefore(Math.Max(m_DragAnchor - 2, 0)) + 1;
            }
        }

        public void SetWordDrag(bool on)
        {
            m_WordDrag = on;
            m_DragAnchor = m_CursorIndex;
        }

        public void SetDragSnap(DragSnapping mode) { m_DragSnap = mode; }

        public void SelectWordAtCursor()
        {
            ForgetAlternateCursor();
            selectionIndex = m_CursorIndex;
            int L = Length;
            if (L == 0)
                return;
            if (m_CursorIndex >= L)
                m_CursorIndex = L - 1;
            if (m_SelectionIndex >= L)
                m_SelectionIndex -= 1;
            int c = m_CursorIndex, s = m_SelectionIndex;
            if (c < s)
            {
                cursorIndex = ClassEnd(c, -1);
                selectionIndex = ClassEnd(s, +1);
            }
            else
            {
                cursorIndex = ClassEnd(c, +1);
                selectionIndex = ClassEnd(s, -1);
            }
            m_JustSelected = true;
        }

        public void SelectParagraphAtCursor()
        {
            ForgetAlternateCursor();
            if (m_CursorIndex < Length)
                cursorIndex = EndOfLine(m_CursorIndex) + 1;
            if (m_SelectionIndex != 0)
                selectionIndex = LastLineFeedAtOrBefore(m_SelectionIndex - 1) + 1;
        }

        // ---- Words and lines.

        static CharClass ClassOf(char c)
        {
            if (char.IsWhiteSpace(c))
                return CharClass.WhiteSpace;
            if (char.IsLetterOrDigit(c) || c == '\'')
                return CharClass.LetterLike;
            return CharClass.Symbol;
        }

        bool IsLetterLike(int i) { return ClassOf(Text[i]) == CharClass.LetterLike; }

        public int NextSeparator(int p)
        {
            int L = Length;
            while (p < L && !IsLetterLike(p))
                ++p;
            while (p < L && IsLetterLike(p))
                ++p;
            return p;
        }

        public int PreviousSeparator(int p)
        {
            int i = p - 1;
            while (i > 0 && !IsLetterLike(i))
                --i;
            while (i >= 0 && IsLetterLike(i))
                --i;
            return i + 1;
        }

        public int StartOfNextWord(int p)
        {
            string text = Text;
            int L = text.Length;
            if (p >= L)
                return L;
            char c = text[p];
            CharClass kind = ClassOf(c);
            if (kind != CharClass.WhiteSpace)
            {
                ++p;
                while (p < L && ClassOf(text[p]) == kind)
                    ++p;
            }
            else if (c == '\t' || c == '\n')
                return p + 1;
            if (p == L)
                return L;
            if (text[p] == ' ')
                while (p < L && char.IsWhiteSpace(text[p]))
                    ++p;
            return p;
        }

        public int EndOfPreviousWord(int p)
        {
            if (p <= 0)
                return 0;
            string text = Text;
            --p;
            while (p > 0 && text[p] == ' ')
                --p;
            if (!char.IsWhiteSpace(text[p]))
            {
                CharClass kind = ClassOf(text[p]);
                while (p > 0 && ClassOf(text[p - 1]) == kind)
                    --p;
            }
            return p;
        }

        // The end of p's class run going direction d: the first index past
        // the run going forward, the run's first index going back.
        int ClassEnd(int p, int d)
        {
            int L = Length;
            if (p < 0 || p >= L)
                return p;
            CharClass kind = ClassOf(Text[p]);
            int i = p;
            while (true)
            {
                i += d;
                if (i < 0)
                    return 0;
                if (i >= L)
                    return L;
                if (ClassOf(Text[i]) != kind)
                    return d > 0 ? i : i + 1;
            }
        }

        int EndOfLine(int p)
        {
            int i = Text.IndexOf('\n', Math.Min(Math.Max(p, 0), Length));
            return i < 0 ? Length : i;
        }

        // -1 when there is none.
        int LastLineFeedAtOrBefore(int p)
        {
            if (p < 0 || Length == 0)
                return -1;
            return Text.LastIndexOf('\n', Math.Min(p, Length - 1));
        }

        int LineStartBefore(int p) { return p > 0 ? LastLineFeedAtOrBefore(p - 1) + 1 : 0; }

        Rect LocalRect { get { return new Rect(0, 0, m_Position.width, m_Position.height); } }

        int IndexAt(Vector2 point) { return style.GetCursorStringIndex(m_Position, content, point); }

        int VisualLineStart(int p)
        {
            Vector2 at = style.GetCursorPixelPosition(m_Position, content, p);
            at.x = 0;
            return style.GetCursorStringIndex(m_Position, content, at);
        }

        int VisualLineEnd(int p)
        {
            Vector2 at = style.GetCursorPixelPosition(m_Position, content, p);
            at.x += 5000;
            return style.GetCursorStringIndex(m_Position, content, at);
        }

        void ReadPixelPositions()
        {
            graphicalCursorPos = style.GetCursorPixelPosition(m_Position, content, m_CursorIndex);
            graphicalSelectCursorPos = style.GetCursorPixelPosition(m_Position, content, m_SelectionIndex);
        }

        // ---- Scrolling and drawing.

        public void ScrollToCursorIfNeeded()
        {
            EventType type = Event.current.type;
            if (type != EventType.Repaint && type != EventType.Layout)
                ScrollToCursor();
        }

        // Keeps the cursor inside the rectangle less the padding; the offset
        // stays 0 on an axis where the content fits.
        public void ScrollToCursor()
        {
            graphicalCursorPos = style.GetCursorPixelPosition(LocalRect, content, m_CursorIndex);
            RectOffset padding = style.padding;
            Rect view = padding.Remove(m_Position);
            float contentWidth = style.CalcSize(content).x;
            float contentHeight = style.CalcHeight(content, m_Position.width);
            float lineHeight = style.lineHeight;
            Vector2 cursor = graphicalCursorPos;
            if (contentWidth < m_Position.width)
                scrollOffset.x = 0;
            else if (m_RevealCursor)
            {
                if (cursor.x + 1 > scrollOffset.x + view.width)
                    scrollOffset.x = cursor.x - view.width;
                if (cursor.x < scrollOffset.x + padding.left)
                    scrollOffset.x = cursor.x - padding.left;
            }
            if (contentHeight < view.height)
                scrollOffset.y = 0;
            else if (m_RevealCursor)
            {
                if (cursor.y + lineHeight > scrollOffset.y + view.height + padding.top)
                    scrollOffset.y = cursor.y - view.height - padding.top + lineHeight;
                if (cursor.y < scrollOffset.y + padding.top)
                    scrollOffset.y = cursor.y - padding.top;
            }
            if (scrollOffset.y > 0 && contentHeight - scrollOffset.y < view.height)
                scrollOffset.y = contentHeight - view.height - padding.top - padding.bottom;
            scrollOffset.y = Math.Max(scrollOffset.y, 0);
            m_RevealCursor = false;
        }

        // Draws newText with the selection (or the input method's composition)
        // and the cursor, scrolled; the content's text is restored after.
        public void DrawTextAndCursor(string newText)
        {
            string kept = content.text;
            int drawAt = m_CursorIndex;
            string composition = Input.compositionString;
            bool composing = !string.IsNullOrEmpty(composition);
            if (composing)
            {
                content.text = newText.Substring(0, Math.Min(m_CursorIndex, newText.Length)) + composition +
                               newText.Substring(Math.Min(m_SelectionIndex, newText.Length));
                drawAt += composition.Length;
            }
            else
                content.text = newText;
            graphicalCursorPos = style.GetCursorPixelPosition(LocalRect, content, drawAt);
            Vector2 offset = style.contentOffset;
            style.contentOffset = offset - scrollOffset;
            style.clipOffset = scrollOffset;
            Input.compositionCursorPos = graphicalCursorPos + new Vector2(m_Position.x, m_Position.y + style.lineHeight) - scrollOffset;
            if (composing)
                style.DrawWithTextSelection(m_Position, content, controlID, m_CursorIndex, m_CursorIndex + composition.Length, true);
            else
                style.DrawWithTextSelection(m_Position, content, controlID, m_CursorIndex, m_SelectionIndex);
            if (alternateCursorIndex != -1)
                style.DrawCursor(m_Position, content, controlID, alternateCursorIndex);
            style.contentOffset = offset;
            style.clipOffset = Vector2.zero;
            content.text = kept;
        }
    }

    // The editor's command codes (TextEditState.PerformCommand).
    public static class TextEditCommand
    {
        public const int MoveLeft = 0, MoveRight = 1, MoveUp = 2, MoveDown = 3, MoveLineStart = 4, MoveLineEnd = 5;
        public const int MoveTextStart = 6, MoveTextEnd = 7, MoveGraphicalLineStart = 10, MoveGraphicalLineEnd = 11;
        public const int MoveWordLeft = 12, MoveWordRight = 13, MoveParagraphForward = 14, MoveParagraphBackward = 15;
        public const int MoveToStartOfNextWord = 16, MoveToEndOfPreviousWord = 17;
        public const int SelectLeft = 18, SelectRight = 19, SelectUp = 20, SelectDown = 21, SelectTextStart = 22, SelectTextEnd = 23;
        public const int ExpandSelectGraphicalLineStart = 26, ExpandSelectGraphicalLineEnd = 27;
        public const int SelectGraphicalLineStart = 28, SelectGraphicalLineEnd = 29, SelectWordLeft = 30, SelectWordRight = 31;
        public const int SelectToEndOfPreviousWord = 32, SelectToStartOfNextWord = 33;
        public const int SelectParagraphBackward = 34, SelectParagraphForward = 35;
        public const int Delete = 36, Backspace = 37, DeleteWordBack = 38, DeleteWordForward = 39, DeleteLineBack = 40;
        public const int Cut = 41, Copy = 42, Paste = 43, SelectAll = 44, SelectNone = 45;
    }
}
