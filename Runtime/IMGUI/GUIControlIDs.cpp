/*
 * Gives controls stable IDs across event passes, decides which event type a control sees, and
 * finds the next control for keyboard focus. BeginPass has to run before a pass's GetControlID
 * calls, which move the list's cursor and, on key-down events, note the focusable neighbours of
 * the keyboard control. NextKeyboardControl reads those notes, so it belongs after the pass.
 */
#include "Runtime/IMGUI/GUIControlIDs.h"

#include "Runtime/IMGUI/GUIState.h"

namespace
{
const int64_t kScrollWheel = 6;
const int64_t kPointerTypesHiddenOutsideClip[] = {InputEvent::kMouseDown, InputEvent::kMouseUp, 9, 10, 16};

bool IsKeyboardFocusable(int focusType)
{
    return focusType == 1 || focusType > 2;
}

// Tracks the neighbours of the keyboard control in a single walk. For IDs 5, 6, 7 with the control
// at 6, first and previous become 5, next and last become 7. If the control is not met, previous
// simply ends as the last ID, so it counts only together with hasKeyboardControl.
void RecordFocusable(ControlIDList& list, int id, int keyboardControl)
{
    if (list.tabState == ControlIDList::kBeforeKeyboardControl)
    {
        if (list.firstFocusable == -1)
            list.firstFocusable = id;
        if (id == keyboardControl)
        {
            list.tabState = ControlIDList::kAtKeyboardControl;
            list.hasKeyboardControl = true;
        }
        else
            list.previousFocusable = id;
    }
    else if (list.tabState == ControlIDList::kAtKeyboardControl)
    {
        list.nextFocusable = id;
        list.tabState = ControlIDList::kAfterKeyboardControl;
    }
    list.lastFocusable = id;
}

// The first list (from `start`, one step at a time, wrapping, each visited
// once) whose field is set.
int FirstSetFocusable(const std::vector<ControlIDList*>& lists, size_t start, bool forward, int ControlIDList::*field)
{
    const size_t count = lists.size();
    size_t index = start;
    for (size_t visited = 0; visited < count; ++visited)
    {
        if (lists[index]->*field != -1)
            return lists[index]->*field;
        // Adding count before subtracting 1 keeps the unsigned index from wrapping below zero:
        // from 0 of 3 it goes to 2.
        index = forward ? (index + 1) % count : (index + count - 1) % count;
    }
    return 0;
}
}

// The entries are kept on purpose of reuse: the rewound cursor lets the next pass match the same
// hints to the same IDs.
void ControlIDList::BeginPass()
{
    tabState = kBeforeKeyboardControl;
    firstFocusable = lastFocusable = previousFocusable = nextFocusable = -1;
    hasKeyboardControl = false;
    cursor = 0;
}

int GetControlID(GUIState& state, int hint, int focusType)
{
    GUIControlState& controls = *state.controlState;
    ControlIDList* list = state.currentIDList;
    if (list == nullptr)
        return controls.nextControlID++;
    // A used event takes no ID and leaves the cursor where it was.
    if (state.currentEvent->type == InputEvent::kUsed)
        return -1;
    const bool focusable = IsKeyboardFocusable(focusType);
    int id = 0;
    // The search starts at the cursor, so an entry matches at most once per pass. With stored
    // hints 4, 8, 4, two requests for 4 return the first and third IDs, and the skipped 8 is out
    // of reach until the next pass.
    size_t found = list->cursor;
    while (found < list->entries.size() && list->entries[found].hint != hint)
        ++found;
    if (found < list->entries.size())
    {
        id = list->entries[found].id;
        list->cursor = found + 1;
    }
    else
    {
        id = controls.nextControlID++;
        list->entries.push_back(ControlIDEntry{hint, id, focusable});
        list->cursor = list->entries.size();
    }
    if (state.currentEvent->type == InputEvent::kKeyDown && state.enabled == 1 && focusable)
        RecordFocusable(*list, id, state.keyboardControl);
    return id;
}

int64_t GetEventType(const GUIState& state, const InputEvent& event)
{
    const int64_t type = event.type;
    if (state.enabled == 0)
        return type == InputEvent::kRepaint || type == InputEvent::kLayout || type == InputEvent::kUsed
                   ? type
                   : int64_t(InputEvent::kIgnore);
    if (!state.clipState.IsMouseInsideClip())
        for (int64_t hidden : kPointerTypesHiddenOutsideClip)
            if (type == hidden)
                return InputEvent::kIgnore;
    return type;
}

int64_t GetTypeForControl(const GUIState& state, const InputEvent& event, int id)
{
    const int hot = state.controlState->hotControl;
    const int64_t type = event.type;
    if (hot == 0)
        return GetEventType(state, event);
    // This relies on the numeric order of the event types: everything from kRepaint up passes
    // unfiltered while a control is hot.
    if (type >= InputEvent::kRepaint)
        return type;
    if (state.enabled == 0)
        return InputEvent::kIgnore;
    // The hot control keeps receiving events outside the clip, so a drag can leave its group; the
    // keyboard control does so only for types from kKeyDown to the scroll wheel.
    const bool reaches = state.clipState.IsMouseInsideClip() || id == hot ||
                         (type >= InputEvent::kKeyDown && type <= kScrollWheel && id == state.keyboardControl);
    return reaches ? type : int64_t(InputEvent::kIgnore);
}

int NextKeyboardControl(const std::vector<ControlIDList*>& lists, bool forward)
{
    if (lists.empty())
        return 0;
    const size_t count = lists.size();
    size_t holder = count;  // the list that met the keyboard control; count = none
    for (size_t i = 0; i < count && holder == count; ++i)
        if (lists[i]->hasKeyboardControl)
            holder = i;
    if (forward)
    {
        if (holder != count && lists[holder]->nextFocusable != -1)
            return lists[holder]->nextFocusable;
        // The search moves on to the list after the holder, and the modulo wraps the last list to
        // the first: holder 2 of 3 gives 3 % 3 = 0. With a single list it wraps within itself.
        const size_t start = holder == count ? 0 : holder + 1;
        return FirstSetFocusable(lists, start % count, true, &ControlIDList::firstFocusable);
    }
    if (holder != count && lists[holder]->previousFocusable != -1)
        return lists[holder]->previousFocusable;
    // Going backwards enters a list from its end, hence lastFocusable; holder 0 of 3 continues at
    // list 2.
    const size_t start = holder == count ? count - 1 : (holder + count - 1) % count;
    return FirstSetFocusable(lists, start, false, &ControlIDList::lastFocusable);
}
