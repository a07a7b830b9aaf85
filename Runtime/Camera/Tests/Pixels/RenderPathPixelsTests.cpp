// The rendering paths on the OpenGL ES device: a per-pixel Lambert sphere
// lit by a directional and a point light gives the forward frame (within 2
// per channel) with deferred shading and with the light pre-pass; the
// pre-pass camera's depth texture, the pre-pass without lights or lighting
// material, the deferred events, the vertex-lit sub-shader choice, an
// orthographic camera asking for deferred shading, which renders forward,
// and deferred cameras over part of the screen or a texture and as overlays.

#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/LightPrePassLoop.h"
#include "Runtime/Camera/Tests/CommandStreamWriter.h"
#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
// One GLSL ES 3 program in the player's combined form.
std::string Glsl(const std::string& binds, const std::string& vertex, const std::string& fragment,
                 const std::string& keywords = "")
{
    return "SubProgram \"gles3\" { " + (keywords.empty() ? "" : "Keywords { \"" + keywords + "\" } ") + binds +
           " \"!!GLES3\n#ifdef VERTEX\n#version 300 es\n" + vertex + "\n#endif\n#ifdef FRAGMENT\n#version 300 es\n" +
           fragment + "\n#endif\n\" }";
}
std::string Programs(const std::string& subPrograms)
{
    return "Program \"vp\" { " + subPrograms + " } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }";
}

const std::string kObjectVertex =
    "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\nuniform highp mat4 "
    "glstate_matrix_modelview0;\nin highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nout highp vec3 wn;\nout highp "
    "vec3 wp;\nout highp float eye;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; wn = "
    "mat3(_Object2World) * _glesNormal; wp = (_Object2World * _glesVertex).xyz; eye = -(glstate_matrix_modelview0 * "
    "_glesVertex).z; }";
const std::string kObjectBinds = "Bind \"vertex\" Vertex Bind \"normal\" Normal";
const std::string kObjectInputs = "in highp vec3 wn;\nin highp vec3 wp;\nin highp float eye;\n";

// The sphere's shader: a G-buffer pass (colour, depth in 24 bits, normal,
// no emission) and the same Lambert term per pixel for forward rendering.
std::string DeferredLambertShader()
{
    const std::string gbuffer =
        "uniform lowp vec4 _Color;\nuniform highp vec4 _ProjectionParams;\n" + kObjectInputs +
        "layout(location = 0) out highp vec4 g0;\nlayout(location = 1) out highp vec4 g1;\nlayout(location = 2) out "
        "highp vec4 g2;\nlayout(location = 3) out highp vec4 g3;\nvoid main() { g0 = vec4(_Color.rgb, 1.0); highp "
        "float d = floor(clamp(eye / _ProjectionParams.z, 0.0, 1.0) * 16777215.0 + 0.5); highp float r = floor(d / "
        "65536.0); highp float g = floor((d - r * 65536.0) / 256.0); highp float b = d - r * 65536.0 - g * 256.0; g1 = "
        "vec4(r, g, b, 255.0) / 255.0; g2 = vec4(normalize(wn) * 0.5 + 0.5, 1.0); g3 = vec4(1.0); }";
    const std::string forward =
        "uniform lowp vec4 _Color;\nuniform highp vec4 _WorldSpaceLightPos0;\nuniform highp vec4 _LightColor0;\n" +
        kObjectInputs +
        "out highp vec4 c;\nvoid main() { highp vec3 l = _WorldSpaceLightPos0.xyz - wp * _WorldSpaceLightPos0.w; c = "
        "vec4(_Color.rgb * _LightColor0.rgb * max(0.0, dot(normalize(wn), normalize(l))), 1.0); }";
    // Normals in 8 bits per channel, eye depth between 3.5 and 5.5 in alpha.
    const std::string normals = kObjectInputs +
                                "out highp vec4 c;\nvoid main() { c = vec4(normalize(wn) * 0.5 + 0.5, clamp((eye - 3.5) / "
                                "2.0, 0.0, 1.0)); }";
    const std::string base = "uniform lowp vec4 _Color;\nuniform highp sampler2D _LightBuffer;\nuniform highp vec4 "
                             "_ScreenParams;\n" +
                             kObjectInputs +
                             "out highp vec4 c;\nvoid main() { c = vec4(_Color.rgb * texture(_LightBuffer, "
                             "gl_FragCoord.xy / _ScreenParams.xy).rgb, 1.0); }";
    return "Shader \"Test/DeferredLambert\" { " + kColorProperty +
           "SubShader { Pass { Tags { \"LightMode\" = \"Deferred\" } " +
           Programs(Glsl(kObjectBinds, kObjectVertex, gbuffer)) + " } Pass { Tags { \"LightMode\" = \"PrePassBase\" } " +
           Programs(Glsl(kObjectBinds, kObjectVertex, normals)) + " } Pass { Tags { \"LightMode\" = \"PrePassFinal\" } " +
           Programs(Glsl(kObjectBinds, kObjectVertex, base)) +
           " } } SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } " +
           Programs(Glsl(kObjectBinds, kObjectVertex, forward)) +
           " } Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off " +
           Programs(Glsl(kObjectBinds, kObjectVertex, forward)) + " } } }";
}

