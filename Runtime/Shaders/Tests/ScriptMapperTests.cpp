/*
 * Checks how the script mapper finds shaders by name, which one it picks when several share a
 * name, and what it writes to a stream. Shaders are made from recipes, so no real shader text is
 * parsed. A new mapper is also installed as the manager, which is how the free dependency lookup
 * reaches it without being handed one.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"

namespace
{
class ScriptMapperTest : public ShaderAssetTest
{
protected:
  Shader& Named(const std::string& name)
  {
    // Recipes are stored under the shader's text, so the counter keeps texts apart even for equal
    // names: "text of Shared1" and "text of Shared2".
    return NewShader("text of " + name + std::to_string(++m_Count), {name, true, {{{{"ALWAYS"}}}}, {}, ""});
  }
  // Two shaders under one name, the lower instance ID first.
  std::pair<Shader*, Shader*> TwoUnderOneName(ScriptMapper& mapper, const std::string& name)
  {
    Shader* a = &Named(name);
    Shader* b = &Named(name);
    // Sorting by ID makes the expected winner independent of the order in which IDs are handed
    // out.
    if (b->GetInstanceID() < a->GetInstanceID())
      std::swap(a, b);
    mapper.AddShader(*a, name);
    mapper.AddShader(*b, name);
    return {a, b};
  }
  int m_Count = 0;
};

TEST_F(ScriptMapperTest, FindsByNameThenByTheRenamedName)
{
  ScriptMapper& mapper = NewScriptMapper();
  Shader& diffuse = Named("Legacy Shaders/Diffuse");
  Shader& skybox = Named("Skybox/6 Sided");
  Shader& terrain = Named("Nature/Terrain/Diffuse");
  Shader& direct = Named("RenderFX/Skybox Cubed"); // an old name registered as such
  Shader& cubemap = Named("Skybox/Cubemap");
  mapper.AddShader(diffuse, "Legacy Shaders/Diffuse");
  mapper.AddShader(skybox, "Skybox/6 Sided");
  mapper.AddShader(terrain, "Nature/Terrain/Diffuse");
  mapper.AddShader(direct, "RenderFX/Skybox Cubed");
  mapper.AddShader(cubemap, "Skybox/Cubemap");
  struct Case
  {
    const char* name;
    Shader* expected;
  };
  // Matching respects case, so "diffuse" finds nothing, while " Diffuse" with its leading space
  // has a renamed form. "RenderFX/Skybox Cubed" is registered itself, and an exact match comes
  // before renaming.
  const Case cases[] = {
      {"Legacy Shaders/Diffuse", &diffuse},
      {"Diffuse", &diffuse},
      {" Diffuse", &diffuse},
      {"diffuse", nullptr},
      {"RenderFX/Skybox", &skybox},
      {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", &terrain},
      {"RenderFX/Skybox Cubed", &direct},
      {"Unknown", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mapper.FindShader(c.name), c.expected);
  }
  EXPECT_STREQ(GetRenamedShaderName("Transparent/Cutout/Soft Edge Unlit"),
               "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit");
  EXPECT_STREQ(GetRenamedShaderName(" Diffuse (fast)"), "Legacy Shaders/Diffuse Fast");
  // Null means there is no newer name, so a caller must test the result before using it as a
  // string.
  EXPECT_EQ(GetRenamedShaderName("Legacy Shaders/Diffuse"), nullptr);
}

TEST_F(ScriptMapperTest, OfShadersUnderOneNameTheOneNotHiddenWins)
{
  ScriptMapper& mapper = NewScriptMapper();
  auto [first, second] = TwoUnderOneName(mapper, "Shared");
  // With one of the two hidden, the other wins whatever its ID. With both hidden, the lower ID
  // decides, which is the first.
  first->SetHideFlags(61);
  EXPECT_EQ(mapper.FindShader("Shared"), second);
  second->SetHideFlags(61);
  EXPECT_EQ(mapper.FindShader("Shared"), first);
  // Visible again, the second would win if it still counted. Getting the first, which is still
  // hidden, therefore shows that a destroyed shader is passed over.
  second->SetHideFlags(0);
  Destroy(*second);
  EXPECT_EQ(mapper.FindShader("Shared"), first);
}

TEST_F(ScriptMapperTest, FindDependencyShaderRecordsOnlyOutsideListMode)
{
  ScriptMapper& mapper = NewScriptMapper();
  Shader& diffuse = Named("Legacy Shaders/Diffuse");
  mapper.AddShader(diffuse, "Legacy Shaders/Diffuse");
  std::vector<PPtr<Shader>> list;
  EXPECT_EQ(FindDependencyShader("Diffuse", list, false), &diffuse);
  // Finds the same shader under its full name; the list still has one entry, so a shader is not
  // recorded twice.
  EXPECT_EQ(FindDependencyShader("Legacy Shaders/Diffuse", list, false), &diffuse);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].GetInstanceID(), diffuse.GetInstanceID());

  // The empty reference stands first, so the search has to step over it to reach the shader.
  std::vector<PPtr<Shader>> baked = {PPtr<Shader>::FromInstanceID(0), PPtr<Shader>(&diffuse)};
  EXPECT_EQ(FindDependencyShader(" Diffuse", baked, true), &diffuse); // by the renamed name
  // In list mode a name that is not in the list gives null, and the list keeps its two entries.
  EXPECT_EQ(FindDependencyShader("Skybox/6 Sided", baked, true), nullptr);
  EXPECT_EQ(baked.size(), 2u);
}

TEST_F(ScriptMapperTest, ThePreloadFlagDecidesWhetherTheShaderMapTravels)
{
  ScriptMapper& mapper = NewScriptMapper();
  Shader& diffuse = Named("Legacy Shaders/Diffuse");
  mapper.AddShader(diffuse, "Legacy Shaders/Diffuse");
  struct Case
  {
    bool preload;
    UInt32 flags;
    bool mapTravels;
  };
  // The map is left out only when the transfer flag is set and preloading is off; each of the
  // other two combinations writes it.
  const Case cases[] = {{false, kScriptMapperPreloadTransferFlag, false},
                        {true, kScriptMapperPreloadTransferFlag, true},
                        {false, 0, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.preload);
    mapper.SetPreloadShaders(c.preload);
    const std::vector<UInt8> bytes = WriteStream(mapper, c.flags);
    ScriptMapper& read = New<ScriptMapper>();
    // Must be set before reading. The map comes ahead of the boolean in the layout, so the reader
    // cannot learn from the stream in time whether a map is there.
    read.SetPreloadShaders(c.preload);
    // Reading must use up every byte, or reader and writer disagree about the map.
    EXPECT_EQ(ReadStream(bytes, read, c.flags), bytes.size());
    EXPECT_EQ(read.GetPreloadShaders(), c.preload);
    EXPECT_EQ(read.FindShader("Diffuse"), c.mapTravels ? &diffuse : nullptr);
    if (!c.mapTravels)
    {
      EXPECT_EQ(bytes.size(), 1u); // only the boolean
    }
  }
}
TEST_F(ScriptMapperTest, StoredLayoutIsTheNameMapThenTheFlag)
{
  TypeTree tree;
  NewScriptMapper().BuildTypeTree(tree, 0);
  // Each line gives name, type and byte size, with -1 for a varying size, and indentation shows
  // the nesting. A shader reference takes 12 bytes: 4 for the file ID and 8 for the path ID.
  const std::vector<std::string> expected = {
      "Base ScriptMapper -1",
      "  m_Shaders NameToObjectMap -1",
      "    m_ObjectToName map -1",
      "      Array Array -1",
      "        size int 4",
      "        data pair -1",
      "          first PPtr<Shader> 12",
      "            m_FileID int 4 0x1",
      "            m_PathID SInt64 8 0x1",
      "          second string -1 align",
      "            Array Array -1 0x1",
      "              size int 4 0x1",
      "              data char 1 0x1",
      "  m_PreloadShaders bool 1",
  };
  EXPECT_EQ(DescribeTypeTree(tree), expected);
}
} // namespace
