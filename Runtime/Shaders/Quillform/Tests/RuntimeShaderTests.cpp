/*
 * Builds whole shaders from text and checks what survives: sub-shaders, shared passes, fallbacks,
 * default properties, queue and rendering path data. Most tests use Build, which parses, creates
 * the runtime shader and keeps the errors and dependencies; choices such as the active sub-shader
 * and queue are made afterwards by UpdateActiveSubShader. UsePass and Fallback look other shaders
 * up by name, so those must be registered with the script mapper before the borrowing text is
 * built. Tests that need loading order or asset behaviour create Shader objects and call their
 * awake steps themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/ParsedShader.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderErrors.h"
#include "Runtime/Shaders/Quillform/SubProgramPlatform.h"
#include "Runtime/Shaders/Quillform/Tests/RuntimeTestSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace QuillformTesting
{
namespace
{
using Quillform::RuntimeShader;

// One build of a text, with what came back.
struct Build
{
  // The parsed form is destroyed at once, so tests see only the runtime shader, the errors and the
  // dependencies. `runtime` stays null when nothing could be built, which is why tests check it
  // before use.
  explicit Build(const std::string& text, std::vector<PPtr<Shader>> list = {}, bool listMode = false)
      : dependencies(std::move(list))
  {
    Quillform::ParsedShader* parsed = nullptr;
    runtime.reset(Quillform::CreateShaderFromText(text.data(), text.size(), dependencies, listMode, parsed, errors,
                                                  {11, {"gles3"}}, nullptr));
    Quillform::DestroyParsedShader(parsed);
  }
  // Counts exact matches of the whole message, so a test can tell one report from none or from a
  // repeated one.
  int Count(const std::string& message) const
  {
    int count = 0;
    for (const Quillform::ShaderError& error : errors.GetErrors())
      count += error.message == message;
    return count;
  }
  std::vector<PPtr<Shader>> dependencies;
  Quillform::ShaderErrors errors;
  std::unique_ptr<RuntimeShader> runtime;
};

// `tail` lands after the sub-shader but inside the shader's braces, where a Fallback belongs.
std::string OneSubShader(const std::string& name, const std::string& passes, const std::string& tail = "")
{
  return "Shader \"" + name + "\" { SubShader { " + passes + " } " + tail + " }";
}

TEST_F(RuntimeShaderTest, AFallbackToItselfWarnsOnceAndKeepsNone)
{
  Build build(OneSubShader("Self", SimplePass("")), {}, false);
  ASSERT_NE(build.runtime, nullptr);
  // The text names itself twice: the fallback is dropped with one warning.
  Build twice("Shader \"Self\" { SubShader { " + SimplePass("") + " } Fallback \"Self\" }");
  ASSERT_NE(twice.runtime, nullptr);
  EXPECT_EQ(twice.Count("can't fallback to the same shader name 'Self'"), 1);
  EXPECT_TRUE(twice.runtime->fallback.empty());
  // Only the fallback is dropped; the shader keeps the sub-shader it declared itself.
  EXPECT_EQ(twice.runtime->GetSubShaderCount(), 1);
}

TEST_F(RuntimeShaderTest, UsePassSplitsAtTheLastSlash)
{
  Shader& used = NewShader(OneSubShader("Base/Lit", SimplePass("Name \"Main\"") + SimplePass("Name \"Other\"")));
  NewScriptMapper().AddShader(used, "Base/Lit");
  // Splitting at the last slash gives shader "Base/Lit" and pass "MAIN"; the first slash would
  // give a shader "Base" that is not registered. The pass was declared as "Main", so letter case
  // does not matter in the match.
  Build build(OneSubShader("User", "UsePass \"Base/Lit/MAIN\""));
  ASSERT_NE(build.runtime, nullptr);
  ASSERT_EQ(build.runtime->GetSubShaderCount(), 1);
  const Quillform::SubShader& subShader = build.runtime->GetSubShader(0);
  ASSERT_EQ(subShader.GetPassCount(), 1);
  EXPECT_EQ(subShader.passes[0], used.GetRuntimeShader()->GetSubShader(0).passes[0]); // shared, not copied
  // One reference belongs to the lending sub-shader and one to the borrowing one.
  EXPECT_EQ(subShader.passes[0]->refCount, 2);
  EXPECT_EQ(build.dependencies.size(), 1u);

  // "NoSlash" has nothing to split, and "/LEADING" would leave the shader part empty.
  for (const char* name : {"NoSlash", "/LEADING"})
  {
    SCOPED_TRACE(name);
    ConsoleCapture quiet;
    Build failed(OneSubShader("User", std::string("UsePass \"") + name + "\"") +
                 "");
    EXPECT_EQ(failed.Count(std::string("UsePass: unable to separate shader/passname part in '") + name + "'"), 1);
    EXPECT_EQ(failed.runtime, nullptr); // an error: nothing is built
  }
  // A pass name that matches nothing drops the sub-shader silently.
  ConsoleCapture quiet;
  Build missing("Shader \"User\" { SubShader { UsePass \"Base/Lit/NONE\" } SubShader { " + SimplePass("") + " } }");
  ASSERT_NE(missing.runtime, nullptr);
  // The sub-shader left is the second one, which does not borrow.
  EXPECT_EQ(missing.runtime->GetSubShaderCount(), 1);
}

// A pass borrowed through a fallback or a UsePass reads its blend factors
// from properties of its own shader: the borrowing shader takes the
// lender's defaults for them unless it declares them itself (read as 0 the
// pass would blend to black), and nothing else of the lender's properties.
TEST_F(RuntimeShaderTest, BorrowedPassesTakeTheLendersRenderStateDefaults)
{
  // _SrcBlend and _DstBlend are read by the pass's Blend line and are lent to the borrower; _Tint
  // is not render state and must stay behind.
  const std::string lender = "Shader \"Base/Lit\" { Properties { _SrcBlend (\"s\", Float) = 1 "
                             "_DstBlend (\"d\", Float) = 0 _Tint (\"t\", Color) = (1, 1, 1, 1) } SubShader { " +
                             SimplePass("Name \"MAIN\" Blend [_SrcBlend] [_DstBlend]") + " } }";
  NewScriptMapper().AddShader(NewShader(lender), "Base/Lit");
  const int srcBlend = FastPropertyName::GetOrCreateIndex("_SrcBlend");
  const int dstBlend = FastPropertyName::GetOrCreateIndex("_DstBlend");
  const int tint = FastPropertyName::GetOrCreateIndex("_Tint");
  // The first two rows borrow by fallback and by UsePass and get the lender's 1. The third
  // declares _SrcBlend itself, so its own 5 wins, while _DstBlend still comes from the lender.
  const struct
  {
    const char* text;
    float srcBlend;
  } cases[] = {
      {"Shader \"User\" { Fallback \"Base/Lit\" }", 1},
      {"Shader \"User\" { SubShader { UsePass \"Base/Lit/MAIN\" } }", 1},
      {"Shader \"User\" { Properties { _SrcBlend (\"s\", Float) = 5 } Fallback \"Base/Lit\" }", 5},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    Build build(c.text);
    ASSERT_NE(build.runtime, nullptr);
    const Quillform::PropertySheet& defaults = *build.runtime->defaultProperties;
    ASSERT_GE(defaults.FindFloat(srcBlend), 0);
    // The lender's _DstBlend is 0, the same as a property read as missing, so only this lookup
    // shows that it was really taken over. FindFloat gives a negative index when there is none.
    ASSERT_GE(defaults.FindFloat(dstBlend), 0);
    EXPECT_EQ(*defaults.GetFloat(defaults.FindFloat(srcBlend)), c.srcBlend);
    EXPECT_EQ(*defaults.GetFloat(defaults.FindFloat(dstBlend)), 0.0f);
    EXPECT_LT(defaults.FindProperty(tint), 0);
  }
}

TEST_F(RuntimeShaderTest, AnUnsupportedForwardBasePassTakesItsGroupWithIt)
{
  ConsoleCapture console;
  LoggedMessages log;
  // ForwardBase fails to compile and takes ForwardAdd with it, although that pass is fine by
  // itself. ShadowCaster is not part of the group and is the one pass left.
  const std::string passes = ProgramPass("Tags { \"LightMode\" = \"ForwardBase\" }", {{"", "FAIL"}}) +
                             SimplePass("Tags { \"LightMode\" = \"ForwardAdd\" }") +
                             SimplePass("Tags { \"LightMode\" = \"ShadowCaster\" }");
  Build build(OneSubShader("Groups", passes));
  ASSERT_NE(build.runtime, nullptr);
  const Quillform::SubShader& subShader = build.runtime->GetSubShader(0);
  ASSERT_EQ(subShader.GetPassCount(), 1);
  EXPECT_EQ(subShader.passes[0]->GetLightMode(), Quillform::kPassTypeShadowCaster);
  EXPECT_EQ(subShader.validPassCount, 1);

  // Without a light mode an unsupported pass makes its sub-shader unusable.
  Build untagged("Shader \"U\" { SubShader { " + ProgramPass("", {{"", "FAIL"}}) + SimplePass("") + " } }");
  // The plain second pass does not rescue the sub-shader, and with no other sub-shader or fallback
  // the build returns null with a single error.
  EXPECT_EQ(untagged.runtime, nullptr);
  EXPECT_EQ(untagged.Count("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"), 1);
}

TEST_F(RuntimeShaderTest, QueueTagsParseWithOffsetsAndUnknownNamesKeepTheDefault)
{
  struct Case
  {
    const char* text;
    bool parses;
    int value;
  };
  // The offset is added to the named queue: Transparent is 3000, so "+1" gives 3001 and "-10"
  // gives 2990. A space works like a plus sign, which makes "Overlay 5" 4005. Letters after a
  // known name make the whole text fail.
  const Case cases[] = {
      {"Transparent+1", true, 3001}, {"AlphaTest", true, 2450},   {"transparent-10", true, 2990},
      {"Overlay 5", true, 4005},     {"Geometryx", false, 0},     {"Foo", false, 0},
      {"Geometry+99999999999", true, INT_MAX}, // clamped, not wrapped
  };
  for (const Case& c : cases)
  {
    int value = 0;
    EXPECT_EQ(Quillform::ParseQueueName(c.text, value), c.parses) << c.text;
    // The value is compared only after a successful parse; for a rejected name the table's 0 is a
    // filler.
    if (c.parses)
    {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  LoggedMessages log;
  Build build(
      "Shader \"Q\" { SubShader { Tags { \"Queue\" = \"Foo\" } " + SimplePass("") + " } }");
  ASSERT_NE(build.runtime, nullptr);
  // The queue is worked out here and not during the build, so it must be called before `queue` is
  // read. An unknown name is logged and leaves 2000.
  build.runtime->UpdateActiveSubShader();
  EXPECT_EQ(build.runtime->queue, 2000);
  bool logged = false;
  for (const auto& entry : log.entries)
    logged = logged || entry.text == "Undefined Queue: 'Foo'";
  EXPECT_TRUE(logged);
  Build transparent("Shader \"Q\" { SubShader { Tags { \"Queue\" = \"Transparent+1\" \"DisableBatching\" = \"True\" } " +
                    SimplePass("") + " } }");
  transparent.runtime->UpdateActiveSubShader();
  EXPECT_EQ(transparent.runtime->queue, 3001);
  EXPECT_EQ(transparent.runtime->disableBatching, 1);
}

TEST_F(RuntimeShaderTest, ActiveSubShaderFollowsLODAndPathGroups)
{
  // Both sub-shaders have a Vertex pass, but only the second has PrepassBase. Without a limit the
  // first one is active and serves index 0.
  Build build("Shader \"L\" { SubShader { LOD 300 " + SimplePass("Tags { \"LightMode\" = \"Vertex\" }") +
              "} SubShader { LOD 100 " + SimplePass("Tags { \"LightMode\" = \"Vertex\" }") +
              SimplePass("Tags { \"LightMode\" = \"PrepassBase\" }") + "} }");
  ASSERT_NE(build.runtime, nullptr);
  RuntimeShader& shader = *build.runtime;
  shader.UpdateActiveSubShader();
  EXPECT_EQ(shader.activeSubShader, 0);
  EXPECT_EQ(shader.pathSubShader[0], 0);
  EXPECT_EQ(shader.pathSubShader[3], -1); // group 0 is served by an earlier sub-shader
  // A limit of 200 rules out the LOD 300 sub-shader. The choice is redone inside this call, and
  // the second sub-shader now serves both indices.
  shader.SetMaximumLOD(200);
  EXPECT_EQ(shader.activeSubShader, 1);
  EXPECT_EQ(shader.pathSubShader[0], 1);
  EXPECT_EQ(shader.pathSubShader[3], 1);

  // Without sub-shaders nothing is read at index 0.
  RuntimeShader empty;
  empty.UpdateActiveSubShader();
  EXPECT_EQ(empty.activeSubShader, 0);
  EXPECT_EQ(empty.queue, 2000);
  // With no sub-shader to ask, a tag lookup answers -1, and the path entries stay at -1 too.
  EXPECT_EQ(empty.GetTag(Quillform::kTagQueue, true), -1);
  EXPECT_EQ(empty.pathSubShader[0], -1);
}

// A sub-shader made only of ALWAYS passes (and passes that serve no path) still serves the
// vertex-lit and forward paths; any path pass decides the mask by itself.
TEST_F(RuntimeShaderTest, PathMaskOfAlwaysPassesServesVertexAndForward)
{
  struct Case
  {
    std::string passes;
    int pathMask;
    bool lit;
  };
  // The mask 5 is the vertex bit 1 plus the forward bit 4. ShadowCaster serves no path and leaves
  // it at 5, while a single ForwardBase pass narrows it to 4 and a Vertex pass to 1. `lit` is set
  // only in the rows that have such a path pass.
  const Case cases[] = {
      {SimplePass(""), 5, false},
      {SimplePass("") + SimplePass("Tags { \"LightMode\" = \"ShadowCaster\" }"), 5, false},
      {SimplePass("") + SimplePass("Tags { \"LightMode\" = \"ForwardBase\" }"), 4, true},
      {SimplePass("Tags { \"LightMode\" = \"Vertex\" }"), 1, true},
  };
  for (const Case& c : cases)
  {
    Build build(OneSubShader("M", c.passes));
    ASSERT_NE(build.runtime, nullptr) << c.passes;
    build.runtime->UpdateActiveSubShader();
    const Quillform::SubShader& sub = build.runtime->GetSubShader(0);
    EXPECT_EQ(sub.pathMask, c.pathMask) << c.passes;
    EXPECT_EQ(sub.lit, c.lit) << c.passes;
  }
}

// The device is told each constant buffer at the size it will be given: a whole number of
// 16-byte rows.
TEST_F(RuntimeShaderTest, ConstantBufferSizesAreRegisteredInWholeRows)
{
  Build build(OneSubShader("CB", "Pass { Program \"vp\" { SubProgram \"gles3\" { ConstBuffer \"Odd\" 20 Vector 0 [_X] "
                                 "ConstBuffer \"Even\" 32 Vector 16 [_Y] BindCB \"Odd\" 0 \"!!GLES3 cb\" } }\n"
                                 "Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } }"));
  ASSERT_NE(build.runtime, nullptr) << (build.errors.GetErrors().empty() ? "" : build.errors.GetErrors().begin()->message);
  // "Odd" declares 20 bytes, which needs two rows and is registered as 32. "Even" is already two
  // whole rows and stays at 32. The pairs are expected in the order of declaration.
  const std::vector<std::pair<int, int>> expected = {{FastPropertyName::GetOrCreateIndex("Odd"), 32},
                                                     {FastPropertyName::GetOrCreateIndex("Even"), 32}};
  EXPECT_EQ(device.constantBuffers, expected);
}

TEST_F(RuntimeShaderTest, FallbackAndUsePassCyclesEnd)
{
  ConsoleCapture console;
  ScriptMapper& mapper = NewScriptMapper();
  // A falls back to B and B to A; both are loaded before either is parsed.
  Shader& a = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
  Shader& b = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
  a.AssignScriptText(OneSubShader("A", SimplePass("Name \"P\""), "Fallback \"B\""));
  b.AssignScriptText("Shader \"B\" { SubShader { UsePass \"A/P\" } Fallback \"A\" }");
  // The order matters: both shaders hold their text and are registered by name before A is
  // awakened, so that building A can find B and B can look for A in turn.
  a.AwakeAfterLoadThreaded();
  b.AwakeAfterLoadThreaded();
  mapper.AddShader(a, "A");
  mapper.AddShader(b, "B");
  a.AwakeAfterLoad(kDidLoadFromFile);
  EXPECT_TRUE(a.IsSupported());
  // B was not awakened by this test; its pending parse was carried out because A needed it as a
  // fallback.
  EXPECT_FALSE(b.IsParsePending());
  // B was built while A was: A's pass and fallback were not found from B.
  EXPECT_NE(console.Text().find("Shader 'B': fallback shader 'A' not found"), std::string::npos);
  // These shaders were created directly, so the test destroys them itself, then clears the mapper
  // slot so that the names A and B cannot be looked up through it later.
  DestroyObjectByInstanceID(a.GetInstanceID());
  DestroyObjectByInstanceID(b.GetInstanceID());
  GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
}

TEST_F(RuntimeShaderTest, ADeferredPassIsNeverBuilt)
{
  ConsoleCapture console;
  // The Deferred pass is the only one, so removing it empties the shader and no runtime is made.
  Build build(OneSubShader("D", SimplePass("Tags { \"LightMode\" = \"Deferred\" }")) );
  EXPECT_EQ(build.runtime, nullptr);
  EXPECT_NE(console.Text().find("WARNING: Shader Unsupported: 'D' - All passes removed"), std::string::npos);
}

// A shader asset whose only sub-shader this device cannot run falls back to
// the error shader exactly as text that does not parse does.
TEST_F(RuntimeShaderTest, AShaderAssetWithNoUsableSubShaderIsReportedUnsupported)
{
  ConsoleCapture console;
  Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
  shader.AssignScriptText("Shader \"Needy\" { SubShader { " + ProgramPass("", {{"", "FAIL"}}) + " } }");
  shader.AwakeAfterLoad(kDidLoadFromFile);
  // The object itself lives on with the default shader in place, so the failure is visible only
  // through this message and IsSupported.
  EXPECT_NE(console.Text().find("WARNING: Shader Unsupported: 'Needy' - Setting to default shader.\n"),
            std::string::npos);
  EXPECT_FALSE(shader.IsSupported());
  DestroyObjectByInstanceID(shader.GetInstanceID());
}
} // namespace
} // namespace QuillformTesting

namespace QuillformTesting
{
namespace
{
TEST_F(RuntimeShaderTest, LightModesAreMatchedWithoutCaseAndUnknownOnesLogged)
{
  struct Case
  {
    const char* tags;
    int lightMode;
    bool softVegetation;
    const char* logged;
  };
  // "forwardbase" resolves to 4 in spite of its letter case. An unknown mode falls back to 0 and
  // logs one message, while a tag set without LightMode also gives 0 but logs nothing.
  const Case cases[] = {
      {"\"LightMode\" = \"forwardbase\"", 4, false, nullptr},
      {"\"LightMode\" = \"Fwd\"", 0, false, "Invalid lightMode: Fwd"},
      {"\"RequireOptions\" = \"SoftVegetation\"", 0, true, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.tags);
    // A bare Pass that receives nothing but tags, so that ResolveLightMode can be tested apart
    // from a full build.
    Quillform::Pass pass;
    Quillform::ShaderErrors errors;
    std::vector<PPtr<Shader>> dependencies;
    Quillform::ParsedShader* parsed = nullptr;
    const std::string text = "Shader \"M\" { SubShader { Pass { Tags { " + std::string(c.tags) + " } } } }";
    ConsoleCapture quiet;
    std::unique_ptr<RuntimeShader> runtime(Quillform::CreateShaderFromText(
        text.data(), text.size(), dependencies, false, parsed, errors, {11, {"gles3"}}, nullptr));
    // Only the parsed form matters here; whether the pass, which has no programs, gives a usable
    // runtime shader is not checked.
    ASSERT_NE(parsed, nullptr);
    // The tags must be taken before the next line destroys the parsed shader. The cast holds
    // because the text declares a Pass block and not a UsePass.
    pass.tags = static_cast<const Quillform::ParserPass*>(parsed->subShaders[0]->passes[0])->state.tags;
    Quillform::DestroyParsedShader(parsed);
    // Logging is captured from here on, after the build, so the entries counted below come from
    // ResolveLightMode alone.
    LoggedMessages log;
    pass.ResolveLightMode();
    EXPECT_EQ(pass.GetLightMode(), c.lightMode);
    EXPECT_EQ(pass.needsSoftVegetation, c.softVegetation);
    if (c.logged != nullptr)
    {
      ASSERT_EQ(log.entries.size(), 1u);
      EXPECT_EQ(log.entries[0].text, c.logged);
    }
    else
    {
      EXPECT_TRUE(log.entries.empty());
    }
  }
}
} // namespace
} // namespace QuillformTesting
