namespace KyvexEngine.ImageEffects
{
    // A second ambient-occlusion effect: view-space positions rebuilt from
    // the depth texture with the camera's projection, an obscurance
    // estimate (at the source size, or reduced and upsampled), smoothed by
    // two-axis blur rounds and composited over the image. The projection
    // info uses the screen's size, not the source's.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Rendering/Screen Space Ambient Obscurance")]
    public class AmbientObscuranceEffect : PostEffectBase
    {
        [FieldRange(0.0f, 3.0f)] public float intensity = 0.5f;
        [FieldRange(0.1f, 3.0f)] public float radius = 0.2f;
        // Two-axis blur rounds.
        [FieldRange(0, 3)] public int blurRounds = 1;
        [FieldRange(0.0f, 5.0f)] public float blurDepthDistance = 1.25f;
        // The right shift of the source size for the estimate.
        [FieldRange(0, 1)] public int sizeShift = 0;
        public Texture2D rotationNoise;
        public Shader obscuranceShader;
        Material obscuranceMaterial;

        public override bool PrepareResources()
        {
            VerifySupport(true);
            obscuranceMaterial = PrepareMaterial(obscuranceShader, obscuranceMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        protected virtual void OnDisable()
        {
            if (obscuranceMaterial)
                DestroyImmediate(obscuranceMaterial);
            obscuranceMaterial = null;
        }

        // (-2 / (w P[0]), -2 / (h P[5]), (1 - P[2]) / P[0], (1 + P[6]) / P[5])
        // with P's elements in column-major order.
        internal static Vector4 ProjectionInfo(Matrix4x4 p, float screenWidth, float screenHeight)
        {
            return new Vector4(-2.0f / (screenWidth * p[0]), -2.0f / (screenHeight * p[5]), (1.0f - p[2]) / p[0], (1.0f + p[6]) / p[5]);
        }

        [ImageEffectOpaque]
        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            Matrix4x4 projection = GetComponent<Camera>().projectionMatrix;
            obscuranceMaterial.SetVector(EffectParameters.ProjectionInfo, ProjectionInfo(projection, Screen.width, Screen.height));
            obscuranceMaterial.SetMatrix(EffectParameters.InverseProjection, projection.inverse);
            obscuranceMaterial.SetTexture(EffectParameters.RandomTexture, rotationNoise);
            obscuranceMaterial.SetFloat(EffectParameters.Radius, radius);
            obscuranceMaterial.SetFloat(EffectParameters.SquaredRadius, radius * radius);
            obscuranceMaterial.SetFloat(EffectParameters.Intensity, intensity);
            obscuranceMaterial.SetFloat(EffectParameters.BlurFilterDistance, blurDepthDistance);

            int w = source.width, h = source.height;
            RenderTexture ao = RenderTexture.GetTemporary(w >> sizeShift, h >> sizeShift);
            Graphics.Blit(source, ao, obscuranceMaterial, 0);
            if (sizeShift > 0)
            {
                RenderTexture up = RenderTexture.GetTemporary(w, h);
                Graphics.Blit(ao, up, obscuranceMaterial, 4);
                RenderTexture.ReleaseTemporary(ao);
                ao = up;
            }
            for (int i = 0; i < blurRounds; ++i)
            {
                obscuranceMaterial.SetVector(EffectParameters.BlurAxis, new Vector4(1, 0, 0, 0));
                RenderTexture t = RenderTexture.GetTemporary(w, h);
                Graphics.Blit(ao, t, obscuranceMaterial, 1);
                RenderTexture.ReleaseTemporary(ao);
                obscuranceMaterial.SetVector(EffectParameters.BlurAxis, new Vector4(0, 1, 0, 0));
                ao = RenderTexture.GetTemporary(w, h);
                Graphics.Blit(t, ao, obscuranceMaterial, 1);
                RenderTexture.ReleaseTemporary(t);
            }
            obscuranceMaterial.SetTexture(EffectParameters.ObscuranceTexture, ao);
            Graphics.Blit(source, destination, obscuranceMaterial, 2);
            RenderTexture.ReleaseTemporary(ao);
        }
    }
}
