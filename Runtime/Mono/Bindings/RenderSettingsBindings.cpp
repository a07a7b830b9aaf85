// Bindings of KyvexEngine.RenderSettings: the fog of the loaded scene's
// render settings (without loaded settings every value reads 0); and of
// KyvexEngine.LightmapSettings: the active lightmaps' textures.
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
// Keeps the null test on the settings in one place for the fog getters. Value() is
// value-initialised, which gives 0 for int and 0.0f for float. Value must be the getter's exact
// return type, or the member pointer does not match the template parameter.
template <typename Value, Value (RenderSettings::*Get)() const>
Value Read()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? (settings->*Get)() : Value();
}

// The fog properties are static on the script side, so these functions take no receiver. Each
// wraps one instantiation of Read under a name that can be registered.
int RenderSettings_get_fogMode() { return Read<int, &RenderSettings::GetFogMode>(); }
float RenderSettings_get_fogDensity() { return Read<float, &RenderSettings::GetFogDensity>(); }
float RenderSettings_get_fogStartDistance() { return Read<float, &RenderSettings::GetLinearFogStart>(); }
float RenderSettings_get_fogEndDistance() { return Read<float, &RenderSettings::GetLinearFogEnd>(); }

int LightmapSettings_INTERNAL_GetLightmapCount()
{
    return static_cast<int>(GetLightmapSettings().m_Lightmaps.size());
}

// Lightmap `index`'s colour texture, or its indirect one; null when the
// index is past the lightmaps or the texture is not loaded.
ScriptingObjectPtr LightmapSettings_INTERNAL_GetLightmap(int index, uint8_t indirect)
{
    // Held by reference, so the list is not copied for a single lookup.
    const std::vector<LightmapData>& lightmaps = GetLightmapSettings().m_Lightmaps;
    // A negative index is refused before the cast to an unsigned type. With two lightmaps, 0 and 1
    // pass, while -1 and 2 return null.
    if (index < 0 || static_cast<size_t>(index) >= lightmaps.size())
        return nullptr;
    const LightmapData& data = lightmaps[static_cast<size_t>(index)];
    // The flag arrives as a byte, and any nonzero value selects the indirect texture. The
    // reference is chosen first, so only the requested texture is resolved.
    return ScriptingWrapperFor((indirect != 0 ? data.m_IndirectLightmap : data.m_Lightmap).Resolve());
}
} // namespace

void RegisterRenderSettingsBindings()
{
    // Names are written out in full because this function registers members of two script classes.
    ScriptingAddInternalCall("KyvexEngine.LightmapSettings::INTERNAL_GetLightmapCount",
                             SCRIPTING_BINDING(LightmapSettings_INTERNAL_GetLightmapCount));
    ScriptingAddInternalCall("KyvexEngine.LightmapSettings::INTERNAL_GetLightmap",
                             SCRIPTING_BINDING(LightmapSettings_INTERNAL_GetLightmap));
    ScriptingAddInternalCall("KyvexEngine.RenderSettings::get_fogMode", SCRIPTING_BINDING(RenderSettings_get_fogMode));
    ScriptingAddInternalCall("KyvexEngine.RenderSettings::get_fogDensity", SCRIPTING_BINDING(RenderSettings_get_fogDensity));
    ScriptingAddInternalCall("KyvexEngine.RenderSettings::get_fogStartDistance",
                             SCRIPTING_BINDING(RenderSettings_get_fogStartDistance));
    ScriptingAddInternalCall("KyvexEngine.RenderSettings::get_fogEndDistance",
                             SCRIPTING_BINDING(RenderSettings_get_fogEndDistance));
}
