namespace KyvexEngine
{
    // What a character controller touched during a move, as its game
    // object's OnControllerColliderHit receives it.
    public class ControllerColliderHit
    {
        internal CharacterController m_Controller;
        internal Collider m_Collider;
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Vector3 m_MoveDirection;
        internal float m_MoveLength;
        internal int m_Push;

        public CharacterController controller { get { return m_Controller; } }
        public Collider collider { get { return m_Collider; } }
        public GameObject gameObject { get { return m_Collider.gameObject; } }
        // Where the capsule touched, in world space.
        public Vector3 point { get { return m_Point; } }
        // The touched surface's normal there, in world space.
        public Vector3 normal { get { return m_Normal; } }
        // The direction and length of the pass of the move that touched it.
        public Vector3 moveDirection { get { return m_MoveDirection; } }
        public float moveLength { get { return m_MoveLength; } }
    }
}
