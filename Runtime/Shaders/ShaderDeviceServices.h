#pragma once
// Puts this library's services into the graphics device's shader service
// table (see Runtime/GfxDevice/ShaderServices.h): interning parameter
// names, the property lookups (material sheet, global sheet, built-in
// values), a texture environment's binding and freeing a sub-program.
// Done once when the library registers (a static initialiser); tests that
// install a fake table call it to put the real services back.
//
// Threading: main thread, before any program is built.
void InstallShaderDeviceServices();
