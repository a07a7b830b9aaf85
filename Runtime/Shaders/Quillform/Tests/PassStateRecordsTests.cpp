/*
 * Exercises channel bindings, the platform filter and the shader error list directly through their
 * functions, with no shader text parsed. BindChannel validates a pair, reports a refusal to the
 * ShaderErrors passed in, and records accepted pairs in a target table and two bit masks that
 * Merge later combines. The tests share no state, since every one builds its own lists and
 * bindings.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Quillform/ShaderErrors.h"
#include "Runtime/Shaders/Quillform/SubProgramPlatform.h"
#include "Runtime/Shaders/Quillform/ChannelBindingRules.h"

namespace Quillform
{
namespace
{
TEST(ChannelBindings, ValidationTable)
{
  // Acceptance depends on the pair, not on one side: target 9 is refused for source 1 but accepted
  // for source 5.
  const struct
  {
    int source, target;
    bool accepted;
  } cases[] = {{1, 9, false}, {1, 2, true},  {5, 9, true},  {0, 0, true},  {2, 1, true},
               {1, 1, false}, {0, 13, true}, {3, -1, true}, {7, 11, true}, {2, 3, false}};
  for (const auto& c : cases)
  {
    ShaderErrors errors;
    EXPECT_EQ(ValidateChannelBinding(c.source, c.target, errors), c.accepted) << c.source << "->" << c.target;
    EXPECT_EQ(errors.Size(), c.accepted ? 0u : 1u);
  }
  ShaderErrors errors;
  ValidateChannelBinding(1, 9, errors);
  const ShaderError& error = *errors.GetErrors().begin();
  EXPECT_EQ(error.message, "Invalid channel binding (1 to 9)");
  EXPECT_EQ(error.line, 0);
  EXPECT_FALSE(error.warning);
}

TEST(ChannelBindings, AddAndMergeSetTargetsAndMasks)
{
  ShaderErrors errors;
  VertexChannelBindings fresh;
  BindChannel(fresh, 1, 2, true, errors);
  BindChannel(fresh, 1, 9, true, errors); // rejected, not recorded
  EXPECT_EQ(fresh.targets[2], 1);
  EXPECT_EQ(fresh.targets[9], -1);
  EXPECT_EQ(fresh.targetMask, 1u << 2);
  EXPECT_EQ(fresh.sourceMask, 1u << 1);

  // Merge adds to what is there: 0 to 0 is kept beside 1 to 2, so the source bits 1 and 2 give 3.
  VertexChannelBindings state;
  BindChannel(state, 0, 0, false, errors);
  state.Merge(fresh);
  EXPECT_EQ(state.targets[0], 0);
  EXPECT_EQ(state.targets[2], 1);
  EXPECT_EQ(state.targetMask, (1u << 0) | (1u << 2));
  EXPECT_EQ(state.sourceMask, 3u);
}

TEST(ChannelBindings, UnknownSourceSetsNoBit)
{
  ShaderErrors errors;
  VertexChannelBindings bindings;
  EXPECT_EQ(FindChannelSource("Bogus"), -1);
  EXPECT_EQ(FindChannelSource("Normal"), 1);
  BindChannel(bindings, -1, 14, true, errors); // accepted by validation (Attr target), yet names no channel
  BindChannel(bindings, -1, 3, false, errors);
  EXPECT_EQ(bindings.sourceMask, 0u);
  EXPECT_EQ(bindings.targetMask, 0u);
  EXPECT_EQ(bindings.targets[14], -1);
}

TEST(SubProgramFilter, PlatformTable)
{
  const SubProgramPlatform opengl{0, {}};
  const SubProgramPlatform gles{8, {"gles"}};
  const SubProgramPlatform glesNoNames{8, {}};
  const SubProgramPlatform other{4, {}};
  EXPECT_TRUE(IsForeignSubProgramPlatform(opengl, "gles"));
  EXPECT_FALSE(IsForeignSubProgramPlatform(opengl, "opengl"));
  EXPECT_FALSE(IsForeignSubProgramPlatform(gles, "gles"));
  EXPECT_FALSE(IsForeignSubProgramPlatform(gles, "gles3"));
  EXPECT_TRUE(IsForeignSubProgramPlatform(gles, "d3d11"));
  // An empty name list makes platform 8 reject even "gles", while platform 4 with an empty list
  // still accepts "d3d9".
  EXPECT_TRUE(IsForeignSubProgramPlatform(glesNoNames, "gles"));
  EXPECT_FALSE(IsForeignSubProgramPlatform(other, "d3d9"));
  for (const SubProgramPlatform* platform : {&opengl, &gles, &other})
    EXPECT_FALSE(IsForeignSubProgramPlatform(*platform, nullptr));
}

TEST(ShaderErrorList, OrderingAndDuplicates)
{
  ShaderErrors errors;
  AddShaderError(errors, "w", 3, true);
  AddShaderError(errors, "w", 3, true);
  AddShaderError(errors, "m", 13, false);
  AddShaderError(errors, "m", 12, false, true);
  ASSERT_EQ(errors.Size(), 3u);
  auto it = errors.GetErrors().begin();
  EXPECT_EQ(it->line, 12);
  EXPECT_EQ((++it)->line, 13);
  EXPECT_TRUE((++it)->warning);
  EXPECT_TRUE(errors.HasErrors());
  errors.RemoveNonProgramErrors();
  ASSERT_EQ(errors.Size(), 1u);
  EXPECT_EQ(errors.GetErrors().begin()->line, 12);

  ShaderErrors warnings;
  AddShaderError(warnings, "w", 1, true);
  EXPECT_FALSE(warnings.HasErrors());
}
} // namespace
} // namespace Quillform
