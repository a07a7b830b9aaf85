#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Tests/CommandStreamWriter.h"
#include "Runtime/Camera/Tests/Shadows/ShadowTestSupport.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/PluginEvents.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
TEST(ShadowCasterSortKey, BitsFromTheTwoSidedFlagDownToTheDepth)
{
    const struct
    {
        bool twoSided;
        uint32_t hash, mesh;
        float depth;
        uint64_t key;
    } cases[] = {
        {false, 0, 0, 0.0f, 0},
        {true, 0, 0, 0.0f, 1ull << 63},
        {false, 0xFFFFFFFFu, 0, 0.0f, 0x7FFFFFFFull << 32},       // the hash keeps 31 bits
        {false, 0, 0x12345u, 0.0f, 0x2345ull << 16},              // the mesh 16
        {false, 0, 0, 1.0f, 16383},                               // 14 bits of depth
        {false, 0, 0, 2.0f, 16383},                               // clamped
        {false, 0, 0, -1.0f, 0},
        {false, 0, 0, 0.5f, 8191},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShadowCasterSortKey(c.twoSided, c.hash, c.mesh, c.depth), c.key)
            << c.twoSided << " " << c.hash << " " << c.mesh << " " << c.depth;
    // Nearer first within equal state.
    EXPECT_LT(ShadowCasterSortKey(false, 7, 3, 0.2f), ShadowCasterSortKey(false, 7, 3, 0.3f));
}

// The fixture's device renders to 2D and cube textures of the shadow formats.
class ShadowMapRendering : public ShadowMapJobTest
{
protected:
    void SetUp() override
    {
        ShadowMapJobTest::SetUp();
        GpuCaps& caps = GetGpuCaps();
        m_Saved = {caps.hasRenderToTexture, caps.hasRenderToCubemap, caps.maxRenderTextureSize,
                   caps.supportsRenderTextureFormat[kShadowMapFormatShadowMap],
                   caps.supportsRenderTextureFormat[kShadowMapFormatARGB32], caps.npotRenderTextureSupport};
        caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
        caps.maxRenderTextureSize = 4096;
        caps.supportsRenderTextureFormat[kShadowMapFormatShadowMap] = true;
        caps.supportsRenderTextureFormat[kShadowMapFormatARGB32] = true;
        caps.npotRenderTextureSupport = 2;
        settings.device.prefersPackedPointShadows = true;
    }
    void TearDown() override
    {
        GpuCaps& caps = GetGpuCaps();
        caps.hasRenderToTexture = m_Saved.renderToTexture;
        caps.hasRenderToCubemap = m_Saved.renderToCubemap;
        caps.maxRenderTextureSize = m_Saved.maxSize;
        caps.supportsRenderTextureFormat[kShadowMapFormatShadowMap] = m_Saved.shadowMapFormat;
        caps.supportsRenderTextureFormat[kShadowMapFormatARGB32] = m_Saved.colorFormat;
        caps.npotRenderTextureSupport = m_Saved.npot;
        ShadowMapJobTest::TearDown();
    }
    // Renders the light's prepared map inside one camera frame.
    void RenderMap(ShadowMapJobHeader& header)
    {
        CameraFrame frame(*camera);
        device.GetFrameStats().ResetFrameCounters();
        RenderTexture* map = RenderShadowMap(header, GetGlobalShaderState());
        ASSERT_NE(map, nullptr);
        EXPECT_STREQ(map->GetName(), "Shadowmap");
        EXPECT_EQ(device.GetForceCullMode(), -1);
        EXPECT_EQ(device.GetUserDepthBias(), 0.0f);
        lastViewport = device.GetViewport();
        RenderTexture::SetActive(nullptr, 0, -1, 0); // the map stays the target until the loop moves on
        GetRenderTexturePool()->ReleaseTempBuffer(map);
    }
    RectInt lastViewport; // as the map's drawing left it

private:
    struct
    {
        bool renderToTexture, renderToCubemap;
        int maxSize;
        bool shadowMapFormat, colorFormat;
        int npot;
    } m_Saved{};
};

