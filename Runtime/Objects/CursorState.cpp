/*
 * Keeps a single cursor state behind a file-local owning pointer, which the setter fills and the
 * getter lends out without giving up ownership.
 */
#include "Runtime/Objects/CursorState.h"

#include <memory>

#include "Runtime/Objects/Object.h"

namespace
{
std::unique_ptr<CursorState> gCursorState;
}

void SetDefaultCursor(const Object* texture, float hotSpotX, float hotSpotY)
{
    if (!gCursorState)
        gCursorState = std::make_unique<CursorState>();
    if (texture == nullptr)
        return;
    gCursorState->defaultTexture = gCursorState->currentTexture = texture->GetInstanceID();
    gCursorState->defaultHotSpot = gCursorState->currentHotSpot = Vector2f(hotSpotX, hotSpotY);
    gCursorState->changed = true;
}

const CursorState* GetCursorState()
{
    return gCursorState.get();
}

// Pointers handed out by GetCursorState dangle after this; a later SetDefaultCursor starts from a
// fresh state.
void ReleaseCursorState()
{
    gCursorState.reset();
}
