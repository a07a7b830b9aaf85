namespace KyvexEngine.ImageEffects
{
    // Blurs the image: a four-tap downsample to quarter size, then
    // `coneSteps` four-tap cone filters of growing spread, scaled back up.
    // One material serves every instance of the component: it is made from
    // the shader of the first instance that needs it, and disabling any
    // instance destroys it for all (the next use makes it again).
    [EditModeScript]
    [ComponentMenu("Image Effects/Blur/Blur")]
    public class BlurEffect : MonoBehaviour
    {
        public int coneSteps = 3;
        public float coneSpread = 0.6f;
        public Shader coneShader;

        static Material s_Material;

        protected Material material
        {
            get
            {
                if (!s_Material)
                    s_Material = PostEffectBase.NewMaterial(coneShader, HideFlags.DontSave);
                return s_Material;
            }
        }

        protected virtual void Start()
        {
            if (!EffectDevice.supportsImageEffects())
            {
                enabled = false;
                return;
            }
            if (!coneShader || !material || !material.shader.isSupported)
                enabled = false;
        }

        protected virtual void OnDisable()
        {
            if (s_Material)
                DestroyImmediate(s_Material);
        }

        public void DownsampleQuarter(RenderTexture source, RenderTexture dest)
        {
            Graphics.BlitMultiTap(source, dest, material, new Vector2(-1, -1), new Vector2(-1, 1), new Vector2(1, 1),
                                  new Vector2(1, -1));
        }

        public void ConeTaps(RenderTexture source, RenderTexture dest, int iteration)
        {
            float off = 0.5f + iteration * coneSpread;
            Graphics.BlitMultiTap(source, dest, material, new Vector2(-off, -off), new Vector2(-off, off),
                                  new Vector2(off, off), new Vector2(off, -off));
        }

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            // A frame without a usable material is a plain copy.
            if (!coneShader || !material || !material.shader.isSupported)
            {
                Graphics.Blit(source, destination);
                return;
            }
            int quarterWidth = source.width / 4;
            int quarterHeight = source.height / 4;
            RenderTexture buffer = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0);
            DownsampleQuarter(source, buffer);
            for (int i = 0; i < coneSteps; ++i)
            {
                RenderTexture buffer2 = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0);
                ConeTaps(buffer, buffer2, i);
                RenderTexture.ReleaseTemporary(buffer);
                buffer = buffer2;
            }
            Graphics.Blit(buffer, destination);
            RenderTexture.ReleaseTemporary(buffer);
        }
    }
}
