// Render-object lists, forward pass choice, camera set-up values, clears,
// rendering-path fallback, stereo eyes and the OnRenderObject list, on the
// recording device.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Camera/Tests/RenderLoopTestSupport.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
// The recording device with back-buffer surfaces to draw into.
class BackBufferDevice : public TestGfxDevice
{
public:
    BackBufferDevice()
    {
        m_Color.colorSurface = true;
        m_BackBufferColor = &m_Color;
        m_BackBufferDepth = &m_Depth;
    }
    ~BackBufferDevice() override { m_BackBufferColor = m_BackBufferDepth = nullptr; }

private:
    RenderSurfaceBase m_Color, m_Depth;
};

class CameraRender : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        camera = &NewCamera("Main", 0.0f);
        camera->SetTargetSurfaceSize(256, 256);
        camera->SetNearClipPlane(1.0f);
        camera->SetFarClipPlane(100.0f);
        Get<Transform>(*camera->GetGameObject()).SetPosition(Vector3f(0, 0, -5));
        shader = &NewObject<Shader>();
    }
    void TearDown() override
    {
        CameraSceneTest::TearDown();
        for (auto id = objects.rbegin(); id != objects.rend(); ++id)
            if (Object* object = FindLoadedObject(*id))
                DeleteSingleObject(object);
        SetGfxDevice(previous);
    }
    template<class T>
    T& NewObject()
    {
        T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        objects.push_back(object.GetInstanceID());
        return object;
    }
    Kyvex::Material& NewMaterial(int queue)
    {
        auto& material = NewObject<Kyvex::Material>();
        material.SetShader(shader);
        material.SetCustomRenderQueue(queue);
        return material;
    }
    MeshRenderer& NewRenderer(const char* name, const Vector3f& position, std::initializer_list<Kyvex::Material*> slots)
    {
        Kyvex::GameObject& gameObject = NewGameObject(name, "MeshRenderer");
        Get<Transform>(gameObject).SetPosition(position);
        MeshRenderer& renderer = Get<MeshRenderer>(gameObject);
        renderer.SetMaterialCount(int(slots.size()));
        int index = 0;
        for (Kyvex::Material* material : slots)
            renderer.SetMaterialUnchecked(material != nullptr ? material->GetInstanceID() : 0, index++);
        return renderer;
    }
    void See(MeshRenderer& renderer)
    {
        VisibleNode node;
        renderer.RefreshTransformInfoIfDirty();
        node.transformInfo = renderer.GetTransformInfo();
        node.transformInfo.worldAABB = AABB(Get<Transform>(*renderer.GetGameObject()).GetPosition(), Vector3f(1, 1, 1));
        node.renderer = &renderer;
        results.visibleNodes.push_back(node);
    }
    RenderLoop& BuildLists()
    {
        RenderLoop& loop = camera->GetRenderLoop();
        loop.PrepareForCamera(false);
        BuildRenderObjectLists(loop, results);
        return loop;
    }
    const float* Vector(const char* name) { return &device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf(name)).x; }

    BackBufferDevice device;
    GfxDevice* previous = nullptr;
    Camera* camera = nullptr;
    Shader* shader = nullptr;
    CullResults results;
    std::vector<int> objects;
};

TEST_F(CameraRender, QueuesUpTo2500AreOpaqueAndAboveTransparent)
{
    struct Case
    {
        int queue;
        size_t opaque, transparent;
    };
    for (const Case c : {Case{2500, 1, 0}, Case{2501, 0, 1}, Case{1000, 1, 0}, Case{4000, 0, 1}})
    {
        results.visibleNodes.clear();
        See(NewRenderer("r", Vector3f(0, 0, 0), {&NewMaterial(c.queue)}));
        RenderLoop& loop = BuildLists();
        EXPECT_EQ(loop.GetOpaqueObjects().size(), c.opaque) << c.queue;
        EXPECT_EQ(loop.GetTransparentObjects().size(), c.transparent) << c.queue;
    }
}

