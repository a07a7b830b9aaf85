// Scenes drawn by cameras through the render manager on the OpenGL ES
// device, read back pixel by pixel: the clear and an unlit cube, a second
// camera's viewport, a Lambert sphere lit by a directional and a point
// light, and two transparent quads blended back to front.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Effects/Flares.h"
#include "Runtime/Camera/Effects/Halos.h"
#include "Runtime/Camera/GUILayer/GUILayer.h"
#include "Runtime/Camera/GUILayer/GUITexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Meshes/Renderers/BillboardRenderer.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Image/ImagePNG.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Camera/Tests/Pixels/CameraPixelsTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"

namespace
{
// GLSL ES 3 programs in the "vp" slot as the player's shaders carry them.
std::string Program(const std::string& vertex, const std::string& fragment)
{
    return "Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex Bind \"normal\" Normal \"!!GLES3\n"
           "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
           "uniform highp vec4 _WorldSpaceLightPos0;\nuniform lowp vec4 _LightColor0;\nuniform lowp vec4 _Color;\n"
           "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nout lowp vec4 v;\nvoid main() { gl_Position = "
           "glstate_matrix_mvp * _glesVertex; " +
           vertex +
           " }\n#endif\n#ifdef FRAGMENT\n#version 300 es\nin lowp vec4 v;\nout lowp vec4 c;\nvoid main() { " +
           fragment + " }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }";
}

const std::string kColorProperty = "Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } ";

std::string UnlitShader()
{
    return "Shader \"Test/Unlit\" { " + kColorProperty + "SubShader { Pass { " +
           Program("v = _Color;", "c = v;") + " } } }";
}

std::string TransparentShader()
{
    return "Shader \"Test/Transparent\" { " + kColorProperty +
           "SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { ZWrite Off Blend SrcAlpha OneMinusSrcAlpha " +
           Program("v = _Color;", "c = v;") + " } } }";
}

// Lambert: the base pass adds the main light, the additive pass each further
// pixel light (point lights fall off with distance within their range).
std::string LambertShader()
{
    const std::string normal = "highp vec3 n = normalize(mat3(_Object2World) * _glesNormal); ";
    const std::string world = "highp vec3 p = (_Object2World * _glesVertex).xyz; ";
    return "Shader \"Test/Lambert\" { " + kColorProperty +
           "SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } " +
           Program(normal + "v = vec4(_Color.rgb * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 1.0);",
                   "c = v;") +
           " } Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off " +
           Program(normal + world +
                       "highp vec3 l = _WorldSpaceLightPos0.xyz - p * _WorldSpaceLightPos0.w; highp float d = "
                       "length(l); v = vec4(_Color.rgb * _LightColor0.rgb * max(0.0, dot(n, l / d)), 1.0);",
                   "c = v;") +
           " } } }";
}

class CameraPixels : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        m_SavedHooks = GetShaderServiceHooks();
        InstallShaderDeviceServices();
        Quillform::InitializeQuillform();
        InitializeGlobalPropertySheet();
        // Cameras draw through their own render (the scene tests record instead).
        GetRenderManagerHooks().renderCamera = [](Camera& camera, CullResults& results, int flags) {
            camera.Render(results, GetGlobalShaderState(), flags);
        };
        Device().InvalidateState();
        m_Cube = NewMesh(MakeProceduralMesh("cube"));
        m_Sphere = NewMesh(MakeProceduralMesh("sphere"));
        m_Quad = NewMesh(MakeProceduralMesh("quad"));
    }
    void TearDown() override
    {
        CameraSceneTest::TearDown();
        for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
            DestroyObjectByInstanceID(*id);
        Shader::ProcessQueuedShaders();
        CleanupGlobalPropertySheet();
        GetGlobalShaderState().keywords.Reset();
        SetShaderServiceHooks(m_SavedHooks);
    }
    Mesh* NewMesh(BuiltMesh built)
    {
        const std::vector<UInt8> stored = WriteStream(*built);
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
        m_Objects.push_back(mesh->GetInstanceID());
        ReadStream(stored, *mesh);
        return mesh;
    }
    Kyvex::Material& NewMaterial(const std::string& shaderText, const ColorRGBAf& color)
    {
        Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        m_Objects.push_back(shader.GetInstanceID());
        shader.SetScriptText(shaderText);
        EXPECT_TRUE(shader.IsSupported());
        Kyvex::Material* material = Kyvex::Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material->GetInstanceID());
        material->SetColor(FastPropertyName::GetOrCreateIndex("_Color"), color);
        return *material;
    }
    Camera& NewSolidCamera(const char* name, float depth, const ColorRGBAf& background)
    {
        Camera& camera = NewCamera(name, depth);
        camera.SetTargetSurfaceSize(kCameraPixelsSize, kCameraPixelsSize);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetNearClipPlane(0.3f);
        camera.SetFarClipPlane(100.0f);
        Get<Transform>(*camera.GetGameObject()).SetPosition(Vector3f(0, 0, -5));
        return camera;
    }
    MeshRenderer& NewObject(const char* name, Mesh& mesh, Kyvex::Material& material, const Vector3f& position,
                            const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Kyvex::GameObject& gameObject = NewGameObject(name, "MeshFilter", "MeshRenderer");
        Transform& transform = Get<Transform>(gameObject);
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        Get<MeshFilter>(gameObject).SetSharedMesh(mesh.GetInstanceID());
        MeshRenderer& renderer = Get<MeshRenderer>(gameObject);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialUnchecked(material.GetInstanceID(), 0);
        return renderer;
    }
    Light& NewLight(int type, const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& color)
    {
        Kyvex::GameObject& gameObject = NewGameObject("light", "Light");
        Transform& transform = Get<Transform>(gameObject);
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        Light& light = Get<Light>(gameObject);
        light.SetType(type);
        light.SetColor(color);
        light.SetIntensity(1.0f);
        light.SetRange(3.0f);
        return light;
    }
    // One frame: every camera in depth order, then the pixels of the back buffer.
    void RenderFrame()
    {
        Device().BeginFrame();
        RenderManager::UpdateAllRenderers();
        GetRenderManager().RenderCameras();
        Device().GetFramebufferCache().ApplyTargets();
        m_Pixels.assign(size_t(kCameraPixelsSize) * kCameraPixelsSize, 0);
        ASSERT_TRUE(Device().CaptureScreenshot(0, 0, kCameraPixelsSize, kCameraPixelsSize,
                                               reinterpret_cast<uint8_t*>(m_Pixels.data())));
        Device().EndFrame();
    }
    // (x, y) from the bottom-left pixel.
    uint32_t Pixel(int x, int y) const { return m_Pixels[size_t(y) * kCameraPixelsSize + x]; }
    static int Channel(uint32_t pixel, int c) { return int((pixel >> (8 * c)) & 0xFF); }
    static int Brightness(uint32_t pixel) { return Channel(pixel, 0) + Channel(pixel, 1) + Channel(pixel, 2); }

    Mesh* m_Cube = nullptr;
    Mesh* m_Sphere = nullptr;
    Mesh* m_Quad = nullptr;
    std::vector<uint32_t> m_Pixels;

