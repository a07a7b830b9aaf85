// The composition of a shader file at build time: included files in place,
// a #programs line written out as both versions' sub-programs per keyword
// combination, and the errors of malformed directives and bad includes.
#include "Tools/DataBuilder/ShaderSourceText.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
struct ShaderSources : DescriptionTestFolder
{
    ShaderSources() : DescriptionTestFolder("shader-sources") {}

    std::string Write(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
    std::string Compose(const std::string& name, std::string& error) const
    {
        std::string text;
        error.clear();
        ReadShaderText((path / name).string(), text, error);
        return text;
    }
};
} // namespace

TEST(ShaderSourceText, AFileWithoutDirectivesIsStoredAsItIs)
{
    ShaderSources sources;
    const std::string text = "Shader \"A\" {\r\n #ifdef VERTEX\n\t// kept\n}";
    sources.Write("A.shader", text);
    std::string error;
    EXPECT_EQ(sources.Compose("A.shader", error), text);
    EXPECT_EQ(error, "");
}

TEST(ShaderSourceText, IncludesAreComposedInPlaceRelativeToTheirFile)
{
    ShaderSources sources;
    sources.Write("Shaders/A.shader", "before\n  #include \"../GLSL/B.glsl\"\nafter\n");
    sources.Write("GLSL/B.glsl", "b1\n#include \"C.glsl\"\nb2");
    sources.Write("GLSL/C.glsl", "c\n");
    std::string error;
    EXPECT_EQ(sources.Compose("Shaders/A.shader", error), "before\nb1\nc\nb2\nafter\n");
    EXPECT_EQ(error, "");
}

// Every keyword combination (a file of #variants lines counts as its
// lines), GLSL ES 3.00 first: the version line, then each stage: the
// names defined, the GLSL files by number, its lines without comments,
// indentation or blank lines and with the conditionals decided by the
// stage, the keywords, the names and the version, each line numbered as in
// its file (by a mark, or blank lines for a short gap) where it does not
// follow the line before it; then the fragment halves.
TEST(ShaderSourceText, ProgramsAreWrittenPerVariantAndStage)
{
    ShaderSources sources;
    sources.Write("Lit.glsl", "// the library\n#define TINT 0.5 // kept\n#if MODE == 2 && !defined(OTHER)\n"
                              "uniform lowp vec4 c;\n#endif\n\n  #ifdef VERTEX\nvoid main() { v(); }\n#elif FOG_LINEAR\n"
                              "void main() { fog(); }\n#else\nvoid main() { f(); }\n#endif\n"
                              "#if __VERSION__ >= 300 && defined(SHADOWS_NATIVE)\nnative();\n#endif\n");
    sources.Write("Shadows.inc", "#variants gles3: SHADOWS_SCREEN SHADOWS_NATIVE\n\n");
    sources.Write("A.shader", "Pass {\n#programs \"Lit.glsl\" BASE MODE=2\n#variants _ | FOG_LINEAR\n"
                              "#include \"Shadows.inc\"\n}\n");
    // Lines 3 and 5 to 7 left out are blank lines; longer gaps are marks.
    const auto stages = [](const std::string& fragment, bool native) {
        const std::string head = "#define BASE 1\n#define MODE 2\n// sources: 0 Lit.glsl\n#line 2 0\n#define TINT 0.5\n"
                                 "\nuniform lowp vec4 c;\n";
        const std::string main = fragment == "f" ? "#line 12 0\nvoid main() { f(); }\n" : "#line 10 0\nvoid main() { fog(); }\n";
        const std::string fragmentTail = fragment == "f" ? "\n\nnative();\n" : "\n\n\n\nnative();\n";
        return "#ifdef VERTEX\n" + head + "\n\n\nvoid main() { v(); }\n" + (native ? "#line 15 0\nnative();\n" : "") +
               "#endif\n#ifdef FRAGMENT\n" + head + main + (native ? fragmentTail : "") + "#endif\n";
    };
    const std::string expected =
        "Pass {\nProgram \"vp\" {\n"
        " SubProgram \"gles3\" { Keywords { \"SHADOWS_SCREEN\" \"SHADOWS_NATIVE\" } \"!!GLES3\n#version 300 es\n" +
        stages("f", true) + "\" }\n"
        " SubProgram \"gles3\" { Keywords { \"FOG_LINEAR\" \"SHADOWS_SCREEN\" \"SHADOWS_NATIVE\" } \"!!GLES3\n#version 300 es\n" +
        stages("fog", true) + "\" }\n"
        " SubProgram \"gles\" { \"!!GLES\n" + stages("f", false) + "\" }\n"
        " SubProgram \"gles\" { Keywords { \"FOG_LINEAR\" } \"!!GLES\n" + stages("fog", false) + "\" }\n"
        "}\nProgram \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } SubProgram \"gles\" { \"!!GLES\" } }\n}\n";
    std::string error;
    EXPECT_EQ(sources.Compose("A.shader", error), expected);
    EXPECT_EQ(error, "");
}

