// What the player's installed modules give the frame loop.
#include "Classes/EngineModules.h"
#include "Runtime/Assets/Archives/StreamedArchive.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"

namespace
{
class EngineModulesTest : public StartupTest
{
};

TEST_F(EngineModulesTest, StreamedArchivesAdvanceInTheStreamedBundlesStep)
{
    RunWithFreshEngine([&] {
        InstallEngineModules();
        EXPECT_EQ(GetPlayerLoopServices().updateStreamedBundles, &UpdateStreamedArchives);
    });
}
} // namespace
