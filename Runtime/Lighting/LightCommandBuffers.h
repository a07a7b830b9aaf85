#pragma once
// How a light owns its command-buffer lists: one list of rendering command
// buffers per light event, run around the light's shadow map. The lists
// and the buffers they hold run with the camera, above this library, so
// the camera module installs these functions when it starts; a light made
// before that (or without a camera module) has no lists.
//
// Ownership: each light owns the lists it was given by `create` and gives
// them to `destroy` with itself. Threading: installed at start-up, called
// on the main thread.
class CommandBufferEventLists;

constexpr int kLightEventCount = 4;

// Where a light's lists run.
enum LightEvent
{
    kLightEventBeforeShadowMap = 0,        // once per map, after its first clear, before any caster
    kLightEventAfterShadowMap = 1,
    kLightEventBeforeScreenspaceMask = 2,  // around collecting a directional map into a screen-space mask
    kLightEventAfterScreenspaceMask = 3,
};

struct LightCommandBufferHooks
{
    // kLightEventCount empty lists.
    CommandBufferEventLists* (*create)() = nullptr;
    // Gives up every buffer the lists hold; the lists stay usable.
    void (*removeAll)(CommandBufferEventLists& lists) = nullptr;
    void (*destroy)(CommandBufferEventLists* lists) = nullptr;
};

LightCommandBufferHooks& GetLightCommandBufferHooks();
