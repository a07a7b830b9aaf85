/*
 * Keeps a built shader's sub-shaders and passes usable and picks which of them draw. After a
 * build, ResolveFallback appends copies of the fallback's sub-shaders, then ResolveDependencies
 * drops what the device cannot run; UpdateActiveSubShader can then summarize each survivor and
 * choose by LOD limit and rendering path. Passes are shared through reference counts, so removing
 * one from a sub-shader gives back that sub-shader's reference and leaves other holders alone. The
 * global LOD limit and the initialized flag are shared by all shaders.
 */
#include "Runtime/Shaders/Quillform/RuntimeShader.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace Quillform
{
namespace
{
// Relaxed order is enough because the counter has to give distinct numbers and orders no other
// memory. Counting starts at 1.
uint64_t NextRuntimeShaderSerial()
{
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

constexpr int kNoLODLimit = 0x7FFFFFFF;
constexpr int kDefaultQueue = 2000;
int gGlobalMaximumLOD = kNoLODLimit;
bool gGraphicsInitialized = false;

struct QueueRow
{
  const char* name;
  int value;
};
constexpr QueueRow kQueues[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

// Modes outside this set, such as 0 and the shadow caster's 8, add no bit to a sub-shader's path
// mask.
bool IsPathLightMode(int mode) { return (mode >= 1 && mode <= 7) || mode == 10; }

void LogUndefinedQueue(int32_t valueID)
{
  const std::string message = std::string("Undefined Queue: '") + GetShaderTagName(valueID) + "'";
  LogMessage(message.c_str(), 0, "", 0, 1, 0);
}

const char* CurrentName() { return CurrentShaderName().c_str(); }
} // namespace

// Matches a queue name as a prefix, ignoring case, and reads what follows as a signed decimal
// offset: "Geometry+1" leaves "+1" and gives 2001. A suffix that does not start as a number, as in
// "GeometryX", is refused. On false, value is left untouched, so callers can keep their default.
bool ParseQueueName(const char* text, int& value)
{
  std::string upper(text);
  // The cast to unsigned char is required: toupper is undefined for negative char values.
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const QueueRow& row : kQueues)
  {
    const size_t length = std::strlen(row.name);
    if (upper.compare(0, length, row.name) != 0)
      continue;
    const char* rest = upper.c_str() + length;
    if (*rest == '\0')
    {
      value = row.value;
      return true;
    }
    char* end = nullptr;
    errno = 0;
    const long offset = std::strtol(rest, &end, 10);
    if (end == rest)
      continue;
    // A huge offset clamps to the int range instead of wrapping.
    const long long sum = static_cast<long long>(row.value) + offset;
    value = static_cast<int>(sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : sum));
    return true;
  }
  return false;
}

// --- Pass and SubShader --------------------------------------------------------

void Pass::Release()
{
  // A pass starts with one reference, its creator's, so a builder that stores the new pointer in a
  // sub-shader needs no Retain.
  if (--refCount == 0)
    delete this;
}

SubShader::~SubShader()
{
  for (Pass* pass : passes)
    pass->Release();
}

// Copies the pass pointers, not the passes, and retains each one because both sub-shaders release
// them when destroyed. Path mask, lit flag and queue are left at their defaults; UpdateSummary
// works them out for the copy.
SubShader* SubShader::CopyForFallback(const SubShader& source)
{
  auto* copy = new SubShader;
  copy->passes = source.passes;
  for (Pass* pass : copy->passes)
    pass->Retain();
  copy->validPassCount = source.GetPassCount();
  copy->tags = source.tags;
  copy->lod = source.lod;
  copy->castShadows = source.castShadows;
  copy->shadowCasterPass = source.shadowCasterPass;
  return copy;
}

// Takes every pass with this exact name, in order, each with a new reference that the holder of
// out must release. The out list must not be this sub-shader's own passes, since appending would
// invalidate the loop.
void SubShader::AppendPassesNamed(const std::string& name, std::vector<Pass*>& out) const
{
  for (Pass* pass : passes)
    if (pass->name == name)
    {
      pass->Retain();
      out.push_back(pass);
    }
}

// Works in two sweeps: the first drops unsupported passes and notes their light-mode groups, the
// second drops the supported passes of those groups, so no group is left half complete. On false
// the sub-shader may already have lost passes; RemoveEmptySubShaders deletes it.
bool SubShader::RemoveUnsupportedPasses()
{
  bool removedGroups[kPassTypeCount] = {};
  bool removedAny = false;
  for (size_t i = 0; i < passes.size();)
  {
    Pass* pass = passes[i];
    // Must come before any GetLightMode call below, as it derives the index from the tags. The
    // second sweep relies on every survivor having been through here.
    pass->ResolveLightMode();
    if (pass->IsSupported())
    {
      ++i;
      continue;
    }
    const auto lightMode = pass->tags.find(kTagLightMode);
    // An unsupported pass with no light mode, or with one of the vertex-lit ones, condemns the
    // whole sub-shader instead of just its group.
    if (lightMode == pass->tags.end() || lightMode->second == kTagVertex || lightMode->second == kTagVertexLM ||
        lightMode->second == kTagVertexLMRGBM)
      return false;
    removedGroups[kLightModeGroups[pass->GetLightMode()]] = true;
    pass->Release();
    passes.erase(passes.begin() + i);
    --validPassCount;
    removedAny = true;
  }
  if (removedAny)
  {
    for (size_t i = 0; i < passes.size();)
    {
      if (!removedGroups[kLightModeGroups[passes[i]->GetLightMode()]])
      {
        ++i;
        continue;
      }
      passes[i]->Release();
      passes.erase(passes.begin() + i);
      --validPassCount;
    }
    // Erasing passes shifts the later indices, so a stored shadow caster index has to be looked up
    // again.
    if (shadowCasterPass != -1)
      shadowCasterPass = FindShadowCasterPass();
  }
  if (!passes.empty())
    return true;
  ConsolePrintf("WARNING: Shader ");
  ConsolePrintf("Unsupported: '%s' - All passes removed\n", CurrentName());
  return false;
}

// Recomputes the path mask, lit flag, shadow caster and queue from the passes and tags. It reads
// the stored light-mode index, so ResolveLightMode must have run first.
void SubShader::UpdateSummary()
{
  pathMask = 0;
  forwardAddShadows = false;
  lit = false;
  bool sawAlways = false;
  for (const Pass* pass : passes)
  {
    const int mode = pass->GetLightMode();
    if (IsPathLightMode(mode))
      pathMask |= 1 << kLightModeGroups[mode];
    // The mask 0b1101 picks groups 0, 2 and 3; a sub-shader serving just group 1 has mask 2 and
    // does not become lit here.
    lit = lit || (pathMask & 0b1101) != 0;
    if (mode == 0)
      sawAlways = true;
    if (mode == 5)
    {
      hasForwardAdd = true;
      bool shadowVariants = false;
      for (const Program* program : pass->state.programs)
        shadowVariants = shadowVariants || (program != nullptr && program->UsesShadowKeywords());
      forwardAddShadows = forwardAddShadows || shadowVariants || pass->tags.count(kTagShadowSupport) != 0;
    }
  }
  // With no path-specific pass, a mode 0 pass makes the sub-shader serve groups 0 and 2 (mask 5).
  // This comes after the loop, so it does not make the sub-shader lit.
  if (pathMask == 0 && sawAlways)
    pathMask = 5;
  shadowCasterPass = FindShadowCasterPass();
  if (const auto noShadows = tags.find(kTagForceNoShadowCasting); noShadows != tags.end() && noShadows->second == kTagTrue)
    castShadows = false;
  // Stays -1 when the tag is missing or its name is unknown, and GetSubShaderQueue then answers
  // with the shader's queue.
  queue = -1;
  if (const auto found = tags.find(kTagQueue); found != tags.end())
  {
    int value = 0;
    if (ParseQueueName(GetShaderTagName(found->second), value))
      queue = value;
    else
      LogUndefinedQueue(found->second);
  }
}

// Returns the first match or -1. The tag's text is compared without regard to case, so differently
// cased spellings match although kTagLightMode values are compared by ID elsewhere.
int SubShader::FindShadowCasterPass() const
{
  for (int i = 0; i < validPassCount && i < GetPassCount(); ++i)
  {
    const auto lightMode = passes[i]->tags.find(kTagLightMode);
    if (lightMode != passes[i]->tags.end() && strcasecmp(GetShaderTagName(lightMode->second), "SHADOWCASTER") == 0)
      return i;
  }
  return -1;
}

// --- RuntimeShader -----------------------------------------------------------

RuntimeShader::RuntimeShader() : serial(NextRuntimeShaderSerial()) {}

RuntimeShader::~RuntimeShader()
{
  if (defaultProperties != nullptr)
    defaultProperties->Release();
  for (SubShader* subShader : subShaders)
    delete subShader;
}

// Null for an empty list even though activeSubShader is 0 then, hence the range check.
SubShader* RuntimeShader::GetActiveSubShader() const
{
  return activeSubShader >= 0 && activeSubShader < GetSubShaderCount() ? subShaders[activeSubShader] : nullptr;
}

// Refreshes every summary first, since the choice reads path masks. The active sub-shader is the
// first with a pass and an LOD within the limit, whatever paths it serves; each group then gets
// the first such sub-shader having its bit. Run it again after changing sub-shaders, tags or the
// limit.
void RuntimeShader::UpdateActiveSubShader()
{
  lit = false;
  for (SubShader* subShader : subShaders)
  {
    subShader->UpdateSummary();
    lit = lit || subShader->lit;
  }
  const int limit = maximumLOD == -1 ? gGlobalMaximumLOD : maximumLOD;
  auto eligible = [&](const SubShader& s) { return s.validPassCount >= 1 && s.lod <= limit; };
  activeSubShader = -1;
  for (int group = 0; group < kRenderPathGroupCount; ++group)
  {
    pathSubShader[group] = -1;
    for (int i = 0; i < GetSubShaderCount(); ++i)
    {
      if (!eligible(*subShaders[i]))
        continue;
      if (activeSubShader == -1)
        activeSubShader = i;
      if (subShaders[i]->pathMask & (1 << group))
      {
        pathSubShader[group] = i;
        break;
      }
    }
    // Group 1 is exempt. Any other group gives way when a lower group is served by an earlier
    // sub-shader: with group 0 at index 0 and group 2 at index 1, group 2 becomes -1; with both at
    // index 0 it stays.
    if (group == 1 || pathSubShader[group] == -1)
      continue;
    for (int lower = 0; lower < group; ++lower)
      if (pathSubShader[lower] != -1 && pathSubShader[lower] < pathSubShader[group])
      {
        pathSubShader[group] = -1;
        break;
      }
  }
  // When nothing is eligible the first sub-shader still stands in, so tags and queue have a
  // source; an empty list leaves the defaults set below.
  if (activeSubShader == -1)
    activeSubShader = 0;

  // Reset on each run, so values from a previously active sub-shader do not linger when the new
  // one lacks the tags.
  queue = kDefaultQueue;
  ignoreProjector = 0;
  disableBatching = 0;
  const SubShader* active = GetActiveSubShader();
  if (active == nullptr)
    return;
  if (const auto found = active->tags.find(kTagQueue); found != active->tags.end())
  {
    int value = 0;
    if (ParseQueueName(GetShaderTagName(found->second), value))
      queue = value;
    else
      LogUndefinedQueue(found->second);
  }
  if (const auto found = active->tags.find(kTagIgnoreProjector); found != active->tags.end())
    ignoreProjector = found->second == kTagTrue;
  // Looked up each time: the tag registry is made again with the shader subsystem.
  if (const auto found = active->tags.find(GetShaderTagID("DisableBatching")); found != active->tags.end())
    disableBatching = found->second == GetShaderTagID("true") ? 1 : (found->second == GetShaderTagID("LodFading") ? 2 : 0);
}

void RuntimeShader::SetMaximumLOD(int lod)
{
  if (maximumLOD == lod)
    return;
  maximumLOD = lod;
  UpdateActiveSubShader();
}

void RuntimeShader::ResolveFallback(std::vector<PPtr<Shader>>& dependencies, bool listMode)
{
  if (fallback.empty())
    return;
  Shader* found = FindDependencyShader(fallback, dependencies, listMode);
  if (found == nullptr)
  {
    ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", CurrentName(), fallback.c_str());
    return;
  }
  const RuntimeShader* other = found->GetRuntimeShader();
  // Excluding this shader matters: the loop below would otherwise append to the list it is
  // walking.
  if (other == nullptr || other == this)
  {
    ConsolePrintf("Shader '%s': failed to set fallback shader '%s'\n", CurrentName(), fallback.c_str());
    return;
  }
  subShaders.reserve(subShaders.size() + other->subShaders.size());
  // Copies go after the shader's own sub-shaders, and the choice takes the lowest suitable index,
  // so own ones win. The other shader's list already includes whatever it borrowed from its own
  // fallback.
  for (const SubShader* subShader : other->subShaders)
  {
    subShaders.push_back(SubShader::CopyForFallback(*subShader));
    for (const Pass* pass : subShader->passes)
      AdoptStateDefaults(*other, *pass);
  }
}

void RuntimeShader::AdoptStateDefaults(const RuntimeShader& lender, const Pass& pass)
{
  const PropertySheet* lent = lender.defaultProperties;
  // Without a sheet on both sides there is nothing to copy, and sharing one sheet would mean
  // writing to it while reading through a pointer into it.
  if (defaultProperties == nullptr || lent == nullptr || lent == defaultProperties)
    return;
  for (const int32_t name : pass.state.stateProperties)
  {
    const int entry = lent->FindProperty(name);
    // A property this shader already has wins over the lender's, and so does one adopted from an
    // earlier lender.
    if (entry < 0 || defaultProperties->FindProperty(name) >= 0)
      continue;
    const float* value = lent->GetFloat(lent->GetOffset(entry));
    if (entry < lent->KindEnd(PropertySheet::kFloat))
      defaultProperties->SetFloat(name, value[0]);
    else if (entry < lent->KindEnd(PropertySheet::kVector))
      defaultProperties->SetVector(name, value);
    else
      continue;
    if ((lent->GetFlags(entry) & PropertySheet::kFlagGammaColor) != 0)
      defaultProperties->MarkGammaProperty(defaultProperties->FindProperty(name));
  }
}

// A missing dependency is reported but does not stop the build. Unsupported passes go before the
// property names are collected, so removed passes contribute none.
void RuntimeShader::ResolveDependencies(std::vector<PPtr<Shader>>& dependencyList, bool listMode)
{
  for (const auto& [name, shaderName] : dependencies)
    if (FindDependencyShader(shaderName, dependencyList, listMode) == nullptr)
      ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", CurrentName(), name.c_str(),
                    shaderName.c_str());
  RemoveEmptySubShaders();
  for (SubShader* subShader : subShaders)
    for (Pass* pass : subShader->passes)
      CollectStatePropertyNames(pass->state, defaultProperties, stateProperties);
}

