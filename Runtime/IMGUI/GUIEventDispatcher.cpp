/*
 * Turns queued input events, and one repaint per Repaint call, into calls of the behaviours' GUI
 * code. Both entry points meet in DispatchEvent, which loads the kept focus and windows into the
 * shared GUI state, runs the behaviours without layout, then the layout pass that rebuilds
 * m_OnGUIList. Input walks that list forward from the lowest depth until a behaviour reports the
 * event used; a repaint walks it backward, so the lowest depth draws last. StorePersistentState
 * then takes the focus and windows back for the next dispatch.
 */
#include "Runtime/IMGUI/GUIEventDispatcher.h"

#include <algorithm>

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/Input/InputManager.h"

namespace
{
const uint16_t kTabCharacter = 9;
const uint16_t kBackTabCharacter = 25;
const int kShiftModifier = 1;

GUIEventDispatcher* gDispatcher = nullptr;

bool IsTimedInput(int64_t type)
{
    return type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == InputEvent::kKeyDown;
}

Behaviour* ResolveBehaviour(int instanceID)
{
    return dynamic_cast<Behaviour*>(FindLoadedObject(instanceID));
}
}

GUIEventDispatcher* GetGUIEventDispatcherPtr() { return gDispatcher; }
void SetGUIEventDispatcherPtr(GUIEventDispatcher* dispatcher) { gDispatcher = dispatcher; }

double GetLastInputTime()
{
    return gDispatcher ? gDispatcher->GetLastInputTime() : 0.0;
}

void GUIEventDispatcher::ProcessQueuedEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    if (queue.GetEventCount() == 0)
        return;
    // Copied before any script code can pop the queue. A mouse move counts here although it is not
    // dispatched, so the next repaint still gets the newest mouse position.
    m_LastEvent = queue.GetEventAt(queue.GetEventCount() - 1);
    // Walked by tag, not by index: an OnGUI may pop events while it runs.
    std::vector<GUIEventManager::EventTag> used;
    GUIEventManager::EventTag previous = 0;
    for (;;)
    {
        // Tags rise along the queue, so the first tag above the last one visited marks the next
        // event. With tags 5, 6, 7 and previous at 5, an OnGUI that pops 5 and 6 leaves 7 at index
        // 0, where it is still found. Events queued meanwhile get higher tags and join the same
        // walk.
        size_t index = 0;
        while (index < queue.GetEventCount() && queue.GetTagAt(index) <= previous)
            ++index;
        if (index == queue.GetEventCount())
            break;
        previous = queue.GetTagAt(index);
        InputEvent event = queue.GetEventAt(index);
        if (event.type == InputEvent::kMouseMove)
            continue;
        if (IsTimedInput(event.type))
            if (const TimeManager* time = GetTimeManagerPtr())
                m_LastInputTime = time->GetRealtime();
        DispatchEvent(event, true);
        if (event.type == InputEvent::kUsed)
            used.push_back(previous);
    }
    for (auto tag = used.rbegin(); tag != used.rend(); ++tag)
        queue.EraseEventWithTag(*tag);
}

void GUIEventDispatcher::Repaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->textFieldInput = false;
    InputEvent repaint = m_LastEvent;
    repaint.type = InputEvent::kRepaint;
    DispatchEvent(repaint, false);
}

int GUIEventDispatcher::TabDirection(const InputEvent& event)
{
    // Shift alone sets the direction: character 25 without it still gives 1.
    const bool tab = event.character == kTabCharacter || event.character == kBackTabCharacter;
    if (event.type != InputEvent::kKeyDown || !tab)
        return 0;
    return (event.modifiers & kShiftModifier) ? -1 : 1;
}

bool GUIEventDispatcher::CallBehaviour(int instanceID, int useGUILayout)
{
    const GUIScriptingServices& services = GetGUIScriptingServices();
    Behaviour* behaviour = ResolveBehaviour(instanceID);
    // A missing behaviour or service reads as not used, so the dispatch goes on to the next
    // behaviour.
    if (behaviour == nullptr || services.doGUI == nullptr)
        return false;
    return services.doGUI(*behaviour, useGUILayout, 0);
}