TEST_F(CameraRender, ThreeSlotsGiveThreeRecordsOfOneKeyAndShadowsOnlyRenderersNone)
{
    Kyvex::Material& material = NewMaterial(2000);
    See(NewRenderer("three", Vector3f(1, 2, 3), {&material, &material, &material}));
    MeshRenderer& shadows = NewRenderer("shadows", Vector3f(0, 0, 0), {&material});
    shadows.SetCastShadows(kShadowsOnly);
    See(shadows);
    const RenderObjectDataList& opaque = BuildLists().GetOpaqueObjects();
    ASSERT_EQ(opaque.size(), 3u);
    for (uint16_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(opaque[i].materialIndex, i);
        EXPECT_EQ(opaque[i].distance, opaque[0].distance);
        EXPECT_EQ(opaque[i].depth, opaque[0].depth);
        EXPECT_EQ(opaque[i].passField, kNoSubShaderChosen);
    }
    // Squared distance from the camera at (0, 0, -5); depth along the view axis.
    EXPECT_FLOAT_EQ(opaque[0].distance, -(1.0f + 4.0f + 64.0f));
    EXPECT_FLOAT_EQ(opaque[0].depth, 8.0f);
}

// A renderer with no material slot at all draws nothing, and says so once,
// naming its game object; one with a material says nothing.
TEST_F(CameraRender, ARendererWithoutMaterialsIsSaidOnce)
{
    See(NewRenderer("Bare", Vector3f(0, 0, 0), {}));
    See(NewRenderer("Dressed", Vector3f(1, 0, 0), {&NewMaterial(2000)}));
    ConsoleCapture capture;
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(BuildLists().GetOpaqueObjects().size(), 1u);
    const std::string text = capture.Text();
    const std::string message = "The renderer of 'Bare' has no material: it draws nothing";
    EXPECT_NE(text.find(message), std::string::npos) << text;
    EXPECT_EQ(text.find(message), text.rfind(message)) << text;
    EXPECT_EQ(text.find("Dressed"), std::string::npos) << text;
}

// A material whose shader is not there is said once, naming the material
// and its game object; one with its shader says nothing.
TEST_F(CameraRender, AMaterialWithoutItsShaderIsSaidOnce)
{
    Kyvex::Material& bare = NewMaterial(2000);
    bare.SetName("Chalk");
    bare.SetShader(nullptr);
    See(NewRenderer("Block", Vector3f(0, 0, 0), {&bare}));
    See(NewRenderer("Dressed", Vector3f(1, 0, 0), {&NewMaterial(2000)}));
    ConsoleCapture capture;
    for (int frame = 0; frame < 2; ++frame)
        BuildLists();
    const std::string text = capture.Text();
    const std::string message = "The material 'Chalk' of 'Block' has no shader that was loaded";
    EXPECT_NE(text.find(message), std::string::npos) << text;
    EXPECT_EQ(text.find(message), text.rfind(message)) << text;
    EXPECT_EQ(text.find("Dressed"), std::string::npos) << text;
}

// A slot without a loaded material is said once as the renderer's, not as
// a material without its shader (the default material that stands in has
// none).
TEST_F(CameraRender, ASlotWithoutItsMaterialIsSaidOnceAsTheRenderers)
{
    See(NewRenderer("Hollow", Vector3f(0, 0, 0), {&NewMaterial(2000), nullptr}));
    ConsoleCapture capture;
    for (int frame = 0; frame < 2; ++frame)
        BuildLists();
    const std::string text = capture.Text();
    const std::string message = "The renderer of 'Hollow' has no material loaded in slot 1";
    EXPECT_NE(text.find(message), std::string::npos) << text;
    EXPECT_EQ(text.find(message), text.rfind(message)) << text;
    EXPECT_EQ(text.find("has no shader"), std::string::npos) << text;
}

