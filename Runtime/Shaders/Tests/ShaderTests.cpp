/*
 * Takes the shader asset through its life with a double in place of the real parse: falling back
 * to the error shader, queries on sub-shaders and tags, queued checks and resets, reload, writing
 * and reading, and the awake after a load. A recipe entered for a text decides which passes a
 * shader has and which of them are valid. A shader that does not parse shares the error shader's
 * runtime shader, so many results depend on that one object. Queued shaders are dealt with in
 * ProcessQueuedShaders, called directly or through the end-of-frame hook.
 */
#include <gtest/gtest.h>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/GfxDevice/ResourceReload.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetModule.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"

namespace
{
const ShaderRecipe kTwoPasses = {"Test/Lit", true, {{{{"FORWARDBASE"}, {"SHADOWCASTER"}}, 200}}, {}, ""};

TEST_F(ShaderAssetTest, TextThatDoesNotParseFallsBackToTheErrorShader)
{
  ConsoleCapture console;
  // The broken shader reads its active index from the runtime shader it shares with the error
  // shader, so this gives both a known value, 0.
  ErrorShader().GetRuntimeShader()->activeSubShader = 0;
  Shader& shader = NewShader("Shader \"Broken\" {", {"Broken", false, {}, {}, ""});
  EXPECT_EQ(console.Text(), "WARNING: Shader Unsupported: 'Broken' - Setting to default shader.\n");
  EXPECT_FALSE(shader.IsSupported());
  EXPECT_EQ(shader.GetRuntimeShader(), ErrorShader().GetRuntimeShader());
  EXPECT_EQ(shader.GetActiveSubShaderIndex(), ErrorShader().GetActiveSubShaderIndex());
  EXPECT_STREQ(shader.GetName(), "Broken");
  EXPECT_EQ(Parses().lastRenderer, 11); // the current device's renderer
}

TEST_F(ShaderAssetTest, ARuntimeShaderWithoutSubShadersIsReportedWithTheShadersID)
{
  struct Case
  {
    std::string name;
    std::string logged;
  };
  // Long enough to overflow the message: the fixed text before the name has 24 characters, so 230
  // of the 300 name characters fit in 254, and the closing quote and the suffix are lost.
  const std::string longName(300, 'n');
  const Case cases[] = {
      {"Empty", "No valid subshaders in 'Empty'.shader"},
      // The name comes from the asset's text: the message is cut to its buffer.
      {longName, ("No valid subshaders in '" + longName).substr(0, 254)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name.size());
    ConsoleCapture console;
    LoggedMessages log;
    Shader& shader = NewShader("empty " + c.name, {c.name, true, {}, {}, ""});
    const std::string line = "ERROR: Shader " + c.name + " - Has No SubShaders - Setting to default shader.\n";
    EXPECT_EQ(console.Text().substr(0, line.size()), line); // the logged entry may be echoed after it
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, c.logged);
    EXPECT_EQ(log.entries[0].mode, 1);
    EXPECT_EQ(log.entries[0].instanceID, shader.GetInstanceID());
    EXPECT_FALSE(shader.IsSupported());
  }
}

