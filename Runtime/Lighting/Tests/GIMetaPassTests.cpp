// Which pass of a shader draws for realtime GI and which materials emit.
#include <gtest/gtest.h>

#include "Runtime/Lighting/GI/GIMetaPass.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"

namespace
{
TEST(GIMetaPass, LastPassOfLightModeMetaWins)
{
  struct Case
  {
    std::vector<int> lightModes;
    int expected;
  };
  // With two matches at indices 1 and 3, the answer is 3, so the search must not stop at the first
  // one. An empty pass list and a list without a match both give -1, the same answer as a null
  // shader.
  const Case cases[] = {
      {{}, -1}, {{0, 8}, -1}, {{kGIMetaLightMode, 0}, 0}, {{0, kGIMetaLightMode, 1, kGIMetaLightMode, 2}, 3}};
  for (const Case& c : cases)
  {
    Quillform::SubShader subShader;
    for (int mode : c.lightModes)
    {
      auto* pass = new Quillform::Pass;
      pass->state.lightMode = mode;
      subShader.passes.push_back(pass);
    }
    EXPECT_EQ(FindMetaPassIndex(subShader), c.expected) << c.lightModes.size();
  }
  EXPECT_EQ(FindMetaPass(nullptr), -1);
}

TEST(GIMetaPass, EmissiveKindFromLightmapFlags)
{
  struct Case
  {
    uint32_t flags;
    bool realtime, baked;
  };
  // Values 1 and 2 each switch on one kind and 3 switches on both. With 4 added, neither kind is
  // left: 5, 6 and 7 are 1, 2 and 3 plus 4, and all are expected false.
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true},
                        {5, false, false}, {6, false, false}, {7, false, false}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(IsRealtimeEmissive(c.flags), c.realtime) << c.flags;
    EXPECT_EQ(IsBakedEmissive(c.flags), c.baked) << c.flags;
  }
  auto* material = static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemDefault));
  EXPECT_FALSE(IsRealtimeEmissive(*material)); // the default flags: realtime emissive, but black
  // Only the flags change between the two checks, so they account for the new answer.
  material->SetLightmapFlags(1);
  EXPECT_TRUE(IsRealtimeEmissive(*material));
  EXPECT_FALSE(IsBakedEmissive(*material));
  DeleteSingleObject(material);
}
} // namespace