void RuntimeShader::RemoveEmptySubShaders()
{
  // Runs backwards so that erasing an entry does not shift those still to be visited.
  for (int i = GetSubShaderCount() - 1; i >= 0; --i)
  {
    if (subShaders[i]->RemoveUnsupportedPasses())
      continue;
    delete subShaders[i];
    subShaders.erase(subShaders.begin() + i);
  }
}

void RuntimeShader::PrecomputeDeviceStates(int32_t key, const PropertySheet* sheet, const PropertySheet* global)
{
  for (SubShader* subShader : subShaders)
    for (Pass* pass : subShader->passes)
      GetOrCreateDeviceStates(pass->state, key, sheet, global);
}

// Returns the tag's value ID or -1. Without activeOnly, the first sub-shader carrying the tag
// answers, even if it is not the one drawing.
int RuntimeShader::GetTag(int tag, bool activeOnly) const
{
  if (activeOnly)
  {
    const SubShader* active = GetActiveSubShader();
    if (active == nullptr)
      return -1;
    const auto found = active->tags.find(tag);
    return found != active->tags.end() ? found->second : -1;
  }
  for (const SubShader* subShader : subShaders)
    if (const auto found = subShader->tags.find(tag); found != subShader->tags.end())
      return found->second;
  return -1;
}

