/*
 * Resets the per-call GUI fields when an OnGUI call begins, switches the current event between
 * owned and borrowed storage, and holds the process-wide state pointer and the scripting hook
 * table.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/GUIWindows.h"

namespace
{
GUIState* gState = nullptr;
}

GUIState::GUIState(GUIControlState& controls) : controlState(&controls), currentEvent(new InputEvent()) {}

GUIState::~GUIState()
{
    if (ownsCurrentEvent)
        delete currentEvent;
}

void GUIState::BeginOnGUI(ControlIDList& idList)
{
    currentIDList = &idList;
    color = backgroundColor = contentColor = ColorRGBAf(1, 1, 1, 1);
    enabled = 1;
    changed = 0;
    depth = 1;
    idList.BeginPass();
    ++onGUIDepth;
}

void GUIState::EndOnGUI()
{
    currentIDList = nullptr;
    --onGUIDepth;
}

void GUIState::MakeEventCurrent(const InputEvent& event)
{
    // The hook runs before the copy because it may repoint currentEvent through SetNativeEvent;
    // copying first would fill an event that is then dropped.
    if (auto makeMasterEventCurrent = GetGUIScriptingServices().makeMasterEventCurrent)
        makeMasterEventCurrent();
    *currentEvent = event;
}

void GUIState::SetNativeEvent(InputEvent* event)
{
    // Without this return, passing the event the state already owns would delete it and then store
    // the dangling pointer.
    if (event == currentEvent)
        return;
    if (ownsCurrentEvent)
        delete currentEvent;
    ownsCurrentEvent = false;
    currentEvent = event;
}

void GUIState::CycleKeyboardControl(const std::vector<ControlIDList*>& lists, bool forward)
{
    keyboardControl = NextKeyboardControl(lists, forward);
}

GUIState& GetGUIState() { return *gState; }
GUIState* GetGUIStatePtr() { return gState; }
void SetGUIStatePtr(GUIState* state) { gState = state; }

GUIScriptingServices& GetGUIScriptingServices()
{
    static GUIScriptingServices services;
    return services;
}
