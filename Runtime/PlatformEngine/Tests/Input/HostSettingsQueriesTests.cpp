// The host's one-value queries over the player settings.
#include <gtest/gtest.h>

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/PlatformEngine/Input/HostSettingsQueries.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

TEST(HostSettingsQueries, AnswerThePlayerSettingsOrZeroWithoutThem)
{
    ASSERT_EQ(GetPlayerSettingsPtr(), nullptr);
    EXPECT_FALSE(GetDisableDepthAndStencilBuffers());
    EXPECT_FALSE(GetUseOSAutorotation());
    EXPECT_EQ(GetTargetResolution(), 0);
    EXPECT_EQ(GetAccelerometerFrequency(), 0);

    PlayerSettings::RegisterClass();
    auto* settings = static_cast<PlayerSettings*>(Object::CreateByClassID(PlayerSettings::kClassID, 0, kMemBaseObject));
    settings->ResetToDefaults();
    GetManagerContext().SetManager(kPlayerSettingsSlot, settings);
    EXPECT_FALSE(GetDisableDepthAndStencilBuffers());
    EXPECT_TRUE(GetUseOSAutorotation());
    EXPECT_EQ(GetAccelerometerFrequency(), 60);

    settings->disableDepthAndStencilBuffers = true;
    settings->useOSAutorotation = false;
    settings->targetResolution = 6;
    settings->accelerometerFrequency = 30;
    EXPECT_TRUE(GetDisableDepthAndStencilBuffers());
    EXPECT_FALSE(GetUseOSAutorotation());
    EXPECT_EQ(GetTargetResolution(), 6);
    EXPECT_EQ(GetAccelerometerFrequency(), 30);

    GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
    DestroyObjectByInstanceID(settings->GetInstanceID());
}
