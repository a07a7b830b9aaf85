using System;

namespace KyvexEngine.UI
{
    // How a selectable is navigated to and from: not at all, by an
    // automatic search (horizontal, vertical or both), or to four
    // configured neighbours.
    [Serializable]
    public struct Navigation : IEquatable<Navigation>
    {
        [Flags]
        public enum Mode
        {
            None = 0,
            Horizontal = 1,
            Vertical = 2,
            Automatic = 3,
            Explicit = 4
        }

        [FormerlySerializedAs("mode")]
        [SerializeField] Mode m_Mode;

        [FormerlySerializedAs("selectOnUp")]
        [SerializeField] Selectable m_SelectOnUp;

        [FormerlySerializedAs("selectOnDown")]
        [SerializeField] Selectable m_SelectOnDown;

        [FormerlySerializedAs("selectOnLeft")]
        [SerializeField] Selectable m_SelectOnLeft;

        [FormerlySerializedAs("selectOnRight")]
        [SerializeField] Selectable m_SelectOnRight;

        public Mode mode { get { return m_Mode; } set { m_Mode = value; } }
        public Selectable selectOnUp { get { return m_SelectOnUp; } set { m_SelectOnUp = value; } }
        public Selectable selectOnDown { get { return m_SelectOnDown; } set { m_SelectOnDown = value; } }
        public Selectable selectOnLeft { get { return m_SelectOnLeft; } set { m_SelectOnLeft = value; } }
        public Selectable selectOnRight { get { return m_SelectOnRight; } set { m_SelectOnRight = value; } }

        // Automatic, without neighbours.
        public static Navigation defaultNavigation { get { return new Navigation { m_Mode = Mode.Automatic }; } }

        public bool Equals(Navigation other)
        {
            return mode == other.mode && selectOnUp == other.selectOnUp && selectOnDown == other.selectOnDown &&
                   selectOnLeft == other.selectOnLeft && selectOnRight == other.selectOnRight;
        }

        public override bool Equals(object obj) { return obj is Navigation && Equals((Navigation)obj); }

        public override int GetHashCode() { return (int)m_Mode; }
    }
}
