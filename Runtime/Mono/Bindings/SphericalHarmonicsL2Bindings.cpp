// Bindings of KyvexEngine.Rendering.SphericalHarmonicsL2: the script struct
// has the engine's layout (27 floats, red, green then blue), so each call
// works on the script's value in place.
#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
void SphericalHarmonicsL2_Clear(SphericalHarmonicsL2* sh) { sh->SetZero(); }
void SphericalHarmonicsL2_AddAmbientLight(const ColorRGBAf* color, SphericalHarmonicsL2* sh) { sh->AddAmbientLight(*color); }

void SphericalHarmonicsL2_AddDirectionalLight(const Vector3f* direction, const ColorRGBAf* color, SphericalHarmonicsL2* sh)
{
    sh->AddDirectionalLight(*direction, *color);
}
} // namespace

void RegisterSphericalHarmonicsL2Bindings()
{
    ScriptingAddInternalCall("KyvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal",
                             SCRIPTING_BINDING(SphericalHarmonicsL2_Clear));
    ScriptingAddInternalCall("KyvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal",
                             SCRIPTING_BINDING(SphericalHarmonicsL2_AddAmbientLight));
    ScriptingAddInternalCall("KyvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal",
                             SCRIPTING_BINDING(SphericalHarmonicsL2_AddDirectionalLight));
}
