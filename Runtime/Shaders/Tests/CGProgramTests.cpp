/*
 * Builds a serialized file in memory from a text description, reads its one object into a
 * CGProgram and checks the fields, the class identity and the type tree.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "Tools/DataBuilder/DataDescription.h"

namespace
{
// A serialized file holding one program text asset, stored as a TextAsset.
const char* const kProgramFile = R"(file programs
object 7 109 TextAsset
  string m_Name "Program" flags 0x1
  string m_Script "!!GLES3\0body" flags 0x4000001
  string m_PathName "Assets/Program.cg" flags 0x1
end
)";

// The object is stored under class ID 109 but with the type name TextAsset, and both must survive:
// the ID picks CGProgram, while the layout is that of a text asset.
TEST_F(ShaderAssetTest, AProgramTextAssetLoadsAsATextAsset)
{
  DataDescription description;
  std::string error;
  ASSERT_TRUE(ParseDataDescription(kProgramFile, description, error)) << error;
  std::vector<UInt8> bytes;
  ASSERT_TRUE(BuildDescribedFile(description.files[0], bytes, error)) << error;
  SerializedFile* file = new SerializedFile();
  ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
  EXPECT_EQ(file->GetClassIDOf(7), CGProgram::kClassID);

  CGProgram& program = New<CGProgram>();
  ObjectTransferTarget target(program);
  const TypeTree* stored = nullptr;
  // Starts as true so that the later check for false proves that ReadObjectData wrote it.
  bool safeRead = true;
  file->ReadObjectData(7, 0, true, &stored, &safeRead, target);
  file->Release();
  EXPECT_FALSE(safeRead); // the stored layout is the running one
  EXPECT_STREQ(program.GetName(), "Program");
  // The explicit length keeps the embedded zero: 7 characters, the zero and 4 more make 12.
  // Without it the expected string would end at the zero.
  EXPECT_EQ(program.GetScript(), std::string("!!GLES3\0body", 12));
  EXPECT_EQ(program.GetPathName(), "Assets/Program.cg");
  EXPECT_EQ(program.GetClassID(), 109);
  // The description stores no script class name, so it reads back empty.
  EXPECT_EQ(program.GetScriptClassName(), "");
  EXPECT_TRUE(program.IsDerivedFromClassID(TextAsset::kClassID));

  TypeTree tree;
  program.BuildTypeTree(tree, 0);
  EXPECT_EQ(DescribeTypeTree(tree)[0], "Base TextAsset -1");
}
} // namespace
