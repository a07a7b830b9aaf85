namespace KyvexEngine.ImageEffects
{
    // The base of the simple one-shader effects: one serialized shader and
    // one material made from it on first use (never serialized), destroyed
    // when the effect is disabled so that re-enabling gets a fresh one.
    // Main thread only.
    [RequiredComponent(typeof(Camera))]
    [ComponentMenu("")]
    public class ShaderEffectBase : MonoBehaviour
    {
        public Shader shader;
        Material m_Material;

        protected virtual void Start()
        {
            if (!EffectDevice.supportsImageEffects() || !shader || !shader.isSupported)
                enabled = false;
        }

        protected Material material
        {
            get
            {
                if (!m_Material)
                    m_Material = PostEffectBase.NewMaterial(shader, HideFlags.HideAndDontSave);
                return m_Material;
            }
        }

        protected virtual void OnDisable()
        {
            if (m_Material)
                DestroyImmediate(m_Material);
        }

        // A frame in which the shader is missing or unsupported is a plain
        // copy, never a blit through a material that cannot exist; true when
        // that copy was made.
        protected bool CopiedForMissingShader(RenderTexture source, RenderTexture destination)
        {
            if (shader && shader.isSupported && material)
                return false;
            Graphics.Blit(source, destination);
            return true;
        }
    }
}
