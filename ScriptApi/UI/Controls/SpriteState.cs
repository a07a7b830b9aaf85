using System;

namespace KyvexEngine.UI
{
    // The sprites of a selectable's sprite-swap transition; the normal
    // state shows the image's own sprite.
    [Serializable]
    public struct SpriteState : IEquatable<SpriteState>
    {
        [FormerlySerializedAs("highlightedSprite")]
        [FormerlySerializedAs("m_SelectedSprite")]
        [SerializeField] Sprite m_HighlightedSprite;

        [FormerlySerializedAs("pressedSprite")]
        [SerializeField] Sprite m_PressedSprite;

        [FormerlySerializedAs("disabledSprite")]
        [SerializeField] Sprite m_DisabledSprite;

        public Sprite highlightedSprite { get { return m_HighlightedSprite; } set { m_HighlightedSprite = value; } }
        public Sprite pressedSprite { get { return m_PressedSprite; } set { m_PressedSprite = value; } }
        public Sprite disabledSprite { get { return m_DisabledSprite; } set { m_DisabledSprite = value; } }

        public bool Equals(SpriteState other)
        {
            return highlightedSprite == other.highlightedSprite && pressedSprite == other.pressedSprite &&
                   disabledSprite == other.disabledSprite;
        }

        public override bool Equals(object obj) { return obj is SpriteState && Equals((SpriteState)obj); }

        public override int GetHashCode() { return 0; }
    }
}
