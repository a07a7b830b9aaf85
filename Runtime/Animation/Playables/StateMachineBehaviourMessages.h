#pragma once
// Delivery of state and state machine events to the StateMachineBehaviour
// scripts of a controller: the behaviours registered for the state (or
// state machine) of a layer receive "OnStateEnter" ... "OnStateMachineExit"
// with the Animator, the state's record (or the state machine's full path
// hash) and the layer, plus the controller playable when the method takes
// one more parameter.
//
// While a behaviour runs, immediate destruction is forbidden, so a script
// that changes the controller or disables the Animator only schedules the
// clean-up and no behaviour is freed under a running method. The sender is
// asked before every delivery whether it can still send.
//
// Threading: main thread only; a call from any other thread is refused
// with an error and runs nothing.
#include <vector>

#include "Runtime/Serialize/SerializeTypes.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

class Object;
struct AnimatorStateInfo;
class ScriptingArguments;
struct StateMachineBehaviourVectorDescription;

// Message IDs: one bit each.
enum StateMachineBehaviourMessage : SInt32
{
    kOnStateEnter = 1,
    kOnStateExit = 2,
    kOnStateUpdate = 4,
    kOnStateMove = 8,
    kOnStateIK = 16,
    kOnStateMachineEnter = 32,
    kOnStateMachineExit = 64,
};

// What the dispatcher needs of the controller playable.
class IStateMachineBehaviourSender
{
public:
    virtual bool IsValid() const = 0;  // whether messages can still be sent
    virtual bool HasStateMachineBehaviours() const = 0;
    // Instance IDs, one per behaviour of the controller, in its order.
    virtual const std::vector<int>& GetStateMachineBehaviours() const = 0;
    // Null without a controller.
    virtual const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

struct StateMachineBehaviourDispatcher
{
    Object* animator = nullptr;                          // context of warnings; its script object is argument 1
    ScriptingObjectPtr controllerPlayableObject = nullptr;  // the optional last argument
    IStateMachineBehaviourSender* sender = nullptr;
};

bool SendStateMachineBehaviourStateMessage(const StateMachineBehaviourDispatcher& dispatcher,
                                           const AnimatorStateInfo& state, SInt32 layerIndex, SInt32 messageID);
void SendStateMachineBehaviourStateMachineMessage(const StateMachineBehaviourDispatcher& dispatcher,
                                                  UInt32 fullPathHash, SInt32 layerIndex, SInt32 messageID);
// True when at least one behaviour method ran without an exception.
bool DispatchStateMachineBehaviourMessage(const StateMachineBehaviourDispatcher& dispatcher, UInt32 stateID,
                                          SInt32 layerIndex, const ScriptingArguments& arguments, SInt32 messageID,
                                          bool isStateMessage);
bool StateMachineBehaviourSenderCanSend(const StateMachineBehaviourDispatcher& dispatcher);
