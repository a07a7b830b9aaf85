#pragma once
// Puts this library's services into the graphics device's shader service
// table (see Runtime/GfxDevice/ShaderServices.h), so that GPU programs built
// by the device intern their parameter names in the property-name registry.
// Done once when the library registers (a static initialiser); tests that
// install a fake table call it to put the real services back.
//
// Threading: main thread, before any program is built.
void InstallShaderDeviceServices();
