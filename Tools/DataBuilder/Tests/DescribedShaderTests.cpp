// The description's shader line: a shader-language text file stored as the
// script of a baked shader, byte for byte what the object line that spells
// the same text out would write, with the built-in shaders its text names
// among its dependencies.
#include "Tools/DataBuilder/ShaderReferences.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The object line of a shader that the shader line must write: the text
// quoted as a description quotes it.
std::string SpelledShader(int id, const char* name, const std::string& text, const char* dependencies)
{
    std::string quoted;
    for (char c : text)
        quoted += c == '"' ? "\\\"" : c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    return "object " + std::to_string(id) + " 48 Shader\n  string m_Name \"" + name + "\" flags 0x1\n" +
           "  string m_Script \"" + quoted + "\" flags 0x4000001\n  string m_PathName \"\" flags 0x1\n" +
           "  PPtr<Shader>[] m_Dependencies" + dependencies + "\n  bool m_ShaderIsBaked 1\n  align\nend\n";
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
    const std::vector<UInt8> spelled = BuildDescribed("file a\n" + SpelledShader(7, "Test", kShaderText, " 0 9 0 8") +
                                                      SpelledShader(8, "B", kShaderText, "") +
                                                      SpelledShader(9, "C", kShaderText, ""));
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

// With a shader check in the context, a text the check refuses is the
// line's error with the check's words; one it reads is written as without.
TEST(DescribedShader, ATextTheCheckRefusesIsTheLinesError)
{
    ShaderFolder folder;
    DataBuildContext context = folder.Context();
    context.checkShader = [](const std::string& text, std::vector<ShaderTextProblem>& problems) {
        problems = {{2, "Parse error: syntax error"}};
        return text.find("Hidden/Test") == std::string::npos;
    };
    std::vector<UInt8> bytes;
    std::string error;
    std::ofstream(folder.path / "Other.shader", std::ios::binary) << "Shader \"Other\" { }";
    EXPECT_FALSE(Build("file a\nshader 7 Test Test.shader\n", context, bytes, error));
    EXPECT_EQ(error, "line 2: shader 'Test': the shader language does not read it: Test.shader:2: Parse error: syntax "
                     "error in \"SubShader { Pass {\"");
    ASSERT_TRUE(Build("file a\nshader 7 Other Other.shader\n", context, bytes, error)) << error;
    EXPECT_EQ(bytes, BuildDescribed("file a\n" + SpelledShader(7, "Other", "Shader \"Other\" { }", "")));
}

// The check's lines are of the composed text; the error names the file and
// line the user wrote it on, through programs and included files, and
// quotes that line.
TEST(DescribedShader, ARefusedTextIsNamedAtTheLineOfItsFile)
{
    ShaderFolder folder;
    DataBuildContext context = folder.Context();
    // Refuses the text at the line of its first "Oops".
    context.checkShader = [](const std::string& text, std::vector<ShaderTextProblem>& problems) {
        const size_t at = text.find("Oops");
        problems = {{1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')),
                     "Parse error: syntax error"}};
        return at == std::string::npos;
    };
    fs::create_directories(folder.path / "Includes");
    std::ofstream(folder.path / "Includes" / "Flat.glsl") << "// a comment\n#ifdef VERTEX\nvoid main() {}\n#endif\n"
                                                         "#ifdef FRAGMENT\nvoid main() {}\n#endif\n";
    std::ofstream(folder.path / "Includes" / "Second.inc") << "Pass {\n  Blend SrcAlpha Oops\n}\n";
    const struct
    {
        const char* text;
        const char* place;
    } cases[] = {
        {"Shader \"A\" {\nSubShader {\n Pass {\n#programs \"Includes/Flat.glsl\"\n }\n Pass { Blend One Oops }\n}\n}\n",
         "A.shader:6: Parse error: syntax error in \"Pass { Blend One Oops }\""},
        {"Shader \"A\" {\nSubShader {\n Pass {\n#programs \"Includes/Flat.glsl\"\n }\n#include \"Includes/Second.inc\"\n}\n}\n",
         "Includes/Second.inc:2: Parse error: syntax error in \"Blend SrcAlpha Oops\""},
    };
    for (const auto& c : cases)
    {
        std::ofstream(folder.path / "A.shader") << c.text;
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(Build("file a\nshader 7 A A.shader\n", context, bytes, error));
        EXPECT_EQ(error, std::string("line 2: shader 'A': the shader language does not read it: ") + c.place) << c.text;
    }
}

TEST(ShaderReferences, NameAndReferencesSkipCommentsAndQuotedPrograms)
{
    const struct
    {
        const char* text;
        const char* name;
        std::vector<std::string> references;
    } cases[] = {
        {"// mine\nShader \"A\" { Fallback \"Unlit/Color\" }", "A", {"Unlit/Color"}},
        {"/* Shader \"B\" */ shader \"A\" { SubShader { UsePass \"Legacy Shaders/VertexLit/SHADOWCASTER\" } "
         "Dependency \"BillboardShader\" = \"Hidden/Tree\" FALLBACK \"Hidden/Tree\", 1 }",
         "A", {"Legacy Shaders/VertexLit", "Hidden/Tree"}},
        {"Shader \"A\" { Pass { Program \"vp\" { SubProgram \"gles\" { \"!!GLES // Fallback x\" } } } Fallback Off }",
         "A", {}},
        {"Shade \"A\" { Fallback \"Unlit/Color\" /* Fallback \"Unlit/Texture\" */ }", "", {"Unlit/Color"}},
        {"Shader \"A\" { Fallback \"unclosed }", "A", {}},
        {"/* a /* b */ Shader \"B\" */ Shader \"A\" { /* c /* d */* e */ Fallback \"Unlit/Color\" */ "
         "Fallback \"Unlit/Texture\" }",
         "A", {"Unlit/Texture"}},
        {"Shader \"A\" { /* unclosed /* nest */ Fallback \"Unlit/Color\" }", "A", {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ShaderNameOf(c.text), c.name) << c.text;
        EXPECT_EQ(ShaderReferencesOf(c.text), c.references) << c.text;
    }
}

namespace
{
// A built-in resource file of two shaders, and shader files that name them
// (and one of their own file, and one that is nowhere).
struct BuiltinShadersFolder : ShaderFolder
{
    BuiltinShadersFolder()
    {
        const std::vector<UInt8> bytes = BuildDescribed(
            "file resources\n"
            "object 30111 48 Shader\n  string m_Script \"Shader \\\"Hidden/Tree\\\" { }\"\nend\n"
            "object 40050 48 Shader\n  string m_Script \"Shader \\\"Unlit/Color\\\" { }\"\nend\n");
        std::ofstream(path / "resources", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::ofstream(path / "Mine.shader", std::ios::binary) << kMine;
        std::ofstream(path / "Own.shader", std::ios::binary) << kOwn;
    }
    DataBuildContext BuiltinContext() const
    {
        DataBuildContext context = Context();
        context.builtinResourcesFile = (path / "resources").string();
        return context;
    }
    static constexpr const char* kMine = "Shader \"Tests/Mine\" { Dependency \"Near\" = \"Tests/Own\" "
                                         "Dependency \"Tree\" = \"Hidden/Tree\" Fallback \"Unlit/Color\" }";
    static constexpr const char* kOwn = "Shader \"Tests/Own\" { Fallback \"Nowhere/Shader\" }";
};

} // namespace

// The player finds a stored shader's fallback and dependencies among its
// stored dependencies only: the built-in shaders the text names follow the
// line's own, through the file's reference to the built-in resources; a
// name a shader line of the file gives itself is the line's to list, and
// a name no built-in shader has adds nothing.
TEST(DescribedShader, BuiltinShadersTheTextNamesAreDependenciesToo)
{
    BuiltinShadersFolder folder;
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(Build("file a\nexternal \"other\"\nexternal \"library/kyvex default resources\"\n"
                      "shader 7 Mine Mine.shader dependencies 8\nshader 8 Own Own.shader\n",
                      folder.BuiltinContext(), bytes, error))
        << error;
    const std::string header = "file a\nexternal \"other\"\nexternal \"library/kyvex default resources\"\n";
    EXPECT_EQ(bytes, BuildDescribed(header + SpelledShader(7, "Mine", folder.kMine, " 0 8 2 30111 2 40050") +
                                    SpelledShader(8, "Own", folder.kOwn, "")));
}

// A text may name a built-in shader by an earlier name, as the player's
// shader lookup follows it (a fallback to "Diffuse" finds "Legacy
// Shaders/Diffuse"): through the context's renaming the line stores the
// shader that now has the name; without it the earlier name finds nothing.
TEST(DescribedShader, ABuiltinShaderNamedByAnEarlierNameIsADependency)
{
    BuiltinShadersFolder folder;
    const DescribedShaderRename rename = [](const std::string& name) -> const char* {
        return name == "Old/Color" ? "Unlit/Color" : nullptr;
    };
    const struct
    {
        const char* text;
        DescribedShaderRename renaming;
        const char* dependencies;
    } cases[] = {
        {"Shader \"Tests/Old\" { Fallback \"Old/Color\" }", rename, " 1 40050"},
        {"Shader \"Tests/Old\" { Fallback \"Old/Color\" }", nullptr, ""},
        // Named by both names: stored once.
        {"Shader \"Tests/Old\" { Dependency \"A\" = \"Unlit/Color\" Fallback \"Old/Color\" }", rename, " 1 40050"},
    };
    const std::string header = "file a\nexternal \"library/kyvex default resources\"\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::ofstream(folder.path / "Old.shader", std::ios::binary | std::ios::trunc) << c.text;
        DataBuildContext context = folder.BuiltinContext();
        context.renameShader = c.renaming;
        std::vector<UInt8> bytes;
        std::string error;
        ASSERT_TRUE(Build(header + "shader 7 Old Old.shader\n", context, bytes, error)) << error;
        EXPECT_EQ(bytes, BuildDescribed(header + SpelledShader(7, "Old", c.text, c.dependencies)));
    }
}

// Without a reference to the built-in resources the file names none of
// their shaders (the built-in resource file itself is written this way).
TEST(DescribedShader, AFileWithoutTheBuiltinResourcesGetsNoBuiltinDependencies)
{
    BuiltinShadersFolder folder;
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(Build("file a\nshader 7 Mine Mine.shader dependencies 8\nshader 8 Own Own.shader\n",
                      folder.BuiltinContext(), bytes, error))
        << error;
    EXPECT_EQ(bytes, BuildDescribed("file a\n" + SpelledShader(7, "Mine", folder.kMine, " 0 8") +
                                    SpelledShader(8, "Own", folder.kOwn, "")));
}

// A name the player will not find among the stored dependencies is the
// line's warning (the build goes on): a shader line of the file that the
// line's dependencies leave out, and a name neither the file nor the
// built-in resources have.
TEST(DescribedShader, NamesThePlayerWillNotFindAreWarnings)
{
    BuiltinShadersFolder folder;
    const std::string unlisted = "line 3: warning: shader 'Mine' names 'Tests/Own', the shader of line 4, which its "
                                 "dependencies do not list: the player does not find it (add `dependencies 8`)";
    const std::string nowhere = "line 4: warning: shader 'Own' names 'Nowhere/Shader', which neither a shader line of "
                                "the file nor the built-in resources have: the player does not find it";
    const struct
    {
        const char* mine;
        std::vector<std::string> warnings;
    } cases[] = {
        {"shader 7 Mine Mine.shader dependencies 8\n", {nowhere}},
        {"shader 7 Mine Mine.shader\n", {unlisted, nowhere}},
    };
    for (const auto& c : cases)
    {
        DataBuildContext context = folder.BuiltinContext();
        std::vector<std::string> warnings;
        context.warnings = &warnings;
        std::vector<UInt8> bytes;
        std::string error;
        ASSERT_TRUE(Build(std::string("file a\nexternal \"library/kyvex default resources\"\n") + c.mine +
                              "shader 8 Own Own.shader\n",
                          context, bytes, error))
            << error;
        EXPECT_EQ(warnings, c.warnings) << c.mine;
    }
}