// The lighting shader: pass 0 multiplies exp2(-light) into the lighting
// buffer, pass 1 decodes it into the camera target where there is geometry.
std::string DeferredLightShader()
{
    const std::string vertex = "uniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\nvoid main() { "
                               "gl_Position = glstate_matrix_mvp * _glesVertex; }";
    auto light = [](const std::string& direction) {
        return "uniform highp sampler2D _CameraGBufferTexture0;\nuniform highp sampler2D _CameraGBufferTexture1;\n"
               "uniform highp sampler2D _CameraGBufferTexture2;\nuniform highp vec4 _ScreenParams;\nuniform highp vec4 "
               "_ProjectionParams;\nuniform highp mat4 kyvex_CameraInvProjection;\nuniform highp mat4 _CameraToWorld;\n"
               "uniform highp vec4 _LightPos;\nuniform highp vec4 _LightDir;\nuniform highp vec4 _LightColor;\nout "
               "highp vec4 c;\nvoid main() { highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy; highp vec4 e = "
               "floor(texture(_CameraGBufferTexture1, uv) * 255.0 + 0.5); highp float eye = (e.r * 65536.0 + e.g * "
               "256.0 + e.b) / 16777215.0 * _ProjectionParams.z; highp vec4 f = kyvex_CameraInvProjection * "
               "vec4(uv * 2.0 - 1.0, 1.0, 1.0); highp vec3 v = f.xyz / f.w * (eye / -(f.z / f.w)); highp vec3 wp = "
               "(_CameraToWorld * vec4(v.xy, -v.z, 1.0)).xyz; highp vec3 n = "
               "normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0); highp vec3 l = " +
               direction +
               "; highp vec3 lit = texture(_CameraGBufferTexture0, uv).rgb * _LightColor.rgb * max(0.0, dot(n, "
               "normalize(l))); c = vec4(exp2(-lit), 1.0); }";
    };
    const std::string decode = "uniform highp sampler2D _LightBuffer;\nuniform highp vec4 _ScreenParams;\nout highp "
                               "vec4 c;\nvoid main() { c = vec4(-log2(texture(_LightBuffer, gl_FragCoord.xy / "
                               "_ScreenParams.xy).rgb), 1.0); }";
    const std::string binds = "Bind \"vertex\" Vertex";
    return "Shader \"Test/DeferredLight\" { Properties { _SrcBlend (\"s\", Float) = 1 _DstBlend (\"d\", Float) = 0 } "
           "SubShader { Pass { ZWrite Off Blend [_SrcBlend] [_DstBlend] " +
           Programs(Glsl(binds, vertex, light("-_LightDir.xyz"), "DIRECTIONAL") +
                    Glsl(binds, vertex, light("_LightPos.xyz - wp"), "POINT")) +
           " } Pass { ZTest Always ZWrite Off Cull Off Stencil { Ref [_StencilNonBackground] ReadMask "
           "[_StencilNonBackground] Comp Equal } " +
           Programs(Glsl(binds, vertex, decode)) + " } } }";
}

