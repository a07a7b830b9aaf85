using System;

namespace KyvexEngine.ImageEffects
{
    // Scrolls a water material's wave offsets with the game time, wrapped
    // into [0, 1); makes no cameras and sets no keywords.
    [EditModeScript]
    public class WaterScrollAnimator : MonoBehaviour
    {
        protected virtual void Update()
        {
            Material material;
            Vector4 speed;
            float scale;
            if (!WaterScroll.Read(this, out material, out speed, out scale))
                return;
            float t = Time.time / 20.0f;
            Vector4 offset = speed * (scale * t);
            material.SetVector(WaterShaderNames.ScrollOffset,
                               new Vector4(Wrap(offset.x), Wrap(offset.y), Wrap(offset.z), Wrap(offset.w)));
        }

        static float Wrap(float value)
        {
            return value - (float)Math.Floor(value / 1.0f) * 1.0f;
        }
    }
}