TEST_F(ShaderAssetTest, ParsedShaderAnswersFromItsOwnRuntimeShader)
{
  // Sub-shader 0 (LOD 300) has no shadow caster and no batching tag; sub-shader 1 (LOD 200) has
  // both, so the answers below show which sub-shader they came from.
  const ShaderRecipe recipe = {"Test/Queries",
                               true,
                               {{{{"FORWARDBASE"}}, 300, {{"RenderType", "Opaque"}}},
                                {{{"ALWAYS"}, {"ShadowCaster"}}, 200, {{"DisableBatching", "LodFading"}}}},
                               {{"BaseMapShader", ""}},
                               ""};
  Shader& shader = NewShader("queries", recipe);
  EXPECT_TRUE(shader.IsSupported());
  EXPECT_EQ(shader.GetActiveSubShaderIndex(), 0);
  EXPECT_STREQ(shader.GetName(), "Test/Queries");
  EXPECT_EQ(shader.GetScriptName(), "Test/Queries");
  // Sub-shader 1's shadow caster is found with the light-mode name's case
  // ignored; sub-shader 0 has none of its own and casts with that one.
  Quillform::Pass* caster = shader.GetRuntimeShader()->GetSubShader(1).passes[1];
  // The index goes with the returned pass, not with the sub-shader asked about: sub-shader 0 has a
  // single pass, so index 1 would be out of range there.
  for (int subShader : {0, 1})
  {
    int passIndex = -1;
    EXPECT_EQ(shader.GetShadowCasterPass(subShader, passIndex), caster) << subShader;
    EXPECT_EQ(passIndex, 1) << subShader;
  }
  EXPECT_EQ(shader.GetSubShaderWithTagValue(Quillform::GetShaderTagID("RenderType"),
                                            Quillform::GetShaderTagID("Opaque")),
            0);
  EXPECT_EQ(shader.GetSubShaderWithTagValue(Quillform::GetShaderTagID("RenderType"), 12345), -1);
  EXPECT_FALSE(shader.IsBatchingDisabled(0.5f)); // sub-shader 0 is active and has no such tag
  shader.SetMaximumLOD(250);                      // below sub-shader 0's LOD
  EXPECT_EQ(shader.GetActiveSubShaderIndex(), 1);
  // With LodFading the answer depends on the argument: 0 keeps batching and 0.5 disables it,
  // whereas the tag value True further down disables it even at 0.
  EXPECT_FALSE(shader.IsBatchingDisabled(0.0f));
  EXPECT_TRUE(shader.IsBatchingDisabled(0.5f));
  // Set by hand to an index that a new choice under 250 would not give, so a choice made again
  // would show.
  shader.GetRuntimeShader()->activeSubShader = 0;
  shader.SetMaximumLOD(250); // the current value: nothing is chosen again
  EXPECT_EQ(shader.GetActiveSubShaderIndex(), 0);
  shader.SetMaximumLOD(-1);
  EXPECT_EQ(shader.GetDependency("BaseMapShader"), nullptr); // named, but with no shader name

  Shader& unbatched = NewShader("unbatched", {"Test/Unbatched", true, {{{{"ALWAYS"}}, 100, {{"DisableBatching", "True"}}}}, {}, ""});
  EXPECT_TRUE(unbatched.IsBatchingDisabled(0.0f));
}

// A sub-shader that refuses to cast shadows has no caster, whatever other
// sub-shaders hold; a shader with no caster pass anywhere has none either.
TEST_F(ShaderAssetTest, ShadowCastersComeFromTheSubShaderOrTheShadersFirstCaster)
{
  Shader& refusing = NewShader("refusing", {"Test/Refusing",
                                            true,
                                            {{{{"ALWAYS"}}, 300, {{"ForceNoShadowCasting", "True"}}},
                                             {{{"ShadowCaster"}}, 200, {}}},
                                            {},
                                            ""});
  // Starts at -1 to show that the call writes 0 even when it returns no pass.
  int passIndex = -1;
  EXPECT_EQ(refusing.GetShadowCasterPass(0, passIndex), nullptr);
  EXPECT_EQ(passIndex, 0);
  EXPECT_EQ(refusing.GetShadowCasterPass(1, passIndex), refusing.GetRuntimeShader()->GetSubShader(1).passes[0]);

  Shader& none = NewShader("no caster", {"Test/NoCaster", true, {{{{"ALWAYS"}}, 100, {}}}, {}, ""});
  passIndex = -1;
  EXPECT_EQ(none.GetShadowCasterPass(0, passIndex), nullptr);
  EXPECT_EQ(passIndex, 0);
}

