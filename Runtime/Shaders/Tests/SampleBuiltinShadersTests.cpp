// The sample data folder's built-in resources and script mapper are stored
// with the classes' real layouts, and the built-in shaders' texts are
// Quillform that the parser accepts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "Tools/DataBuilder/DataDescription.h"

namespace
{
class SampleBuiltinShadersTest : public ShaderAssetTest
{
protected:
  void TearDown() override
  {
    for (SerializedFile* file : m_Files)
      file->Release();
    ShaderAssetTest::TearDown();
  }

  // The sample description's file `name`, opened.
  SerializedFile& Open(const std::string& name)
  {
    std::ifstream stream(KYVEX_SAMPLE_DESCRIPTION);
    std::stringstream text;
    text << stream.rdbuf();
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
    std::vector<UInt8> bytes;
    for (const DescribedFile& described : description.files)
    {
      if (described.name == name)
      {
        EXPECT_TRUE(BuildDescribedFile(described, bytes, error)) << error;
      }
    }
    SerializedFile* file = new SerializedFile();
    m_Files.push_back(file);
    EXPECT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
    return *file;
  }

  // Reads an object of class T; expects the stored tree to equal the running one.
  template<class T>
  T& Read(SerializedFile& file, SInt64 localIdentifier)
  {
    T& object = New<T>();
    ObjectTransferTarget target(object);
    const TypeTree* stored = nullptr;
    bool safeRead = true;
    file.ReadObjectData(localIdentifier, 0, true, &stored, &safeRead, target);
    EXPECT_FALSE(safeRead) << "the stored layout differs from the running one";
    TypeTree running;
    object.BuildTypeTree(running, 0);
    if (stored != nullptr)
    {
      EXPECT_EQ(DescribeTypeTree(*stored), DescribeTypeTree(running));
    }
    return object;
  }

private:
  std::vector<SerializedFile*> m_Files;
};

TEST_F(SampleBuiltinShadersTest, TheBuiltinShadersAreStoredAsShadersAndParse)
{
  SerializedFile& resources = Open("kyvex default resources");
  struct Case
  {
    SInt64 localIdentifier;
    const char* resourceName;
    const char* shaderName;
    size_t passes;
  };
  // The clear shader has a pass per combination of the three clear flags.
  const Case cases[] = {{17, kErrorShaderResourceName, "Hidden/InternalErrorShader", 1},
                        {68, kClearShaderResourceName, "Hidden/InternalClear", 8}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.resourceName);
    Shader& shader = Read<Shader>(resources, c.localIdentifier);
    EXPECT_STREQ(shader.NamedObject::GetName(), c.resourceName);
    EXPECT_TRUE(shader.IsShaderBaked());
    Quillform::ShaderErrors errors;
    int result = -1;
    Quillform::ParsedShader* parsed = Quillform::ParseShaderText(
        shader.GetScript().data(), shader.GetScript().size(), {11, {"gles3", "gles"}}, errors, &result);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->name, c.shaderName);
    ASSERT_EQ(parsed->subShaders.size(), 1u);
    EXPECT_EQ(parsed->subShaders[0]->passes.size(), c.passes);
    Quillform::DestroyParsedShader(parsed);
  }
}

TEST_F(SampleBuiltinShadersTest, TheScriptMapperIsStoredWithItsLayout)
{
  ScriptMapper& mapper = Read<ScriptMapper>(Open("mainData"), 25);
  EXPECT_FALSE(mapper.GetPreloadShaders());
  EXPECT_EQ(mapper.FindShader("Diffuse"), nullptr);
}
} // namespace
