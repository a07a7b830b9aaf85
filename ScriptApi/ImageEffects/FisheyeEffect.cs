namespace KyvexEngine.ImageEffects
{
    // Bends the image as a wide-angle lens would, with separate horizontal
    // and vertical strengths; the horizontal one follows the aspect ratio.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Displacement/Fisheye")]
    public class FisheyeEffect : PostEffectBase
    {
        public float bendX = 0.05f;
        public float bendY = 0.05f;
        public Shader fishEyeShader;
        Material fisheyeMaterial;

        const float kStrengthScale = 0.15625f;  // 80 / 512

        public override bool PrepareResources()
        {
            VerifySupport(false);
            fisheyeMaterial = PrepareMaterial(fishEyeShader, fisheyeMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            fisheyeMaterial.SetVector(EffectParameters.Strength, StrengthFor(source.width, source.height));
            Graphics.Blit(source, destination, fisheyeMaterial);
        }

        // The strength vector for a source of width x height.
        internal Vector4 StrengthFor(int width, int height)
        {
            float aspect = (float)width / (float)height;
            return new Vector4(bendX * aspect * kStrengthScale, bendY * kStrengthScale, bendX * aspect * kStrengthScale,
                               bendY * kStrengthScale);
        }
    }
}