private:
    std::vector<int> m_Objects;
    ShaderServiceHooks m_SavedHooks;
};

const ColorRGBAf kBackground(0.2f, 0.3f, 0.4f, 1.0f);
// 0.3 x 255 is 76.5: the rasterizer may round the tie either way.
bool IsBackground(uint32_t pixel)
{
    const int green = int((pixel >> 8) & 0xFF);
    return (pixel & 0xFFFF00FFu) == (Rgba(51, 0, 102) & 0xFFFF00FFu) && (green == 76 || green == 77);
}

TEST_F(CameraPixels, AnUnlitCubeFillsItsProjectedBoundsOverTheClearColour)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    NewObject("cube", *m_Cube, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0));
    RenderFrame();
    EXPECT_EQ(Pixel(128, 128), Rgba(255, 0, 0));
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}})
        EXPECT_TRUE(IsBackground(Pixel(x, y))) << x << ", " << y << ": " << std::hex << Pixel(x, y);
    // The front face (z = -0.5, 4.5 in front of the camera) spans
    // +-0.5 / (4.5 tan 30) of the half width: 128 +- 24.6 pixels.
    int minX = kCameraPixelsSize, maxX = -1, minY = kCameraPixelsSize, maxY = -1;
    for (int y = 0; y < kCameraPixelsSize; ++y)
        for (int x = 0; x < kCameraPixelsSize; ++x)
            if (Pixel(x, y) == Rgba(255, 0, 0))
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    const float half = 0.5f / (4.5f * std::tan(30.0f * 3.14159265f / 180.0f)) * 128.0f;
    EXPECT_NEAR(minX, 128.0f - half, 1.0f);
    EXPECT_NEAR(maxX + 1, 128.0f + half, 1.0f);
    EXPECT_NEAR(minY, 128.0f - half, 1.0f);
    EXPECT_NEAR(maxY + 1, 128.0f + half, 1.0f);
}

