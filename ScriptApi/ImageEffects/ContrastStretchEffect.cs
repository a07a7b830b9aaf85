namespace KyvexEngine.ImageEffects
{
    // Stretches the image's contrast to the range it measures: the converted
    // image is halved down to one pixel, a stored 1 x 1 range adapts towards
    // that pixel over time within [lowerLimit, upperLimit], and the apply
    // pass stretches by the stored range. The two 1 x 1 adapt targets live
    // outside the pool and alternate every frame (the previous frame's range
    // is the blend source); they are made in OnEnable and destroyed in
    // OnDisable. A missing or unsupported shader disables the effect, and a
    // frame without one of the four materials is a plain copy.
    [EditModeScript]
    [ComponentMenu("Image Effects/Color Adjustments/Contrast Stretch")]
    public class ContrastStretchEffect : MonoBehaviour
    {
        public float adaptRate = 0.02f;
        public float lowerLimit = 0.2f;
        public float upperLimit = 0.6f;
        RenderTexture[] adaptTargets = new RenderTexture[2];
        int currentTarget = 0;
        public Shader conversionShader;
        Material conversionMaterialStore;
        public Shader reduceShader;
        Material reduceMaterialStore;
        public Shader adaptShader;
        Material adaptMaterialStore;
        public Shader applyShader;
        Material applyMaterialStore;

        const float kMinimumLerp = 0.01f;

        protected Material conversionMaterial { get { return Lazy(conversionShader, ref conversionMaterialStore); } }
        protected Material reduceMaterial { get { return Lazy(reduceShader, ref reduceMaterialStore); } }
        protected Material adaptMaterial { get { return Lazy(adaptShader, ref adaptMaterialStore); } }
        protected Material applyMaterial { get { return Lazy(applyShader, ref applyMaterialStore); } }

        static Material Lazy(Shader shader, ref Material store)
        {
            if (!store && shader && shader.isSupported)
                store = PostEffectBase.NewMaterial(shader, HideFlags.HideAndDontSave);
            return store;
        }

        static bool Usable(Shader shader) { return shader && shader.isSupported; }

        protected virtual void Start()
        {
            if (!EffectDevice.supportsImageEffects())
            {
                enabled = false;
                return;
            }
            if (!Usable(adaptShader) || !Usable(applyShader) || !Usable(conversionShader) || !Usable(reduceShader))
                enabled = false;
        }

        protected virtual void OnEnable()
        {
            for (int i = 0; i < 2; ++i)
                if (!adaptTargets[i])
                {
                    adaptTargets[i] = new RenderTexture(1, 1, 0);
                    adaptTargets[i].hideFlags = HideFlags.HideAndDontSave;
                }
        }

        protected virtual void OnDisable()
        {
            for (int i = 0; i < 2; ++i)
            {
                if (adaptTargets[i])
                    DestroyImmediate(adaptTargets[i]);
                adaptTargets[i] = null;
            }
            foreach (Material material in new[] { conversionMaterialStore, reduceMaterialStore, adaptMaterialStore, applyMaterialStore })
                if (material)
                    DestroyImmediate(material);
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!conversionMaterial || !reduceMaterial || !adaptMaterial || !applyMaterial || !adaptTargets[0] || !adaptTargets[1])
            {
                Graphics.Blit(source, destination);
                return;
            }
            RenderTexture reduced = RenderTexture.GetTemporary(source.width, source.height);
            Graphics.Blit(source, reduced, conversionMaterial);
            while (reduced.width > 1 || reduced.height > 1)
            {
                RenderTexture half = RenderTexture.GetTemporary(Mathf.Max(1, reduced.width / 2), Mathf.Max(1, reduced.height / 2));
                Graphics.Blit(reduced, half, reduceMaterial);
                RenderTexture.ReleaseTemporary(reduced);
                reduced = half;
            }
            Adapt(reduced);
            applyMaterial.SetTexture(EffectParameters.RangeTexture, adaptTargets[currentTarget]);
            Graphics.Blit(source, destination, applyMaterial);
            RenderTexture.ReleaseTemporary(reduced);
        }

        // Blends the previous frame's range towards the measured pixel into
        // the other adapt target, which becomes the current one.
        void Adapt(RenderTexture measured)
        {
            int previous = currentTarget;
            currentTarget = (currentTarget + 1) % 2;
            adaptMaterial.SetTexture(EffectParameters.MeasuredTexture, measured);
            adaptMaterial.SetVector(EffectParameters.AdaptParameters, new Vector4(AdaptLerp(adaptRate, Time.deltaTime), lowerLimit, upperLimit, 0));
            RenderTexture.active = adaptTargets[currentTarget];
            GL.Clear(false, true, Color.black);
            Graphics.Blit(adaptTargets[previous], adaptTargets[currentTarget], adaptMaterial);
        }

        // The share of the way to the measured range covered in a frame of
        // deltaTime seconds, at least 0.01.
        internal static float AdaptLerp(float rate, float deltaTime)
        {
            return Mathf.Clamp(1.0f - Mathf.Pow(1.0f - rate, 30.0f * deltaTime), kMinimumLerp, 1.0f);
        }
    }
}
