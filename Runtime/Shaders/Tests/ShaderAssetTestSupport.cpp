#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"

#include "Runtime/Shaders/Textures/Texture.h"

#include <algorithm>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetModule.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// Points at the entries of the living LoggedMessages and is null otherwise. There is one target
// only, so two such objects must not overlap.
std::vector<LoggedMessages::Entry>* gLogTarget = nullptr;

void RecordLog(const char* text, int, const char*, int, int mode, int instanceID, int, void*)
{
  if (gLogTarget == nullptr)
    return;
  std::string message = text; // the log ends each message with a line break
  // The empty check has to come first, since back() on an empty string is undefined.
  if (!message.empty() && message.back() == '\n')
    message.pop_back();
  gLogTarget->push_back({message, mode, instanceID});
}

// A text without a recipe gives null, just like a recipe marked as not parsing, but only the
// latter is counted as a parse.
Quillform::RuntimeShader* ParseWithDouble(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies,
                                          bool baked, Quillform::ShaderErrors&, int renderer, Shader*)
{
  ParseDouble& parses = Parses();
  parses.lastRenderer = renderer;
  const auto found = parses.recipes.find(std::string(text, length));
  if (found == parses.recipes.end())
    return nullptr;
  const ShaderRecipe& recipe = found->second;
  Quillform::CurrentShaderName() = recipe.name;
  ++parses.parses[recipe.name];
  if (!recipe.resolveDuringParse.empty())
  {
    // May parse another shader and so enter this function again, which sets the current name anew.
    // The name seen afterwards is recorded, so a test can check that it was restored.
    FindDependencyShader(recipe.resolveDuringParse, dependencies, baked);
    parses.namesSeenAfterNestedParse.push_back(Quillform::CurrentShaderName());
  }
  return recipe.parses ? BuildRecipeRuntimeShader(recipe) : nullptr;
}

VertexChannelBindings gBindings;

const VertexChannelBindings* RecordApply(Quillform::Pass& pass, uint32_t, const Quillform::PropertySheet*,
                                         GlobalShaderState& state, Shader*, int passIndex)
{
  // The keywords are turned into text at once, because the state is passed by reference and may
  // change after the call. The pass is kept as a bare address.
  AppliedPasses().push_back({&pass, ShaderKeywordSetToString(state.keywords), passIndex});
  return &gBindings;
}

// GoogleTest owns the registered environment and runs it once around all tests.
class ShaderAssetEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    RegisterObjectModelClasses();
    RegisterClassCallbacks(TextAsset::kClassID, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Kyvex::Material::kClassID, Kyvex::Material::RegisterClass, Kyvex::Material::InitializeClass,
                           nullptr, Kyvex::Material::CleanupClass);
    RegisterClassCallbacks(Texture::kClassID, Texture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterShaderAssetClasses();
    // All classes must be registered before this point; the init callbacks run only after the
    // registry is set up.
    InitializeClassRegistry();
    CallClassInitCallbacks();
    gBindings.Add(0, 0);
    gBindings.Add(2, 1);
  }
  void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ShaderAssetEnvironment);
} // namespace

// Builds the whole tree with new and hands it to the caller.
Quillform::RuntimeShader* BuildRecipeRuntimeShader(const ShaderRecipe& recipe)
{
  auto* shader = new Quillform::RuntimeShader;
  shader->dependencies = recipe.dependencies;
  for (const SubShaderRecipe& subRecipe : recipe.subShaders)
  {
    auto* subShader = new Quillform::SubShader;
    subShader->lod = subRecipe.lod;
    for (const auto& [tag, value] : subRecipe.tags)
      subShader->tags[Quillform::GetShaderTagID(tag.c_str())] = Quillform::GetShaderTagID(value.c_str());
    for (const PassRecipe& passRecipe : subRecipe.passes)
    {
      auto* pass = new Quillform::Pass;
      // An empty light mode leaves the pass without the tag and with its default light mode. The
      // pointer itself must not be null.
      if (*passRecipe.lightMode != '\0')
      {
        pass->tags[Quillform::kTagLightMode] = Quillform::GetShaderTagID(passRecipe.lightMode);
        pass->state.lightMode = Quillform::FindLightMode(passRecipe.lightMode);
      }
      pass->kind = passRecipe.kind;
      // Program records without variants: enough for the pass to count as
      // having both stages; an invalid pass has a program that failed.
      pass->state.programs[kShaderStageVertex] = new Quillform::Program(0, kShaderStageVertex);
      pass->state.programs[kShaderStageFragment] = new Quillform::Program(0, kShaderStageFragment);
      pass->state.hasInvalidProgram = !passRecipe.valid;
      subShader->passes.push_back(pass);
      ++subShader->validPassCount;
    }
    shader->subShaders.push_back(subShader);
  }
  return shader;
}

