/*
 * Turns one state or state machine event into script calls. The two Send functions build the
 * argument list and pass it to the dispatch, which looks up the state and layer in the
 * controller's description, walks the range of behaviour indices found there and invokes the
 * matching method on each behaviour that is present and enabled. Nothing is kept between calls:
 * the dispatcher supplies the sender, the Animator and the optional last argument.
 */
#include "Runtime/Animation/Playables/StateMachineBehaviourMessages.h"

#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/ForbidDestroyImmediate.h"
#include "Runtime/Objects/Object.h"

namespace behaviourmessages
{
// The method-cache slot of a message ID; -1 for an unknown ID.
int MethodSlot(SInt32 messageID)
{
    // The seven method slots must follow one another in the order of the message bits: 16 matches
    // at bit 4 and gives kScriptMethodOnStateEnter + 4. A combined ID such as 3 matches no bit and
    // gives -1.
    for (int bit = 0; bit < 7; ++bit)
        if (messageID == (1 << bit))
            return kScriptMethodOnStateEnter + bit;
    return -1;
}

bool OnMainThread()
{
    if (Thread::CurrentThreadIsMainThread())
        return true;
    ErrorString("State machine behaviour messages can only be sent from the main thread");
    return false;
}

ScriptingObjectPtr AnimatorObject(const StateMachineBehaviourDispatcher& dispatcher)
{
    return dispatcher.animator ? ScriptingWrapperFor(dispatcher.animator) : nullptr;
}

int AnimatorInstanceID(const StateMachineBehaviourDispatcher& dispatcher)
{
    return dispatcher.animator ? dispatcher.animator->GetInstanceID() : 0;
}
} // namespace behaviourmessages

bool StateMachineBehaviourSenderCanSend(const StateMachineBehaviourDispatcher& dispatcher)
{
    return dispatcher.sender != nullptr && dispatcher.sender->IsValid();
}

bool DispatchStateMachineBehaviourMessage(const StateMachineBehaviourDispatcher& dispatcher, UInt32 stateID,
                                          SInt32 layerIndex, const ScriptingArguments& arguments, SInt32 messageID,
                                          bool isStateMessage)
{
    if (!behaviourmessages::OnMainThread() || !StateMachineBehaviourSenderCanSend(dispatcher))
        return false;
    const StateMachineBehaviourVectorDescription* description = dispatcher.sender->GetBehaviourDescription();
    if (description == nullptr)
        return false;
    // lower_bound may land on a neighbouring key, such as another layer of the same state, so both
    // fields are compared before the range is used.
    const auto found = description->m_StateMachineBehaviourRanges.lower_bound(StateKey{stateID, layerIndex});
    if (found == description->m_StateMachineBehaviourRanges.end() || found->first.m_StateID != stateID ||
        found->first.m_LayerIndex != layerIndex)
        return false;
    const StateRange range = found->second;
    // The arguments without the optional one: Animator, record and layer for a state, Animator and
    // hash for a state machine. A state method declaring four parameters therefore also gets the
    // controller playable.
    const int plainCount = isStateMessage ? 3 : 2;
    bool anySucceeded = false;
    for (UInt32 i = range.m_StartIndex; i < range.m_StartIndex + range.m_Count; ++i)
    {
        if (!StateMachineBehaviourSenderCanSend(dispatcher))
            break;
        // Re-read every time: a behaviour may have changed the controller.
        const std::vector<int>& behaviours = dispatcher.sender->GetStateMachineBehaviours();
        if (i >= description->m_StateMachineBehaviourIndices.size())
            break;
        // Two steps of indirection: a range starting at 4 with count 2 reads index entries 4 and
        // 5, and each entry is a position in the behaviour list. A bad entry skips one behaviour,
        // whereas running past the index table ends the loop.
        const UInt32 b = description->m_StateMachineBehaviourIndices[i];
        if (b >= behaviours.size())
            continue;
        MonoBehaviour* behaviour = InstanceIDToObjectOfClass<MonoBehaviour>(behaviours[b]);
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
            continue;
        const int slot = behaviourmessages::MethodSlot(messageID);
        if (slot < 0)
        {
            WarningStringObject(FormatString("Unknow Message ID: %x", unsigned(messageID)),
                                behaviourmessages::AnimatorInstanceID(dispatcher));
            continue;
        }
        ScriptingMethodPtr method = behaviour->GetMethod(slot);
        if (method == nullptr)
            continue;
        ScriptingInvocation invocation(method);
        invocation.target = behaviour->GetInstance();
        invocation.contextInstanceID = behaviour->GetInstanceID();
        // Each invocation starts from the caller's list, so the extra argument added for one
        // behaviour is not there for the next.
        invocation.arguments = arguments;
        if (ScriptingMethodGetArgumentCount(method) == plainCount + 1)
            invocation.arguments.AddObject(dispatcher.controllerPlayableObject);
        // Caught per call, so a behaviour that throws does not stop the ones after it.
        ScriptingExceptionPtr exception = nullptr;
        {
            ForbidDestroyImmediate forbid;
            invocation.Invoke(&exception);
        }
        anySucceeded = anySucceeded || exception == nullptr;
    }
    return anySucceeded;
}

bool SendStateMachineBehaviourStateMessage(const StateMachineBehaviourDispatcher& dispatcher,
                                           const AnimatorStateInfo& state, SInt32 layerIndex, SInt32 messageID)
{
    if (!behaviourmessages::OnMainThread())
        return false;
    // AddStruct gets the address of this local, which lives until the dispatch has returned.
    AnimatorStateInfo copy = state;
    ScriptingArguments arguments;
    arguments.AddObject(behaviourmessages::AnimatorObject(dispatcher));
    arguments.AddStruct(&copy);
    arguments.AddInt(layerIndex);
    return DispatchStateMachineBehaviourMessage(dispatcher, UInt32(state.fullPath), layerIndex, arguments, messageID,
                                                true);
}

void SendStateMachineBehaviourStateMachineMessage(const StateMachineBehaviourDispatcher& dispatcher,
                                                  UInt32 fullPathHash, SInt32 layerIndex, SInt32 messageID)
{
    if (!behaviourmessages::OnMainThread())
        return;
    ScriptingArguments arguments;
    arguments.AddObject(behaviourmessages::AnimatorObject(dispatcher));
    // Scripts see the hash as a signed number, so 0xFFFFFFFF arrives as -1, while the lookup keeps
    // the unsigned value.
    arguments.AddInt(SInt32(fullPathHash));
    DispatchStateMachineBehaviourMessage(dispatcher, fullPathHash, layerIndex, arguments, messageID, false);
}
