// Bindings of KyvexEngine.SystemInfo: device facts from the platform layer
// and the graphics capabilities of the device. The texts and the memory
// size are read once and kept (the first answer stands, even 0). Render
// textures count only while a device runs that can draw into them. Main
// thread; the capabilities are fixed once the device has started.
#include <string>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
ScriptingStringPtr SystemInfo_get_operatingSystem()
{
    static const std::string name = GetOperatingSystem();
    return ScriptingStringNew(name.c_str());
}

ScriptingStringPtr SystemInfo_get_processorType()
{
    static const std::string type = GetProcessorType();
    return ScriptingStringNew(type.c_str());
}

int SystemInfo_get_systemMemorySize()
{
    static const int megabytes = GetPhysicalMemoryMB();
    return megabytes;
}

ScriptingStringPtr SystemInfo_get_deviceModel()
{
    static const std::string model = GetDeviceModel() ? GetDeviceModel() : "";
    return ScriptingStringNew(model.c_str());
}

int SystemInfo_get_graphicsShaderLevel()
{
    return GetGpuCaps().shaderLevel;
}

bool SystemInfo_get_supportsRenderTextures()
{
    return RenderTexture::IsEnabled();
}

// Image effects draw into textures whose sizes are rarely powers of two.
bool SystemInfo_get_supportsImageEffects()
{
    return RenderTexture::IsEnabled() && GetGpuCaps().npotRenderTextureSupport > 0;
}

bool SystemInfo_get_supports3DTextures()
{
    return GetGpuCaps().has3DTexture;
}

bool SystemInfo_get_supportsComputeShaders()
{
    return GetGpuCaps().hasComputeShaders;
}

// format: a render-texture format value, 0 to kRTFormatCount - 1.
bool SystemInfo_SupportsRenderTextureFormat(int format)
{
    if (format < 0 || format >= kRTFormatCount)
        ScriptingRaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    return RenderTexture::IsEnabled() && GetGpuCaps().supportsRenderTextureFormat[format];
}
}

void RegisterSystemInfoBindings()
{
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::get_operatingSystem", SCRIPTING_BINDING(SystemInfo_get_operatingSystem));
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::get_processorType", SCRIPTING_BINDING(SystemInfo_get_processorType));
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::get_systemMemorySize", SCRIPTING_BINDING(SystemInfo_get_systemMemorySize));
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::get_deviceModel", SCRIPTING_BINDING(SystemInfo_get_deviceModel));
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::get_graphicsShaderLevel",
                             SCRIPTING_BINDING(SystemInfo_get_graphicsShaderLevel));
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::get_supportsRenderTextures",
                             SCRIPTING_BINDING(SystemInfo_get_supportsRenderTextures));
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::get_supportsImageEffects",
                             SCRIPTING_BINDING(SystemInfo_get_supportsImageEffects));
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::get_supports3DTextures",
                             SCRIPTING_BINDING(SystemInfo_get_supports3DTextures));
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::get_supportsComputeShaders",
                             SCRIPTING_BINDING(SystemInfo_get_supportsComputeShaders));
    ScriptingAddInternalCall("KyvexEngine.SystemInfo::SupportsRenderTextureFormat",
                             SCRIPTING_BINDING(SystemInfo_SupportsRenderTextureFormat));
}
