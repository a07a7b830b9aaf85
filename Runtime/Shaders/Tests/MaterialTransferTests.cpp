// The serialized form of materials: its type tree, byte-identical round
// trips in both byte orders and through the safe reader, repeated names,
// defaults written for a material that never built its sheet, and stored
// counts that do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tools/DataBuilder/DataDescription.h"

namespace
{
using MaterialTesting::MaterialTest;
using MaterialTesting::Name;

class MaterialTransferTest : public MaterialTest
{
protected:
  // Creates the material through the class factory, with no tags or saved properties, so what a
  // test finds after reading came from the stream.
  Kyvex::Material& Blank()
  {
    return Keep(static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject)));
  }
  // `bytes` with every `from` replaced by `to` (of the same length).
  static std::vector<UInt8> Replace(std::vector<UInt8> bytes, const std::string& from, const std::string& to)
  {
    // The copy returns the position just past the replacement, and the search goes on from there,
    // so replaced text is not scanned again. Equal lengths matter: the strings' stored sizes stay
    // right and nothing after them is overwritten.
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end();)
      at = std::copy(to.begin(), to.end(), at);
    return bytes;
  }
};

TEST_F(MaterialTransferTest, TheTypeTreeListsTheStoredFields)
{
  Kyvex::Material& material = NewMaterial(Lit());
  TypeTree tree;
  material.BuildTypeTree(tree, 0);
  EXPECT_EQ(TypeTreeIterator(&tree, 0).GetNode().m_Version, 6);
  std::vector<std::string> lines = DescribeTypeTree(tree);
  // Skips the fields that come before the material's own, so the list below does not depend on
  // them. Calling rfind with position 0 tests for a prefix, and the two leading spaces pin the
  // depth.
  const auto shader = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("  m_Shader ", 0) == 0;
  });
  ASSERT_NE(shader, lines.end());
  // Each line gives the depth as indentation, then name, type, byte size and any flags. A size of
  // -1 marks data of variable length, and fixed sizes add up: KyvexTexEnv is 12 + 8 + 8 = 28.
  const std::vector<std::string> expected = {
      "  m_Shader PPtr<Shader> 12",
      "    m_FileID int 4 0x1",
      "    m_PathID SInt64 8 0x1",
      "  m_ShaderKeywords string -1 align",
      "    Array Array -1 0x1",
      "      size int 4 0x1",
      "      data char 1 0x1",
      "  m_LightmapFlags unsigned int 4",
      "  m_CustomRenderQueue int 4",
      "  stringTagMap map -1",
      "    Array Array -1",
      "      size int 4",
      "      data pair -1",
      "        first string -1 align",
      "          Array Array -1 0x1",
      "            size int 4 0x1",
      "            data char 1 0x1",
      "        second string -1 align",
      "          Array Array -1 0x1",
      "            size int 4 0x1",
      "            data char 1 0x1",
      "  m_SavedProperties KyvexPropertySheet -1",
      "    m_TexEnvs map -1",
      "      Array Array -1",
      "        size int 4",
      "        data pair -1",
      "          first FastPropertyName -1",
      "            name string -1 align",
      "              Array Array -1 0x1",
      "                size int 4 0x1",
      "                data char 1 0x1",
      "          second KyvexTexEnv 28",
      "            m_Texture PPtr<Texture> 12",
      "              m_FileID int 4 0x1",
      "              m_PathID SInt64 8 0x1",
      "            m_Scale Vector2f 8 0x200000",
      "              x float 4 0x200000",
      "              y float 4 0x200000",
      "            m_Offset Vector2f 8 0x200000",
      "              x float 4 0x200000",
      "              y float 4 0x200000",
      "    m_Floats map -1",
      "      Array Array -1",
      "        size int 4",
      "        data pair -1",
      "          first FastPropertyName -1",
      "            name string -1 align",
      "              Array Array -1 0x1",
      "                size int 4 0x1",
      "                data char 1 0x1",
      "          second float 4",
      "    m_Colors map -1",
      "      Array Array -1",
      "        size int 4",
      "        data pair -1",
      "          first FastPropertyName -1",
      "            name string -1 align",
      "              Array Array -1 0x1",
      "                size int 4 0x1",
      "                data char 1 0x1",
      "          second ColorRGBA 16",
      "            r float 4",
      "            g float 4",
      "            b float 4",
      "            a float 4",
  };
  const std::vector<std::string> actual(shader, lines.end());
  // Fatal on purpose: the loop below indexes both lists by the same counter.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(actual[i], expected[i]) << "node " << i;
  for (int i = 0; i < tree.NodeCount(); ++i)
  {
    // The printed lines carry no version, so the property sheet's version is checked on the node
    // itself.
    if (std::string(TypeTreeIterator(&tree, i).Type()) == "KyvexPropertySheet")
    {
      EXPECT_EQ(tree.GetNode(i).m_Version, 2);
    }
  }
}

