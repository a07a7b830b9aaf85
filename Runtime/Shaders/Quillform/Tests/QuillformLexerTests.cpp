/*
 * Runs the lexer over short texts and checks token kinds, values, line numbers and reported
 * errors. Scan drives it the way the tests need: BeginText, NextToken until kind 0, then EndText,
 * with the context supplying the error list and string storage. Much of the behaviour under test
 * depends on what came before, because many words are operands only after certain keywords. The
 * last test goes through ParseShaderText instead, to see a scanner failure reach the parser's
 * result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillformGrammar.hpp"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"
#include "Runtime/Shaders/Quillform/ParseContext.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"
#include "Runtime/Shaders/Quillform/QuillformLexer.h"

namespace Quillform
{
namespace
{
// Which value field is filled depends on `kind`: `text` for the three text kinds, `number` for
// NUMBER, `integer` for the rest. The others keep their defaults.
struct Token
{
  int kind;
  std::string text; // identifier, string or bracketed name
  float number = 0;
  int integer = 0;
  int line = 0;
};

// Scans `text` to the end, collecting tokens with their values and lines.
struct Scan
{
  explicit Scan(const std::string& text) : strings(4096, "TestStrings")
  {
    // The context points at members of this same object, so a copied Scan would still refer to the
    // original's errors and strings.
    context.errors = &errors;
    context.strings = &strings;
    QuillformLexer lexer;
    if (!lexer.BeginText(context, text.data(), text.size()))
      return;
    for (;;)
    {
      QFSTYPE value;
      Token token;
      token.kind = lexer.NextToken(&value);
      // Read after the token has been scanned, so a string that spans two lines reports the line
      // it ends on.
      token.line = context.line;
      // Kind 0 is the end of the text; it is not recorded as a token.
      if (token.kind == 0)
        break;
      if (token.kind == IDENTIFIER || token.kind == STRING || token.kind == BRACKETED_NAME)
        token.text = context.TakeText(value.text);
      else if (token.kind == NUMBER)
        token.number = value.number;
      else
        token.integer = value.integer;
      tokens.push_back(token);
    }
    lexer.EndText();
  }
  ShaderErrors errors;
  StackAllocator strings;
  ParseContext context;
  std::vector<Token> tokens;
  std::vector<int> Kinds() const
  {
    std::vector<int> kinds;
    for (const Token& token : tokens)
      kinds.push_back(token.kind);
    return kinds;
  }
};

TEST(QuillformLexer, KeywordsIgnoreLetterCaseAndLongestMatchWins)
{
  EXPECT_EQ(Scan("SHADER shader Shader").Kinds(), (std::vector<int>{SHADER, SHADER, SHADER}));
  // A keyword must not match the front of a longer word: "Passes" is not PASS followed by "es",
  // and "#lines" is not a #line directive.
  Scan words("Passes Pass #lines");
  EXPECT_EQ(words.Kinds(), (std::vector<int>{IDENTIFIER, PASS, IDENTIFIER}));
  EXPECT_EQ(words.tokens[0].text, "Passes");
  EXPECT_EQ(words.tokens[2].text, "#lines");
}

TEST(QuillformLexer, OperandContexts)
{
  // An operand word is recognised only where its keyword expects one. After "ZTest LEqual" the
  // operand is used up and "Less" is a plain identifier, but a bracketed name leaves the operand
  // state on, so "Less" after "[_ZTest]" is still a comparison. Spacing can matter too: "Previous
  // Alpha" with one space is a single token of value 4, while two spaces give "Previous", value 0,
  // and an identifier.
  const struct
  {
    const char* text;
    std::vector<int> kinds;
    int lastValue;
  } cases[] = {
      {"ZTest LEqual", {ZTEST, COMPARE_FUNCTION}, 4},
      {"ZTest LEqual Less", {ZTEST, COMPARE_FUNCTION, IDENTIFIER}, 4},
      {"ZTest [_ZTest] Less", {ZTEST, BRACKETED_NAME, COMPARE_FUNCTION}, 2},
      {"Less", {IDENTIFIER}, 0},
      {"Stencil { Comp Less", {STENCIL, '{', COMP, COMPARE_FUNCTION}, 2},
      {"Stencil { Pass Replace }", {STENCIL, '{', PASS, STENCIL_OPERATION, '}'}, 2},
      {"ColorMask RGB", {COLORMASK, COLOR_MASK_VALUE}, 14},
      {"ColorMask 0", {COLORMASK, COLOR_MASK_VALUE}, 0},
      {"ColorMask RGBA", {COLORMASK, COLOR_MASK_VALUE}, 15},
      {"Blend One OneMinusConstantAlpha", {BLEND, BLEND_FACTOR, BLEND_FACTOR}, 0},
      {"Blend One", {BLEND, BLEND_FACTOR}, 1},
      {"Overlay Min", {BLEND_OPERATION, BLEND_OPERATION}, 3},
      {"Bind \"n\", Color Color", {BIND, STRING, ',', CHANNEL_NAME, COLOR}, 1},
      {"Bind \"n\", TexCoord7", {BIND, STRING, ',', CHANNEL_NAME}, 11},
      {"Bind \"n\", Attr15", {BIND, STRING, ',', CHANNEL_NAME}, 27},
      {"2D Color }", {TEXTURE_DIMENSION, IDENTIFIER, '}'}, 2},
      {"SetTexture [_A] { Combine Previous Alpha", {SETTEXTURE, BRACKETED_NAME, '{', COMBINE, COMBINER_SOURCE}, 4},
      {"SetTexture Previous  Alpha", {SETTEXTURE, COMBINER_SOURCE, IDENTIFIER}, 0},
      {"SetTexture Primary Alpha", {SETTEXTURE, COMBINER_SOURCE}, 7},
      {"SetTexture TexGen CubeNormal One", {SETTEXTURE, TEXGEN, TEXGEN_MODE, TEX_ONE}, 0},
      {"Fog { Mode Exp2", {FOG, '{', MODE, FOG_MODE}, 3},
      {"ColorMaterial x ( AmbientAndDiffuse Pass", {COLORMATERIAL, COLOR_MATERIAL_MODE, PASS}, 2},
  };
  for (const auto& c : cases)
  {
    Scan scan(c.text);
    EXPECT_EQ(scan.Kinds(), c.kinds) << c.text;
    // The value of the last enumerated token.
    for (auto token = scan.tokens.rbegin(); token != scan.tokens.rend(); ++token)
    {
      // The range test relies on the grammar numbering the enumerated tokens together, from
      // TEXTURE_DIMENSION to COMBINER_SOURCE. Trailing identifiers fall outside it, so "ZTest
      // LEqual Less" is checked on LEqual, value 4. A row with no such token has no value
      // compared.
      if (token->kind >= TEXTURE_DIMENSION && token->kind <= COMBINER_SOURCE)
      {
        EXPECT_EQ(token->integer, c.lastValue) << c.text;
        break;
      }
    }
  }
}

TEST(QuillformLexer, Numbers)
{
  // A minus sign belongs to the number but a plus sign is a token of its own. A second dot starts
  // a new number, so "1.2.3" reads as 1.2 and .3, and there is no exponent form: "1e5" is 1
  // followed by an identifier.
  const struct
  {
    const char* text;
    std::vector<int> kinds;
    std::vector<float> numbers;
  } cases[] = {
      {"-.5", {NUMBER}, {-0.5f}},
      {"+1", {'+', NUMBER}, {1.0f}},
      {"1.2.3", {NUMBER, NUMBER}, {1.2f, 0.3f}},
      {"1e5", {NUMBER, IDENTIFIER}, {1.0f}},
      {"42 -7.25", {NUMBER, NUMBER}, {42.0f, -7.25f}},
  };
  for (const auto& c : cases)
  {
    Scan scan(c.text);
    EXPECT_EQ(scan.Kinds(), c.kinds) << c.text;
    std::vector<float> numbers;
    for (const Token& token : scan.tokens)
      if (token.kind == NUMBER)
        numbers.push_back(token.number);
    EXPECT_EQ(numbers, c.numbers) << c.text;
  }
}

TEST(QuillformLexer, NamesStringsAndLines)
{
  Scan names("[_MainTex] [ _MainTex ]");
  ASSERT_GE(names.tokens.size(), 2u);
  EXPECT_EQ(names.tokens[0].kind, BRACKETED_NAME);
  EXPECT_EQ(names.tokens[0].text, "_MainTex");
  // A space after the bracket prevents a bracketed name, and the bracket comes out alone.
  EXPECT_EQ(names.tokens[1].kind, '[');

  Scan lines("\"a\nb\" x\r\ny\n\rz\rw ColorMaterial \n\n Emission v");
  const std::vector<int> expected = {2, 2, 3, 4, 5, 5, 5, 5};
  ASSERT_EQ(lines.tokens.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(lines.tokens[i].line, expected[i]) << i;
}

TEST(QuillformLexer, Comments)
{
  EXPECT_EQ(Scan("a /* x /* y */ z */ b").Kinds(), (std::vector<int>{IDENTIFIER, IDENTIFIER}));
  // An inner "*/" directly followed by "*" closes that level and opens a new one.
  EXPECT_EQ(Scan("a /* x /* y */* z */ */ b").Kinds(), (std::vector<int>{IDENTIFIER, IDENTIFIER}));
  Scan reopened("a /* x /* y */*/ b");
  EXPECT_EQ(reopened.Kinds(), (std::vector<int>{IDENTIFIER}));
  EXPECT_EQ(reopened.errors.Size(), 1u);
  // The outermost "*/" ends the comment whatever follows.
  EXPECT_EQ(Scan("a /* x */* b").Kinds(), (std::vector<int>{IDENTIFIER, '*', IDENTIFIER}));
  EXPECT_EQ(Scan("a // c\nb").tokens.back().line, 2);
  Scan open("a /* x\n");
  EXPECT_EQ(open.Kinds(), (std::vector<int>{IDENTIFIER}));
  ASSERT_EQ(open.errors.Size(), 1u);
  EXPECT_EQ(open.errors.GetErrors().begin()->message, "Parse error: Block comment not closed (EOF in comment)");
  // Raw reading that meets the end after a carriage return stops there.
  EXPECT_EQ(Scan("a /* x\r").errors.Size(), 1u);
  EXPECT_EQ(Scan("a #line 3\r").Kinds(), (std::vector<int>{IDENTIFIER}));
  EXPECT_EQ(Scan("a #warning w\r").Kinds(), (std::vector<int>{IDENTIFIER}));
}

