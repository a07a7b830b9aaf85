/*
 * Picks, creates and discards the keyword variants of a program. AddSubProgram fills two parallel
 * vectors, variants and their keyword sets; ChooseSubProgram scores the sets, creates the winner's
 * GPU program on demand and caches the answer per requested set. A variant that proves unusable
 * puts its set on the failed list and yields kStatusRetry, so the next call passes over it.
 * Sub-programs are destroyed through the device while one exists, directly otherwise.
 */
#include "Runtime/Shaders/Quillform/Program.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"

namespace Quillform
{
namespace
{
constexpr int kRendererNull = 4;
constexpr int kMissingKeywordCost = 16;
// SHADOWS_DEPTH, SHADOWS_SCREEN and SHADOWS_CUBE.
constexpr int kShadowKeywords[] = {6, 7, 8};

// With {A, B} requested, a variant with {A} scores 1, one without keywords 0, and one with {A, B,
// C} 2 - 16 = -14, so even the plain variant beats one that needs an unrequested keyword.
int Score(const ShaderKeywordSet& requested, const ShaderKeywordSet& set)
{
  int score = 0;
  for (int w = 0; w < 2; ++w)
    score += std::popcount(requested.words[w] & set.words[w]) -
             kMissingKeywordCost * std::popcount(set.words[w] & ~requested.words[w]);
  return score;
}

bool Contains(const std::vector<ShaderKeywordSet>& sets, const ShaderKeywordSet& set)
{
  return std::find(sets.begin(), sets.end(), set) != sets.end();
}
} // namespace

bool IsNullGfxDevice(const GfxDevice& device) { return device.GetRenderer() == kRendererNull; }

// --- SubProgram --------------------------------------------------------------

SubProgram::SubProgram(const std::string& programText, PassPropertySet* passProperties)
    : text(programText), shaderName(CurrentShaderName()), propertySet(passProperties)
{
}

void SubProgram::EnsureCompiled()
{
  // Without a device the text is kept, so a later call can still create the program.
  if (gpuProgram != nullptr || !IsGfxDevice())
    return;
  GfxDevice& device = GetGfxDevice();
  CreateGpuProgramOutput output;
  output.shaderName = shaderName;
  output.passProperties = propertySet;
  gpuProgram = device.CreateGpuProgram(text.c_str(), output);
  if (gpuProgram != nullptr)
    device.SetGpuProgramName(gpuProgram, shaderName.c_str());
  if (output.params != nullptr)
    params = *output.params;
  if (output.channelBindings != nullptr)
    channels = *output.channelBindings;
  // Swapping with a temporary gives the string's memory back, which clear() need not do. After a
  // failed creation the text stays, because another attempt reads it.
  if (gpuProgram != nullptr)
    std::string().swap(text);
}

bool SubProgram::IsUsable() const { return gpuProgram != nullptr && gpuProgram->IsSupported(); }

void SubProgram::Destroy(SubProgram* subProgram)
{
  if (subProgram == nullptr)
    return;
  if (subProgram->gpuProgram != nullptr && IsGfxDevice())
    GetGfxDevice().DestroyGpuProgram(subProgram->gpuProgram);
  delete subProgram;
}

// --- Program -----------------------------------------------------------------

size_t Program::KeywordSetHash::operator()(const ShaderKeywordSet& set) const
{
  // Multiplying one word first tells sets with exchanged words apart; a plain XOR would hash {a,
  // b} and {b, a} alike.
  return std::hash<uint64_t>()(set.words[0] * 0x9E3779B97F4A7C15ull ^ set.words[1]);
}

Program::Program(int capacity, int stage) : m_Stage(stage)
{
  m_SubPrograms.reserve(capacity);
  m_KeywordSets.reserve(capacity);
}

Program::~Program()
{
  for (SubProgram* subProgram : m_SubPrograms)
  {
    if (IsGfxDevice())
      GetGfxDevice().DestroySubProgram(subProgram);
    else
      SubProgram::Destroy(subProgram);
  }
}

void Program::AddSubProgram(SubProgram* subProgram)
{
  m_GivenSubPrograms = true;
  // A variant that has no GPU program yet passes this test; it is checked when ChooseSubProgram
  // first picks it.
  const bool rejected = subProgram->gpuProgram != nullptr && !subProgram->gpuProgram->IsSupported() &&
                        !(IsGfxDevice() && IsNullGfxDevice(GetGfxDevice()));
  if (rejected)
  {
    m_FailedSets.push_back(subProgram->keywords);
    // The argument is freed here, so the caller must not touch it after the call.
    SubProgram::Destroy(subProgram);
    return;
  }
  m_SubPrograms.push_back(subProgram);
  m_KeywordSets.push_back(subProgram->keywords);
}

int Program::FindBestSubProgram(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& sets,
                                const std::vector<ShaderKeywordSet>& failed)
{
  int best = -1;
  // Starting at INT_MIN lets negative scores win: a lone variant needing one unrequested keyword,
  // at -16, is still chosen.
  int bestScore = INT_MIN;
  for (size_t i = 0; i < sets.size(); ++i)
  {
    if (Contains(failed, sets[i]))
      continue;
    const int score = Score(requested, sets[i]);
    if (score > bestScore)
    {
      bestScore = score;
      best = static_cast<int>(i);
    }
  }
  return best;
}

SubProgram* Program::ChooseSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& actual, int& status)
{
  status = kStatusDone;
  actual = requested;
  if (m_ProgramID == -1 && m_SubPrograms.empty())
    return nullptr;
  if (const auto cached = m_VariantCache.find(requested); cached != m_VariantCache.end())
  {
    if (cached->second != nullptr)
      actual = cached->second->keywords;
    return cached->second;
  }
  const int index = FindBestSubProgram(requested, m_KeywordSets, m_FailedSets);
  SubProgram* chosen = index >= 0 ? m_SubPrograms[index] : nullptr;
  if (chosen != nullptr)
  {
    actual = chosen->keywords;
    chosen->EnsureCompiled();
    const bool nullDevice = IsGfxDevice() && IsNullGfxDevice(GetGfxDevice());
    if (!chosen->IsUsable() && !nullDevice)
    {
      // This path leaves the cache alone, so the next call searches again without the failed sets.
      // The variant returned here cannot be used; callers must look at the status before the
      // pointer.
      AddFailedKeywordSet(requested);
      AddFailedKeywordSet(actual);
      status = kStatusRetry;
      m_GivenSubPrograms = true;
      return chosen;
    }
  }
  // A null choice is cached as well, which spares repeating a search that found nothing.
  m_VariantCache[requested] = chosen;
  return chosen;
}

