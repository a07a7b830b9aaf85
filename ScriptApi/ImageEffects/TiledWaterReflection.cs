using System.Collections.Generic;

namespace KyvexEngine.ImageEffects
{
    // The planar reflection of a tiled water surface: the first tile a scene
    // camera draws in a frame renders the scene once from that camera's mirror
    // image, through one auxiliary camera (found by name, made once, never
    // destroyed) into its half-resolution target, with an oblique projection
    // that clips everything below the water plane; every tile call then binds
    // that texture to the base's material. Sits beside TiledWaterBase.
    // Main thread only; the render happens inside the scene camera's render.
    [EditModeScript]
    [RequiredComponent(typeof(TiledWaterBase))]
    public class TiledWaterReflection : MonoBehaviour
    {
        public int reflectedLayers = 0;  // layer mask
        public bool skyboxBackground = false;
        public Color backgroundColor = new Color(0.5f, 0.5f, 0.5f, 1f);
        public string textureProperty = WaterShaderNames.ReflectionTexture;
        public float clipOffset = 0.07f;  // metres along the water's normal

        Vector3 m_LastCameraPosition;
        Camera m_ReflectionCamera;
        Material tileMaterial;
        // Scene cameras already reflected this frame; cleared in LateUpdate.
        Dictionary<Camera, bool> renderedCameras;

        protected virtual void Start()
        {
            TiledWaterBase waterBase = GetComponent<TiledWaterBase>();
            tileMaterial = waterBase ? waterBase.tileMaterial : null;
        }

        protected virtual void OnEnable()
        {
            Shader.EnableKeyword(WaterShaderNames.ReflectiveKeyword);
            Shader.DisableKeyword(WaterShaderNames.FlatKeyword);
        }

        protected virtual void OnDisable()
        {
            Shader.EnableKeyword(WaterShaderNames.FlatKeyword);
            Shader.DisableKeyword(WaterShaderNames.ReflectiveKeyword);
        }

        protected virtual void LateUpdate()
        {
            if (renderedCameras != null)
                renderedCameras.Clear();
        }

        public void OnTileRendered(Transform tile, Camera camera)
        {
            RenderForCamera(camera);
            if (m_ReflectionCamera && tileMaterial)
                tileMaterial.SetTexture(textureProperty, m_ReflectionCamera.targetTexture);
        }

        public void RenderForCamera(Camera camera)
        {
            if (!camera)
                return;  // no camera is rendering: nothing to reflect
            if (renderedCameras == null)
                renderedCameras = new Dictionary<Camera, bool>();
            bool rendered;
            if (!renderedCameras.TryGetValue(camera, out rendered))
                renderedCameras[camera] = false;
            if (rendered)
                return;
            if (!m_ReflectionCamera)
                m_ReflectionCamera = MakeReflectionCamera(camera);
            RenderMirrorView(camera, m_ReflectionCamera);
            renderedCameras[camera] = true;
        }

        public Camera MakeReflectionCamera(Camera camera)
        {
            string name = gameObject.name + WaterShaderNames.TiledCameraInfix + camera.name;
            GameObject cameraObject = GameObject.Find(name);
            if (!cameraObject)
                cameraObject = new GameObject(name, typeof(Camera));
            if (!cameraObject.GetComponent<Camera>())
                cameraObject.AddComponent<Camera>();
            Camera reflectionCamera = cameraObject.GetComponent<Camera>();
            reflectionCamera.backgroundColor = backgroundColor;
            reflectionCamera.clearFlags = skyboxBackground ? CameraClearFlags.Skybox : CameraClearFlags.SolidColor;
            ConfigureHelperCamera(reflectionCamera, reflectedLayers);
            if (!reflectionCamera.targetTexture)
                reflectionCamera.targetTexture = CreateReflectionTexture(camera);
            return reflectionCamera;
        }

        public void ConfigureHelperCamera(Camera camera, int mask)
        {
            camera.cullingMask = WithoutExcludedLayer(mask);
            camera.backgroundColor = new Color(0, 0, 0, 1);
            camera.enabled = false;  // renders only when told to
        }

