#pragma once
// What the GUI needs of the scripting layer above it: the behaviours' GUI
// entry and control-ID lists, the managed static methods the GUI calls by
// class and method name (GUIUtility.BeginGUI, EndGUI and EndGUIFromException,
// Event.Internal_MakeMasterEventCurrent, SendMouseEvents.SetMouseMoved,
// GUI.CallWindowDelegate, GUILayoutUtility.DropWindowTree), and the strong
// handles by which windows keep their script objects for one event. The scripting layer fills the table when
// it registers; a null entry (or a managed method the engine assembly lacks)
// means the step is skipped and the dispatch goes on.
//
// Threading: filled on the main thread during start-up, read on it.
#include "Runtime/Foundation/Types/ScriptingTypes.h"

class Behaviour;
struct ControlIDList;
struct GUIStyle;

struct GUIScriptingServices
{
    // The behaviour's GUI entry: runs its OnGUI through IIMGUI::DoBehaviourGUI;
    // true when the current event ended up used.
    bool (*doGUI)(Behaviour& behaviour, int useGUILayout, int skinMode) = nullptr;
    bool (*usesGUILayout)(Behaviour& behaviour) = nullptr;
    // The behaviour's control-ID list, created on first use.
    ControlIDList* (*getOrCreateControlIDList)(Behaviour& behaviour) = nullptr;

    void (*makeMasterEventCurrent)() = nullptr;
    void (*setMouseMoved)() = nullptr;
    void (*beginGUI)(int skinMode, int instanceID, int useGUILayout) = nullptr;
    void (*endGUI)(int useGUILayout) = nullptr;
    // Calls the OnGUI method on the behaviour's managed object without
    // logging an exception; answers it (null when none was raised).
    ScriptingExceptionPtr (*invokeOnGUI)(int instanceID, ScriptingMethodPtr method, int methodFlag) = nullptr;
    // GUIUtility.EndGUIFromException: true when the GUI handled the exception.
    bool (*endGUIFromException)(ScriptingExceptionPtr exception) = nullptr;
    // Logs an exception with the behaviour's instance ID as its context.
    void (*logException)(ScriptingExceptionPtr exception, int instanceID) = nullptr;

    // A strong handle keeps the object alive until freed; 0 is no handle.
    ScriptingGCHandle (*newStrongHandle)(ScriptingObjectPtr object) = nullptr;
    void (*freeHandle)(ScriptingGCHandle handle) = nullptr;
    // The native record of the managed GUIStyle a handle holds; null when it has none.
    GUIStyle* (*styleFromHandle)(ScriptingGCHandle style) = nullptr;
    // GUI.CallWindowDelegate(function, id, skin, forceRect, width, height,
    // style) over the handles' objects; answers the exception it raised
    // (not logged), null when none was.
    ScriptingExceptionPtr (*callWindowDelegate)(ScriptingGCHandle function, int id, ScriptingGCHandle skin,
                                                int forceRect, float width, float height,
                                                ScriptingGCHandle style) = nullptr;
    // A window went (no layout pass declared it): the script side lets go of
    // what it kept for it (its layout).
    void (*windowClosed)(int windowID) = nullptr;
};

GUIScriptingServices& GetGUIScriptingServices();
