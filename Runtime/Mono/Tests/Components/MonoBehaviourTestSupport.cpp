/*
 * Native side of the managed probe classes: a step reported by a script is appended to gSteps and
 * may run an action from gActions, whose result goes back to the script. Two other calls hand
 * scripts managed handles over native operations. Each such handle is recorded, so that
 * ForgetOperationHandles can empty it while the operation still exists. RegisterTestBindings has
 * to run before a script makes one of these calls.
 */
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"

#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingThreads.h"

std::vector<std::string> gSteps;
std::map<std::string, std::function<bool(MonoBehaviour&)>> gActions;
AsyncOperation* gQueuedOperation = nullptr;

namespace
{
uint8_t LifecycleHooks_Step(ScriptingObjectPtr self, ScriptingStringPtr step)
{
    const std::string name = ScriptingStringToUTF8(step);
    gSteps.push_back(name);
    auto action = gActions.find(name);
    // A null pointer means that no native component stands behind the script object; the step is
    // recorded all the same, but no action runs.
    auto* behaviour = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(self));
    if (action == gActions.end() || !behaviour)
        return false;
    auto run = action->second;  // a copy: the action may remove itself
    return run(*behaviour);
}

// Handles over the test's operations, kept alive until the test forgets them.
std::vector<ScriptingGCHandle> gOperationHandles;

// The handle borrows the test's operation: ForgetOperationHandles empties
// it before the operation goes, so its finaliser never releases it.
ScriptingObjectPtr WrapOperation(AsyncOperation* operation)
{
    ScriptingObjectPtr handle = NewManagedAsyncOperation(operation);
    gOperationHandles.push_back(ScriptingGCHandleNew(handle));
    return handle;
}

ScriptingObjectPtr CoroutineHooks_PendingOperation()
{
    return WrapOperation(&PendingOperation::Get());
}

ScriptingObjectPtr CoroutineHooks_QueuedOperation()
{
    return WrapOperation(gQueuedOperation);
}

void CoroutineHooks_ReleaseHandle(ScriptingObjectPtr handle)
{
    ReleaseCoroutineHandle(handle);
}

}

void ForgetOperationHandles()
{
    for (ScriptingGCHandle handle : gOperationHandles)
    {
        // The object is reached through its GC handle, so the pointer is emptied before that
        // handle is freed.
        ManagedNativePointerField<AsyncOperation>(ScriptingGCHandleGetTarget(handle)) = nullptr;
        ScriptingGCHandleFree(handle);
    }
    gOperationHandles.clear();
}

void ReleaseCoroutineHandle(ScriptingObjectPtr handle)
{
    Coroutine* coroutine = Coroutine::FromManaged(handle);
    if (coroutine == nullptr)
        return;
    // Emptied before the release, so that a second call for the same handle finds no coroutine and
    // returns.
    ManagedNativePointerField<Coroutine>(handle) = nullptr;
    Coroutine::ReleaseFromManaged(coroutine);
}

std::string Joined(const std::vector<std::string>& steps)
{
    std::string text;
    // The blank goes in only when text already holds something: {Awake, Start} gives "Awake
    // Start", an empty list gives "".
    for (const std::string& step : steps)
        text += (text.empty() ? "" : " ") + step;
    return text;
}

void RegisterTestBindings()
{
    ScriptingAddInternalCall("KyvexTests.LifecycleHooks::Step", SCRIPTING_BINDING(LifecycleHooks_Step));
    ScriptingAddInternalCall("KyvexTests.CoroutineHooks::PendingOperation",
                             SCRIPTING_BINDING(CoroutineHooks_PendingOperation));
    ScriptingAddInternalCall("KyvexTests.CoroutineHooks::QueuedOperation",
                             SCRIPTING_BINDING(CoroutineHooks_QueuedOperation));
    ScriptingAddInternalCall("KyvexTests.CoroutineHooks::ReleaseHandle", SCRIPTING_BINDING(CoroutineHooks_ReleaseHandle));
}