TEST_F(ShaderAssetTest, QueuedShadersAreCheckedThenReset)
{
  // The only pass of the first sub-shader is invalid and that of the second is valid, so the check
  // drops the first and the count goes from 2 to 1.
  const ShaderRecipe oneFails = {"Test/OneFails", true, {{{{"ALWAYS", 0, false}}}, {{{"ALWAYS"}}}}, {}, ""};
  const ShaderRecipe allFail = {"Test/AllFail", true, {{{{"ALWAYS", 0, false}}}}, {}, ""};
  Shader& checked = NewShader("one fails", oneFails);
  Shader& both = NewShader("one fails too", oneFails);
  Shader& emptied = NewShader("all fail", allFail);
  Shader& gone = NewShader("gone", allFail);
  Shader::QueueForSubShaderCheck(&checked);
  Shader::QueueForSubShaderCheck(&both);
  // In both queues: the check alone would leave it supported, like the shader above, so the
  // unsupported result comes from the reset.
  Shader::QueueForDefaultShader(&both);
  Shader::QueueForSubShaderCheck(&emptied);
  Shader::QueueForDefaultShader(&gone);
  Shader::QueueForSubShaderCheck(&gone);
  Shader::QueueForDefaultShader(nullptr);
  // Destroyed while it is in both queues, so processing has to cope with entries whose shader no
  // longer exists.
  Destroy(gone);
  Shader::ProcessQueuedShaders();
  EXPECT_TRUE(checked.IsSupported());
  EXPECT_EQ(checked.GetRuntimeShader()->GetSubShaderCount(), 1);
  EXPECT_FALSE(both.IsSupported());   // its sub-shader survived the check; the reset came after
  EXPECT_FALSE(emptied.IsSupported()); // nothing survived: reset too
  Shader::ProcessQueuedShaders();      // the queues were emptied
  EXPECT_TRUE(checked.IsSupported());
}

// A shader whose programs fail when first drawn is checked after other
// shaders were parsed: the warning names the shader that lost its passes.
TEST_F(ShaderAssetTest, TheQueuedCheckNamesTheShaderItEmpties)
{
  // Parsed first, so that by the time of the check the current shader name belongs to the other
  // shader.
  Shader& emptied = NewShader("all fail", {"Test/AllFail", true, {{{{"ALWAYS", 0, false}}}}, {}, ""});
  NewShader("later", {"Test/Later", true, {{{{"ALWAYS"}}}}, {}, ""});
  Shader::QueueForSubShaderCheck(&emptied);
  ConsoleCapture console;
  Shader::ProcessQueuedShaders();
  EXPECT_FALSE(emptied.IsSupported());
  EXPECT_EQ(console.Text(), "WARNING: Shader Unsupported: 'Test/AllFail' - All passes removed\n");
  EXPECT_EQ(Quillform::CurrentShaderName(), "Test/Later");  // the parse's own name is left as it was
}

// The module's entries in the player's service tables for one test (its
// class registration left out); the tables are restored afterwards.
struct RegisteredShaderAssetModule
{
  // The saved copies are member initializers and so are taken before this body runs, which is what
  // lets the destructor put back the tables as they were before the registration.
  RegisteredShaderAssetModule()
  {
    RegisterShaderAssetModule();
    // The class registration sits in the lifecycle callbacks, which are not among the three tables
    // the destructor restores, so it is removed here at once.
    GetModuleLifecycleCallbacks().registerClasses.Unregister(RegisterShaderAssetClasses);
  }
  ~RegisteredShaderAssetModule()
  {
    GetPlayerLoopServices() = savedLoop;
    GetPlayerStartupServices() = savedStartup;
    SetGfxResourceReloadHooks(savedReload);
  }
  const PlayerLoopServices savedLoop = GetPlayerLoopServices();
  const PlayerStartupServices savedStartup = GetPlayerStartupServices();
  const GfxResourceReloadHooks savedReload = GetGfxResourceReloadHooks();
};

// The player loop's end of frame processes the queues too, for shaders
// that failed after the last camera rendered.
TEST_F(ShaderAssetTest, TheEndOfTheFrameProcessesTheQueues)
{
  const RegisteredShaderAssetModule module;
  Shader& failed = NewShader("failed late", {"Test/FailedLate", true, {{{{"ALWAYS"}}}}, {}, ""});
  ASSERT_TRUE(failed.IsSupported());
  Shader::QueueForDefaultShader(&failed);
  ASSERT_NE(GetPlayerLoopServices().shaderEndOfFrame, nullptr);
  GetPlayerLoopServices().shaderEndOfFrame();
  EXPECT_FALSE(failed.IsSupported());
}

// Graphics start-up sets the shader-state runtime up: no level-of-detail
// limit until a script sets one.
TEST_F(ShaderAssetTest, GraphicsStartUpPreparesTheShaderStateRuntime)
{
  const RegisteredShaderAssetModule module;
  // Cleans up graphics and sets a limit of 150 first, so that the results below have to come from
  // the start-up call.
  Quillform::CleanupGraphics();
  Quillform::SetGlobalMaximumLOD(150);
  ASSERT_NE(GetPlayerStartupServices().initializeShaderStateRuntime, nullptr);
  GetPlayerStartupServices().initializeShaderStateRuntime();
  EXPECT_TRUE(Quillform::IsGraphicsInitialized());
  EXPECT_EQ(Shader::GetGlobalMaximumLOD(), 0x7FFFFFFF);
}

