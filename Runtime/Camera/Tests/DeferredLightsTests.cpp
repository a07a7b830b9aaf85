// How the deferred paths draw one light on the recording device: stencil
// marking of volumes between the clip planes, front-face volumes around the
// camera, the volume mesh by screen size, lights limited to unlightmapped
// pixels, layers a light excludes, and the screen quad that stands in for a
// missing volume mesh; and the per-object stencil references. The forward
// loop, which draws what the deferred paths hand back, is checked here too
// for its shadow receivers, the objects it cannot draw and how it batches
// leftovers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/Tests/DeferredTestSupport.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
TEST_F(DeferredLights, APointLightBetweenTheClipPlanesMarksItsVolumeThenLightsWhereBitFourIsSet)
{
    Render(NewCulledLight(kLightPoint, 0.1f, false, false));
    ASSERT_EQ(device.draws.size(), 2u);
    const Draw& mark = device.draws[0];
    EXPECT_EQ(mark.indexCount, 3); // the small sphere
    ExpectStencil(mark, kCompareAlways, kStencilKeep, kStencilInvert, 255, 16, 192);
    EXPECT_FALSE(mark.colorWrites);
    EXPECT_EQ(mark.cull, kCullOff);
    EXPECT_EQ(mark.depth.depthFunc, kCompareLessEqual);
    EXPECT_FALSE(mark.depth.depthWrite);
    const Draw& lit = device.draws[1];
    EXPECT_EQ(lit.indexCount, 3);
    ExpectStencil(lit, kCompareEqual, kStencilZero, kStencilZero, 128 | 16, 16, 128 | 16);
    EXPECT_TRUE(lit.colorWrites);
    EXPECT_EQ(lit.cull, kCullBack);
    EXPECT_EQ(lit.depth.depthFunc, kCompareLessEqual);
}

TEST_F(DeferredLights, ALightEnclosingTheCameraCullsFrontFacesWithDepthGreaterAndMarksNothing)
{
    Render(NewCulledLight(kLightPoint, 0.5f, true, false));
    ASSERT_EQ(device.draws.size(), 1u);
    const Draw& lit = device.draws[0];
    EXPECT_EQ(lit.indexCount, 6); // taller than a quarter of the viewport: the fine sphere
    ExpectStencil(lit, kCompareEqual, kStencilKeep, kStencilKeep, 128, 255, 128);
    EXPECT_EQ(lit.cull, kCullFront);
    EXPECT_EQ(lit.depth.depthFunc, kCompareGreater);
    EXPECT_FALSE(lit.depth.depthWrite);
}

TEST_F(DeferredLights, TheSphereFollowsTheRectangleHeightAndSpotsDrawThePyramid)
{
    struct Case
    {
        int type;
        float height;
        int indexCount;
    };
    for (const Case c : {Case{kLightPoint, 0.25f, 3}, Case{kLightPoint, 0.26f, 6}, Case{kLightSpot, 0.9f, 9}})
    {
        device.draws.clear();
        Render(NewCulledLight(c.type, c.height, true, false));
        ASSERT_EQ(device.draws.size(), 1u);
        EXPECT_EQ(device.draws[0].indexCount, c.indexCount) << c.type << " " << c.height;
    }
}

TEST_F(DeferredLights, DirectionalLightsAndVolumesCrossingBothPlanesAreScreenQuads)
{
    Render(NewCulledLight(kLightDirectional, 1.0f, true, true));
    Render(NewCulledLight(kLightPoint, 1.0f, true, true));
    ASSERT_EQ(device.draws.size(), 2u);
    for (const Draw& draw : device.draws)
    {
        EXPECT_EQ(draw.indexCount, 0);
        ExpectStencil(draw, kCompareEqual, kStencilKeep, kStencilKeep, 128, 255, 128);
    }
}

TEST_F(DeferredLights, AMixedLightmappedLightLightsOnlyUnlightmappedPixels)
{
    CulledLight& culled = NewCulledLight(kLightPoint, 0.1f, false, false);
    Light& light = *culled.light;
    light.SetActuallyLightmapped(true);
    light.SetLightmappingForTests(1);
    Render(culled);
    ASSERT_EQ(device.draws.size(), 1u); // no marking outside split mode 0
    ExpectStencil(device.draws[0], kCompareEqual, kStencilKeep, kStencilKeep, 192, 255, 192);
    // Baked-only: the unlightmapped pixels, then every geometry pixel.
    device.draws.clear();
    light.SetLightmappingForTests(2);
    Render(culled);
    ASSERT_EQ(device.draws.size(), 2u);
    ExpectStencil(device.draws[0], kCompareEqual, kStencilKeep, kStencilKeep, 128, 255, 192);
    ExpectStencil(device.draws[1], kCompareEqual, kStencilKeep, kStencilKeep, 128, 255, 128);
}