// The light pre-pass lighting shader of an HDR camera: pass 1 adds each
// light's Lambert term into the light buffer (pass 0 is never drawn here).
// Positions come back from the normals buffer's depth and the camera of
// these tests (at (0, 0, -5) looking along +z, 60 degrees, square).
std::string PrePassLightShader()
{
    const std::string vertex = "uniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\nvoid main() { "
                               "gl_Position = glstate_matrix_mvp * _glesVertex; }";
    auto light = [](const std::string& direction) {
        return "uniform highp sampler2D _CameraNormalsTexture;\nuniform highp vec4 _ScreenParams;\nuniform highp vec4 "
               "_WorldSpaceCameraPos;\nuniform highp vec4 _LightPos;\nuniform highp vec4 _LightDir;\nuniform highp "
               "vec4 _LightColor;\nout highp vec4 c;\nvoid main() { highp vec2 uv = gl_FragCoord.xy / "
               "_ScreenParams.xy; highp vec4 s = texture(_CameraNormalsTexture, uv); highp float eye = 3.5 + s.a * "
               "2.0; highp vec3 wp = _WorldSpaceCameraPos.xyz + vec3((uv * 2.0 - 1.0) * 0.57735027 * eye, eye); "
               "highp vec3 n = normalize(s.xyz * 2.0 - 1.0); highp vec3 l = " +
               direction + "; c = vec4(_LightColor.rgb * max(0.0, dot(n, normalize(l))), 1.0); }";
    };
    const std::string binds = "Bind \"vertex\" Vertex";
    const std::string programs = Programs(Glsl(binds, vertex, light("-_LightDir.xyz"), "DIRECTIONAL") +
                                          Glsl(binds, vertex, light("_LightPos.xyz - wp"), "POINT"));
    return "Shader \"Test/PrePassLight\" { SubShader { Pass { ZWrite Off Blend One One " + programs +
           " } Pass { ZWrite Off Blend One One " + programs + " } } }";
}

class RenderPathPixels : public CameraPixels
{
protected:
    void SetUp() override
    {
        CameraPixels::SetUp();
        InitializeBuiltinTextures(); // the white and black stand-ins of a missing light buffer
        CreateRenderTexturePool();
        m_SavedMapper = GetManagerContext().GetManager(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        GetManagerContext().SetManager(kScriptMapperSlot, m_Mapper);
        m_Mapper->AddShader(*NewMaterial(BuiltinShaderText(66), ColorRGBAf(1, 1, 1, 1)).GetShader(), "Hidden/BlitCopy");
        m_Settings = static_cast<GraphicsSettings*>(Object::CreateByClassID(GraphicsSettings::kClassID, 0, kMemBaseObject));
        m_SavedSettings = GetManagerContext().GetManager(kGraphicsSettingsSlot);
        GetManagerContext().SetManager(kGraphicsSettingsSlot, m_Settings);
        m_Settings->GetDeferred().m_Shader.SetInstanceID(
            NewMaterial(DeferredLightShader(), ColorRGBAf(1, 1, 1, 1)).GetShader()->GetInstanceID());
        m_Settings->GetLegacyDeferred().m_Shader.SetInstanceID(
            NewMaterial(PrePassLightShader(), ColorRGBAf(1, 1, 1, 1)).GetShader()->GetInstanceID());
        QualitySetting level;
        level.pixelLightCount = 2;
        m_Quality.SetLevels({level}, 0);
        m_SavedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
        GetManagerContext().SetManager(kQualitySettingsSlot, &m_Quality);
        m_Volumes.icosahedron = NewMesh(MakeProceduralMesh("icosahedron"));
        m_Volumes.icosphere = NewMesh(MakeProceduralMesh("icosphere"));
        m_Volumes.pyramid = NewMesh(MakeProceduralMesh("pyramid"));
        m_Volumes.cube = m_Cube;
        SetLightVolumeMeshesForTests(&m_Volumes);
        // The device can draw every target the deferred path needs.
        m_SavedDeferred = GetGpuCaps().supportsDeferredShading;
        GetGpuCaps().supportsDeferredShading = true;
    }
    void TearDown() override
    {
        GetGpuCaps().supportsDeferredShading = m_SavedDeferred;
        SetLightVolumeMeshesForTests(nullptr);
        DestroyDeferredShadingMaterials();
        DestroyLightPrePassMaterial();
        GetManagerContext().SetManager(kQualitySettingsSlot, m_SavedQuality);
        GetManagerContext().SetManager(kGraphicsSettingsSlot, m_SavedSettings);
        DestroyObjectByInstanceID(m_Settings->GetInstanceID());
        GetManagerContext().SetManager(kScriptMapperSlot, m_SavedMapper);
        DestroyObjectByInstanceID(m_Mapper->GetInstanceID());
        ImageFilters::ForgetBlitCopyMaterial();
        GetRenderTexturePool()->Cleanup();
        DestroyRenderTexturePool();
        CameraPixels::TearDown();
    }
    // The lit sphere of the forward tests with a red point light in front of it.
    Camera& LitScene()
    {
        Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
        NewObject("sphere", *m_Sphere, NewMaterial(DeferredLambertShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0),
                  Vector3f(2, 2, 2));
        NewLight(kLightDirectional, Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        NewLight(kLightPoint, Vector3f(0.6f, 0.4f, -1.5f), Quaternionf::identity(), ColorRGBAf(0.6f, 0.1f, 0.1f, 1));
        return camera;
    }
    std::vector<uint32_t> Frame(Camera& camera, int path)
    {
        camera.SetRenderingPath(path);
        RenderFrame();
        return m_Pixels;
    }
    // Pixels differing by more than 2 in some channel.
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int c = 0; c < 3; ++c)
                if (std::abs(Channel(a[i], c) - Channel(b[i], c)) > 2)
                {
                    ++count;
                    break;
                }
        return count;
    }

