/*
 * Checks how a variant collection warms up: for a stored keyword set and pass type it looks for
 * one pass of the shader, applies it and draws with it. The pass recorder and the device's drawn
 * ranges tell what was warmed; the frame count, matrices and global keywords tell whether anything
 * was left disturbed. The fixture's shader has four sub-shaders, laid out so that the LOD limit,
 * their order and the pass kind each decide a lookup. The last test covers the stored form.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "Runtime/Shaders/Tests/StoredVariantCollection.h"

namespace
{
// A device whose state may be invalid and that counts its frames.
class WarmUpDevice : public TestGfxDevice
{
public:
  bool IsValidState() override { return valid; }
  void BeginFrame() override
  {
    TestGfxDevice::BeginFrame();
    ++framesBegun;
  }
  bool valid = true;
  int framesBegun = 0;
};

VariantInfo Variant(const char* keywords, int passType)
{
  VariantInfo variant;
  variant.keywords = ParseShaderKeywords(keywords);
  variant.passType = passType;
  return variant;
}

class ShaderVariantCollectionTest : public ShaderAssetTest
{
protected:
  void SetUp() override
  {
    ShaderAssetTest::SetUp();
    // Sub-shader 0 is above the global maximum LOD; 1 lacks a shadow
    // caster; 2 has one after a grab pass; 3 has another.
    shader = &NewShader("warm", {"Test/Warm",
                                 true,
                                 {{{{"SHADOWCASTER"}}, 900},
                                  {{{"FORWARDBASE"}, {"ALWAYS", Quillform::kPassGrab}}, 200},
                                  {{{"ALWAYS"}, {"SHADOWCASTER"}, {"SHADOWCASTER"}}, 100},
                                  {{{"META"}}, 100}},
                                 {},
                                 ""});
    // Shuts out sub-shader 0 (LOD 900) and leaves those of 200 and 100. The limit is global, so
    // TearDown has to lift it again for later tests.
    Quillform::SetGlobalMaximumLOD(500);
  }
  void TearDown() override
  {
    Quillform::SetGlobalMaximumLOD(0x7FFFFFFF);
    ShaderAssetTest::TearDown();
  }
  Quillform::Pass* PassOf(int subShader, int pass) const
  {
    return shader->GetRuntimeShader()->GetSubShader(subShader).passes[pass];
  }
  ShaderVariantCollection& Collection(std::vector<VariantInfo> variants)
  {
    ShaderVariantCollection& collection = New<ShaderVariantCollection>();
    collection.GetShaders()[PPtr<Shader>(shader)].variants.assign(variants.begin(), variants.end());
    return collection;
  }
  Shader* shader = nullptr;
  WarmUpDevice device;
};

TEST_F(ShaderVariantCollectionTest, WarmsEachVariantsFirstUsablePassOnce)
{
  // Of these seven variants, types 8, 4 and 11 lead to a draw: pass 1 of sub-shader 2, pass 0 of
  // sub-shader 1 and pass 0 of sub-shader 3. Types 12, -1 and 1 lead to none, and type 0 stops at
  // the grab pass.
  ShaderVariantCollection& collection =
      Collection({Variant("SPOT", 8), Variant("", 12), Variant("", -1), Variant("_EMISSION POINT", 4),
                  Variant("", 0), Variant("", 11), Variant("", 1)});
  collection.WarmUp(device);
  ASSERT_EQ(AppliedPasses().size(), 3u);
  EXPECT_EQ(AppliedPasses()[0].pass, PassOf(2, 1)); // shadow caster: sub-shader 0 is beyond the LOD limit
  EXPECT_EQ(AppliedPasses()[0].keywords, "SPOT");
  EXPECT_EQ(AppliedPasses()[1].pass, PassOf(1, 0));
  EXPECT_EQ(AppliedPasses()[1].keywords, "POINT _EMISSION");
  // "ALWAYS" is found first as sub-shader 1's grab pass: not warmed, and no
  // later sub-shader is tried.
  EXPECT_EQ(AppliedPasses()[2].pass, PassOf(3, 0));
  // The recorded index is 0 even for the shadow caster, which is pass 1 of its sub-shader, so it
  // does not tell the pass's place there.
  for (const AppliedPass& applied : AppliedPasses())
    EXPECT_EQ(applied.passIndex, 0);
  EXPECT_EQ(device.drawnRanges.size(), 3u);
  // One frame spans all three draws, and WarmUp ends it because it began it.
  EXPECT_EQ(device.framesBegun, 1);
  EXPECT_FALSE(device.IsInsideFrame());

  collection.WarmUp(device);
  EXPECT_EQ(AppliedPasses().size(), 3u);
  EXPECT_TRUE(collection.IsWarmedUp());
}

TEST_F(ShaderVariantCollectionTest, ACollectionThatFoundNoValidDeviceIsNotWarmedAgain)
{
  ShaderVariantCollection& collection = Collection({Variant("", 4)});
  device.valid = false;
  // Counts as the collection's one attempt although nothing is drawn, so the second call does
  // nothing even with a valid device.
  collection.WarmUp(device);
  EXPECT_FALSE(device.IsInsideFrame());
  device.valid = true;
  collection.WarmUp(device);
  EXPECT_TRUE(AppliedPasses().empty());
  EXPECT_TRUE(device.drawnRanges.empty());

  device.SetRenderer(4);
  // A new collection is needed, as the first would skip its warm-up whatever the renderer.
  ShaderVariantCollection& noGeometry = Collection({Variant("", 4)});
  noGeometry.WarmUp(device);
  EXPECT_TRUE(AppliedPasses().empty());
}

TEST_F(ShaderVariantCollectionTest, LeavesTheGlobalKeywordsAndMatricesAsTheyWere)
{
  GlobalShaderState& state = GetGlobalShaderState();
  state.keywords = ParseShaderKeywords("FOG_EXP SHADOWS_SOFT");
  Matrix4x4f world, view, projection;
  world.SetIdentity();
  view.SetIdentity();
  projection.SetIdentity();
  // A different value in each matrix shows whether WarmUp puts each one back in its own place.
  world.m_Data[12] = 5.0f;
  view.m_Data[13] = 7.0f;
  projection.m_Data[0] = 3.0f;
  device.SetWorldMatrix(world);
  device.SetViewMatrix(view);
  device.SetProjectionMatrix(projection);
  device.BeginFrame(); // inside a frame already: none is begun or ended
  const ShaderKeywordSet before = state.keywords;
  Collection({Variant("SPOT", 4)}).WarmUp(device);
  EXPECT_EQ(AppliedPasses().size(), 1u);
  EXPECT_EQ(state.keywords, before);
  EXPECT_EQ(device.GetWorldMatrix().m_Data[12], 5.0f);
  EXPECT_EQ(device.GetViewMatrix().m_Data[13], 7.0f);
  EXPECT_EQ(device.GetProjectionMatrix().m_Data[0], 3.0f);
  EXPECT_TRUE(device.IsInsideFrame());
  EXPECT_EQ(device.framesBegun, 1);
  device.EndFrame();
}

TEST_F(ShaderVariantCollectionTest, TheFirstStoredPairOfAShaderWinsAndKeywordsAreWrittenSorted)
{
  StoredCollection stored;
  stored.name = "Preloaded";
  // Unsorted names and spare blanks: once read and written again, this text becomes "SPOT
  // _EMISSION".
  stored.shaders.push_back({PPtr<Shader>(shader), {{{"_EMISSION  SPOT ", 4}}}});
  // The same shader again: its variants of types 5 and 6 are dropped rather than merged, so one
  // variant of type 4 remains.
  stored.shaders.push_back({PPtr<Shader>(shader), {{{"POINT", 5}, {"FOG_EXP", 6}}}});
  const std::vector<UInt8> bytes = WriteStream(stored);
  ShaderVariantCollection& read = New<ShaderVariantCollection>();
  EXPECT_EQ(ReadStream(bytes, read), bytes.size());
  ASSERT_EQ(read.GetShaders().size(), 1u);
  const ShaderInfo& info = read.GetShaders().begin()->second;
  ASSERT_EQ(info.variants.size(), 1u);
  EXPECT_EQ(info.variants[0].passType, 4);
  EXPECT_STREQ(read.GetName(), "Preloaded");

  StoredCollection expected;
  expected.name = "Preloaded";
  expected.shaders.push_back({PPtr<Shader>(shader), {{{"SPOT _EMISSION", 4}}}});
  // Equal bytes also show that the variants, a set in the type tree below, are stored just like
  // the plain vector in StoredInfo.
  EXPECT_EQ(WriteStream(read), WriteStream(expected));

  TypeTree tree;
  read.BuildTypeTree(tree, 0);
  const std::vector<std::string> lines = DescribeTypeTree(tree);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find("variants set") != std::string::npos; }),
            lines.end());
}
} // namespace