void Program::AddFailedKeywordSet(const ShaderKeywordSet& set)
{
  if (!Contains(m_FailedSets, set))
    m_FailedSets.push_back(set);
}

void Program::RemoveFailedVariants(const std::vector<ShaderKeywordSet>& failed)
{
  // The cache holds plain pointers to the variants, so it has to be emptied before any of them is
  // destroyed.
  m_VariantCache.clear();
  for (const ShaderKeywordSet& set : failed)
  {
    for (size_t i = 0; i < m_SubPrograms.size();)
    {
      if (!(m_KeywordSets[i] == set))
      {
        ++i;
        continue;
      }
      if (IsGfxDevice())
        GetGfxDevice().DestroySubProgram(m_SubPrograms[i]);
      else
        SubProgram::Destroy(m_SubPrograms[i]);
      // The last entry fills the gap in both vectors, keeping them parallel. The index stays put
      // so that the moved entry is tested too. Order changes, which can decide later ties in
      // score.
      m_SubPrograms[i] = m_SubPrograms.back();
      m_KeywordSets[i] = m_KeywordSets.back();
      m_SubPrograms.pop_back();
      m_KeywordSets.pop_back();
    }
  }
}

// Reads the sets held at the time of the call; adding or removing variants does not refresh the
// flag.
void Program::UpdateShadowKeywordFlag()
{
  m_UsesShadowKeywords = std::any_of(m_KeywordSets.begin(), m_KeywordSets.end(), [](const ShaderKeywordSet& set) {
    return std::any_of(std::begin(kShadowKeywords), std::end(kShadowKeywords),
                       [&](int keyword) { return set.IsEnabled(keyword); });
  });
}
} // namespace Quillform
