namespace KyvexEngine.ImageEffects
{
    // Grades the image through a 3D colour table: one made from a 2D strip
    // of dim slices of dim x dim side by side (dim = height = floor(sqrt(width)),
    // 256 x 16 gives 16^3), or the 16^3 identity when there is none. On a
    // device without 3D textures the effect stays enabled and copies.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Color Adjustments/Color Correction (3D Lookup Texture)")]
    public class ColorCorrectionLookupEffect : PostEffectBase
    {
        public Shader shader;
        Material material;
        public Texture3D lookupTexture;
        // The name given to the last successful conversion.
        public string sourceName = "";

        const int kIdentitySize = 16;

        public override bool PrepareResources()
        {
            VerifySupport(false);
            material = PrepareMaterial(shader, material);
            if (!supported || !EffectDevice.supports3DTextures())
                WarnDisabled();
            return supported;
        }

        protected virtual void OnDisable()
        {
            if (material)
                DestroyImmediate(material);
            material = null;
        }

        protected virtual void OnDestroy()
        {
            if (lookupTexture)
                DestroyImmediate(lookupTexture);
            lookupTexture = null;
        }

        public void BuildIdentityTable()
        {
            int n = kIdentitySize;
            Color[] colours = new Color[n * n * n];
            float step = 1.0f / (n - 1.0f);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    for (int k = 0; k < n; ++k)
                        colours[i + j * n + k * n * n] = new Color(i * step, j * step, k * step, 1.0f);
            ReplaceTable(n, colours);
            sourceName = "";
        }

        // The height is the square root of the width, exactly: a row must be
        // height slices of height x height, or the table would come out
        // skewed and of the wrong size.
        public bool HasValidLayout(Texture2D texture)
        {
            return texture && texture.width == texture.height * texture.height;
        }

        public void ConvertFrom2D(Texture2D texture, string name)
        {
            if (!texture)
            {
                Debug.LogError("Couldn't convert the colour lookup strip: no texture given.");
                return;
            }
            int dim = texture.height;
            if (!HasValidLayout(texture))
            {
                Debug.LogWarning("The texture " + texture.name + " cannot be a 3D colour lookup: its height must be the square root of its width (256 x 16, for instance).");
                sourceName = "";
                return;
            }
            Color[] strip = texture.GetPixels();
            Color[] table = new Color[strip.Length];
            for (int i = 0; i < dim; ++i)
                for (int j = 0; j < dim; ++j)
                    for (int k = 0; k < dim; ++k)
                        table[i + j * dim + k * dim * dim] = strip[k * dim + i + (dim - 1 - j) * dim * dim];
            ReplaceTable(dim, table);
            sourceName = name;
        }

        void ReplaceTable(int size, Color[] colours)
        {
            if (lookupTexture)
                DestroyImmediate(lookupTexture);
            lookupTexture = new Texture3D(size, size, size, TextureFormat.ARGB32, false);
            lookupTexture.SetPixels(colours);
            lookupTexture.Apply();
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources() || !EffectDevice.supports3DTextures())
            {
                Graphics.Blit(source, destination);
                return;
            }
            if (!lookupTexture)
                BuildIdentityTable();
            int n = lookupTexture.width;
            lookupTexture.wrapMode = TextureWrapMode.Clamp;
            material.SetFloat(EffectParameters.LookupScale, (n - 1) / (1.0f * n));
            material.SetFloat(EffectParameters.LookupOffset, 1.0f / (2.0f * n));
            material.SetTexture(EffectParameters.LookupTexture, lookupTexture);
            Graphics.Blit(source, destination, material, EffectDevice.activeColorSpace() == ColorSpace.Linear ? 1 : 0);
        }
    }

    // Grades the image through a ramp texture, channel by channel.
    [EditModeScript]
    [ComponentMenu("Image Effects/Color Adjustments/Color Correction (Ramp)")]
    public class ColorCorrectionRampEffect : ShaderEffectBase
    {
        public Texture rampTexture;

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (CopiedForMissingShader(source, destination))
                return;
            material.SetTexture(EffectParameters.RampTexture, rampTexture);
            Graphics.Blit(source, destination, material);
        }
    }
}
