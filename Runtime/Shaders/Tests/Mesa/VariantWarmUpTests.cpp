// Variant collections warmed on the OpenGL ES device over Mesa: each warmed
// pass binds a real program and draws the warm-up triangle, counted in the
// device's statistics.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "Runtime/Shaders/Tests/StoredVariantCollection.h"

namespace
{
// One real program per pass of the test shader, bound when the pass is applied.
std::map<const Quillform::Pass*, std::unique_ptr<TestProgram>> gPrograms;

// Takes the place of the pass-applying service: it notes the pass and keywords, then binds the
// test's own program. Returning real bindings lets the warm-up go on to draw its triangle.
const VertexChannelBindings* ApplyProgram(Quillform::Pass& pass, uint32_t, const Quillform::PropertySheet*,
                                          GlobalShaderState& state, Shader*, int passIndex)
{
  // The keywords are stored as text at this moment, because the warm-up puts the global set back
  // afterwards.
  AppliedPasses().push_back({&pass, ShaderKeywordSetToString(state.keywords), passIndex});
  // Throws for a pass SetUp gave no program, so a warm-up that applied a foreign pass would not go
  // unnoticed.
  TestProgram& program = *gPrograms.at(&pass);
  program.Apply();
  return program.output.channelBindings;
}

VariantInfo Variant(const char* keywords, int passType)
{
  VariantInfo variant;
  variant.keywords = ParseShaderKeywords(keywords);
  variant.passType = passType;
  return variant;
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
  // Compares bits with no tolerance: a matrix that was saved and put back must be identical.
  return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

class VariantWarmUpTest : public ShaderAssetTest
{
protected:
  void SetUp() override
  {
    ShaderAssetTest::SetUp();
    // Starts from the services the base fixture installed and replaces only the one that applies a
    // pass.
    ShaderAssetServices services = GetShaderAssetServices();
    services.applyPass = ApplyProgram;
    SetShaderAssetServices(services);
    // Sub-shader 0 has two shadow casters; sub-shader 1 has another.
    shader = &NewShader("warm", {"Test/Warm",
                                 true,
                                 {{{{"FORWARDBASE"}, {"SHADOWCASTER"}, {"SHADOWCASTER"}}, 100},
                                  {{{"SHADOWCASTER"}}, 100}},
                                 {},
                                 ""});
    // Numbers the four passes 0 to 3. The number goes into a comment in the source, so no two
    // programs have the same text.
    int index = 0;
    for (const auto& subShader : shader->GetRuntimeShader()->subShaders)
      for (const auto& pass : subShader->passes)
      {
        auto program = std::make_unique<TestProgram>(ColorSnippet() + "// warm-up program " +
                                                     std::to_string(index++) + "\n");
        ASSERT_TRUE(program->Built());
        // Keyed by the address of the pass, so an entry is good only while this test's shader
        // keeps its passes.
        gPrograms[pass] = std::move(program);
      }
  }
  void TearDown() override
  {
    // Frees the programs before the base fixture tears down, and leaves no pass addresses behind
    // for the next test.
    gPrograms.clear();
    ShaderAssetTest::TearDown();
  }
  Quillform::Pass* PassOf(int subShader, int pass) const
  {
    return shader->GetRuntimeShader()->GetSubShader(subShader).passes[pass];
  }
  // Makes a collection holding these variants for the test shader alone.
  ShaderVariantCollection& Collection(std::vector<VariantInfo> variants)
  {
    ShaderVariantCollection& collection = New<ShaderVariantCollection>();
    collection.GetShaders()[PPtr<Shader>(shader)].variants.assign(variants.begin(), variants.end());
    return collection;
  }
  // Draw calls the device counts while `action` runs.
  template<class Action>
  uint32_t DrawsDuring(Action action)
  {
    // The device's count keeps running, so only the difference belongs to `action`.
    const uint32_t before = Device().GetFrameStats().GetDrawCalls();
    action();
    return Device().GetFrameStats().GetDrawCalls() - before;
  }
  // Set in SetUp, which makes a new one for each test.
  Shader* shader = nullptr;
};

TEST_F(VariantWarmUpTest, WarmsOnceAndDrawsOnlyPassTypesItKnows)
{
  // Of these three variants only the one with pass type 8, a shadow caster, is known; 12 and -1
  // are passed over without a draw, so one draw is expected.
  ShaderVariantCollection& collection = Collection({Variant("", 12), Variant("SPOT", 8), Variant("", -1)});
  EXPECT_EQ(DrawsDuring([&] { collection.WarmUp(Device()); }), 1u);
  ASSERT_EQ(AppliedPasses().size(), 1u);
  // The shader has shadow casters at (0, 1), (0, 2) and (1, 0); a variant warms just the first
  // match, not all three.
  EXPECT_EQ(AppliedPasses()[0].pass, PassOf(0, 1)); // the first shadow caster
  EXPECT_EQ(AppliedPasses()[0].keywords, "SPOT");
  // The warm-up must not leave a frame open on the device.
  EXPECT_FALSE(Device().IsInsideFrame());

  // A collection already warmed draws nothing when asked again.
  EXPECT_EQ(DrawsDuring([&] { collection.WarmUp(Device()); }), 0u);
  EXPECT_TRUE(collection.IsWarmedUp());

  // With no variant it can draw, the collection still counts as warmed, and the applied passes
  // stay at the one from before.
  ShaderVariantCollection& unknownOnly = Collection({Variant("", 12), Variant("SPOT", -1)});
  EXPECT_EQ(DrawsDuring([&] { unknownOnly.WarmUp(Device()); }), 0u);
  EXPECT_TRUE(unknownOnly.IsWarmedUp());
  EXPECT_EQ(AppliedPasses().size(), 1u);
}

TEST_F(VariantWarmUpTest, TheFirstStoredPairWinsAndKeywordsAreWrittenBackAscending)
{
  // The same shader is stored twice, with one variant and then two. Keeping both entries would
  // give three variants; the single draw below shows that only the first entry is used.
  StoredCollection stored;
  stored.name = "Preloaded";
  // The doubled and trailing spaces and the reversed order are deliberate: parsing must still give
  // the two keywords, written back as "SPOT _EMISSION".
  stored.shaders.push_back({PPtr<Shader>(shader), {{{"_EMISSION  SPOT ", 8}}}});
  stored.shaders.push_back({PPtr<Shader>(shader), {{{"POINT", 0}, {"FOG_EXP", 0}}}});
  ShaderVariantCollection& read = New<ShaderVariantCollection>();
  const std::vector<UInt8> bytes = WriteStream(stored);
  // Reading must use up exactly the bytes written, or the layouts of the stored and the real
  // collection differ.
  ASSERT_EQ(ReadStream(bytes, read), bytes.size());

  EXPECT_EQ(DrawsDuring([&] { read.WarmUp(Device()); }), 1u);
  ASSERT_EQ(AppliedPasses().size(), 1u);
  EXPECT_EQ(AppliedPasses()[0].pass, PassOf(0, 1));
  EXPECT_EQ(AppliedPasses()[0].keywords, "SPOT _EMISSION");

  StoredCollection expected;
  expected.name = "Preloaded";
  expected.shaders.push_back({PPtr<Shader>(shader), {{{"SPOT _EMISSION", 8}}}});
  // Comparing the written bytes covers the name, the dropped second entry and the keyword order at
  // once.
  EXPECT_EQ(WriteStream(read), WriteStream(expected));
}

TEST_F(VariantWarmUpTest, LeavesTheGlobalKeywordsAndMatricesAsTheyWere)
{
  GlobalShaderState& state = GetGlobalShaderState();
  state.keywords = ParseShaderKeywords("FOG_EXP SHADOWS_SOFT");
  // A copy, since `state` refers to the live global set that the warm-up changes while it runs.
  const ShaderKeywordSet keywords = state.keywords;
  Matrix4x4f world, view, projection;
  world.SetIdentity();
  view.SetIdentity();
  projection.SetIdentity();
  // Each matrix departs from identity in a different element, so one left at identity, or two
  // swapped, would fail the checks below.
  world.m_Data[12] = 5.0f;
  view.m_Data[13] = 7.0f;
  projection.m_Data[0] = 3.0f;
  // Setting the view matrix resets the world matrix: the world comes last.
  Device().SetProjectionMatrix(projection);
  Device().SetViewMatrix(view);
  Device().SetWorldMatrix(world);

  // Two variants that both draw, of pass types 4 and 8, so the keywords change twice before they
  // are put back.
  ShaderVariantCollection& collection = Collection({Variant("SPOT", 4), Variant("POINT", 8)});
  EXPECT_EQ(DrawsDuring([&] { collection.WarmUp(Device()); }), 2u);
  ASSERT_EQ(AppliedPasses().size(), 2u);
  EXPECT_EQ(AppliedPasses()[0].pass, PassOf(0, 0));
  EXPECT_EQ(state.keywords, keywords);
  // Also guards the order of restoring: putting the view back after the world would reset the
  // world and lose its 5.
  EXPECT_TRUE(SameMatrix(Device().GetWorldMatrix(), world));
  EXPECT_TRUE(SameMatrix(Device().GetViewMatrix(), view));
  EXPECT_TRUE(SameMatrix(Device().GetProjectionMatrix(), projection));
}
} // namespace