void GUIEventDispatcher::RunNonLayoutBehaviours(std::vector<int>& layoutBehaviours, bool& used)
{
    const GUIScriptingServices& services = GetGUIScriptingServices();
    // Each node goes back to the list as the walk reaches it, so a behaviour
    // that leaves the list during the walk is not visited again.
    List<Behaviour> pending;
    pending.splice_back(m_Behaviours);
    while (BehaviourListNode* node = pending.front())
    {
        // Taking the node off pending is what ends the loop. Behaviours added by an OnGUI join
        // m_Behaviours, not pending, so this walk does not reach them.
        m_Behaviours.push_back(*node);
        Behaviour& behaviour = *node->GetData();
        if (services.usesGUILayout == nullptr || services.usesGUILayout(behaviour))
            layoutBehaviours.push_back(behaviour.GetInstanceID());
        else if (!used)
            used = CallBehaviour(behaviour.GetInstanceID(), 0);
    }
}

void GUIEventDispatcher::RunWindowBegin()
{
    InputEvent& event = *m_State.currentEvent;
    m_State.clipState.Begin(event);
    if (windowSteps.begin)
        windowSteps.begin(m_State);
    m_State.clipState.End(*m_State.currentEvent);
}

void GUIEventDispatcher::RunWindowEnd()
{
    m_State.clipState.Begin(*m_State.currentEvent);
    if (windowSteps.end)
        windowSteps.end(m_State);
    m_State.clipState.End(*m_State.currentEvent);
}

void GUIEventDispatcher::RunLayoutPass(const std::vector<int>& layoutBehaviours, int64_t noted, bool used)
{
    m_State.currentEvent->type = InputEvent::kLayout;
    RunWindowBegin();
    for (int instanceID : layoutBehaviours)
    {
        if (ResolveBehaviour(instanceID) == nullptr)
            continue;
        CallBehaviour(instanceID, 1);
        m_OnGUIList.push_back(OnGUINode{m_State.depth, instanceID});
    }
    RunWindowEnd();
    // Equal depths keep the order the behaviours were added in: A, B, C with depths 1, 0, 1 become
    // B, A, C. Input then starts at B, and a repaint draws C, A, B.
    std::stable_sort(m_OnGUIList.begin(), m_OnGUIList.end(),
                     [](const OnGUINode& a, const OnGUINode& b) { return a.depth < b.depth; });
    // An event a behaviour without layout used stays used, so that it leaves the queue.
    m_State.currentEvent->type = used ? int64_t(InputEvent::kUsed) : noted;
}

void GUIEventDispatcher::DispatchInput(int64_t noted, bool& used)
{
    m_State.mouseUsed = m_UsedMouseLastEvent;
    if (!used)
    {
        bool windowsHadTheEvent = false;
        for (size_t i = 0; i < m_OnGUIList.size() && !used; ++i)
        {
            // The windows take their turn once, around the first behaviour of depth 1 or more, or
            // around the last one if there is none. With depths -1, 0, 2 the first two behaviours
            // see the event ahead of the windows.
            const bool windowsFirst =
                !windowsHadTheEvent && (m_OnGUIList[i].depth >= 1 || i + 1 == m_OnGUIList.size());
            if (windowsFirst)
            {
                RunWindowBegin();
                windowsHadTheEvent = true;
            }
            used = CallBehaviour(m_OnGUIList[i].instanceID, 1);
            if (windowsFirst && windowSteps.end)
                windowSteps.end(m_State);
        }
    }
    if (noted == InputEvent::kMouseDown && !used)
        m_State.keyboardControl = 0;
    if (noted == InputEvent::kMouseDown || noted == InputEvent::kMouseUp)
        m_State.mouseUsed = m_State.mouseUsed || used;
}

