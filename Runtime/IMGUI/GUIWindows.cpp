/*
 * Keeps the list of script-drawn windows and runs their functions at the right point of each GUI
 * event. An event passes through BeginWindowStep, then the behaviours, whose DoWindow calls
 * refresh the entries, then EndWindowStep; on layout the first step clears the declared marks and
 * the last drops the entries still unmarked. Input reaches a window in the first step, while
 * layout and repaint calls happen in the last. Both go through CallWindow, which overwrites the
 * GUI colours, enabled flag and matrix, so the steps restore these after calling it. Handles taken
 * during layout last until the end of the next non-layout event.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/IMGUI/GUIEventDispatcher.h"
#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"

namespace
{
// Event types that BeginWindowStep sends to the window under the mouse, whether or not a control
// is hot.
const int64_t kScrollWheel = 6;
const int64_t kDragUpdated = 9;
const int64_t kDragPerform = 10;
const int64_t kDragExited = 15;

// What every window step takes at its start and puts back at its end.
struct SavedGUIState
{
    explicit SavedGUIState(const GUIState& state)
        : matrix(state.clipState.GetMatrix()), color(state.color), contentColor(state.contentColor),
          backgroundColor(state.backgroundColor), enabled(state.enabled)
    {
    }
    // Without this, behaviours handled after a window would inherit its colours, enabled flag and
    // matrix.
    void Restore(GUIState& state) const
    {
        state.clipState.SetMatrix(matrix);
        state.color = color;
        state.contentColor = contentColor;
        state.backgroundColor = backgroundColor;
        state.enabled = enabled;
    }

    Matrix4x4f matrix;
    ColorRGBAf color, contentColor, backgroundColor;
    int enabled;
};

void FreeHandle(ScriptingGCHandle& handle)
{
    if (handle != 0)
        if (auto freeHandle = GetGUIScriptingServices().freeHandle)
            freeHandle(handle);
    // Cleared even when no free service is set, so releasing again, as the destructor does after
    // an explicit release, does nothing.
    handle = 0;
}

ScriptingGCHandle NewHandle(ScriptingObjectPtr object)
{
    auto newStrongHandle = GetGUIScriptingServices().newStrongHandle;
    // A null object or a missing service gives 0. For a window's function that means
    // CallIfItHasAFunction skips the window.
    return object != nullptr && newStrongHandle ? newStrongHandle(object) : 0;
}

Vector2f MousePosition(const InputEvent& event)
{
    return Vector2f(event.mousePosition[0], event.mousePosition[1]);
}

// The front-most window whose rectangle holds the mouse, each window judged
// under its own GUI matrix (on a copy of the event, so the event keeps its
// position). The GUI matrix is left at the last window tried.
GUIWindow* WindowUnderMouse(GUIState& state, const GUIWindowList& list)
{
    InputEvent probe = *state.currentEvent;
    InputEvent* current = state.currentEvent;
    // The clip state works on the current event, so the copy stands in for it while matrices are
    // swapped, and its mouse position is read afresh for each window. The real event must be back
    // in place before returning, as `probe` dies with this call.
    state.currentEvent = &probe;
    GUIWindow* found = nullptr;
    for (const auto& window : list.windows)
    {
        state.clipState.SetMatrix(window->matrix);
        if (window->rect.Contains(MousePosition(probe)))
        {
            found = window.get();
            break;
        }
    }
    state.currentEvent = current;
    return found;
}

void CallIfItHasAFunction(GUIState& state, GUIWindow* window)
{
    // The handle is 0 once the references were released and no DoWindow has followed, so there is
    // nothing to run.
    if (window != nullptr && window->function != 0)
        CallWindow(state, *window);
}

// Drops the windows the layout pass did not declare, telling the script side
// each one that goes; the focus goes when its window does.
void RemoveUndeclaredWindows(GUIWindowList& list)
{
    // Runs backwards so that an erase shifts only entries already visited.
    for (size_t i = list.windows.size(); i-- > 0;)
        if (!list.windows[i]->used)
        {
            // Copied first because the erase destroys the window, which also frees its handles.
            // The script side is told only once the entry is gone from the list.
            const int id = list.windows[i]->id;
            list.windows.erase(list.windows.begin() + std::ptrdiff_t(i));
            list.needsSort = true;
            if (auto windowClosed = GetGUIScriptingServices().windowClosed)
                windowClosed(id);
        }
    if (list.Find(list.focusedWindowID) == nullptr)
        list.focusedWindowID = -1;
}

ControlIDList* FocusedWindowIDList(GUIState& state)
{
    // The ID list lives inside the window, so the pointer is good only while that window stays in
    // the list.
    GUIWindow* focused = GetFocusedWindow(state);
    return focused ? &focused->idList : nullptr;
}
}

GUIWindow::~GUIWindow()
{
    ReleaseScriptReferences();
}

void GUIWindow::ReleaseScriptReferences()
{
    FreeHandle(function);
    FreeHandle(skin);
    FreeHandle(style);
}

GUIWindow* GUIWindowList::Find(int id) const
{
    for (const auto& window : windows)
        if (window->id == id)
            return window.get();
    return nullptr;
}

void GUIWindowList::Sort()
{
    // Stability settles ties: new windows all have depth -1, so they land in front of the numbered
    // ones and keep the order in which they were declared. Pressing C in A=0, B=1, C=2 sets C to
    // -1, and the result is C=0, A=1, B=2.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = int(i);
    needsSort = false;
}

void GUIWindowList::ReleaseScriptReferences()
{
    for (const auto& window : windows)
        window->ReleaseScriptReferences();
}

Rectf DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObjectPtr function, const GUIContent& title,
               ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect)
{
    if (!state.windows)
        state.windows = std::make_unique<GUIWindowList>();
    GUIWindowList& list = *state.windows;
    // Window functions run while the steps loop over the list; adding an entry then would
    // invalidate that loop.
    if (list.currentWindow != nullptr)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
                    "OnGUI code path.");
        return Rectf();
    }
    // The ID is the identity: a second call with the same ID in one pass overwrites the first
    // declaration instead of making another window.
    GUIWindow* window = list.Find(id);
    if (window == nullptr)
    {
        list.windows.push_back(std::make_unique<GUIWindow>());
        // The list holds windows by unique_ptr, so this pointer survives later growth and sorting
        // of the vector.
        window = list.windows.back().get();
        window->id = id;
        list.needsSort = true;
    }
    // A rectangle from MoveWindow wins over the script's argument once. The script gets it back as
    // the return value and is expected to pass it in next time, when the flag is already clear.
    if (window->moved)
        window->moved = false;
    else
        window->rect = rect;
    window->title = title;
    // The old handles must be freed before new ones overwrite them, or they would be lost and keep
    // their objects alive.
    window->ReleaseScriptReferences();
    window->function = NewHandle(function);
    window->skin = NewHandle(skin);
    window->style = NewHandle(style);
    window->used = true;
    window->enabled = state.enabled != 0;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clipState.GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

Rectf GetWindowRect(const GUIState& state, int id)
{
    const GUIWindow* window = state.windows ? state.windows->Find(id) : nullptr;
    return window ? window->rect : Rectf();
}

void MoveWindow(GUIState& state, int id, const Rectf& rect)
{
    GUIWindow* window = state.windows ? state.windows->Find(id) : nullptr;
    // An unchanged rectangle does not set `moved`, so the next DoWindow still applies its own
    // argument.
    if (window == nullptr || window->rect == rect)
        return;
    window->rect = rect;
    window->moved = true;
}

GUIWindow* GetFocusedWindow(const GUIState& state)
{
    return state.windows ? state.windows->GetFocusedWindow() : nullptr;
}

void BeginWindowStep(GUIState& state)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    const SavedGUIState saved(state);
    if (list.needsSort)
        list.Sort();
    switch (state.currentEvent->type)
    {
    case InputEvent::kMouseDown:
        // A press outside all windows therefore leaves none focused.
        list.focusedWindowID = -1;
        if (GUIWindow* pressed = WindowUnderMouse(state, list))
        {
            // Depth -1 sorts ahead of every numbered window. Focus and order are settled before
            // the call, so the window's function already runs as the focused, front-most one.
            pressed->depth = -1;
            list.focusedWindowID = pressed->id;
            list.Sort();
            CallIfItHasAFunction(state, pressed);
            // The window covers what lies behind it: a press on it that none
            // of its controls took is still its own, or a hidden control of
            // a behaviour drawn under the window would react to it.
            state.currentEvent->type = InputEvent::kUsed;
        }
        break;
    case InputEvent::kMouseUp:
    case InputEvent::kMouseMove:
    case InputEvent::kMouseDrag:
        // A hot control keeps receiving the mouse through the focused window even when the pointer
        // has left that window's rectangle.
        if (state.controlState->hotControl != 0)
            CallIfItHasAFunction(state, list.GetFocusedWindow());
        else
            CallIfItHasAFunction(state, WindowUnderMouse(state, list));
        break;
    case kScrollWheel:
    case kDragUpdated:
    case kDragPerform:
    case kDragExited:
        CallIfItHasAFunction(state, WindowUnderMouse(state, list));
        break;
    case InputEvent::kRepaint:
        // Nothing to restore: the behaviours' clip begin resets the matrix.
        state.controlState->hoverAllowed = WindowUnderMouse(state, list) == nullptr;
        return;
    case InputEvent::kLayout:
        // DoWindow sets the mark again during the behaviours' layout; RemoveUndeclaredWindows
        // drops whatever is still unmarked.
        for (const auto& window : list.windows)
            window->used = false;
        break;
    default:
        CallIfItHasAFunction(state, list.GetFocusedWindow());
        break;
    }
    saved.Restore(state);
}

void EndWindowStep(GUIState& state)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    const SavedGUIState saved(state);
    // Read once up front, because a window function may change the event's type while it runs, and
    // the release at the end depends on the type the step started with.
    const int64_t type = state.currentEvent->type;
    if (type == InputEvent::kRepaint)
    {
        const GUIWindow* underMouse = WindowUnderMouse(state, list);
        // Back to front, so that the window at index 0 is drawn last and ends up on top.
        for (size_t i = list.windows.size(); i-- > 0;)
        {
            GUIWindow* window = list.windows[i].get();
            // Only the front-most window under the mouse may show hover; windows it overlaps may
            // not, even if they contain the mouse as well.
            state.controlState->hoverAllowed = window == underMouse;
            CallIfItHasAFunction(state, window);
        }
        // Clears the verdict left by the last window and by BeginWindowStep.
        state.controlState->hoverAllowed = 1;
    }
    else if (type == InputEvent::kLayout)
    {
        RemoveUndeclaredWindows(list);
        if (list.needsSort)
            list.Sort();
        // Calls may not add windows (DoWindow refuses inside a window), so the list holds still.
        for (const auto& window : list.windows)
            CallIfItHasAFunction(state, window.get());
    }
    saved.Restore(state);
    // After layout the handles are kept, because the next event's BeginWindowStep calls the window
    // functions before any DoWindow can supply new ones.
    if (type != InputEvent::kLayout)
        list.ReleaseScriptReferences();
}

void CallWindow(GUIState& state, GUIWindow& window)
{
    GUIWindowList& list = *state.windows;
    const GUIScriptingServices& services = GetGUIScriptingServices();
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    // Set before the mouse position is read below, so that the position and the window's rectangle
    // are compared under the same matrix.
    state.clipState.SetMatrix(window.matrix);
    list.currentWindow = &window;

    const bool repaint = state.currentEvent->type == InputEvent::kRepaint;
    const bool mouseInside = window.rect.Contains(MousePosition(*state.currentEvent));
    if (repaint && mouseInside)
        state.mouseUsed = 1;
    const bool focused = list.focusedWindowID == window.id;
    const int keptShowKeyboardFocus = state.showKeyboardFocus;
    // The background shows keyboard focus only if the GUI did so already and this window is
    // focused; the function itself later gets the plain focused flag.
    state.showKeyboardFocus = keptShowKeyboardFocus && focused;
    if (repaint && services.styleFromHandle)
        if (const GUIStyle* style = services.styleFromHandle(window.style))
        {
            GUIDrawStates states;
            states.isHover = mouseInside;
            states.on = focused;
            Draw(state, *style, window.rect, window.title, states);
        }

    // Taken before the push, so the window's own entry sits at clipDepth + 1. With a depth of 2
    // and two groups left open by an exception, the stack is at 5; the loop pops it to 3 and the
    // final Pop returns it to 2.
    const size_t clipDepth = state.clipState.GetStack().size();
    state.clipState.Push(window.rect, Vector2f(0, 0), Vector2f(0, 0), false);
    ControlIDList* keptIDList = state.currentIDList;
    state.BeginOnGUI(window.idList);
    state.showKeyboardFocus = focused;
    ScriptingExceptionPtr exception =
        services.callWindowDelegate
            ? services.callWindowDelegate(window.function, window.id, window.skin, window.forceRect ? 1 : 0,
                                          window.rect.width, window.rect.height, window.style)
            : nullptr;
    if (exception != nullptr)
    {
        // The script side may claim the exception as its own way of leaving the GUI; only an
        // unclaimed one is logged. Either way the clean-up below still runs.
        const bool handled = services.endGUIFromException && services.endGUIFromException(exception);
        if (!handled && services.logException)
            services.logException(exception, 0);
        // The function may have left groups open; the window's own entry goes with them.
        while (state.clipState.GetStack().size() > clipDepth + 1)
            state.clipState.Pop();
    }
    state.EndOnGUI();
    state.currentIDList = keptIDList;
    state.clipState.Pop();
    // Until this is reset, DoWindow refuses every call.
    list.currentWindow = nullptr;
    state.showKeyboardFocus = keptShowKeyboardFocus;
}

GUIWindowSteps GetGUIWindowSteps()
{
    GUIWindowSteps steps;
    steps.begin = BeginWindowStep;
    steps.end = EndWindowStep;
    // FocusedWindowIDList is local to this source and reaches the dispatcher only through this
    // pointer.
    steps.focusedWindowIDList = FocusedWindowIDList;
    return steps;
}
