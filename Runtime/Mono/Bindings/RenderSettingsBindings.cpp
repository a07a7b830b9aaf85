// Bindings of KyvexEngine.RenderSettings: the fog of the loaded scene's
// render settings. Without loaded settings every value reads 0.
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
template <typename Value, Value (RenderSettings::*Get)() const>
Value Read()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? (settings->*Get)() : Value();
}

int RenderSettings_get_fogMode() { return Read<int, &RenderSettings::GetFogMode>(); }
float RenderSettings_get_fogDensity() { return Read<float, &RenderSettings::GetFogDensity>(); }
float RenderSettings_get_fogStartDistance() { return Read<float, &RenderSettings::GetLinearFogStart>(); }
float RenderSettings_get_fogEndDistance() { return Read<float, &RenderSettings::GetLinearFogEnd>(); }
} // namespace

void RegisterRenderSettingsBindings()
{
    ScriptingAddInternalCall("KyvexEngine.RenderSettings::get_fogMode", SCRIPTING_BINDING(RenderSettings_get_fogMode));
    ScriptingAddInternalCall("KyvexEngine.RenderSettings::get_fogDensity", SCRIPTING_BINDING(RenderSettings_get_fogDensity));
    ScriptingAddInternalCall("KyvexEngine.RenderSettings::get_fogStartDistance",
                             SCRIPTING_BINDING(RenderSettings_get_fogStartDistance));
    ScriptingAddInternalCall("KyvexEngine.RenderSettings::get_fogEndDistance",
                             SCRIPTING_BINDING(RenderSettings_get_fogEndDistance));
}
