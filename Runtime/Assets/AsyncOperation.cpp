/*
 * Holds a single completion callback for a waiter and spends it once, by running it or by
 * cancelling it.
 */
#include "Runtime/Assets/AsyncOperation.h"

#include "Runtime/Objects/Object.h"

void AsyncOperation::SetCoroutineCallback(CompletionCallback completion, int behaviourInstanceID, void* userData,
                                          CleanupCallback cleanup)
{
    m_Completion = completion;
    m_BehaviourInstanceID = behaviourInstanceID;
    m_UserData = userData;
    m_Cleanup = cleanup;
}

void AsyncOperation::InvokeCompletion()
{
    if (!m_Completion)
        return;
    if (Object* behaviour = FindLoadedObject(m_BehaviourInstanceID))
        m_Completion(behaviour, m_UserData);
    if (m_Cleanup)
        m_Cleanup(m_UserData);
    // Clearing the pointer marks the callback as spent: a later invoke or cancel returns early, so
    // the clean-up does not run twice.
    m_Completion = nullptr;
}

void AsyncOperation::CancelCompletionCallback()
{
    if (!m_Completion)
        return;
    if (m_Cleanup)
        m_Cleanup(m_UserData);
    m_Completion = nullptr;
}