// A two-sided caster sorts after the one-sided ones and is drawn with
// culling forced off; the mode goes back to none afterwards.
TEST_F(ShadowMapRendering, ATwoSidedCasterForcesCullingOffAndBack)
{
    AddCaster(Vector3f(0, 0, 8), casterMaterial, "near");
    AddCaster(Vector3f(0, 0, 10), casterMaterial, "both sides").SetCastShadows(2);
    AddCaster(Vector3f(0, 0, 12), casterMaterial, "far");
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kShadowTestSunRotation);
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    RenderMap(*header);
    ASSERT_EQ(drawLog.size(), 3u);
    EXPECT_EQ(drawLog[2], "both sides cull 0");
    EXPECT_EQ(drawLog[0].substr(drawLog[0].size() - 7), "cull -1");
    EXPECT_EQ(drawLog[1].substr(drawLog[1].size() - 7), "cull -1");
    EXPECT_EQ(device.GetFrameStats().GetShadowCasters(), 3u);
}

// A caster whose material changed since its hashes were computed (here a
// keyword) sorts and batches by its current hash: its own pass is set
// rather than riding on the other material's.
TEST_F(ShadowMapRendering, AChangedCasterMaterialSetsItsOwnPass)
{
    Kyvex::Material* changed = Kyvex::Material::CreateMaterial(*casterMaterial->GetShader(), 0);
    Track(*changed);
    changed->UpdateStateHashes();
    casterMaterial->UpdateStateHashes();
    ASSERT_EQ(changed->GetShadowCasterHash(), casterMaterial->GetShadowCasterHash());
    changed->EnableKeyword("TEST_CHANGED_CASTER");
    AddCaster(Vector3f(0, 0, 10), casterMaterial, "first");
    AddCaster(Vector3f(0, 0, 12), changed, "changed");
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kShadowTestSunRotation);
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    RenderMap(*header);
    EXPECT_EQ(drawLog.size(), 2u);
    EXPECT_EQ(device.GetFrameStats().GetSetPassCalls(), 2u);
    EXPECT_NE(changed->GetShadowCasterHash(), casterMaterial->GetShadowCasterHash());
}

// One cascade leaves a one-texel border of the tile at the clear value.
TEST_F(ShadowMapRendering, OneCascadeKeepsATexelBorder)
{
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kShadowTestSunRotation);
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    RenderMap(*header);
    EXPECT_EQ(lastViewport, (RectInt{1, 1, header->tileWidth - 2, header->tileHeight - 2}));
}

// A point light's caster lies on the +x side only: it is drawn into that
// face alone.
TEST_F(ShadowMapRendering, APointCasterIsDrawnOnlyIntoTheFacesItReaches)
{
    AddCaster(Vector3f(6, 3, 10), casterMaterial);
    const CulledLight& point = Cull(kLightPoint, Vector3f(0, 3, 10), Quaternionf::identity());
    HeaderPtr header(Begin(point));
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->casters.size(), 1u);
    RenderMap(*header);
    EXPECT_EQ(drawLog.size(), 1u);
    EXPECT_EQ(device.GetFrameStats().GetShadowCasters(), 1u); // the other five faces queued nothing
}

// Soft shadows without a device that collects screen-space masks draw with
// the light's plain normal bias.
TEST_F(ShadowMapRendering, SoftShadowsWithoutScreenSpaceMasksKeepThePlainNormalBias)
{
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kShadowTestSunRotation);
    ShadowSettings shadows = sun.light->GetShadows();
    shadows.type = 2;
    sun.light->SetShadows(shadows);
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    RenderMap(*header);
    const ShadowCascadeData& cascade = header->cascades[0];
    const BuiltinVector& bias = device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf("kyvex_LightShadowBias"));
    EXPECT_FLOAT_EQ(bias.z, shadows.normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY));
}

