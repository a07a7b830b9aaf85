/*
 * Holds the one table of shader callbacks in a function-local static and wraps two of them in null
 * checks, so with an empty table callers get a null state and a destroy request does nothing.
 */
#include "Runtime/GfxDevice/ShaderServices.h"

namespace
{

ShaderServiceHooks& Hooks()
{
  static ShaderServiceHooks hooks;
  return hooks;
}

} // namespace

void SetShaderServiceHooks(const ShaderServiceHooks& hooks) { Hooks() = hooks; }

const ShaderServiceHooks& GetShaderServiceHooks() { return Hooks(); }

const GlobalShaderState* GetServicesGlobalShaderState()
{
  const ShaderServiceHooks& hooks = Hooks();
  return hooks.globalShaderState != nullptr ? hooks.globalShaderState() : nullptr;
}

void DestroySubProgramThroughServices(Quillform::SubProgram* subProgram)
{
  const ShaderServiceHooks& hooks = Hooks();
  if (subProgram != nullptr && hooks.destroySubProgram != nullptr)
    hooks.destroySubProgram(*subProgram);
}
