#include "Runtime/Foundation/Color/ColorSpace.h"

namespace
{
ActiveColorSpaceHooks g_ColorSpaceHooks;
}

void SetActiveColorSpaceHooks(const ActiveColorSpaceHooks& hooks)
{
    g_ColorSpaceHooks = hooks;
}

const ActiveColorSpaceHooks& GetActiveColorSpaceHooks()
{
    return g_ColorSpaceHooks;
}

ColorSpace GetActiveColorSpace()
{
    int colorSpace = kUninitializedColorSpace;
    if (g_ColorSpaceHooks.getPlayerSettingsColorSpace == nullptr || !g_ColorSpaceHooks.getPlayerSettingsColorSpace(colorSpace))
        return kUninitializedColorSpace;
    if (g_ColorSpaceHooks.deviceSupportsSRGB == nullptr || !g_ColorSpaceHooks.deviceSupportsSRGB())
        return kGammaColorSpace;
    return static_cast<ColorSpace>(colorSpace);
}