// An empty slot between two of the renderer's materials still draws: its
// record takes the default material, the slots around it their own.
TEST_F(CameraRender, AnEmptySlotDrawsWithTheDefaultMaterial)
{
    Kyvex::Material& own = NewMaterial(2000);
    See(NewRenderer("Gap", Vector3f(0, 0, 0), {&own, nullptr, &own}));
    Kyvex::Material& fallback = *Kyvex::Material::GetDefaultMaterial();
    Shader* const fallbackShader = fallback.GetShader();
    fallback.SetShader(shader);
    ConsoleCapture capture; // the empty slot is reported
    const RenderObjectDataList& opaque = BuildLists().GetOpaqueObjects();
    fallback.SetShader(fallbackShader);
    ASSERT_EQ(opaque.size(), 3u);
    for (uint16_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(opaque[i].materialIndex, i);
        EXPECT_EQ(opaque[i].material, i == 1 ? &fallback : &own) << i;
    }
}

TEST_F(CameraRender, TransparencySortModeDecidesBetweenDistanceAndViewDepth)
{
    camera->SetOrthographic(true);
    See(NewRenderer("r", Vector3f(3, 0, 0), {&NewMaterial(3000)}));
    struct Case
    {
        int mode;
        float key;
    };
    for (const Case c : {Case{1, -(9.0f + 25.0f)}, Case{0, -5.0f}, Case{2, -5.0f}})
    {
        camera->SetTransparencySortMode(c.mode);
        EXPECT_FLOAT_EQ(BuildLists().GetTransparentObjects()[0].distance, c.key) << c.mode;
    }
}

