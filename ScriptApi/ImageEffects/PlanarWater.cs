using System;
using System.Collections.Generic;

namespace KyvexEngine.ImageEffects
{
    // The highest technique a PlanarWater may use; compared as integers.
    public enum PlanarWaterMode
    {
        Flat = 0,
        Reflect = 1,
        ReflectRefract = 2
    }

    // A flat water surface that shows the scene mirrored in it, and through
    // it: each time a scene camera is about to draw the water (its
    // OnWillRenderObject), the scene is rendered again from that camera's
    // mirror image into a reflection texture, and, where the shader allows,
    // from the camera itself into a refraction texture, both clipped at the
    // water plane by an oblique near plane. The textures go to the water's
    // shared material; the three global keywords of WaterShaderNames say
    // which technique is on. Update scrolls the material's wave offsets.
    //
    // Owns its two textures and its auxiliary camera objects (one per scene
    // camera and technique): made on demand, destroyed in OnDisable. Main
    // thread only; the renders happen inside the scene camera's render, and
    // the static renderingWater flag keeps them from drawing water again.
    [EditModeScript]
    public class PlanarWater : MonoBehaviour
    {
        public PlanarWaterMode requestedMode = PlanarWaterMode.ReflectRefract;
        public bool pixelLightsOff = true;
        public int targetSize = 256;       // side of both square textures, pixels
        public float clipOffset = 0.07f;   // metres along the water's normal
        public int reflectionLayers = -1;  // layer mask
        public int refractionLayers = -1;  // layer mask

        // Layer 4 is never drawn by an auxiliary camera.
        const int kNeverDrawnLayers = 1 << 4;

        readonly Dictionary<Camera, Camera> m_ReflectionCameras = new Dictionary<Camera, Camera>();
        readonly Dictionary<Camera, Camera> m_RefractionCameras = new Dictionary<Camera, Camera>();
        RenderTexture m_ReflectionTexture;
        RenderTexture m_RefractionTexture;
        int hardwareMode = (int)PlanarWaterMode.ReflectRefract;
        int m_ReflectionTextureSize;
        int m_RefractionTextureSize;

        // Set while any water renders its auxiliary cameras.
        static bool renderingWater;

        public void OnWillRenderObject()
        {
            Renderer waterRenderer = GetComponent<Renderer>();
            if (!enabled || !waterRenderer || !waterRenderer.sharedMaterial || !waterRenderer.enabled)
                return;
            Camera cam = Camera.current;
            if (!cam)
                return;
            if (renderingWater)
                return;
            renderingWater = true;
            int oldPixelLightCount = QualitySettings.pixelLightCount;
            try
            {
                hardwareMode = DetectHardwareWaterMode();
                int mode = EffectiveWaterMode();
                Camera reflectionCamera, refractionCamera;
                EnsureWaterObjects(cam, out reflectionCamera, out refractionCamera);

                Vector3 pos = transform.position;
                Vector3 normal = transform.up;
                if (pixelLightsOff)
                    QualitySettings.pixelLightCount = 0;
                CopyCameraSettings(cam, reflectionCamera);
                CopyCameraSettings(cam, refractionCamera);
                if (mode >= 1)
                    RenderReflection(cam, reflectionCamera, waterRenderer.sharedMaterial, pos, normal);
                if (mode >= 2)
                    RenderRefraction(cam, refractionCamera, waterRenderer.sharedMaterial, pos, normal);
                SetModeKeywords(mode);
            }
            finally
            {
                if (pixelLightsOff)
                    QualitySettings.pixelLightCount = oldPixelLightCount;
                renderingWater = false;
            }
        }

