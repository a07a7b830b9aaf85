#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
TEST(ShaderKeywords, BuiltinsFirstThenNewNamesInOrderUpTo128)
{
  CleanupShaderKeywords();
  InitializeShaderKeywords();
  EXPECT_EQ(GetOrCreateShaderKeyword("SPOT"), 0);
  EXPECT_EQ(GetOrCreateShaderKeyword("SHADOWS_NATIVE"), 11);
  EXPECT_EQ(GetOrCreateShaderKeyword("LOD_FADE_CROSSFADE"), 30);
  EXPECT_EQ(GetOrCreateShaderKeyword("MY_FIRST"), 31);
  EXPECT_EQ(GetOrCreateShaderKeyword("MY_FIRST"), 31);
  for (int i = 32; i < 128; ++i)
    EXPECT_EQ(GetOrCreateShaderKeyword(("K" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(GetOrCreateShaderKeyword("ONE_TOO_MANY"), 127);
  EXPECT_EQ(GetOrCreateShaderKeyword("K100"), 100);
  CleanupShaderKeywords();
  InitializeShaderKeywords();
}

TEST(ShaderKeywords, SetBits)
{
  ShaderKeywordSet set;
  set.Enable(3);
  set.Enable(127);
  EXPECT_TRUE(set.IsEnabled(3));
  EXPECT_TRUE(set.IsEnabled(127));
  EXPECT_FALSE(set.IsEnabled(64));
  EXPECT_EQ(set.words[1], uint64_t(1) << 63);
  set.Disable(3);
  EXPECT_EQ(set.words[0], 0u);
  set.Reset();
  EXPECT_EQ(set, ShaderKeywordSet());
}
} // namespace
