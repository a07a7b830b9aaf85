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
