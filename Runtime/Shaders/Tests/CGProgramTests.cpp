#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"

namespace
{
TEST_F(ShaderAssetTest, AProgramTextAssetLoadsAsATextAsset)
{
  TextAsset& text = New<TextAsset>();
  text.SetName("Program");
  text.AssignScriptText(std::string("!!GLES3\\0body", 13));
  text.SetPathName("Assets/Program.cg");
  const std::vector<UInt8> bytes = WriteStream(text);

  CGProgram& program = New<CGProgram>();
  EXPECT_EQ(ReadStream(bytes, program), bytes.size());
  EXPECT_STREQ(program.GetName(), "Program");
  EXPECT_EQ(program.GetScript(), text.GetScript());
  EXPECT_EQ(program.GetPathName(), "Assets/Program.cg");
  EXPECT_EQ(program.GetClassID(), 109);
  EXPECT_EQ(program.GetScriptClassName(), "");
  EXPECT_TRUE(program.IsDerivedFromClassID(TextAsset::kClassID));

  TypeTree programTree, textTree;
  program.BuildTypeTree(programTree, 0);
  text.BuildTypeTree(textTree, 0);
  EXPECT_EQ(DescribeTypeTree(programTree), DescribeTypeTree(textTree)); // root type "TextAsset"
}
} // namespace
