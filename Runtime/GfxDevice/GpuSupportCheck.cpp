// The start-up check of the driver's OpenGL version against the level the
// device was created for.
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"

// Returns an empty string when the driver is new enough for the device, otherwise a message to
// show.
std::string GpuCaps::CheckGpuSupport(int renderer) const
{
  // Major and minor become one comparable number: 3.1 gives 31.
  const int version = gl.majorVersion * 10 + gl.minorVersion;
  const char* name = rendererString.c_str();
  auto tooOld = [&](const char* required, const char* drivers) {
    return FormatString("%s is required. Your GPU (%s) or %s drivers only supports OpenGL %i.%i", required, name,
                        drivers, gl.majorVersion, gl.minorVersion);
  };
  if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
  {
    switch (gl.level)
    {
    case kGfxLevelES31:
    // ES 3.0 gives 30 and is refused; 3.1 gives 31 and passes.
    case kGfxLevelES31Ext: return version <= 30 ? tooOld("OpenGL ES 3.1", "OpenGL ES") : std::string();
    case kGfxLevelES2: return version <= 19 ? tooOld("OpenGL ES 2.0", "OpenGL ES") : std::string();
    case kGfxLevelES3:
      // Version 0 gets its own text, since "only supports OpenGL 0.0" would tell the user nothing.
      if (version == 0)
        return FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", name);
      return version <= 29 ? tooOld("OpenGL ES 3.0", "OpenGL ES") : std::string();
    default: return {};
    }
  }
  // Here 3.1 is refused and 3.2, as 32, passes.
  if (renderer == kGfxRendererOpenGLCore)
    return version <= 31 ? tooOld("OpenGL 3.2", "OpenGL") : std::string();
  return {};
}

std::string GpuCaps::CheckGpuSupport() const
{
  // With no device there is no renderer to check against, so nothing is reported.
  return IsGfxDevice() ? CheckGpuSupport(GetGfxDevice().GetRenderer()) : std::string();
}