TEST_F(MaterialTransferTest, WriteReadWriteGivesTheSameBytesInEveryReader)
{
  // Names interned out of their string order.
  const int32_t late = Name("_ZzLate"), early = Name("_AaEarly");
  Kyvex::Material& material = NewMaterial(Lit());
  material.GetSavedProperties().m_Floats[late] = 1.5f;
  material.GetSavedProperties().m_Floats[early] = 2.5f;
  material.SetColor(Name("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
  material.SetTextureScale(Name("_MainTex"), 2, 3);
  // Stored in an order the keyword set would not produce itself, so the checks show that the
  // string passes through unchanged.
  material.SetStoredShaderKeywords("_EMISSION SPOT");
  material.SetCustomRenderQueue(2450);
  material.SetLightmapFlags(2);
  material.SetTag(Quillform::GetShaderTagID("RenderType"), Quillform::GetShaderTagID("Opaque"));
  material.SetTag(Quillform::GetShaderTagID("Alpha"), Quillform::GetShaderTagID("Beta"));
  const std::vector<UInt8> native = WriteStream(material);
  const std::vector<UInt8> swapped = WriteStream<Kyvex::Material, true>(material);
  // Makes sure that the swapped stream really differs; otherwise the swapped checks below would
  // merely repeat the native ones.
  EXPECT_NE(native, swapped);

  Kyvex::Material& fromNative = Blank();
  // The reader must consume exactly what was written. A field skipped on reading would leave bytes
  // over even if the values looked right.
  EXPECT_EQ(ReadStream(native, fromNative), native.size());
  EXPECT_EQ(WriteStream(fromNative), native);
  Kyvex::Material& fromSwapped = Blank();
  ReadStream<true>(swapped, fromSwapped);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_EQ((WriteStream<Kyvex::Material, true>(fromSwapped)), swapped);
  // Reading swapped data and writing it natively must give the native bytes, so the byte order of
  // the source leaves no trace in the material.
  EXPECT_EQ(WriteStream(fromSwapped), native);
  TypeTree tree;
  material.BuildTypeTree(tree, 0);
  Kyvex::Material& fromSafe = Blank();
  // This reader is guided by the type tree describing the bytes, so the tree and the writer have
  // to agree on each field.
  SafeReadObject(tree, native, fromSafe);
  EXPECT_EQ(WriteStream(fromSafe), native);

  EXPECT_EQ(fromNative.GetShaderKeywords(), "_EMISSION SPOT");
  EXPECT_EQ(fromNative.GetShaderInstanceID(), material.GetShaderInstanceID());
  EXPECT_EQ(fromNative.GetCustomRenderQueue(), 2450);
  EXPECT_EQ(fromNative.GetLightmapFlags(), 2u);
  EXPECT_EQ(fromNative.GetTagMap(), material.GetTagMap());
  EXPECT_EQ(fromNative.GetSavedProperties().m_Floats, material.GetSavedProperties().m_Floats);
  EXPECT_EQ(fromNative.GetSavedProperties().m_Colors, material.GetSavedProperties().m_Colors);
  EXPECT_EQ(fromNative.GetSavedProperties().m_TexEnvs, material.GetSavedProperties().m_TexEnvs);
  // Properties are written by name: the earlier string first.
  const std::string text(native.begin(), native.end());
  // The later string was interned first, so a file written in order of ids could differ from run
  // to run; sorting by string keeps the bytes independent of interning.
  EXPECT_LT(text.find("_AaEarly"), text.find("_ZzLate"));
}

// A material described to the data builder field by field, as a scene file
// stores it, with a repeated property name and a repeated tag name.
const char kDescribedMaterial[] = R"(struct FastPropertyName
  string name ""
end
struct Vector2f
  float x 0
  float y 0
end
struct KyvexTexEnv
  PPtr<Texture> m_Texture 0 0
  Vector2f m_Scale 1 1 flags 0x200000
  Vector2f m_Offset 0 0 flags 0x200000
end
struct ColorRGBA
  float r 0
  float g 0
  float b 0
  float a 0
end
struct TexEnvEntry type pair
  FastPropertyName first
  KyvexTexEnv second
end
struct FloatEntry type pair
  FastPropertyName first
  float second 0
end
struct ColorEntry type pair
  FastPropertyName first
  ColorRGBA second
end
struct TagEntry type pair
  string first ""
  string second ""
end
struct KyvexPropertySheet version 2
  TexEnvEntry{} m_TexEnvs
  FloatEntry{} m_Floats
  ColorEntry{} m_Colors
end
)";

// Two entries are repeated with different values: the tag RenderType as Opaque then Cutout, and
// `_Gloss` as 0.25 then 0.75, so the result tells which one was kept. In a raw string the
// backslash and line break reach the description parser as written.
const char kDescribedObject[] = R"(object 1 21 Material version 6
  string m_Name "Described"
  PPtr<Shader> m_Shader 0 0
  string m_ShaderKeywords "_EMISSION SPOT"
  UInt32 m_LightmapFlags 4
  int m_CustomRenderQueue 2000
  TagEntry{} stringTagMap { "RenderType" "Opaque" } { "RenderType" "Cutout" }
  KyvexPropertySheet m_SavedProperties [ { { "_MainTex" } { 0 0 { 2 3 } { 0.5 0 } } } ] \
    [ { { "_Gloss" } 0.25 } { { "_Gloss" } 0.75 } ] [ { { "_Color" } { 1 0.5 0 1 } } ]
end
)";

