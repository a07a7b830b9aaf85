// The host's graphics start-up: device creation for the rendering API and
// the GPU version check that follows in the engine's graphics start-up.
#include "Classes/App/EngineModules.h"
#include "Classes/App/GraphicsHost.h"
#include "Classes/App/KyvexAppController.h"
#include "Classes/App/RenderPluginDelegate.h"
#include "Classes/Kyvex/DisplayManager.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Runtime/GfxDevice/HostDisplaySurfaces.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"

namespace
{
// Adds nothing to the start-up fixture; the separate name only groups these cases into a suite of
// their own.
class GraphicsHostTest : public StartupTest
{
};

// Needs neither data nor a started engine, because each of these values is refused before any
// device exists. The second expectation would catch a device left behind by a call that still
// answered false.
TEST_F(GraphicsHostTest, AnAPINoDeviceTakesCreatesNoDevice)
{
    InstallGraphicsHost();
    for (int api : {0, 4, 5})
    {
        GetHostRenderingState().api = api;
        EXPECT_FALSE(CreateGraphicsDeviceForHostAPI()) << api;
        EXPECT_FALSE(IsGfxDevice()) << api;
    }
}

// A driver that reports OpenGL ES 2.0 for an ES3 context stops the graphics
// start-up with the check's message.
TEST_F(GraphicsHostTest, AnES3DriverReportingVersion2StopsGraphicsStartUp)
{
    WriteData(MainDataDescription());
    RunWithFreshEngine([&] {
        InstallEngineModules();
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        // No application controller runs in this test, so the API number and an ES3 context are
        // put in place by hand before a device is asked for.
        HostRenderingState& host = GetHostRenderingState();
        host.api = 3;
        host.engineContext = hostos::EaglContext::create(hostos::RenderingApi::GLES3);
        {
            ConsoleCapture quiet;
            ASSERT_TRUE(CreateGraphicsDeviceForHostAPI());
        }
        EXPECT_EQ(GetGfxDevice().GetRenderer(), 11);
        GpuCapsGL& gl = GetGpuCaps().gl;
        // The caps are global, so the reported version is kept here and put back before the
        // clean-up.
        const int major = gl.majorVersion, minor = gl.minorVersion;
        // The version is lowered only after the device has come up normally, so a refusal can come
        // only from PlayerInitEngineGraphics.
        gl.majorVersion = 2;
        gl.minorVersion = 0;
        ConsoleCapture console;
        EXPECT_FALSE(PlayerInitEngineGraphics());
        EXPECT_NE(console.Text().find("PlayerInitEngineGraphics: GPU not supported; OpenGL ES 3.0 is required. Your GPU (" +
                                      GetGpuCaps().rendererString +
                                      ") or OpenGL ES drivers only supports OpenGL 2.0\n"),
                  std::string::npos)
            << console.Text();
        gl.majorVersion = major;
        gl.minorVersion = minor;
        // The teardown goes from the engine to its device to the context, because deleting GL
        // objects needs a context that still exists.
        EXPECT_TRUE(PlayerCleanup(true));
        DestroyGfxDevice();
        host.api = 0;
        host.engineContext.reset();
    });
}

// The device's initialisation finishes the main display's set-up and lets
// the cameras take the screen's aspect, once; when graphics are up a
// subclass attaches its render delegate, which gets the main display's
// surface before that surface is first built.
TEST_F(GraphicsHostTest, GraphicsStartUpdatesCameraAspectsAndHandsTheMainDisplayToTheRenderDelegate)
{
    WriteData(MainDataDescription());
    RunWithFreshEngine([&] {
        InstallEngineModules();
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        // Static, so the lambda below can count without capturing anything.
        static int aspectUpdates = 0;
        // Starts from a copy of the installed hooks, so that only the aspect hook is replaced and
        // the others keep working.
        HostDisplayHooks hooks = GetHostDisplayHooks();
        hooks.updateCameraAspects = [] { ++aspectUpdates; };
        SetHostDisplayHooks(hooks);

        struct Probe : RenderPluginDelegate
        {
            Probe() { answersBeforeRecreate = true; }
            // Records the surface the delegate already holds when the build is announced. If the
            // surface were handed over later, seenAtBuild would stay null and the comparison below
            // would fail.
            void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { seenAtBuild = mainDisplaySurface; }
            KyvexDisplaySurfaceBase* seenAtBuild = nullptr;
        };
        struct AttachingController : KyvexAppController
        {
            void shouldAttachRenderDelegate() override { setRenderDelegate(probe); }
            std::shared_ptr<Probe> probe = std::make_shared<Probe>();
        };
        hostos::TestDriver driver(hostos::DeviceProfile{}, ContentsFolder());
        hostos::Bundle::setMainBundle(std::make_shared<hostos::Bundle>(ContentsFolder()));
        auto controller = std::make_shared<AttachingController>();
        driver.start(controller);
        // Cleared first, so the API in use is the one selected from the single-entry list below.
        GetHostRenderingState().api = 0;
        controller->selectRenderingAPIFrom({3});
        controller->createWindowAndMainDisplay();
        {
            ConsoleCapture quiet;
            ASSERT_TRUE(CreateGraphicsDeviceForHostAPI());
        }
        // Checked between device creation and callbackGfxInited, so the one update must come from
        // the device's own start-up.
        EXPECT_EQ(aspectUpdates, 1);
        controller->callbackGfxInited();
        KyvexDisplaySurfaceBase* surface = controller->mainDisplay()->surface();
        // Stops on null, since seenAtBuild starts as null and two nulls would satisfy the
        // comparison below.
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(controller->probe->mainDisplaySurface, surface);
        EXPECT_EQ(controller->probe->seenAtBuild, surface);
        EXPECT_EQ(GetHostRenderingState().renderDelegate, controller->probe);
        DisplayManager::Shutdown();  // the displays' GL objects go before the device
        EXPECT_TRUE(PlayerCleanup(true));
        DestroyGfxDevice();
        GetHostRenderingState().api = 0;
    });
}
} // namespace