void GUIEventDispatcher::DispatchRepaint()
{
    m_State.mouseUsed = 0;
    m_UsedMouseLastEvent = false;
    RunWindowBegin();
    bool windowsDrawn = false;
    for (size_t i = m_OnGUIList.size(); i-- > 0;)
    {
        CallBehaviour(m_OnGUIList[i].instanceID, 1);
        // Mirrors the rule in DispatchInput: with depths -1, 0, 2 the windows are drawn right
        // after the behaviour at 2, so those at 0 and -1 draw over them.
        if (!windowsDrawn && (i == 0 || m_OnGUIList[i - 1].depth < 1))
        {
            RunWindowEnd();
            windowsDrawn = true;
        }
    }
}

void GUIEventDispatcher::MoveKeyboardFocus(int direction)
{
    std::vector<ControlIDList*> lists;
    ControlIDList* focusedWindow = windowSteps.focusedWindowIDList ? windowSteps.focusedWindowIDList(m_State) : nullptr;
    // A focused window keeps Tab within its own controls; otherwise the behaviours' lists are
    // joined in depth order.
    if (focusedWindow != nullptr)
        lists.push_back(focusedWindow);
    else if (auto idList = GetGUIScriptingServices().getOrCreateControlIDList)
        for (const OnGUINode& node : m_OnGUIList)
            if (Behaviour* behaviour = ResolveBehaviour(node.instanceID))
                if (ControlIDList* list = idList(*behaviour))
                    lists.push_back(list);
    m_State.CycleKeyboardControl(lists, direction > 0);
}

void GUIEventDispatcher::DispatchEvent(InputEvent& event, bool isInput)
{
    m_State.MakeEventCurrent(event);
    m_State.keyboardControl = m_PersistentKeyboardControl;
    m_State.showKeyboardFocus = m_PersistentShowKeyboardFocus;
    // Moving leaves the member null until StorePersistentState moves the windows back, so each way
    // out of this method has to call it or the windows are lost.
    m_State.windows = std::move(m_PersistentWindows);
    m_State.pixelsPerPoint = 1.0f;
    if (m_Behaviours.empty())
    {
        StorePersistentState();
        m_UsedMouseLastEvent = false;
        return;
    }
    // Both are read now, because the layout pass and any control that uses the event overwrite its
    // type.
    const int64_t noted = m_State.currentEvent->type;
    const int direction = TabDirection(*m_State.currentEvent);
    bool used = false;
    // The layout behaviours' array keeps its storage from one dispatch to
    // the next, so that the steady state allocates nothing.
    std::vector<int> layoutBehaviours;
    // While the array is out of the member, a dispatch entered from script code cannot overwrite
    // it.
    layoutBehaviours.swap(m_LayoutBehaviourStorage);
    layoutBehaviours.clear();
    RunNonLayoutBehaviours(layoutBehaviours, used);
    m_OnGUIList.clear();
    if (!layoutBehaviours.empty())
        RunLayoutPass(layoutBehaviours, noted, used);
    layoutBehaviours.swap(m_LayoutBehaviourStorage);
    if (isInput)
        DispatchInput(noted, used);
    else
        DispatchRepaint();
    // Runs after the behaviours, so that a control can use the Tab key itself, and before the
    // state is stored, so that the new focus is kept.
    if (direction != 0 && !used && !m_OnGUIList.empty())
        MoveKeyboardFocus(direction);
    StorePersistentState();
    m_UsedMouseLastEvent = m_State.mouseUsed != 0;
    if (m_UsedMouseLastEvent)
        if (auto setMouseMoved = GetGUIScriptingServices().setMouseMoved)
            setMouseMoved();
    event.type = m_State.currentEvent->type;
}

void GUIEventDispatcher::StorePersistentState()
{
    m_PersistentKeyboardControl = m_State.keyboardControl;
    m_PersistentShowKeyboardFocus = m_State.showKeyboardFocus;
    m_PersistentWindows = std::move(m_State.windows);
    if (m_PersistentWindows)
        m_PersistentWindows->ReleaseScriptReferences();
}