// The depth bias scales with the projection as the device draws with it:
// a device with 0..1 clip depth halves the cascade's depth scale.
TEST_F(ShadowMapRendering, TheDepthBiasFollowsTheDevicesProjection)
{
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kShadowTestSunRotation);
    device.zeroToOneClipDepth = true;
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    RenderMap(*header);
    device.zeroToOneClipDepth = false;
    Matrix4x4f drawn = header->cascades[0].projection;
    device.ToDeviceProjectionMatrix(drawn, 0, false);
    ASSERT_NE(drawn.Get(2, 2), header->cascades[0].projection.Get(2, 2));
    const BuiltinVector& bias = device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf("kyvex_LightShadowBias"));
    EXPECT_FLOAT_EQ(bias.x, -sun.light->GetShadows().bias * drawn.Get(2, 2));
}

TEST_F(ShadowMapRendering, CascadeStateAndTheSingleCascadeKeyword)
{
    Matrix4x4f worldToShadow[4];
    for (int i = 0; i < 4; ++i)
        worldToShadow[i].SetScale(Vector3f(1.0f / float(i + 1), 1.0f, 1.0f));
    const float splits[5] = {0.3f, 5.0f, 10.0f, 20.0f, 40.0f};
    const Vector4f spheres[4] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 16), Vector4f(0, 0, 0, 64),
                                 Vector4f(0, 0, 0, 100)};
    ShaderKeywordSet keywords;
    SetCascadeShaderState(device, worldToShadow, 4, splits, spheres, keywords);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const BuiltinVector& near = values.Vector(BuiltinVectorIndexOf("_LightSplitsNear"));
    const BuiltinVector& far = values.Vector(BuiltinVectorIndexOf("_LightSplitsFar"));
    const BuiltinVector& radii = values.Vector(BuiltinVectorIndexOf("kyvex_ShadowSplitSqRadii"));
    const BuiltinVector& scales = values.Vector(BuiltinVectorIndexOf("kyvex_ShadowCascadeScales"));
    EXPECT_EQ(near.x, 0.3f);
    EXPECT_EQ(near.w, 20.0f);
    EXPECT_EQ(far.x, 5.0f);
    EXPECT_EQ(far.w, 40.0f);
    EXPECT_EQ(radii.y, 16.0f);
    EXPECT_NEAR(scales.y, 2.0f, 1e-4f);
    EXPECT_NEAR(scales.w, 4.0f, 1e-4f);
    EXPECT_EQ(values.Matrix(BuiltinMatrixIndexOf("_World2Shadow2")).Get(0, 0), 1.0f / 3.0f);
    EXPECT_FALSE(keywords.IsEnabled(GetOrCreateShaderKeyword("SHADOWS_SINGLE_CASCADE")));
    SetCascadeShaderState(device, worldToShadow, 1, splits, spheres, keywords);
    EXPECT_TRUE(keywords.IsEnabled(GetOrCreateShaderKeyword("SHADOWS_SINGLE_CASCADE")));
}
} // namespace

namespace
{
// The collect shader's PCF sub-shader serves soft shadows only where they
// are available (the quality level allows them, shadow distance above 0)
// and the device's shader level is above 29.
TEST_F(ShadowMapRendering, TheCollectShaderFiltersSoftShadowsOnlyWhereAvailable)
{
    Shader& collect = NewShader("Shader \"Hidden/Internal-PrePassCollectShadows\" { SubShader { " + Pass("") +
                                "} SubShader { Tags { \"ShadowmapFilter\" = \"PCF_5x5\" } " + Pass("") + "} }");
    QualitySettings quality(kMemBaseObject, kCreateObjectDefault);
    ScopedManagerSlot slot(kQualitySettingsSlot, &quality);
    GpuCaps& caps = GetGpuCaps();
    const int savedLevel = caps.shaderLevel;
    const struct
    {
        int qualityShadows;
        float distance;
        int shaderLevel, shadowType, expected;
    } cases[] = {
        {2, 40.0f, 30, 2, 1}, // soft, available
        {2, 40.0f, 30, 1, 0}, // hard shadows
        {1, 40.0f, 30, 2, 0}, // the quality level allows hard shadows only
        {2, 0.0f, 30, 2, 0},  // no shadow distance
        {2, 40.0f, 29, 2, 0}, // shader level too low
    };
    for (const auto& c : cases)
    {
        QualitySetting level;
        level.shadows = c.qualityShadows;
        level.shadowDistance = c.distance;
        quality.SetLevels({level}, 0);
        caps.shaderLevel = c.shaderLevel;
        EXPECT_EQ(ChooseCollectSubShader(collect, c.shadowType), c.expected)
            << c.qualityShadows << " " << c.distance << " " << c.shaderLevel << " " << c.shadowType;
    }
    caps.shaderLevel = savedLevel;
}
} // namespace