TEST_F(ShaderAssetTest, ReloadKeepsTheErrorShaderAndReparsesEveryOtherShader)
{
  ConsoleCapture quiet;
  // Held to compare by address: the error shader must keep this very object, since shaders that
  // fell back point at it.
  Quillform::RuntimeShader* errorRuntime = ErrorShader().GetRuntimeShader();
  Shader& lit = NewShader("lit", kTwoPasses);
  Shader& fallen = NewShader("fallen", {"Test/Fallen", true, {{{{"ALWAYS", 0, false}}}}, {}, ""});
  // The invalid pass alone does not make the shader unsupported when it is parsed; the reset puts
  // it into the fallen-back state that the reload has to undo.
  Shader::QueueForDefaultShader(&fallen);
  Shader::ProcessQueuedShaders();
  ASSERT_FALSE(fallen.IsSupported());
  Kyvex::Material& material = New<Kyvex::Material>();
  // Drops the counts from creating the shaders, so each 1 below is a parse made by the reload.
  // Reading a name that was not parsed gives 0, as operator[] adds a zero entry.
  Parses().parses.clear();

  Shader::ReloadAllShaders();
  EXPECT_EQ(ErrorShader().GetRuntimeShader(), errorRuntime);
  EXPECT_EQ(Shader::GetDefaultRuntimeShader(), errorRuntime);
  EXPECT_EQ(Parses().parses["Hidden/InternalErrorShader"], 0);
  EXPECT_EQ(Parses().parses["Test/Lit"], 1);
  EXPECT_EQ(Parses().parses["Test/Fallen"], 1);
  EXPECT_TRUE(lit.IsSupported());
  EXPECT_TRUE(fallen.IsSupported()); // its text parses: it has its own runtime shader again
  int passIndex = 0;
  EXPECT_NE(lit.GetShadowCasterPass(0, passIndex), nullptr);
  EXPECT_TRUE(material.AreStateHashesDirty());
}

TEST_F(ShaderAssetTest, AMissingErrorShaderIsReportedAndAskedForAgain)
{
  // Removes the object, the state kept by the shader class and the built-in resource entries, so a
  // lookup has nothing left to find.
  Destroy(ErrorShader());
  Shader::CleanupShaders();
  GetBuiltinResourceManager().Clear();
  LoggedMessages log;
  EXPECT_EQ(Shader::GetDefault(), nullptr);
  // A failed lookup is not remembered: the second call looks again and logs again, which makes
  // three entries with the clear shader's, and it lets a shader registered later be found.
  EXPECT_EQ(Shader::GetDefault(), nullptr);
  EXPECT_EQ(Shader::GetClearShader(), nullptr);
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(log.entries[0].text, "The resource Internal-ErrorShader.shader could not be loaded from the resource file!");
  EXPECT_EQ(log.entries[1].text, log.entries[0].text);
  EXPECT_EQ(log.entries[2].text, "The resource Internal-Clear.shader could not be loaded from the resource file!");

  // Without a default runtime shader, a shader that falls back has none.
  ConsoleCapture quiet;
  Shader& broken = NewShader("broken", {"Broken", false, {}, {}, ""});
  int passIndex = 5;
  EXPECT_EQ(broken.GetRuntimeShader(), nullptr);
  EXPECT_FALSE(broken.IsSupported());
  EXPECT_EQ(broken.GetActiveSubShaderIndex(), -1);
  EXPECT_EQ(broken.GetShadowCasterPass(0, passIndex), nullptr);
  EXPECT_EQ(passIndex, 0);
  EXPECT_FALSE(broken.IsBatchingDisabled(1.0f));
  EXPECT_EQ(broken.GetSubShaderWithTagValue(0, 0), -1);
  EXPECT_EQ(broken.GetDependency("BaseMapShader"), nullptr);
  Shader::ProcessQueuedShaders();

  Shader& replacement = NewShader("error text", {"Hidden/InternalErrorShader", true, {{{{"ALWAYS"}}}}, {}, ""});
  // Registered under the error shader's resource name, the new shader is picked up by the next
  // GetDefault without any further set-up.
  GetBuiltinResourceManager().RegisterResource(kErrorShaderResourceName, Shader::kClassID,
                                               replacement.GetInstanceID());
  EXPECT_EQ(Shader::GetDefault(), &replacement);
  EXPECT_EQ(Shader::GetDefaultRuntimeShader(), replacement.GetRuntimeShader());
}