int RuntimeShader::GetSubShaderQueue(int index) const
{
  const int own = index >= 0 && index < GetSubShaderCount() ? subShaders[index]->queue : -1;
  return own != -1 ? own : queue;
}

// The caller gets a new sheet of its own, so changing it leaves the shader's defaults alone.
PropertySheet* RuntimeShader::CreatePropertySheet() const
{
  return defaultProperties != nullptr ? new PropertySheet(*defaultProperties) : new PropertySheet;
}

// The result points into list and lasts until the list changes; for duplicate names the first
// entry wins.
const std::string* RuntimeShader::FindDependency(const NamedDependencies& list, const std::string& name)
{
  for (const auto& [dependencyName, shaderName] : list)
    if (dependencyName == name)
      return &shaderName;
  return nullptr;
}

int GetGlobalMaximumLOD() { return gGlobalMaximumLOD; }
// Does not choose again for existing shaders: they keep their sub-shaders until their next
// UpdateActiveSubShader.
void SetGlobalMaximumLOD(int lod) { gGlobalMaximumLOD = lod; }

void InitializeGraphics()
{
  // A repeated call leaves the current global LOD limit as it is; the limit is reset on the first
  // call after CleanupGraphics.
  if (gGraphicsInitialized)
    return;
  gGlobalMaximumLOD = kNoLODLimit;
  GetDefaultTexEnv(0);
  gGraphicsInitialized = true;
}

void CleanupGraphics()
{
  CurrentShaderName().clear();
  gGraphicsInitialized = false;
}

bool IsGraphicsInitialized() { return gGraphicsInitialized; }
} // namespace Quillform
