// The script side of the immediate-mode GUI: a behaviour's GUI entry, the
// managed static methods the GUI calls by name (looked up with the common
// scripting classes; a missing one is skipped), the strong handles and
// managed styles of the GUI windows, and the layouts the script side lets
// go of when a behaviour leaves the GUI or a window goes.
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
// An unchecked cast: the services below receive a Behaviour&, and their callers must pass one that
// is a MonoBehaviour.
MonoBehaviour& AsMonoBehaviour(Behaviour& behaviour)
{
    return static_cast<MonoBehaviour&>(behaviour);
}

// Calls a static GUI method; an exception is logged by the invocation.
void InvokeStatic(ScriptingMethodPtr method, std::initializer_list<int> arguments = {})
{
    // A method that wasn't found is null, which turns the call into a no-op, so callers need no
    // check of their own.
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    for (int argument : arguments)
        invocation.arguments.AddInt(argument);
    InvokeDiscardingException(invocation);
}

// Takes an ID instead of a pointer and looks the behaviour up on each call, so one that has been
// destroyed or has lost its instance is skipped. Null therefore means either that nothing was
// thrown or that nothing ran; a thrown exception is left to the caller.
ScriptingExceptionPtr InvokeOnGUI(int instanceID, ScriptingMethodPtr method, int)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(FindLoadedObject(instanceID));
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr || method == nullptr)
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    behaviour->InvokeMessageMethod(method, nullptr, &exception);
    return exception;
}

// Asks the managed side about an exception that came out of GUI code and returns its answer, or
// false when the method is missing. Whatever that method itself throws ends in a local and isn't
// passed to the caller.
bool EndGUIFromException(ScriptingExceptionPtr exception)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().endGUIFromException;
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(exception);
    ScriptingExceptionPtr thrown = nullptr;
    return invocation.InvokeBool(&thrown);
}

// The native record of a managed KyvexEngine.GUIStyle; null for anything else.
GUIStyle* StyleFromHandle(ScriptingGCHandle handle)
{
    ScriptingObjectPtr style = ScriptingGCHandleGetTarget(handle);
    ScriptingClassPtr styleClass = GetCommonScriptingClasses().guiStyle;
    // The class must match exactly, so an object of a derived class gives null too. The test has
    // to come before the native pointer is read, since that read takes the object to be a
    // GUIStyle.
    if (style == nullptr || styleClass == nullptr || ScriptingObjectGetClass(style) != styleClass)
        return nullptr;
    return ManagedNativePointer<GUIStyle>(style);
}

// GUI.CallWindowDelegate over the window's objects; the exception is handed
// back to the window code, not logged.
ScriptingExceptionPtr CallWindowDelegate(ScriptingGCHandle function, int id, ScriptingGCHandle skin, int forceRect,
                                         float width, float height, ScriptingGCHandle style)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().callWindowDelegate;
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.logException = false;
    // The arguments are added by position and must follow the managed method's parameter order:
    // function, id, skin, forceRect, width, height, style. The handles are turned into objects
    // only here, at the time of the call.
    invocation.arguments.AddObject(ScriptingGCHandleGetTarget(function));
    invocation.arguments.AddInt(id);
    invocation.arguments.AddObject(ScriptingGCHandleGetTarget(skin));
    invocation.arguments.AddInt(forceRect);
    invocation.arguments.AddFloat(width);
    invocation.arguments.AddFloat(height);
    invocation.arguments.AddObject(ScriptingGCHandleGetTarget(style));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception;
}
}

// The list is made on first use and then kept, so DoGUI and the service of the same name work on
// the same one. The behaviour owns it; callers get only a reference.
ControlIDList& MonoBehaviour::GetOrCreateControlIDList()
{
    if (!m_GUIIDList)
        m_GUIIDList = std::make_unique<ControlIDList>();
    return *m_GUIIDList;
}

// Returns false without drawing when there is no managed instance, no OnGUI method or no GUI
// module. Otherwise the result is that of the GUI module.
bool MonoBehaviour::DoGUI(int useGUILayout, int skinMode)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingMethodPtr onGUI = GetMethod(kScriptMethodOnGUI);
    IIMGUI* gui = GetIIMGUI();
    if (!instance || !onGUI || !gui)
        return false;
    // OnGUI may come up before the start methods have run, so they are run first.
    if (!m_StartCalled)
    {
        CallStartMethods();
        // The test goes through the local managed object, not through a member: if the start
        // methods destroyed the behaviour, this is gone as well. Nothing of the behaviour may be
        // touched between CallStartMethods and this check.
        if (ScriptingObjectGetCachedPtr(instance) == nullptr)  // the start methods destroyed it
            return false;
    }
    return gui->DoBehaviourGUI(GetOrCreateControlIDList(), useGUILayout, skinMode, onGUI, 0, GetInstanceID());
}

// The layout is dropped by owner, and the owner's key is the behaviour's instance ID. Layouts of
// windows are keyed by window ID instead and go through windowClosed.
void MonoBehaviour::DropGUILayout()
{
    InvokeStatic(GetCommonScriptingClasses().dropOwnerLayoutTree, {GetInstanceID()});
}

// Fills the table through which the GUI code reaches scripts. It is changed in place through a
// reference, so there is no set call at the end.
void InstallGUIScriptingServices()
{
    GUIScriptingServices& services = GetGUIScriptingServices();
    services.doGUI = [](Behaviour& behaviour, int useGUILayout, int skinMode) {
        return AsMonoBehaviour(behaviour).DoGUI(useGUILayout, skinMode);
    };
    services.usesGUILayout = [](Behaviour& behaviour) { return AsMonoBehaviour(behaviour).GetUseGUILayout(); };
    services.getOrCreateControlIDList = [](Behaviour& behaviour) {
        return &AsMonoBehaviour(behaviour).GetOrCreateControlIDList();
    };
    // The lambdas fetch the common classes on each call instead of capturing a method, so they use
    // whatever is registered at that moment.
    services.makeMasterEventCurrent = [] { InvokeStatic(GetCommonScriptingClasses().makeMasterEventCurrent); };
    services.setMouseMoved = [] { InvokeStatic(GetCommonScriptingClasses().setMouseMoved); };
    // The order is skinMode, instanceID, useGUILayout, while doGUI takes useGUILayout before
    // skinMode. All are ints, so a swapped pair would still compile.
    services.beginGUI = [](int skinMode, int instanceID, int useGUILayout) {
        InvokeStatic(GetCommonScriptingClasses().beginGUI, {skinMode, instanceID, useGUILayout});
    };
    services.endGUI = [](int useGUILayout) { InvokeStatic(GetCommonScriptingClasses().endGUI, {useGUILayout}); };
    services.invokeOnGUI = InvokeOnGUI;
    services.endGUIFromException = EndGUIFromException;
    services.logException = [](ScriptingExceptionPtr exception, int instanceID) {
        ScriptingLogException(exception, instanceID, "");
    };
    // The plain handle functions are used directly. Each handle made by newStrongHandle keeps its
    // object alive until it is passed to freeHandle.
    services.newStrongHandle = ScriptingGCHandleNew;
    services.freeHandle = ScriptingGCHandleFree;
    services.styleFromHandle = StyleFromHandle;
    services.callWindowDelegate = CallWindowDelegate;
    services.windowClosed = [](int windowID) {
        InvokeStatic(GetCommonScriptingClasses().dropWindowLayoutTree, {windowID});
    };
}