TEST_F(MaterialTransferTest, ADescribedFileLoadsKeepingTheFirstOfRepeatedNames)
{
  // The same description is built in both byte orders by adding a suffix to its file line, and the
  // loaded values must not differ.
  for (const char* order : {"", " big-endian"})
  {
    DataDescription description;
    std::string error;
    const std::string text = std::string(kDescribedMaterial) + "file material" + order + "\n" + kDescribedObject;
    ASSERT_TRUE(ParseDataDescription(text, description, error)) << error;
    std::vector<UInt8> file;
    ASSERT_TRUE(BuildDescribedFile(description.files[0], file, error)) << error;
    Kyvex::Material& material = Blank();
    SerializedFile* serialized = new SerializedFile();
    ASSERT_EQ(serialized->OpenForReading(std::make_unique<OwningMemoryCacheReader>(file), 0), kSerializedFileOpened);
    ObjectTransferTarget target(material);
    // The first argument is the object's id within the file, the 1 in the description's object
    // line.
    serialized->ReadObjectData(1, 0, false, nullptr, nullptr, target);
    // The file is given up before the checks, so the material must hold its own copies of
    // everything it read.
    serialized->Release();
    EXPECT_STREQ(material.GetName(), "Described") << order;
    EXPECT_EQ(material.GetShaderKeywords(), "_EMISSION SPOT");
    EXPECT_EQ(material.GetLightmapFlags(), 4u);
    EXPECT_EQ(material.GetCustomRenderQueue(), 2000);
    EXPECT_EQ(material.GetTag("RenderType", true, ""), "Opaque");
    const KyvexPropertySheet& saved = material.GetSavedProperties();
    // The second `_Gloss` must neither add an entry nor replace the first value, so one entry with
    // 0.25 remains.
    EXPECT_EQ(saved.m_Floats.size(), 1u);
    EXPECT_EQ(saved.m_Floats.at(Name("_Gloss")), 0.25f);
    EXPECT_EQ(saved.m_Colors.at(Name("_Color")), ColorRGBAf(1, 0.5f, 0, 1));
    const KyvexTexEnv& env = saved.m_TexEnvs.at(Name("_MainTex"));
    EXPECT_EQ(env.scale[1], 3.0f);
    EXPECT_EQ(env.offset[0], 0.5f);
    EXPECT_EQ(env.texture, 0);
  }
}

TEST_F(MaterialTransferTest, RepeatedPropertyAndTagNamesKeepTheFirst)
{
  Kyvex::Material& material = NewMaterial(Lit());
  material.GetSavedProperties().m_Floats[Name("_DupA")] = 1.0f;
  material.GetSavedProperties().m_Floats[Name("_DupB")] = 2.0f;
  material.SetTag(Quillform::GetShaderTagID("TagA"), Quillform::GetShaderTagID("One"));
  material.SetTag(Quillform::GetShaderTagID("TagB"), Quillform::GetShaderTagID("Two"));
  // A map cannot hold the same key twice, so the repeats are made in the written bytes. Writing by
  // name puts `_DupA` with 1.0 ahead of `_DupB` with 2.0, so after the renaming the stream has
  // `_DupA` twice and 1.0 comes first.
  const std::vector<UInt8> bytes = Replace(Replace(WriteStream(material), "_DupB", "_DupA"), "TagB", "TagA");
  Kyvex::Material& read = Blank();
  ReadStream(bytes, read);
  EXPECT_EQ(read.GetSavedProperties().m_Floats.at(Name("_DupA")), 1.0f);
  EXPECT_EQ(read.GetSavedProperties().m_Floats.count(Name("_DupB")), 0u);
  EXPECT_EQ(read.GetTagValue(Quillform::GetShaderTagID("TagA")), Quillform::GetShaderTagID("One"));
  // Both stored pairs now use the key TagA, so a count of one shows that the second was dropped.
  EXPECT_EQ(read.GetTagMap().size(), 1u);
}

