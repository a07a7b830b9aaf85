#include "Runtime/Shaders/Quillform/RuntimeShader.h"

#include <algorithm>

#include "Runtime/Shaders/Quillform/ShaderStateStack.h"

namespace Quillform
{
namespace
{
constexpr int kNoLODLimit = 0x7FFFFFFF;
int gGlobalMaximumLOD = kNoLODLimit;
bool gGraphicsInitialized = false;
} // namespace

bool SubShader::AllProgramsValid() const
{
  return std::all_of(passes.begin(), passes.end(), [](const auto& pass) { return pass->programsValid; });
}

void RuntimeShader::ChooseActiveSubShader()
{
  const int limit = maximumLOD == -1 ? gGlobalMaximumLOD : maximumLOD;
  activeSubShader = 0;
  for (int i = 0; i < GetSubShaderCount(); ++i)
  {
    if (subShaders[i]->GetPassCount() > 0 && subShaders[i]->lod <= limit)
    {
      activeSubShader = i;
      return;
    }
  }
}

bool RuntimeShader::RemoveFailedSubShaders()
{
  std::erase_if(subShaders, [](const auto& subShader) { return !subShader->AllProgramsValid(); });
  ChooseActiveSubShader();
  return !subShaders.empty();
}

int RuntimeShader::GetBatchingMode() const
{
  if (subShaders.empty())
    return 0;
  const ShaderTagMap& tags = GetActiveSubShader().tags;
  const auto found = tags.find(GetShaderTagID("DisableBatching"));
  if (found == tags.end())
    return 0;
  if (found->second == GetShaderTagID("true"))
    return 1;
  return found->second == GetShaderTagID("LodFading") ? 2 : 0;
}

int GetGlobalMaximumLOD() { return gGlobalMaximumLOD; }
void SetGlobalMaximumLOD(int lod) { gGlobalMaximumLOD = lod; }

void InitializeGraphics()
{
  if (gGraphicsInitialized)
    return;
  gGlobalMaximumLOD = kNoLODLimit;
  gGraphicsInitialized = true;
}

void CleanupGraphics()
{
  CurrentShaderName().clear();
  gGraphicsInitialized = false;
}

bool IsGraphicsInitialized() { return gGraphicsInitialized; }
} // namespace Quillform