    GraphicsSettings* m_Settings = nullptr;

private:
    ScriptMapper* m_Mapper = nullptr;
    Object* m_SavedMapper = nullptr;
    Object* m_SavedSettings = nullptr;
    QualitySettings m_Quality{kMemBaseObject, kCreateObjectDefault};
    Object* m_SavedQuality = nullptr;
    bool m_SavedDeferred = false;
    LightVolumeMeshes m_Volumes;
};

// The shader system never builds "Deferred" passes on this device, so the
// deferred loop hands every object back and the forward loop draws them
// over the composed (empty) lighting buffer.
TEST_F(RenderPathPixels, ADirectionalAndAPointLightGiveTheForwardFrameWithDeferredShading)
{
    Camera& camera = LitScene();
    const std::vector<uint32_t> forward = Frame(camera, 1);
    camera.SetRenderingPath(3);
    ASSERT_EQ(camera.CalculateRenderingPath(), 3);
    const std::vector<uint32_t> deferred = Frame(camera, 3);
    // The point light adds red near the centre; the background stays the clear colour.
    EXPECT_GT(Channel(forward[size_t(140) * kCameraPixelsSize + 140], 0),
              Channel(forward[size_t(140) * kCameraPixelsSize + 140], 2) + 20);
    EXPECT_TRUE(IsBackground(deferred[0]));
    const int differing = Differing(forward, deferred);
    EXPECT_LE(differing, kCameraPixelsSize * kCameraPixelsSize / 1000)
        << "centre forward " << std::hex << forward[size_t(128) * kCameraPixelsSize + 128] << " deferred "
        << deferred[size_t(128) * kCameraPixelsSize + 128];
}

TEST_F(RenderPathPixels, ADirectionalAndAPointLightGiveTheForwardFrameWithTheLightPrePass)
{
    Camera& camera = LitScene();
    const std::vector<uint32_t> forward = Frame(camera, 1);
    camera.SetHDR(true);
    camera.SetRenderingPath(2);
    ASSERT_EQ(camera.CalculateRenderingPath(), 2);
    const std::vector<uint32_t> prePass = Frame(camera, 2);
    EXPECT_TRUE(IsBackground(prePass[0]));
    const int differing = Differing(forward, prePass);
    EXPECT_LE(differing, kCameraPixelsSize * kCameraPixelsSize / 1000)
        << "centre forward " << std::hex << forward[size_t(128) * kCameraPixelsSize + 128] << " light pre-pass "
        << prePass[size_t(128) * kCameraPixelsSize + 128];
}

