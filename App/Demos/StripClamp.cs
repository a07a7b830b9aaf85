using KyvexEngine;

namespace KyvexApp
{
    // Keeps the strip it sits on within [1 - width, 0] along x, after the
    // frame's scrolling, and moves its follower to the strip's place.
    public class StripClamp : MonoBehaviour
    {
        public GameObject Follower;

        public static float Clamped(float x, float width)
        {
            if (x > 0)
                x = 0;
            if (x < 1 - width)
                x = 1 - width;
            return x;
        }

        void LateUpdate()
        {
            var strip = (RectTransform)transform;
            Vector3 place = strip.localPosition;
            place.x = Clamped(place.x, strip.rect.width);
            strip.localPosition = place;
            if (Follower != null)
                Follower.transform.localPosition = place;
        }
    }
}