ParseDouble& Parses()
{
  // Created on first use, so it does not depend on the order in which globals of different source
  // files are initialized.
  static ParseDouble parses;
  return parses;
}

std::vector<AppliedPass>& AppliedPasses()
{
  static std::vector<AppliedPass> applied;
  return applied;
}

LoggedMessages::LoggedMessages()
{
  gLogTarget = &entries;
  SetPostLogCallback(RecordLog);
}

LoggedMessages::~LoggedMessages()
{
  // Undone in the reverse order of the constructor, so the callback is gone before its target is.
  SetPostLogCallback(nullptr);
  gLogTarget = nullptr;
}

void ShaderAssetTest::SetUp()
{
  // Cleared before any shader is made, because NewShader stores its recipe in here.
  Parses() = ParseDouble();
  AppliedPasses().clear();
  ShaderAssetServices services;
  services.parseShader = ParseWithDouble;
  services.currentRenderer = [] { return 11; };
  services.applyPass = RecordApply;
  services.markMaterialStateHashesDirty = [](Object& material) {
    static_cast<Kyvex::Material&>(material).MarkStateHashesDirty();
  };
  // Has to come before the first NewShader, whose text would otherwise not reach the parse double.
  SetShaderAssetServices(services);
  ConsoleCapture quiet;
  m_ErrorShader = &NewShader("error text", {"Hidden/InternalErrorShader", true, {{{{"ALWAYS"}}}}, {}, ""});
  // The default shader is looked up under this resource name, so registration must come before the
  // two checks below.
  GetBuiltinResourceManager().RegisterResource(kErrorShaderResourceName, Shader::kClassID,
                                               m_ErrorShader->GetInstanceID());
  ASSERT_EQ(Shader::GetDefault(), m_ErrorShader);
  ASSERT_EQ(Shader::GetDefaultRuntimeShader(), m_ErrorShader->GetRuntimeShader());
}

ScriptMapper& ShaderAssetTest::NewScriptMapper()
{
  ScriptMapper& mapper = New<ScriptMapper>();
  // Code that asks the manager context now gets this mapper. A second call in the same test
  // replaces the first one there.
  GetManagerContext().SetManager(kScriptMapperSlot, &mapper);
  return mapper;
}

void ShaderAssetTest::TearDown()
{
  // Cleared first, or the slot would point to a destroyed mapper while the remaining objects go.
  GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
  // Newest first, so the error shader, made first in setup, is destroyed last.
  for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
    DestroyObjectByInstanceID(*id);
  m_Objects.clear();
  Shader::CleanupShaders();
  GetBuiltinResourceManager().Clear();
  // A fresh global sheet and keyword set for the next test (the old sheet is
  // released, not dropped).
  CleanupGlobalPropertySheet();
  InitializeGlobalPropertySheet();
  // Comes last, so the steps above still run with the test's services in place.
  SetShaderAssetServices(ShaderAssetServices());
}

Shader& ShaderAssetTest::NewShader(const std::string& text, const ShaderRecipe& recipe)
{
  // Stored before the text is set, so a parse started by that finds its recipe. Using the same
  // text again replaces the earlier recipe.
  Parses().recipes[text] = recipe;
  Shader& shader = New<Shader>();
  shader.SetScriptText(text);
  return shader;
}

void ShaderAssetTest::Destroy(Object& object)
{
  // Read first, since the object is gone after the last line. Dropping the ID from the list keeps
  // teardown from destroying it a second time.
  const int id = object.GetInstanceID();
  m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), id), m_Objects.end());
  DestroyObjectByInstanceID(id);
}
