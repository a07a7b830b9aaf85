using System;

namespace KyvexEngine.ImageEffects
{
    // The base of the image effects that check the device, make their
    // materials on demand and switch themselves off when they cannot run.
    //
    // The camera sends OnRenderImage(source, destination) to every enabled
    // effect on its game object; an effect always writes `destination`: when
    // PrepareResources fails the frame is a plain copy. Every intermediate
    // target comes from the temporary pool and goes back in the same call.
    // Materials made here live until the effect destroys them (in its
    // OnDisable). Main thread only, inside the camera's rendering.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    public class PostEffectBase : MonoBehaviour
    {
        // The device renders into four-channel half-float targets; refreshed
        // by every support check.
        protected bool hdrTargetsSupported = true;
        // Shader level 50 or more with compute shaders; refreshed by every check.
        protected bool computeSupported = false;
        // The effect may run; cleared when a check fails, set by OnEnable.
        protected bool supported = true;

        protected virtual void OnEnable() { supported = true; }

        protected virtual void Start() { PrepareResources(); }

        // Each effect's own check (device, shaders, materials, extra resources).
        public virtual bool PrepareResources()
        {
            Debug.LogWarning("PrepareResources () for " + ToString() + " should be overridden.");
            return supported;
        }

        protected bool VerifySupport() { return VerifySupport(false); }

        protected bool VerifySupport(bool needDepth)
        {
            supported = true;
            hdrTargetsSupported = EffectDevice.supportsFormat(RenderTextureFormat.ARGBHalf);
            computeSupported = EffectDevice.graphicsShaderLevel() >= 50 && EffectDevice.supportsComputeShaders();
            if (EffectDevice.supportsImageEffects() && EffectDevice.supportsRenderTextures())
            {
                if (!needDepth)
                    return true;
                if (EffectDevice.supportsFormat(RenderTextureFormat.Depth))
                {
                    Camera camera = GetComponent<Camera>();
                    camera.depthTextureMode |= DepthTextureMode.Depth;
                    return true;
                }
            }
            MarkUnsupported();
            return false;
        }

        protected bool VerifySupport(bool needDepth, bool needHdr)
        {
            if (!VerifySupport(needDepth))
                return false;
            if (needHdr && !hdrTargetsSupported)
            {
                MarkUnsupported();
                return false;
            }
            return true;
        }

        public bool HasComputeSupport() { return computeSupported; }

        protected void MarkUnsupported()
        {
            enabled = false;
            supported = false;
        }

        protected void WarnDisabled()
        {
            Debug.LogWarning("The image effect " + ToString() + " has been disabled as it's not supported on the current platform.");
        }

        // The material of `shader`: `material` itself while it uses exactly
        // this shader, else a new one (the old one is left to the caller).
        // A missing or unsupported shader disables the effect, clears
        // `supported` (so the frame is a plain copy) and gives null.
        protected Material PrepareMaterial(Shader shader, Material material)
        {
            if (!shader)
            {
                Debug.Log("Missing shader in " + ToString());
                MarkUnsupported();
                return null;
            }
            if (shader.isSupported)
            {
                if (material && material.shader == shader)
                    return material;
                return NewMaterial(shader, HideFlags.DontSave);
            }
            MarkUnsupported();
            Debug.Log("The shader " + shader.ToString() + " on effect " + ToString() + " is not supported on this platform!");
            return null;
        }

        // As PrepareMaterial, without disabling: a missing shader is only
        // reported, an unsupported one gives null silently.
        protected Material CreateMaterialFor(Shader shader, Material material)
        {
            if (!shader)
            {
                Debug.Log("Missing shader in " + ToString());
                return null;
            }
            if (material && material.shader == shader && shader.isSupported)
                return material;
            if (!shader.isSupported)
                return null;
            return NewMaterial(shader, HideFlags.DontSave);
        }

        // Always false; an unsupported shader also switches the effect off.
        protected bool LogLegacyShader(Shader shader)
        {
            Debug.Log("The image effect shader " + shader.ToString() + " on " + ToString() +
                      " uses an older shader model and may not run everywhere.");
            if (!shader.isSupported)
                MarkUnsupported();
            return false;
        }

        // One-texel strips along the four borders of `target`, drawn with
        // every pass of `material`.
        public static void DrawBorderStrips(RenderTexture target, Material material)
        {
            EffectDrawing.DrawBorderStrips(target, material);
        }

        // How depth shaders turn depth-buffer values into distances: from
        // the camera's own near and far planes, so that an effect does not
        // rely on what the last camera render left in the engine's globals.
        // 1 / (x r + y) is the depth r's distance over the far plane; z is
        // the far and w the near plane.
        protected static Vector4 DepthParameters(Camera camera)
        {
            float farOverNear = camera.farClipPlane / camera.nearClipPlane;
            return new Vector4(1.0f - farOverNear, farOverNear, camera.farClipPlane, camera.nearClipPlane);
        }

        // A temporary of the pool without depth, sampled bilinearly.
        protected static RenderTexture BilinearTemporary(int width, int height, RenderTextureFormat format)
        {
            RenderTexture texture = RenderTexture.GetTemporary(width, height, 0, format);
            texture.filterMode = FilterMode.Bilinear;
            return texture;
        }

        internal static Material NewMaterial(Shader shader, HideFlags flags)
        {
            Material material = new Material(shader);
            if (!material)
                return null;
            material.hideFlags = flags;
            return material;
        }
    }
}
