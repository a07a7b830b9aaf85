namespace KyvexEngine.ImageEffects
{
    // Darkens creases and contact areas: an occlusion term from the camera's
    // depth-and-normals texture at reduced resolution, rotated by a random
    // texture, optionally smoothed by a separable depth-aware blur at full
    // resolution, multiplied into the image. Whether the device and shader
    // suit is decided once in Start; a shader that becomes unsupported
    // later disables the effect, and that frame is a plain copy.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Rendering/Screen Space Ambient Occlusion")]
    public class AmbientOcclusionEffect : MonoBehaviour
    {
        // World units around each point; clamped to 0.05..1 every frame.
        public float radius = 0.4f;
        // 0, 1 or 2: fewer to more samples.
        public int samplePass = 1;
        // Clamped to 0.5..4.
        public float occlusionStrength = 1.5f;
        // Clamped to 0..4; 0 is no blur.
        public int blurTexels = 2;
        // Clamped to 1..6.
        public int targetDivisor = 2;
        // Clamped to 0.2..2; the shader gets its reciprocal (occluders this
        // many world units away no longer count).
        public float distanceAttenuation = 1.0f;
        // The height in world units above a surface from which a neighbour
        // occludes; clamped to 0.00001..0.5.
        public float minDepthDelta = 0.01f;
        public Shader occlusionShader;
        Material occlusionMaterial;
        public Texture rotationNoise;
        bool ready = false;

        const int kPassCount = 5;

        protected virtual void OnEnable()
        {
            GetComponent<Camera>().depthTextureMode |= DepthTextureMode.DepthNormals;
        }

        protected virtual void Start()
        {
            ready = false;
            if (!EffectDevice.supportsImageEffects() || !EffectDevice.supportsFormat(RenderTextureFormat.Depth))
            {
                enabled = false;
                return;
            }
            EnsureMaterial();
            if (!occlusionMaterial || occlusionMaterial.passCount != kPassCount)
            {
                enabled = false;
                return;
            }
            ready = true;
        }

        protected virtual void OnDisable() { DisposeMaterial(occlusionMaterial); }

        void EnsureMaterial()
        {
            if (!occlusionMaterial && occlusionShader && occlusionShader.isSupported)
            {
                occlusionMaterial = NewHiddenMaterial(occlusionShader);
                occlusionMaterial.SetTexture(EffectParameters.RandomTexture, rotationNoise);
            }
        }

        internal static Material NewHiddenMaterial(Shader shader)
        {
            if (!shader)
                return null;
            return PostEffectBase.NewMaterial(shader, HideFlags.HideAndDontSave);
        }

        internal static void DisposeMaterial(Material material)
        {
            if (material)
                DestroyImmediate(material);
        }

        [ImageEffectOpaque]
        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            // Not ready or no longer supported: off, and this frame a copy so
            // the camera still shows an image.
            if (!ready || !occlusionShader || !occlusionShader.isSupported)
            {
                enabled = false;
                Graphics.Blit(source, destination);
                return;
            }
            EnsureMaterial();
            radius = Mathf.Clamp(radius, 0.05f, 1.0f);
            minDepthDelta = Mathf.Clamp(minDepthDelta, 0.00001f, 0.5f);
            occlusionStrength = Mathf.Clamp(occlusionStrength, 0.5f, 4.0f);
            distanceAttenuation = Mathf.Clamp(distanceAttenuation, 0.2f, 2.0f);
            blurTexels = Mathf.Clamp(blurTexels, 0, 4);
            targetDivisor = Mathf.Clamp(targetDivisor, 1, 6);

            RenderTexture ao = RenderTexture.GetTemporary(source.width / targetDivisor, source.height / targetDivisor, 0);
            Camera camera = GetComponent<Camera>();
            float y = Mathf.Tan(camera.fieldOfView * Mathf.Deg2Rad * 0.5f) * camera.farClipPlane;
            float x = y * camera.aspect;
            occlusionMaterial.SetVector(EffectParameters.FarCorner, new Vector4(x, y, camera.farClipPlane, 0));
            int nw = rotationNoise ? rotationNoise.width : 1;
            int nh = rotationNoise ? rotationNoise.height : 1;
            occlusionMaterial.SetVector(EffectParameters.NoiseScale, new Vector4((float)ao.width / nw, (float)ao.height / nh, 0, 0));
            occlusionMaterial.SetVector(EffectParameters.OcclusionParameters,
                                        new Vector4(radius, minDepthDelta, 1.0f / distanceAttenuation, occlusionStrength));
            bool blur = blurTexels > 0;
            Graphics.Blit(blur ? null : source, ao, occlusionMaterial, samplePass);
            if (blur)
            {
                RenderTexture bx = RenderTexture.GetTemporary(source.width, source.height, 0);
                occlusionMaterial.SetVector(EffectParameters.TexelOffset, new Vector4((float)blurTexels / source.width, 0, 0, 0));
                occlusionMaterial.SetTexture(EffectParameters.OcclusionTexture, ao);
                Graphics.Blit(null, bx, occlusionMaterial, 3);
                RenderTexture.ReleaseTemporary(ao);
                RenderTexture by = RenderTexture.GetTemporary(source.width, source.height, 0);
                occlusionMaterial.SetVector(EffectParameters.TexelOffset, new Vector4(0, (float)blurTexels / source.height, 0, 0));
                occlusionMaterial.SetTexture(EffectParameters.OcclusionTexture, bx);
                Graphics.Blit(source, by, occlusionMaterial, 3);
                RenderTexture.ReleaseTemporary(bx);
                ao = by;
            }
            occlusionMaterial.SetTexture(EffectParameters.OcclusionTexture, ao);
            Graphics.Blit(source, destination, occlusionMaterial, 4);
            RenderTexture.ReleaseTemporary(ao);
        }
    }
}
