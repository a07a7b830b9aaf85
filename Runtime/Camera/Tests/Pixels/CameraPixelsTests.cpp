// Scenes drawn by cameras through the render manager on the OpenGL ES
// device, read back pixel by pixel: the clear and an unlit cube, a second
// camera's viewport, a Lambert sphere lit by a directional and a point
// light, and two transparent quads blended back to front.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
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
#include "Runtime/Textures/RenderTexture.h"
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

// Shows _MainTex at the quad's texture coordinates.
std::string TexturedShader()
{
    return "Shader \"Test/Textured\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { Cull Off "
           "Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 \"!!GLES3\n"
           "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\n"
           "in highp vec4 _glesMultiTexCoord0;\nout highp vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * "
           "_glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform lowp "
           "sampler2D _MainTex;\nin highp vec2 uv;\nout lowp vec4 c;\nvoid main() { c = texture(_MainTex, uv); }\n"
           "#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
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

TEST_F(CameraPixels, AnOffscreenCamerasTextureShowsThisFramesPictureOnAQuad)
{
    auto* target = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    target->SetWidth(32);
    target->SetHeight(32);
    target->SetDepthFormat(1);
    ASSERT_TRUE(target->Create());
    Camera& offscreen = NewSolidCamera("Offscreen", -1.0f, ColorRGBAf(1, 1, 0, 1));
    offscreen.SetTargetTexture(target);
    NewSolidCamera("Main", 0.0f, kBackground);
    Kyvex::Material& shows = NewMaterial(TexturedShader(), ColorRGBAf(1, 1, 1, 1));
    shows.SetTexture(FastPropertyName::GetOrCreateIndex("_MainTex"), target);
    NewObject("screen", *m_Quad, shows, Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    for (const ColorRGBAf& picture : {ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 1, 1)})
    {
        offscreen.SetBackgroundColor(picture);
        GetRenderManager().RenderOffscreenCameras();
        RenderFrame();
        EXPECT_EQ(Pixel(128, 128), Rgba(uint32_t(picture.r * 255), uint32_t(picture.g * 255), uint32_t(picture.b * 255)));
        EXPECT_TRUE(IsBackground(Pixel(0, 0)));
    }
    offscreen.SetTargetTexture(nullptr);
    target->Release();
    DestroyObjectByInstanceID(target->GetInstanceID());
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
// Every pass the loops apply, with the light colour the device holds then.
struct AppliedPass
{
    int lightMode;
    float lightRed;
};
std::vector<AppliedPass>& AppliedPasses()
{
    static std::vector<AppliedPass> passes;
    return passes;
}

class ForwardPasses : public CameraPixels
{
protected:
    void SetUp() override
    {
        CameraPixels::SetUp();
        m_SavedServices = GetShaderAssetServices();
        ShaderAssetServices services = m_SavedServices;
        services.applyPass = [](Quillform::Pass& pass, uint32_t hash, const Quillform::PropertySheet* sheet,
                                GlobalShaderState& state, Shader* shader, int) {
            static const int color = BuiltinVectorIndex("_LightColor0");
            AppliedPasses().push_back({pass.GetLightMode(), Device().GetBuiltinParamValues().Vector(color).x});
            return pass.Apply(int32_t(hash), sheet, state, shader);
        };
        SetShaderAssetServices(services);
        AppliedPasses().clear();
        m_Quality.SetLevels({Level(2)}, 0);
        m_SavedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
        GetManagerContext().SetManager(kQualitySettingsSlot, &m_Quality);
        NewSolidCamera("Main", 0.0f, kBackground);
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kQualitySettingsSlot, m_SavedQuality);
        SetShaderAssetServices(m_SavedServices);
        CameraPixels::TearDown();
    }
    static QualitySetting Level(int pixelLights)
    {
        QualitySetting level;
        level.pixelLightCount = pixelLights;
        return level;
    }
    std::vector<int> Modes() const
    {
        std::vector<int> modes;
        for (const AppliedPass& pass : AppliedPasses())
            modes.push_back(pass.lightMode);
        return modes;
    }

private:
    ShaderAssetServices m_SavedServices;
    QualitySettings m_Quality{kMemBaseObject, kCreateObjectDefault};
    Object* m_SavedQuality = nullptr;
};

TEST_F(ForwardPasses, BaseAndAddPassesWithoutAFurtherLightDrawTheBasePassOnly)
{
    NewObject("sphere", *m_Sphere, NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0));
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    RenderFrame();
    EXPECT_EQ(Modes(), (std::vector<int>{kPassForwardBase}));
}

TEST_F(ForwardPasses, TwoFurtherPixelLightsDrawTheAdditivePassOncePerLight)
{
    NewObject("sphere", *m_Sphere, NewMaterial(LambertShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0));
    NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    NewLight(kLightPoint, Vector3f(0.5f, 0, -1), Quaternionf::identity(), ColorRGBAf(0.25f, 0, 0, 1)).SetRange(5.0f);
    NewLight(kLightPoint, Vector3f(-0.5f, 0, -1), Quaternionf::identity(), ColorRGBAf(0.75f, 0, 0, 1)).SetRange(5.0f);
    RenderFrame();
    ASSERT_EQ(Modes(), (std::vector<int>{kPassForwardBase, kPassForwardAdd, kPassForwardAdd}));
    // Both lights at full strength (the last one's fade is 1 here), each its own draw.
    std::vector<float> reds{AppliedPasses()[1].lightRed, AppliedPasses()[2].lightRed};
    std::sort(reds.begin(), reds.end());
    EXPECT_NEAR(reds[0], 0.25f, 1e-3f);
    EXPECT_NEAR(reds[1], 0.75f, 1e-3f);
}

// A renderable between the scene's objects, counted by queue range.
struct CountingRenderable : Renderable
{
    void RenderRenderable(const CullResults&, GlobalShaderState&) override { ++calls; }
    int calls = 0;
};

TEST_F(ForwardPasses, ARenderableAtQueue2000IsDrawnInTheOpaqueCallOnly)
{
    NewObject("opaque", *m_Cube, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(-1, 0, 0));
    NewObject("glass", *m_Quad, NewMaterial(TransparentShader(), ColorRGBAf(0, 0, 1, 0.5f)), Vector3f(1, 0, 0));
    CountingRenderable renderable;
    GetRenderManager().AddRenderable(renderable, 2000);
    RenderFrame();
    GetRenderManager().RemoveRenderable(renderable);
    EXPECT_EQ(renderable.calls, 1);
    EXPECT_EQ(Modes().size(), 2u);
}
} // namespace
