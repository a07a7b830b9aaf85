#include "Runtime/PlatformEngine/Input/HostSettingsQueries.h"

#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
template<class T>
T ReadSetting(T PlayerSettingsValues::*setting)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings ? settings->*setting : T();
}
}

bool GetDisableDepthAndStencilBuffers() { return ReadSetting(&PlayerSettingsValues::disableDepthAndStencilBuffers); }
bool GetUseOSAutorotation() { return ReadSetting(&PlayerSettingsValues::useOSAutorotation); }
int GetTargetResolution() { return ReadSetting(&PlayerSettingsValues::targetResolution); }
int GetAccelerometerFrequency() { return ReadSetting(&PlayerSettingsValues::accelerometerFrequency); }
