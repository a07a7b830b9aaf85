namespace KyvexEngine.ImageEffects
{
    // Keeps an accumulation buffer that every frame is blended with the new
    // image, so that moving things leave trails. The buffer persists across
    // frames, is made again from the current frame when the source size
    // changes, and is destroyed when the effect is disabled.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Blur/Motion Blur (Color Accumulation)")]
    public class AccumulationMotionBlurEffect : ShaderEffectBase
    {
        // Share of the previous frames kept, 0 to 0.92 (clamped every frame).
        public float trailAmount = 0.8f;
        // Blur the accumulation buffer through a quarter-size copy each frame.
        public bool softenTrail = false;
        RenderTexture trailBuffer;

        internal const float kMaxTrailAmount = 0.92f;

        protected override void Start()
        {
            if (!EffectDevice.supportsRenderTextures())
            {
                enabled = false;
                return;
            }
            base.Start();
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            if (trailBuffer)
                DestroyImmediate(trailBuffer);
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (CopiedForMissingShader(source, destination))
                return;
            if (!trailBuffer || trailBuffer.width != source.width || trailBuffer.height != source.height)
            {
                if (trailBuffer)
                    DestroyImmediate(trailBuffer);
                trailBuffer = new RenderTexture(source.width, source.height, 0);
                trailBuffer.hideFlags = HideFlags.HideAndDontSave;
                Graphics.Blit(source, trailBuffer);
            }
            if (softenTrail)
            {
                RenderTexture quarter = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0);
                trailBuffer.MarkRestoreExpected();
                Graphics.Blit(trailBuffer, quarter);
                Graphics.Blit(quarter, trailBuffer);
                RenderTexture.ReleaseTemporary(quarter);
            }
            trailAmount = Mathf.Clamp(trailAmount, 0.0f, kMaxTrailAmount);
            material.SetTexture(EffectParameters.MainTexture, trailBuffer);
            material.SetFloat(EffectParameters.NewFrameWeight, 1.0f - trailAmount);
            trailBuffer.MarkRestoreExpected();
            Graphics.Blit(source, trailBuffer, material);
            Graphics.Blit(trailBuffer, destination);
        }
    }
}
