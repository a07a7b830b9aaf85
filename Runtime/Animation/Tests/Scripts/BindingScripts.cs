using KyvexEngine;

namespace KyvexAnimationTests
{
    // Script fields a clip can animate: floats, a bool, a nested value and
    // references to engine objects.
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
        public Material look;
    }
}