TEST_F(CameraPixels, ASecondCameraWithAQuarterViewportCoversExactlyTheTopRightQuadrant)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    Camera& second = NewSolidCamera("Second", 1.0f, ColorRGBAf(0, 1, 0, 1));
    second.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    RenderFrame();
    int wrong = 0;
    for (int y = 0; y < kCameraPixelsSize; ++y)
        for (int x = 0; x < kCameraPixelsSize; ++x)
        {
            const bool inside = x >= 128 && y >= 128;
            const bool right = inside ? Pixel(x, y) == Rgba(0, 255, 0) : IsBackground(Pixel(x, y));
            if (!right && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << Pixel(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(CameraPixels, ALambertSphereLitFromTheCamerasSideIsBrighterAtItsCentreThanAtItsRim)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    NewObject("sphere", *m_Sphere, NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0),
              Vector3f(2, 2, 2));
    // The directional light shines along +z, from the camera's side.
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    RenderFrame();
    // The sphere (radius 1, 5 units away) covers about 45 pixels around the centre.
    const uint32_t centre = Pixel(128, 128);
    EXPECT_NEAR(Channel(centre, 0), 128, 2);
    for (const auto& [x, y] : {std::pair{128 - 40, 128}, {128 + 40, 128}, {128, 128 - 40}, {128, 128 + 40}})
        EXPECT_GT(Brightness(centre), Brightness(Pixel(x, y)) + 60) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {128, 200}})
        EXPECT_TRUE(IsBackground(Pixel(x, y))) << x << ", " << y;
}

TEST_F(CameraPixels, APointLightAddsItsPassOnlyToObjectsWithinItsRange)
{
    // One quality level with two pixel lights.
    QualitySettings quality(kMemBaseObject, kCreateObjectDefault);
    QualitySetting level;
    level.pixelLightCount = 2;
    quality.SetLevels({level}, 0);
    Object* savedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
    GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
    NewSolidCamera("Main", 0.0f, kBackground);
    Kyvex::Material& lambert = NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1));
    NewObject("left", *m_Sphere, lambert, Vector3f(-1.6f, 0, 0), Vector3f(2, 2, 2));
    NewObject("right", *m_Sphere, lambert, Vector3f(1.6f, 0, 0), Vector3f(2, 2, 2));
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    RenderFrame();
    // Where each sphere faces the camera: 1.6 / (4 tan 30) x 128 = 89 pixels either side.
    const int leftX = 128 - 89, rightX = 128 + 89;
    const uint32_t leftBefore = Pixel(leftX, 128), rightBefore = Pixel(rightX, 128);

    // A red point light just in front of the right sphere, range 1.2.
    NewLight(kLightPoint, Vector3f(1.6f, 0, -1.6f), Quaternionf::identity(), ColorRGBAf(1, 0, 0, 1)).SetRange(1.2f);
    RenderFrame();
    EXPECT_EQ(Pixel(leftX, 128), leftBefore);
    EXPECT_GT(Channel(Pixel(rightX, 128), 0), Channel(rightBefore, 0) + 50);
    EXPECT_EQ(Channel(Pixel(rightX, 128), 1), Channel(rightBefore, 1));
    EXPECT_TRUE(IsBackground(Pixel(128, 128)));
    GetManagerContext().SetManager(kQualitySettingsSlot, savedQuality);
}