namespace
{
std::vector<std::string>* g_LightEventLog = nullptr;
const StateRecordingDevice* g_LightEventDevice = nullptr;

// Notes the light event among the caster draws, with the device's clears
// and draws so far.
void LogLightEvent(int event)
{
    g_LightEventLog->push_back("event " + std::to_string(event) + " after " +
                               std::to_string(g_LightEventDevice->clears.size()) + " clears, " +
                               std::to_string(g_LightEventDevice->draws.size()) + " draws");
}

// Lights made here own event lists; MarkEvents gives each of a light's
// events a buffer that logs it.
class LightEventShadowMaps : public ShadowMapRendering
{
protected:
    void SetUp() override
    {
        InstallLightCommandBufferHooks();
        ShadowMapRendering::SetUp();
        RegisterPluginRenderEventCallback(LogLightEvent);
        g_LightEventLog = &drawLog;
        g_LightEventDevice = &device;
    }
    void TearDown() override
    {
        g_LightEventLog = nullptr;
        g_LightEventDevice = nullptr;
        ShadowMapRendering::TearDown();
    }
    static void MarkEvents(const Light& light)
    {
        CommandBufferEventLists* lists = light.GetCommandBuffers();
        ASSERT_NE(lists, nullptr);
        for (int event = 0; event < kLightEventCount; ++event)
        {
            auto* buffer = new RenderingCommandBuffer("Light event " + std::to_string(event));
            CommandStreamWriter stream;
            stream.IssuePluginEvent(reinterpret_cast<uint64_t>(&LogLightEvent), event);
            stream.WriteTo(*buffer);
            lists->AddCommandBuffer(event, buffer);
            buffer->Release();
        }
    }
};

// The culling record carries the light's lists (the camera gives their
// temporaries back after rendering); cleaning the light up empties them.
TEST_F(LightEventShadowMaps, ALightOwnsItsEventListsUntilItIsCleanedUp)
{
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kShadowTestSunRotation);
    CommandBufferEventLists* lists = sun.light->GetCommandBuffers();
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->GetEventCount(), kLightEventCount);
    EXPECT_EQ(results.shadowCasterResults[0].lightCommandBuffers, lists);
    MarkEvents(*sun.light);
    sun.light->CleanupBeforeDestroy();
    for (int event = 0; event < kLightEventCount; ++event)
        EXPECT_TRUE(lists->GetCommandBuffers(event).empty()) << event;
}