        void RenderReflection(Camera cam, Camera reflectionCamera, Material material, Vector3 pos, Vector3 normal)
        {
            Matrix4x4 reflection = BuildReflectionMatrix(WaterPlanes.SurfacePlane(pos, normal, clipOffset));
            Vector3 oldPos = cam.transform.position;
            Vector3 newPos = reflection.MultiplyPoint(oldPos);
            reflectionCamera.worldToCameraMatrix = cam.worldToCameraMatrix * reflection;
            Vector4 clip = ClipPlaneInCameraSpace(reflectionCamera, pos, normal, 1.0f);
            reflectionCamera.projectionMatrix = cam.CalculateObliqueMatrix(clip);
            reflectionCamera.cullingMask = reflectionLayers & ~kNeverDrawnLayers;
            reflectionCamera.targetTexture = m_ReflectionTexture;
            // The mirrored view flips every triangle's winding.
            GL.invertCulling = true;
            try
            {
                reflectionCamera.transform.position = newPos;
                Vector3 euler = cam.transform.eulerAngles;
                reflectionCamera.transform.eulerAngles = new Vector3(-euler.x, euler.y, euler.z);
                reflectionCamera.Render();
                reflectionCamera.transform.position = oldPos;
            }
            finally
            {
                GL.invertCulling = false;
            }
            material.SetTexture(WaterShaderNames.ReflectionTexture, m_ReflectionTexture);
        }

        void RenderRefraction(Camera cam, Camera refractionCamera, Material material, Vector3 pos, Vector3 normal)
        {
            refractionCamera.worldToCameraMatrix = cam.worldToCameraMatrix;
            Vector4 clip = ClipPlaneInCameraSpace(refractionCamera, pos, normal, -1.0f);
            refractionCamera.projectionMatrix = cam.CalculateObliqueMatrix(clip);
            refractionCamera.cullingMask = refractionLayers & ~kNeverDrawnLayers;
            refractionCamera.targetTexture = m_RefractionTexture;
            refractionCamera.transform.position = cam.transform.position;
            refractionCamera.transform.rotation = cam.transform.rotation;
            refractionCamera.Render();
            material.SetTexture(WaterShaderNames.RefractionTexture, m_RefractionTexture);
        }

        // The keywords are global: the last water to render sets them.
        static void SetModeKeywords(int mode)
        {
            SetKeyword(WaterShaderNames.FlatKeyword, mode == 0);
            SetKeyword(WaterShaderNames.ReflectiveKeyword, mode == 1);
            SetKeyword(WaterShaderNames.RefractiveKeyword, mode == 2);
        }

        internal static void SetKeyword(string keyword, bool on)
        {
            if (on)
                Shader.EnableKeyword(keyword);
            else
                Shader.DisableKeyword(keyword);
        }

        protected virtual void OnDisable()
        {
            DestroyTexture(ref m_ReflectionTexture);
            DestroyTexture(ref m_RefractionTexture);
            DestroyCameraObjects(m_ReflectionCameras);
            DestroyCameraObjects(m_RefractionCameras);
        }

        static void DestroyTexture(ref RenderTexture texture)
        {
            if (texture)
                DestroyImmediate(texture);
            texture = null;
        }

        static void DestroyCameraObjects(Dictionary<Camera, Camera> cameras)
        {
            foreach (Camera camera in cameras.Values)
                if (camera)
                    DestroyImmediate(camera.gameObject);
            cameras.Clear();
        }

        // Scrolls the waves: offsets in [-0.5, 0.5], from the time since the
        // level loaded.
        protected virtual void Update()
        {
            Material material;
            Vector4 speed;
            float scale;
            if (!WaterScroll.Read(this, out material, out speed, out scale))
                return;
            Vector4 scale4 = new Vector4(scale, scale, scale * 0.4f, scale * 0.45f);
            double t = Time.timeSinceLevelLoad / 20.0;
            Vector4 offset = new Vector4(WrapOffset(speed.x * scale4.x, t), WrapOffset(speed.y * scale4.y, t),
                                         WrapOffset(speed.z * scale4.z, t), WrapOffset(speed.w * scale4.w, t));
            material.SetVector(WaterShaderNames.ScrollOffset, offset);
            material.SetVector(WaterShaderNames.ScrollScale4, scale4);
        }

        // The remainder rounds the quotient to the nearest integer, ties to
        // even, so the result lies in [-0.5, 0.5].
        static float WrapOffset(float rate, double t)
        {
            return (float)Math.IEEERemainder((double)rate * t, 1.0);
        }

