#pragma once
// The draw-state key of one render object, and the device state that follows
// the object rather than its pass (the LOD cross-fade and the winding sign of
// a mirrored transform). Every loop builds its keys here, so that all of them
// tell "same set-up as the previous draw" alike.
//
// Threading: main thread. Ownership: keys point at the object's material,
// shader and pass, which outlive the loop's call.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

// The object's key with `passField` (sub-shader index, odd-negative-scale
// bit) in place of the object's own; pass and lights are left to the caller.
PassStateKey ObjectPassStateKey(const RenderObjectData& object, uint16_t passField);

// Sets the object's LOD cross-fade and winding sign on the device.
void ApplyObjectDrawState(GfxDevice& device, ShaderKeywordSet& keywords, const RenderObjectData& object);

// The previous draw's key of a loop that compares PassStateKey alone.
struct PassStateRun
{
    PassStateKey previous;
    bool havePrevious = false;

    // When `key` differs from the previous draw's: flushes the batches,
    // applies the object's draw state, keeps the key and returns true.
    bool Begin(BatchRenderer& batches, ShaderKeywordSet& keywords, const PassStateKey& key,
               const RenderObjectData& object);
};
