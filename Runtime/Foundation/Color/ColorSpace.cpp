/*
 * Works out the active colour space afresh on each query from two installed callbacks, one for the
 * player settings and one for the device. The only other state is a flag that limits the fall-back
 * warning to one per installation of hooks.
 */
#include "Runtime/Foundation/Color/ColorSpace.h"

#include <atomic>

#include "Runtime/Foundation/Logging/Log.h"

namespace
{
ActiveColorSpaceHooks g_ColorSpaceHooks;
// Whether the fall-back to gamma has been logged since the hooks were set.
std::atomic<bool> g_GammaFallbackLogged{false};

void LogGammaFallbackOnce()
{
    // The atomic exchange lets just one thread see false, so simultaneous queries log once.
    if (g_GammaFallbackLogged.exchange(true))
        return;
    LogMessage("The project asks for the linear colour space, but the graphics device cannot read and write sRGB: "
               "rendering in gamma space.",
               0, __FILE__, __LINE__, kLogModeWarning | kLogModeNoSourcePosition, 0);
}
}

void SetActiveColorSpaceHooks(const ActiveColorSpaceHooks& hooks)
{
    g_ColorSpaceHooks = hooks;
    g_GammaFallbackLogged = false;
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
    // A missing device hook counts as no sRGB support. Settings of 1 (linear) then give 0 (gamma)
    // with the warning; settings of 0 give 0 silently.
    if (g_ColorSpaceHooks.deviceSupportsSRGB == nullptr || !g_ColorSpaceHooks.deviceSupportsSRGB())
    {
        if (colorSpace == kLinearColorSpace)
            LogGammaFallbackOnce();
        return kGammaColorSpace;
    }
    return static_cast<ColorSpace>(colorSpace);
}
