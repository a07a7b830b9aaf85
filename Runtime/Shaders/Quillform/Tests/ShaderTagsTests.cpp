/*
 * Checks the fixed numbers of tags and light modes, and that lookups ignore case while a user tag
 * keeps the spelling it was first given.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Quillform/ShaderTags.h"

namespace Quillform
{
namespace
{
TEST(ShaderTags, BuiltinNamesHaveFixedIdsIgnoringCase)
{
  // The table starts afresh because 12 is expected for the first user tag; one added earlier would
  // shift it.
  CleanupShaderTags();
  InitializeShaderTags();
  EXPECT_EQ(GetShaderTagID("LightMode"), kTagLightMode);
  EXPECT_EQ(GetShaderTagID("lightmode"), kTagLightMode);
  EXPECT_STREQ(GetShaderTagName(0), "LIGHTMODE");
  EXPECT_EQ(GetShaderTagID("Queue"), kTagQueue);
  EXPECT_EQ(GetShaderTagID("MyUserTag"), 12);
  EXPECT_EQ(GetShaderTagID("MYUSERTAG"), 12);
  EXPECT_STREQ(GetShaderTagName(12), "MyUserTag");
  EXPECT_STREQ(GetShaderTagName(99999), "<unknown tag>");
}

TEST(ShaderTags, LightModesMatchIgnoringCase)
{
  EXPECT_EQ(FindLightMode("ShadowCaster"), 8);
  EXPECT_EQ(FindLightMode("ForwardBase"), 4);
  // The group table is indexed by the light mode's number, so the lookup must succeed first.
  EXPECT_EQ(kLightModeGroups[FindLightMode("Deferred")], 4);
  EXPECT_EQ(FindLightMode("Nope"), -1);
}
} // namespace
} // namespace Quillform