TEST_F(DeferredLights, ExcludedLayersOfALightLeaveTheirPixelsUnlitButAFifthLayerHasNoBit)
{
    // Layers 3, 5, 7, 9 and 11 are excluded by some light: the first four get bits 3..0.
    context.layers = BuildLayerStencilMap((1u << 3) | (1u << 5) | (1u << 7) | (1u << 9) | (1u << 11));
    EXPECT_EQ(GetLayerStencilBits(context.layers, 3), 8u);
    EXPECT_EQ(GetLayerStencilBits(context.layers, 9), 1u);
    EXPECT_EQ(GetLayerStencilBits(context.layers, 11), 0u);
    CulledLight& culled = NewCulledLight(kLightPoint, 0.1f, false, false);
    culled.cullingMask = ~((1u << 5) | (1u << 11));
    Render(culled);
    ASSERT_EQ(device.draws.size(), 2u);
    ExpectStencil(device.draws[0], kCompareNotEqual, kStencilKeep, kStencilInvert, 255, 16, 4 | 192);
    ExpectStencil(device.draws[1], kCompareEqual, kStencilZero, kStencilZero, 128 | 4 | 16, 16, 128 | 16);
}

TEST_F(DeferredLights, EveryLightingDrawNeedsTheGeometryBitSoTheBackgroundIsNeverLit)
{
    Render(NewCulledLight(kLightPoint, 0.1f, false, false));
    Render(NewCulledLight(kLightPoint, 0.5f, true, false));
    Render(NewCulledLight(kLightDirectional, 1.0f, true, true));
    for (size_t i = 0; i < device.draws.size(); ++i)
    {
        const Draw& draw = device.draws[i];
        if (!draw.colorWrites)
            continue; // a marking draw
        EXPECT_EQ(draw.stencil.stencilFuncFront, kCompareEqual) << i;
        EXPECT_NE(draw.stencil.readMask & 128, 0) << i;
        EXPECT_NE(draw.reference & 128, 0) << i;
    }
}

TEST_F(DeferredLights, AMissingVolumeMeshDrawsTheLightAsAScreenQuadWithOneError)
{
    SetLightVolumeMeshesForTests(nullptr);
    GetBuiltinResourceManager().Clear();
    ConsoleCapture console;
    // Between the clip planes, yet not marked: a quad cannot mark a volume.
    Render(NewCulledLight(kLightPoint, 0.1f, false, false));
    Render(NewCulledLight(kLightSpot, 0.1f, true, false));
    ASSERT_EQ(device.draws.size(), 2u);
    for (const Draw& draw : device.draws)
    {
        EXPECT_EQ(draw.indexCount, 0);
        ExpectStencil(draw, kCompareEqual, kStencilKeep, kStencilKeep, 128, 255, 128);
        EXPECT_EQ(draw.cull, kCullBack);
    }
    const std::string text = console.Text();
    EXPECT_NE(text.find("\"icosahedron.fbx\" is missing"), std::string::npos) << text;
    Render(NewCulledLight(kLightPoint, 0.1f, true, false));
    EXPECT_EQ(console.Text(), text); // resolved once
}

TEST_F(DeferredLights, TheCameraDepthResolvesIntoDeferredDepthOnRendererElevenOnly)
{
    CameraFrame frame(*camera);
    RenderLoop& loop = camera->GetRenderLoop();
    for (int renderer : {16, 8, 11})
    {
        device.SetRenderer(renderer);
        DeferredOutputs out;
        ResolveDeferredDepthTexture(loop, CameraTargetSurfaces(), out);
        EXPECT_EQ(out.depthTextureProduced, renderer == 11) << renderer;
        EXPECT_EQ(device.depthResolves, renderer == 11 ? 1 : 0) << renderer;
        if (out.depthTexture != nullptr)
        {
            EXPECT_EQ(std::string(out.depthTexture->GetName()), "Deferred Depth");
            EXPECT_EQ(out.depthTexture->GetColorFormat(), kRTFormatDepthTexture);
            EXPECT_EQ(loop.GetTempTexture(5), out.depthTexture);
        }
    }
}

