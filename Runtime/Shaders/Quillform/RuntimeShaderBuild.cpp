// The runtime shader builder: a parsed shader becomes a RuntimeShader with
// its default property values, its sub-shaders and their passes (normal,
// grab, and passes borrowed with UsePass), then the shader-wide steps run:
// fallback, dependencies, removal of what the device cannot run.
#include <string>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"
#include "Runtime/Shaders/Quillform/ParsedShader.h"
#include "Runtime/Shaders/Quillform/PassPrograms.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderErrors.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace Quillform
{
namespace
{
// Deferred passes are never built on this platform's devices.
constexpr bool kDeferredPassesAllowed = false;

// Turns the parsed properties into the sheet materials start from. The shader owns the sheet from
// the second line on and releases it in its destructor.
void BuildDefaultProperties(RuntimeShader& shader, const ParsedShader& parsed)
{
  auto* sheet = new PropertySheet;
  shader.defaultProperties = sheet;
  for (const ParsedProperty& property : parsed.properties)
  {
    const int32_t name = FastPropertyName::GetOrCreateIndex(property.name.c_str());
    switch (property.type)
    {
    case kPropertyTexture:
    {
      auto* env = new TexEnv;
      env->expectedDimension = property.textureDimension;
      env->defaultTextureName =
          property.defaultTexture.empty() ? -1 : FastPropertyName::GetOrCreateIndex(property.defaultTexture.c_str());
      // The sheet takes the texture environment before valueSlot is read from it for
      // SetTextureInfo; keep the two calls in this order.
      sheet->AddTextureProperty(name, env);
      env->SetTextureInfo(0, 0, nullptr, env->valueSlot);
      break;
    }
    case kPropertyColor:
    case kPropertyVector: sheet->SetVector(name, property.defaultValue); break;
    // Every remaining type is stored as one float, taken from the first component of the default
    // value.
    default: sheet->SetFloat(name, property.defaultValue[0]); break;
    }
    // Colors are marked whatever their flags, other types when the gamma flag is set. The lookup
    // needs an existing entry, so this follows the switch.
    if (property.type == kPropertyColor || (property.flags & kPropertyGamma) != 0)
      if (const int entry = sheet->FindProperty(name); entry >= 0)
        sheet->MarkGammaProperty(entry);
  }
}

bool IsDeferredPass(const ShaderTagMap& tags)
{
  const auto lightMode = tags.find(kTagLightMode);
  return lightMode != tags.end() && lightMode->second == GetShaderTagID("Deferred");
}

// Returns null for a deferred pass, which BuildSubShader skips without giving up the sub-shader.
// Otherwise the caller receives the pass with its single reference. The render state and the
// programs are built against the same propertySet, which lives in the pass.
Pass* BuildPass(const ParserPass& parsed, Shader* shader)
{
  if (!kDeferredPassesAllowed && IsDeferredPass(parsed.state.tags))
    return nullptr;
  auto* pass = new Pass;
  pass->kind = kPassNormal;
  BuildPassRenderState(pass->state, parsed.state, parsed.state.tags, pass->propertySet);
  pass->tags = parsed.state.tags;
  // A pass with lighting on and no light mode counts as vertex-lit. This must follow the copy of
  // the tags, which would overwrite it. It also means that RemoveUnsupportedPasses rejects the
  // whole sub-shader if such a pass cannot run.
  if (parsed.state.block.lighting && pass->tags.count(kTagLightMode) == 0)
    pass->tags[kTagLightMode] = kTagVertex;
  pass->name = parsed.state.name;
  for (int stage = kProgramVertex; stage < kProgramSlotCount; ++stage)
  {
    if (parsed.programs[stage] == nullptr)
      continue;
    Program* program =
        BuildProgram(*parsed.programs[stage], stage, parsed.state.block.gpuProgramID, pass->propertySet, shader);
    AddPassProgram(pass->state, stage, program);
    // Gives up the builder's own reference; from here the program belongs to the pass state it was
    // added to.
    program->Release();
  }
  FinishPassPrograms(pass->state);
  return pass;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
  auto* pass = new Pass;
  pass->kind = kPassGrab;
  pass->name = parsed.name;
  pass->tags = parsed.tags;
  pass->grabTextureName = parsed.textureName.empty() ? -1 : FastPropertyName::GetOrCreateIndex(parsed.textureName.c_str());
  return pass;
}

// Appends the passes a UsePass names; the number appended (0 on failure).
int AppendUsedPasses(RuntimeShader& building, SubShader& subShader, const std::string& passName,
                     std::vector<PPtr<Shader>>& dependencies, bool listMode, ShaderErrors& errors)
{
  // Splits at the last slash because shader names may contain slashes: "Group/Basic/BASE" is pass
  // "BASE" of shader "Group/Basic". A leading slash alone leaves no shader name and is an error.
  const size_t slash = passName.rfind('/');
  if (slash == std::string::npos || slash == 0)
  {
    AddShaderError(errors, "UsePass: unable to separate shader/passname part in '" + passName + "'", -1, false);
    return 0;
  }
  Shader* used = FindDependencyShader(passName.substr(0, slash), dependencies, listMode);
  const RuntimeShader* runtime = used != nullptr ? used->GetRuntimeShader() : nullptr;
  // An unknown or empty shader adds no error here; the 0 makes BuildSubShader drop the sub-shader.
  if (runtime == nullptr || runtime->subShaders.empty())
    return 0;
  const size_t before = subShader.passes.size();
  // Looks in the first sub-shader of the used shader and no further. If several passes share the
  // name, all are appended, which is why a count is returned.
  runtime->subShaders[0]->AppendPassesNamed(passName.substr(slash + 1), subShader.passes);
  // Borrowed passes read render-state values from this shader's sheet, so defaults it lacks are
  // taken over from their own shader.
  for (size_t i = before; i < subShader.passes.size(); ++i)
    building.AdoptStateDefaults(*runtime, *subShader.passes[i]);
  return static_cast<int>(subShader.passes.size() - before);
}

// Builds the passes in source order and raises validPassCount with each one added, so that it
// matches the list. Returns null if a UsePass yields nothing. With no passes built it still
// returns a sub-shader, which RemoveEmptySubShaders later discards.
SubShader* BuildSubShader(RuntimeShader& building, const ParsedSubShader& parsed,
                          std::vector<PPtr<Shader>>& dependencies, bool listMode, ShaderErrors& errors, Shader* shader)
{
  auto* subShader = new SubShader;
  subShader->passes.reserve(parsed.passes.size());
  for (const ParserBasePass* parsedPass : parsed.passes)
  {
    switch (parsedPass->GetKind())
    {
    case kParserPassNormal:
      if (Pass* pass = BuildPass(static_cast<const ParserPass&>(*parsedPass), shader))
      {
        subShader->passes.push_back(pass);
        ++subShader->validPassCount;
      }
      break;
    case kParserPassGrab:
      subShader->passes.push_back(BuildGrabPass(static_cast<const ParserGrabPass&>(*parsedPass)));
      ++subShader->validPassCount;
      break;
    case kParserPassUse:
    {
      const int appended = AppendUsedPasses(building, *subShader,
                                            static_cast<const ParserUsePass&>(*parsedPass).passName, dependencies,
                                            listMode, errors);
      if (appended == 0)
      {
        // The destructor releases the passes collected so far, borrowed ones included.
        delete subShader;
        return nullptr;
      }
      subShader->validPassCount += appended;
      break;
    }
    }
  }
  subShader->tags = parsed.tags;
  subShader->lod = parsed.lod;
  return subShader;
}
} // namespace

// The order of steps matters. Default properties come before the sub-shaders, because
// AdoptStateDefaults does nothing without a sheet and must see the shader's own properties to
// leave them alone. The fallback comes before ResolveDependencies, so borrowed sub-shaders are
// also checked against the device. The result may have no sub-shaders, and the active one is not
// chosen here.
RuntimeShader* BuildRuntimeShader(const ParsedShader& parsed, std::vector<PPtr<Shader>>& dependencies, bool listMode,
                                  ShaderErrors& errors, Shader* shader)
{
  // In list mode the list is the input that names are resolved among, so it must survive;
  // otherwise it is refilled with the shaders found.
  if (!listMode)
    dependencies.clear();
  auto* runtime = new RuntimeShader;
  // A shader naming itself gets an error and an empty fallback name, which makes ResolveFallback
  // return at once while the build goes on.
  if (!parsed.fallback.empty() && parsed.fallback == parsed.name)
    AddShaderError(errors, "can't fallback to the same shader name '" + parsed.name + "'", 0, true);
  else
    runtime->fallback = parsed.fallback;
  runtime->customEditor = parsed.customEditor;
  runtime->dependencies = parsed.dependencies;
  BuildDefaultProperties(*runtime, parsed);
  for (const ParsedSubShader* parsedSubShader : parsed.subShaders)
    if (SubShader* subShader = BuildSubShader(*runtime, *parsedSubShader, dependencies, listMode, errors, shader))
      runtime->subShaders.push_back(subShader);
  runtime->ResolveFallback(dependencies, listMode);
  runtime->ResolveDependencies(dependencies, listMode);
  return runtime;
}

// Parses, builds, and accepts the result if at least one sub-shader is left. Null does not mean
// that parsedShader is null: it is also set when the build leaves nothing usable, and the caller
// must still destroy it.
RuntimeShader* CreateShaderFromText(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies,
                                    bool listMode, ParsedShader*& parsedShader, ShaderErrors& errors,
                                    const SubProgramPlatform& platform, Shader* shader)
{
  errors.RemoveNonProgramErrors();
  parsedShader = ParseShaderText(text, length, platform, errors);
  if (parsedShader == nullptr || errors.HasErrors())
    return nullptr;
  RuntimeShader* runtime = BuildRuntimeShader(*parsedShader, dependencies, listMode, errors, shader);
  // Errors added during the build do not matter here: a shader with a usable sub-shader is
  // returned along with them.
  if (!runtime->subShaders.empty())
    return runtime;
  // With the fallback turned off in the source, ending up with no sub-shader returns null without
  // adding this error.
  if (!parsedShader->fallbackOff)
  {
    const bool fromFile = shader == nullptr || shader->IsPersistent();
    AddShaderError(errors,
                   fromFile ? "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"
                            : "Shader is not supported. Are you creating a fixed function shader using "
                              "Material(string) constructor?",
                   -1, true);
  }
  delete runtime;
  return nullptr;
}
} // namespace Quillform
