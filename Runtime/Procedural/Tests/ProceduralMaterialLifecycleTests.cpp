// The main-thread life of a procedural material: the rules by which input
// values are accepted, "$time" animation, materials without textures, and
// clones that share their source's textures until their first rebuild.
#include <gtest/gtest.h>

#include "Runtime/Procedural/Tests/SubstanceTestSupport.h"

namespace
{
class ProceduralMaterialLifecycle : public SubstanceTest
{
};

// Each case gives one number to a fresh input and checks the value kept, the input's changed bit
// and the material's stale-cache bit.
TEST_F(ProceduralMaterialLifecycle, InputValuesFollowTheAcceptanceRules)
{
  struct Case
  {
    const char* what;
    int type, internalType;
    bool clamp;
    float minimum, maximum;
    float given, expected;
  };
  // An enum value of 5.9 counts as item 5 but is kept as given, while 3 matches no item and
  // becomes 2, the first one. Integers behave like adding 0.5 and truncating: 2.5 gives 3 and -2.5
  // gives -2. Integer limits lose their fraction, so 12 against 10.7 gives 10 and -4 against 0.9
  // gives 0. Without the clamp flag the limits are ignored, so 1.5 stays 1.5.
  const Case cases[] = {
      {"enum item", kSubstanceInputTypeEnum, Substance_IType_Integer, false, 0, 0, 5.9f, 5.9f},
      {"enum non-item", kSubstanceInputTypeEnum, Substance_IType_Integer, false, 0, 0, 3.0f, 2.0f},
      {"int rounds up", 1, Substance_IType_Integer, false, 0, 0, 2.5f, 3.0f},
      {"int truncates", 1, Substance_IType_Integer2, false, 0, 0, -2.5f, -2.0f},
      {"int clamped above", 1, Substance_IType_Integer, true, 0.9f, 10.7f, 12.0f, 10.0f},
      {"int clamped below", 1, Substance_IType_Integer, true, 0.9f, 10.7f, -4.0f, 0.0f},
      {"float clamped", 1, Substance_IType_Float, true, 0, 1, 1.5f, 1.0f},
      {"float free", 1, Substance_IType_Float, false, 0, 1, 1.5f, 1.5f},
  };
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingCached);
  for (const Case& c : cases)
  {
    SubstanceInput input;
    input.name = "value";
    input.type = c.type;
    input.internalType = c.internalType;
    input.flags = c.clamp ? uint32_t(kSubstanceInputClamp) : 0u;
    input.minimum = c.minimum;
    input.maximum = c.maximum;
    input.value.scalar[0] = 99; // every case changes the value
    if (c.type == kSubstanceInputTypeEnum)
      input.enumValues = {{2, "two"}, {5, "five"}, {7, "seven"}};
    // The material is shared by the cases, so the bit is cleared to make each case set it anew.
    material.GetSubstanceData().m_Flags &= ~uint32_t(kSubstanceCacheStale);
    SubstanceInputValue value;
    value.scalar[0] = c.given;
    material.SetInputValue(input, value);
    EXPECT_EQ(input.value.scalar[0], c.expected) << c.what;
    EXPECT_NE(input.flags & kSubstanceInputChanged, 0u) << c.what;
    EXPECT_NE(material.GetSubstanceFlags() & kSubstanceCacheStale, 0u) << c.what;
  }
}

TEST_F(ProceduralMaterialLifecycle, SettingTheSameTextureStillCountsAsAChange)
{
  Texture2D& picture = MakePicture({{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}});
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated, 0, {kSampleImage}, &picture);
  SubstanceInput& input = material.GetInputs()[3];
  SubstanceInputValue value;
  value.texture = picture.GetInstanceID();
  // Both rounds pass the same texture ID, so the second certainly sets what the input already
  // holds. The flags are cleared each time, so the changed bit has to come from that call.
  for (int i = 0; i < 2; ++i)
  {
    input.flags = 0;
    material.SetInputValue(input, value);
    EXPECT_NE(input.flags & kSubstanceInputChanged, 0u);
  }
  // A number set to what it holds is no change.
  SubstanceInput& tint = material.GetInputs()[2];
  tint.flags = 0;
  SubstanceInputValue same;
  std::copy(tint.value.scalar, tint.value.scalar + 4, same.scalar);
  material.SetInputValue(tint, same);
  EXPECT_EQ(tint.flags & kSubstanceInputChanged, 0u);
}

