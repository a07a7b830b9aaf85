using KyvexEngine;

namespace KyvexAnimationTests
{
    // Script fields a clip can animate: floats, a bool, a nested value and
    // a reference to an engine object.
    public class AnimatedFields : MonoBehaviour
    {
        [System.Serializable]
        public struct Limits
        {
            public float low;
            public float high;
        }

        public float speed = 1.5f;
        public bool armed = true;
        public Limits limits;
        public Transform target;
    }
}