TEST_F(MaterialTransferTest, AMaterialThatNeverBuiltItsSheetWritesTheShadersDefaults)
{
  Kyvex::Material& material = NewMaterial(Lit());
  // Releasing the sheet and clearing the saved values leaves a material whose declared properties
  // are recorded nowhere but in its shader, so the writer has to fetch the defaults from there.
  material.ReleasePropertySheet();
  material.GetSavedProperties().Clear();
  material.GetSavedProperties().m_Floats[Name("_NotDeclared")] = 7.0f;
  Kyvex::Material& read = Blank();
  ReadStream(WriteStream(material), read);
  const KyvexPropertySheet& saved = read.GetSavedProperties();
  EXPECT_EQ(saved.m_Floats.at(Name("_Gloss")), 0.5f);
  EXPECT_EQ(saved.m_Floats.at(Name("_Z")), 4.0f);
  // Filling in defaults must add to the saved values, not replace them: an entry the shader does
  // not declare is still written.
  EXPECT_EQ(saved.m_Floats.at(Name("_NotDeclared")), 7.0f);
  EXPECT_EQ(saved.m_Colors.at(Name("_Color")), ColorRGBAf(1, 1, 1, 1));
  EXPECT_EQ(saved.m_TexEnvs.count(Name("_MainTex")), 1u);
  // Empty maps and an empty keyword string are bare zero counts.
  Kyvex::Material& blank = Blank();
  const std::vector<UInt8> bytes = WriteStream(blank);
  // Four counts of four bytes each make the last 16 bytes.
  const std::vector<UInt8> tail(bytes.end() - 16, bytes.end()); // tags, texture envs, floats, colours
  EXPECT_EQ(tail, std::vector<UInt8>(16, 0));
}

TEST_F(MaterialTransferTest, ACountBeyondTheRemainingBytesIsRefused)
{
  Kyvex::Material& blank = Blank();
  std::vector<UInt8> bytes = WriteStream(blank);
  // A positive count far larger than the stream could hold, so it has to be refused by comparing
  // it with the bytes that remain.
  const UInt32 huge = 0x7FFFFFF0u; // the colour count, the last field
  // Copied with memcpy because the field may not be aligned for a 32-bit write at that place in
  // the buffer.
  std::memcpy(bytes.data() + bytes.size() - 4, &huge, sizeof(huge));
  // Created before the read so that it can collect what the read reports.
  SerializeMessages messages;
  Kyvex::Material& read = Blank();
  ReadStream(bytes, read);
  // Fatal, since the next line reads the first message.
  ASSERT_FALSE(messages.texts.empty());
  EXPECT_NE(messages.texts[0].find("corrupted"), std::string::npos);
  // The refused count must leave the map empty, with no entries made up from bytes beyond the end.
  EXPECT_TRUE(read.GetSavedProperties().m_Colors.empty());
}

TEST_F(MaterialTransferTest, TheRemapVisitsTheShaderThenTexturesByName)
{
  Kyvex::Material& material = NewMaterial(Lit());
  material.GetSavedProperties().m_TexEnvs.at(Name("_MainTex")).texture = 41;
  // Records each id in the order of visits and changes 41 to 42 alone, so both the order and the
  // writing back of a new id can be checked.
  struct Remap : GenerateIDFunctor
  {
    std::vector<int> visited;
    SInt32 GenerateInstanceID(SInt32 id, UInt32) override
    {
      visited.push_back(id);
      return id == 41 ? 42 : id;
    }
  } functor;
  PPtrRemapTransfer remap(0, true);
  remap.SetGenerateIDFunctor(&functor);
  ObjectTransferTarget(material).TransferRemapPPtrs(remap);
  const std::vector<int>& visited = functor.visited;
  // The checks count from the back, so other references visited earlier do not matter. The size is
  // tested first because the next line subtracts 2 from it.
  ASSERT_GE(visited.size(), 2u);
  EXPECT_EQ(visited[visited.size() - 2], material.GetShaderInstanceID());
  EXPECT_EQ(visited.back(), 41);
  // The id returned by the functor has to end up in the saved map; visiting the texture without
  // storing the answer would leave 41.
  EXPECT_EQ(material.GetSavedProperties().m_TexEnvs.at(Name("_MainTex")).texture, 42);
}
} // namespace
