// The Camera bindings over real cameras and the render manager, driven from
// script code (CameraBindingScripts.cs). The suite registers after the
// MonoBehaviour suite: the fixture registers the engine's message callbacks
// only in the first suite that runs, and that one's tests rely on them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/GUILayer/GUIElement.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
class SceneCameraBindingsTest : public MonoBehaviourTest
{
};

// 2D physics that answers every picking ray with one game object and
// keeps the mask it was asked with.
struct Picking2DPhysics : IPhysics2D
{
    Kyvex::GameObject* hit = nullptr;
    std::vector<uint32_t> masks;
    std::vector<float> directionLengths;

    Kyvex::GameObject* PickGameObject(const Ray& ray, float, uint32_t mask) override
    {
        masks.push_back(mask);
        directionLengths.push_back(Magnitude(ray.direction));
        return hit;
    }
};

TEST_F(SceneCameraBindingsTest, RegistersEveryCameraMember)
{
    // The managed class's members plus the rendering-path getter it reads.
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Camera::"), 55u);
}

// Camera.hdr is the value the camera renders with: the quality level's
// anti-aliasing turns it off on the forward path, a device without the
// HDR render-texture format turns it off everywhere.
TEST_F(SceneCameraBindingsTest, HdrReadsWhatTheCameraRendersWith)
{
    TestGfxDevice device;
    SetGfxDevice(&device);
    GpuCaps& caps = GetGpuCaps();
    const int format = device.GetDefaultHDRRenderTextureFormat();
    const bool savedFormat = caps.supportsRenderTextureFormat[format];
    QualitySettings quality(kMemBaseObject, kCreateObjectDefault);
    Object* savedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
    GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
    struct Case
    {
        bool formatSupported;
        int antiAliasing;
        const char* expected;
    };
    for (const Case& c : {Case{true, 0, "off False forward True vertex-lit True"},
                          Case{true, 4, "off False forward False vertex-lit False"},
                          Case{false, 0, "off False forward False vertex-lit False"}})
    {
        caps.supportsRenderTextureFormat[format] = c.formatSupported;
        QualitySetting level;
        level.antiAliasing = c.antiAliasing;
        quality.SetLevels({level}, 0);
        EXPECT_EQ(CallStaticForString("CameraCalls", "Hdr"), c.expected) << c.antiAliasing << c.formatSupported;
    }
    GetManagerContext().SetManager(kQualitySettingsSlot, savedQuality);
    caps.supportsRenderTextureFormat[format] = savedFormat;
    SetGfxDevice(nullptr);
}

TEST_F(SceneCameraBindingsTest, PixelRectAndViewportFollowTheTargetSize)
{
    constexpr uint16_t kMainCameraTag = 5;
    Kyvex::GameObject& gameObject = NewGameObject(true);
    AddComponentsByName(gameObject, "Camera", nullptr);
    gameObject.SetTag(kMainCameraTag);
    gameObject.QueryComponent<Camera>()->SetTargetSurfaceSize(200, 100);
    EXPECT_EQ(CallStaticForString("CameraCalls", "Pixels"), "50,100 size 100x100 viewport 0.5,0.5,7");
}

TEST_F(SceneCameraBindingsTest, GUILayerHitTestReturnsTheElementUnderTheScreenPoint)
{
    constexpr uint16_t kMainCameraTag = 5;
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.GUILayer::"), 1u);
    Kyvex::GameObject& cameraObject = NewGameObject(true);
    AddComponentsByName(cameraObject, "Camera", "GUILayer", nullptr);
    cameraObject.SetTag(kMainCameraTag);
    cameraObject.QueryComponent<Camera>()->SetTargetSurfaceSize(100, 100);
    Kyvex::GameObject& element = NewGameObject(true);
    element.SetName("Panel");
    AddComponentsByName(element, "GUITexture", nullptr);
    static_cast<Transform*>(element.QueryTransform())->SetPosition(Vector3f(0.5f, 0.5f, 0));
    // Registrations take effect at the layer's next render.
    GetGUIElementRegistry()->ApplyPending();
    EXPECT_EQ(CallStaticForString("CameraCalls", "GUIHit"), "Panel null");
}