// The rate acts as milliseconds between rebuilds, counted from the last rebuild and not from the
// last call. After the rebuild at 1.0, 1.03 is 0.03 s later, under 0.042, and is skipped; 1.05 is
// 0.05 s after 1.0 and rebuilds. Time running backwards to 0.5 rebuilds at once.
TEST_F(ProceduralMaterialLifecycle, AnimationRebuildsAtItsRate)
{
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingNotGenerated);
  material.SetAnimationUpdateRate(42);
  struct Step
  {
    float time;
    int rebuilds;
  };
  // Taken as a baseline, because loading may already have counted rebuilds. No Update runs in this
  // test, so the count is compared as a running total.
  int expected = material.GetPendingRebuilds();
  for (const Step& step : {Step{1.0f, 1}, Step{1.03f, 0}, Step{1.05f, 1}, Step{0.5f, 1}})
  {
    material.UpdateAnimation(step.time);
    expected += step.rebuilds;
    EXPECT_EQ(material.GetPendingRebuilds(), expected) << step.time;
  }
  material.SetAnimationUpdateRate(0);
  material.UpdateAnimation(10.0f);
  EXPECT_EQ(material.GetPendingRebuilds(), expected) << "not animated";
}

// Awaking without textures sets the broken bit, and a later explicit rebuild request then leaves
// the main queue empty.
TEST_F(ProceduralMaterialLifecycle, AMaterialWithoutTexturesIsBrokenAndNeverQueued)
{
  ProceduralMaterial& material = New<ProceduralMaterial>();
  material.SetSubstancePackage(PPtr<SubstanceArchive>(archive));
  material.AwakeAfterLoad(kDidLoadFromFile);
  EXPECT_NE(material.GetSubstanceFlags() & kSubstanceBroken, 0u);
  material.RebuildTextures();
  EXPECT_EQ(system->GetMainQueueSize(), 0u);
}

TEST_F(ProceduralMaterialLifecycle, ACloneSharesTexturesUntilItsFirstRebuild)
{
  ProceduralMaterial& source = MakeMaterial(kSubstanceLoadingGenerated, kSubstanceConstantSizeAndSeed);
  // The source must be finished first, so that the empty queue checked after cloning shows that
  // the clone itself asked for no work.
  ASSERT_TRUE(RunUntilIdle());
  ProceduralMaterial* clone = source.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetTextures(), source.GetTextures());
  // The source's constant-size-and-seed bit is in the mask to show that the clone does not inherit
  // it, while the other two bits must be set.
  EXPECT_EQ(clone->GetSubstanceFlags() & (kSubstanceNeedsSetup | kSubstanceKeepLinkedBinary | kSubstanceConstantSizeAndSeed),
            uint32_t(kSubstanceNeedsSetup | kSubstanceKeepLinkedBinary));
  EXPECT_EQ(clone->GetEngineHandle(), nullptr);
  EXPECT_EQ(system->GetMainQueueSize(), 0u);

  // The first rebuild gives the clone its own textures and engine handle; until then it points at
  // the source's textures and has no handle.
  clone->RebuildTextures();
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_EQ(clone->GetTextures().size(), 2u);
  for (size_t i = 0; i < 2; ++i)
  {
    ProceduralTexture& own = TextureOf(*clone, i);
    EXPECT_NE(clone->GetTextures()[i], source.GetTextures()[i]);
    EXPECT_EQ(own.GetCachedMaterial(), clone);
    EXPECT_EQ(UploadsOf(own).size(), 1u);
  }
  EXPECT_NE(clone->GetEngineHandle(), nullptr);
  EXPECT_NE(clone->GetEngineHandle(), source.GetEngineHandle());
  // The rebuild made these textures, not the fixture's New, so the test destroys them itself. They
  // go before the clone because the list being walked belongs to it.
  for (const PPtr<ProceduralTexture>& texture : clone->GetTextures())
    DestroyObjectByInstanceID(texture.GetInstanceID());
  DestroyObjectByInstanceID(clone->GetInstanceID());
}
} // namespace

namespace
{
TEST_F(ProceduralMaterialLifecycle, ARenderersInstanceIsAProceduralClone)
{
  ProceduralMaterial& source = MakeMaterial(kSubstanceLoadingGenerated);
  ASSERT_TRUE(RunUntilIdle());
  Texture2D& renderer = New<Texture2D>(); // any object stands for the renderer
  Kyvex::Material* instance = Kyvex::Material::GetInstantiatedMaterial(&source, renderer, true);
  // The cast gives null if the instance were a plain material, so it checks that the general
  // material path keeps the procedural class.
  auto* clone = dynamic_cast<ProceduralMaterial*>(instance);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetName(), std::string("Sample (Instance)"));
  EXPECT_EQ(clone->GetTextures(), source.GetTextures());
  EXPECT_NE(clone->GetSubstanceFlags() & kSubstanceNeedsSetup, 0u);
  // Only the clone is destroyed: it was never rebuilt, so its textures are still the source's.
  DestroyObjectByInstanceID(clone->GetInstanceID());
}
} // namespace