// The deferred paths draw a camera over a quarter of the screen into that
// quarter, as the forward path does; the camera below keeps the rest.
TEST_F(RenderPathPixels, DeferredPathsDrawAQuarterScreenCameraIntoItsQuarter)
{
    NewSolidCamera("Under", -1.0f, ColorRGBAf(0, 1, 0, 1)).SetCullingMask(0);
    Camera& camera = LitScene();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    camera.SetHDR(true); // the pre-pass lighting shader here is an HDR one
    const std::vector<uint32_t> forward = Frame(camera, 1);
    EXPECT_EQ(forward[size_t(64) * kCameraPixelsSize + 64], Rgba(0, 255, 0));
    EXPECT_TRUE(IsBackground(forward[size_t(250) * kCameraPixelsSize + 250]));
    for (const int path : {2, 3})
    {
        const std::vector<uint32_t> frame = Frame(camera, path);
        ASSERT_EQ(camera.CalculateRenderingPath(), path);
        EXPECT_LE(Differing(forward, frame), kCameraPixelsSize * kCameraPixelsSize / 1000)
            << path << ": centre forward " << std::hex << forward[size_t(192) * kCameraPixelsSize + 192] << " then "
            << frame[size_t(192) * kCameraPixelsSize + 192] << ", corner " << frame[size_t(64) * kCameraPixelsSize + 64];
    }
}

// A deferred camera drawing into the right half of a render texture leaves
// the left half to the camera that drew there before it.
TEST_F(RenderPathPixels, ADeferredCameraDrawsIntoItsViewportOfItsTargetTexture)
{
    RenderTexture* target = &NewTextureOnAQuad();
    Camera& whole = NewSolidCamera("Whole", -2.0f, ColorRGBAf(1, 1, 0, 1));
    Camera& half = NewSolidCamera("Half", -1.0f, ColorRGBAf(0, 1, 1, 1));
    half.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    for (Camera* camera : {&whole, &half})
    {
        camera->SetTargetTexture(target);
        camera->SetCullingMask(0);
    }
    Camera& main = NewSolidCamera("Main", 0.0f, kBackground);
    main.SetOrthographic(true);
    main.SetOrthographicSize(1.0f);
    for (const int path : {1, 2, 3})
    {
        half.SetRenderingPath(path);
        RenderFrame([] { GetRenderManager().RenderOffscreenCameras(); });
        EXPECT_EQ(Pixel(40, 128), Rgba(255, 255, 0)) << path;
        EXPECT_EQ(Pixel(200, 128), Rgba(0, 255, 255)) << path;
    }
    for (Camera* camera : {&whole, &half})
        camera->SetTargetTexture(nullptr);
    target->Release();
    DestroyObjectByInstanceID(target->GetInstanceID());
}

// An overlay camera on a deferred path, clearing depth only, draws over the
// picture of the camera below it (the deferred paths always draw through a
// texture of their own, which starts from that picture).
TEST_F(RenderPathPixels, ADeferredOverlayCameraKeepsThePictureOfTheCameraBelow)
{
    Camera& main = LitScene();
    main.SetRenderingPath(1);
    Camera& overlay = NewSolidCamera("Overlay", 1.0f, ColorRGBAf(1, 1, 1, 1));
    overlay.SetCullingMask(0);
    overlay.SetClearFlags(kCameraClearDepthOnly);
    overlay.SetEnabled(false);
    const std::vector<uint32_t> alone = Frame(main, 1);
    overlay.SetEnabled(true);
    for (const int path : {1, 2, 3})
    {
        overlay.SetRenderingPath(path);
        RenderFrame();
        EXPECT_LE(Differing(alone, m_Pixels), 0) << path << std::hex << ": centre " << m_Pixels[128 * 256 + 128];
    }
}