// "Camera DepthNormals" (slot 4): cleared to the encoded far plane
// (0.5, 0.5, 1, 1), then one full-target pass of the combine shader, and
// bound as the global depth-normals texture.
TEST_F(DeferredLights, TheDepthNormalsTextureCombinesOverTheEncodedFarPlane)
{
    auto* mapper = static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    Track(*mapper);
    ScopedManagerSlot mapperSlot(kScriptMapperSlot, mapper);
    mapper->AddShader(*material->GetShader(), "Hidden/Internal-CombineDepthNormals");
    CameraFrame frame(*camera);
    RenderLoop& loop = camera->GetRenderLoop();
    RenderTexture* texture = CombineDepthNormalsTexture(loop);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string(texture->GetName()), "Camera DepthNormals");
    EXPECT_EQ(loop.GetTempTexture(4), texture);
    ASSERT_EQ(device.clearColors.size(), 1u);
    EXPECT_EQ(device.clears[0], 1u);
    EXPECT_EQ(device.clearColors[0], (std::array<float, 4>{0.5f, 0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(device.draws.size(), 1u);
    const Quillform::PropertySheet& global = *GetGlobalShaderState().properties;
    const int bound = global.FindTexture(FastPropertyName::GetOrCreateIndex("_CameraDepthNormalsTexture"));
    EXPECT_GE(bound, 0);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    DestroyDeferredShadingMaterials();
}

// Two objects of one material through the light pre-pass of a camera that
// clears nothing, on a device of renderer type 8 (no light material here).
TEST_F(DeferredLights, ThePrePassNeverMergesDynamicallyKeepsDepthAndStencilAndDrawsBasePassDepthOnTypeEight)
{
    std::vector<std::string> log;
    StateRecordingRenderer a(log, "a", device), b(log, "b", device);
    VisibleNode nodes[2];
    nodes[0].renderer = &a;
    nodes[1].renderer = &b;
    RenderObjectData record = PrePassObjectRecord();
    record.depth = 5.0f;
    RenderObjectDataList objects = RecordsFor(nodes, record);
    CameraFrame frame(*camera);
    camera->SetClearFlags(kCameraClearNothing);
    device.SetRenderer(8);
    RenderLoop& loop = camera->GetRenderLoop();
    DeferredOutputs out;
    LightPrePassLoop(loop, objects, out);
    EXPECT_TRUE(out.leftovers.empty());
    EXPECT_TRUE(out.depthTextureProduced);
    ASSERT_NE(out.depthTexture, nullptr);
    EXPECT_EQ(std::string(out.depthTexture->GetName()), "Deferred BasePassDepth");
    EXPECT_EQ(device.depthResolves, 0);
    // Normals pass (one run, no dynamic batching), base-pass depth one by one, base pass.
    EXPECT_EQ(log, (std::vector<std::string>{"a multiple 0 0 batching 0", "a render 0", "b render 0",
                                             "a multiple 0 0 batching 0"}));
    // The normals pass writes each object's stencil bits (unlightmapped,
    // beyond a shadow distance of 0) and never the marking bit.
    ASSERT_FALSE(device.draws.empty());
    ExpectStencil(device.draws[0], kCompareAlways, kStencilReplace, kStencilKeep, 255, 239, 128 | 64 | 32);
    // The normals buffer clears its colour only; the base-pass depth clears everything.
    ASSERT_GE(device.clears.size(), 2u);
    EXPECT_EQ(device.clears[0], 1u);
    EXPECT_EQ(device.clears[1], 7u);
}

// Objects whose shaders have no deferred sub-shader all come back as
// leftovers over an empty G-buffer of a camera that clears nothing; the
// Metal device makes no depth texture here.
TEST_F(DeferredLights, DeferredShadingHandsEveryObjectWithoutADeferredSubShaderBack)
{
    auto* settings = static_cast<GraphicsSettings*>(Object::CreateByClassID(GraphicsSettings::kClassID, 0, kMemBaseObject));
    Track(*settings);
    ScopedManagerSlot settingsSlot(kGraphicsSettingsSlot, settings);
    settings->GetDeferred().m_Shader.SetInstanceID(material->GetShader()->GetInstanceID());
    Shader& shader = NewShader("Shader \"Test/ForwardOnly\" { SubShader { " +
                               Pass("Tags { \"LightMode\" = \"ForwardBase\" }") + "} }");
    Kyvex::Material* object = Kyvex::Material::CreateMaterial(shader, 0);
    Track(*object);
    std::vector<std::string> log;
    RecordingRenderer a(log, "a"), b(log, "b");
    VisibleNode nodes[2];
    nodes[0].renderer = &a;
    nodes[1].renderer = &b;
    RenderObjectData record;
    record.material = object;
    record.shader = &shader;
    record.lightmapIndices = 0xFFFFFFFF;
    RenderObjectDataList objects = RecordsFor(nodes, record);
    CameraFrame frame(*camera);
    camera->SetClearFlags(kCameraClearNothing);
    device.SetRenderer(16);
    RenderLoop& loop = camera->GetRenderLoop();
    DeferredOutputs out;
    {
        ClearLogMessageOnce();
        ConsoleCapture console;
        DeferredShadingLoop(loop, objects, out);
        EXPECT_NE(console.Text().find("Failed to create deferred reflections materials"), std::string::npos);
    }
    EXPECT_EQ(out.leftovers.size(), 2u);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(out.depthTextureProduced);
    ASSERT_NE(loop.GetTempTexture(10), nullptr);
    EXPECT_EQ(std::string(loop.GetTempTexture(13)->GetName()), "Deferred GBuffer");
    ASSERT_FALSE(device.clears.empty());
    EXPECT_EQ(device.clears[0], 1u); // colour only: depth and stencil kept
}

// The geometry pass of either deferred path (the G-buffer, the normals
// buffer) clears to black: colour only for a camera that clears nothing,
// keeping its target's depth and stencil, else colour, depth and stencil.
TEST_F(DeferredLights, TheGeometryPassKeepsDepthAndStencilOnlyForACameraThatClearsNothing)
{
    auto* settings = static_cast<GraphicsSettings*>(Object::CreateByClassID(GraphicsSettings::kClassID, 0, kMemBaseObject));
    Track(*settings);
    ScopedManagerSlot settingsSlot(kGraphicsSettingsSlot, settings);
    settings->GetDeferred().m_Shader.SetInstanceID(material->GetShader()->GetInstanceID());
    const struct
    {
        bool deferred;
        uint32_t clearFlags, cleared;
    } cases[] = {
        {true, kCameraClearNothing, 1u},  {true, kCameraClearSolidColor, 7u},  {true, kCameraClearDepthOnly, 7u},
        {false, kCameraClearNothing, 1u}, {false, kCameraClearSolidColor, 7u}, {false, kCameraClearSkybox, 7u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.deferred ? "deferred shading" : "light pre-pass") + ", clear flags " +
                     std::to_string(c.clearFlags));
        device.clears.clear();
        device.clearColors.clear();
        camera->SetClearFlags(c.clearFlags);
        RenderObjectDataList objects;
        DeferredOutputs out;
        CameraFrame frame(*camera);
        if (c.deferred)
        {
            ClearLogMessageOnce();
            ConsoleCapture console; // no reflections material here
            DeferredShadingLoop(camera->GetRenderLoop(), objects, out);
        }
        else
        {
            LightPrePassLoop(camera->GetRenderLoop(), objects, out);
        }
        ASSERT_FALSE(device.clears.empty());
        EXPECT_EQ(device.clears[0], c.cleared);
        EXPECT_EQ(device.clearColors[0], (std::array<float, 4>{0, 0, 0, 0}));
    }
    DestroyDeferredShadingMaterials();
}

// Without the deferred shader in the graphics settings the loop neither
// draws nor clears, takes no G-buffer, hands nothing back and reports no
// depth texture.
TEST_F(DeferredLights, DeferredShadingWithoutItsMaterialDrawsNothing)
{
    std::vector<std::string> log;
    RecordingRenderer a(log, "a", kRendererMesh, false);
    VisibleNode nodes[1];
    nodes[0].renderer = &a;
    RenderObjectDataList objects = ForwardCasterRecords(nodes);
    CameraFrame frame(*camera);
    camera->SetDepthTextureMode(kDepthTextureModeDepth | kDepthTextureModeDepthNormals);
    ASSERT_EQ(GetGraphicsSettings(), nullptr);
    DeferredOutputs out;
    DeferredShadingLoop(camera->GetRenderLoop(), objects, out);
    camera->SetDepthTextureMode(0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(device.clears.empty());
    EXPECT_TRUE(out.leftovers.empty());
    EXPECT_FALSE(out.depthTextureProduced);
    EXPECT_EQ(out.depthTexture, nullptr);
    EXPECT_EQ(out.depthNormalsTexture, nullptr);
    EXPECT_EQ(camera->GetRenderLoop().GetTempTexture(10), nullptr);
}

// With the light material but no light the base pass reads a 16x16 stand-in
// light buffer cleared to white (no light to take away from the surface).
TEST_F(DeferredLights, WithoutLightsThePrePassMakesASmallWhiteLightBuffer)
{
    auto* settings = static_cast<GraphicsSettings*>(Object::CreateByClassID(GraphicsSettings::kClassID, 0, kMemBaseObject));
    Track(*settings);
    ScopedManagerSlot settingsSlot(kGraphicsSettingsSlot, settings);
    settings->GetLegacyDeferred().m_Shader.SetInstanceID(material->GetShader()->GetInstanceID());
    CameraFrame frame(*camera);
    RenderObjectDataList objects;
    DeferredOutputs out;
    LightPrePassLoop(camera->GetRenderLoop(), objects, out);
    const RenderTexture* buffer = camera->GetRenderLoop().GetTempTexture(8);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(buffer->GetName()), "Fake Light Buffer");
    EXPECT_EQ(buffer->GetWidth(), 16);
    EXPECT_EQ(buffer->GetHeight(), 16);
    ASSERT_GE(device.clearColors.size(), 2u);
    EXPECT_EQ(device.clears[1], 1u);
    EXPECT_EQ(device.clearColors[1], (std::array<float, 4>{1, 1, 1, 1}));
    DestroyLightPrePassMaterial();
}

// A light pre-pass camera asking for a depth texture: on Metal (16), where
// the loop makes none, the camera draws its own depth pass (a clear to
// white first); on types 8 and 11 the loop makes it and the camera does not.
TEST_F(DeferredLights, OnMetalAPrePassCameraDrawsItsOwnDepthTexture)
{
    GpuCaps& caps = GetGpuCaps();
    const bool saved[4] = {caps.supportsLegacyDeferred, caps.hasRenderToTexture, caps.hasNativeDepthTexture,
                           caps.supportsRenderTextureFormat[kRTFormatDepthTexture]};
    caps.supportsLegacyDeferred = caps.hasRenderToTexture = caps.hasNativeDepthTexture = true;
    caps.supportsRenderTextureFormat[kRTFormatDepthTexture] = true;
    camera->SetRenderingPath(2);
    camera->SetDepthTextureMode(kDepthTextureModeDepth);
    const struct
    {
        int renderer;
        bool ownPass;
    } cases[] = {{16, true}, {11, false}, {8, false}};
    for (const auto& c : cases)
    {
        device.SetRenderer(c.renderer);
        ASSERT_EQ(camera->CalculateRenderingPath(), 2);
        CameraFrame frame(*camera);
        CullResults cull;
        device.clears.clear();
        device.clearColors.clear();
        camera->RenderDepthTextures(cull, GetGlobalShaderState());
        camera->ReleaseDepthTextures();
        EXPECT_EQ(device.clears.size(), c.ownPass ? 1u : 0u) << c.renderer;
        if (!device.clears.empty())
        {
            EXPECT_EQ(device.clearColors[0], (std::array<float, 4>{1, 1, 1, 1})) << c.renderer;
        }
    }
    camera->SetDepthTextureMode(0);
    caps.supportsLegacyDeferred = saved[0];
    caps.hasRenderToTexture = saved[1];
    caps.hasNativeDepthTexture = saved[2];
    caps.supportsRenderTextureFormat[kRTFormatDepthTexture] = saved[3];
}

// A shadow-map service that keeps the receiver bounds each light's shadow
// map is asked for, and starts no job.
class BoundsRecordingShadowService : public ShadowMapService
{
public:
    std::vector<MinMaxAABB> bounds;
    ShadowMapJobHeader* BeginShadowMap(CullResults&, const CulledLight&, const MinMaxAABB& receivers) override
    {
        bounds.push_back(receivers);
        return nullptr;
    }
    bool RenderShadowMap(ShadowMapJobHeader&, CachedShadowMap&) override { return false; }
    RenderTexture* CollectScreenSpaceShadows(const CulledLight&, const CachedShadowMap&) override { return nullptr; }
    void SetCascadeShaderState(const CachedShadowMap&) override {}
    void ReleaseJob(ShadowMapJobHeader*) override {}
    bool SupportsScreenSpaceShadows() const override { return false; }
};

// A quality level with shadows out to 10 units, `sun` (a culled directional
// light) given hard shadows, cull results holding it, and a bounds-recording
// shadow-map service, for one scope.
struct ShadowedSunScene
{
    explicit ShadowedSunScene(CulledLight& sun)
    {
        QualitySetting level;
        level.shadows = 1;
        level.shadowDistance = 10.0f;
        quality.SetLevels({level}, 0);
        ShadowSettings shadows;
        shadows.type = 1;
        const_cast<Light*>(sun.light)->SetShadows(shadows);
        sun.shadowRelevant = true;
        cull.lights.lights.push_back(sun);
        SetShadowMapService(&service);
    }
    ~ShadowedSunScene() { SetShadowMapService(savedService); }
    ShadowedSunScene(const ShadowedSunScene&) = delete;
    ShadowedSunScene& operator=(const ShadowedSunScene&) = delete;

    QualitySettings quality{kMemBaseObject, kCreateObjectDefault};
    ScopedManagerSlot qualitySlot{kQualitySettingsSlot, &quality};
    BoundsRecordingShadowService service;
    ShadowMapService* savedService = GetShadowMapService();
    CullResults cull;
};

// A forward-only renderer that may refuse shadows.
class ShadowRecordingRenderer : public RecordingRenderer
{
public:
    ShadowRecordingRenderer(std::vector<std::string>& log, const char* name, bool receives)
        : RecordingRenderer(log, name, kRendererMesh, false)
    {
        m_ReceiveShadows = receives;
    }
};

// Two shadow receivers, 5 and 50 units ahead, with a shadow distance of 10:
// the light pre-pass's normals pass marks the far one beyond the shadow
// distance (bit 5), and the shadowed light's map is fitted to the near one
// alone, grown by 0.01. Deferred shading does the same with the receivers
// it hands back to the forward loop (no deferred pass is built here, so
// every object is a leftover there).
TEST_F(DeferredLights, AnObjectBeyondTheShadowDistanceIsNoShadowReceiver)
{
    ShadowedSunScene scene(NewCulledLight(kLightDirectional, 1.0f, true, true));
    BoundsRecordingShadowService& service = scene.service;
    CullResults& cull = scene.cull;
    auto* settings = static_cast<GraphicsSettings*>(Object::CreateByClassID(GraphicsSettings::kClassID, 0, kMemBaseObject));
    Track(*settings);
    ScopedManagerSlot settingsSlot(kGraphicsSettingsSlot, settings);
    settings->GetDeferred().m_Shader.SetInstanceID(material->GetShader()->GetInstanceID());

    const struct
    {
        const char* loop;
        RenderObjectData record;
        bool leftovers;
        std::function<void(RenderLoop&, RenderObjectDataList&, DeferredOutputs&)> render;
    } cases[] = {
        {"light pre-pass", PrePassObjectRecord(), false,
         [](RenderLoop& loop, RenderObjectDataList& objects, DeferredOutputs& out) { LightPrePassLoop(loop, objects, out); }},
        {"deferred shading",
         OpaqueRecordOf("Shader \"Test/ForwardCaster\" { SubShader { " + Pass("Tags { \"LightMode\" = \"ForwardBase\" }") +
                        Pass("Tags { \"LightMode\" = \"ShadowCaster\" }") + "} }"),
         true,
         [](RenderLoop& loop, RenderObjectDataList& objects, DeferredOutputs& out) {
             ClearLogMessageOnce();
             ConsoleCapture console; // no reflections material here
             DeferredShadingLoop(loop, objects, out);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.loop);
        device.draws.clear();
        service.bounds.clear();
        std::vector<std::string> log;
        StateRecordingRenderer near(log, "near", device), far(log, "far", device);
        VisibleNode nodes[2];
        nodes[0].renderer = &near;
        nodes[1].renderer = &far;
        RenderObjectDataList objects = RecordsFor(nodes, c.record);
        for (int i = 0; i < 2; ++i)
        {
            const float ahead = i == 0 ? 5.0f : 50.0f;
            nodes[i].transformInfo.worldAABB = AABB(Vector3f(0, 0, ahead), Vector3f(1, 1, 1));
            objects[size_t(i)].depth = ahead;
            objects[size_t(i)].distance = -ahead * ahead;
        }
        {
            CameraFrame frame(*camera);
            camera->GetRenderLoop().SetCullResults(&cull);
            DeferredOutputs out;
            c.render(camera->GetRenderLoop(), objects, out);
            camera->GetRenderLoop().SetCullResults(nullptr);
            EXPECT_EQ(out.leftovers.size(), c.leftovers ? 2u : 0u);
        }
        if (!c.leftovers)
        {
            ASSERT_GE(device.draws.size(), 2u);
            EXPECT_EQ(device.draws[0].reference, 128 | 64);
            EXPECT_EQ(device.draws[1].reference, 128 | 64 | 32);
        }
        ASSERT_EQ(service.bounds.size(), 1u);
        const MinMaxAABB& fitted = service.bounds[0];
        EXPECT_NEAR(fitted.m_Min.z, 3.99f, 1e-4f);
        EXPECT_NEAR(fitted.m_Max.z, 6.01f, 1e-4f);
        EXPECT_NEAR(fitted.m_Max.x, 1.01f, 1e-4f);
    }
    DestroyDeferredShadingMaterials();
}

// Shadow receivers ahead of the camera in the forward loop: an opaque call
// fits the shadowed sun's map to them; a transparent call starts no shadow
// map at all, however many receivers it draws.
TEST_F(DeferredLights, OnlyTheForwardLoopsOpaqueCallsStartShadowMaps)
{
    ShadowedSunScene scene(NewCulledLight(kLightDirectional, 1.0f, true, true));
    scene.cull.lights.hasMainLight = true; // the sun lights every object
    std::vector<std::string> log;
    ShadowRecordingRenderer receiver(log, "receiver", true);
    VisibleNode nodes[1];
    nodes[0].renderer = &receiver;
    nodes[0].transformInfo.worldAABB = AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    for (const bool opaque : {true, false})
    {
        scene.service.bounds.clear();
        log.clear();
        RenderObjectDataList objects = ForwardCasterRecords(nodes);
        objects[0].queue = opaque ? 2000 : 3000;
        objects[0].depth = 5.0f;
        CameraFrame frame(*camera);
        camera->GetRenderLoop().SetCullResults(&scene.cull);
        ForwardRenderLoop(camera->GetRenderLoop(), objects, opaque, false, opaque);
        camera->GetRenderLoop().SetCullResults(nullptr);
        EXPECT_EQ(log, (std::vector<std::string>{"receiver render 0"})) << opaque;
        EXPECT_EQ(scene.service.bounds.size(), opaque ? 1u : 0u) << opaque;
    }
}


// An object whose shader has neither a forward nor a vertex-lit sub-shader
// gets no pass in the forward loop, yet keeps its place in the list: the
// objects after it draw as themselves.
TEST_F(DeferredLights, AnObjectTheForwardLoopCannotDrawKeepsItsPlace)
{
    std::vector<std::string> log;
    RecordingRenderer skipped(log, "skipped", kRendererMesh, false), drawn(log, "drawn", kRendererMesh, false);
    VisibleNode nodes[2];
    nodes[0].renderer = &skipped;
    nodes[1].renderer = &drawn;
    RenderObjectDataList objects = ForwardCasterRecords(nodes);
    const RenderObjectData prePassOnly = PrePassObjectRecord();
    objects[0].material = prePassOnly.material;
    objects[0].shader = prePassOnly.shader;
    CullResults cull;
    CameraFrame frame(*camera);
    camera->GetRenderLoop().SetCullResults(&cull);
    ForwardRenderLoop(camera->GetRenderLoop(), objects, true, false, true);
    camera->GetRenderLoop().SetCullResults(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"drawn render 0"}));
}

