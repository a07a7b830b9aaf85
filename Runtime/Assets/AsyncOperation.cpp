#include "Runtime/Assets/AsyncOperation.h"

#include "Runtime/Objects/Object.h"

void AsyncOperation::SetCompletionCallback(CompletionCallback callback, Object* behaviour, void* userData,
                                           CompletionCleanup cleanup)
{
    m_CompletionCallback = callback;
    m_CompletionBehaviourID = behaviour ? behaviour->GetInstanceID() : 0;
    m_CompletionUserData = userData;
    m_CompletionCleanup = cleanup;
}
