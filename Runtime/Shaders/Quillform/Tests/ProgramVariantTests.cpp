/*
 * Checks how a program picks among its keyword variants and what a pass does when the picked one
 * cannot be compiled. The first tests call ChooseSubProgram on hand-made programs; the later ones
 * build shaders from text and go through Pass::Apply, reading the result from the device's record
 * of applied programs. Apply takes its keywords from the global shader state, which outlives a
 * test, so tests that enable keywords reset them afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Quillform/PassPrograms.h"
#include "Runtime/Shaders/Quillform/Program.h"
#include "Runtime/Shaders/Quillform/Tests/RuntimeTestSupport.h"

namespace QuillformTesting
{
namespace
{
using Quillform::Program;
using Quillform::SubProgram;

ShaderKeywordSet Keywords(const std::string& names) { return ParseShaderKeywords(names); }

// A program of variants (keyword lists and texts) as the builder makes it.
Program* MakeProgram(const std::vector<std::pair<std::string, std::string>>& variants,
                     Quillform::PassPropertySet& names)
{
  // The sub-programs are given the address of `names`, so callers declare it before the program
  // and release the program while it still exists.
  auto* program = new Program(static_cast<int>(variants.size()), kShaderStageVertex);
  for (const auto& [keywords, text] : variants)
  {
    auto* subProgram = new SubProgram("!!GLES3 " + text, &names);
    subProgram->keywords = Keywords(keywords);
    program->AddSubProgram(subProgram);
  }
  return program;
}

// A missing sub-program, or one without a compiled program, yields an empty text, so a wrong
// choice shows up as a failed comparison and not as a null access. The text comes back without the
// "!!GLES3 " prefix that MakeProgram adds.
std::string TextOf(const SubProgram* subProgram)
{
  return subProgram != nullptr && subProgram->gpuProgram != nullptr
             ? static_cast<const RecordingProgram*>(subProgram->gpuProgram)->text
             : "";
}

TEST_F(RuntimeShaderTest, TheBestScoringVariantWinsAndTheFirstOnTies)
{
  struct Case
  {
    const char* requested;
    std::vector<std::pair<std::string, std::string>> variants;
    const char* chosen;
  };
  // In the first row "ab" matches both requested keywords, while "abc" also carries POINT, which
  // was not asked for, and loses. In the last row no variant has FOG_EXP, so two matches beat one.
  const Case cases[] = {
      {"SPOT DIRECTIONAL", {{"", "none"}, {"SPOT", "a"}, {"SPOT DIRECTIONAL", "ab"}, {"SPOT DIRECTIONAL POINT", "abc"}}, "ab"},
      {"", {{"SPOT", "a"}, {"DIRECTIONAL", "b"}}, "a"}, // both score -16
      {"SPOT DIRECTIONAL FOG_EXP", {{"SPOT", "a"}, {"SPOT DIRECTIONAL", "ab"}}, "ab"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.requested);
    Quillform::PassPropertySet names;
    Program* program = MakeProgram(c.variants, names);
    ShaderKeywordSet actual;
    int status = -1;
    EXPECT_EQ(TextOf(program->ChooseSubProgram(Keywords(c.requested), actual, status)), c.chosen);
    EXPECT_EQ(status, Program::kStatusDone);
    program->Release();
  }
}

TEST_F(RuntimeShaderTest, AFailingVariantAsksForAnotherChoiceOnceThenTheNextBestIsChosen)
{
  Quillform::PassPropertySet names;
  Program* program = MakeProgram({{"SPOT", "a"}, {"SPOT DIRECTIONAL", "ab FAIL"}}, names);
  ShaderKeywordSet actual;
  int status = -1;
  // The two-keyword variant scores best but fails to compile. The call reports a retry, and
  // `actual` still names the variant that failed.
  program->ChooseSubProgram(Keywords("SPOT DIRECTIONAL"), actual, status);
  EXPECT_EQ(status, Program::kStatusRetry);
  EXPECT_EQ(actual, Keywords("SPOT DIRECTIONAL"));
  // The same request now passes over the failed variant and settles for "a"; `actual` shrinks to
  // SPOT, the keywords really in use.
  EXPECT_EQ(TextOf(program->ChooseSubProgram(Keywords("SPOT DIRECTIONAL"), actual, status)), "a");
  EXPECT_EQ(status, Program::kStatusDone);
  EXPECT_EQ(actual, Keywords("SPOT"));
  // Cached: the same choice without compiling again.
  const int created = device.programsCreated;
  EXPECT_EQ(TextOf(program->ChooseSubProgram(Keywords("SPOT DIRECTIONAL"), actual, status)), "a");
  EXPECT_EQ(device.programsCreated, created);
  program->Release();

  // With no variants there is nothing to choose: the result is null and the program counts as
  // invalid.
  auto* empty = new Program(0, kShaderStageVertex);
  EXPECT_EQ(empty->ChooseSubProgram(Keywords("SPOT"), actual, status), nullptr);
  EXPECT_FALSE(empty->IsValid());
  empty->Release();
}

// The pass of a shader built from `passText`.
struct BuiltPass
{
  // Borrows the first pass of the active sub-shader. The shader must have a runtime with at least
  // one pass there, and must outlive this object.
  BuiltPass(RuntimeShaderTest& test, Shader& shader) : shader(shader)
  {
    Quillform::RuntimeShader* runtime = shader.GetRuntimeShader();
    pass = runtime->GetSubShader(runtime->activeSubShader).passes[0];
  }
  Shader& shader;
  Quillform::Pass* pass = nullptr;
};

TEST_F(RuntimeShaderTest, TheGlobalKeywordsSelectTheVariantThePassDraws)
{
  Shader& shader = NewShader("Shader \"V\" { SubShader { " +
                             ProgramPass("", {{"", "plain"}, {"\"FOG_LINEAR\"", "fancy"}}) + "} }");
  ASSERT_TRUE(shader.IsSupported());
  BuiltPass built(*this, shader);
  GlobalShaderState& global = GetGlobalShaderState();
  EXPECT_NE(built.pass->Apply(0, nullptr, global, &shader), nullptr);
  EXPECT_EQ(device.appliedPrograms[kShaderStageVertex], "plain");
  global.keywords.Enable(GetOrCreateShaderKeyword("FOG_LINEAR"));
  built.pass->Apply(0, nullptr, global, &shader);
  EXPECT_EQ(device.appliedPrograms[kShaderStageVertex], "fancy");
  // The keyword set is global, so FOG_LINEAR would otherwise still be on for the next test that
  // applies a pass.
  global.keywords.Reset();
}

TEST_F(RuntimeShaderTest, TenFailuresDrawWithTheErrorShaderAndQueueTheShader)
{
  // The first variant compiles at build time; eleven more fail when chosen.
  std::vector<std::pair<std::string, std::string>> variants = {{"", "plain"}};
  // Eleven names, one more than the ten failures in the test's name, so the failing variants
  // cannot run out first.
  const char* const kKeywords[] = {"SPOT",          "DIRECTIONAL",  "POINT",       "POINT_COOKIE",
                                   "LIGHTMAP_ON",   "FOG_LINEAR",   "FOG_EXP",     "FOG_EXP2",
                                   "_EMISSION",     "VERTEXLIGHT_ON", "SOFTPARTICLES_ON"};
  std::string all;
  for (const char* name : kKeywords)
  {
    const std::string keyword = name;
    all += " " + keyword;
    // The keyword goes into shader text here and so carries its own quotes, unlike the bare names
    // MakeProgram takes.
    variants.push_back({"\"" + keyword + "\"", "FAIL " + keyword});
  }
  Shader& shader = NewShader("Shader \"T\" { SubShader { " + ProgramPass("", variants) + "} }");
  ASSERT_TRUE(shader.IsSupported());
  BuiltPass built(*this, shader);
  GlobalShaderState& global = GetGlobalShaderState();
  // With all eleven keywords on, every failing variant matches one keyword and the plain one
  // matches none. The failures are therefore tried first, and the draw gives up before reaching
  // "plain".
  global.keywords = Keywords(all);
  EXPECT_NE(built.pass->Apply(0, nullptr, global, &shader), nullptr);
  EXPECT_EQ(device.appliedPrograms[kShaderStageVertex], "error");
  global.keywords.Reset();
  // The shader was queued for the check: its failed variants went, the plain one stays.
  Shader::ProcessQueuedShaders();
  EXPECT_TRUE(shader.IsSupported());
}

TEST_F(RuntimeShaderTest, ProgramsOfNativeShadowsAndUnknownTextAreNotBuilt)
{
  LoggedMessages log;
  ConsoleCapture quiet;
  Shader& shader = NewShader("Shader \"N\" { SubShader { " +
                             ProgramPass("", {{"\"SHADOWS_NATIVE\"", "native"}, {"", "plain"}}) + "} }");
  const Quillform::Program* program = BuiltPass(*this, shader).pass->state.programs[kShaderStageVertex];
  ASSERT_NE(program, nullptr);
  // The SHADOWS_NATIVE variant is left out at build time, so the one that remains is the variant
  // without keywords.
  ASSERT_EQ(program->GetSubProgramCount(), 1);
  EXPECT_EQ(program->GetSubProgram(0)->keywords, ShaderKeywordSet());

  Shader& old = NewShader("Shader \"Old\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles3\" { \"vs_9_9 x\" } "
                          "SubProgram \"gles3\" { \"!!GLES3 ok\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }");
  bool logged = false;
  // Other messages may be logged as well, so the list is searched for one entry with the right
  // text, mode and instance.
  for (const auto& entry : log.entries)
    logged = logged || (entry.text == "Failed to create a shader variant in 'Old'. You probably have precompiled "
                                      "shader asset from an old Kyvex version." &&
                        entry.mode == 512 && entry.instanceID == old.GetInstanceID());
  EXPECT_TRUE(logged);
}

TEST_F(RuntimeShaderTest, AnErrorShaderWithoutAPassSkipsTheDrawAndSaysSoOnce)
{
  // A pass whose only program is a combined fragment program needs the
  // error shader's programs.
  Shader& shader = NewShader("Shader \"F\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3 v\" } } "
                             "Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3 f\" } } } } }");
  BuiltPass built(*this, shader);
  // Drop the vertex program: the fragment program alone is of the combined kind.
  Quillform::PassRenderState& state = built.pass->state;
  // The reference is released before the pointer is cleared, so the pass is not left holding a
  // released program.
  state.programs[kShaderStageVertex]->Release();
  state.programs[kShaderStageVertex] = nullptr;
  GlobalShaderState& global = GetGlobalShaderState();
  built.pass->Apply(0, nullptr, global, &shader);
  EXPECT_EQ(device.appliedPrograms[kShaderStageVertex], "error");

  // Now an error shader without sub-shaders.
  Quillform::RuntimeShader* errorRuntime = Shader::GetDefaultRuntimeShader();
  std::vector<Quillform::SubShader*> kept;
  // Swapping empties the default shader without destroying its sub-shaders. That shader is shared,
  // so they must be swapped back at the end; the checks in between are EXPECTs, which carry on
  // after a failure and let the swap be reached.
  kept.swap(errorRuntime->subShaders);
  LoggedMessages log;
  EXPECT_EQ(built.pass->Apply(0, nullptr, global, &shader), nullptr);
  // The second draw is skipped like the first but must add no message, which the count of 1 below
  // confirms.
  EXPECT_EQ(built.pass->Apply(0, nullptr, global, &shader), nullptr);
  int said = 0;
  for (const auto& entry : log.entries)
    said += entry.text.find("error shader has no pass") != std::string::npos;
  EXPECT_EQ(said, 1);
  kept.swap(errorRuntime->subShaders);
}
} // namespace
} // namespace QuillformTesting