// A light pre-pass camera asking for a depth texture gets the scene's
// depth in it: the sphere is nearer than the cleared far plane around it.
TEST_F(RenderPathPixels, TheLightPrePassDepthTextureHoldsTheScenesDepth)
{
    Camera& camera = LitScene();
    camera.SetNearClipPlane(2.0f);
    camera.SetFarClipPlane(30.0f);
    camera.SetDepthTextureMode(kDepthTextureModeDepth);
    camera.SetHDR(true);
    Kyvex::Material& shown = NewMaterial(ShowTextureShader("_CameraDepthTexture"), ColorRGBAf(1, 1, 1, 1));
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Show");
    CommandStreamWriter().Blit({}, {0, kBuiltinRenderTextureCameraTarget, -1}, shown.GetInstanceID(), 0).WriteTo(*buffer);
    camera.AddCommandBuffer(kCameraEventAfterEverything, buffer);
    buffer->Release();
    GetCameraRenderServices().executeCommandBuffers = ExecuteCameraCommandBuffers;
    Frame(camera, 2);
    GetCameraRenderServices().executeCommandBuffers = nullptr;
    const int sphere = Channel(Pixel(128, 128), 0), farPlane = Channel(Pixel(5, 5), 0);
    EXPECT_EQ(farPlane, 255);
    EXPECT_GT(sphere, 0);
    EXPECT_LT(sphere, farPlane - 20);
}

// The sample's built-in deferred shaders compile and link on the device and
// draw both deferred paths without a GLSL error.
TEST_F(RenderPathPixels, TheSampleDeferredShadersBuildOnTheDevice)
{
    Camera& camera = LitScene();
    const int saved[3] = {m_Settings->GetDeferred().m_Shader.GetInstanceID(),
                          m_Settings->GetDeferredReflections().m_Shader.GetInstanceID(),
                          m_Settings->GetLegacyDeferred().m_Shader.GetInstanceID()};
    const auto sample = [&](SInt64 id) {
        return NewMaterial(BuiltinShaderText(id), ColorRGBAf(1, 1, 1, 1)).GetShader()->GetInstanceID();
    };
    m_Settings->GetDeferred().m_Shader.SetInstanceID(sample(30004));
    m_Settings->GetDeferredReflections().m_Shader.SetInstanceID(sample(30005));
    m_Settings->GetLegacyDeferred().m_Shader.SetInstanceID(sample(30006));
    DestroyDeferredShadingMaterials();
    DestroyLightPrePassMaterial();
    {
        ConsoleCapture console;
        camera.SetRenderingPath(3);
        Frame(camera, 3);
        camera.SetHDR(true);
        camera.SetRenderingPath(2);
        Frame(camera, 2);
        for (const char* failure : {"GLSL", "compil", "link"})
            EXPECT_EQ(console.Text().find(failure), std::string::npos) << console.Text();
    }
    EXPECT_TRUE(IsBackground(Pixel(0, 0)));
    DestroyDeferredShadingMaterials();
    DestroyLightPrePassMaterial();
    m_Settings->GetDeferred().m_Shader.SetInstanceID(saved[0]);
    m_Settings->GetDeferredReflections().m_Shader.SetInstanceID(saved[1]);
    m_Settings->GetLegacyDeferred().m_Shader.SetInstanceID(saved[2]);
}

