#include "Runtime/Shaders/ShaderDeviceServices.h"

#include "Runtime/GfxDevice/ShaderServices.h"
#include "Runtime/Shaders/FastPropertyName.h"

void InstallShaderDeviceServices()
{
  ShaderServiceHooks hooks = GetShaderServiceHooks();
  hooks.initPropertyName = &FastPropertyName::Init;
  SetShaderServiceHooks(hooks);
}