TEST(ShaderSourceText, BadDirectivesAndIncludesAreErrorsOfTheirLine)
{
    ShaderSources sources;
    sources.Write("Quote.glsl", "uniform lowp vec4 \"c\";\n");
    sources.Write("Self.glsl", "#include \"Self.glsl\"\n");
    sources.Write("Empty.shader", "");
    sources.Write("Unclosed.glsl", "#ifdef VERTEX\n");
    sources.Write("Stray.glsl", "x\n#endif\n");
    sources.Write("BadCondition.glsl", "#if (A\n#endif\n");
    sources.Write("NotNumber.glsl", "#define T texture\n#if T > 1\n#endif\n");
    sources.Write("Library/Stray.glsl", "// a library\nx\n#endif\n");
    sources.Write("Included.glsl", "\n#include \"Library/Stray.glsl\"\n");
    const struct
    {
        const char* text;
        std::string error; // after the folder
    } cases[] = {
        {"a\n#include Missing.glsl\n", "/A.shader:2: #include needs a quoted file name"},
        {"#include \"Missing.glsl\"\n", "cannot read the shader file "},
        {"#include \"Self.glsl\"\n", "/Self.glsl:0: "},
        {"#programs Lit.glsl\n", "/A.shader:1: #programs needs a quoted GLSL file name"},
        {"#programs \"Quote.glsl\"\n", "/A.shader:1: the GLSL of "},
        {"#programs \"Quote.glsl\" 2X\n", "/A.shader:1: "},
        {"#programs \"Quote.glsl\"\n#variants A |\n", "/A.shader:2: #variants needs alternatives"},
        {"#programs \"Quote.glsl\"\n#variants A | B-C\n", "/A.shader:2: #variants needs alternatives"},
        {"x\n#variants A\n", "/A.shader:2: #variants without a #programs line before it"},
        {"#programs \"Unclosed.glsl\"\n", "/Unclosed.glsl:1: an #if is not closed"},
        {"#programs \"Stray.glsl\"\n", "/Stray.glsl:2: #endif without an #if"},
        {"#programs \"BadCondition.glsl\"\n", "/BadCondition.glsl:1: #if (A: a ')' is missing"},
        {"#programs \"NotNumber.glsl\"\n", "/NotNumber.glsl:2: #if T > 1: the value of T is no integer"},
        {"#programs \"Included.glsl\"\n", "/Library/Stray.glsl:3: #endif without an #if"},
    };
    for (const auto& c : cases)
    {
        sources.Write("A.shader", c.text);
        std::string error;
        sources.Compose("A.shader", error);
        const std::string expected = c.error.rfind("cannot", 0) == 0 ? c.error : sources.path.string() + c.error;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << c.text << " gave: " << error;
    }
    std::string error;
    sources.Compose("Empty.shader", error);
    EXPECT_EQ(error, "cannot read the shader file " + (sources.path / "Empty.shader").string());
}
