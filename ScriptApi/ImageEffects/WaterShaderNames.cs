namespace KyvexEngine.ImageEffects
{
    // The names the water components share with the water shaders
    // (Shaders/PlanarWater.shader, Shaders/TiledWater.shader) and with each
    // other: material properties, global keywords, the mode tag and the names
    // of the objects the components make.
    internal static class WaterShaderNames
    {
        // Scroll animation (PlanarWater and WaterScrollAnimator).
        internal const string ScrollSpeed = "_WaveSpeed";      // 4-vector
        internal const string ScrollScale = "_WaveScale";      // float
        internal const string ScrollOffset = "_WaveOffset";    // 4-vector
        internal const string ScrollScale4 = "_WaveScale4";    // 4-vector

        // The auxiliary renders' textures.
        internal const string ReflectionTexture = "_ReflectionTex";
        internal const string RefractionTexture = "_RefractionTex";

        // The technique keywords, global: one of the three is on.
        internal const string FlatKeyword = "WATER_FLAT";
        internal const string ReflectiveKeyword = "WATER_REFLECTIVE";
        internal const string RefractiveKeyword = "WATER_REFRACTIVE";

        // The shader tag that says what the water shader can do.
        internal const string ModeTag = "WaterMode";
        internal const string RefractionPossible = "Refractive";
        internal const string ReflectionPossible = "Reflective";

        // Names of the textures and camera objects PlanarWater makes: prefix,
        // the water's instance ID, and for cameras the infix and the scene
        // camera's instance ID.
        internal const string ReflectionTexturePrefix = "__PlanarWaterReflection";
        internal const string RefractionTexturePrefix = "__PlanarWaterRefraction";
        internal const string ReflectionCameraPrefix = "Water Reflection Camera ";
        internal const string RefractionCameraPrefix = "Water Refraction Camera ";
        internal const string CameraInfix = " for ";

        // Tiled water: depth feature and toggle keyword pairs, the direction.
        internal const string DepthFeatureOnKeyword = "TILED_WATER_DEPTH_ON";
        internal const string DepthFeatureOffKeyword = "TILED_WATER_DEPTH_OFF";
        internal const string ToggleOnKeyword = "TILED_WATER_WAVES_ON";
        internal const string ToggleOffKeyword = "TILED_WATER_WAVES_OFF";
        internal const string Direction = "_WaveDirection";   // 4-vector

        // The tiled reflection's camera: the water object's name, this infix,
        // the scene camera's name. The layer it never draws.
        internal const string TiledCameraInfix = " Reflection Camera for ";
        internal const string ExcludedLayer = "Water";
    }

    // What both scroll animations read: the water's shared material with its
    // wave speed and scale; false without a renderer or material.
    internal static class WaterScroll
    {
        internal static bool Read(Component water, out Material material, out Vector4 speed, out float scale)
        {
            Renderer waterRenderer = water.GetComponent<Renderer>();
            material = waterRenderer ? waterRenderer.sharedMaterial : null;
            speed = material ? material.GetVector(WaterShaderNames.ScrollSpeed) : new Vector4(0, 0, 0, 0);
            scale = material ? material.GetFloat(WaterShaderNames.ScrollScale) : 0.0f;
            return material;
        }
    }

    // The plane arithmetic both planar reflections use.
    internal static class WaterPlanes
    {
        // The reflection through the plane p (normal p.xyz, p.w = -dot(normal, point)).
        internal static Matrix4x4 BuildReflectionMatrix(Vector4 p)
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = 1f - 2f * p.x * p.x;
            m.m01 = -2f * p.x * p.y;
            m.m02 = -2f * p.x * p.z;
            m.m03 = -2f * p.w * p.x;
            m.m10 = -2f * p.y * p.x;
            m.m11 = 1f - 2f * p.y * p.y;
            m.m12 = -2f * p.y * p.z;
            m.m13 = -2f * p.w * p.y;
            m.m20 = -2f * p.z * p.x;
            m.m21 = -2f * p.z * p.y;
            m.m22 = 1f - 2f * p.z * p.z;
            m.m23 = -2f * p.w * p.z;
            m.m30 = 0f;
            m.m31 = 0f;
            m.m32 = 0f;
            m.m33 = 1f;
            return m;
        }

        // The plane through pos (pushed clipOffset along normal) in the
        // camera's space, facing the side sign's way.
        internal static Vector4 ClipPlaneInCameraSpace(Camera camera, Vector3 pos, Vector3 normal, float sideSign, float clipOffset)
        {
            Vector3 offsetPos = pos + normal * clipOffset;
            Matrix4x4 m = camera.worldToCameraMatrix;
            Vector3 cpos = m.MultiplyPoint(offsetPos);
            Vector3 cnormal = m.MultiplyVector(normal).normalized * sideSign;
            return new Vector4(cnormal.x, cnormal.y, cnormal.z, -Vector3.Dot(cpos, cnormal));
        }

        // The plane of a water surface: its up axis through its position, moved
        // clipOffset down so that the surface itself is kept.
        internal static Vector4 SurfacePlane(Vector3 pos, Vector3 normal, float clipOffset)
        {
            float d = -Vector3.Dot(normal, pos) - clipOffset;
            return new Vector4(normal.x, normal.y, normal.z, d);
        }
    }
}
