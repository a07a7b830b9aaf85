/*
 * Runs an update manager whose systems write their results straight into a shared atlas, which
 * they find through a globally installed binder function. One test follows a system from
 * allocation through an update to its removal, checking the atlas texels, the dirty mark and the
 * reference count of the texture set. The other has no binder and expects systems that still work
 * but have no outputs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Kits/GI/Tests/Support/GIFixtures.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"
#include "Runtime/Lighting/GI/HLRTManager.h"
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"

namespace
{
using namespace kgi::fixtures;

// One 8 x 8 atlas: the system sits at (2, 4) with a 4 x 2 output.
AtlasTextureSet gSet;
uint8_t gAtlas[8 * 8 * 4];

// Binds output 0 and refuses the others, which leaves those unbound. Each successful call takes a
// reference on the set for the system, and the system gives it back when it is destroyed.
bool BindIntoTheAtlas(const kgi::Guid&, int index, AtlasOutput& out)
{
  if (index != 0)
    return false;
  gSet.referenceCount.fetch_add(1);
  out.set = &gSet;
  // Texel (2, 4) is at byte (4 * 8 + 2) * 4 = 136. The pitch is that of the atlas, 32 bytes, and
  // not the 16 bytes of the system's own rows, so its second row starts at byte 168.
  out.texels = gAtlas + (4 * 8 + 2) * 4;
  out.pitch = 8 * 4;
  return true;
}

using HLRTManagerTest = GITest;

TEST_F(HLRTManagerTest, EverySystemIsAnAtlasedSystemWritingIntoItsAtlas)
{
  SetAtlasOutputBinder(&BindIntoTheAtlas);
  std::memset(gAtlas, 0, sizeof(gAtlas));
  // The set is a global, so its state is put back by hand. The 1 is the test's own reference,
  // which makes the count 2 while the system lives and 1 again at the end.
  gSet.referenceCount = 1;
  gSet.dirty[0] = 0;

  kgi::UpdateManagerProperties properties;
  properties.threadGroup = CreateHLRTThreadGroup(2);
  HLRTManager* manager = CreateHLRTManager(properties);
  ASSERT_NE(manager, nullptr);
  SystemFixture fixture;
  fixture.system = kgi::Guid{12, 34};
  fixture.outputWidth = 4;
  fixture.outputHeight = 2;
  fixture.directional = true;
  kgi::SystemCore* core = MakeSystemCore(fixture);
  kgi::InputWorkspace* workspace = MakeInputWorkspace(fixture.system);
  uint8_t visibility[16] = {};
  auto* system = dynamic_cast<AtlasedSystem*>(manager->AllocateSystem(core, workspace, visibility, 1));
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->GetTextureSet(), &gSet);
  EXPECT_EQ(gSet.referenceCount.load(), 2);
  EXPECT_EQ(system->GetOutputPointer(1), nullptr) << "an output the atlas does not bind stays unbound";
  ASSERT_TRUE(manager->AddSystem(system));

  const uint8_t albedo[2 * 1 * 4] = {255, 255, 255, 255, 255, 255, 255, 255};
  kgi::SystemAlbedoData surface;
  surface.albedo = albedo;
  const kgi::Guid environment{0, 8};
  manager->SetParameter<kgi::BaseSystem, kgi::SystemAlbedoData>(fixture.system, &kgi::BaseSystem::SetAlbedoData,
                                                                surface);
  manager->SetParameter<kgi::BaseSystem, kgi::Guid>(fixture.system, &kgi::BaseSystem::SetEnvironmentGuid,
                                                    environment);
  // Six faces of 4 x 4 texels with four floats each. With the white albedo above, this uniform
  // environment of 1 gives the same radiance in each output texel.
  std::vector<float> values(6 * 4 * 4 * 4, 1.0f);
  manager->UpdateEnvironment(kgi::EnvironmentInfo{environment, 4, values.data()});
  manager->Update();

  EXPECT_EQ(gSet.dirty[0], 1) << "written outputs mark their slot";
  // The multiplier is 1 / 5 of the range, and 255 / 5 = 51 goes into alpha, while the colour stays
  // at full scale.
  const uint8_t white[4] = {255, 255, 255, 51}; // radiance 1 in RGBM of range 5
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
    {
      // The rectangle covers columns 2 to 5 and rows 4 to 5. The texels around it must still be
      // zero, so a wrong offset or pitch shows up as well as a wrong value.
      const bool inside = x >= 2 && x < 6 && y >= 4 && y < 6;
      const uint8_t* texel = gAtlas + (y * 8 + x) * 4;
      EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4),
                inside ? std::vector<uint8_t>(white, white + 4) : std::vector<uint8_t>(4, 0))
          << x << ", " << y;
    }

  EXPECT_TRUE(manager->RemoveSystem(fixture.system));
  manager->Flush();
  EXPECT_EQ(gSet.referenceCount.load(), 1) << "a destroyed system gives its reference back";
  manager->Release();
  // The core and the workspace remain the test's to free. They go after the manager, whose system
  // was built from them.
  kgi::FreeSystemCore(core);
  kgi::FreeInputWorkspace(workspace);
  // The binder outlives the test otherwise, and the next test counts on there being none.
  SetAtlasOutputBinder(nullptr);
}

TEST_F(HLRTManagerTest, WithoutAnAtlasASystemIsMadeButGetsNoOutputs)
{
  HLRTManager* manager = CreateHLRTManager(kgi::UpdateManagerProperties{});
  SystemFixture fixture;
  fixture.system = kgi::Guid{1, 2};
  kgi::SystemCore* core = MakeSystemCore(fixture);
  kgi::InputWorkspace* workspace = MakeInputWorkspace(fixture.system);
  uint8_t visibility[16] = {};
  kgi::BaseSystem* system = manager->AllocateSystem(core, workspace, visibility, 1);
  ASSERT_NE(dynamic_cast<AtlasedSystem*>(system), nullptr);
  EXPECT_EQ(static_cast<AtlasedSystem*>(system)->GetOutputPointer(0), nullptr);
  ASSERT_TRUE(manager->AddSystem(system));
  manager->Update(); // nothing to write through, nothing written
  manager->Release();
  kgi::FreeSystemCore(core);
  kgi::FreeInputWorkspace(workspace);
}
} // namespace
