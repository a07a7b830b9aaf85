using System;

namespace KyvexEngine.UI
{
    // The colours of a selectable's colour-tint transition, one per state,
    // the multiplier they are shown with and the seconds a change fades
    // over. A value: a control's block is changed by reading it, changing
    // the copy and assigning it back.
    [Serializable]
    public struct ColorBlock : IEquatable<ColorBlock>
    {
        [FormerlySerializedAs("normalColor")]
        [SerializeField] Color m_NormalColor;

        [FormerlySerializedAs("highlightedColor")]
        [FormerlySerializedAs("m_SelectedColor")]
        [SerializeField] Color m_HighlightedColor;

        [FormerlySerializedAs("pressedColor")]
        [SerializeField] Color m_PressedColor;

        [FormerlySerializedAs("disabledColor")]
        [SerializeField] Color m_DisabledColor;

        // Authoring tools offer 1 to 5; nothing clamps it at run time.
        [SerializeField] float m_ColorMultiplier;

        [FormerlySerializedAs("fadeDuration")]
        [SerializeField] float m_FadeDuration;   // seconds

        public Color normalColor { get { return m_NormalColor; } set { m_NormalColor = value; } }
        public Color highlightedColor { get { return m_HighlightedColor; } set { m_HighlightedColor = value; } }
        public Color pressedColor { get { return m_PressedColor; } set { m_PressedColor = value; } }
        public Color disabledColor { get { return m_DisabledColor; } set { m_DisabledColor = value; } }
        public float colorMultiplier { get { return m_ColorMultiplier; } set { m_ColorMultiplier = value; } }
        public float fadeDuration { get { return m_FadeDuration; } set { m_FadeDuration = value; } }

        // White, 245 grey, 200 grey, and 200 grey at alpha 128 (8-bit
        // values), multiplier 1, a fade of 0.1 s.
        public static ColorBlock defaultColorBlock
        {
            get
            {
                return new ColorBlock
                {
                    m_NormalColor = new Color32(255, 255, 255, 255),
                    m_HighlightedColor = new Color32(245, 245, 245, 255),
                    m_PressedColor = new Color32(200, 200, 200, 255),
                    m_DisabledColor = new Color32(200, 200, 200, 128),
                    m_ColorMultiplier = 1.0f,
                    m_FadeDuration = 0.1f
                };
            }
        }

        public bool Equals(ColorBlock other)
        {
            return normalColor.Equals(other.normalColor) && highlightedColor.Equals(other.highlightedColor) &&
                   pressedColor.Equals(other.pressedColor) && disabledColor.Equals(other.disabledColor) &&
                   colorMultiplier.Equals(other.colorMultiplier) && fadeDuration.Equals(other.fadeDuration);
        }

        public override bool Equals(object obj) { return obj is ColorBlock && Equals((ColorBlock)obj); }

        public override int GetHashCode() { return normalColor.GetHashCode() ^ (pressedColor.GetHashCode() << 2) ^ fadeDuration.GetHashCode(); }

        public static bool operator ==(ColorBlock a, ColorBlock b) { return a.Equals(b); }

        public static bool operator !=(ColorBlock a, ColorBlock b) { return !a.Equals(b); }
    }
}
