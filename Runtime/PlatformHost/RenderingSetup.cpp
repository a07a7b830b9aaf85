/*
 * Translates between the engine's settings and the values the host uses to set up rendering. The
 * API list, sample count and frame rate come from engine settings, with a fallback when these are
 * absent, while the selected API is asked of the host through its display hooks. Console output
 * takes the other direction, through a stored handler and a forwarding hook.
 */
#include "Runtime/PlatformHost/RenderingSetup.h"

#include <algorithm>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/HostDisplaySurfaces.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
KyvexLogHandler g_LogHandler = nullptr;

// Calls the handler without a null check: KyvexSetLogHandler installs this hook only for a
// non-null handler.
int ForwardToLogHandler(int /*level*/, const char* format, va_list arguments)
{
    g_LogHandler(format, arguments);
    return 0;  // handled: nothing more is printed
}
}  // namespace

// The limit counts the values read, not the ones recognised: {8, 99, 11} with limit 3 gives {2,
// 3}, but {99, 98, 97, 11} never reaches 11 and falls back to {2}. Because of that fallback,
// `apis` needs room for one entry even when limit or count is 0.
int PreferredRenderingAPIsFrom(const int* renderers, int count, int limit, int* apis)
{
    int found = 0;
    for (int i = 0; i < std::min(limit, count); ++i)
    {
        switch (renderers[i])
        {
            case 16: apis[found++] = apiMetal; break;
            case 11: apis[found++] = apiOpenGLES3; break;
            case 8: apis[found++] = apiOpenGLES2; break;
            default: break;
        }
    }
    if (found == 0)
        apis[found++] = apiOpenGLES2;
    return found;
}

int KyvexPreferredRenderingAPIs(int limit, int* apis)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    if (!build)
        return PreferredRenderingAPIsFrom(nullptr, 0, limit, apis);
    return PreferredRenderingAPIsFrom(build->m_GraphicsAPIs.data(), int(build->m_GraphicsAPIs.size()), limit, apis);
}

int KyvexRenderingAPIForDevice()
{
    const HostDisplayHooks& hooks = GetHostDisplayHooks();
    return hooks.selectedRenderingAPI ? hooks.selectedRenderingAPI() : 0;
}

int RendererForRenderingAPI(int api)
{
    switch (api)
    {
        case apiOpenGLES2: return 8;
        case apiOpenGLES3: return 11;
        case apiMetal: return 16;
        default: return 4;
    }
}

void KyvexSetLogHandler(KyvexLogHandler handler)
{
    // Stored before the hook goes in, so the forwarder finds its handler from the first call.
    g_LogHandler = handler;
    SetConsolePrintfHook(handler ? &ForwardToLogHandler : nullptr);
}

int KyvexMainGyroIndex() { return 0; }
int KyvexClassInitArgument() { return 1; }

int GetAppInBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings ? settings->iosAppInBackgroundBehavior : 0;
}

int GetSurfaceSampleCount(int requested)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // HasCurrentLevel is asked before GetCurrent, so settings without a level use `requested`. The
    // clamp covers both sources: 8 gives 4 and -1 gives 0.
    const int samples = quality && quality->HasCurrentLevel() ? quality->GetCurrent().antiAliasing : requested;
    return std::clamp(samples, 0, 4);
}

bool IsLinearColorSpaceSurface() { return GetActiveColorSpace() == kLinearColorSpace; }

int DisplayLinkFrameRateFor(int targetFrameRate)
{
    if (targetFrameRate <= 0)
        return 30;
    return std::min(targetFrameRate, 60);
}

int GetDisplayLinkFrameRate() { return DisplayLinkFrameRateFor(GetTargetFrameRate()); }