TEST_F(CameraPixels, TransparentQuadsBlendBackToFront)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    // Red behind blue, both at 50 % alpha, overlapping in the middle.
    NewObject("red", *m_Quad, NewMaterial(TransparentShader(), ColorRGBAf(1, 0, 0, 0.5f)), Vector3f(-0.25f, 0, 1));
    NewObject("blue", *m_Quad, NewMaterial(TransparentShader(), ColorRGBAf(0, 0, 1, 0.5f)), Vector3f(0.25f, 0, 0));
    RenderFrame();
    // Background, then red over it, then blue over that.
    const float background[3] = {51, 76.5f, 102};
    for (int c = 0; c < 3; ++c)
    {
        const float red = (c == 0 ? 255.0f : 0.0f) * 0.5f + background[c] * 0.5f;
        const float blue = (c == 2 ? 255.0f : 0.0f) * 0.5f + red * 0.5f;
        EXPECT_NEAR(Channel(Pixel(128, 128), c), blue, 2.0f) << c;
    }
}
} // namespace

namespace
{
// A pass of the effects' layout: position, colour, uv0 (and uv1 for
// billboards), with `body` writing the colour `c` from `v` and `t`.
std::string EffectShader(const char* name, const std::string& vertex, const std::string& fragment)
{
    return std::string("Shader \"") + name +
           "\" { SubShader { Pass { ZTest Always ZWrite Off Cull Off Program \"vp\" { SubProgram \"gles3\" { "
           "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0 Bind \"texcoord1\" TexCoord1 "
           "\"!!GLES3\n#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\n"
           "in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nin highp vec4 _glesMultiTexCoord0;\n"
           "in highp vec4 _glesMultiTexCoord1;\nout lowp vec4 v;\nout highp vec2 t;\nvoid main() { " +
           vertex + " }\n#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform lowp sampler2D _FlareTexture;\n"
           "in lowp vec4 v;\nin highp vec2 t;\nout lowp vec4 c;\nvoid main() { " +
           fragment + " }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
}

const std::string kPlainVertex = "gl_Position = glstate_matrix_mvp * _glesVertex; v = _glesColor; t = _glesMultiTexCoord0.xy;";
} // namespace

