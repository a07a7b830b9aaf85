using System;
using System.Collections.Generic;
using System.Reflection;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // The table's runtime platform (-1: the engine's own, the device with an
    // on-screen keyboard), and the GUI event queue the host fills with keys.
    public static class Platform
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void Set(int platform);
    }

    public static class GUIEvents
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void QueueKey(int keyCode, int character, int modifiers);

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void QueueCommand(int type, string name);
    }

    // An input field that opens what the tables look at.
    public class ProbeField : InputField
    {
        public char V(string text, int pos, char ch) { return Validate(text, pos, ch); }
        public static TouchScreenKeyboard keyboard { get { return m_Keyboard; } }
        public int drawStart { get { return m_DrawStart; } }
        public int drawEnd { get { return m_DrawEnd; } }
        public bool caretVisible { get { return m_CaretVisible; } }
        public Mesh caretMesh { get { return m_Mesh; } }
    }

    // The input field: validation and content types, the label and caret,
    // keyboard editing (the device's path) and in-place key handling.
    public static class InputFieldCases
    {
        const int kDevicePlatform = -1;
        const int kDesktopPlatform = 7;  // no on-screen keyboard: in-place editing

        sealed class Probe
        {
            public ProbeField field;
            public Text label;
            public Text placeholder;
            public List<string> log = new List<string>();

            public Probe(string name, Font font, float width = 200, float height = 30)
            {
                GameObject gameObject = UIScene.Make(name, width, height);
                gameObject.AddComponent<CanvasRenderer>();
                GameObject textObject = UIScene.Make(name + " Text", width, height, gameObject.transform);
                label = textObject.AddComponent<Text>();
                label.font = font;
                GameObject placeholderObject = UIScene.Make(name + " Placeholder", width, height, gameObject.transform);
                placeholder = placeholderObject.AddComponent<Text>();
                placeholder.font = font;
                placeholder.text = "Enter text...";
                gameObject.SetActive(false);
                field = gameObject.AddComponent<ProbeField>();
                field.textComponent = label;
                field.placeholder = placeholder;
                field.onValueChange.AddListener(v => log.Add("changed " + v));
                field.onEndEdit.AddListener(v => log.Add("end " + v));
                gameObject.SetActive(true);
            }

            public string Take()
            {
                string text = string.Join(" | ", log.ToArray());
                log.Clear();
                return text;
            }

            public void Focus()
            {
                field.ActivateInputField();
                Frames.Tick(1);
                Take();
            }

            // Keys through the GUI event queue, handled as the event system's
            // update-selected event hands them to the selected field.
            public void Keys(params int[] keys)
            {
                for (int i = 0; i < keys.Length; i += 3)
                    GUIEvents.QueueKey(keys[i], keys[i + 1], keys[i + 2]);
                field.OnUpdateSelected(new BaseEventData(EventSystem.current));
            }

            public void Type(string text)
            {
                foreach (char c in text)
                    GUIEvents.QueueKey(0, c, 0);
                field.OnUpdateSelected(new BaseEventData(EventSystem.current));
            }

            public void Destroy() { KyvexEngine.Object.DestroyImmediate(field.gameObject); }
        }

        const int kCtrl = 2, kShift = 1;

        static void ValidationCases(CaseTable t, Font font)
        {
            Probe probe = new Probe("Validation", font);
            ProbeField f = probe.field;
            object[][] rows =
            {
                new object[] { InputField.CharacterValidation.Integer, "-12", 0, '5', '\0' },
                new object[] { InputField.CharacterValidation.Integer, "-12", 0, '-', '\0' },
                new object[] { InputField.CharacterValidation.Integer, "", 0, '-', '-' },
                new object[] { InputField.CharacterValidation.Integer, "12", 1, '-', '\0' },
                new object[] { InputField.CharacterValidation.Integer, "12", 2, '7', '7' },
                new object[] { InputField.CharacterValidation.Integer, "12", 2, '.', '\0' },
                new object[] { InputField.CharacterValidation.Decimal, "1", 1, '.', '.' },
                new object[] { InputField.CharacterValidation.Decimal, "1.5", 3, '.', '\0' },
                new object[] { InputField.CharacterValidation.Alphanumeric, "", 0, 'q', 'q' },
                new object[] { InputField.CharacterValidation.Alphanumeric, "", 0, '!', '\0' },
                new object[] { InputField.CharacterValidation.Name, "", 0, 'b', 'B' },
                new object[] { InputField.CharacterValidation.Name, "Bob ", 4, 's', 'S' },
                new object[] { InputField.CharacterValidation.Name, "Bob", 3, 'X', 'x' },
                new object[] { InputField.CharacterValidation.Name, "Bob", 0, 'J', 'J' },
                new object[] { InputField.CharacterValidation.Name, "O'", 2, 'B', 'B' },
                new object[] { InputField.CharacterValidation.Name, "Bob ", 4, ' ', '\0' },
                new object[] { InputField.CharacterValidation.Name, "O'", 2, ' ', '\0' },
                new object[] { InputField.CharacterValidation.Name, "Bob", 3, ' ', ' ' },
                new object[] { InputField.CharacterValidation.Name, "Bob", 1, ' ', ' ' },
                new object[] { InputField.CharacterValidation.Name, "O", 1, '\'', '\'' },
                new object[] { InputField.CharacterValidation.Name, "O'B", 3, '\'', '\0' },
                new object[] { InputField.CharacterValidation.Name, "Bob", 0, '7', '\0' },
                new object[] { InputField.CharacterValidation.EmailAddress, "a", 1, '@', '@' },
                new object[] { InputField.CharacterValidation.EmailAddress, "a@b", 3, '@', '\0' },
                new object[] { InputField.CharacterValidation.EmailAddress, "ab", 2, '.', '.' },
                new object[] { InputField.CharacterValidation.EmailAddress, "a.", 2, '.', '\0' },
                new object[] { InputField.CharacterValidation.EmailAddress, "a", 0, '.', '.' },
                new object[] { InputField.CharacterValidation.EmailAddress, ".a", 0, '.', '\0' },
                new object[] { InputField.CharacterValidation.EmailAddress, "a", 1, '+', '+' },
                new object[] { InputField.CharacterValidation.EmailAddress, "a", 1, ' ', '\0' },
                new object[] { InputField.CharacterValidation.None, "", 0, '%', '%' },
            };
            foreach (object[] row in rows)
            {
                f.characterValidation = (InputField.CharacterValidation)row[0];
                char got = f.V((string)row[1], (int)row[2], (char)row[3]);
                t.Same((int)got, (int)(char)row[4], row[0] + " \"" + row[1] + "\" at " + row[2] + " takes '" + row[3] + "' as " + (int)(char)row[4]);
            }
            f.enabled = false;
            f.characterValidation = InputField.CharacterValidation.Integer;
            t.Same(f.V("", 0, 'x'), 'x', "a disabled field validates nothing");
            f.enabled = true;

            f.contentType = InputField.ContentType.Pin;
            t.Same(f.lineType + " " + f.inputType + " " + (int)f.keyboardType + " " + f.characterValidation,
                "SingleLine Password 4 Integer", "a pin is a single-line password on the number pad, integers only");
            f.characterValidation = InputField.CharacterValidation.None;
            t.Same(f.contentType + " " + f.inputType + " " + (int)f.keyboardType, "Custom Password 4",
                "choosing no validation makes it custom and keeps the rest");
            f.contentType = InputField.ContentType.EmailAddress;
            t.Same((int)f.keyboardType + " " + f.characterValidation, "7 EmailAddress", "e-mail uses keyboard 7");
            f.contentType = InputField.ContentType.Standard;
            f.lineType = InputField.LineType.MultiLineNewline;
            t.Same(f.contentType, InputField.ContentType.Standard, "a line type keeps the standard content type");
            f.contentType = InputField.ContentType.Name;
            t.Same(f.lineType, InputField.LineType.SingleLine, "a name is single line");
            f.lineType = InputField.LineType.MultiLineNewline;
            t.Same(f.contentType, InputField.ContentType.Custom, "and a line type makes it custom");
            t.Same(f.multiLine, true, "a newline field is multi-line");

            f.characterLimit = 3;
            f.text = "abcdef";
            t.Same(f.text, "abcdef", "setting the text applies no limit");
            t.Same(probe.Take(), "changed abcdef", "and raises value-changed");
            f.text = "abcdef";
            t.Same(probe.Take(), "", "an equal text raises nothing");

            t.Same(f.shouldHideMobileInput, false, "the device shows its own input line unless asked");
            Platform.Set(kDesktopPlatform);
            t.Same(f.shouldHideMobileInput, true, "elsewhere there is none to show");
            Platform.Set(kDevicePlatform);
            probe.Destroy();
        }

        static void InPlaceCases(CaseTable t, Font font)
        {
            Platform.Set(kDesktopPlatform);
            Probe probe = new Probe("InPlace", font);
            ProbeField f = probe.field;
            f.text = "abc";
            probe.Take();
            f.ActivateInputField();
            t.Same(f.isFocused, false, "activation waits for the next late update");
            Frames.Tick(1);
            t.Same(f.isFocused, true, "and then focuses the field");
            t.Same(f.selectionAnchorPosition + " " + f.selectionFocusPosition, "3 0", "with all of it selected");
            t.Same(probe.Take(), "", "focusing raises nothing");

            f.characterLimit = 3;
            f.caretPosition = 3;
            probe.Type("d");
            t.Same(f.text + " [" + probe.Take() + "]", "abc []", "at the limit a typed character is refused, no callback");
            f.selectionAnchorPosition = 1;
            f.selectionFocusPosition = 2;
            probe.Type("x");
            t.Same(f.text + " [" + probe.Take() + "]", "axc [changed axc]", "a selected character is replaced");
            f.characterLimit = 0;

            f.text = "one two, three";
            f.caretPosition = 14;
            probe.Take();
            probe.Keys(276, 0, kCtrl);
            t.Same(f.caretPosition, 9, "control-left goes to one past the separator two before the caret");
            probe.Keys(276, 0, kCtrl);
            t.Same(f.caretPosition, 8, "a comma is a separator too");
            probe.Keys(276, 0, kCtrl);
            t.Same(f.caretPosition, 4, "and again to the word before");
            probe.Keys(276, 0, kShift, 276, 0, kShift);
            t.Same(f.selectionAnchorPosition + " " + f.selectionFocusPosition, "4 2", "shift-left extends the selection");
            probe.Keys(276, 0, 0);
            t.Same(f.selectionAnchorPosition + " " + f.selectionFocusPosition, "2 2", "left collapses it to its start");
            probe.Keys(275, 0, kCtrl);
            t.Same(f.caretPosition, 4, "control-right goes past the next separator");
            probe.Keys(275, 0, kCtrl);
            t.Same(f.caretPosition, 8, "and the next");
            probe.Keys(278, 0, 0);
            t.Same(f.caretPosition, 0, "home goes to the start");
            probe.Keys(8, 0, 0);
            t.Same(f.text + " [" + probe.Take() + "]", "one two, three []", "backspace at 0 changes nothing and raises nothing");
            probe.Keys(279, 0, kShift);
            probe.Keys(127, 0, 0);
            t.Same(f.text + " [" + probe.Take() + "]", " [changed ]", "delete with a selection removes just the selection");
            probe.Type("ab");
            probe.Keys(8, 0, 0);
            t.Same(f.text + " [" + probe.Take() + "]", "a [changed a | changed ab | changed a]", "typing and backspace");
            probe.Keys(97, 'a', kCtrl);
            t.Same(f.selectionAnchorPosition + " " + f.selectionFocusPosition, "1 0", "control-a selects all");
            f.text = "copy me";
            GUIEvents.QueueCommand(14, "SelectAll");
            f.OnUpdateSelected(new BaseEventData(EventSystem.current));
            probe.Keys(99, 'c', kCtrl);
            t.Same(GUIUtility.systemCopyBuffer, "copy me", "the select-all command and control-c copy");
            f.caretPosition = 7;
            probe.Keys(118, 'v', kCtrl);
            t.Same(f.text, "copy mecopy me", "control-v pastes at the caret");
            probe.Keys(0, '\t', 0);
            t.Same(f.text, "copy mecopy me", "a tab is ignored in a single-line field");
            probe.Take();

            probe.Keys(13, '\r', 0);
            t.Same(f.isFocused + " [" + probe.Take() + "]", "False [end copy mecopy me]", "return ends a single-line edit");
            t.Same(f.caretPosition, 0, "and puts the caret at 0");

            f.lineType = InputField.LineType.MultiLineNewline;
            probe.Focus();
            f.caretPosition = 4;
            probe.Keys(13, '\r', 0);
            t.Same(f.isFocused + " " + f.text.Replace("\n", "\\n"), "True copy\\n mecopy me", "in a newline field it inserts a line feed");
            probe.Keys(273, 0, 0);
            t.Same(f.caretPosition, 0, "up on the first line goes to 0");
            probe.Take();

            // Escape cancels: the text of activation is back, value-changed then end-edit.
            f.DeactivateInputField();
            f.lineType = InputField.LineType.SingleLine;
            f.text = "kept";
            probe.Focus();
            probe.Type("zz");
            probe.Take();
            probe.Keys(27, 0, 0);
            t.Same(f.text + " " + f.wasCanceled + " [" + probe.Take() + "]", "kept True [changed kept | end kept]", "escape restores, then ends");

            // A listener that makes the field non-interactable still gets the
            // edit ended: the text restored and end-edit sent.
            probe.Focus();
            probe.Type("q");
            bool lockOnChange = true;
            f.onValueChange.AddListener(v => { if (lockOnChange) f.interactable = false; });
            probe.Take();
            probe.Keys(27, 0, 0);
            t.Same(f.isFocused + " [" + probe.Take() + "]", "False [changed kept | end kept]", "a non-interactable field still ends its edit");
            lockOnChange = false;
            f.interactable = true;

            // Passwords: asterisks shown, nothing copied.
            f.contentType = InputField.ContentType.Password;
            f.text = "secret";
            probe.Focus();
            t.Same(probe.label.text, "******", "a password shows one asterisk a character");
            t.Same(f.selectionAnchorPosition, 6, "and counts the real characters");
            probe.Keys(99, 'c', kCtrl);
            t.Same(GUIUtility.systemCopyBuffer, "", "copying from a password gives the empty string");
            f.DeactivateInputField();
            Platform.Set(kDevicePlatform);
            probe.Destroy();
        }

        static void DisplayCases(CaseTable t, Font font)
        {
            Platform.Set(kDesktopPlatform);
            Probe probe = new Probe("Display", font, 60, 30);
            ProbeField f = probe.field;
            t.Same(probe.placeholder.enabled, true, "an empty field shows its placeholder");
            t.Same(probe.label.text, "", "and an empty label");
            f.text = "abcdefghijklmnopqrstuvwxyz";
            t.Same(probe.placeholder.enabled, false, "a text hides it");
            t.That(probe.label.text.Length < 26 && f.text.StartsWith(probe.label.text), "the label holds what fits from the start");
            probe.Focus();
            f.caretPosition = 26;
            probe.Keys(279, 0, 0);
            t.Same(f.drawEnd, 26, "at the end the visible range ends at the caret");
            t.That(f.drawStart > 0 && probe.label.text == f.text.Substring(f.drawStart), "and starts where the tail still fits");
            probe.Keys(278, 0, 0);
            t.Same(f.drawStart, 0, "home shows the text from its start");
            t.That(probe.label.text.Length < 26 && f.text.StartsWith(probe.label.text), "cut at the right edge");
            probe.Keys(279, 0, 0);
            f.DeactivateInputField();
            t.That(f.drawStart == 0 && probe.label.text.Length < 26 && f.text.StartsWith(probe.label.text),
                   "an edit that ends at the tail shows the text from its start again: from " + f.drawStart + " \"" + probe.label.text + "\"");

            // A press that focuses the field keeps the select-all of
            // activation; a press while editing places the caret.
            f.DeactivateInputField();
            EventSystem.current.SetSelectedGameObject(null);
            f.text = "abc";
            PointerEventData press = new PointerEventData(EventSystem.current) { button = PointerEventData.InputButton.Left };
            RectTransform labelRect = probe.label.rectTransform;
            Vector3 leftEdge = labelRect.TransformPoint(new Vector3(labelRect.rect.xMin + 1, 0, 0));
            press.position = new Vector2(leftEdge.x, leftEdge.y);  // an overlay canvas: world units are screen pixels
            f.OnPointerDown(press);
            Frames.Tick(1);
            t.Same(f.isFocused + " " + f.selectionAnchorPosition + " " + f.selectionFocusPosition, "True 3 0", "a press before editing selects all");
            f.OnPointerDown(press);
            t.Same(f.selectionAnchorPosition + " " + f.selectionFocusPosition, "0 0", "a press while editing puts the caret under it");
            f.text = "abcdefghijklmnopqrstuvwxyz";
            f.caretPosition = 0;
            probe.Keys(0, 0, 0);

            // A drag held right of the text moves the selection on by one
            // character every 0.05 s of unscaled time (every third frame of 0.02 s);
            // game time stands still here.
            Vector3 rightOfText = labelRect.TransformPoint(new Vector3(labelRect.rect.xMax + 20, 0, 0));
            press.position = new Vector2(rightOfText.x, rightOfText.y);
            f.OnBeginDrag(press);
            f.OnDrag(press);
            int atDrag = f.selectionFocusPosition;
            Frames.Tick(10);
            int afterWait = f.selectionFocusPosition;
            f.OnEndDrag(press);
            Frames.Tick(5);
            t.That(afterWait - atDrag >= 3 && afterWait - atDrag <= 4, "a held drag outside keeps extending in paused time: " + atDrag + " to " + afterWait);
            t.Same(f.selectionFocusPosition, afterWait, "and stops when the drag ends");
            t.Same(f.selectionAnchorPosition, 0, "the anchor stays where it was");
            f.caretPosition = 0;
            probe.Keys(0, 0, 0);

            // Blinking: at 0.85 a second the caret is visible for about 0.59 s
            // and hidden as long; a rate of 0 is steady.
            int visibleFrames = 0, changes = 0;
            bool last = f.caretVisible;
            probe.Keys(275, 0, 0);
            for (int i = 0; i < 118; i++)
            {
                Frames.Tick(1);
                if (f.caretVisible)
                    ++visibleFrames;
                if (f.caretVisible != last)
                    ++changes;
                last = f.caretVisible;
            }
            t.That(visibleFrames >= 57 && visibleFrames <= 61, "visible about half of 118 frames of 0.02 s: " + visibleFrames);
            t.That(changes >= 3 && changes <= 4, "with a phase change about every 0.59 s: " + changes);
            f.caretBlinkRate = 0;
            Frames.Tick(40);
            t.Same(f.caretVisible, true, "a rate of 0 keeps the caret shown");
            var blinkRange = (FieldRangeAttribute)Attribute.GetCustomAttribute(
                typeof(InputField).GetField("m_CaretBlinkRate", BindingFlags.Instance | BindingFlags.NonPublic), typeof(FieldRangeAttribute));
            t.Same(blinkRange == null ? "(none)" : blinkRange.min + ".." + blinkRange.max, "0..4", "designers edit the blink rate from 0 to 4");

            // A selection over two lines gives two quads.
            f.DeactivateInputField();
            Frames.Tick(1);
            f.lineType = InputField.LineType.MultiLineNewline;
            ((RectTransform)probe.label.transform).sizeDelta = new Vector2(200, 60);
            f.text = "first\nsecond";
            probe.Focus();
            f.selectionAnchorPosition = 2;
            f.selectionFocusPosition = 9;
            probe.Keys(0, 0, 0);
            Frames.Tick(1);
            t.Same(f.caretMesh != null ? f.caretMesh.vertices.Length : -1, 8, "a two-line selection is two quads");
            f.caretPosition = 3;
            probe.Keys(0, 0, 0);
            Frames.Tick(1);
            t.Same(f.caretMesh.vertices.Length, 4, "a caret is one quad");
            f.DeactivateInputField();
            Frames.Tick(1);
            t.Same(f.caretMesh.vertices.Length, 0, "not editing, neither is drawn");

            // Six lines of 16 pixels in a label 60 high: three whole lines show.
            f.text = "l0\nl1\nl2\nl3\nl4\nl5";
            probe.Focus();
            string[] ranges = new string[3];
            int[] carets = { 17, 7, 0 };
            for (int i = 0; i < carets.Length; i++)
            {
                f.caretPosition = carets[i];
                probe.Keys(0, 0, 0);
                ranges[i] = f.drawStart + "-" + f.drawEnd + " " + probe.label.text.Replace("\n", "/");
            }
            t.Same(string.Join(" | ", ranges), "9-17 l3/l4/l5 | 6-15 l2/l3/l4/ | 0-9 l0/l1/l2/",
                   "multi-line: the range ends with the caret's line; a caret above it starts the range and fills downwards");
            f.caretPosition = 17;
            probe.Keys(0, 0, 0);
            f.DeactivateInputField();
            t.Same(probe.label.text.Replace("\n", "/"), "l0/l1/l2/", "an ended edit shows the first lines again");
            f.DeactivateInputField();
            Platform.Set(kDevicePlatform);
            probe.Destroy();

            // On the device, without shouldHideMobileInput, the system shows
            // the text and the field draws no caret.
            Probe device = new Probe("Device", font);
            device.field.text = "abc";
            device.Focus();
            Frames.Tick(2);
            t.Same(device.field.caretMesh == null, true, "the device draws no caret of its own");
            device.field.DeactivateInputField();
            device.Destroy();
        }

        static void KeyboardCases(CaseTable t, Font font)
        {
            Probe probe = new Probe("Keyboard", font);
            ProbeField f = probe.field;
            f.contentType = InputField.ContentType.IntegerNumber;
            f.ActivateInputField();
            t.Same(ProbeField.keyboard == null, true, "the keyboard is not opened in the selecting call");
            Frames.Tick(1);
            t.Same(ProbeField.keyboard != null && f.isFocused, true, "it opens at the next late update");
            Frames.Tick(1);  // the host shows it at the start of the next frame
            HostEvents.Run("type 12ab");
            Frames.Tick(1);
            t.Same(f.text + " [" + probe.Take() + "]", "12 [changed 12]", "an integer field drops the letters");
            HostEvents.Run("keyboard done");
            Frames.Tick(1);
            t.Same(f.isFocused + " [" + probe.Take() + "]", "False [end 12]", "done ends the edit with the text");
            t.Same(ProbeField.keyboard == null, true, "and no field holds the keyboard");

            f.contentType = InputField.ContentType.Standard;
            f.characterLimit = 3;
            f.ActivateInputField();
            Frames.Tick(2);
            HostEvents.Run("type abcdef");
            Frames.Tick(1);
            t.Same(ProbeField.keyboard.text + " [" + probe.Take() + "]", "12a [changed 12a]", "text past the limit is cut and written back");
            HostEvents.Run("keyboard cancel");
            Frames.Tick(1);
            t.Same(f.text + " [" + probe.Take() + "]", "12 [changed 12 | end 12]", "cancel restores the text, then ends");
            t.Same(f.wasCanceled, true, "and the field knows it was cancelled");

            f.characterLimit = 0;
            f.lineType = InputField.LineType.MultiLineSubmit;
            f.ActivateInputField();
            Frames.Tick(2);
            ProbeField.keyboard.text = "hi\nthere";
            Frames.Tick(1);
            t.Same(f.isFocused + " [" + probe.Take() + "]", "False [end hi]", "a newline submits a multi-line-submit field, unkept");
            probe.Destroy();
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Font font = Font.CreateDynamicFontFromOSFont("Liberation Sans", 16);
                UIScene.Events<TouchInputModule>("InputFieldEvents");
                ValidationCases(t, font);
                InPlaceCases(t, font);
                DisplayCases(t, font);
                KeyboardCases(t, font);
            });
        }
    }
}
