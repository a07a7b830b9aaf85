// The host's frame entry: a script's quit ends the process with status 0
// after the frame that asked for it.
#include "Classes/App/EngineModules.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"

namespace
{
using EntryPointsTest = StartupTest;

TEST_F(EntryPointsTest, AQuitAskedForInAFrameEndsTheProcessWithZeroAfterIt)
{
    WriteData(MainDataDescription());
    RunWithFreshEngine([&] {
        InstallEngineModules();
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        const int frames = GetPlayerLoopFrameCount();
        KyvexPlayerLoopStep(false);
        EXPECT_EQ(GetPlayerLoopFrameCount(), frames + 1) << "without a quit the frame returns";
        if (::testing::Test::HasFailure())
            return;
        // The body runs in a child of its own: its status 0 is the test's pass.
        GetInputManagerPtr()->quitRequested = true;
        KyvexPlayerLoopStep(false);
        ADD_FAILURE() << "the quit did not end the process";
    });
}

}  // namespace