        public int DetectHardwareWaterMode()
        {
            Renderer waterRenderer = GetComponent<Renderer>();
            if (!EffectDevice.supportsRenderTextures() || !waterRenderer)
                return 0;
            Material material = waterRenderer.sharedMaterial;
            if (!material)
                return 0;
            string tag = material.GetTag(WaterShaderNames.ModeTag, false);
            if (string.Equals(tag, WaterShaderNames.RefractionPossible, StringComparison.Ordinal))
                return 2;
            if (string.Equals(tag, WaterShaderNames.ReflectionPossible, StringComparison.Ordinal))
                return 1;
            return 0;
        }

        public int EffectiveWaterMode()
        {
            return Math.Min(hardwareMode, (int)requestedMode);
        }

        public void EnsureWaterObjects(Camera currentCamera, out Camera reflectionCamera, out Camera refractionCamera)
        {
            reflectionCamera = null;
            refractionCamera = null;
            int mode = EffectiveWaterMode();
            if (mode < 1)
                return;
            EnsureTexture(ref m_ReflectionTexture, ref m_ReflectionTextureSize, WaterShaderNames.ReflectionTexturePrefix);
            reflectionCamera = EnsureCamera(m_ReflectionCameras, currentCamera, WaterShaderNames.ReflectionCameraPrefix);
            if (mode < 2)
                return;
            EnsureTexture(ref m_RefractionTexture, ref m_RefractionTextureSize, WaterShaderNames.RefractionTexturePrefix);
            refractionCamera = EnsureCamera(m_RefractionCameras, currentCamera, WaterShaderNames.RefractionCameraPrefix);
        }

        void EnsureTexture(ref RenderTexture texture, ref int madeWithSize, string prefix)
        {
            if (texture && madeWithSize == targetSize)
                return;
            if (texture)
                DestroyImmediate(texture);
            texture = new RenderTexture(targetSize, targetSize, 16);
            texture.name = prefix + GetInstanceID();
            texture.isPowerOfTwo = true;
            texture.hideFlags = HideFlags.DontSave;
            madeWithSize = targetSize;
        }

        Camera EnsureCamera(Dictionary<Camera, Camera> cameras, Camera currentCamera, string prefix)
        {
            Camera camera;
            if (cameras.TryGetValue(currentCamera, out camera) && camera)
                return camera;
            GameObject cameraObject = new GameObject(prefix + GetInstanceID() + WaterShaderNames.CameraInfix + currentCamera.GetInstanceID(),
                                                     typeof(Camera), typeof(Skybox));
            camera = cameraObject.GetComponent<Camera>();
            camera.enabled = false;  // renders only when told to
            camera.transform.position = transform.position;
            camera.transform.rotation = transform.rotation;
            cameraObject.AddComponent<FlareLayer>();
            cameraObject.hideFlags = HideFlags.HideAndDontSave;
            cameras[currentCamera] = camera;
            return camera;
        }

        public void CopyCameraSettings(Camera source, Camera destination)
        {
            if (!destination)
                return;
            destination.clearFlags = source.clearFlags;
            destination.backgroundColor = source.backgroundColor;
            if (source.clearFlags == CameraClearFlags.Skybox)
            {
                Skybox sourceSky = source.GetComponent<Skybox>();
                Skybox destinationSky = destination.GetComponent<Skybox>();
                if (sourceSky && sourceSky.material)
                {
                    destinationSky.enabled = true;
                    destinationSky.material = sourceSky.material;
                }
                else
                    destinationSky.enabled = false;
            }
            destination.farClipPlane = source.farClipPlane;
            destination.nearClipPlane = source.nearClipPlane;
            destination.orthographic = source.orthographic;
            destination.fieldOfView = source.fieldOfView;
            destination.aspect = source.aspect;
            destination.orthographicSize = source.orthographicSize;
        }

        public static Matrix4x4 BuildReflectionMatrix(Vector4 plane) { return WaterPlanes.BuildReflectionMatrix(plane); }

        public Vector4 ClipPlaneInCameraSpace(Camera camera, Vector3 pos, Vector3 normal, float sideSign)
        {
            return WaterPlanes.ClipPlaneInCameraSpace(camera, pos, normal, sideSign, clipOffset);
        }
    }
}
