using System;

namespace KyvexEngine
{
    // Text input controls. Where the platform has an on-screen keyboard (on
    // this player always) a tap opens it with the control's text, the
    // control shows the keyboard's text while it is open and reports a
    // change (GUI.changed) on the repaint that finds it closed with done.
    // Elsewhere the control edits in place through its TextEditState with
    // the mouse and key-down events. Texts are cut to maxLength code units,
    // never between the halves of a surrogate pair.
    public static partial class GUI
    {
        // A multi-line text input in the skin's text area style; returns the
        // text as the control has it after this event.
        public static string TextAreaControl(Rect position, string text)
        {
            GUIContent content = GUIContent.ScratchText(text);
            int id = GUIUtility.GetControlID(0, FocusType.Keyboard, position);
            TextInputControl(position, id, content, true, -1, ActiveSkin.textAreaStyle, null, '\0');
            return content.text;
        }

        public static void TextInputControl(Rect position, int controlId, GUIContent content, bool multiline, int maxLength,
                                            GUIStyle style)
        {
            TextInputControl(position, controlId, content, multiline, maxLength, style, null, '\0');
        }

        // The core of every text input: the text comes back in content.text.
        // maxLength -1 means no limit; hiddenText, when not null, is what
        // the keyboard edits while the control shows maskChar per character.
        public static void TextInputControl(Rect position, int controlId, GUIContent content, bool multiline, int maxLength,
                                            GUIStyle style, string hiddenText, char maskChar)
        {
            if (maxLength >= 0)
                content.text = CutToLength(content.text, maxLength);
            GUIUtility.RequireInsideOnGUI();
            if (style == null)
                throw new NullReferenceException();
            var editor = (TextEditState)GUIUtility.GetControlState(typeof(TextEditState), controlId);
            editor.content.text = content.text;
            editor.SaveForUndo();
            editor.position = position;
            editor.style = style;
            editor.isMultiline = multiline;
            editor.controlID = controlId;
            editor.CheckFocus();
            if (TouchScreenKeyboard.isSupported)
                TouchTextInput(position, controlId, content, multiline, maxLength, style, hiddenText, maskChar, editor);
            else
                DesktopTextInput(position, controlId, content, multiline, maxLength, style, hiddenText, maskChar, editor);
            editor.ScrollToCursorIfNeeded();
        }

        // The first maxLength code units, one fewer when the cut would
        // split a surrogate pair.
        internal static string CutToLength(string text, int maxLength)
        {
            if (text.Length <= maxLength)
                return text;
            int n = maxLength;
            if (n > 0 && char.IsHighSurrogate(text[n - 1]) && char.IsLowSurrogate(text[n]))
                --n;
            return text.Substring(0, n);
        }

        internal static void TouchTextInput(Rect position, int controlId, GUIContent content, bool multiline, int maxLength,
                                            GUIStyle style, string hiddenText, char maskChar, TextEditState editor)
        {
            Event e = Event.current;
            switch (e.type)
            {
                case EventType.MouseDown:
                    if (!position.Contains(e.mousePosition))
                        return;
                    GUIUtility.hotControl = controlId;
                    if (keyboardTextInputId != -1 && keyboardTextInputId != controlId)
                    {
                        // The other control stops reading the keyboard; the keyboard itself is not told.
                        object other;
                        if (ControlStateCache.stateCache.TryGetValue(keyboardTextInputId, out other) && other is TextEditState)
                            ((TextEditState)other).keyboardOnScreen = null;
                    }
                    keyboardTextInputId = controlId;
                    if (GUIUtility.keyboardControl != controlId)
                        GUIUtility.keyboardControl = controlId;
                    editor.keyboardOnScreen = TouchScreenKeyboard.Open(hiddenText ?? content.text, TouchScreenKeyboardType.Default, true,
                                                                       multiline, hiddenText != null, false, "");
                    e.Use();
                    return;
                case EventType.MouseUp:
                    // The tap lets the mouse go again, so other controls hover and
                    // windows follow the finger.
                    if (GUIUtility.hotControl != controlId)
                        return;
                    GUIUtility.hotControl = 0;
                    e.Use();
                    return;
                case EventType.Repaint:
                {
                    TouchScreenKeyboard keyboard = editor.keyboardOnScreen;
                    if (keyboard != null)
                    {
                        content.text = keyboard.text;
                        if (maxLength >= 0)
                            content.text = CutToLength(content.text, maxLength);
                        if (keyboard.done)
                        {
                            editor.keyboardOnScreen = null;
                            changed = true;
                        }
                    }
                    string shown = content.text;
                    if (hiddenText != null)
                        content.text = MaskedText(shown, maskChar);
                    style.Draw(position, content, controlId, false);
                    content.text = shown;
                    return;
                }
                default:
                    return;
            }
        }

