// Starting and stopping a script component's coroutines; the stepping
// itself is Coroutine's.

#include "Runtime/Downloads/WWW.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"

namespace
{
// Matches pending calls for CancelDelayedCall: userData is the Coroutine a call was queued with.
// The cast holds only for calls queued with a Coroutine, so use this together with
// Coroutine::ContinueCoroutine as the callback filter.
bool IsCoroutineOfEnumerator(void* userData, void* enumerator)
{
    return static_cast<Coroutine*>(userData)->enumerator == enumerator;
}

bool IsCoroutine(void* userData, void* coroutine)
{
    return userData == coroutine;
}
}

// Sets up the native record for an enumerator, runs it and returns it only if something still
// holds it afterwards. The method is optional: it names the coroutine in the failure message and
// is stored in the record.
Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingMethodPtr moveNext = ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorMoveNext);
    ScriptingMethodPtr getCurrent = ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorGetCurrent);
    if (!moveNext || !getCurrent)
    {
        const std::string text = method ? std::string("Coroutine '") + ScriptingMethodGetName(method) + "' couldn't be started!"
                                        : std::string("Coroutine couldn't be started!");
        LogMessage(text.c_str(), 0, "", 0, kLogModeLog, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = new Coroutine;
    coroutine->enumerator = enumerator;
    // The record keeps a plain pointer to the enumerator, so this handle is what keeps the managed
    // object from being collected.
    coroutine->enumeratorHandle = ScriptingGCHandleNew(enumerator);
    coroutine->method = method;
    coroutine->calls = &Coroutine::CallsFor(moveNext, getCurrent);
    coroutine->contextInstanceID = GetInstanceID();
    coroutine->owner = this;
    // Linked before Run, so that script code which stops coroutines while Run executes already
    // finds this one in the list.
    m_Coroutines.push_back(coroutine->node);
    Coroutine::Run(coroutine);
    // The count is read before this function gives up its own reference, as the record may not
    // outlive Release. A count of 1 means that reference was the last, so null is returned; with
    // 2, one holder remains and the pointer stays valid.
    const int references = coroutine->refCount;
    Coroutine::Release(coroutine);
    return references < 2 ? nullptr : coroutine;
}

// Decides by the declared return type, which must be exactly IEnumerator. A method declared to
// return object gives null here, even if the object it returned is an enumerator.
Coroutine* MonoBehaviour::TryStartCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr returned)
{
    ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
    if (!type || ScriptingClassFromType(type) != GetCommonScriptingClasses().iEnumerator)
        return nullptr;
    return CreateCoroutine(returned, method);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (!HasActiveGameObject())
    {
        ErrorStringObject(std::string("Coroutine couldn't be started because the the game object '") + GetName() +
                              "' is inactive!",
                          GetInstanceID());
        return nullptr;
    }
    return Coroutine::Wrap(CreateCoroutine(enumerator, nullptr));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    if (!HasActiveGameObject())
    {
        ErrorStringObject(std::string("Coroutine '") + name + "' couldn't be started because the the game object '" +
                              GetName() + "' is inactive!",
                          GetInstanceID());
        return nullptr;
    }
    // Without a managed instance there is nothing to call the method on, so the lookup is skipped
    // and the error below covers both cases.
    ScriptingMethodPtr method = GetInstance() ? FindMessageMethod(name) : nullptr;
    if (!method)
    {
        ErrorStringObject(std::string("Coroutine '") + name + "' couldn't be started!", GetInstanceID());
        return nullptr;
    }
    return Coroutine::Wrap(InvokeMethodOrCoroutineChecked(method, argument));
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (!enumerator)
        return;
    // Cancelled before Stop, because the predicate reads the enumerator out of the Coroutine,
    // which must still exist at that point.
    GetDelayedCallManager().CancelDelayedCall(GetInstanceID(), Coroutine::ContinueCoroutine, IsCoroutineOfEnumerator,
                                              enumerator);
    for (auto* node = m_Coroutines.front(); node && node != m_Coroutines.end(); node = node->GetNext())
    {
        if (node->GetData()->enumerator == enumerator)
        {
            // Only the first match is stopped. Returning at once also means the loop never steps
            // on from a node that Stop may have unlinked.
            Coroutine::Stop(node->GetData());
            return;
        }
    }
}

void MonoBehaviour::StopCoroutine(Coroutine* coroutine)
{
    if (!coroutine)
        return;
    GetDelayedCallManager().CancelDelayedCall(GetInstanceID(), Coroutine::ContinueCoroutine, IsCoroutine, coroutine);
    Coroutine::Stop(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.empty())
        return;
    // Continuations, and the polls of the downloads they wait for.
    GetDelayedCallManager().CancelDelayedCalls(GetInstanceID(), Coroutine::ContinueCoroutine, WWW::DoneWaitPoll());
    // Takes the front anew each time instead of walking the nodes; the loop ends because Stop
    // removes the coroutine from the list.
    while (!m_Coroutines.empty())
        Coroutine::Stop(m_Coroutines.front()->GetData());
}