TEST(QuillformLexer, LineDirective)
{
  // The number applies to the line after the directive, so the break that ends the directive does
  // not add one.
  EXPECT_EQ(Scan("#line 40\nx").tokens.back().line, 40);
  EXPECT_EQ(Scan("#line 40\r\nx\ny").tokens.back().line, 41);
  EXPECT_EQ(Scan("#LINE 7\n\nx").tokens.back().line, 8);
  // A number too large for an int is clamped, and 300 digits also show that its length does no
  // harm.
  EXPECT_EQ(Scan("#line " + std::string(300, '9') + "\nx").tokens.back().line, INT32_MAX);
}

TEST(QuillformLexer, WarningAndErrorDirectives)
{
  Scan scan("#warning look here\n#error bad\r\nx");
  EXPECT_EQ(scan.tokens.back().line, 3);
  ASSERT_EQ(scan.errors.Size(), 2u);
  // The error comes first although the warning stands on an earlier line, because errors sort
  // ahead of warnings. Its message does not include the carriage return.
  EXPECT_EQ(scan.errors.GetErrors().begin()->message, "bad");
  EXPECT_EQ(scan.errors.GetErrors().begin()->line, 2);
  EXPECT_TRUE(scan.errors.GetErrors().rbegin()->warning);
  EXPECT_EQ(scan.errors.GetErrors().rbegin()->message, "look here");

  Scan open("#warning no end");
  ASSERT_EQ(open.errors.Size(), 1u);
  EXPECT_EQ(open.errors.GetErrors().begin()->message, "Parse error: #warning not terminated");
  // A directive with nothing but a space before the line break counts as unterminated, and
  // scanning stops there: "x" gives no token.
  Scan empty("#error \nx");
  EXPECT_EQ(empty.errors.GetErrors().begin()->message, "Parse error: #error not terminated");
  EXPECT_TRUE(empty.tokens.empty());
}

TEST(QuillformLexer, ScannerFailureFailsTheParseOnly)
{
  SetScannerAllocationFailure(2);
  ShaderErrors errors;
  int result = -1;
  ParsedShader* parsed = ParseShaderText("Shader \"a\" {}", 13, {}, errors, &result);
  // The failure setting outlives the call, so it is switched off before the checks and before
  // another test can scan.
  SetScannerAllocationFailure(-1);
  EXPECT_EQ(parsed, nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(errors.HasErrors());
}
} // namespace
} // namespace Quillform
