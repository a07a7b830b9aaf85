#pragma once
// GUI windows: movable areas whose contents come from a script function. A
// behaviour's OnGUI declares each window in every layout pass (DoWindow); the
// window list remembers the windows between events, orders them (index 0 is
// the front), keeps the focused window, hands every event to the window it
// belongs to (a press to the window under the mouse, which comes to the front
// and takes the focus; a drag to the focused window while a control is hot;
// keys to the focused window) and calls the window functions to lay out,
// handle input and draw. Windows are drawn above every behaviour of depth 1
// or more; while the mouse lies over a window, what is drawn behind it shows
// no hover.
//
// A window lives from the layout pass that first declares it to the end of a
// layout pass that does not. The script objects of a window (its function,
// skin and style) are held by strong handles taken at each DoWindow and
// released after every event that is not a layout event, so a window never
// keeps script objects alive beyond one event. The list belongs to the GUI
// state (kept by the dispatcher between dispatches) and owns its windows.
// Threading: main thread only; `currentWindow` marks the one window function
// in progress.
#include <memory>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControlIDs.h"

class GUIState;
struct GUIWindowSteps;

struct GUIWindow
{
    int id = 0;                   // the script's window ID
    ControlIDList idList;         // control IDs of the window's function
    Rectf rect;
    int depth = -1;               // -1 when new or just clicked, else the index after the last sort
    GUIContent title;
    bool used = false;            // declared in the current layout pass
    bool moved = false;           // rect set by MoveWindow; wins over the next DoWindow rectangle
    bool forceRect = false;       // handed to the window function's call
    ScriptingGCHandle function = 0;
    ScriptingGCHandle skin = 0;
    ScriptingGCHandle style = 0;
    // The GUI state at the time of DoWindow.
    ColorRGBAf color{1, 1, 1, 1}, backgroundColor{1, 1, 1, 1}, contentColor{1, 1, 1, 1};
    Matrix4x4f matrix;
    bool enabled = true;

    ~GUIWindow();
    // Frees the three handles and sets them to 0.
    void ReleaseScriptReferences();
};

struct GUIWindowList
{
    std::vector<std::unique_ptr<GUIWindow>> windows;  // index 0 = front
    int focusedWindowID = -1;                         // -1 = none
    bool needsSort = false;
    GUIWindow* currentWindow = nullptr;               // the window whose function runs

    GUIWindow* Find(int id) const;
    // Orders by depth (stable), then numbers the depths 0, 1, ... from the front.
    void Sort();
    GUIWindow* GetFocusedWindow() const { return Find(focusedWindowID); }
    void ReleaseScriptReferences();
};

// Declares the window for this pass and answers its rectangle (the moved one
// when MoveWindow set it since). From inside a window function: an error,
// nothing changes, (0, 0, 0, 0).
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObjectPtr function, const GUIContent& title,
               ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect);
// The window's rectangle; (0, 0, 0, 0) without such a window.
Rectf GetWindowRect(const GUIState& state, int id);
// Sets the rectangle of an existing window, which the next DoWindow keeps.
void MoveWindow(GUIState& state, int id, const Rectf& rect);
// The focused window; null when none has focus.
GUIWindow* GetFocusedWindow(const GUIState& state);

// The dispatcher's window turns: BeginWindowStep before the behaviours get an
// event (marks windows undeclared on layout, routes input, decides whether
// hover is allowed behind the windows on repaint), EndWindowStep after them
// (removes undeclared windows and lays the others out on layout, draws them
// on repaint). Nothing without a window list.
void BeginWindowStep(GUIState& state);
void EndWindowStep(GUIState& state);
// Runs one window's function for the current event.
void CallWindow(GUIState& state, GUIWindow& window);
// The steps above as the dispatcher calls them.
GUIWindowSteps GetGUIWindowSteps();