// Two objects of one key in the forward loop: one run in an ordinary call;
// in the call for the deferred paths' leftovers one draw each, unless they
// are statically batched, which still merge.
TEST_F(DeferredLights, LeftoversOfOneKeyDrawOneByOneUnlessStaticallyBatched)
{
    std::vector<std::string> log;
    RecordingRenderer a(log, "a"), b(log, "b");
    VisibleNode nodes[2];
    nodes[0].renderer = &a;
    nodes[1].renderer = &b;
    const struct
    {
        bool leftovers;
        int32_t staticBatch;
        size_t draws;
    } cases[] = {{false, 0, 1}, {true, 0, 2}, {true, 1, 1}};
    for (const auto& c : cases)
    {
        log.clear();
        RenderObjectDataList objects = ForwardCasterRecords(nodes);
        objects[1].subMeshIndex = 1;
        for (RenderObjectData& object : objects)
            object.staticBatchIndex = c.staticBatch;
        CullResults cull;
        CameraFrame frame(*camera);
        camera->GetRenderLoop().SetCullResults(&cull);
        ForwardRenderLoop(camera->GetRenderLoop(), objects, true, c.leftovers, !c.leftovers);
        camera->GetRenderLoop().SetCullResults(nullptr);
        EXPECT_EQ(log.size(), c.draws) << c.leftovers << " " << c.staticBatch;
        if (c.draws == 1)
        {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log[0].rfind("a multiple 0 1 batching", 0), 0u) << log[0];
        }
        else
        {
            EXPECT_EQ(log, (std::vector<std::string>{"a render 0", "b render 1"}));
        }
    }
}

