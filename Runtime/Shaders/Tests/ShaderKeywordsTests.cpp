/*
 * Checks the shader keyword registry, which gives each keyword name an index from 0 to 127, and
 * the 128-bit sets built on those indices. The registry is shared by the whole process, so the
 * fixture rebuilds it around its tests; otherwise the exact indices expected here would depend on
 * which tests ran before. Parsing can add names to the registry, while the string form goes back
 * from indices to names. The last test covers the set's bits alone and needs no registry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
std::vector<std::string> gLogged;

void RecordOverflowLog(const char* text, int, const char*, int, int, int, int, void*) { gLogged.emplace_back(text); }

// Each test starts from a fresh registry (as a fresh process has) and leaves one behind.
class ShaderKeywordsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CleanupShaderKeywords();
    InitializeShaderKeywords();
  }
  void TearDown() override
  {
    CleanupShaderKeywords();
    InitializeShaderKeywords();
  }
};

TEST_F(ShaderKeywordsTest, BuiltinsFirstThenNewNamesInOrder)
{
  EXPECT_EQ(GetOrCreateShaderKeyword("SPOT"), 0);
  EXPECT_EQ(GetOrCreateShaderKeyword("SHADOWS_NATIVE"), 11);
  EXPECT_EQ(GetOrCreateShaderKeyword("LOD_FADE_CROSSFADE"), 30);
  EXPECT_STREQ(GetShaderKeywordName(127), "");
  EXPECT_EQ(GetOrCreateShaderKeyword("MY_FIRST"), 31);
  EXPECT_EQ(GetOrCreateShaderKeyword("MY_FIRST"), 31);
  EXPECT_STREQ(GetShaderKeywordName(31), "MY_FIRST");
  EXPECT_STREQ(GetShaderKeywordName(23), "_EMISSION");
}

TEST_F(ShaderKeywordsTest, The129thNameMapsTo127AndIsReportedOncePerName)
{
  // Built-in names hold 0 to 30, so these 97 names, K31 to K127, use up the last free indices.
  for (int i = 31; i < 128; ++i)
    ASSERT_EQ(GetOrCreateShaderKeyword(("K" + std::to_string(i)).c_str()), i);
  gLogged.clear();
  SetPostLogCallback(RecordOverflowLog);
  EXPECT_EQ(GetOrCreateShaderKeyword("ONE_TOO_MANY"), 127);
  EXPECT_EQ(GetOrCreateShaderKeyword("ONE_TOO_MANY"), 127);
  EXPECT_EQ(GetOrCreateShaderKeyword("K100"), 100);
  // Taken off before the assertions, since a failing ASSERT returns at once and would leave the
  // callback installed for later tests.
  SetPostLogCallback(nullptr);
  ASSERT_EQ(gLogged.size(), 1u);
  const std::string& message = gLogged[0];
  const std::string head = "Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                           "You will have to delete some shaders or make them use less keywords.\n"
                           "Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE ";
  EXPECT_EQ(message.substr(0, head.size()), head);
  size_t blanks = 0;
  for (size_t i = message.find("now:"); i < message.size(); ++i)
    blanks += message[i] == ' ';
  EXPECT_EQ(blanks, 128u); // every registered name, each after a blank
  EXPECT_STREQ(GetShaderKeywordName(127), "K127"); // nothing was registered
}

TEST_F(ShaderKeywordsTest, ParsingSplitsAtBlanksOnly)
{
  struct Case
  {
    const char* text;
    std::vector<int> indices;
  };
  // The registry is fresh, so this gets index 31. Splitting at the tab would yield two other
  // keywords, A and B, and so a different set.
  const int tab = GetOrCreateShaderKeyword("A\tB");
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {" SPOT  _EMISSION ", {0, 23}},
      {"DIRECTIONAL", {1}},
      {"A\tB", {tab}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    ShaderKeywordSet expected;
    for (int index : c.indices)
      expected.Enable(index);
    EXPECT_EQ(ParseShaderKeywords(c.text), expected);
  }
  const std::string longName(3000, 'L');
  const ShaderKeywordSet set = ParseShaderKeywords("SPOT " + longName);
  EXPECT_EQ(set.Count(), 2);
  // The 3000-character name is kept whole and takes index 32, right after the tab name, so the
  // cases above registered nothing new.
  EXPECT_STREQ(GetShaderKeywordName(tab + 1), longName.c_str());
}

TEST_F(ShaderKeywordsTest, StringFormSortsNamesBytewise)
{
  ShaderKeywordSet set;
  for (const char* name : {"SPOT", "_EMISSION", "DIRECTIONAL"})
    set.Enable(GetOrCreateShaderKeyword(name));
  // By byte value D (0x44) comes before S (0x53), and S before the underscore (0x5F).
  EXPECT_EQ(ShaderKeywordSetToString(set), "DIRECTIONAL SPOT _EMISSION");
  EXPECT_EQ(ShaderKeywordSetToString(ParseShaderKeywords("POINT_COOKIE POINT")), "POINT POINT_COOKIE");
  EXPECT_EQ(ShaderKeywordSetToString(ShaderKeywordSet()), "");
  EXPECT_EQ(set.Count(), 3);
}

TEST(ShaderKeywordSetTest, SetBits)
{
  ShaderKeywordSet set;
  set.Enable(3);
  set.Enable(127);
  EXPECT_TRUE(set.IsEnabled(3));
  EXPECT_TRUE(set.IsEnabled(127));
  EXPECT_FALSE(set.IsEnabled(64));
  // Index 127 is bit 63 of the second 64-bit word: 127 = 1 * 64 + 63.
  EXPECT_EQ(set.words[1], uint64_t(1) << 63);
  set.Disable(3);
  EXPECT_EQ(set.words[0], 0u);
  set.Reset();
  EXPECT_EQ(set, ShaderKeywordSet());
}
} // namespace
