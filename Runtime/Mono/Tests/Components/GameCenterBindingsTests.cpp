// The Game Center bindings over the host's Game Center layer, driven from
// script code (GameCenterBindingScripts.cs).
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
class GameCenterBindingsTest : public MonoBehaviourTest
{
protected:
    // The script's local user comes with an empty picture texture.
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Texture2D::kClassID, &Texture2D::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    void TearDown() override
    {
        ResetGameCenter();
        MonoBehaviourTest::TearDown();
    }
};

TEST_F(GameCenterBindingsTest, EachClassRegistersItsMembers)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"), 18u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::"), 4u);
}

TEST_F(GameCenterBindingsTest, AnUnavailableGameCenterFailsTheLoginAndFriendsAtOnce)
{
    EXPECT_EQ(CallStaticForString("GameCenterCalls", "Login"), "False user '' False");
    EXPECT_EQ(CallStaticForString("GameCenterCalls", "Friends"), "False");
}

} // namespace