// A billboard at the centre, a halo up left and a flare down right, each at
// the pixel its placement computes (camera 5 units back, 60 degrees: one
// unit at the origin is 256 / (2 * 5 * tan 30) = 44.3 pixels).
TEST_F(CameraPixels, BillboardHaloAndFlareAppearAtTheirComputedPlaces)
{
    ScriptMapper& mapper = *static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    GetManagerContext().SetManager(kScriptMapperSlot, &mapper);
    auto mapped = [&](const char* name, const std::string& text) -> Shader& {
        Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        shader.SetScriptText(text);
        EXPECT_TRUE(shader.IsSupported()) << name;
        mapper.AddShader(shader, name);
        return shader;
    };
    mapped("Hidden/Internal-Halo", EffectShader("Hidden/Internal-Halo", kPlainVertex, "c = v;"));
    mapped("Hidden/Internal-Flare",
           EffectShader("Hidden/Internal-Flare", kPlainVertex, "c = v * texture(_FlareTexture, t);"));
    // The billboard vertex is the instance position plus the asset vertex
    // scaled by the instance's width and height scales.
    Shader& billboardShader = mapped(
        "Test/Billboard",
        EffectShader("Test/Billboard",
                     "gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xyz + vec3(_glesMultiTexCoord0.xy * "
                     "_glesMultiTexCoord1.xy, 0.0), 1.0); v = vec4(0.0, 1.0, 0.0, 1.0); t = vec2(0.0);",
                     "c = v;"));

    Camera& camera = NewSolidCamera("Main", 0, ColorRGBAf(0, 0, 0, 1));
    AddComponentByName(*camera.GetGameObject(), "FlareLayer", nullptr);
    const auto savedFlareStep = GetCameraRenderServices().renderFlares;
    GetCameraRenderServices().renderFlares = RenderCameraFlares;

    // Billboard: a unit square frame around the origin.
    auto& asset = *static_cast<BillboardAsset*>(Object::CreateByClassID(BillboardAsset::kClassID, 0, kMemBaseObject));
    Kyvex::Material* billboardMaterial = Kyvex::Material::CreateMaterial(billboardShader, 0);
    asset.width = asset.height = 1;
    asset.imageTexCoords = {Vector4f(0, 0, 1, 1)};
    asset.rotated = {0};
    asset.vertices = {Vector2f(-0.5f, -0.5f), Vector2f(0.5f, -0.5f), Vector2f(0.5f, 0.5f), Vector2f(-0.5f, 0.5f)};
    asset.indices = {0, 1, 2, 0, 2, 3};
    asset.material = billboardMaterial;
    Kyvex::GameObject& billboard = NewGameObject("billboard", "BillboardRenderer");
    Get<BillboardRenderer>(billboard).SetBillboard(&asset);

    // Halo: 1.5 left, 1 up, size 0.25.
    Kyvex::GameObject& glow = NewGameObject("halo", "Halo");
    Get<Transform>(glow).SetPosition(Vector3f(-1.5f, 1, 0));
    Halo& halo = Get<Halo>(glow);
    halo.SetColor(ColorRGBA32(255, 255, 255, 255));
    halo.SetSize(0.25f);
    halo.TransformChanged();

    // Flare: 1.5 right, 1 down; one red element of half size 0.25 at the source.
    auto& flare = *static_cast<Flare*>(Object::CreateByClassID(Flare::kClassID, 0, kMemBaseObject));
    auto& white = *static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    white.InitTexture(4, 4, kTexFormatRGBA32, 0);
    std::vector<ColorRGBA32> texels(16, ColorRGBA32(255, 255, 255, 255));
    white.SetPixels32(0, texels.data(), 16);
    white.Apply(false, false);
    FlareElement element;
    element.m_Size = 5;
    element.m_Color = ColorRGBAf(1, 0, 0, 1);
    element.m_Zoom = false;
    flare.GetElements() = {element};
    flare.SetTexture(&white);
    Kyvex::GameObject& source = NewGameObject("flare", "LensFlare");
    Get<Transform>(source).SetPosition(Vector3f(1.5f, -1, 0));
    LensFlare& lensFlare = Get<LensFlare>(source);
    lensFlare.SetFlare(&flare);
    lensFlare.SetFadeSpeed(3);
    lensFlare.TransformChanged();

    RenderFrame();
    // The frame as a PNG beside the test.
    std::vector<uint8_t> png;
    ImageRef image(kCameraPixelsSize, kCameraPixelsSize, kCameraPixelsSize * 4, kTexFormatRGBA32, m_Pixels.data());
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    std::ofstream("effects-frame.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                std::streamsize(png.size()));

    const float unit = 256.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f));
    auto at = [&](float x, float y) { return Pixel(int(128 + x * unit), int(128 + y * unit)); };
    EXPECT_EQ(at(0, 0) & 0xFFFFFFu, Rgba(0, 255, 0) & 0xFFFFFFu);      // billboard
    EXPECT_EQ(at(-1.5f, 1) & 0xFFFFFFu, Rgba(255, 255, 255) & 0xFFFFFFu); // halo centre
    EXPECT_EQ(at(1.5f, -1) & 0xFFFFFFu, Rgba(255, 0, 0) & 0xFFFFFFu);   // flare element
    EXPECT_EQ(at(0, 1.5f) & 0xFFFFFFu, 0u);                              // background
    EXPECT_EQ(at(0.8f, 0) & 0xFFFFFFu, 0u);                              // beside the billboard

    GetCameraRenderServices().renderFlares = savedFlareStep;
    DestroyGameObjectHierarchy(source);
    DestroyGameObjectHierarchy(glow);
    DestroyGameObjectHierarchy(billboard);
    Renderer::UpdateAllRenderers(true);
    DestroyFlareManager();
    for (Object* object : std::initializer_list<Object*>{&flare, &white, &asset, billboardMaterial})
        DeleteSingleObject(object);
    GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
    DeleteSingleObject(&mapper);
}

