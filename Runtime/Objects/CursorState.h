#pragma once
// The engine's cursor state: the default cursor image and hot spot that the
// project's settings give, and the cursor currently in use. Made on the
// first hand-off, released at engine shutdown; a change is marked for the
// code that draws the cursor.
// Threading: main thread only.
#include "Runtime/Foundation/Math/Vector2.h"

class Object;

struct CursorState
{
    int defaultTexture = 0;  // instance ID of the default cursor's texture, 0 for none
    Vector2f defaultHotSpot;  // pixels from the image's top left
    int currentTexture = 0;  // instance ID of the cursor in use
    Vector2f currentHotSpot;  // pixels
    bool changed = false;     // set when the cursor in use changed
};

// Makes the state when there is none; a given texture becomes the default
// and the current cursor (the change is marked), none changes nothing.
void SetDefaultCursor(const Object* texture, float hotSpotX, float hotSpotY);
// Null until the first SetDefaultCursor.
const CursorState* GetCursorState();
void ReleaseCursorState();
