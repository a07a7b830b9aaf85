namespace KyvexEngine.ImageEffects
{
    // Light shafts radiating from the sun's position on screen: what is
    // bright and far (the sky, found through the depth texture or a skybox
    // render) is isolated at reduced resolution, blurred radially towards
    // the sun in widening rounds, and composited over the image tinted with
    // the sun colour. A sun behind the camera adds nothing.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Rendering/Sun Shafts")]
    public class SunShaftsEffect : PostEffectBase
    {
        // 0 a quarter of the source size, 1 a half, 2 full size; anything else a quarter.
        public int shaftResolution = 1;
        // 0 the screen-blend composite (pass 0), anything else additive (pass 4).
        public int blendMode = 0;
        public Transform sunSource;
        // Clamped to 1..4 every frame.
        public int radialBlurRounds = 2;
        public Color shaftColor = Color.white;
        public Color brightThreshold = new Color(0.87f, 0.74f, 0.65f, 1.0f);
        public float sunBlurRadius = 2.5f;
        public float shaftIntensity = 1.15f;
        public float falloffRadius = 0.75f;
        public bool skyFromDepth = true;
        public Shader shaftShader;
        Material shaftMaterial;
        public Shader clearShader;
        Material clearMaterial;

        const float kStepUnit = 1.0f / 768.0f;

        public override bool PrepareResources()
        {
            VerifySupport(skyFromDepth);
            shaftMaterial = PrepareMaterial(shaftShader, shaftMaterial);
            clearMaterial = PrepareMaterial(clearShader, clearMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        protected virtual void OnDisable()
        {
            if (shaftMaterial)
                DestroyImmediate(shaftMaterial);
            shaftMaterial = null;
            if (clearMaterial)
                DestroyImmediate(clearMaterial);
            clearMaterial = null;
        }

        // The radial step, in units of sunBlurRadius, that the blur's blit
        // number `blit` (0, 1, ... two a round) uses: 1/768 for the first,
        // then 6/768 times the blit number.
        internal static float RadialStep(int blit)
        {
            return blit == 0 ? kStepUnit : (blit * 6) / 768.0f;
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources())
            {
                Graphics.Blit(source, destination);
                return;
            }
            Camera camera = GetComponent<Camera>();
            if (skyFromDepth)
                camera.depthTextureMode |= DepthTextureMode.Depth;
            int divider = shaftResolution == 1 ? 2 : shaftResolution == 2 ? 1 : 4;
            Vector3 sun = sunSource ? camera.WorldToViewportPoint(sunSource.position) : new Vector3(0.5f, 0.5f, 0.0f);
            int rtW = source.width / divider;
            int rtH = source.height / divider;
            RenderTexture shafts = RenderTexture.GetTemporary(rtW, rtH, 0);
            Vector4 sunPosition = new Vector4(sun.x, sun.y, sun.z, falloffRadius);
            shaftMaterial.SetVector(EffectParameters.BlurRadius4, new Vector4(1, 1, 0, 0) * sunBlurRadius);
            shaftMaterial.SetVector(EffectParameters.SunPosition, sunPosition);
            shaftMaterial.SetVector(EffectParameters.SunThreshold, brightThreshold);
            if (skyFromDepth)
                Graphics.Blit(source, shafts, shaftMaterial, 2);
            else
            {
                RenderTextureFormat format = camera.hdr ? RenderTextureFormat.DefaultHDR : RenderTextureFormat.Default;
                RenderTexture sky = RenderTexture.GetTemporary(source.width, source.height, 0, format);
                RenderTexture.active = sky;
                GL.ClearWithSkybox(false, camera);
                shaftMaterial.SetTexture(EffectParameters.SkyboxTexture, sky);
                Graphics.Blit(source, shafts, shaftMaterial, 3);
                RenderTexture.ReleaseTemporary(sky);
            }
            DrawBorderStrips(shafts, clearMaterial);

            radialBlurRounds = Mathf.Clamp(radialBlurRounds, 1, 4);
            SetStep(RadialStep(0));
            shaftMaterial.SetVector(EffectParameters.SunPosition, sunPosition);
            for (int i = 0; i < radialBlurRounds; ++i)
            {
                RenderTexture tmp = RenderTexture.GetTemporary(rtW, rtH, 0);
                Graphics.Blit(shafts, tmp, shaftMaterial, 1);
                RenderTexture.ReleaseTemporary(shafts);
                SetStep(RadialStep(2 * i + 1));
                shafts = RenderTexture.GetTemporary(rtW, rtH, 0);
                Graphics.Blit(tmp, shafts, shaftMaterial, 1);
                RenderTexture.ReleaseTemporary(tmp);
                SetStep(RadialStep(2 * i + 2));
            }
            shaftMaterial.SetVector(EffectParameters.SunColour, sun.z >= 0.0f ? (Vector4)(shaftColor * shaftIntensity) : Vector4.zero);
            shaftMaterial.SetTexture(EffectParameters.ColourBuffer, shafts);
            Graphics.Blit(source, destination, shaftMaterial, blendMode == 0 ? 0 : 4);
            RenderTexture.ReleaseTemporary(shafts);
        }

        void SetStep(float unit)
        {
            float s = sunBlurRadius * unit;
            shaftMaterial.SetVector(EffectParameters.BlurRadius4, new Vector4(s, s, 0, 0));
        }
    }
}
