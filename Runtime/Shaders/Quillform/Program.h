#pragma once
// The programs of one stage of one pass: a Program holds one SubProgram per
// keyword variant and picks the variant for the keywords enabled at draw
// time. A variant's GPU program is created through the device only when it
// is first chosen. Variants whose GPU program the device rejects are
// remembered as failed and never chosen again; the pass code then asks
// again and gets the next best variant.
//
// Variant score against a requested set R: one point per requested keyword
// the variant has, minus 16 per keyword it needs that is not requested;
// the first best wins. Choices are cached per requested set.
//
// Threading: main thread. Programs are shared with the render thread
// through their atomic reference count.
// Ownership: a Program owns its sub-programs; a SubProgram owns its
// parameter record and its GPU program.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GfxThreadSharedObject.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GpuProgram;
class GfxDevice;

namespace Quillform
{
// The names of the properties a pass reads, with their packed byte size.
using PassPropertySet = GpuProgramParamNames;

struct SubProgram
{
  SubProgram(const std::string& programText, PassPropertySet* passProperties);
  SubProgram(const SubProgram&) = delete;
  SubProgram& operator=(const SubProgram&) = delete;

  // Creates the GPU program on first use (nothing when it exists).
  void EnsureCompiled();
  // True when the GPU program exists and runs on the device.
  bool IsUsable() const;
  // Frees the GPU program, the parameters and the strings (the device's
  // destroy entry for sub-programs).
  static void Destroy(SubProgram* subProgram);

  GpuProgramParameters params;
  VertexChannelBindings channels;
  GpuProgram* gpuProgram = nullptr;
  ShaderKeywordSet keywords;
  std::string text; // emptied once the GPU program exists
  std::string shaderName;
  PassPropertySet* propertySet = nullptr; // the pass's, not owned

private:
  ~SubProgram() = default;
};

class Program : public GfxThreadSharedObject
{
public:
  // The choice statuses.
  static constexpr int kStatusDone = 0;
  static constexpr int kStatusRetry = 2; // the chosen variant failed: choose again

  Program(int capacity, int stage);

  // Takes `subProgram`; one whose GPU program the device rejects is dropped
  // and its keyword set recorded as failed.
  void AddSubProgram(SubProgram* subProgram);
  SubProgram* ChooseSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& actual, int& status);
  // The best variant index for `requested`, skipping failed sets; -1 when none.
  static int FindBestSubProgram(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& sets,
                                const std::vector<ShaderKeywordSet>& failed);
  void AddFailedKeywordSet(const ShaderKeywordSet& set);
  // Destroys every sub-program whose keyword set is in `failed` and empties the cache.
  void RemoveFailedVariants(const std::vector<ShaderKeywordSet>& failed);
  bool IsValid() const { return m_GivenSubPrograms && !m_SubPrograms.empty(); }
  void UpdateShadowKeywordFlag();
  bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }

  int GetSubProgramCount() const { return static_cast<int>(m_SubPrograms.size()); }
  SubProgram* GetSubProgram(int index) const { return m_SubPrograms[index]; }
  const std::vector<ShaderKeywordSet>& GetFailedKeywordSets() const { return m_FailedSets; }
  void SetProgramID(int id) { m_ProgramID = id; }
  int GetStage() const { return m_Stage; }

protected:
  ~Program() override;

private:
  struct KeywordSetHash
  {
    size_t operator()(const ShaderKeywordSet& set) const;
  };

  std::vector<SubProgram*> m_SubPrograms;
  std::vector<ShaderKeywordSet> m_KeywordSets; // parallel to m_SubPrograms
  std::unordered_map<ShaderKeywordSet, SubProgram*, KeywordSetHash> m_VariantCache;
  std::vector<ShaderKeywordSet> m_FailedSets;
  int m_ProgramID = -1;
  int m_Stage = 0;
  bool m_GivenSubPrograms = false;
  bool m_UsesShadowKeywords = false;
};

// The null device (renderer 4) accepts every variant as it is.
bool IsNullGfxDevice(const GfxDevice& device);
} // namespace Quillform