// The light pre-pass makes its own depth texture on renderer types 8
// (base-pass depth) and 11 (resolved), never on Metal (16).
TEST_F(DeferredLights, ThePrePassMakesNoDepthTextureOnMetal)
{
    std::vector<std::string> log;
    ShadowRecordingRenderer receiver(log, "receiver", true);
    VisibleNode nodes[1];
    nodes[0].renderer = &receiver;
    const struct
    {
        int renderer;
        bool produced;
    } cases[] = {{16, false}, {8, true}, {11, true}};
    const RenderObjectDataList records = ForwardCasterRecords(nodes);
    for (const auto& c : cases)
    {
        RenderObjectDataList objects = records;
        CameraFrame frame(*camera);
        device.SetRenderer(c.renderer);
        DeferredOutputs out;
        LightPrePassLoop(camera->GetRenderLoop(), objects, out);
        EXPECT_EQ(out.depthTextureProduced, c.produced) << c.renderer;
        EXPECT_EQ(out.depthTexture != nullptr, c.produced) << c.renderer;
    }
}


// The depth of the objects the forward loop draws later: with the camera
// asking for a depth texture every leftover is in it, receiver or not;
// without, only the shadow receivers (when the device samples depth and the
// leftovers are drawn at all); without a depth request or a shadowed sun
// the deferred loop draws no leftover depth.
TEST_F(DeferredLights, LeftoversReachTheDepthBufferWhenTheCameraAsksForDepth)
{
    auto* settings = static_cast<GraphicsSettings*>(Object::CreateByClassID(GraphicsSettings::kClassID, 0, kMemBaseObject));
    Track(*settings);
    ScopedManagerSlot settingsSlot(kGraphicsSettingsSlot, settings);
    settings->GetDeferred().m_Shader.SetInstanceID(material->GetShader()->GetInstanceID());
    std::vector<std::string> log;
    ShadowRecordingRenderer receiver(log, "receiver", true), other(log, "other", false);
    VisibleNode nodes[2];
    nodes[0].renderer = &receiver;
    nodes[1].renderer = &other;
    const RenderObjectDataList objects = ForwardCasterRecords(nodes);
    CameraFrame frame(*camera);
    const bool savedNative = GetGpuCaps().hasNativeDepthTexture;
    GetGpuCaps().hasNativeDepthTexture = true;
    RenderLoop& loop = camera->GetRenderLoop();

    RenderLeftoverDepth(objects, CameraTargetSurfaces(), false);
    EXPECT_EQ(log, (std::vector<std::string>{"receiver render 0"}));

    const struct
    {
        uint32_t mode;
        std::vector<std::string> drawn;
    } cases[] = {
        {kDepthTextureModeDepth, {"receiver render 0", "other render 0"}},
        {0, {}},
    };
    for (const auto& c : cases)
    {
        log.clear();
        camera->SetDepthTextureMode(c.mode);
        RenderObjectDataList input = objects;
        DeferredOutputs out;
        {
            ClearLogMessageOnce();
            ConsoleCapture console; // no reflections material here
            DeferredShadingLoop(loop, input, out);
        }
        EXPECT_EQ(out.leftovers.size(), 2u) << c.mode;
        std::sort(log.begin(), log.end(), std::greater<>());
        EXPECT_EQ(log, c.drawn) << c.mode;
        loop.ReleaseTempTextures();
    }
    camera->SetDepthTextureMode(0);
    GetGpuCaps().hasNativeDepthTexture = savedNative;
}

