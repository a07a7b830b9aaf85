// Player settings read from a data folder's "mainData" by the engine's own
// start-up: a reference to an object of the same file becomes the instance ID
// the persistent manager gives that object; a path ID of 0 is no object.
#include <gtest/gtest.h>

#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"

namespace
{
class PlayerSettingsLoadingTest : public StartupTest
{
};
}

TEST_F(PlayerSettingsLoadingTest, SameFileReferencesResolveThroughThePersistentManager)
{
    std::string description = MainDataDescription();
    const std::string plain = "object 1 129 PlayerSettings\nend\n";
    ASSERT_NE(description.find(plain), std::string::npos);
    description.replace(description.find(plain), plain.size(),
                        "object 1 129 PlayerSettings version 7\n"
                        "  PPtr<Texture2D> defaultCursor 0 5\n"
                        "  PPtr<Texture2D> ps3SplashScreen 0 0\n"
                        "  string bundleIdentifier \"com.kyvex.loaded\"\n"
                        "end\n");
    WriteData(description);
    RunWithFreshEngine([&] {
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        ASSERT_NE(settings, nullptr);
        const SInt32 cursor = GetPersistentManager()->GetInstanceIDFromPath("mainData", 5);
        EXPECT_NE(cursor, 0);
        EXPECT_EQ(settings->defaultCursor.instanceID, cursor);
        EXPECT_EQ(settings->ps3SplashScreen.instanceID, 0);
        EXPECT_EQ(settings->bundleIdentifier, "com.kyvex.loaded");
        EXPECT_EQ(settings->bundleVersion, "1.0"); // not stored: its default
        EXPECT_TRUE(PlayerCleanup(true));
    });
}
