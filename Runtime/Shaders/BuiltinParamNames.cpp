#include "Runtime/Shaders/BuiltinParamNames.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace
{
// Adapters to the hook shape: a position, or -1 when absent.
template <bool (*Find)(const char*, int&)>
int32_t FindPosition(const char* name)
{
  int index = -1;
  return Find(name, index) ? index : -1;
}

BuiltinParamNameHooks DeviceHooks()
{
  BuiltinParamNameHooks hooks;
  hooks.ensureTables = &BuildBuiltinParamNameIndex;
  hooks.releaseTables = &DestroyBuiltinParamNameIndex;
  hooks.vectors = {&FindPosition<&FindBuiltinVector>, &GetBuiltinVectorName};
  hooks.matrices = {&FindPosition<&FindBuiltinMatrix>, &GetBuiltinMatrixName};
  hooks.textures = {&FindPosition<&FindBuiltinTexEnv>, &GetBuiltinTexEnvName};
  return hooks;
}

// Filled on first use, so the registry sees the device's tables however
// early a static initialiser interns a name.
BuiltinParamNameHooks& Hooks()
{
  static BuiltinParamNameHooks hooks = DeviceHooks();
  return hooks;
}
} // namespace

void SetBuiltinParamNameHooks(const BuiltinParamNameHooks& hooks) { Hooks() = hooks; }

void InstallBuiltinParamNameHooks() { Hooks() = DeviceHooks(); }

const BuiltinParamNameHooks& GetBuiltinParamNameHooks() { return Hooks(); }