TEST_F(CameraRender, ForwardPassUsability)
{
    struct Case
    {
        uint32_t mask, required;
        int type;
        bool lightmapped, rgbm, fallback, addLights, usable;
    };
    const Case cases[] = {
        {0, 0, kPassAlways, false, false, false, false, true},
        {0, 1, kPassAlways, false, false, false, false, false},  // needs soft vegetation
        {1, 1, kPassForwardBase, false, false, false, false, true},
        {0, 0, kPassForwardAdd, false, false, false, false, false}, // no additional pixel light
        {0, 0, kPassForwardAdd, false, false, false, true, true},
        {0, 0, kPassVertex, false, false, false, false, false},  // not a forward pass
        {0, 0, kPassVertex, false, false, true, false, true},
        {0, 0, kPassVertex, true, false, true, false, false},
        {0, 0, kPassVertexLM, true, false, true, false, true},
        {0, 0, kPassVertexLM, true, true, true, false, false},
        {0, 0, kPassVertexLMRGBM, true, true, true, false, true},
        {0, 0, kPassForwardBase, false, false, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForwardPassUsable(c.mask, c.required, c.type, c.lightmapped, c.rgbm, c.fallback, c.addLights),
                  c.usable)
            << c.type << " fallback " << c.fallback << " lightmapped " << c.lightmapped;
}

TEST_F(CameraRender, OpaqueEntriesSortByStateThenFrontToBackAndTransparentBackToFront)
{
    RenderObjectDataList objects;
    auto add = [&](int16_t queue, float distance, uint32_t lightmaps) {
        RenderObjectData object;
        object.queue = queue;
        object.distance = distance;
        object.lightmapIndices = lightmaps;
        objects.push_back(object);
    };
    add(2000, -9.0f, 0xFFFFFFFF);  // 0
    add(2000, -1.0f, 0xFFFFFFFF);  // 1: nearer
    add(1000, -50.0f, 0xFFFFFFFF); // 2: earlier queue
    add(2000, -4.0f, 0x00000000);  // 3: lightmapped, smaller indices
    dynamic_array<ForwardPassEntry> entries;
    for (uint32_t i = 0; i < 4; ++i)
        entries.push_back(ForwardPassEntry{nullptr, i, kForwardFirstPassBit});
    ForwardPassEntry second{nullptr, 1, 1u};
    entries.push_back(second); // a later pass of object 1 sorts after every first pass of its queue
    auto order = [&](auto less) {
        std::sort(entries.begin(), entries.end(), less);
        std::vector<uint32_t> indices;
        for (const ForwardPassEntry& e : entries)
            indices.push_back(e.objectIndex * 10 + (e.IsFirstPass() ? 0 : 1));
        return indices;
    };
    EXPECT_EQ(order(ForwardOpaqueOrder{&objects, false}), (std::vector<uint32_t>{20, 30, 10, 0, 11}));
    // Back to front inside a queue; passes of one object in pass order.
    EXPECT_EQ(order(ForwardTransparentOrder{&objects, false}), (std::vector<uint32_t>{20, 0, 30, 10, 11}));
}

TEST_F(CameraRender, ClearMasksByClearFlags)
{
    EXPECT_EQ(Camera::ClearMaskForFlags(kCameraClearSkybox), 7u);
    EXPECT_EQ(Camera::ClearMaskForFlags(kCameraClearSolidColor), 7u);
    EXPECT_EQ(Camera::ClearMaskForFlags(kCameraClearDepthOnly), 6u);
    EXPECT_EQ(Camera::ClearMaskForFlags(kCameraClearNothing), 0u);
    EXPECT_EQ(Camera::ClearMaskForFlags(9), 7u);
}

TEST_F(CameraRender, SetupWritesTheCameraValuesOfAKnownCamera)
{
    camera->SetupRenderWithFlags(GetGlobalShaderState(), 0);
    const float* z = Vector("_ZBufferParams");
    EXPECT_FLOAT_EQ(z[0], 1.0f - 100.0f);
    EXPECT_FLOAT_EQ(z[1], 100.0f);
    EXPECT_FLOAT_EQ(z[2], (1.0f - 100.0f) / 100.0f);
    EXPECT_FLOAT_EQ(z[3], 1.0f);
    const float* p = Vector("_ProjectionParams");
    EXPECT_EQ(std::vector<float>(p, p + 4), (std::vector<float>{1.0f, 1.0f, 100.0f, 0.01f}));
    const float* s = Vector("_ScreenParams");
    EXPECT_EQ(std::vector<float>(s, s + 4), (std::vector<float>{256.0f, 256.0f, 1.0f + 1.0f / 256, 1.0f + 1.0f / 256}));
    const float* position = Vector("_WorldSpaceCameraPos");
    EXPECT_EQ(position[2], -5.0f);
}

// Shaders' _Time counts from the level's load, as scripts' time since level
// load does, not from the start of play.
TEST_F(CameraRender, SetupWritesTheTimeSinceTheLevelLoaded)
{
    static double now = 0.0;
    TimeManager::SetHostClock([] { return now; });
    TimeManager time(kMemBaseObject, 0);
    time.ResetToDefaults();
    time.ResetTime(true);
    GetManagerContext().SetManager(kTimeManagerSlot, &time);
    time.Update(); // the first update keeps the clock at 0
    for (int frame = 0; frame < 50; ++frame)
    {
        now += 0.02;
        time.Update();
    }
    time.DidLoadLevel();
    for (int frame = 0; frame < 5; ++frame)
    {
        now += 0.02;
        time.Update();
    }
    camera->SetupRenderWithFlags(GetGlobalShaderState(), 0);
    const float* t = Vector("_Time");
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    TimeManager::SetHostClock(nullptr);
    ASSERT_GT(time.GetCurTime(), 0.9);
    EXPECT_FLOAT_EQ(t[1], float(time.GetTimeSinceLevelLoad()));
    EXPECT_LT(t[1], 0.2f);
}

// Grab passes ask whether the camera being rendered uses HDR, to grab into
// an HDR texture.
TEST_F(CameraRender, TheCurrentCameraTellsGrabPassesWhetherItRendersInHDR)
{
    GpuCaps& caps = GetGpuCaps();
    bool& hdrSupported = caps.supportsRenderTextureFormat[device.GetDefaultHDRRenderTextureFormat()];
    const bool savedSupport = hdrSupported;
    hdrSupported = true;
    const auto& usesHDR = GetRenderTextureCameraHooks().currentCameraHDR;
    ASSERT_TRUE(usesHDR);
    EXPECT_FALSE(usesHDR()); // no current camera
    GetRenderManager().SetCurrentCamera(camera);
    camera->SetHDR(true);
    EXPECT_TRUE(usesHDR());
    camera->SetHDR(false);
    EXPECT_FALSE(usesHDR());
    GetRenderManager().SetCurrentCamera(nullptr);
    hdrSupported = savedSupport;
}

TEST_F(CameraRender, AnOrthographicCameraWithNearAtOrBehindZeroWritesFiniteValues)
{
    camera->SetOrthographic(true);
    for (float nearPlane : {0.0f, -2.0f})
    {
        camera->SetNearClipPlane(nearPlane);
        camera->SetupRenderWithFlags(GetGlobalShaderState(), 0);
        for (const char* name : {"_ZBufferParams", "_ProjectionParams", "_ScreenParams", "kyvex_OrthoParams"})
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(std::isfinite(Vector(name)[i])) << name << " " << i << " near " << nearPlane;
    }
}

TEST_F(CameraRender, DeferredFallsBackToForwardWhenOrthographicObliqueOrUnsupported)
{
    GpuCaps& caps = GetGpuCaps();
    const bool savedDeferred = caps.supportsDeferredShading, savedTextures = caps.hasRenderToTexture;
    caps.supportsDeferredShading = caps.hasRenderToTexture = true;
    camera->SetRenderingPath(3);
    EXPECT_EQ(camera->CalculateRenderingPath(), 3);
    camera->SetOrthographic(true);
    EXPECT_EQ(camera->CalculateRenderingPath(), 1);
    camera->SetOrthographic(false);
    camera->SetProjectionMatrix(camera->CalculateObliqueMatrix(Vector4f(0.0f, 0.6f, -0.8f, -2.0f)));
    EXPECT_EQ(camera->CalculateRenderingPath(), 1);
    camera->ResetProjectionMatrix();
    caps.supportsDeferredShading = false;
    EXPECT_EQ(camera->CalculateRenderingPath(), 1);
    camera->SetRenderingPath(0);
    EXPECT_EQ(camera->CalculateRenderingPath(), 0);
    caps.supportsDeferredShading = savedDeferred;
    caps.hasRenderToTexture = savedTextures;
}

TEST_F(CameraRender, HDRWithFourTimesAntiAliasingOnForwardClearsTheHDRKeyword)
{
    GpuCaps& caps = GetGpuCaps();
    const int format = device.GetDefaultHDRRenderTextureFormat();
    const bool savedFormat = caps.supportsRenderTextureFormat[format];
    caps.supportsRenderTextureFormat[format] = true;
    QualitySettings quality(kMemBaseObject, kCreateObjectDefault);
    Object* savedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
    GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
    const int hdr = GetOrCreateShaderKeyword("KYVEX_HDR_ON");
    camera->SetHDR(true);
    camera->SetRenderingPath(1);
    for (const auto& [antiAliasing, expected] : {std::pair{0, true}, {4, false}})
    {
        QualitySetting level;
        level.antiAliasing = antiAliasing;
        quality.SetLevels({level}, 0);
        camera->SetupRenderWithFlags(GetGlobalShaderState(), 0);
        EXPECT_EQ(GetGlobalShaderState().keywords.IsEnabled(hdr), expected) << antiAliasing;
    }
    GetManagerContext().SetManager(kQualitySettingsSlot, savedQuality);
    caps.supportsRenderTextureFormat[format] = savedFormat;
    GetGlobalShaderState().keywords.Disable(hdr);
}

TEST_F(CameraRender, MultiSurfaceTargetsStayUntilTheirDisplayIsDetached)
{
    RenderSurfaceBase color, depth, other;
    const RenderSurfaceHandle colors[2] = {&color, &other};
    RenderManager& manager = GetRenderManager();
    camera->SetTargetBuffers(nullptr, 2, colors, &depth, nullptr);
    EXPECT_EQ(camera->GetTargetBufferCount(), 2);
    EXPECT_EQ(camera->GetTargetColorBuffer(1), &other);
    manager.DetachCamerasFromSurfaces(&other, nullptr);
    EXPECT_EQ(camera->GetTargetBufferCount(), 1);
    EXPECT_EQ(camera->GetTargetColorBuffer(0), nullptr); // the back buffer
    EXPECT_EQ(camera->GetTargetDepthBuffer(), nullptr);
    EXPECT_EQ(manager.GetOnscreenCameras().size(), 1u);
}

// A camera drawing into surfaces of its own takes its pixel rect, and so its
// aspect, from the first colour surface's size; the back buffer's is the
// screen's.
TEST_F(CameraRender, TargetSurfacesGiveThePixelRectTheirSize)
{
    RenderSurfaceBase color, depth;
    color.width = 64;
    color.height = 32;
    color.colorSurface = true;
    const RenderSurfaceHandle colors[1] = {&color};
    camera->SetTargetSurfaceSize(100, 100);
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    camera->SetTargetBuffers(nullptr, 1, colors, &depth, nullptr);
    EXPECT_EQ(camera->GetPixelRect(), Rectf(32, 0, 32, 32));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
    camera->SetTargetTexture(nullptr);
    EXPECT_EQ(camera->GetPixelRect(), Rectf(50, 0, 50, 100));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 0.5f);
}

