// The description's shader line: a shader-language text file stored as the
// script of a baked shader, byte for byte what the object line that spells
// the same text out would write.
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

// A shader text with what a description must escape: quotes, backslashes,
// new lines and tabs.
const char kShaderText[] = "Shader \"Hidden/Test\" {\nSubShader { Pass {\n\t// a \\ stays\n} }\n}\n";

struct ShaderFolder : DescriptionTestFolder
{
    ShaderFolder() : DescriptionTestFolder("described-shaders")
    {
        std::ofstream(path / "Test.shader", std::ios::binary) << kShaderText;
        std::ofstream(path / "Empty.shader", std::ios::binary);
    }
    DataBuildContext Context() const
    {
        DataBuildContext context;
        context.descriptionFolder = path.string();
        return context;
    }
};

bool Build(const std::string& text, const DataBuildContext& context, std::vector<UInt8>& bytes, std::string& error)
{
    DataDescription description;
    return ParseDataDescription(text, description, error) && BuildDescribedFile(description.files[0], bytes, error, context);
}
} // namespace

TEST(DescribedShader, TheTextFileBecomesTheShadersScript)
{
    ShaderFolder folder;
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(Build("file a\nshader 7 Test Test.shader\n", folder.Context(), bytes, error)) << error;
    const std::vector<UInt8> spelled = BuildDescribed(
        "file a\nobject 7 48 Shader\n  string m_Name \"Test\" flags 0x1\n"
        "  string m_Script \"Shader \\\"Hidden/Test\\\" {\\nSubShader { Pass {\\n\\t// a \\\\ stays\\n} }\\n}\\n\" flags 0x4000001\n"
        "  string m_PathName \"\" flags 0x1\n  PPtr<Shader>[] m_Dependencies\n  bool m_ShaderIsBaked 1\n  align\nend\n");
    EXPECT_EQ(bytes, spelled);
}

// Dependencies name shaders of the same file, in the order given.
TEST(DescribedShader, DependenciesAreTheShadersReferencesInOrder)
{
    ShaderFolder folder;
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(Build("file a\nshader 7 Test Test.shader dependencies 9 8\nshader 8 B Test.shader\nshader 9 C Test.shader\n",
                      folder.Context(), bytes, error))
        << error;
    const std::string script =
        "  string m_Script \"Shader \\\"Hidden/Test\\\" {\\nSubShader { Pass {\\n\\t// a \\\\ stays\\n} }\\n}\\n\" flags 0x4000001\n";
    const auto spell = [&](int id, const char* name, const char* dependencies) {
        return "object " + std::to_string(id) + " 48 Shader\n  string m_Name \"" + name + "\" flags 0x1\n" + script +
               "  string m_PathName \"\" flags 0x1\n  PPtr<Shader>[] m_Dependencies" + dependencies +
               "\n  bool m_ShaderIsBaked 1\n  align\nend\n";
    };
    const std::vector<UInt8> spelled =
        BuildDescribed("file a\n" + spell(7, "Test", " 0 9 0 8") + spell(8, "B", "") + spell(9, "C", ""));
    EXPECT_EQ(bytes, spelled);
}

TEST(DescribedShader, BadLinesAndUnreadableFilesAreErrorsOfTheLine)
{
    ShaderFolder folder;
    std::vector<UInt8> bytes;
    std::string error;
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"file a\nshader 7 Test\n", "line 2: shader needs: local ID, name, shader file"},
        {"file a\nshader x Test Test.shader\n", "line 2: shader needs: local ID, name, shader file"},
        {"file a\nshader 7 Test Test.shader dependencies\n", "line 2: shader needs: local ID, name, shader file"},
        {"file a\nshader 7 Test Test.shader dependencies 0\n", "line 2: shader needs: local ID, name, shader file"},
        {"file a\nshader 7 Test Test.shader depends 8\n", "line 2: shader needs: local ID, name, shader file"},
        {"file a\nshader 7 Test Missing.shader\n", "line 2: shader 'Test': cannot read the shader file "},
        {"file a\nshader 7 Test Empty.shader\n", "line 2: shader 'Test': cannot read the shader file "},
        {"file a\nshader 7 Test Test.shader\nshader 7 Other Test.shader\n", "line 3: "},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(c.text, folder.Context(), bytes, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}
