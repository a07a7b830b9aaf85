using System;
using System.Collections;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The single- or multi-line text entry control. It drives a separate
    // text graphic (and an optional placeholder) and draws its caret and
    // selection on a canvas renderer of its own, placed over the text. On a
    // device with an on-screen keyboard the shared keyboard holds the text
    // while the field is focused and every late update copies it back,
    // filtered by validation and the character limit; elsewhere key events
    // reach the field through the event system's update-selected event.
    // Only one field at a time uses the keyboard. Main thread only.
    [ComponentMenu("UI/Input Field", 31)]
    public class InputField : Selectable, IUpdateSelectedHandler, IBeginDragHandler, IDragHandler, IEndDragHandler,
                              IPointerClickHandler, ISubmitHandler, ICanvasElement
    {
        public enum ContentType { Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Name = 5, EmailAddress = 6, Password = 7, Pin = 8, Custom = 9 }
        public enum InputType { Standard = 0, AutoCorrect = 1, Password = 2 }
        public enum CharacterValidation { None = 0, Integer = 1, Decimal = 2, Alphanumeric = 3, Name = 4, EmailAddress = 5 }
        public enum LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 }
        protected enum EditState { Continue = 0, Finish = 1 }

        public delegate char OnValidateInput(string text, int charIndex, char addedChar);

        [Serializable] public class SubmitEvent : EngineEvent<string> { }
        [Serializable] public class OnChangeEvent : EngineEvent<string> { }

        // The strings whose presence forbids another '.' in numbers and
        // another apostrophe in names, and the punctuation e-mail takes.
        const string kDecimalPoint = ".";
        const string kApostrophe = "'";
        const string kEmailSpecialCharacters = "!#$%&'*+-/=?^_`{|}~";
        const string kSelectAllCommand = "SelectAll";
        const string kCaretSuffix = " Input Caret";

        static readonly char[] kSeparators = { ' ', '.', ',' };

        // The shared on-screen keyboard; none while no field edits through it.
        static protected TouchScreenKeyboard m_Keyboard;

        [FormerlySerializedAs("text")]
        [SerializeField] protected Text m_TextComponent;
        [SerializeField] protected Graphic m_Placeholder;
        [SerializeField] ContentType m_ContentType = ContentType.Standard;
        [FormerlySerializedAs("inputType")]
        [SerializeField] InputType m_InputType = InputType.Standard;
        [FormerlySerializedAs("asteriskChar")]
        [SerializeField] char m_AsteriskChar = '*';
        [FormerlySerializedAs("keyboardType")]
        [SerializeField] TouchScreenKeyboardType m_KeyboardType = TouchScreenKeyboardType.Default;
        [SerializeField] LineType m_LineType = LineType.SingleLine;
        [FormerlySerializedAs("hideMobileInput")]
        [SerializeField] bool m_HideMobileInput = false;
        [FormerlySerializedAs("validation")]
        [SerializeField] CharacterValidation m_CharacterValidation = CharacterValidation.None;
        [FormerlySerializedAs("characterLimit")]
        [SerializeField] int m_CharacterLimit = 0;  // 0: no limit
        [FormerlySerializedAs("m_OnSubmit")]
        [FormerlySerializedAs("onSubmit")]
        [SerializeField] SubmitEvent m_OnEndEdit = new SubmitEvent();
        [FormerlySerializedAs("onValueChange")]
        [SerializeField] OnChangeEvent m_OnValueChange = new OnChangeEvent();
        [FormerlySerializedAs("onValidateInput")]
        [SerializeField] OnValidateInput m_OnValidateInput;
        [FormerlySerializedAs("selectionColor")]
        [SerializeField] Color m_SelectionColor = new Color(168f / 255f, 206f / 255f, 255f / 255f, 192f / 255f);
        [FormerlySerializedAs("mValue")]
        [SerializeField] protected string m_Text = string.Empty;
        [FieldRange(0f, 4f)]
        [SerializeField] float m_CaretBlinkRate = 0.85f;  // blinks a second, 0 to 4; 0 a steady caret

        protected int m_CaretPosition = 0;        // the selection's anchor
        protected int m_CaretSelectPosition = 0;  // its focus, the end that moves
        RectTransform caretRectTrans = null;
        protected UIVertex[] m_CursorVerts = null;
        TextGenerator m_InputTextCache;
        CanvasRenderer m_CachedInputRenderer;
        bool m_PreventFontCallback = false;
        [NonSerialized] protected Mesh m_Mesh;
        bool m_AllowInput = false;
        bool m_ShouldActivateNextUpdate = false;
        bool m_UpdateDrag = false;
        bool m_DragPositionOutOfBounds = false;
        protected bool m_CaretVisible;
        Coroutine m_BlinkCoroutine = null;
        float m_BlinkStartTime = 0.0f;  // unscaled seconds
        protected int m_DrawStart = 0;
        protected int m_DrawEnd = 0;
        Coroutine m_DragCoroutine = null;
        string m_OriginalText = "";
        bool m_WasCanceled = false;
        bool m_HasDoneFocusTransition = false;
        Event m_ProcessingEvent = new Event();

        protected InputField() { }

        protected Mesh mesh { get { return m_Mesh ?? (m_Mesh = new Mesh()); } }

        protected TextGenerator cachedInputTextGenerator
        {
            get { return m_InputTextCache ?? (m_InputTextCache = new TextGenerator()); }
        }

        // On the device platforms with a system text-input line the field
        // shows its own text only when asked to hide that line.
        public bool shouldHideMobileInput
        {
            set { SetPropertyUtility.SetStruct(ref m_HideMobileInput, value); }
            get { return IsDevicePlatform() ? m_HideMobileInput : true; }
        }

        static bool IsDevicePlatform()
        {
            int platform = (int)Application.platform;
            return platform == 8 || platform == 11 || platform == 22;
        }

        public string text
        {
            get
            {
                if (m_Keyboard != null && m_Keyboard.active && !InPlaceEditing() && EventSystem.current != null &&
                    gameObject == EventSystem.current.currentSelectedGameObject)
                    return m_Keyboard.text;
                return m_Text;
            }
            set
            {
                if (text == value)
                    return;
                m_Text = value ?? "";
                if (m_Keyboard != null)
                    m_Keyboard.text = m_Text;
                if (m_CaretPosition > m_Text.Length)
                    m_CaretPosition = m_CaretSelectPosition = m_Text.Length;
                SendOnValueChanged();
                UpdateLabel();
            }
        }

        public bool isFocused { get { return m_AllowInput; } }

        public float caretBlinkRate
        {
            get { return m_CaretBlinkRate; }
            set
            {
                if (SetPropertyUtility.SetStruct(ref m_CaretBlinkRate, value) && m_AllowInput)
                    SetCaretActive();
            }
        }

        public Text textComponent { get { return m_TextComponent; } set { SetPropertyUtility.SetClass(ref m_TextComponent, value); } }
        public Graphic placeholder { get { return m_Placeholder; } set { SetPropertyUtility.SetClass(ref m_Placeholder, value); } }
        public Color selectionColor { get { return m_SelectionColor; } set { SetPropertyUtility.SetStruct(ref m_SelectionColor, value); } }
        public SubmitEvent onEndEdit { get { return m_OnEndEdit; } set { SetPropertyUtility.SetClass(ref m_OnEndEdit, value); } }
        public OnChangeEvent onValueChange { get { return m_OnValueChange; } set { SetPropertyUtility.SetClass(ref m_OnValueChange, value); } }
        public OnValidateInput onValidateInput { get { return m_OnValidateInput; } set { SetPropertyUtility.SetClass(ref m_OnValidateInput, value); } }
        public int characterLimit { get { return m_CharacterLimit; } set { SetPropertyUtility.SetStruct(ref m_CharacterLimit, value); } }
        public char asteriskChar { get { return m_AsteriskChar; } set { SetPropertyUtility.SetStruct(ref m_AsteriskChar, value); } }

        public ContentType contentType
        {
            get { return m_ContentType; }
            set { if (SetPropertyUtility.SetStruct(ref m_ContentType, value)) EnforceContentType(); }
        }

        public LineType lineType
        {
            get { return m_LineType; }
            set { if (SetPropertyUtility.SetStruct(ref m_LineType, value)) SetToCustomIfContentTypeIsNot(ContentType.Standard, ContentType.Autocorrected); }
        }

        public InputType inputType
        {
            get { return m_InputType; }
            set { if (SetPropertyUtility.SetStruct(ref m_InputType, value)) SetToCustom(); }
        }

        public TouchScreenKeyboardType keyboardType
        {
            get { return m_KeyboardType; }
            set { if (SetPropertyUtility.SetStruct(ref m_KeyboardType, value)) SetToCustom(); }
        }

        public CharacterValidation characterValidation
        {
            get { return m_CharacterValidation; }
            set { if (SetPropertyUtility.SetStruct(ref m_CharacterValidation, value)) SetToCustom(); }
        }

        public bool multiLine { get { return m_LineType == LineType.MultiLineNewline || m_LineType == LineType.MultiLineSubmit; } }
        public bool wasCanceled { get { return m_WasCanceled; } }

        // --- Caret positions (the composition's length included) ---

        protected void ClampPos(ref int pos)
        {
            if (pos < 0)
                pos = 0;
            else if (pos > text.Length)
                pos = text.Length;
        }

        protected int caretPositionInternal
        {
            get { return m_CaretPosition + Input.compositionString.Length; }
            set { m_CaretPosition = value; ClampPos(ref m_CaretPosition); }
        }

        protected int caretSelectPositionInternal
        {
            get { return m_CaretSelectPosition + Input.compositionString.Length; }
            set { m_CaretSelectPosition = value; ClampPos(ref m_CaretSelectPosition); }
        }

        internal bool hasTextSelection { get { return caretPositionInternal != caretSelectPositionInternal; } }

        public int caretPosition
        {
            get { return m_CaretSelectPosition + Input.compositionString.Length; }
            set { selectionAnchorPosition = value; selectionFocusPosition = value; }
        }

        public int selectionAnchorPosition
        {
            get { return m_CaretPosition + Input.compositionString.Length; }
            set
            {
                if (Input.compositionString.Length != 0)
                    return;
                m_CaretPosition = value;
                ClampPos(ref m_CaretPosition);
            }
        }

        public int selectionFocusPosition
        {
            get { return m_CaretSelectPosition + Input.compositionString.Length; }
            set
            {
                if (Input.compositionString.Length != 0)
                    return;
                m_CaretSelectPosition = value;
                ClampPos(ref m_CaretSelectPosition);
            }
        }

        static bool InPlaceEditing() { return !TouchScreenKeyboard.isSupported; }

        // --- Content types and validation ---

        void EnforceContentType()
        {
            switch (contentType)
            {
                case ContentType.Standard:
                    m_InputType = InputType.Standard;
                    m_KeyboardType = TouchScreenKeyboardType.Default;
                    m_CharacterValidation = CharacterValidation.None;
                    return;
                case ContentType.Autocorrected:
                    m_InputType = InputType.AutoCorrect;
                    m_KeyboardType = TouchScreenKeyboardType.Default;
                    m_CharacterValidation = CharacterValidation.None;
                    return;
                case ContentType.IntegerNumber:
                    SingleLine(InputType.Standard, TouchScreenKeyboardType.NumberPad, CharacterValidation.Integer);
                    return;
                case ContentType.DecimalNumber:
                    SingleLine(InputType.Standard, TouchScreenKeyboardType.NumbersAndPunctuation, CharacterValidation.Decimal);
                    return;
                case ContentType.Alphanumeric:
                    SingleLine(InputType.Standard, TouchScreenKeyboardType.ASCIICapable, CharacterValidation.Alphanumeric);
                    return;
                case ContentType.Name:
                    SingleLine(InputType.Standard, TouchScreenKeyboardType.Default, CharacterValidation.Name);
                    return;
                case ContentType.EmailAddress:
                    SingleLine(InputType.Standard, TouchScreenKeyboardType.EmailAddress, CharacterValidation.EmailAddress);
                    return;
                case ContentType.Password:
                    SingleLine(InputType.Password, TouchScreenKeyboardType.Default, CharacterValidation.None);
                    return;
                case ContentType.Pin:
                    SingleLine(InputType.Password, TouchScreenKeyboardType.NumberPad, CharacterValidation.Integer);
                    return;
                default:
                    return;
            }
        }

        void SingleLine(InputType input, TouchScreenKeyboardType keyboard, CharacterValidation validation)
        {
            m_LineType = LineType.SingleLine;
            m_InputType = input;
            m_KeyboardType = keyboard;
            m_CharacterValidation = validation;
        }

        void SetToCustomIfContentTypeIsNot(params ContentType[] allowedContentTypes)
        {
            if (contentType == ContentType.Custom)
                return;
            for (int i = 0; i < allowedContentTypes.Length; i++)
                if (contentType == allowedContentTypes[i])
                    return;
            contentType = ContentType.Custom;
        }

        void SetToCustom()
        {
            if (contentType == ContentType.Custom)
                return;
            contentType = ContentType.Custom;
        }

        // The character to insert, possibly changed, or 0 to insert nothing.
        // For names and e-mail addresses the character before the caret is
        // the one at pos - 1 (a space at the start) and the one after it is
        // at pos: typing in front of "Bob" must not lower-case the B.
        protected char Validate(string text, int pos, char ch)
        {
            if (characterValidation == CharacterValidation.None || !enabled)
                return ch;
            switch (characterValidation)
            {
                case CharacterValidation.Integer:
                case CharacterValidation.Decimal:
                    if (pos == 0 && text.Length > 0 && text[0] == '-')
                        return (char)0;
                    if (ch >= '0' && ch <= '9')
                        return ch;
                    if (ch == '-' && pos == 0)
                        return ch;
                    if (ch == '.' && characterValidation == CharacterValidation.Decimal && !text.Contains(kDecimalPoint))
                        return ch;
                    return (char)0;
                case CharacterValidation.Alphanumeric:
                    return IsAsciiLetterOrDigit(ch) ? ch : (char)0;
                case CharacterValidation.Name:
                {
                    char before = CharBefore(text, pos);
                    char after = CharAfter(text, pos, '\n');
                    if (char.IsLetter(ch))
                    {
                        if (char.IsLower(ch) && before == ' ')
                            return char.ToUpper(ch);
                        if (char.IsUpper(ch) && before != ' ' && before != '\'')
                            return char.ToLower(ch);
                        return ch;
                    }
                    if (ch == '\'')
                        return before != ' ' && before != '\'' && after != '\'' && !text.Contains(kApostrophe) ? ch : (char)0;
                    if (ch == ' ')
                        return before != ' ' && before != '\'' && after != ' ' && after != '\'' ? ch : (char)0;
                    return (char)0;
                }
                case CharacterValidation.EmailAddress:
                {
                    if (IsAsciiLetterOrDigit(ch))
                        return ch;
                    if (ch == '@')
                        return text.IndexOf('@') == -1 ? ch : (char)0;
                    if (kEmailSpecialCharacters.IndexOf(ch) != -1)
                        return ch;
                    if (ch == '.')
                    {
                        char before = CharBefore(text, pos);
                        char after = CharAfter(text, pos, '\n');
                        return before != '.' && after != '.' ? ch : (char)0;
                    }
                    return (char)0;
                }
                default:
                    return (char)0;
            }
        }

        static bool IsAsciiLetterOrDigit(char ch)
        {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        }

        static char CharBefore(string text, int pos) { return pos > 0 && pos <= text.Length ? text[pos - 1] : ' '; }
        static char CharAfter(string text, int pos, char none) { return pos >= 0 && pos < text.Length ? text[pos] : none; }

        // --- Callbacks and character input ---

        protected void SendOnValueChanged()
        {
            if (onValueChange != null)
                onValueChange.Invoke(text);
        }

        protected void SendOnSubmit()
        {
            if (onEndEdit != null)
                onEndEdit.Invoke(m_Text);
        }

        protected virtual void Append(string input)
        {
            if (!InPlaceEditing())
                return;
            for (int i = 0; i < input.Length; i++)
                if (input[i] >= ' ')
                    Append(input[i]);
        }

        protected virtual void Append(char input)
        {
            if (!InPlaceEditing())
                return;
            if (onValidateInput != null)
                input = onValidateInput(text, caretPositionInternal, input);
            else if (characterValidation != CharacterValidation.None)
                input = Validate(text, caretPositionInternal, input);
            if (input == 0)
                return;
            Insert(input);
        }

        void Insert(char c)
        {
            Delete();
            if (characterLimit > 0 && text.Length >= characterLimit)
                return;
            m_Text = m_Text.Insert(m_CaretPosition, c.ToString());
            caretSelectPositionInternal = caretPositionInternal += 1;
            SendOnValueChanged();
        }

        protected bool IsValidChar(char c)
        {
            if (c == 127)
                return false;
            if (c == '\t' || c == '\n')
                return true;
            return m_TextComponent.font.HasCharacter(c);
        }

        // --- The label and the visible range ---

        protected void UpdateLabel()
        {
            if (m_TextComponent == null || m_TextComponent.font == null || m_PreventFontCallback)
                return;
            m_PreventFontCallback = true;
            string fullText;
            if (Input.compositionString.Length > 0)
                fullText = text.Substring(0, m_CaretPosition) + Input.compositionString + text.Substring(m_CaretPosition);
            else
                fullText = text;
            string processed = inputType == InputType.Password ? new string(asteriskChar, fullText.Length) : fullText;
            bool isEmpty = string.IsNullOrEmpty(fullText);
            if (m_Placeholder != null)
                m_Placeholder.enabled = isEmpty;
            if (!m_AllowInput)
            {
                m_DrawStart = 0;
                m_DrawEnd = m_Text.Length;
            }
            if (!isEmpty)
            {
                Vector2 extents = m_TextComponent.rectTransform.rect.size;
                TextGenerationSettings settings = m_TextComponent.GetGenerationSettings(extents);
                settings.generateOutOfBounds = true;
                cachedInputTextGenerator.Populate(processed, settings);
                SetDrawRangeToContainCaret(caretSelectPositionInternal);
                processed = processed.Substring(m_DrawStart, Math.Min(m_DrawEnd, processed.Length) - m_DrawStart);
                SetCaretVisible();
            }
            m_TextComponent.text = processed;
            MarkCaretDirty();
            m_PreventFontCallback = false;
        }

        bool IsSelectionVisible()
        {
            if (m_DrawStart > caretPositionInternal || m_DrawStart > caretSelectPositionInternal)
                return false;
            if (m_DrawEnd < caretPositionInternal || m_DrawEnd < caretSelectPositionInternal)
                return false;
            return true;
        }

        int GetLineStartPosition(TextGenerator gen, int line)
        {
            line = Mathf.Clamp(line, 0, gen.lines.Count - 1);
            return gen.lines[line].startCharIdx;
        }

        int GetLineEndPosition(TextGenerator gen, int line)
        {
            line = Mathf.Max(line, 0);
            if (line + 1 < gen.lines.Count)
                return gen.lines[line + 1].startCharIdx;
            return gen.characterCountVisible;
        }

        int DetermineCharacterLine(int charPos, TextGenerator generator)
        {
            if (!multiLine)
                return 0;
            for (int i = 0; i < generator.lineCount - 1; ++i)
                if (generator.lines[i + 1].startCharIdx > charPos)
                    return i;
            return generator.lineCount - 1;
        }

        float SumLineHeights(int endLine, TextGenerator generator)
        {
            float height = 0.0f;
            for (int i = 0; i < endLine; ++i)
                height += generator.lines[i].height;
            return height;
        }

        void SetDrawRangeToContainCaret(int caretPos)
        {
            TextGenerator gen = cachedInputTextGenerator;
            if (gen.lineCount <= 0)
                return;
            Vector2 extents = gen.rectExtents.size;
            if (multiLine)
            {
                IList<UILineInfo> lines = gen.lines;
                int caretLine = DetermineCharacterLine(caretPos, gen);
                int height = (int)extents.y;
                if (m_DrawEnd <= caretPos)
                {
                    m_DrawEnd = GetLineEndPosition(gen, caretLine);
                    for (int i = caretLine; i >= 0 && i < lines.Count; --i)
                    {
                        height -= lines[i].height;
                        if (height < 0)
                            break;
                        m_DrawStart = GetLineStartPosition(gen, i);
                    }
                }
                else
                {
                    if (m_DrawStart > caretPos)
                        m_DrawStart = GetLineStartPosition(gen, caretLine);
                    int startLine = DetermineCharacterLine(m_DrawStart, gen);
                    int endLine = startLine;
                    m_DrawEnd = GetLineEndPosition(gen, endLine);
                    height -= lines[endLine].height;
                    while (true)
                    {
                        if (endLine < lines.Count - 1)
                        {
                            endLine++;
                            if (height < lines[endLine].height)
                                break;
                            m_DrawEnd = GetLineEndPosition(gen, endLine);
                            height -= lines[endLine].height;
                        }
                        else if (startLine > 0)
                        {
                            startLine--;
                            if (height < lines[startLine].height)
                                break;
                            m_DrawStart = GetLineStartPosition(gen, startLine);
                            height -= lines[startLine].height;
                        }
                        else
                            break;
                    }
                }
            }
            else
            {
                IList<UICharInfo> characters = gen.characters;
                if (m_DrawEnd > gen.characterCountVisible)
                    m_DrawEnd = gen.characterCountVisible;
                float width = 0.0f;
                if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
                {
                    m_DrawEnd = caretPos;
                    for (m_DrawStart = m_DrawEnd - 1; m_DrawStart >= 0; --m_DrawStart)
                    {
                        if (width + characters[m_DrawStart].charWidth > extents.x)
                            break;
                        width += characters[m_DrawStart].charWidth;
                    }
                    ++m_DrawStart;
                }
                else
                {
                    if (caretPos < m_DrawStart)
                        m_DrawStart = caretPos;
                    m_DrawEnd = m_DrawStart;
                }
                while (m_DrawEnd < gen.characterCountVisible)
                {
                    width += characters[m_DrawEnd].charWidth;
                    if (width > extents.x)
                        break;
                    ++m_DrawEnd;
                }
            }
        }

        // --- The caret and the selection ---

        void MarkCaretDirty()
        {
            CanvasUpdateRegistry.RegisterForGraphicRebuild(this);
        }

        public virtual void Rebuild(CanvasUpdate update)
        {
            if (update == CanvasUpdate.LatePreRender)
                UpdateCaretGeometry();
        }

        void UpdateCaretGeometry()
        {
            if (IsDevicePlatform() && !m_HideMobileInput)
                return;
            if (m_CachedInputRenderer == null && m_TextComponent != null)
            {
                GameObject go = new GameObject(transform.name + kCaretSuffix);
                go.hideFlags = (HideFlags)52;
                go.transform.SetParent(m_TextComponent.transform.parent);
                go.transform.SetAsFirstSibling();
                go.layer = gameObject.layer;
                caretRectTrans = go.AddComponent<RectTransform>();
                m_CachedInputRenderer = go.AddComponent<CanvasRenderer>();
                m_CachedInputRenderer.SetMaterial(Graphic.defaultGraphicMaterial, (Texture)null);
                go.AddComponent<LayoutElement>().ignoreLayout = true;
                MatchCaretToTextTransform();
            }
            if (m_CachedInputRenderer == null)
                return;
            FillCaretMesh(mesh);
            m_CachedInputRenderer.SetMesh(mesh);
        }

        void MatchCaretToTextTransform()
        {
            if (m_TextComponent == null || caretRectTrans == null)
                return;
            RectTransform textRect = m_TextComponent.rectTransform;
            if (caretRectTrans.localPosition != textRect.localPosition || caretRectTrans.localRotation != textRect.localRotation ||
                caretRectTrans.localScale != textRect.localScale || caretRectTrans.anchorMin != textRect.anchorMin ||
                caretRectTrans.anchorMax != textRect.anchorMax || caretRectTrans.anchoredPosition != textRect.anchoredPosition ||
                caretRectTrans.sizeDelta != textRect.sizeDelta || caretRectTrans.pivot != textRect.pivot)
            {
                caretRectTrans.localPosition = textRect.localPosition;
                caretRectTrans.localRotation = textRect.localRotation;
                caretRectTrans.localScale = textRect.localScale;
                caretRectTrans.anchorMin = textRect.anchorMin;
                caretRectTrans.anchorMax = textRect.anchorMax;
                caretRectTrans.anchoredPosition = textRect.anchoredPosition;
                caretRectTrans.sizeDelta = textRect.sizeDelta;
                caretRectTrans.pivot = textRect.pivot;
            }
        }

        // The caret's or the selection's quads, in the text's local space.
        protected void FillCaretMesh(Mesh vbo)
        {
            using (VertexHelper helper = new VertexHelper())
            {
                if (!m_AllowInput)
                {
                    helper.FillMesh(vbo);
                    return;
                }
                Rect rect = m_TextComponent.rectTransform.rect;
                Vector2 pivot = Text.GetTextAnchorPivot(m_TextComponent.alignment);
                Vector2 reference = new Vector2(Mathf.Lerp(rect.xMin, rect.xMax, pivot.x), Mathf.Lerp(rect.yMin, rect.yMax, pivot.y));
                Vector2 offset = m_TextComponent.PixelAdjustPoint(reference) - reference + new Vector2(rect.width * pivot.x, rect.height * pivot.y);
                offset.x = offset.x - Mathf.Floor(0.5f + offset.x);
                offset.y = offset.y - Mathf.Floor(0.5f + offset.y);
                if (caretPositionInternal == caretSelectPositionInternal)
                    GenerateCaret(helper, offset);
                else
                    GenerateHighlight(helper, offset);
                helper.FillMesh(vbo);
            }
        }

        void GenerateCaret(VertexHelper vbo, Vector2 roundingOffset)
        {
            if (!m_CaretVisible)
                return;
            if (m_CursorVerts == null)
            {
                m_CursorVerts = new UIVertex[4];
                for (int i = 0; i < m_CursorVerts.Length; i++)
                {
                    m_CursorVerts[i] = UIVertex.simpleVert;
                    m_CursorVerts[i].color = m_TextComponent.color;
                    m_CursorVerts[i].uv0 = Vector2.zero;
                }
            }
            float height = m_TextComponent.fontSize;
            int adjustedPos = Mathf.Max(0, caretPositionInternal - m_DrawStart);
            TextGenerator gen = m_TextComponent.cachedTextGenerator;
            if (gen == null)
                return;
            float ppu = m_TextComponent.pixelsPerUnit;
            if (m_TextComponent.resizeTextForBestFit)
                height = gen.fontSizeUsedForBestFit / ppu;
            Vector2 startPosition = Vector2.zero;
            if (adjustedPos == 0 || adjustedPos <= gen.characterCountVisible)
            {
                if (adjustedPos < gen.characters.Count)
                    startPosition.x = gen.characters[adjustedPos].cursorPos.x;
            }
            startPosition.x /= ppu;
            Rect rect = m_TextComponent.rectTransform.rect;
            if (startPosition.x > rect.xMax)
                startPosition.x = rect.xMax;
            int line = DetermineCharacterLine(adjustedPos, gen);
            startPosition.y = rect.yMax - SumLineHeights(line, gen) / ppu;
            m_CursorVerts[0].position = new Vector3(startPosition.x, startPosition.y - height, 0.0f);
            m_CursorVerts[1].position = new Vector3(startPosition.x + 1, startPosition.y - height, 0.0f);
            m_CursorVerts[2].position = new Vector3(startPosition.x + 1, startPosition.y, 0.0f);
            m_CursorVerts[3].position = new Vector3(startPosition.x, startPosition.y, 0.0f);
            for (int i = 0; i < 4; i++)
            {
                m_CursorVerts[i].position.x += roundingOffset.x;
                m_CursorVerts[i].position.y += roundingOffset.y;
            }
            vbo.AddUIVertexQuad(m_CursorVerts);
            startPosition.y = Screen.height - startPosition.y;
            Input.compositionCursorPos = startPosition;
        }

        void GenerateHighlight(VertexHelper vbo, Vector2 roundingOffset)
        {
            int startChar = Mathf.Max(0, caretPositionInternal - m_DrawStart);
            int endChar = Mathf.Max(0, caretSelectPositionInternal - m_DrawStart);
            if (startChar > endChar)
            {
                int temp = startChar;
                startChar = endChar;
                endChar = temp;
            }
            TextGenerator gen = m_TextComponent.cachedTextGenerator;
            float ppu = m_TextComponent.pixelsPerUnit;
            int currentLineIndex = DetermineCharacterLine(startChar, gen);
            float height = m_TextComponent.fontSize;
            if (m_TextComponent.resizeTextForBestFit)
                height = gen.fontSizeUsedForBestFit / ppu;
            if (cachedInputTextGenerator != null && cachedInputTextGenerator.lines.Count > 0)
                height = cachedInputTextGenerator.lines[0].height;
            if (m_TextComponent.resizeTextForBestFit && cachedInputTextGenerator != null)
                height = cachedInputTextGenerator.fontSizeUsedForBestFit;
            int nextLineStartIdx = GetLineEndPosition(gen, currentLineIndex);
            UIVertex vert = UIVertex.simpleVert;
            vert.uv0 = Vector2.zero;
            vert.color = selectionColor;
            Rect rect = m_TextComponent.rectTransform.rect;
            IList<UICharInfo> characters = gen.characters;
            int currentChar = startChar;
            while (currentChar < endChar && currentChar < gen.characterCountVisible)
            {
                if (currentChar + 1 == endChar || currentChar + 1 == nextLineStartIdx)
                {
                    UICharInfo startCharInfo = characters[startChar];
                    UICharInfo endCharInfo = characters[currentChar];
                    float top = rect.yMax - SumLineHeights(currentLineIndex, gen) / ppu;
                    Vector2 startPosition = new Vector2(startCharInfo.cursorPos.x / ppu, top);
                    Vector2 endPosition = new Vector2((endCharInfo.cursorPos.x + endCharInfo.charWidth) / ppu, top - height / ppu);
                    if (endPosition.x > rect.xMax || endPosition.x < rect.xMin)
                        endPosition.x = rect.xMax;
                    int startIndex = vbo.currentVertCount;
                    vert.position = new Vector3(startPosition.x, endPosition.y, 0.0f) + (Vector3)roundingOffset;
                    vbo.AddVert(vert);
                    vert.position = new Vector3(endPosition.x, endPosition.y, 0.0f) + (Vector3)roundingOffset;
                    vbo.AddVert(vert);
                    vert.position = new Vector3(endPosition.x, startPosition.y, 0.0f) + (Vector3)roundingOffset;
                    vbo.AddVert(vert);
                    vert.position = new Vector3(startPosition.x, startPosition.y, 0.0f) + (Vector3)roundingOffset;
                    vbo.AddVert(vert);
                    vbo.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
                    vbo.AddTriangle(startIndex + 2, startIndex + 3, startIndex + 0);
                    startChar = currentChar + 1;
                    currentLineIndex++;
                    nextLineStartIdx = GetLineEndPosition(gen, currentLineIndex);
                }
                currentChar++;
            }
        }

        void SetCaretVisible()
        {
            if (!m_AllowInput)
                return;
            m_CaretVisible = true;
            m_BlinkStartTime = Time.unscaledTime;
            SetCaretActive();
        }

        void SetCaretActive()
        {
            if (!m_AllowInput)
                return;
            if (m_CaretBlinkRate > 0.0f)
            {
                if (m_BlinkCoroutine == null)
                    m_BlinkCoroutine = StartCoroutine(CaretBlink());
            }
            else
                m_CaretVisible = true;
        }

        IEnumerator CaretBlink()
        {
            m_CaretVisible = true;
            yield return null;
            while (isFocused && m_CaretBlinkRate > 0)
            {
                float blinkPeriod = 1f / m_CaretBlinkRate;
                bool blinkState = (Time.unscaledTime - m_BlinkStartTime) % blinkPeriod < blinkPeriod / 2;
                if (m_CaretVisible != blinkState)
                {
                    m_CaretVisible = blinkState;
                    UpdateCaretGeometry();
                }
                yield return null;
            }
            m_BlinkCoroutine = null;
        }

        // --- Pointer presses and drags ---

        Vector2 ScreenToLocal(Vector2 screen)
        {
            Canvas theCanvas = m_TextComponent.canvas;
            if (theCanvas == null)
                return screen;
            Vector3 pos = Vector3.zero;
            if (theCanvas.renderMode == RenderMode.ScreenSpaceOverlay)
                pos = m_TextComponent.transform.InverseTransformPoint(screen);
            else if (theCanvas.worldCamera != null)
            {
                Ray mouseRay = theCanvas.worldCamera.ScreenPointToRay(screen);
                Plane plane = new Plane(m_TextComponent.transform.forward, m_TextComponent.transform.position);
                float dist;
                plane.Raycast(mouseRay, out dist);
                pos = m_TextComponent.transform.InverseTransformPoint(mouseRay.GetPoint(dist));
            }
            return new Vector2(pos.x, pos.y);
        }

        int GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator generator)
        {
            if (!multiLine)
                return 0;
            float ppu = m_TextComponent.pixelsPerUnit;
            float currentLineTop = m_TextComponent.rectTransform.rect.yMax;
            if (pos.y > currentLineTop)
                return -1;
            for (int i = 0; i < generator.lineCount; ++i)
            {
                float lineHeight = generator.lines[i].height / ppu;
                if (pos.y <= currentLineTop && pos.y > currentLineTop - lineHeight)
                    return i;
                currentLineTop -= lineHeight;
            }
            return generator.lineCount;
        }

        protected int GetCharacterIndexFromPosition(Vector2 pos)
        {
            TextGenerator gen = m_TextComponent.cachedTextGenerator;
            if (gen.lineCount == 0)
                return 0;
            int line = GetUnclampedCharacterLineFromPosition(pos, gen);
            if (line < 0)
                return 0;
            if (line >= gen.lineCount)
                return gen.characterCountVisible;
            int startCharIndex = gen.lines[line].startCharIdx;
            int endCharIndex = GetLineEndPosition(gen, line);
            float ppu = m_TextComponent.pixelsPerUnit;
            for (int i = startCharIndex; i < endCharIndex; i++)
            {
                if (i >= gen.characterCountVisible)
                    break;
                UICharInfo charInfo = gen.characters[i];
                float x = charInfo.cursorPos.x / ppu;
                float w = charInfo.charWidth / ppu;
                if (pos.x - x < x + w - pos.x)
                    return i;
            }
            return endCharIndex;
        }

        bool MayDrag(PointerEventData eventData)
        {
            return IsActive() && IsInteractable() && eventData.button == PointerEventData.InputButton.Left &&
                   m_TextComponent != null && m_Keyboard == null;
        }

        public virtual void OnBeginDrag(PointerEventData eventData)
        {
            if (MayDrag(eventData))
                m_UpdateDrag = true;
        }

        public virtual void OnDrag(PointerEventData eventData)
        {
            if (!MayDrag(eventData))
                return;
            Vector2 localMousePos;
            RectTransformUtility.ScreenPointToLocalPointInRectangle(m_TextComponent.rectTransform, eventData.position, eventData.pressEventCamera, out localMousePos);
            caretSelectPositionInternal = GetCharacterIndexFromPosition(localMousePos) + m_DrawStart;
            MarkCaretDirty();
            m_DragPositionOutOfBounds = !RectTransformUtility.RectangleContainsScreenPoint(m_TextComponent.rectTransform, eventData.position, eventData.pressEventCamera);
            if (m_DragPositionOutOfBounds && m_DragCoroutine == null)
                m_DragCoroutine = StartCoroutine(DragOutsideRect(eventData));
            eventData.Use();
        }

        // Moves the caret towards a drag outside the text while it lasts. The
        // waits are in unscaled time, so a paused game does not stall it.
        IEnumerator DragOutsideRect(PointerEventData eventData)
        {
            while (m_UpdateDrag && m_DragPositionOutOfBounds)
            {
                Vector2 localMousePos;
                RectTransformUtility.ScreenPointToLocalPointInRectangle(m_TextComponent.rectTransform, eventData.position, eventData.pressEventCamera, out localMousePos);
                Rect rect = m_TextComponent.rectTransform.rect;
                if (multiLine)
                {
                    if (localMousePos.y > rect.yMax)
                        MoveUp(true, true);
                    else if (localMousePos.y < rect.yMin)
                        MoveDown(true, true);
                }
                else
                {
                    if (localMousePos.x < rect.xMin)
                        MoveLeft(true, false);
                    else if (localMousePos.x > rect.xMax)
                        MoveRight(true, false);
                }
                UpdateLabel();
                float until = Time.unscaledTime + (multiLine ? 0.1f : 0.05f);
                while (Time.unscaledTime < until)
                    yield return null;
            }
            m_DragCoroutine = null;
        }

        public virtual void OnEndDrag(PointerEventData eventData)
        {
            if (MayDrag(eventData))
                m_UpdateDrag = false;
        }

        public override void OnPointerDown(PointerEventData eventData)
        {
            if (!MayDrag(eventData))
                return;
            EventSystem.current.SetSelectedGameObject(gameObject, eventData);
            bool hadFocusBefore = m_AllowInput;
            base.OnPointerDown(eventData);
            if (!InPlaceEditing() && (m_Keyboard == null || !m_Keyboard.active))
            {
                OnSelect(eventData);
                return;
            }
            if (hadFocusBefore)
            {
                Vector2 pos = ScreenToLocal(eventData.position);
                caretSelectPositionInternal = caretPositionInternal = GetCharacterIndexFromPosition(pos) + m_DrawStart;
            }
            UpdateLabel();
            eventData.Use();
        }

        // --- Enabling, activation and the keyboard ---

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_Text == null)
                m_Text = string.Empty;
            m_DrawStart = 0;
            m_DrawEnd = m_Text.Length;
            if (m_TextComponent != null)
            {
                m_TextComponent.RegisterDirtyVerticesCallback(MarkCaretDirty);
                m_TextComponent.RegisterDirtyVerticesCallback(UpdateLabel);
                UpdateLabel();
            }
        }

        protected override void OnDisable()
        {
            m_BlinkCoroutine = null;
            DeactivateInputField();
            if (m_TextComponent != null)
            {
                m_TextComponent.UnregisterDirtyVerticesCallback(MarkCaretDirty);
                m_TextComponent.UnregisterDirtyVerticesCallback(UpdateLabel);
            }
            CanvasUpdateRegistry.UnregisterFromRebuild(this);
            if (m_CachedInputRenderer != null)
                m_CachedInputRenderer.SetMesh(null);
            if (m_Mesh != null)
                DestroyImmediate(m_Mesh);
            m_Mesh = null;
            base.OnDisable();
        }

        protected virtual void LateUpdate()
        {
            if (m_ShouldActivateNextUpdate)
            {
                if (!isFocused)
                {
                    ActivateInputFieldInternal();
                    m_ShouldActivateNextUpdate = false;
                    return;
                }
                m_ShouldActivateNextUpdate = false;
            }
            if (InPlaceEditing() || !isFocused)
                return;
            MatchCaretToTextTransform();
            if (m_Keyboard == null || !m_Keyboard.active)
            {
                if (m_Keyboard != null && m_Keyboard.wasCanceled)
                    m_WasCanceled = true;
                OnDeselect(null);
                return;
            }
            string val = m_Keyboard.text;
            if (m_Text != val)
            {
                m_Text = "";
                for (int i = 0; i < val.Length; ++i)
                {
                    char c = val[i];
                    if (c == '\r' || c == (char)3)
                        c = '\n';
                    if (onValidateInput != null)
                        c = onValidateInput(m_Text, m_Text.Length, c);
                    else if (characterValidation != CharacterValidation.None)
                        c = Validate(m_Text, m_Text.Length, c);
                    if (lineType == LineType.MultiLineSubmit && c == '\n')
                    {
                        m_Keyboard.text = m_Text;
                        OnDeselect(null);
                        return;
                    }
                    if (c != 0)
                        m_Text += c;
                }
                if (characterLimit > 0 && m_Text.Length > characterLimit)
                    m_Text = m_Text.Substring(0, characterLimit);
                caretPositionInternal = caretSelectPositionInternal = m_Text.Length;
                if (m_Text != val)
                    m_Keyboard.text = m_Text;
                SendOnValueChanged();
                UpdateLabel();
            }
            if (m_Keyboard.done)
            {
                if (m_Keyboard.wasCanceled)
                    m_WasCanceled = true;
                OnDeselect(null);
            }
        }

        public void ActivateInputField()
        {
            if (m_TextComponent == null || m_TextComponent.font == null || !IsActive() || !IsInteractable())
                return;
            if (isFocused && m_Keyboard != null && !m_Keyboard.active)
            {
                m_Keyboard.active = true;
                m_Keyboard.text = m_Text;
            }
            m_ShouldActivateNextUpdate = true;
        }

        void ActivateInputFieldInternal()
        {
            if (EventSystem.current != null && EventSystem.current.currentSelectedGameObject != gameObject)
                EventSystem.current.SetSelectedGameObject(gameObject);
            if (!InPlaceEditing())
            {
                if (Input.touchSupported)
                    TouchScreenKeyboard.hideInput = shouldHideMobileInput;
                m_Keyboard = inputType == InputType.Password
                    ? TouchScreenKeyboard.Open(m_Text, keyboardType, false, multiLine, true)
                    : TouchScreenKeyboard.Open(m_Text, keyboardType, inputType == InputType.AutoCorrect, multiLine);
            }
            else
            {
                Input.imeCompositionMode = IMECompositionMode.On;
                OnFocus();
            }
            m_AllowInput = true;
            m_OriginalText = text;
            m_WasCanceled = false;
            SetCaretVisible();
            UpdateLabel();
        }

        protected void OnFocus() { SelectAll(); }

        protected void SelectAll()
        {
            caretPositionInternal = text.Length;
            caretSelectPositionInternal = 0;
        }

        // Ends the edit: restores the text on cancel, closes the keyboard and
        // sends end-edit. This happens whatever the field's interactable state:
        // a listener that made it non-interactable must not leave the keyboard
        // open and the edit unreported.
        public void DeactivateInputField()
        {
            if (!m_AllowInput)
                return;
            m_HasDoneFocusTransition = false;
            m_AllowInput = false;
            if (m_TextComponent != null)
            {
                if (m_WasCanceled)
                    text = m_OriginalText;
                if (m_Keyboard != null)
                {
                    m_Keyboard.active = false;
                    m_Keyboard = null;
                }
                m_CaretPosition = m_CaretSelectPosition = 0;
                // The edit scrolled the label to keep the caret in view; a
                // field no longer edited shows its text from the start again.
                UpdateLabel();
                SendOnSubmit();
                Input.imeCompositionMode = IMECompositionMode.Auto;
            }
            MarkCaretDirty();
        }

        public override void OnSelect(BaseEventData eventData)
        {
            base.OnSelect(eventData);
            ActivateInputField();
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            if (eventData.button != PointerEventData.InputButton.Left)
                return;
            ActivateInputField();
        }

        public virtual void OnSubmit(BaseEventData eventData)
        {
            if (!IsActive() || !IsInteractable())
                return;
            if (!isFocused)
                m_ShouldActivateNextUpdate = true;
        }

        public override void OnDeselect(BaseEventData eventData)
        {
            DeactivateInputField();
            base.OnDeselect(eventData);
        }

        protected override void TransitionToState(SelectionState state, bool instant)
        {
            if (m_HasDoneFocusTransition)
                state = SelectionState.Highlighted;
            else if (state == SelectionState.Pressed)
                m_HasDoneFocusTransition = true;
            base.TransitionToState(state, instant);
        }

        // --- In-place editing: key events ---

        public virtual void OnUpdateSelected(BaseEventData eventData)
        {
            if (!isFocused)
                return;
            bool consumedEvent = false;
            while (Event.PopEvent(m_ProcessingEvent))
            {
                if (m_ProcessingEvent.rawType == EventType.KeyDown)
                {
                    consumedEvent = true;
                    EditState shouldContinue = KeyPressed(m_ProcessingEvent);
                    if (shouldContinue == EditState.Finish)
                    {
                        DeactivateInputField();
                        UpdateLabel();
                        consumedEvent = false;
                        break;
                    }
                }
                EventType type = m_ProcessingEvent.type;
                if ((type == EventType.ValidateCommand || type == EventType.ExecuteCommand) && m_ProcessingEvent.commandName == kSelectAllCommand)
                {
                    SelectAll();
                    consumedEvent = true;
                }
            }
            if (consumedEvent)
                UpdateLabel();
            eventData.Use();
        }

        public void ProcessEvent(Event e) { KeyPressed(e); }

        static string clipboard
        {
            get { return GUIUtility.systemCopyBuffer; }
            set { GUIUtility.systemCopyBuffer = value; }
        }

        protected EditState KeyPressed(Event evt)
        {
            EventModifiers currentEventModifiers = evt.modifiers;
            int platform = (int)Application.platform;
            bool isMac = platform == 0 || platform == 1 || platform == 3;
            bool ctrl = isMac ? (currentEventModifiers & EventModifiers.Command) != 0 : (currentEventModifiers & EventModifiers.Control) != 0;
            bool shift = (currentEventModifiers & EventModifiers.Shift) != 0;
            bool alt = (currentEventModifiers & EventModifiers.Alt) != 0;
            bool ctrlOnly = ctrl && !alt && !shift;
            switch ((int)evt.keyCode)
            {
                case 8: Backspace(); return EditState.Continue;
                case 127: ForwardSpace(); return EditState.Continue;
                case 278: MoveTextStart(shift); return EditState.Continue;
                case 279: MoveTextEnd(shift); return EditState.Continue;
                case 97:
                    if (ctrlOnly) { SelectAll(); return EditState.Continue; }
                    break;
                case 99:
                    if (ctrlOnly) { clipboard = inputType != InputType.Password ? GetSelectedString() : ""; return EditState.Continue; }
                    break;
                case 118:
                    if (ctrlOnly) { Append(clipboard); return EditState.Continue; }
                    break;
                case 120:
                    if (ctrlOnly)
                    {
                        clipboard = inputType != InputType.Password ? GetSelectedString() : "";
                        Delete();
                        SendOnValueChanged();
                        UpdateLabel();
                        return EditState.Continue;
                    }
                    break;
                case 276: MoveLeft(shift, ctrl); return EditState.Continue;
                case 275: MoveRight(shift, ctrl); return EditState.Continue;
                case 273: MoveUp(shift, true); return EditState.Continue;
                case 274: MoveDown(shift, true); return EditState.Continue;
                case 13:
                case 271:
                    if (lineType != LineType.MultiLineNewline)
                        return EditState.Finish;
                    break;
                case 27:
                    m_WasCanceled = true;
                    return EditState.Finish;
            }
            char c = evt.character;
            if (!multiLine && (c == '\t' || c == '\r' || c == '\n'))
                return EditState.Continue;
            if (c == '\r' || c == (char)3)
            {
                if (c == (char)3 || multiLine)
                    c = '\n';
            }
            if (IsValidChar(c))
                Append(c);
            if (c == 0 && Input.compositionString.Length > 0)
                UpdateLabel();
            return EditState.Continue;
        }

        string GetSelectedString()
        {
            if (!hasTextSelection)
                return "";
            int startPos = caretPositionInternal;
            int endPos = caretSelectPositionInternal;
            if (startPos > endPos)
            {
                int temp = startPos;
                startPos = endPos;
                endPos = temp;
            }
            return text.Substring(startPos, endPos - startPos);
        }

        void Delete()
        {
            if (caretPositionInternal == caretSelectPositionInternal)
                return;
            if (caretPositionInternal < caretSelectPositionInternal)
            {
                m_Text = text.Substring(0, caretPositionInternal) + text.Substring(caretSelectPositionInternal, text.Length - caretSelectPositionInternal);
                caretSelectPositionInternal = caretPositionInternal;
            }
            else
            {
                m_Text = text.Substring(0, caretSelectPositionInternal) + text.Substring(caretPositionInternal, text.Length - caretPositionInternal);
                caretPositionInternal = caretSelectPositionInternal;
            }
        }

        void Backspace()
        {
            if (hasTextSelection)
                Delete();
            else
            {
                if (caretPositionInternal <= 0)
                    return;
                m_Text = text.Remove(caretPositionInternal - 1, 1);
                caretSelectPositionInternal = caretPositionInternal = caretPositionInternal - 1;
            }
            SendOnValueChanged();
            UpdateLabel();
        }

        void ForwardSpace()
        {
            if (hasTextSelection)
                Delete();
            else
            {
                if (caretPositionInternal >= text.Length)
                    return;
                m_Text = text.Remove(caretPositionInternal, 1);
            }
            SendOnValueChanged();
            UpdateLabel();
        }

        public void MoveTextStart(bool shift)
        {
            int position = 0;
            if (shift)
                caretSelectPositionInternal = position;
            else
                caretPositionInternal = caretSelectPositionInternal = position;
            UpdateLabel();
        }

        public void MoveTextEnd(bool shift)
        {
            int position = text.Length;
            if (shift)
                caretSelectPositionInternal = position;
            else
                caretPositionInternal = caretSelectPositionInternal = position;
            UpdateLabel();
        }

        void MoveTo(int position, bool shift)
        {
            if (shift)
                caretSelectPositionInternal = position;
            else
                caretSelectPositionInternal = caretPositionInternal = position;
        }

        void MoveLeft(bool shift, bool ctrl)
        {
            if (hasTextSelection && !shift)
            {
                caretPositionInternal = caretSelectPositionInternal = Mathf.Min(caretPositionInternal, caretSelectPositionInternal);
                return;
            }
            MoveTo(ctrl ? FindPrevWordBegin() : caretSelectPositionInternal - 1, shift);
        }

        void MoveRight(bool shift, bool ctrl)
        {
            if (hasTextSelection && !shift)
            {
                caretPositionInternal = caretSelectPositionInternal = Mathf.Max(caretPositionInternal, caretSelectPositionInternal);
                return;
            }
            MoveTo(ctrl ? FindNextWordBegin() : caretSelectPositionInternal + 1, shift);
        }

        void MoveUp(bool shift, bool goToFirstChar)
        {
            if (hasTextSelection && !shift)
                caretPositionInternal = caretSelectPositionInternal = Mathf.Min(caretPositionInternal, caretSelectPositionInternal);
            MoveTo(multiLine ? LineUpCharacterPosition(caretSelectPositionInternal, goToFirstChar) : 0, shift);
        }

        void MoveDown(bool shift, bool goToLastChar)
        {
            if (hasTextSelection && !shift)
                caretPositionInternal = caretSelectPositionInternal = Mathf.Max(caretPositionInternal, caretSelectPositionInternal);
            MoveTo(multiLine ? LineDownCharacterPosition(caretSelectPositionInternal, goToLastChar) : text.Length, shift);
        }

        int FindNextWordBegin()
        {
            if (caretSelectPositionInternal + 1 >= text.Length)
                return text.Length;
            int spaceLoc = text.IndexOfAny(kSeparators, caretSelectPositionInternal + 1);
            return spaceLoc == -1 ? text.Length : spaceLoc + 1;
        }

        int FindPrevWordBegin()
        {
            if (caretSelectPositionInternal - 2 < 0)
                return 0;
            int spaceLoc = text.LastIndexOfAny(kSeparators, caretSelectPositionInternal - 2);
            return spaceLoc == -1 ? 0 : spaceLoc + 1;
        }

        int LineUpCharacterPosition(int originalPos, bool goToFirstChar)
        {
            TextGenerator gen = cachedInputTextGenerator;
            if (originalPos >= gen.characterCountVisible)
                return 0;
            UICharInfo originChar = gen.characters[originalPos];
            int originLine = DetermineCharacterLine(originalPos, gen);
            if (originLine <= 0)
                return goToFirstChar ? 0 : originalPos;
            int endCharIdx = gen.lines[originLine].startCharIdx - 1;
            for (int i = gen.lines[originLine - 1].startCharIdx; i < endCharIdx; ++i)
                if (gen.characters[i].cursorPos.x >= originChar.cursorPos.x)
                    return i;
            return endCharIdx;
        }

        int LineDownCharacterPosition(int originalPos, bool goToLastChar)
        {
            TextGenerator gen = cachedInputTextGenerator;
            if (originalPos >= gen.characterCountVisible)
                return text.Length;
            UICharInfo originChar = gen.characters[originalPos];
            int originLine = DetermineCharacterLine(originalPos, gen);
            if (originLine + 1 >= gen.lineCount)
                return goToLastChar ? text.Length : originalPos;
            int endCharIdx = GetLineEndPosition(gen, originLine + 1);
            for (int i = gen.lines[originLine + 1].startCharIdx; i < endCharIdx; ++i)
                if (gen.characters[i].cursorPos.x >= originChar.cursorPos.x)
                    return i;
            return endCharIdx;
        }

    }
}