// The light pre-pass on renderer type 11 resolves the camera depth only
// after the leftovers' depth is drawn, so the depth texture holds them.
TEST_F(DeferredLights, ThePrePassResolvesItsDepthTextureAfterTheLeftoversDepth)
{
    std::vector<std::string> log;
    ShadowRecordingRenderer receiver(log, "receiver", true), other(log, "other", false);
    VisibleNode nodes[2];
    nodes[0].renderer = &receiver;
    nodes[1].renderer = &other;
    RenderObjectDataList objects = ForwardCasterRecords(nodes);
    CameraFrame frame(*camera);
    const bool savedNative = GetGpuCaps().hasNativeDepthTexture;
    GetGpuCaps().hasNativeDepthTexture = true;
    camera->SetDepthTextureMode(kDepthTextureModeDepth);
    device.resolveLog = &log;
    DeferredOutputs out;
    LightPrePassLoop(camera->GetRenderLoop(), objects, out);
    device.resolveLog = nullptr;
    camera->SetDepthTextureMode(0);
    GetGpuCaps().hasNativeDepthTexture = savedNative;
    EXPECT_EQ(out.leftovers.size(), 2u);
    EXPECT_TRUE(out.depthTextureProduced);
    EXPECT_EQ(log, (std::vector<std::string>{"receiver render 0", "other render 0", "resolve depth"}));
}

