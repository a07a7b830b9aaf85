#pragma once
// The engine's answers to the host's rendering set-up: the rendering APIs the
// build settings prefer, the API the graphics device is made for, the
// console-output hook, and the engine settings that decide how the host
// makes its display surfaces and paces its display link. Plus the constant
// answers the engine asks the platform for.
//
// Threading: main thread only.
#include <cstdarg>

// Build-settings renderer values: 8 OpenGL ES 2, 11 OpenGL ES 3, 16 Metal.
// Walks the first min(limit, count) values in order into host API values
// (2, 3, 4), skipping others; none gives the single API 2. Answers the count.
int PreferredRenderingAPIsFrom(const int* renderers, int count, int limit, int* apis);
// The same over the build settings' m_GraphicsAPIs.
int KyvexPreferredRenderingAPIs(int limit, int* apis);
// The host's selected API (through the host display hooks), for the device.
int KyvexRenderingAPIForDevice();
// Renderer value the device is made with for a host API (8, 11, 16; else 4).
int RendererForRenderingAPI(int api);

// The engine's console output goes to `handler` (which formats it itself).
using KyvexLogHandler = int (*)(const char* format, va_list arguments);
void KyvexSetLogHandler(KyvexLogHandler handler);

int KyvexMainGyroIndex();
int KyvexClassInitArgument();

// The player setting iosAppInBackgroundBehavior (0 without player settings).
int GetAppInBackgroundBehavior();
// Multisample samples for the main display: the current quality level's
// antiAliasing when quality settings exist, else `requested`; clamped to 0..4.
int GetSurfaceSampleCount(int requested);
bool IsLinearColorSpaceSurface();
// The target frame rate clamped for the display link: <= 0 gives 30, > 60 gives 60.
int GetDisplayLinkFrameRate();
int DisplayLinkFrameRateFor(int targetFrameRate);
