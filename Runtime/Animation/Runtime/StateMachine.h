#pragma once
// State machine evaluation: once per frame and state machine, decides which
// state is current, starts, advances, interrupts and ends transitions,
// applies the layer's pending state-change request, advances the state
// times (StatePlayables.h), sets the weights of the machine's mixers (input
// 0 the current state, input 1 the next one while a transition runs) and
// marks which state messages are due. It never blends poses: the controller
// playable evaluates the graph afterwards. A settled state (one clip per
// motion set, nothing running or requested) is advanced from the records
// its last full evaluation kept (SettledState), with the same results.
//
// The caller, once per frame: clears the trigger-reset flags; for each state
// machine in order fills the input, points the workspace at the parameter
// constant and the flags and the output at the machine's mixers, calls
// EvaluateStateMachine and stops the whole update when ShouldStopEvaluation
// answers true; after the last machine calls ResetConsumedTriggers, so a
// trigger is seen by every layer of the frame and consumed once.
//
// Threading: one controller's evaluation at a time; script callbacks run
// inside (state machine messages), after which the controller's validity is
// tested before anything else is done.
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/StateMachineRecords.h"

namespace torvane
{
// Destinations at and above this name a selector state.
constexpr UInt32 kSelectorStateBase = 30000;

struct TransitionCheckInput
{
    const ValueArray* values = nullptr;
    float currentTime = 0.0f;   // normalized
    float previousTime = 0.0f;  // normalized
};

struct TransitionCheckResult
{
    bool fired = false;
    float overshoot = 0.0f;  // normalized time past the exit time
};

// True when a message sender is set and reports the controller invalid.
bool ShouldStopEvaluation(const StateMachineInput& input);

// The first state whose full path, path or name ID (in that order per
// state) is `id`; -1 when none.
SInt32 FindStateIndex(const StateMachineConstant& constant, UInt32 id);

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* parameters,
                       const ValueArray* values);
bool AllConditionsTrue(const OffsetPtrArray<OffsetPtr<ConditionConstant>>& conditions,
                       const ValueArrayConstant* parameters, const ValueArray* values);
// Whether the exit time (when the transition has one) was passed between
// the check's two times and every condition holds.
void EvaluateTransition(const TransitionConstant& transition, const ValueArrayConstant* parameters,
                        const TransitionCheckInput& check, TransitionCheckResult& result);

// Marks the triggers (parameters of `parameters`) the conditions test for
// true for reset.
void ConsumeTriggers(const OffsetPtrArray<OffsetPtr<ConditionConstant>>& conditions,
                     const ValueArrayConstant* parameters, const StateMachineWorkspace& workspace);
// Sets to false every bool value whose reset flag is set.
void ResetConsumedTriggers(ValueArray& values, const UInt8* triggerResetFlags);

// Follows selector states from `destination` to a state index; 0 for none,
// for a state or selector index out of range, for a chain longer than the
// selector count (a cycle whose conditions hold), or when the controller
// became invalid.
UInt32 ResolveDestination(UInt32 destination, const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineMemory& memory, const StateMachineWorkspace& workspace);

// The list position limit of ordered interruption for pass origin k (0 the
// any-state list, 1 the current state's, 2 the next state's); -1 for none.
SInt32 GetOrderedInterruptionPass(SInt32 interruptionSource, SInt32 origin);

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
} // namespace torvane
