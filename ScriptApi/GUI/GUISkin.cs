using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The text-editing settings of a skin.
    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField] bool m_DoubleClickSelectsWord = true;
        [SerializeField] bool m_TripleClickSelectsLine = true;
        [SerializeField] Color m_CursorColor = Color.white;
        // Seconds; a negative value selects the engine's default.
        [SerializeField] float m_CursorFlashSpeed = -1.0f;
        [SerializeField] Color m_SelectionColor = new Color(0.5f, 0.5f, 1.0f);

        public bool selectWordOnDoubleClick { get { return m_DoubleClickSelectsWord; } }
        public bool selectLineOnTripleClick { get { return m_TripleClickSelectsLine; } }
        public Color cursorColor { get { return m_CursorColor; } }
        // The blink period in seconds; 0 keeps the cursor always visible.
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0 ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
        }
        public Color selectionColor { get { return m_SelectionColor; } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashSpeed();
    }

    // The styles controls draw with: twenty slots, custom styles found by
    // name, a font and the text-editing settings. The styles are found by
    // name through a cache rebuilt whenever a slot, the custom styles or the
    // font changes. The skin made current last gives the GUI its default
    // font. Main thread only.
    public sealed class GUISkin : ScriptableObject, IEnumerable
    {
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_BoxStyle;
        [SerializeField] GUIStyle m_ButtonStyle;
        [SerializeField] GUIStyle m_StyleSlot3;
        [SerializeField] GUIStyle m_LabelStyle;
        [SerializeField] GUIStyle m_StyleSlot5;
        [SerializeField] GUIStyle m_TextAreaStyle;
        [SerializeField] GUIStyle m_WindowStyle;
        [SerializeField] GUIStyle m_StyleSlot8;
        [SerializeField] GUIStyle m_StyleSlot9;
        [SerializeField] GUIStyle m_StyleSlot10;
        [SerializeField] GUIStyle m_StyleSlot11;
        [SerializeField] GUIStyle m_HorizontalScrollbarStyle;
        [SerializeField] GUIStyle m_StyleSlot13;
        [SerializeField] GUIStyle m_StyleSlot14;
        [SerializeField] GUIStyle m_StyleSlot15;
        [SerializeField] GUIStyle m_VerticalScrollbarStyle;
        [SerializeField] GUIStyle m_StyleSlot17;
        [SerializeField] GUIStyle m_StyleSlot18;
        [SerializeField] GUIStyle m_StyleSlot19;
        [SerializeField] GUIStyle m_ScrollViewStyle;
        [SerializeField, FormerlySerializedAs("customStyles")] GUIStyle[] m_CustomStyles;
        [SerializeField] GUISettings m_Settings = new GUISettings();
        Dictionary<string, GUIStyle> styleCache;

        static GUIStyle s_ErrorStyle;
        internal delegate void SkinChangedDelegate();
        internal static SkinChangedDelegate skinChanged;
        internal static GUISkin current;

        public GUISkin() { m_CustomStyles = new GUIStyle[1]; }

        void OnEnable() { ApplyStyles(); }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                if (current == this)
                    GUIStyle.SetDefaultFont(m_Font);
                ApplyStyles();
            }
        }

        public GUIStyle boxStyle { get { return m_BoxStyle; } set { m_BoxStyle = value; ApplyStyles(); } }
        public GUIStyle buttonStyle { get { return m_ButtonStyle; } set { m_ButtonStyle = value; ApplyStyles(); } }
        public GUIStyle styleSlot3 { get { return m_StyleSlot3; } set { m_StyleSlot3 = value; ApplyStyles(); } }
        public GUIStyle labelStyle { get { return m_LabelStyle; } set { m_LabelStyle = value; ApplyStyles(); } }
        public GUIStyle styleSlot5 { get { return m_StyleSlot5; } set { m_StyleSlot5 = value; ApplyStyles(); } }
        public GUIStyle textAreaStyle { get { return m_TextAreaStyle; } set { m_TextAreaStyle = value; ApplyStyles(); } }
        public GUIStyle windowStyle { get { return m_WindowStyle; } set { m_WindowStyle = value; ApplyStyles(); } }
        public GUIStyle styleSlot8 { get { return m_StyleSlot8; } set { m_StyleSlot8 = value; ApplyStyles(); } }
        public GUIStyle styleSlot9 { get { return m_StyleSlot9; } set { m_StyleSlot9 = value; ApplyStyles(); } }
        public GUIStyle styleSlot10 { get { return m_StyleSlot10; } set { m_StyleSlot10 = value; ApplyStyles(); } }
        public GUIStyle styleSlot11 { get { return m_StyleSlot11; } set { m_StyleSlot11 = value; ApplyStyles(); } }
        public GUIStyle horizontalScrollbarStyle { get { return m_HorizontalScrollbarStyle; } set { m_HorizontalScrollbarStyle = value; ApplyStyles(); } }
        public GUIStyle styleSlot13 { get { return m_StyleSlot13; } set { m_StyleSlot13 = value; ApplyStyles(); } }
        public GUIStyle styleSlot14 { get { return m_StyleSlot14; } set { m_StyleSlot14 = value; ApplyStyles(); } }
        public GUIStyle styleSlot15 { get { return m_StyleSlot15; } set { m_StyleSlot15 = value; ApplyStyles(); } }
        public GUIStyle verticalScrollbarStyle { get { return m_VerticalScrollbarStyle; } set { m_VerticalScrollbarStyle = value; ApplyStyles(); } }
        public GUIStyle styleSlot17 { get { return m_StyleSlot17; } set { m_StyleSlot17 = value; ApplyStyles(); } }
        public GUIStyle styleSlot18 { get { return m_StyleSlot18; } set { m_StyleSlot18 = value; ApplyStyles(); } }
        public GUIStyle styleSlot19 { get { return m_StyleSlot19; } set { m_StyleSlot19 = value; ApplyStyles(); } }
        public GUIStyle scrollViewStyle { get { return m_ScrollViewStyle; } set { m_ScrollViewStyle = value; ApplyStyles(); } }

        // Styles found by their own names; elements may be null.
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; ApplyStyles(); } }

        public GUISettings settings { get { return m_Settings; } }

        // The style a lookup of a missing name gets: red text that stretches in height. Shared by every skin.
        public static GUIStyle errorStyle
        {
            get
            {
                if (s_ErrorStyle == null)
                    s_ErrorStyle = new GUIStyle();
                return s_ErrorStyle;
            }
        }

        internal void ApplyStyles()
        {
            if (m_CustomStyles == null)
                Debug.Log(ScriptApiTexts.SkinWithoutCustomStyles);
            BuildStyleCache();
        }

        // The slots in their fixed order; BuildStyleCache fills missing ones first.
        GUIStyle[] Slots()
        {
            return new[] { m_BoxStyle, m_ButtonStyle, m_StyleSlot3, m_LabelStyle, m_StyleSlot5, m_TextAreaStyle,
                           m_WindowStyle, m_StyleSlot8, m_StyleSlot9, m_StyleSlot10, m_StyleSlot11,
                           m_HorizontalScrollbarStyle, m_StyleSlot13, m_StyleSlot14, m_StyleSlot15,
                           m_VerticalScrollbarStyle, m_StyleSlot17, m_StyleSlot18, m_StyleSlot19, m_ScrollViewStyle };
        }

        void FillEmptySlots()
        {
            m_BoxStyle = m_BoxStyle ?? new GUIStyle();
            m_ButtonStyle = m_ButtonStyle ?? new GUIStyle();
            m_StyleSlot3 = m_StyleSlot3 ?? new GUIStyle();
            m_LabelStyle = m_LabelStyle ?? new GUIStyle();
            m_StyleSlot5 = m_StyleSlot5 ?? new GUIStyle();
            m_TextAreaStyle = m_TextAreaStyle ?? new GUIStyle();
            m_WindowStyle = m_WindowStyle ?? new GUIStyle();
            m_StyleSlot8 = m_StyleSlot8 ?? new GUIStyle();
            m_StyleSlot9 = m_StyleSlot9 ?? new GUIStyle();
            m_StyleSlot10 = m_StyleSlot10 ?? new GUIStyle();
            m_StyleSlot11 = m_StyleSlot11 ?? new GUIStyle();
            m_HorizontalScrollbarStyle = m_HorizontalScrollbarStyle ?? new GUIStyle();
            m_StyleSlot13 = m_StyleSlot13 ?? new GUIStyle();
            m_StyleSlot14 = m_StyleSlot14 ?? new GUIStyle();
            m_StyleSlot15 = m_StyleSlot15 ?? new GUIStyle();
            m_VerticalScrollbarStyle = m_VerticalScrollbarStyle ?? new GUIStyle();
            m_StyleSlot17 = m_StyleSlot17 ?? new GUIStyle();
            m_StyleSlot18 = m_StyleSlot18 ?? new GUIStyle();
            m_StyleSlot19 = m_StyleSlot19 ?? new GUIStyle();
            m_ScrollViewStyle = m_ScrollViewStyle ?? new GUIStyle();
        }

        // Slots by their fixed names (the window before slots 5 and 6), then
        // the custom styles by their own names: a later entry of an equal
        // name, letter case aside, replaces an earlier one.
        void BuildStyleCache()
        {
            FillEmptySlots();
            GUIStyle[] slots = Slots();
            string[] names = ScriptApiTexts.GUISkinSlotNames;
            styleCache = new Dictionary<string, GUIStyle>(StringComparer.OrdinalIgnoreCase);
            foreach (int slot in s_CacheOrder)
            {
                styleCache[names[slot]] = slots[slot];
                slots[slot].name = names[slot];
            }
            if (m_CustomStyles != null)
            {
                foreach (GUIStyle style in m_CustomStyles)
                {
                    if (style != null)
                        styleCache[style.name] = style;
                }
            }
            errorStyle.stretchHeight = true;
            errorStyle.normal.textColor = Color.red;
        }

        static readonly int[] s_CacheOrder = { 0, 1, 2, 3, 6, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 };

        // The style of that name, letter case aside; null when there is none.
        public GUIStyle FindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError(ScriptApiTexts.FindStyleOnDestroyedSkin);
                return null;
            }
            if (styleCache == null)
                BuildStyleCache();
            GUIStyle style;
            return styleCache.TryGetValue(styleName, out style) ? style : null;
        }

        // The style of that name; the red error style, with a warning, when there is none.
        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Debug.LogWarning(ScriptApiTexts.MissingStylePrefix + styleName + ScriptApiTexts.MissingStyleSkin + name +
                             ScriptApiTexts.MissingStyleEvent + Event.current.type);
            return errorStyle;
        }

        internal void MakeCurrent()
        {
            current = this;
            GUIStyle.SetDefaultFont(font);
            if (skinChanged != null)
                skinChanged();
        }

        public IEnumerator GetEnumerator()
        {
            if (styleCache == null)
                BuildStyleCache();
            return styleCache.Values.GetEnumerator();
        }
    }
}
