/*
 * Runs whole shader texts through ParseShaderText and checks the result code, the error list and
 * the parsed tree. The Parse helper does one parse in its constructor and owns the outcome, so a
 * test builds a text, makes a Parse and reads its members. Rejected texts are expected to give a
 * null tree, a non-zero result and a first error with a line. Many odd statements are accepted
 * with a message instead, so those tests check both the tree and the messages. The property and
 * pass limits are shared by all parses, and the test that changes them puts the defaults back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Testing/PeakMemory.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"

namespace Quillform
{
namespace
{
// Lets unique_ptr free the tree through DestroyParsedShader. unique_ptr does not call the deleter
// for null, so a rejected text needs no special case.
struct ParsedDeleter
{
  void operator()(ParsedShader* parsed) const { DestroyParsedShader(parsed); }
};
using ParsedPtr = std::unique_ptr<ParsedShader, ParsedDeleter>;

struct Parse
{
  // By default the renderer is 11 with the families gles3 and gles, so a block marked "gles" is
  // kept and one marked "d3d11" is skipped.
  explicit Parse(const std::string& text, SubProgramPlatform platform = {11, {"gles3", "gles"}})
      : parsed(ParseShaderText(text.data(), text.size(), platform, errors, &result))
  {
  }
  // The order of these three members matters. The constructor hands errors and result to the
  // parser while it initialises parsed, so both must be declared first; with result after parsed,
  // its initialiser would overwrite the parser's code with -1.
  ShaderErrors errors;
  int result = -1;
  ParsedPtr parsed;

  // First in the set's order, not in the order of reporting: an error comes before a warning even
  // if the warning was added earlier.
  std::string FirstMessage() const { return errors.Empty() ? "" : errors.GetErrors().begin()->message; }
  // -99 marks an empty list, because 0 and -1 are lines that an entry can really carry.
  int FirstLine() const { return errors.Empty() ? -99 : errors.GetErrors().begin()->line; }
  bool HasMessage(const std::string& message) const
  {
    for (const ShaderError& error : errors.GetErrors())
      if (error.message == message)
        return true;
    return false;
  }
  // The normal pass `pass` of sub-shader `sub`.
  const ParserPass& Pass(size_t sub = 0, size_t pass = 0) const
  {
    // The cast is not checked, so the index must name a normal pass; use and grab passes have
    // their own types. at() throws on a bad index, but parsed itself must not be null.
    return static_cast<const ParserPass&>(*parsed->subShaders.at(sub)->passes.at(pass));
  }
};

std::string InPass(const std::string& body)
{
  return "Shader \"T\" { SubShader { Pass {\n" + body + "\n} } }";
}

// The default state must reach a pass that sets nothing, so the whole state is compared with
// MakeDefaultShaderState, and a few values are then pinned so that a changed default shows up here
// too.
TEST(ParseShaderText, EmptyPassHasTheDefaultState)
{
  Parse parse("Shader \"Name\" { SubShader { Pass { } } }");
  ASSERT_NE(parse.parsed, nullptr);
  EXPECT_EQ(parse.result, 0);
  EXPECT_EQ(parse.parsed->name, "Name");
  ASSERT_EQ(parse.parsed->subShaders.size(), 1u);
  ASSERT_EQ(parse.parsed->subShaders[0]->passes.size(), 1u);
  const ParserPass& pass = parse.Pass();
  EXPECT_EQ(pass.GetKind(), kParserPassNormal);
  EXPECT_EQ(pass.state, MakeDefaultShaderState());
  EXPECT_FLOAT_EQ(pass.state.block.color.components[3].value, 1.1f);
  EXPECT_EQ(pass.state.block.depthComparison, PassStateValue::Literal(4));
  EXPECT_STREQ(FastPropertyName::GetName(pass.state.block.fogColor.property), "kyvex_FogColor");
  EXPECT_EQ(parse.errors.Size(), 0u);
}

TEST(ParseShaderText, AcceptedAndRejectedShapes)
{
  const struct
  {
    const char* text;
    int result;
    int line; // of the first error, when rejected
  } cases[] = {
      {"Shader \"a\" { }", 0, 0},
      {"Shader \"a\" {\n SubShader {\n }\n}", 1, 3},
      {"Shader \"a\" { SubShader { Tags { Queue = Overlay } Pass {} } }", 1, 1},
      {"Shader \"a\" { SubShader { Tags { \"Queue\" = \"Overlay\" } Pass {} } }", 0, 0},
      {"Shader \"a\" { SubShader { Pass {\nZTest [p]\nLess } } }", 1, 3},
      {"Shader \"a\" { SubShader { Stencil { Pass Replace Comp Always } Pass {} } }", 0, 0},
      {"Shader \"a\" { } trailing", 1, 1},
      {"Shader \"a\" { Fallback \"b\", 2 Fallback Off Dependency \"x\" = \"y\" CustomEditor \"E\" }", 0, 0},
      {"\xEF\xBB\xBFShader \"a\" { }", 0, 0},
      {"\xEF\xBB\xBF", 1, 1},
      {"\xEF\xBB Shader \"a\" { }", 1, 1},
  };
  for (const auto& c : cases)
  {
    Parse parse(c.text);
    EXPECT_EQ(parse.result, c.result) << c.text;
    // A tree is returned exactly when the result is 0, never a partial one.
    EXPECT_EQ(parse.parsed != nullptr, c.result == 0) << c.text;
    if (c.result == 1)
    {
      EXPECT_EQ(parse.FirstMessage(), "Parse error: syntax error") << c.text;
      EXPECT_EQ(parse.FirstLine(), c.line) << c.text;
    }
  }
}

// The blocks are never closed, but the parser must run out of stack before it reaches the end of
// the text. That gives result 2 and its own message, apart from the 1 of a syntax error.
TEST(ParseShaderText, DeepCategoryNestingExhaustsTheParserStack)
{
  std::string text = "Shader \"a\" {";
  for (int i = 0; i < 4000; ++i)
    text += " Category {";
  Parse parse(text);
  EXPECT_EQ(parse.result, 2);
  EXPECT_EQ(parse.parsed, nullptr);
  EXPECT_EQ(parse.FirstMessage(), "Parse error: memory exhausted");
}

// A token text too long for the string arena's block lives in the job
// allocator; a parse that fails while it is still held frees it.
TEST(ParseShaderText, AFailedParseFreesALongTokenText)
{
  BaseAllocator* jobs = GetMemoryManager().GetAllocator(kMemTempJobAlloc);
  // Taken before any parse, as the baseline that each failed parse must return to.
  const size_t before = jobs->GetAllocatedMemorySize();
  const std::string identifier(100000, 'x');
  // The first tail ends the text right after the long name, inside the property. The second
  // completes the property and fails much later, at a ZTest without an operand.
  for (const std::string& tail : {std::string(" ("), std::string(" (\"d\", Float) = 1 } SubShader { Pass { ZTest }")})
  {
    Parse parse("Shader \"a\" { Properties { " + identifier + tail);
    EXPECT_EQ(parse.result, 1) << tail;
    // Checked while parse is still alive, so the memory must have been freed by the parse itself
    // and not by the helper's destructor.
    EXPECT_EQ(jobs->GetAllocatedMemorySize(), before) << tail;
  }
}

std::string Repeated(const std::string& text, int times)
{
  std::string result;
  for (int i = 0; i < times; ++i)
    result += text;
  return result;
}

// A text past the property or pass limit fails at the first one past it.
TEST(ParseShaderText, PropertyAndPassLimits)
{
  const std::string property = "_P (\"d\", Float) = 1\n";
  const struct
  {
    const char* what;
    std::string text;
    // Passes are counted over the whole shader and over all kinds: one Pass and one UsePass fill
    // the limit of 2, and a sub-shader does not start a new count.
    const char* error; // none: accepted
    int line;          // of the error
  } cases[] = {
      {"at both limits",
       "Shader \"a\" { Properties {\n" + Repeated(property, 3) + "} SubShader { Pass {} UsePass \"b/C\" } }", nullptr,
       0},
      {"a fourth property", "Shader \"a\" { Properties {\n" + Repeated(property, 4) + "} }",
       "Parse error: too many properties (the limit is 3)", 5},
      {"a third pass in another sub-shader", "Shader \"a\" { SubShader { Pass {} } SubShader { Pass {}\nPass {} } }",
       "Parse error: too many passes (the limit is 2)", 2},
      {"a third use pass", "Shader \"a\" { SubShader { UsePass \"b/C\" UsePass \"b/C\"\nUsePass \"b/C\" } }",
       "Parse error: too many passes (the limit is 2)", 2},
      {"a third grab pass", "Shader \"a\" { SubShader { GrabPass {} GrabPass {}\nGrabPass { \"_T\" } } }",
       "Parse error: too many passes (the limit is 2)", 2},
  };
  // These limits outlive the test. The loop uses EXPECT and not ASSERT, because an ASSERT would
  // return on failure and leave the limits of 3 and 2 to the tests that follow.
  SetShaderTextLimits(3, 2);
  for (const auto& c : cases)
  {
    Parse parse(c.text);
    EXPECT_EQ(parse.result, c.error != nullptr ? 1 : 0) << c.what;
    EXPECT_EQ(parse.parsed == nullptr, c.error != nullptr) << c.what;
    if (c.error != nullptr)
    {
      EXPECT_EQ(parse.FirstMessage(), c.error) << c.what;
      EXPECT_EQ(parse.FirstLine(), c.line) << c.what;
    }
  }
  SetShaderTextLimits(kDefaultShaderPropertyLimit, kDefaultShaderPassLimit);
}

// Megabytes of properties or passes fail at the default limits, before they
// cost their memory (about 1.5 KB a pass, parsed and built).
TEST(ParseShaderText, HugeTextsStopAtTheDefaultLimits)
{
  // The texts are about 2.5 MB (100000 copies of 25 characters) and 3 MB (500000 of 6). At 1.5 KB
  // a pass, building every pass would take some 750 MB, while 1024 passes take about 1.5 MB, so
  // the 64 MB bound below tells the two apart clearly.
  PeakMemoryGrowth growth;
  const struct
  {
    std::string text;
    const char* error;
  } cases[] = {
      {"Shader \"a\" { Properties {" + Repeated("_P (\"d\", 2D) = \"white\" {}", 100000) + "} }",
       "Parse error: too many properties (the limit is 1024)"},
      {"Shader \"a\" { SubShader {" + Repeated("Pass{}", 500000) + "} }",
       "Parse error: too many passes (the limit is 1024)"},
  };
  for (const auto& c : cases)
  {
    Parse parse(c.text);
    EXPECT_EQ(parse.FirstMessage(), c.error);
  }
  // Where the growth cannot be measured, the messages alone are checked.
  if (growth.Supported())
  {
    EXPECT_LT(growth.Bytes(), 64u << 20);
  }
}

// Covers both directions of precedence. ZWrite comes from the Category and is replaced between the
// two passes, which must change the second pass and leave the first as it was.
TEST(ParseShaderText, StateIsInheritedAndOverridden)
{
  Parse parse("Shader \"a\" { Category { ZWrite Off Tags { \"Queue\" = \"Geometry\" }\n"
              "SubShader { Tags { \"Queue\" = \"Transparent\" \"A\" = \"1\" \"A\" = \"2\" } LOD 200\n"
              "Pass { } ZWrite On Pass { Name \"second\" } } } }");
  ASSERT_NE(parse.parsed, nullptr);
  const ParsedSubShader& sub = *parse.parsed->subShaders[0];
  EXPECT_EQ(sub.lod, 200);
  // A tag inherited from an outer block wins over the inner one, so Geometry stays and Transparent
  // is ignored.
  EXPECT_EQ(sub.tags.at(GetShaderTagID("Queue")), GetShaderTagID("Geometry"));
  // Within one Tags block the last value wins, unlike between blocks.
  EXPECT_EQ(sub.tags.at(GetShaderTagID("A")), GetShaderTagID("2"));
  EXPECT_EQ(parse.Pass(0, 0).state.block.depthWrite, PassStateValue::Literal(0));
  EXPECT_EQ(parse.Pass(0, 1).state.block.depthWrite, PassStateValue::Literal(1));
  // Pass names are stored in upper case.
  EXPECT_EQ(parse.Pass(0, 1).state.name, "SECOND");
  EXPECT_EQ(parse.Pass(0, 1).state.lod, 200);
}

TEST(ParseShaderText, RenderStateStatements)
{
  Parse parse(InPass("Blend SrcAlpha OneMinusSrcAlpha, One Zero BlendOp Max, [_Op] ColorMask RGB\n"
                     "Cull Front ZTest Greater AlphaTest GEqual [_Cutoff] Offset -1, [_Units] Lighting On\n"
                     "Stencil { Ref 3 Comp Equal PassFront IncrWrap ZFailBack [_Z] }\n"
                     "Fog { Mode Linear Range 1, 2 Color (1, 0, 0) }\n"
                     "Material { Diffuse [_Color] Shininess 0.5 } ColorMaterial AmbientAndDiffuse GpuProgramID 7\n"
                     "BindChannels { Bind \"Normal\", Normal Bind \"texcoord\", TexCoord0 Bind \"Normal\", Color }"));
  ASSERT_NE(parse.parsed, nullptr) << parse.FirstMessage();
  const ShaderStateBlock& block = parse.Pass().state.block;
  EXPECT_EQ(block.sourceBlend, PassStateValue::Literal(5));
  EXPECT_EQ(block.destinationBlend, PassStateValue::Literal(10));
  // The pair after the comma sets the alpha factors alone; the colour factors above keep 5 and 10.
  EXPECT_EQ(block.sourceBlendAlpha, PassStateValue::Literal(1));
  EXPECT_EQ(block.blendOperation, PassStateValue::Literal(4));
  // The comma splits BlendOp in the same way, and each half may be a word or a property.
  EXPECT_STREQ(FastPropertyName::GetName(block.blendOperationAlpha.property), "_Op");
  // The letters add up as bits: RGB gives 14, and A alone gives 1.
  EXPECT_EQ(block.colorWriteMask, PassStateValue::Literal(14));
  EXPECT_EQ(block.cullMode, PassStateValue::Literal(1));
  EXPECT_EQ(block.depthComparison, PassStateValue::Literal(5));
  EXPECT_EQ(block.alphaTestComparison, 7);
  EXPECT_STREQ(FastPropertyName::GetName(block.alphaTestReference.property), "_Cutoff");
  EXPECT_EQ(block.offsetFactor, PassStateValue::Literal(-1));
  EXPECT_TRUE(block.lighting);
  EXPECT_EQ(block.stencilReference, PassStateValue::Literal(3));
  EXPECT_EQ(block.stencil.comparison, PassStateValue::Literal(3));
  // A statement with the suffix Front or Back sets that side's group only, while the plain Comp
  // above sets the two-sided group.
  EXPECT_EQ(block.stencilFront.pass, PassStateValue::Literal(6));
  EXPECT_TRUE(block.stencilBack.depthFail.IsProperty());
  EXPECT_EQ(block.fogMode, 1);
  EXPECT_EQ(block.fogStart, PassStateValue::Literal(1));
  // The default state reads the fog colour from a property, so a literal colour must also clear
  // that link, here to -1. The fourth component, left out in the text, becomes 1.
  EXPECT_EQ(block.fogColor.property, -1);
  EXPECT_EQ(block.fogColor.components[3], PassStateValue::Literal(1));
  EXPECT_STREQ(FastPropertyName::GetName(block.materialDiffuse.property), "_Color");
  EXPECT_EQ(block.shininess, PassStateValue::Literal(0.5f));
  EXPECT_EQ(block.colorMaterialMode, 2);
  EXPECT_EQ(block.gpuProgramID, 7);
  // The array is indexed by the target and holds the source. Normal to Normal stores source 1 at
  // target 2, and texcoord to TexCoord0 stores 3 at 4.
  EXPECT_EQ(block.channels.targets[2], 1);
  EXPECT_EQ(block.channels.targets[4], 3);
  // Binding Normal to Color is refused: the target stays at -1 and a message is added, but the
  // parse still succeeds.
  EXPECT_EQ(block.channels.targets[1], -1);
  EXPECT_TRUE(parse.HasMessage("Invalid channel binding (1 to 1)"));

  // Integers beyond 32 bits are clamped to the nearest limit and do not wrap or fail.
  Parse huge(InPass("LOD 99999999999 GpuProgramID -99999999999"));
  ASSERT_NE(huge.parsed, nullptr);
  EXPECT_EQ(huge.Pass().state.lod, INT32_MAX);
  EXPECT_EQ(huge.Pass().state.block.gpuProgramID, INT32_MIN);

  // Off is stored as the factors One and Zero, for colour and alpha alike.
  Parse off(InPass("Blend Off"));
  ASSERT_NE(off.parsed, nullptr);
  const ShaderStateBlock& offBlock = off.Pass().state.block;
  EXPECT_EQ(offBlock.sourceBlend.value, 1);
  EXPECT_EQ(offBlock.destinationBlend.value, 0);
  EXPECT_EQ(offBlock.sourceBlendAlpha.value, 1);
  EXPECT_EQ(offBlock.destinationBlendAlpha.value, 0);
}

TEST(ParseShaderText, Properties)
{
  Parse parse("Shader \"a\" { Properties {\n"
              "_V (\"v\", Float) = (1, 2, 3)\n"
              "_I (\"i\", Int) = 2\n"
              "_R (\"r\", Range (0, 5)) = 1.5\n"
              "_C (\"c\", Color) = (1, 1, 1, 0.5)\n"
              "[HideInInspector] [Foo] [srgb] _T (\"t\", 2D) = \"white\" { TexGen SphereMap }\n"
              "} }");
  ASSERT_NE(parse.parsed, nullptr) << parse.FirstMessage();
  const auto& properties = parse.parsed->properties;
  ASSERT_EQ(properties.size(), 5u);
  // The form of the value decides over the declared type: a Float with a value in parentheses
  // becomes a vector, and its missing fourth component is 1.
  EXPECT_EQ(properties[0].type, kPropertyVector);
  EXPECT_EQ(properties[0].defaultValue[3], 1.0f);
  EXPECT_EQ(properties[0].defaultValue[2], 3.0f);
  // Int has no type of its own here and is stored as a float.
  EXPECT_EQ(properties[1].type, kPropertyFloat);
  EXPECT_EQ(properties[1].defaultValue[0], 2.0f);
  EXPECT_EQ(properties[2].type, kPropertyRange);
  // A range keeps its bounds beside the default value; slot 2 holds the upper one.
  EXPECT_EQ(properties[2].defaultValue[2], 5.0f);
  EXPECT_EQ(properties[3].type, kPropertyColor);
  EXPECT_EQ(properties[4].type, kPropertyTexture);
  // Attributes that the parser knows become flags and leave the list, so only Foo remains as text.
  // The word srgb sets the same flag as Gamma does.
  EXPECT_EQ(properties[4].flags, kPropertyHideInInspector | kPropertyGamma);
  EXPECT_EQ(properties[4].attributes, std::vector<std::string>{"Foo"});
  EXPECT_EQ(properties[4].textureDimension, 2);
  EXPECT_EQ(properties[4].defaultTexture, "white");
  // TexGen is still accepted by the grammar and only leaves a message.
  EXPECT_TRUE(parse.HasMessage("Fixed function TexGen used; it doesn't do anything now"));
}

// The On / Off words stand for fixed literals; a bracketed name reads the
// setting from a property (its literal is then 0).
TEST(ParseShaderText, SwitchWordsAndPropertyOperands)
{
  using Field = PassStateValue ShaderStateBlock::*;
  // A pointer to member names the field that each statement should set, so one loop can check them
  // all. The last row looks at the alpha factor: without a comma, the alpha pair takes the colour
  // pair's operands, property included.
  const struct
  {
    const char* statement;
    Field field;
    float literal; // NAN: the property "_P"
  } cases[] = {
      {"ZTest On", &ShaderStateBlock::depthComparison, 4},
      {"ZTest Off", &ShaderStateBlock::depthComparison, 0},
      {"ZWrite Off", &ShaderStateBlock::depthWrite, 0},
      {"ZWrite [_P]", &ShaderStateBlock::depthWrite, NAN},
      {"Cull Off", &ShaderStateBlock::cullMode, 0},
      {"Cull [_P]", &ShaderStateBlock::cullMode, NAN},
      {"ColorMask Off", &ShaderStateBlock::colorWriteMask, 0},
      {"ColorMask A", &ShaderStateBlock::colorWriteMask, 1},
      {"AlphaToMask On", &ShaderStateBlock::alphaToMask, 1},
      {"AlphaTest On [_P]", &ShaderStateBlock::alphaTestReference, NAN},
      {"Blend [_P] Zero", &ShaderStateBlock::sourceBlendAlpha, NAN},
  };
  for (const auto& c : cases)
  {
    Parse parse(InPass(c.statement));
    ASSERT_NE(parse.parsed, nullptr) << c.statement << ": " << parse.FirstMessage();
    const PassStateValue& value = parse.Pass().state.block.*c.field;
    // NAN compares unequal to itself, so the marker must be found with isnan and not with ==.
    if (std::isnan(c.literal))
    {
      EXPECT_STREQ(FastPropertyName::GetName(value.property), "_P") << c.statement;
      EXPECT_EQ(value.value, 0.0f) << c.statement;
    }
    else
      EXPECT_EQ(value, PassStateValue::Literal(c.literal)) << c.statement;
  }

  // The comparison and the reference are separate. On gives comparison 4, Off sets it to 0 but
  // keeps the 0.5 from the earlier statement, and a property in place of the comparison gives 0.
  const struct
  {
    const char* statements;
    int32_t comparison;
  } alphaTests[] = {{"AlphaTest On 0.5", 4}, {"AlphaTest Greater 0.5 AlphaTest Off", 0}, {"AlphaTest [_P] 0.5", 0}};
  for (const auto& c : alphaTests)
  {
    Parse parse(InPass(c.statements));
    ASSERT_NE(parse.parsed, nullptr) << c.statements;
    EXPECT_EQ(parse.Pass().state.block.alphaTestComparison, c.comparison) << c.statements;
    EXPECT_EQ(parse.Pass().state.block.alphaTestReference, PassStateValue::Literal(0.5f)) << c.statements;
  }
}

// Every recognised attribute in any letter case sets its flag; a grab pass
// keeps the first value of a tag and the last texture name.
TEST(ParseShaderText, AttributeFlagsAndGrabPassStatements)
{
  Parse parse("Shader \"a\" { Properties {\n"
              "[hideininspector] [PERRENDERERDATA] [NoScaleOffset] [normal] [Hdr] [Gamma] [Toggle]\n"
              "_N (\"n\", 2D) = \"bump\" {}\n"
              "} SubShader { GrabPass { Tags { \"Queue\" = \"A\" } Tags { \"Queue\" = \"B\" }\n"
              "\"_First\" \"_Last\" } } }");
  ASSERT_NE(parse.parsed, nullptr) << parse.FirstMessage();
  const ParsedProperty& property = parse.parsed->properties.at(0);
  // Six attributes turn into flags; Toggle is not one of the known ones and stays in the list.
  EXPECT_EQ(property.flags, kPropertyHideInInspector | kPropertyPerRendererData | kPropertyNoScaleOffset |
                                kPropertyNormal | kPropertyHDR | kPropertyGamma);
  EXPECT_EQ(property.attributes, std::vector<std::string>{"Toggle"});
  // The cast holds because the grab pass is the only pass of this sub-shader.
  const auto* grab = static_cast<const ParserGrabPass*>(parse.parsed->subShaders.at(0)->passes.at(0));
  EXPECT_EQ(grab->tags.at(kTagQueue), GetShaderTagID("A"));
  EXPECT_EQ(grab->textureName, "_Last");
  EXPECT_EQ(grab->name, "");
}

TEST(ParseShaderText, TextureCombiners)
{
  Parse parse(InPass("SetTexture [_MainTex] { Combine Texture * Primary, Texture }\n"
                     "SetTexture [_B] { Combine Previous Lerp (Texture) One - Constant Double\n"
                     "ConstantColor (1, 2, 3, 4) Matrix [kyvex_LightmapMatrix] }\n"
                     "SetTexture [_C] { Combine Texture * Primary + Previous Quad }\n"
                     "SetTexture [_D] { Combine Texture Dot3 Primary }\n"
                     "SetTexture [_E]"));
  ASSERT_NE(parse.parsed, nullptr) << parse.FirstMessage();
  const auto& texEnvs = parse.Pass().texEnvs;
  ASSERT_EQ(texEnvs.size(), 5u);
  // With a comma the alpha part gets its own combiner; these two differ since alpha uses Texture
  // alone.
  EXPECT_EQ(texEnvs[0].colorCombiner, 0x01010103u);
  EXPECT_EQ(texEnvs[0].alphaCombiner, 0x01050004u);
  EXPECT_STREQ(FastPropertyName::GetName(texEnvs[0].textureProperty), "_MainTex");
  EXPECT_EQ(texEnvs[1].colorCombiner, 0x02008101u + 0x0Au - 0x01u);
  EXPECT_TRUE(texEnvs[1].hasConstantColor);
  EXPECT_TRUE(texEnvs[1].usesLightmapMatrix);
  EXPECT_EQ(texEnvs[2].colorCombiner, 0x0401A300u);
  EXPECT_EQ(texEnvs[3].colorCombiner, 0x01010203u);
  // A removed combiner does not fail the parse: the entry is kept with a usable combiner value and
  // a message is added.
  EXPECT_TRUE(parse.HasMessage("Support for SetTexture combiner dot3 has been removed"));
  // A SetTexture without a block is still an entry and gets the default combiner.
  EXPECT_EQ(texEnvs[4].colorCombiner, kDefaultColorCombiner);
}

TEST(ParseShaderText, Programs)
{
  Parse parse(InPass("Program \"vp\" { SubProgram \"gles\" { \"first\" } }\n"
                     "Program \"vp\" { SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" \"MY_KEY\" }\n"
                     "Bind \"vertex\" Vertex Vector 3 [_Color] Matrix 0 [_M] 3 ConstBuffer \"CB\" 64\n"
                     "Float 5 [_F] SetTexture 0 [_MainTex] 2D 1 BindCB \"CB\" 0 \"second\" }\n"
                     "SubProgram \"d3d11\" { Keywords { \"FOREIGN_ONLY\" } Bind \"normal\" Normal \"skip\" } }\n"
                     "Program \"zz\" { }"));
  ASSERT_NE(parse.parsed, nullptr) << parse.FirstMessage();
  // The second vp program replaces the first and reports it, which is why the text found below is
  // "second".
  EXPECT_TRUE(parse.HasMessage("Shader program of type 'vp' already exists"));
  EXPECT_TRUE(parse.HasMessage("Shader program had errors"));
  const ParsedProgram* vertex = parse.Pass().programs[kProgramVertex];
  ASSERT_NE(vertex, nullptr);
  // The string "gles " with its trailing space still contains "gles" and is kept, while the d3d11
  // block is left out of the list.
  ASSERT_EQ(vertex->subPrograms.size(), 1u);
  const ParsedSubProgram& sub = *vertex->subPrograms[0];
  EXPECT_EQ(sub.text, "second");
  EXPECT_TRUE(sub.keywords.IsEnabled(6));
  // The index of MY_KEY is given out at run time, so it is looked up; SHADOWS_DEPTH is expected at
  // a fixed one.
  EXPECT_TRUE(sub.keywords.IsEnabled(GetOrCreateShaderKeyword("MY_KEY")));
  EXPECT_EQ(sub.channels.targets[0], 0);
  // Only the Vector counts here. The Float comes after ConstBuffer and therefore belongs to that
  // buffer, as checked below.
  ASSERT_EQ(sub.values.size(), 1u);
  EXPECT_EQ(sub.values[0].registerIndex, 3);
  // Vector has no count in the text, so it gets 4 components; the 3 after the matrix name sets its
  // row count.
  EXPECT_EQ(sub.values[0].componentCount, 4);
  ASSERT_EQ(sub.matrices.size(), 1u);
  EXPECT_EQ(sub.matrices[0].rowCount, 3);
  ASSERT_EQ(sub.constantBuffers.size(), 1u);
  EXPECT_EQ(sub.constantBuffers[0].values.size(), 1u);
  ASSERT_EQ(sub.textures.size(), 1u);
  EXPECT_EQ(sub.textures[0].samplerIndex, 1);
  EXPECT_EQ(sub.constantBufferBindings.size(), 1u);
  EXPECT_EQ(parse.Pass().programs[kProgramFragment], nullptr);
}

// Each statement holds a number that is negative, fractional or too large for its place. It may be
// reported as a program error or stop the parse, but it must not leave an entry behind.
TEST(ParseShaderText, OutOfRangeProgramNumbersAreProgramErrors)
{
  for (const char* statement : {"Vector 99999 [_A]", "Vector 1 [_A] 9", "Matrix -1 [_M]", "SetTexture 500 [_T] 2D",
                                "ConstBuffer \"C\" 1e9", "ConstBuffer \"C\" 1000000", "SetBuffer 2.5 [_B]"})
  {
    Parse parse(InPass(std::string("Program \"fp\" { SubProgram { ") + statement + " } }"));
    EXPECT_TRUE(parse.HasMessage("Shader program had errors") || parse.result != 0) << statement;
    if (parse.parsed != nullptr)
    {
      // The sub-program itself survives the bad statement, and without a platform string it is not
      // filtered out.
      const ParsedSubProgram& sub = *parse.Pass().programs[kProgramFragment]->subPrograms[0];
      EXPECT_TRUE(sub.values.empty() && sub.matrices.empty() && sub.textures.empty() && sub.buffers.empty() &&
                  sub.constantBuffers.empty())
          << statement;
    }
  }
}

TEST(ParseShaderText, PassKindsAndDuplicateErrors)
{
  Parse parse("Shader \"a\" { SubShader { UsePass \"Other/BASE\" GrabPass { Name \"grab\" \"_Tex\" "
              "Tags { \"LightMode\" = \"Always\" } } Pass {\n#line 5\n#warning same\n } Pass {\n#line 5\n"
              "#warning same\n } } }");
  ASSERT_NE(parse.parsed, nullptr) << parse.FirstMessage();
  const auto& passes = parse.parsed->subShaders[0]->passes;
  ASSERT_EQ(passes.size(), 4u);
  EXPECT_EQ(static_cast<const ParserUsePass*>(passes[0])->passName, "Other/BASE");
  const auto* grab = static_cast<const ParserGrabPass*>(passes[1]);
  EXPECT_EQ(grab->name, "GRAB");
  EXPECT_EQ(grab->textureName, "_Tex");
  // Tag values ignore ASCII case, so Always and ALWAYS share one ID.
  EXPECT_EQ(grab->tags.at(kTagLightMode), GetShaderTagID("ALWAYS"));
  EXPECT_EQ(parse.errors.Size(), 1u); // the same warning on the same line is kept once
}
} // namespace
} // namespace Quillform