TEST_F(SceneCameraBindingsTest, ClearSettingsMatricesAndObliqueProjections)
{
    // Explicit matrices read back; the oblique near plane of z = 0 through an
    // identity projection; a plane that leaves nothing to divide by keeps it.
    EXPECT_EQ(CallStaticForString("CameraCalls", "Settings2"),
              "3 1 0.75 view 5 proj 5 hdr False oblique 0,0,2,-1 zero 0,0,1,0 kept 1");
}

TEST_F(SceneCameraBindingsTest, PickingRaysUseTheCameraMasksAndSkipDegenerateRays)
{
    Picking2DPhysics physics2D;
    Kyvex::GameObject& flat = NewGameObject(true);
    flat.SetName("Flat");
    physics2D.hit = &flat;
    EXPECT_EQ(CallStaticForString("CameraCalls", "Picks"), "null null null null null");  // no physics
    // In front of the camera: an "Ignore Raycast" box, a box on a layer the
    // camera does not draw, then the target on its rigid body's child.
    PhysicsWorld world(*this);
    const struct
    {
        const char* name;
        float z;
        unsigned layer;
    } boxes[] = {{"Ignored", 2, 2}, {"Undrawn", 3, 9}, {"Part", 5, 0}};
    Kyvex::GameObject& body = NewPlacedGameObject("Target");
    AddComponentsByName(body, "Rigidbody", nullptr);
    body.QueryComponent<Rigidbody>()->SetUseGravity(false);
    for (const auto& box : boxes)
    {
        Kyvex::GameObject& gameObject = NewPlacedGameObject(box.name, box.layer == 0 ? &body : nullptr);
        gameObject.SetLayer(box.layer);
        static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(Vector3f(0, 0, box.z));
        AddComponentsByName(gameObject, "BoxCollider", nullptr);
    }
    SetIPhysics2D(&physics2D);
    const std::string picks = CallStaticForString("CameraCalls", "Picks");
    SetIPhysics2D(nullptr);
    EXPECT_EQ(picks, "null null Target null Flat");
    // Culling mask 0xFF with every event layer, "Ignore Raycast" cleared.
    EXPECT_THAT(physics2D.masks, ::testing::ElementsAre(0xFBu));
    EXPECT_THAT(physics2D.directionLengths, ::testing::Each(::testing::FloatEq(1.0f)));
}

// The manual render's drawing is checked on a device (the water and image
// effects' case tables); without one, a script's render of a disabled
// camera draws nothing, takes no frame path and leaves no current camera.
TEST_F(SceneCameraBindingsTest, ManualRendersWithoutADeviceDrawNothingAndLeaveNoCurrentCamera)
{
    static int framePathRenders;
    framePathRenders = 0;
    GetRenderManagerHooks().renderCamera = [](Camera&, CullResults&, int) { ++framePathRenders; };
    const std::string current = CallStaticForString("CameraCalls", "RenderBoth");
    GetRenderManagerHooks().renderCamera = nullptr;
    EXPECT_EQ(current, "none");
    EXPECT_EQ(framePathRenders, 0);
}

TEST_F(SceneCameraBindingsTest, LayerCullDistancesTakeThirtyTwoValues)
{
    LogCapture log;
    EXPECT_EQ(CallStaticForString("CameraCalls", "LayerCulling"), "32 10 2.5 True kept 10");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_THAT(log.Entries().front().text, ::testing::StartsWith("layerCullDistances takes one distance for each of the 32 layers."));
}

TEST_F(SceneCameraBindingsTest, CopyFromNothingOnADestroyedCameraOnlyLogs)
{
    LogCapture log;
    EXPECT_EQ(CallStaticForString("CameraCalls", "CopyFromNullOnDestroyed"),
              "logged then NullReferenceException ''");
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_THAT(log.Entries().front().text, ::testing::StartsWith("Camera to copy from must not be null"));
}

