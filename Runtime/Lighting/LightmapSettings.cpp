#include "Runtime/Lighting/LightmapSettings.h"

LightmapSettings& GetLightmapSettings()
{
    static LightmapSettings settings;
    return settings;
}