// Without lights the base pass reads a 16x16 light buffer of white (LDR)
// or black (HDR); without the lighting material it reads the built-in
// white or black texture: either way the surface colour or black.
TEST_F(RenderPathPixels, WithoutLightsOrLightMaterialTheBasePassReadsWhiteOrBlack)
{
    struct Case
    {
        bool hdr, material;
        uint32_t centre;
    };
    for (const Case c : {Case{false, true, Rgba(64, 128, 191)}, Case{true, true, Rgba(0, 0, 0)},
                         Case{false, false, Rgba(64, 128, 191)}, Case{true, false, Rgba(0, 0, 0)}})
    {
        Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
        MeshRenderer& sphere = NewObject("sphere", *m_Sphere,
                                         NewMaterial(DeferredLambertShader(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1)),
                                         Vector3f(0, 0, 0), Vector3f(2, 2, 2));
        const int savedLight = m_Settings->GetLegacyDeferred().m_Shader.GetInstanceID();
        if (!c.material)
            m_Settings->GetLegacyDeferred().m_Shader.SetInstanceID(0);
        camera.SetHDR(c.hdr);
        Frame(camera, 2);
        m_Settings->GetLegacyDeferred().m_Shader.SetInstanceID(savedLight);
        EXPECT_EQ(Pixel(128, 128), c.centre) << "hdr " << c.hdr << " material " << c.material << std::hex << " "
                                             << Pixel(128, 128);
        EXPECT_TRUE(IsBackground(Pixel(0, 0)));
        sphere.SetEnabled(false);
        camera.SetEnabled(false);
    }
}