        // An excluded layer name that names no layer gives -1, which clears
        // bit 31: the shift count is taken modulo 32.
        static int WithoutExcludedLayer(int mask)
        {
            return mask & ~(1 << (LayerMask.NameToLayer(WaterShaderNames.ExcludedLayer) & 31));
        }

        // Half the scene camera's size, fixed at creation.
        public RenderTexture CreateReflectionTexture(Camera camera)
        {
            RenderTexture texture = new RenderTexture((int)(camera.pixelWidth * 0.5f), (int)(camera.pixelHeight * 0.5f), 24);
            texture.hideFlags = HideFlags.DontSave;
            return texture;
        }

        public void RenderMirrorView(Camera camera, Camera reflectionCamera)
        {
            if (!reflectionCamera)
                return;
            if (tileMaterial && !tileMaterial.HasProperty(textureProperty))
                return;
            reflectionCamera.cullingMask = WithoutExcludedLayer(reflectedLayers);
            ResetHelperCamera(reflectionCamera);
            reflectionCamera.backgroundColor = backgroundColor;
            reflectionCamera.clearFlags = skyboxBackground ? CameraClearFlags.Skybox : CameraClearFlags.SolidColor;
            if (skyboxBackground)
            {
                Skybox sceneSky = camera.GetComponent<Skybox>();
                if (sceneSky)
                {
                    Skybox sky = reflectionCamera.GetComponent<Skybox>();
                    if (!sky)
                        sky = reflectionCamera.gameObject.AddComponent<Skybox>();
                    sky.material = sceneSky.material;
                }
            }
            GL.invertCulling = true;
            try
            {
                Vector3 euler = camera.transform.eulerAngles;
                reflectionCamera.transform.eulerAngles = new Vector3(-euler.x, euler.y, euler.z);
                reflectionCamera.transform.position = camera.transform.position;

                Vector3 pos = transform.position;
                Vector3 normal = transform.up;
                Matrix4x4 reflection = BuildReflectionMatrix(WaterPlanes.SurfacePlane(pos, normal, clipOffset));
                m_LastCameraPosition = camera.transform.position;
                Vector3 newPos = reflection.MultiplyPoint(m_LastCameraPosition);
                reflectionCamera.worldToCameraMatrix = camera.worldToCameraMatrix * reflection;
                Vector4 clip = ClipPlaneInCameraSpace(reflectionCamera, pos, normal, 1.0f);
                reflectionCamera.projectionMatrix = ObliqueProjection(camera.projectionMatrix, clip);
                reflectionCamera.transform.position = newPos;
                euler = camera.transform.eulerAngles;
                reflectionCamera.transform.eulerAngles = new Vector3(-euler.x, euler.y, euler.z);
                reflectionCamera.Render();
            }
            finally
            {
                GL.invertCulling = false;
            }
        }

        public void ResetHelperCamera(Camera camera)
        {
            camera.depthTextureMode = DepthTextureMode.None;
            camera.backgroundColor = new Color(0, 0, 0, 1);
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.renderingPath = RenderingPath.Forward;
        }

        public static Matrix4x4 BuildReflectionMatrix(Vector4 plane) { return WaterPlanes.BuildReflectionMatrix(plane); }

        public Vector4 ClipPlaneInCameraSpace(Camera camera, Vector3 pos, Vector3 normal, float sideSign)
        {
            return WaterPlanes.ClipPlaneInCameraSpace(camera, pos, normal, sideSign, clipOffset);
        }

        // The projection with its near plane replaced by the clip plane c (in
        // camera space), so that nothing on the plane's back side is drawn.
        public static Matrix4x4 ObliqueProjection(Matrix4x4 projection, Vector4 c)
        {
            Vector4 q = projection.inverse * new Vector4(Sign(c.x), Sign(c.y), 1.0f, 1.0f);
            Vector4 s = c * (2.0f / Vector4.Dot(c, q));
            projection[2] = s.x - projection[3];
            projection[6] = s.y - projection[7];
            projection[10] = s.z - projection[11];
            projection[14] = s.w - projection[15];
            return projection;
        }

        public static float Sign(float a)
        {
            if (a > 0.0f)
                return 1.0f;
            return a < 0.0f ? -1.0f : 0.0f;
        }
    }
}