        internal static void DesktopTextInput(Rect position, int controlId, GUIContent content, bool multiline, int maxLength,
                                              GUIStyle style, string hiddenText, char maskChar, TextEditState editor)
        {
            bool edited = false;
            Event e = Event.current;
            switch (e.type)
            {
                case EventType.MouseDown:
                    if (!position.Contains(e.mousePosition))
                        break;
                    GUIUtility.hotControl = controlId;
                    GUIUtility.keyboardControl = controlId;
                    editor.hasFocus = true;
                    editor.PlaceCursorAt(e.mousePosition);
                    GUISettings settings = ActiveSkin.settings;
                    if (e.clickCount == 2 && settings.selectWordOnDoubleClick)
                    {
                        editor.SelectWordAtCursor();
                        editor.SetDragSnap(TextEditState.DragSnapping.Words);
                        editor.SetWordDrag(true);
                    }
                    if (e.clickCount == 3 && settings.selectLineOnTripleClick)
                    {
                        editor.SelectParagraphAtCursor();
                        editor.SetWordDrag(true);
                        editor.SetDragSnap(TextEditState.DragSnapping.Paragraphs);
                    }
                    e.Use();
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl != controlId)
                        break;
                    if (e.shift)
                        editor.PlaceCursorAt(e.mousePosition);
                    else
                        editor.DragSelectTo(e.mousePosition);
                    e.Use();
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != controlId)
                        break;
                    editor.SetWordDrag(false);
                    GUIUtility.hotControl = 0;
                    e.Use();
                    break;
                case EventType.KeyDown:
                    if (GUIUtility.keyboardControl != controlId)
                        break;
                    if (!TypeKey(e, multiline, style, editor, content, ref edited))
                        return;
                    break;
                case EventType.Repaint:
                    if (GUIUtility.keyboardControl != controlId)
                        style.Draw(position, content, controlId, false);
                    else
                        editor.DrawTextAndCursor(content.text);
                    break;
            }
            if (GUIUtility.keyboardControl == controlId)
                GUIUtility.textFieldInput = true;
            if (edited)
            {
                changed = true;
                content.text = maxLength >= 0 ? CutToLength(editor.content.text, maxLength) : editor.content.text;
                e.Use();
            }
        }

        // One key-down for the focused editor; false when the key is left
        // to others (Tab for focus cycling, a single-line field's return).
        static bool TypeKey(Event e, bool multiline, GUIStyle style, TextEditState editor, GUIContent content, ref bool edited)
        {
            if (editor.HandleKey(e))
            {
                e.Use();
                edited = true;
                content.text = editor.content.text;
                return true;
            }
            char c = e.character;
            if (e.keyCode == KeyCode.Tab || c == '\t')
                return false;
            if (c == '\n' && !multiline && !e.alt)
                return false;
            Font font = style.font;
            if (font == null)
                font = ActiveSkin.font;
            if ((font != null && font.HasCharacter(c)) || c == '\n')
            {
                editor.InsertChar(c);
                edited = true;
            }
            else if (c == '\0')
            {
                if (!string.IsNullOrEmpty(Input.compositionString))
                {
                    editor.ReplaceSelection("");
                    edited = true;
                }
                e.Use();
            }
            return true;
        }

        // What a hidden-text field shows in the repaint and the mouse-down
        // event: one maskChar per character (a surrogate pair is one).
        public static string MaskedText(string text, char maskChar)
        {
            EventType type = Event.current.type;
            if (type != EventType.Repaint && type != EventType.MouseDown)
                return text;
            int characters = text.Length;
            for (int i = 1; i < text.Length; ++i)
                if (char.IsLowSurrogate(text[i]) && char.IsHighSurrogate(text[i - 1]))
                    --characters;
            return new string(maskChar, characters);
        }
    }
}