// The base pass adds each object's ambient lighting: its constant term is
// what this shader shows. With a flat sky ambient of (0.25, 0.5, 0.75) and
// no light probes the sphere shows the sky colour, not black.
TEST_F(RenderPathPixels, TheBasePassLightsEachObjectWithTheAmbientProbe)
{
    const std::string normals = kObjectInputs + "out highp vec4 c;\nvoid main() { c = vec4(normalize(wn) * 0.5 + 0.5, 1.0); }";
    const std::string ambient = "uniform highp vec4 kyvex_SHAr;\nuniform highp vec4 kyvex_SHAg;\nuniform highp vec4 "
                                "kyvex_SHAb;\n" +
                                kObjectInputs +
                                "out highp vec4 c;\nvoid main() { c = vec4(kyvex_SHAr.w, kyvex_SHAg.w, kyvex_SHAb.w, 1.0); }";
    const std::string shader = "Shader \"Test/PrePassAmbient\" { " + kColorProperty +
                               "SubShader { Pass { Tags { \"LightMode\" = \"PrePassBase\" } " +
                               Programs(Glsl(kObjectBinds, kObjectVertex, normals)) +
                               " } Pass { Tags { \"LightMode\" = \"PrePassFinal\" } " +
                               Programs(Glsl(kObjectBinds, kObjectVertex, ambient)) + " } } }";
    auto* settings = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
    settings->ResetToDefaults();
    settings->SetAmbientMode(kAmbientFlat);
    settings->SetAmbientIntensity(1.0f);
    settings->SetAmbientColors(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    settings->UpdateAmbientProbe();
    Object* saved = GetManagerContext().GetManager(kRenderSettingsSlot);
    GetManagerContext().SetManager(kRenderSettingsSlot, settings);
    Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
    NewObject("sphere", *m_Sphere, NewMaterial(shader, ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    Frame(camera, 2);
    GetManagerContext().SetManager(kRenderSettingsSlot, saved);
    DestroyObjectByInstanceID(settings->GetInstanceID());
    const uint32_t centre = Pixel(128, 128);
    EXPECT_NEAR(Channel(centre, 0), 64, 2) << std::hex << centre;
    EXPECT_NEAR(Channel(centre, 1), 128, 2) << std::hex << centre;
    EXPECT_NEAR(Channel(centre, 2), 191, 2) << std::hex << centre;
    EXPECT_TRUE(IsBackground(Pixel(0, 0)));
}

std::vector<int> g_Events;

// The events a deferred path fires, in order; without a reflections shader
// the reflections pass (events 21 and 22) stops with its message.
TEST_F(RenderPathPixels, DeferredPathsFireTheirEventsInOrder)
{
    Camera& camera = LitScene();
    GetCameraRenderServices().executeCommandBuffers = [](Camera&, int event) {
        if ((event >= 4 && event <= 9) || event >= 21)
            g_Events.push_back(event);
    };
    struct Case
    {
        int path;
        std::vector<int> events;
    };
    for (const Case& c : {Case{3, {4, 5, 6, 7, 8, 9}}, Case{2, {4, 5, 6, 7, 8, 9}}})
    {
        g_Events.clear();
        ClearLogMessageOnce();
        ConsoleCapture console;
        Frame(camera, c.path);
        EXPECT_EQ(g_Events, c.events) << c.path;
        EXPECT_EQ(console.Text().find("Failed to create deferred reflections materials") != std::string::npos,
                  c.path == 3);
    }
    GetCameraRenderServices().executeCommandBuffers = nullptr;
}

// The forward sub-shader draws green, the vertex-lit one red: a camera on
// the vertex-lit path draws red, opaque and transparent alike.
TEST_F(RenderPathPixels, AVertexLitCameraDrawsTheVertexLitSubShader)
{
    const std::string vertex = "uniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\nvoid main() { "
                               "gl_Position = glstate_matrix_mvp * _glesVertex; }";
    auto pass = [&](const char* mode, const char* color) {
        return std::string("Pass { Tags { \"LightMode\" = \"") + mode + "\" } " +
               Programs(Glsl("Bind \"vertex\" Vertex", vertex,
                             std::string("out lowp vec4 c;\nvoid main() { c = vec4(") + color + "); }")) +
               " }";
    };
    for (const char* queue : {"Geometry", "Transparent"})
    {
        const std::string shader = std::string("Shader \"Test/TwoPaths\" { SubShader { Tags { \"Queue\" = \"") + queue +
                                   "\" } " + pass("ForwardBase", "0.0, 1.0, 0.0, 1.0") + " } SubShader { Tags { "
                                   "\"Queue\" = \"" + queue + "\" } " + pass("Vertex", "1.0, 0.0, 0.0, 1.0") + " } }";
        Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
        MeshRenderer& cube = NewObject("cube", *m_Cube, NewMaterial(shader, ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0));
        EXPECT_EQ(Frame(camera, 1)[size_t(128) * kCameraPixelsSize + 128], Rgba(0, 255, 0)) << queue;
        EXPECT_EQ(Frame(camera, 0)[size_t(128) * kCameraPixelsSize + 128], Rgba(255, 0, 0)) << queue;
        cube.SetEnabled(false);
        camera.SetEnabled(false);
    }
}

// A shader of passes drawn on every path (as the unlit, sprite, UI,
// particle and sky shaders are) serves no lightmapped vertex-lit group: a
// lightmapped object with it still draws on the vertex-lit path, as an
// unlightmapped one does.
TEST_F(RenderPathPixels, AVertexLitCameraDrawsALightmappedObjectOfAnEveryPathShader)
{
    const std::string vertex = "uniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\nvoid main() { "
                               "gl_Position = glstate_matrix_mvp * _glesVertex; }";
    const std::string shader = "Shader \"Test/EveryPath\" { SubShader { Pass { " +
                               Programs(Glsl("Bind \"vertex\" Vertex", vertex,
                                             "out lowp vec4 c;\nvoid main() { c = vec4(0.0, 0.0, 1.0, 1.0); }")) +
                               " } } }";
    Texture2D* lightmap = GetBuiltinWhiteTexture();
    ASSERT_NE(lightmap, nullptr);
    LightmapSettings& lightmaps = GetLightmapSettings();
    lightmaps.lightmaps = {LightmapTextures{lightmap->GetTextureID(), 0}};
    Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
    MeshRenderer& cube = NewObject("cube", *m_Cube, NewMaterial(shader, ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0));
    for (const int index : {-1, 0})
    {
        cube.SetLightmapIndex(index, 0);
        EXPECT_EQ(Frame(camera, 0)[size_t(128) * kCameraPixelsSize + 128], Rgba(0, 0, 255)) << "lightmap " << index;
    }
    lightmaps.lightmaps.clear();
}

TEST_F(RenderPathPixels, AnOrthographicCameraAskingForDeferredShadingRendersForward)
{
    Camera& camera = LitScene();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.0f);
    EXPECT_EQ(camera.CalculateRenderingPath(), 1);
    const std::vector<uint32_t> forward = Frame(camera, 1);
    EXPECT_EQ(Frame(camera, 3), forward);
}
} // namespace
