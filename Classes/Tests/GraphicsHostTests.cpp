// The host's graphics start-up: device creation for the rendering API and
// the GPU version check that follows in the engine's graphics start-up.
#include "Classes/EngineModules.h"
#include "Classes/GraphicsHost.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"

namespace
{
class GraphicsHostTest : public StartupTest
{
};

TEST_F(GraphicsHostTest, AnAPINoDeviceTakesCreatesNoDevice)
{
    InstallGraphicsHost();
    for (int api : {0, 4, 5})
    {
        EXPECT_FALSE(StartGraphicsDevice(api)) << api;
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
        {
            ConsoleCapture quiet;
            ASSERT_TRUE(StartGraphicsDevice(3));
        }
        EXPECT_EQ(GetGfxDevice().GetRenderer(), 11);
        GpuCapsGL& gl = GetGpuCaps().gl;
        const int major = gl.majorVersion, minor = gl.minorVersion;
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
        EXPECT_TRUE(PlayerCleanup(true));
        DestroyGfxDevice();
    });
}
} // namespace