TEST_F(SceneCameraBindingsTest, SettingsCamerasAndRaisedTexts)
{
    EXPECT_EQ(CallStaticForString("CameraCalls", "Settings"),
              "45,2,1000 rect 0.5 path 3,-1 copy 45 count 2 filled 2 AB longer 2 AB-- short ArgumentException 'Passed in array to "
              "fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get the "
              "needed size.' null NullReferenceException '(null)' current none main none on plane 0,0,0");
}

TEST_F(SceneCameraBindingsTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera)
{
    constexpr uint16_t kMainCameraTag = 5;
    Kyvex::GameObject& untagged = NewGameObject(true);
    AddComponentsByName(untagged, "Camera", nullptr);
    Kyvex::GameObject& tagged = NewGameObject(true);
    tagged.SetName("Tagged");
    AddComponentsByName(tagged, "Camera", nullptr);
    EXPECT_EQ(CallStaticForString("CameraCalls", "MainName"), "none");
    tagged.SetTag(kMainCameraTag);
    EXPECT_EQ(CallStaticForString("CameraCalls", "MainName"), "Tagged");
    tagged.QueryComponent<Camera>()->SetEnabled(false);
    EXPECT_EQ(CallStaticForString("CameraCalls", "MainName"), "none");
    // A disabled tagged camera is passed over for the next tagged one.
    Kyvex::GameObject& second = NewGameObject(true);
    second.SetName("Second");
    AddComponentsByName(second, "Camera", nullptr);
    second.SetTag(kMainCameraTag);
    EXPECT_EQ(CallStaticForString("CameraCalls", "MainName"), "Second");
}

TEST_F(SceneCameraBindingsTest, ACullRaisesTheScriptsPreCullEvent)
{
    InstallCameraScriptEvents();
    CallStatic("CameraCalls", "ListenPreCull");
    Kyvex::GameObject& gameObject = NewGameObject(true);
    gameObject.SetName("Culled");
    AddComponentsByName(gameObject, "Camera", nullptr);
    CullResults results;
    gameObject.QueryComponent<Camera>()->Cull(results);
    EXPECT_TRUE(results.isValid);
    EXPECT_EQ(CallStaticForString("CameraCalls", "PreCulled"), "Culled;");
    GetRenderManagerHooks().fireOnPreCull = nullptr;
}

// A camera's render raises the scripts' pre- and post-render events through
// the hooks the scripting start-up installs.
TEST_F(SceneCameraBindingsTest, TheRenderHooksRaiseTheScriptsPreAndPostRenderEvents)
{
    InstallCameraScriptEvents();
    CallStatic("CameraCalls", "ListenRender");
    Kyvex::GameObject& gameObject = NewGameObject(true);
    gameObject.SetName("Drawn");
    AddComponentsByName(gameObject, "Camera", nullptr);
    Camera& camera = *gameObject.QueryComponent<Camera>();
    CameraRenderServices& services = GetCameraRenderServices();
    ASSERT_NE(services.fireOnPreRender, nullptr);
    ASSERT_NE(services.fireOnPostRender, nullptr);
    services.fireOnPreRender(camera);
    services.fireOnPostRender(camera);
    EXPECT_EQ(CallStaticForString("CameraCalls", "Rendered"), "pre Drawn;post Drawn;");
    services.fireOnPreRender = services.fireOnPostRender = nullptr;
    GetRenderManagerHooks().fireOnPreCull = nullptr;
}

TEST_F(SceneCameraBindingsTest, CopyFromNullLogsAndCopiesNothing)
{
    LogCapture log;
    CallStatic("CameraCalls", "CopyFromNull");
    std::vector<CapturedLog> entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_THAT(entries.front().text, ::testing::StartsWith("Camera to copy from must not be null"));
}
} // namespace
