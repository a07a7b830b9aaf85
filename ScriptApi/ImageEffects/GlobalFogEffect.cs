using System;

namespace KyvexEngine.ImageEffects
{
    // The scene's fog settings as the fog effect reads them.
    internal struct SceneFog
    {
        internal FogMode mode;
        internal float density;
        internal float start;
        internal float end;

        // The current scene's settings; the effect's tables replace it to
        // play a scene with a known fog.
        internal static Func<SceneFog> current = Scene;

        internal static SceneFog Scene()
        {
            return new SceneFog { mode = RenderSettings.fogMode, density = RenderSettings.fogDensity,
                                  start = RenderSettings.fogStartDistance, end = RenderSettings.fogEndDistance };
        }
    }

    // Fog as a post-process from the depth texture: distance fog following
    // the scene's fog settings, height fog below a world height, or both.
    // The shader rebuilds each pixel's world position from depth along the
    // camera's four world-space frustum-corner rays; the effect draws its
    // own full-screen quad whose vertices carry the index of their corner.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    [ComponentMenu("Image Effects/Rendering/Global Fog")]
    public class GlobalFogEffect : PostEffectBase
    {
        [FieldTooltip("Apply distance-based fog?")]
        public bool applyDistanceFog = true;
        [FieldTooltip("Distance fog is based on radial distance from camera when checked")]
        public bool radialDistance = false;
        [FieldTooltip("Apply height-based fog?")]
        public bool applyHeightFog = true;
        [FieldTooltip("Fog top Y coordinate")]
        public float fogHeight = 1.0f;
        [FieldRange(0.001f, 10.0f)]
        public float heightFogDensity = 2.0f;
        [FieldTooltip("Push fog away from the camera by this amount")]
        public float fogStartOffset = 0.0f;
        public Shader globalFogShader;
        Material globalFogMaterial;

        public override bool PrepareResources()
        {
            VerifySupport(true);
            globalFogMaterial = PrepareMaterial(globalFogShader, globalFogMaterial);
            if (!supported)
                WarnDisabled();
            return supported;
        }

        protected virtual void OnDisable()
        {
            if (globalFogMaterial)
                DestroyImmediate(globalFogMaterial);
            globalFogMaterial = null;
        }

        [ImageEffectOpaque]
        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (!PrepareResources() || (!applyDistanceFog && !applyHeightFog))
            {
                Graphics.Blit(source, destination);
                return;
            }
            Camera camera = GetComponent<Camera>();
            Vector3 position = camera.transform.position;
            float fdotc = position.y - fogHeight;
            float k = fdotc <= 0.0f ? 1.0f : 0.0f;
            globalFogMaterial.SetMatrix(EffectParameters.FrustumCorners, FrustumCorners(camera));
            globalFogMaterial.SetVector(EffectParameters.CameraPosition, new Vector4(position.x, position.y, position.z, 0));
            globalFogMaterial.SetVector(EffectParameters.HeightParameters, new Vector4(fogHeight, fdotc, k, heightFogDensity * 0.5f));
            globalFogMaterial.SetVector(EffectParameters.DepthParameters, DepthParameters(camera));
            globalFogMaterial.SetVector(EffectParameters.DistanceParameters, new Vector4(-Mathf.Max(fogStartOffset, 0.0f), 0, 0, 0));

            SceneFog fog = SceneFog.current();
            bool linear = fog.mode == FogMode.Linear;
            float diff = linear ? fog.end - fog.start : 0.0f;
            float inv = Mathf.Abs(diff) > 0.0001f ? 1.0f / diff : 0.0f;
            globalFogMaterial.SetVector(EffectParameters.SceneFogParameters,
                                        new Vector4(fog.density * 1.2011224f, fog.density * 1.442695f, linear ? -inv : 0.0f, linear ? fog.end * inv : 0.0f));
            globalFogMaterial.SetVector(EffectParameters.SceneFogMode, new Vector4((float)fog.mode, radialDistance ? 1 : 0, 0, 0));
            int pass = applyDistanceFog && applyHeightFog ? 0 : applyDistanceFog ? 1 : 2;
            DrawCornerQuad(source, destination, globalFogMaterial, pass);
        }

        // Rows 0..3: the world-space rays from the camera to the far plane's
        // top-left, top-right, bottom-right and bottom-left corners.
        internal static Matrix4x4 FrustumCorners(Camera camera)
        {
            float near = camera.nearClipPlane;
            float far = camera.farClipPlane;
            float t = Mathf.Tan(camera.fieldOfView * 0.5f * 0.017453292f);
            Transform transform = camera.transform;
            Vector3 toRight = transform.right * near * t * camera.aspect;
            Vector3 toTop = transform.up * near * t;
            Vector3 forward = transform.forward * near;
            Vector3 topLeft = forward - toRight + toTop;
            float scale = topLeft.magnitude * far / near;
            Matrix4x4 corners = Matrix4x4.identity;
            corners.SetRow(0, Ray(topLeft, scale));
            corners.SetRow(1, Ray(forward + toRight + toTop, scale));
            corners.SetRow(2, Ray(forward + toRight - toTop, scale));
            corners.SetRow(3, Ray(forward - toRight - toTop, scale));
            return corners;
        }

        static Vector4 Ray(Vector3 direction, float scale)
        {
            float length = direction.magnitude;
            Vector3 ray = length > 0.00001f ? direction / length * scale : Vector3.zero;
            return new Vector4(ray.x, ray.y, ray.z, 0);
        }

        // A quad over `destination` drawn with `material`'s pass `pass`; each
        // corner's vertex z is the row of its ray in the frustum-corners matrix.
        public static void DrawCornerQuad(RenderTexture source, RenderTexture destination, Material material, int pass)
        {
            RenderTexture.active = destination;
            material.SetTexture(EffectParameters.MainTexture, source);
            GL.PushMatrix();
            GL.LoadOrtho();
            material.SetPass(pass);
            GL.Begin(GL.QUADS);
            GL.MultiTexCoord2(0, 0.0f, 0.0f);
            GL.Vertex3(0.0f, 0.0f, 3.0f);
            GL.MultiTexCoord2(0, 1.0f, 0.0f);
            GL.Vertex3(1.0f, 0.0f, 2.0f);
            GL.MultiTexCoord2(0, 1.0f, 1.0f);
            GL.Vertex3(1.0f, 1.0f, 1.0f);
            GL.MultiTexCoord2(0, 0.0f, 1.0f);
            GL.Vertex3(0.0f, 1.0f, 0.0f);
            GL.End();
            GL.PopMatrix();
        }
    }
}
