namespace KyvexEngine.ImageEffects
{
    // Twists the image around `center` within `radius` by `angle` degrees,
    // the twist fading towards the radius.
    [EditModeScript]
    [ComponentMenu("Image Effects/Displacement/Twirl")]
    public class TwirlEffect : ShaderEffectBase
    {
        public Vector2 radius = new Vector2(0.3f, 0.3f);
        public float angle = 50;
        public Vector2 center = new Vector2(0.5f, 0.5f);

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (CopiedForMissingShader(source, destination))
                return;
            ImageEffectUtility.DrawRotationDistortion(material, source, destination, angle, center, radius);
        }
    }

    // Swirls the image around `center` within `radius`, the swirl growing
    // towards the centre.
    [EditModeScript]
    [ComponentMenu("Image Effects/Displacement/Vortex")]
    public class VortexEffect : ShaderEffectBase
    {
        public Vector2 radius = new Vector2(0.4f, 0.4f);
        public float angle = 50;
        public Vector2 center = new Vector2(0.5f, 0.5f);

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (CopiedForMissingShader(source, destination))
                return;
            ImageEffectUtility.DrawRotationDistortion(material, source, destination, angle, center, radius);
        }
    }
}
