using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // How a style places a content's image against its text.
    public enum ImagePosition
    {
        ImageLeft = 0,
        ImageAbove = 1,
        ImageOnly = 2,
        TextOnly = 3
    }

    // Four integer insets. A free-standing offset owns its native record; one
    // handed out by a style points into the style's record and keeps the
    // style alive instead.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        // Read by the engine: the record's address, then the style it lies in (null: owned).
        internal IntPtr nativePtr;
        GUIStyle sourceStyle;

        public RectOffset() { Init(); }

        internal RectOffset(GUIStyle sourceStyle, IntPtr source)
        {
            this.sourceStyle = sourceStyle;
            nativePtr = source;
        }

        ~RectOffset()
        {
            if (sourceStyle == null)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();

        public extern int left { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int right { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int top { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int bottom { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // left + right
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // top + bottom
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The rectangle shrunk by the offsets.
        public Rect Remove(Rect rect) { return INTERNAL_CALL_Remove(this, ref rect); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);

        public override string ToString() { return string.Format(ScriptApiTexts.RectOffsetFormat, left, right, top, bottom); }
    }

    // The background and text colour of one interaction state of a style.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        // As RectOffset's: the record's address, then the style it lies in.
        internal IntPtr nativePtr;
        GUIStyle sourceStyle;
        Texture2D m_Background;  // read once when made from a style

        public GUIStyleState() { Init(); }

        internal GUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            this.sourceStyle = sourceStyle;
            nativePtr = source;
            m_Background = GetBackgroundInternal();
        }

        ~GUIStyleState()
        {
            if (sourceStyle == null)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern Texture2D GetBackgroundInternal();

        // The background as the state had it when this wrapper was made.
        public Texture2D background { get { return m_Background; } }

        public Color textColor { set { INTERNAL_set_textColor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_textColor(ref Color value);
    }

    // What the style draws and where, as the drawing binding reads it.
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstPos;
        public int lastPos;
        public Color cursorColor;
        public Color selectionColor;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
        public int drawSelectionAsComposition;
    }

    // How a control looks and measures its content. The style owns its
    // native record; the state and offset wrappers it hands out are made on
    // first use and kept. Main thread only, except the finalizer.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr nativePtr;
        GUIStyleState m_Normal;
        RectOffset m_Padding;
        RectOffset m_Margin;

        static GUIStyle s_None;
        // Whether text fields show that they have keyboard focus.
        internal static bool drawKeyboardFocus = true;

        const int kNormalState = 0;
        const int kMarginOffset = 1;
        const int kPaddingOffset = 2;

        public GUIStyle() { Init(); }

        // A copy of other's whole record; a null style raises "GetRef".
        public GUIStyle(GUIStyle other) { InitCopy(other); }

        ~GUIStyle() { Cleanup(); }

        // Called by the engine after a read has replaced the native record:
        // wrappers made before cached values of the old record (a state's
        // background object), so they are made again on next use.
        internal void InternalOnAfterDeserialize()
        {
            m_Normal = null;
            m_Padding = null;
            m_Margin = null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitCopy(GUIStyle other);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetStyleStatePtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetRectOffsetPtr(int index);

        // The style made by the default constructor, shared.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        public GUIStyleState normal
        {
            get
            {
                if (m_Normal == null)
                    m_Normal = new GUIStyleState(this, GetStyleStatePtr(kNormalState));
                return m_Normal;
            }
        }

        public RectOffset margin
        {
            get
            {
                if (m_Margin == null)
                    m_Margin = new RectOffset(this, GetRectOffsetPtr(kMarginOffset));
                return m_Margin;
            }
        }

        public RectOffset padding
        {
            get
            {
                if (m_Padding == null)
                    m_Padding = new RectOffset(this, GetRectOffsetPtr(kPaddingOffset));
                return m_Padding;
            }
        }

        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Font font { get { return GetFontInternal(); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern Font GetFontInternal();
        // 0: the font's own size.
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ImagePosition imagePosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern TextAnchor alignment { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool wordWrap { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Vector2 contentOffset
        {
            get { Vector2 value; INTERNAL_get_contentOffset(out value); return value; }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_contentOffset(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_contentOffset(ref Vector2 value);

        // The scroll offset of a text field's content.
        public Vector2 clipOffset { set { INTERNAL_set_Internal_clipOffset(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);

        public extern float fixedWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float fixedHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool stretchWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stretchHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // One line of text, in whole pixels (halves to the even neighbour).
        public float lineHeight { get { return Mathf.Round(Internal_GetLineHeight(nativePtr)); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetLineHeight(IntPtr target);

        public bool heightDependsOnWidth
        {
            get { return fixedHeight == 0 && wordWrap && imagePosition != ImagePosition.ImageOnly; }
        }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = nativePtr;
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(GUIContent.none, ref arguments);
        }

        public void Draw(Rect position, GUIContent content, int controlID) { Draw(position, content, controlID, false); }

        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogError(ScriptApiTexts.StyleDrawNullContent);
                return;
            }
            INTERNAL_CALL_Internal_Draw2(nativePtr, ref position, content, controlID, on);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_Draw2(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);

        // The caret at cursorIndex, blinking from the last input; repaints only.
        public void DrawCursor(Rect position, GUIContent content, int controlID, int cursorIndex)
        {
            Event e = Event.current;
            if (e.type != EventType.Repaint)
                return;
            Color cursorColor = CursorColor();
            INTERNAL_CALL_Internal_DrawCursor(nativePtr, ref position, content, cursorIndex, ref cursorColor);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int pos, ref Color cursorColor);

        // The settings' cursor colour while the blink shows the caret, else clear.
        static Color CursorColor()
        {
            GUISettings settings = GUI.ActiveSkin.settings;
            float speed = settings.cursorFlashSpeed;
            float since = Time.realtimeSinceStartup - Internal_GetCursorFlashOffset();
            if (speed == 0 || since % speed / speed < 0.5f)
                return settings.cursorColor;
            return new Color(0, 0, 0, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashOffset();

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            Event e = Event.current;
            Color cursorColor = CursorColor();
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = nativePtr;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = cursorColor;
            arguments.selectionColor = GUI.ActiveSkin.settings.selectionColor;
            arguments.isHover = position.Contains(e.mousePosition) ? 1 : 0;
            arguments.isActive = controlID == GUIUtility.hotControl ? 1 : 0;
            arguments.on = 0;
            arguments.hasKeyboardFocus = controlID == GUIUtility.keyboardControl && drawKeyboardFocus ? 1 : 0;
            arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawWithTextSelection(GUIContent content, ref Internal_DrawWithTextSelectionArguments arguments);

        // The caret position before character cursorStringIndex.
        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(nativePtr, ref position, content, cursorStringIndex, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, GUIContent content, int cursorStringIndex, out Vector2 result);

        // The character index whose caret lies nearest to cursorPixelPosition.
        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(nativePtr, ref position, content, ref cursorPixelPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content, ref Vector2 cursorPixelPosition);

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 result;
            Internal_CalcSize(nativePtr, content, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 result);

        public float CalcHeight(GUIContent content, float width) { return Internal_CalcHeight(nativePtr, content, width); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);

        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(nativePtr, content, out minWidth, out maxWidth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth, out float maxWidth);

        // The font of every style without one of its own; null or a destroyed font clears it.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetDefaultFont(Font font);

        // The style of that name in the current skin; without a current skin
        // the skin's error style, with an error logged.
        public static GUIStyle FromName(string name)
        {
            GUISkin skin = GUISkin.current;
            if (skin == null)
            {
                Debug.LogError(ScriptApiTexts.NoCurrentSkin);
                return GUISkin.errorStyle;
            }
            return skin.GetStyle(name);
        }

        // Lets a control take a style by its name, as in GUI.Box(rect, text, "box").
        public static implicit operator GUIStyle(string name) { return FromName(name); }

        public override string ToString() { return string.Format(ScriptApiTexts.GUIStyleFormat, name); }
    }
}