// A copy renders into the same surfaces as its source.
TEST_F(CameraRender, ACopyTakesTheMultiSurfaceTarget)
{
    RenderSurfaceBase color, depth, other;
    const RenderSurfaceHandle colors[2] = {&color, &other};
    camera->SetTargetBuffers(nullptr, 2, colors, &depth, nullptr);
    Camera& copy = NewCamera("Copy", 1);
    copy.CopyFrom(camera);
    EXPECT_EQ(copy.GetTargetBufferCount(), 2);
    EXPECT_EQ(copy.GetTargetColorBuffer(0), &color);
    EXPECT_EQ(copy.GetTargetColorBuffer(1), &other);
    EXPECT_EQ(copy.GetTargetDepthBuffer(), &depth);
    camera->SetTargetTexture(nullptr);
    copy.SetTargetTexture(nullptr);
}

// A VR device that records the eyes it was asked for.
struct FakeVRDevice : IVRDevice
{
    bool IsStereoActive() override { return true; }
    void BeginCameraRender(Camera& camera) override
    {
        log.push_back("begin");
        current = &camera;
    }
    void EndCameraRender() override { log.push_back("end"); }
    void SetActiveEye(int eye) override { log.push_back("eye " + std::to_string(eye)); }
    void GetEyeMatrices(int, VREyeMatrices& matrices) override
    {
        matrices.view = current->GetWorldToCameraMatrix();
        matrices.projection = current->GetProjectionMatrix();
    }
    void EndEyeRender(int eye) override { log.push_back("done " + std::to_string(eye)); }
    Camera* current = nullptr;
    std::vector<std::string> log;
};