// Event 0 runs once, after the map's first clear and before any caster (a
// point light: after face 0's clear, not again for the other faces); event
// 1 after the last view. The pass context's sheet keeps the last view's
// _ShadowProjectionParams (0, near, far, 0).
TEST_F(LightEventShadowMaps, TheShadowMapRunsEventZeroBeforeItsCastersAndOneAfter)
{
    const struct
    {
        int type;
        Vector3f lightPosition, caster;
        Quaternionf rotation;
        int clears;            // one per face or view target
        float nearPlane, farPlane; // range 30; a directional light's from its cascade
    } cases[] = {
        {kLightSpot, Vector3f(0, 0, 2), Vector3f(0, 0, 10), Quaternionf::identity(), 1, 1.2f, 30.0f},
        {kLightDirectional, Vector3f(0, 10, 0), Vector3f(0, 0, 10), kShadowTestSunRotation, 1, -1.0f, -1.0f},
        {kLightPoint, Vector3f(0, 3, 10), Vector3f(6, 3, 10), Quaternionf::identity(), 6, 0.01f, 30.3f},
    };
    static const FastPropertyName projectionParams("_ShadowProjectionParams");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        AddCaster(c.caster, casterMaterial);
        const CulledLight& light = Cull(c.type, c.lightPosition, c.rotation);
        MarkEvents(*light.light);
        HeaderPtr header(Begin(light));
        ASSERT_NE(header, nullptr);
        device.clears.clear();
        drawLog.clear();
        RenderMap(*header);
        const std::vector<std::string> expected = {
            "event 0 after 1 clears, 0 draws", "caster cull -1",
            "event 1 after " + std::to_string(c.clears) + " clears, 0 draws"};
        EXPECT_EQ(drawLog, expected);
        const Quillform::PropertySheet& sheet = *GetGlobalShaderState().properties;
        ASSERT_GE(sheet.FindVector(projectionParams.index), 0);
        const float* params = sheet.GetVector(sheet.FindVector(projectionParams.index));
        const bool directional = c.type == kLightDirectional;
        EXPECT_FLOAT_EQ(params[1], directional ? header->cascades[0].orthoNear : c.nearPlane);
        EXPECT_FLOAT_EQ(params[2], directional ? header->cascades[0].orthoFar : c.farPlane);
        EXPECT_EQ(params[0], 0.0f);
        EXPECT_EQ(params[3], 0.0f);
        header.reset();
        lights.lights.clear(); // the next case culls into the same record
        renderers.clear();
        nodes.clear();
        bounds.clear();
    }
}

// The mask is a camera-sized texture cleared to (1, 0, 1, 0) and drawn with
// one quad between the light's events 2 and 3; the map goes back to the
// pool (the camera is not stereo) and the keywords turn to the screen-space
// mask.
TEST_F(LightEventShadowMaps, CollectingDrawsTheMaskAndGivesTheMapBack)
{
    auto* mapper = static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    Track(*mapper);
    ScopedManagerSlot mapperSlot(kScriptMapperSlot, mapper);
    mapper->AddShader(NewShader("Shader \"Hidden/Internal-PrePassCollectShadows\" { SubShader { " + Pass("") + "} }"),
                      "Hidden/Internal-PrePassCollectShadows");
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kShadowTestSunRotation);
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    CameraFrame frame(*camera);
    RenderTexture* map = RenderShadowMap(*header, GetGlobalShaderState());
    ASSERT_NE(map, nullptr);
    TempRenderTexturePool& pool = *GetRenderTexturePool();
    ASSERT_EQ(pool.GetTakenCount(), 1u);
    MarkEvents(*sun.light);
    device.draws.clear();
    device.clears.clear();
    device.clearColors.clear();
    drawLog.clear();
    RenderTexture* mask = CollectScreenSpaceShadows(*camera, *sun.light, map, 1, GetGlobalShaderState());
    ASSERT_NE(mask, nullptr);
    EXPECT_STREQ(mask->GetName(), "Screenspace ShadowMap");
    EXPECT_EQ(pool.GetTakenCount(), 1u); // the mask alone
    ASSERT_EQ(device.clearColors.size(), 1u);
    EXPECT_EQ(device.clearColors[0], (std::array<float, 4>{1.0f, 0.0f, 1.0f, 0.0f}));
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].indexCount, 0); // the immediate quad
    EXPECT_EQ(drawLog, (std::vector<std::string>{"event 2 after 1 clears, 0 draws", "event 3 after 1 clears, 1 draws"}));
    EXPECT_TRUE(GetGlobalShaderState().keywords.IsEnabled(GetOrCreateShaderKeyword("SHADOWS_SCREEN")));
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    pool.ReleaseTempBuffer(mask);
}
} // namespace
