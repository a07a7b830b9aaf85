// Camera pixel tests of the effects layers on the OpenGL ES device: a
// billboard, a halo and a lens flare at their computed places in one frame,
// and a GUI texture covering exactly its pixel rectangle.
#include <cmath>
#include <fstream>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/Effects/Flares.h"
#include "Runtime/Camera/Effects/Halos.h"
#include "Runtime/Camera/GUILayer/GUILayer.h"
#include "Runtime/Camera/GUILayer/GUITexture.h"
#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Image/ImagePNG.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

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
    std::vector<Object*> shaders;
    auto mapped = [&](const char* name, const std::string& text) -> Shader& {
        Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        shaders.push_back(&shader);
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
    for (Object* shader : shaders)
        DeleteSingleObject(shader);
    GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
    DeleteSingleObject(&mapper);
}

// A GUI texture at (0.5, 0.5) scaled (0.5, 0.5) over a 1024 x 768 camera
// (drawing into a render texture of that size) covers exactly the pixels
// (256, 192) .. (767, 575), and over a camera of the texture's top-right
// quarter the middle of that quarter.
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

    // Over the whole texture and over its top-right quarter, where the
    // element's place is taken in the camera's pixel rect.
    const struct
    {
        Rectf viewport;
        int x, y, width, height;
    } cases[] = {
        {Rectf(0, 0, 1, 1), 256, 192, 512, 384},
        {Rectf(0.5f, 0.5f, 0.5f, 0.5f), 640, 480, 256, 192},
    };
    for (const auto& c : cases)
    {
        camera.SetNormalizedViewportRect(c.viewport);
        Device().BeginFrame();
        // The camera clears only its own rect of the texture.
        ASSERT_TRUE(RenderTexture::SetActive(&target, 0, 0, 0));
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(7, black, 1.0f, 0);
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
        EXPECT_EQ(minX, c.x) << c.viewport.x;
        EXPECT_EQ(minY, c.y) << c.viewport.x;
        EXPECT_EQ(maxX - minX + 1, c.width) << c.viewport.x;
        EXPECT_EQ(maxY - minY + 1, c.height) << c.viewport.x;
        EXPECT_TRUE(lit(c.x + c.width / 2, c.y + c.height / 2)) << c.viewport.x;
    }

    GetCameraRenderServices().renderGUILayer = savedGUIStep;
    camera.SetTargetTexture(nullptr);
    GUITexture::CleanupClass();
    DestroyGameObjectHierarchy(panel);
    DeleteSingleObject(&white);
    DeleteSingleObject(&target);
    GetBuiltinResourceManager().Clear();
    DeleteSingleObject(&shader);
}