TEST_F(CameraRender, ADeviceWithoutStereoLeavesTheCameraSingleView)
{
    IVRDevice monoDevice;  // every answer neutral, as the null device's
    SetIVRDevice(&monoDevice);
    EXPECT_FALSE(camera->IsStereoEnabled());
    FakeVRDevice stereoDevice;
    SetIVRDevice(&stereoDevice);
    EXPECT_TRUE(camera->IsStereoEnabled());
    SetIVRDevice(nullptr);
}

TEST_F(CameraRender, TargetEyeTwoDrawsTheRightEyeOnly)
{
    FakeVRDevice vr;
    SetIVRDevice(&vr);
    camera->SetTargetEye(2);
    camera->StereoRender(kRenderFlagSetupTargetAndViewport);
    SetIVRDevice(nullptr);
    EXPECT_EQ(vr.log, (std::vector<std::string>{"begin", "eye 1", "done 1", "eye 0", "end"}));
    EXPECT_FALSE(camera->IsRenderingStereo());
}

TEST_F(CameraRender, ReplacementRendersSendNoPreAndPostRenderAndSkipOnRenderObject)
{
    static std::vector<std::string> events;
    events.clear();
    CameraRenderServices& services = GetCameraRenderServices();
    services.fireOnPreRender = [](Camera&) { events.push_back("pre"); };
    services.fireOnPostRender = [](Camera&) { events.push_back("post"); };
    services.renderGUILayer = [](Camera&) { events.push_back("gui"); };
    GetRenderManagerHooks().invokeOnRenderObject = [](int) { events.push_back("object"); };
    GetRenderManager().AddOnRenderObject(42);
    Shader& replacement = NewObject<Shader>();
    camera->RenderManual(0, &replacement, "");
    EXPECT_EQ(events, (std::vector<std::string>{}));
    camera->RenderManual(0, nullptr, "");
    EXPECT_EQ(events, (std::vector<std::string>{"pre", "post", "object", "gui"}));
    GetRenderManager().RemoveOnRenderObject(42);
    services = CameraRenderServices();
}