// Adding a list to a deferred path's depth texture: drawn for the
// transparent-stage call when the camera asks for depth, never for the
// leftovers (whose depth the loop drew already) and never without a texture.
TEST_F(DeferredLights, ListsReachTheDeferredDepthTextureOnlyOutsideTheLeftoverCall)
{
    Shader& shader = NewShader("Shader \"Test/ForwardCaster\" { SubShader { " +
                               Pass("Tags { \"LightMode\" = \"ForwardBase\" }") +
                               Pass("Tags { \"LightMode\" = \"ShadowCaster\" }") + "} }");
    Kyvex::Material* object = Kyvex::Material::CreateMaterial(shader, 0);
    Track(*object);
    std::vector<std::string> log;
    RecordingRenderer a(log, "a", kRendererMesh, false), b(log, "b", kRendererMesh, false);
    VisibleNode nodes[2];
    nodes[0].renderer = &a;
    nodes[1].renderer = &b;
    RenderObjectData record;
    record.material = object;
    record.shader = &shader;
    RenderObjectDataList objects = RecordsFor(nodes, record);
    CameraFrame frame(*camera);
    const bool savedNative = GetGpuCaps().hasNativeDepthTexture;
    GetGpuCaps().hasNativeDepthTexture = true;
    camera->SetDepthTextureMode(kDepthTextureModeDepth);
    RenderTexture* depth = GetRenderTexturePool()->GetTempBuffer(-1, -1, 2, kRTFormatDepthTexture, 0, 0, 1);
    ASSERT_NE(depth, nullptr);
    const struct
    {
        bool withTexture, leftoverCall;
        size_t drawn;
    } cases[] = {{true, false, 2}, {true, true, 0}, {false, false, 0}};
    for (const auto& c : cases)
    {
        log.clear();
        DeferredOutputs textures;
        textures.depthTexture = c.withTexture ? depth : nullptr;
        textures.depthTextureProduced = true;
        AddLeftoversToDepthTextures(*camera, textures, objects, nullptr, -1, c.leftoverCall, GetGlobalShaderState());
        EXPECT_EQ(log.size(), c.drawn) << c.withTexture << c.leftoverCall;
    }
    GetRenderTexturePool()->ReleaseTempBuffer(depth);
    camera->SetDepthTextureMode(0);
    GetGpuCaps().hasNativeDepthTexture = savedNative;
}

