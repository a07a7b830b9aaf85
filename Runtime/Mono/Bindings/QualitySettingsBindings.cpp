// Bindings of KyvexEngine.QualitySettings: the current quality level's pixel
// light count (stored as given, without clamping or notifying anyone) and
// the colour space the player renders in.
#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Objects/Quality/QualitySettings.h"

namespace
{
// Null while no level is current (no settings loaded, or an empty level list).
const QualitySetting* CurrentLevel()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetCurrentIndex() < 0 || settings->GetCurrentIndex() >= settings->GetLevelCount())
        return nullptr;
    return &settings->GetCurrent();
}

int QualitySettings_get_pixelLightCount()
{
    const QualitySetting* level = CurrentLevel();
    return level != nullptr ? level->pixelLightCount : 0;
}

void QualitySettings_set_pixelLightCount(int count)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetPixelLightCount(count);
}

int QualitySettings_get_activeColorSpace() { return GetActiveColorSpace(); }
} // namespace

void RegisterQualitySettingsBindings()
{
    ScriptingAddInternalCall("KyvexEngine.QualitySettings::get_pixelLightCount",
                             SCRIPTING_BINDING(QualitySettings_get_pixelLightCount));
    ScriptingAddInternalCall("KyvexEngine.QualitySettings::set_pixelLightCount",
                             SCRIPTING_BINDING(QualitySettings_set_pixelLightCount));
    ScriptingAddInternalCall("KyvexEngine.QualitySettings::get_activeColorSpace",
                             SCRIPTING_BINDING(QualitySettings_get_activeColorSpace));
}