// A disabled camera drawn by the frame's loop draws its picture only; drawn
// on its own (a script's Camera.Render, flag 1) it also gets its flares,
// final image effects (events 18 and 19), GUI layer and event 20.
TEST_F(CameraRender, ADisabledCameraDrawsItsEffectsAndLastEventOnlyWhenRenderedOnItsOwn)
{
    static std::vector<std::string> events;
    CameraRenderServices& services = GetCameraRenderServices();
    services.renderFlares = [](Camera&) { events.push_back("flares"); };
    services.renderGUILayer = [](Camera&) { events.push_back("gui"); };
    services.executeCommandBuffers = [](Camera&, int event) {
        if (event >= 18)
            events.push_back("event " + std::to_string(event));
    };
    const std::vector<std::string> extras = {"flares", "event 18", "event 19", "gui", "event 20"};
    for (const int flags : {0, int(kRenderFlagStandalone)})
    {
        events.clear();
        CullResults results;
        camera->SetEnabled(true);
        camera->Cull(results);
        ASSERT_TRUE(results.isValid);
        camera->SetEnabled(false);
        camera->Render(results, GetGlobalShaderState(), flags);
        EXPECT_EQ(events, flags != 0 ? extras : std::vector<std::string>{}) << flags;
    }
    events.clear();
    camera->RenderManual(0, nullptr, "");
    EXPECT_EQ(events, extras);
    camera->SetEnabled(true);
    services = CameraRenderServices();
}

// An explicit render first updates the renderers, then lets the UI place its
// camera canvases and rebuild every canvas, then runs the per-camera
// callbacks with the camera.
TEST_F(CameraRender, AnExplicitRenderRunsTheCanvasHooksBeforeThePerCameraCallbacks)
{
    static std::vector<std::string> events;
    static Camera* rendered = nullptr;
    events.clear();
    // The renderer update starts by waiting for the particle jobs.
    struct RecordingParticles : IParticleSystem
    {
        void SyncJobs() override { events.push_back("renderers"); }
    } particles;
    IParticleSystem* const savedParticles = GetIParticleSystem();
    SetIParticleSystem(&particles);
    PlayerLoopHookFunction* slots = GetPlayerLoopHooks().slots;
    const PlayerLoopHookFunction saved[2] = {slots[kHookCanvasCameraPlacement], slots[kHookCanvasWillRender]};
    slots[kHookCanvasCameraPlacement] = [] { events.push_back("placement"); };
    slots[kHookCanvasWillRender] = [] { events.push_back("will render"); };
    static void (*const callback)(Camera*) = [](Camera* camera) {
        events.push_back("callback");
        rendered = camera;
    };
    GlobalCallbacks::Get().beforeManualRender.Register(callback);
    camera->RenderManual(0, nullptr, "");
    GlobalCallbacks::Get().beforeManualRender.Unregister(callback);
    slots[kHookCanvasCameraPlacement] = saved[0];
    slots[kHookCanvasWillRender] = saved[1];
    SetIParticleSystem(savedParticles);
    EXPECT_EQ(events, (std::vector<std::string>{"renderers", "placement", "will render", "callback"}));
    EXPECT_EQ(rendered, camera);
}

TEST_F(CameraRender, OnRenderObjectWalkSkipsBehavioursRemovedDuringIt)
{
    static std::vector<int> called;
    called.clear();
    RenderManager& manager = GetRenderManager();
    for (int id : {1, 2, 3})
        manager.AddOnRenderObject(id);
    GetRenderManagerHooks().invokeOnRenderObject = [](int id) {
        called.push_back(id);
        if (id == 1)
            GetRenderManager().RemoveOnRenderObject(2);
    };
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(called, (std::vector<int>{1, 3}));
    EXPECT_EQ(manager.GetOnRenderObjectList(), (std::list<int>{1, 3}));
    manager.RemoveOnRenderObject(1);
    manager.RemoveOnRenderObject(3);
}
} // namespace
