#pragma once
// How a light reaches the halo and flare managers. Those managers draw with
// the camera and live above this library, so the camera module installs
// these functions when it starts; until then (and without a camera module)
// a light registers no halo and no flare.
//
// Threading: installed at start-up, called on the main thread.
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct LightEffectsHooks
{
    // A new halo's handle; 0 when none could be added.
    int (*addHalo)() = nullptr;
    void (*updateHalo)(int handle, const Vector3f& position, ColorRGBA32 color, float size,
                       uint32_t layerMask) = nullptr;
    void (*removeHalo)(int handle) = nullptr;
    // Whether the instance ID names a loaded flare asset.
    bool (*isFlare)(int flareInstanceID) = nullptr;
    // A new flare's handle; -1 when none could be added.
    int (*addFlare)() = nullptr;
    // `position` is a world direction when `infinite`.
    void (*updateFlare)(int handle, int flareInstanceID, const Vector3f& position, bool infinite,
                        const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                        float fadeSpeed) = nullptr;
    void (*removeFlare)(int handle) = nullptr;
};

LightEffectsHooks& GetLightEffectsHooks();