// A GUI texture at (0.5, 0.5) scaled (0.5, 0.5) over a 1024 x 768 camera
// (drawing into a render texture of that size) covers exactly the pixels
// (256, 192) .. (767, 575).
TEST_F(CameraPixels, AGUITextureCoversItsPixelRectInTheReadBackFrame)
{
    Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
    // The GUI shader samples "_MainTex"; the effects' text names the sampler _FlareTexture.
    std::string text = EffectShader("Hidden/Internal-GUITexture", kPlainVertex, "c = v * texture(_MainTex, t);");
    const std::string sampler = "uniform lowp sampler2D _FlareTexture;";
    text.replace(text.find(sampler), sampler.size(), "uniform lowp sampler2D _MainTex;");
    shader.SetScriptText(text);
    ASSERT_TRUE(shader.IsSupported());
    GetBuiltinResourceManager().RegisterResource("Internal-GUITexture.shader", Shader::kClassID, shader.GetInstanceID());

    auto& target = *static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    target.SetWidth(1024);
    target.SetHeight(768);
    ASSERT_TRUE(target.Create());
    Camera& camera = NewSolidCamera("GUI", 0, ColorRGBAf(0, 0, 0, 1));
    camera.SetTargetTexture(&target);
    AddComponentByName(*camera.GetGameObject(), "GUILayer", nullptr);
    const auto savedGUIStep = GetCameraRenderServices().renderGUILayer;
    GetCameraRenderServices().renderGUILayer = RenderCameraGUILayer;

    auto& white = *static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    white.InitTexture(4, 4, kTexFormatRGBA32, 0);
    std::vector<ColorRGBA32> texels(16, ColorRGBA32(255, 255, 255, 255));
    white.SetPixels32(0, texels.data(), 16);
    white.Apply(false, false);
    Kyvex::GameObject& panel = NewGameObject("panel", "GUITexture");
    Get<Transform>(panel).SetPosition(Vector3f(0.5f, 0.5f, 0));
    Get<Transform>(panel).SetLocalScale(Vector3f(0.5f, 0.5f, 1));
    GUITexture& element = Get<GUITexture>(panel);
    element.SetTexture(&white);
    element.SetColor(ColorRGBAf(1, 1, 1, 1));

    Device().BeginFrame();
    RenderManager::UpdateAllRenderers();
    GetRenderManager().RenderOffscreenCameras();
    ASSERT_TRUE(RenderTexture::SetActive(&target, 0, 0, 0));
    Device().GetFramebufferCache().ApplyTargets();
    std::vector<uint32_t> pixels(1024 * 768);
    ASSERT_TRUE(Device().CaptureScreenshot(0, 0, 1024, 768, reinterpret_cast<uint8_t*>(pixels.data())));
    RenderTexture::SetActive(nullptr, 0, 0, 0);
    Device().EndFrame();

    auto lit = [&](int x, int y) { return (pixels[size_t(y) * 1024 + x] & 0xFFFFFFu) == 0xFFFFFFu; };
    int minX = 1024, minY = 768, maxX = -1, maxY = -1;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (lit(x, y))
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, 256);
    EXPECT_EQ(minY, 192);
    EXPECT_EQ(maxX - minX + 1, 512);
    EXPECT_EQ(maxY - minY + 1, 384);
    EXPECT_TRUE(lit(300, 300));

    GetCameraRenderServices().renderGUILayer = savedGUIStep;
    camera.SetTargetTexture(nullptr);
    GUITexture::CleanupClass();
    DestroyGameObjectHierarchy(panel);
    DeleteSingleObject(&white);
    DeleteSingleObject(&target);
    GetBuiltinResourceManager().Clear();
    DeleteSingleObject(&shader);
}
