// The device's part of start-up, clean-up and the frame loop, as the
// graphics host installs it: whether a device exists, finishing its
// rendering, forgetting its cached state after a level load, and whether
// the loop should time its phases for the frame statistics.
#include <gtest/gtest.h>

#include "Classes/App/GraphicsHost.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
class FinishCountingDevice : public TestGfxDevice
{
public:
    void FinishRendering() override { ++finishes; }
    int finishes = 0;
};

TEST(GraphicsHost, TheDeviceServicesReachTheCurrentDevice)
{
    const PlayerStartupServices savedStartup = GetPlayerStartupServices();
    const PlayerLoopServices savedLoop = GetPlayerLoopServices();
    GfxDevice* previous = GetGfxDeviceNoCheck();
    InstallGraphicsHost();
    const PlayerStartupServices& startup = GetPlayerStartupServices();
    const PlayerLoopServices& loop = GetPlayerLoopServices();

    SetGfxDevice(nullptr);
    EXPECT_FALSE(startup.deviceExists());
    startup.deviceFinishRendering();  // nothing to finish
    startup.deviceInvalidateState();
    EXPECT_FALSE(loop.deviceIsCollectingFrameStats());

    FinishCountingDevice device;
    SetGfxDevice(&device);
    EXPECT_TRUE(startup.deviceExists());
    startup.deviceFinishRendering();
    EXPECT_EQ(device.finishes, 1);
    const int invalidations = device.invalidations;
    startup.deviceInvalidateState();
    EXPECT_EQ(device.invalidations, invalidations + 1);

    // Statistics are collected from the first scene's load on.
    EXPECT_FALSE(loop.deviceIsCollectingFrameStats());
    device.BeginFrameStats();
    EXPECT_TRUE(loop.deviceIsCollectingFrameStats());
    device.EndFrameStats();
    EXPECT_FALSE(loop.deviceIsCollectingFrameStats());

    SetGfxDevice(previous);
    SetPlayerStartupServices(savedStartup);
    SetPlayerLoopServices(savedLoop);
}
} // namespace