// A deferred target that cannot be made (no temporary pool here) is none,
// with the format named in the log.
TEST_F(DeferredLights, ATargetThatCannotBeMadeLogsItsFormat)
{
    ASSERT_EQ(GetRenderTexturePool(), nullptr);
    ClearLogMessageOnce();
    ConsoleCapture console;
    EXPECT_EQ(TakeDeferredTarget(2, 0, "Deferred GBuffer"), nullptr);
    EXPECT_NE(console.Text().find("Failed to create RenderTexture with format 2"), std::string::npos) << console.Text();
}

// The deferred orders, key by key: each case's first object sorts before
// its second, which differs from it in that key alone.
TEST_F(DeferredLights, GBufferOrderComparesItsKeysInTurn)
{
    Kyvex::Material* other = Kyvex::Material::CreateMaterial(*material->GetShader(), 0);
    Track(*other);
    Kyvex::Material* lower = material->GetInstanceID() < other->GetInstanceID() ? material : other;
    Kyvex::Material* higher = lower == material ? other : material;
    RenderObjectData base;
    base.material = lower;
    base.queue = 2000;
    base.lightmapIndices = 0xFFFFFFFF;
    base.distance = -4.0f;
    struct Case
    {
        const char* key;
        std::function<void(RenderObjectData& first, RenderObjectData& second)> differ;
        bool coarse = false, canvas = false;
    };
    const Case cases[] = {
        {"sorting key, unsigned", [](auto& a, auto& b) { a.sortingKey = 1, b.sortingKey = 0x80000000u; }},
        {"queue before distance", [](auto& a, auto& b) { a.queue = 1000, a.distance = -90.0f, b.queue = 2000; }},
        {"coarse distance before lightmaps",
         [](auto& a, auto& b) { a.distance = -1.0f, a.lightmapIndices = 9, b.distance = -64.0f, b.lightmapIndices = 1; },
         true},
        {"lightmaps without coarse distance",
         [](auto& a, auto& b) { a.distance = -64.0f, a.lightmapIndices = 1, b.distance = -1.0f, b.lightmapIndices = 9; }},
        {"static batch descending", [](auto& a, auto& b) { a.staticBatchIndex = 5, b.staticBatchIndex = 2; }},
        {"material instance ID", [&](auto& a, auto& b) { a.material = lower, b.material = higher; }},
        {"nearer first", [](auto& a, auto& b) { a.distance = -1.0f, b.distance = -9.0f; }},
        {"canvas depth descending in the pre-pass", [](auto& a, auto& b) { a.canvasDepth = 7, b.canvasDepth = 3; },
         false, true},
    };
    for (const Case& c : cases)
    {
        RenderObjectData first = base, second = base;
        c.differ(first, second);
        const GBufferOrder order{c.coarse, c.canvas};
        EXPECT_TRUE(order(first, second)) << c.key;
        EXPECT_FALSE(order(second, first)) << c.key;
    }
    RenderObjectData a = base, b = base;
    a.canvasDepth = 7;
    const GBufferOrder deferred{false, false};
    EXPECT_FALSE(deferred(a, b) || deferred(b, a)) << "deferred shading ignores canvas depth";
}

TEST(DeferredStencil, GeometryReferences)
{
    const LayerStencilMap layers = BuildLayerStencilMap((1u << 2) | (1u << 4) | (1u << 6) | (1u << 8) | (1u << 10));
    struct Case
    {
        bool lightmapped, within;
        int layer;
        uint32_t reference;
    };
    for (const Case c : {Case{true, true, 0, 128}, Case{false, true, 0, 192}, Case{true, false, 0, 160},
                         Case{false, false, 0, 224}, Case{true, true, 2, 136}, Case{false, true, 8, 193},
                         Case{true, true, 10, 128}})
        EXPECT_EQ(GeometryStencilReference(c.lightmapped, c.within, c.layer, layers), c.reference)
            << c.lightmapped << c.within << " layer " << c.layer;
    EXPECT_EQ(kGeometryStencilWriteMask, 239);
}
} // namespace
