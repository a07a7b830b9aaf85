#pragma once
// Fills GpuCaps from the OpenGL ES context once at start-up: the strings,
// limits, vendor workarounds and feature flags, the texture-format support
// and (once the translation tables exist) the render-texture formats.
//
// Threading: the device thread, during start-up.
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GpuCaps.h"

void ProbeGpuCapsGLES(ApiLayerGLES& layer, GpuCaps& caps, int level);
void ProbeRenderTextureFormatsGLES(ApiLayerGLES& layer, GpuCaps& caps);
// Whether a 16x16 texture of the format can be a complete colour attachment.
bool TestRenderTextureFormat(ApiLayerGLES& layer, int renderTextureFormat);

// The pieces of the probe that read only strings and numbers.
struct VersionStringFacts
{
  int versionFromString = 0;
  std::string driverVersion = "n/a";
  std::string fixedVersion;
};
VersionStringFacts ParseGLVersionString(const std::string& version);
float VideoMemoryFromPhysicalMB(int physicalMemoryMB);
