/*
 * Checks the lookup of built-in shader parameter names in four tables: name to index, index to
 * name, and the lifetime of the name index behind the first direction. The fixture builds that
 * index before each test, because the lookups find nothing without it. Hits and misses run as rows
 * of cases through one dispatcher that picks the lookup by table.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace
{

enum class Table { PerObject, Vector, Matrix, TexEnv };

// Hands the caller's index straight to the lookup and adds no default, so the miss test can see
// whether the lookup itself wrote to it.
bool Find(Table table, const char* name, int& index)
{
  switch (table)
  {
  case Table::PerObject: return FindBuiltinPerObjectMatrix(name, index);
  case Table::Vector: return FindBuiltinVector(name, index);
  case Table::Matrix: return FindBuiltinMatrix(name, index);
  case Table::TexEnv: return FindBuiltinTexEnv(name, index);
  }
  return false;
}

class BuiltinShaderParamNamesTest : public ::testing::Test
{
protected:
  // There is no matching teardown, so the build also has to cope with an index left over from the
  // previous test.
  void SetUp() override { BuildBuiltinParamNameIndex(); }
};

TEST_F(BuiltinShaderParamNamesTest, NamesAndAliasesFindTheirIndex)
{
  const struct
  {
    Table table;
    const char* name;
    int index;
  } cases[] = {
      {Table::Matrix, "kyvex_World2Shadow", 5},     {Table::Matrix, "kyvex_World2Shadow0", 5},
      {Table::Matrix, "_World2Shadow", 5},          {Table::Matrix, "kyvex_World2Shadow3", 8},
      {Table::Matrix, "kyvex_CameraInvProjection", 16},
      {Table::Vector, "glstate_light2_position", 10}, {Table::Vector, "glstate_light3_spotDirection", 19},
      {Table::Vector, "glstate_light1_attenuation", 25}, {Table::Vector, "kyvex_LODFade", 60},
      {Table::Vector, "_Time", 70},                 {Table::Vector, "kyvex_SpecCube1_ProbePosition", 115},
      {Table::PerObject, "glstate_matrix_mvp", 0},  {Table::PerObject, "glstate_matrix_invtrans_modelview0", 5},
      {Table::TexEnv, "white", 0},                  {Table::TexEnv, "_PlanarReflectionTex2", 23},
  };
  for (const auto& c : cases)
  {
    // Several rows expect index 0, so the start value is -1: a hit that forgets to write the index
    // fails.
    int index = -1;
    EXPECT_TRUE(Find(c.table, c.name, index)) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
}

TEST_F(BuiltinShaderParamNamesTest, MissesLeaveTheIndexAlone)
{
  const struct
  {
    Table table;
    const char* name;
  } cases[] = {
      {Table::Matrix, "kyvex_world2shadow"},   // differs only in case
      {Table::Vector, "_time"},
      {Table::Vector, "glstate_light4_position"}, // aliases cover lights 0..3 only
      {Table::Vector, "_World2Shadow"},        // a matrix, not a vector
      {Table::TexEnv, ""},
  };
  for (const auto& c : cases)
  {
    int index = 77;
    EXPECT_FALSE(Find(c.table, c.name, index)) << c.name;
    EXPECT_EQ(index, 77) << c.name;
  }
}

TEST_F(BuiltinShaderParamNamesTest, NamesComeFromTheOrderedTablesNeverAliases)
{
  // Index 5 answers to three names in the hit test, and the reverse lookup must settle on this
  // one.
  EXPECT_STREQ(GetBuiltinMatrixName(5), "_World2Shadow");
  EXPECT_STREQ(GetBuiltinVectorName(10), "kyvex_LightPosition2");
  EXPECT_STREQ(GetBuiltinPerObjectMatrixName(2), "_Object2World");
  EXPECT_STREQ(GetBuiltinTexEnvName(4), "grey");
  // 115 is found as a vector index above, so 116 is the first one past the end and gives null.
  EXPECT_EQ(GetBuiltinVectorName(116), nullptr);
  EXPECT_EQ(GetBuiltinMatrixName(-1), nullptr);
}

TEST_F(BuiltinShaderParamNamesTest, DestroyedIndexFindsNothingUntilRebuilt)
{
  DestroyBuiltinParamNameIndex();
  int index = -1;
  EXPECT_FALSE(FindBuiltinVector("_Time", index));
  BuildBuiltinParamNameIndex();
  EXPECT_TRUE(FindBuiltinVector("_Time", index));
}

} // namespace
