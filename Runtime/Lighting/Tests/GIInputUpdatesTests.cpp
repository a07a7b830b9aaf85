// Realtime GI's per-frame environment and light updates: what is sent to
// the kit, and that nothing is sent while nothing changed.
#include <gtest/gtest.h>

#include "Kits/GI/UpdateManager.h"
#include "Runtime/Lighting/GI/GIInputUpdates.h"
#include "Runtime/Lighting/GI/GIInputs.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"

namespace
{
// The kit, running commands at once on the calling thread, counting them.
class CountingKit : public kgi::UpdateManager
{
public:
  CountingKit() : kgi::UpdateManager(kgi::UpdateManagerProperties{}) {}
  int commands = 0;

protected:
  void Submit(kgi::Command* command) override
  {
    ++commands;
    kgi::UpdateManager::Submit(command);
  }
};

kgi::Guid GuidOf(const Hash128& hash) { return kgi::Guid{hash.u64[0], hash.u64[1]}; }

class GIInputUpdatesTest : public LightSceneTest
{
protected:
  void SetUp() override
  {
    settings = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemDefault));
    settings->ResetToDefaults();
    settings->SetAmbientMode(kAmbientFlat);
    settings->SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(), ColorRGBAf());
    GetManagerContext().SetManager(kRenderSettingsSlot, settings);
  }
  void TearDown() override
  {
    GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
    DeleteSingleObject(settings);
    kit.Release();
    LightSceneTest::TearDown();
  }

  RenderSettings* settings = nullptr;
  GISettings gi;
  CountingKit& kit = *kgi::New<CountingKit>("kit"); // released by itself
};

TEST_F(GIInputUpdatesTest, EnvironmentIsSentOnlyWhenItsKeyChanges)
{
  GIEnvironmentUpdater environment;
  environment.Update(kit, gi);
  EXPECT_EQ(kit.commands, 2); // the environment, then every system marked dirty
  EXPECT_TRUE(kit.HasEnvironment(GIEnvironmentUpdater::kEnvironmentGuid));
  ASSERT_NE(environment.GetValues(), nullptr);
  EXPECT_FLOAT_EQ(environment.GetValues()[0], 0.21404114f);

  environment.Update(kit, gi); // unchanged frame
  EXPECT_EQ(kit.commands, 2);

  settings->SetAmbientColors(ColorRGBAf(0.25f, 0.5f, 0.5f, 1), ColorRGBAf(), ColorRGBAf());
  environment.Update(kit, gi);
  EXPECT_EQ(kit.commands, 4); // sent once more
  environment.Update(kit, gi);
  EXPECT_EQ(kit.commands, 4);

  environment.Invalidate(); // GI data loaded: sent again whatever the key
  environment.Update(kit, gi);
  EXPECT_EQ(kit.commands, 6);
}

TEST_F(GIInputUpdatesTest, BakedEnvironmentModeRemovesTheEnvironmentOnce)
{
  GIEnvironmentUpdater environment;
  environment.Update(kit, gi);
  ASSERT_TRUE(kit.HasEnvironment(GIEnvironmentUpdater::kEnvironmentGuid));
  const int before = kit.commands;

  gi.m_EnableBakedLightmaps = true;
  gi.m_EnableRealtimeLightmaps = true;
  gi.m_EnvironmentLightingMode = 1;
  environment.Update(kit, gi);
  EXPECT_EQ(kit.commands, before + 2); // removed, then marked dirty
  EXPECT_FALSE(kit.HasEnvironment(GIEnvironmentUpdater::kEnvironmentGuid));
  EXPECT_FALSE(environment.GetLastKey().IsValid());
  environment.Update(kit, gi);
  EXPECT_EQ(kit.commands, before + 2); // once

  // An ambient intensity of 0 is key 0 as well.
  gi.m_EnvironmentLightingMode = 0;
  settings->SetAmbientIntensity(0);
  GIEnvironmentUpdater fresh;
  fresh.Invalidate();
  fresh.Update(kit, gi);
  EXPECT_FALSE(kit.HasEnvironment(GIEnvironmentUpdater::kEnvironmentGuid));
}

TEST_F(GIInputUpdatesTest, LightsAreSentWhenTheirHashChanges)
{
  kgi::LightFalloffTable falloff;
  Light& point = NewLight(kLightPoint, Vector3f(1, 0, 0));
  Light& baked = NewLight(kLightSpot, Vector3f(0, 0, 0));
  baked.SetLightmappingForTests(2);
  GILightUpdater lights;

  gi.m_EnableBakedLightmaps = false; // every mode
  lights.Update(kit, gi, &falloff);
  EXPECT_EQ(lights.GetLights().size(), 2u);
  EXPECT_TRUE(kit.HasLight(GuidOf(ComputeLightInputHash(point))));
  EXPECT_TRUE(kit.HasLight(GuidOf(ComputeLightInputHash(baked))));
  const int sent = kit.commands;
  lights.Update(kit, gi, &falloff);
  EXPECT_EQ(kit.commands, sent); // unchanged frame

  gi.m_EnableBakedLightmaps = true; // realtime only: the baked light leaves
  lights.Update(kit, gi, &falloff);
  EXPECT_EQ(kit.commands, sent + 1);
  EXPECT_FALSE(kit.HasLight(GuidOf(ComputeLightInputHash(baked))));

  // Bounce 0: the old entry is removed, the new one kept but not sent.
  const Hash128 before = ComputeLightInputHash(point);
  point.SetBounceIntensity(0);
  lights.Update(kit, gi, &falloff);
  EXPECT_FALSE(kit.HasLight(GuidOf(before)));
  EXPECT_FALSE(kit.HasLight(GuidOf(ComputeLightInputHash(point))));
  EXPECT_TRUE(lights.GetLights().Contains(ComputeLightInputHash(point)));
  EXPECT_EQ(kit.commands, sent + 2);

  lights.Clear(); // a new kit: everything is sent again
  point.SetBounceIntensity(1);
  lights.Update(kit, gi, &falloff);
  EXPECT_TRUE(kit.HasLight(GuidOf(ComputeLightInputHash(point))));
}
} // namespace
