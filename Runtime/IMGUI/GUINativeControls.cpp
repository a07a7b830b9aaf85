/*
 * Runs a button or a label for the current event. A click spans several calls of DoButton: the
 * press stores the button's ID in the shared hotControl and a later release compares against it,
 * so the button must get the same ID in each of these calls.
 */
#include "Runtime/IMGUI/GUINativeControls.h"

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"

namespace
{
const uint16_t kSpaceCharacter = 32;
const int kNotFocusable = 0;

bool MouseInside(const Rectf& rect, const InputEvent& event)
{
    return rect.Contains(Vector2f(event.mousePosition[0], event.mousePosition[1]));
}
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    const int id = GetControlID(state, kNativeButtonHint, kNotFocusable);
    InputEvent& event = *state.currentEvent;
    int& hot = state.controlState->hotControl;
    switch (GetTypeForControl(state, event, id))
    {
    case InputEvent::kMouseDown:
        if (MouseInside(rect, event))
        {
            hot = id;
            event.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (hot != id)
            return false;
        // Let go before the position is tested, so a release outside cancels the click but still
        // frees the mouse and uses the event.
        hot = 0;
        event.type = InputEvent::kUsed;
        if (!MouseInside(rect, event))
            return false;
        state.changed = 1;
        return true;
    case InputEvent::kMouseDrag:
        if (hot == id)
            event.type = InputEvent::kUsed;
        return false;
    case InputEvent::kKeyDown:
        if (event.character != kSpaceCharacter || state.keyboardControl != id)
            return false;
        event.type = InputEvent::kUsed;
        state.changed = 1;
        return true;
    case InputEvent::kRepaint:
        DrawWithControlID(state, style, rect, content, id, false);
        return false;
    default:
        return false;
    }
}

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // The plain event type is enough here: a label takes no control ID, so adding or removing one
    // does not shift the IDs of the controls after it.
    if (state.currentEvent->type == InputEvent::kRepaint)
        Draw(state, style, rect, content, GUIDrawStates());
}