TEST_F(ShaderAssetTest, AWrittenShaderIsBaked)
{
  Shader& dependency = NewShader("dependency", {"Test/Dependency", true, {{{{"ALWAYS"}}}}, {}, ""});
  // Has to come before the user shader is made, because the parse looks the dependency up by name
  // through the script mapper.
  NewScriptMapper().AddShader(dependency, "Test/Dependency");
  ShaderRecipe recipe = kTwoPasses;
  recipe.resolveDuringParse = "Test/Dependency";
  Shader& shader = NewShader("lit", recipe);
  ASSERT_FALSE(shader.IsShaderBaked());
  const std::vector<UInt8> bytes = WriteStream(shader);

  Shader& read = New<Shader>();
  EXPECT_EQ(ReadStream(bytes, read), bytes.size());
  EXPECT_TRUE(read.IsShaderBaked());
  EXPECT_FALSE(shader.IsShaderBaked()); // writing leaves the member alone
  EXPECT_EQ(read.GetScript(), "lit");
  ASSERT_EQ(read.GetDependencies().size(), 1u);
  EXPECT_EQ(read.GetDependencies()[0].GetInstanceID(), dependency.GetInstanceID());
  EXPECT_EQ(bytes.size() % 4, 0u);
  // The flag is the last field: one byte at size - 4, followed by three bytes that fill the stream
  // up to a multiple of 4.
  EXPECT_EQ(bytes[bytes.size() - 4], 1); // the baked byte, then padding

  TypeTree tree;
  read.BuildTypeTree(tree, 0);
  const std::vector<std::string> lines = DescribeTypeTree(tree);
  EXPECT_EQ(lines[0].substr(0, 11), "Base Shader");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  m_ShaderIsBaked bool 1 align"), lines.end());
}

TEST_F(ShaderAssetTest, ADependencyParsedOnDemandIsParsedAgainAtItsAwake)
{
  const ShaderRecipe dependencyRecipe = {"Test/Dependency", true, {{{{"ALWAYS"}}}}, {}, ""};
  // Entered by hand, as NewShader would also parse the text, and this shader has to stay unparsed
  // for now.
  Parses().recipes["dependency"] = dependencyRecipe;
  Shader& dependency = New<Shader>();
  dependency.AssignScriptText("dependency");
  dependency.AwakeAfterLoadThreaded(); // loaded: waits for its awake
  ASSERT_TRUE(dependency.IsParsePending());
  ASSERT_EQ(dependency.GetRuntimeShader(), nullptr);

  NewScriptMapper().AddShader(dependency, "Test/Dependency");
  ShaderRecipe user = kTwoPasses;
  user.resolveDuringParse = "Test/Dependency";
  // Parsing the user looks up the dependency, which has no runtime shader yet and is therefore
  // parsed inside this parse.
  Shader& shader = NewShader("user", user);
  EXPECT_EQ(Parses().parses["Test/Dependency"], 1);
  // The nested parse has a current name of its own, so the outer one has to be put back: Test/Lit
  // is seen afterwards, not Test/Dependency.
  EXPECT_EQ(Parses().namesSeenAfterNestedParse, std::vector<std::string>{"Test/Lit"});
  EXPECT_STREQ(shader.GetName(), "Test/Lit");
  ASSERT_EQ(shader.GetDependencies().size(), 1u); // unbaked: the shader found is recorded
  EXPECT_TRUE(dependency.IsSupported());

  // The parse on demand does not stand in for the one at awake, so the count goes from 1 to 2 and
  // only then is the pending state checked to be over.
  dependency.AwakeAfterLoad(kDidLoadFromFile);
  EXPECT_EQ(Parses().parses["Test/Dependency"], 2);
  EXPECT_TRUE(dependency.IsSupported());
  EXPECT_FALSE(dependency.IsParsePending());
}
} // namespace
