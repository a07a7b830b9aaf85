/*
 * Runs a state machine for one call: it advances the current state, looks for a transition to
 * start, then advances the next state and blends the two. StateMachineMemory carries indices,
 * times and progress between calls, while CallState passes facts between the steps of one call.
 * Each motion set has a mixer with the current state on input 0 and the next on input 1. A
 * finished transition only marks the swap; a later call moves the playables. Messages can make the
 * controller invalid, so ShouldStopEvaluation is asked again after steps that send them.
 */
#include "Runtime/Animation/Runtime/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Animation/Runtime/StatePlayables.h"
#include "Runtime/Foundation/Logging/Log.h"

namespace torvane
{
namespace
{
// Stands for no running transition, for a transition without a source state, and for no
// destination. Being the highest UInt32, it also fails the range checks on state indices.
constexpr UInt32 kNone = 0xFFFFFFFFu;

// Names where a pass takes its transitions from. The last two differ only in which state index the
// caller supplies; ListOf treats them alike.
enum TransitionList
{
    kAnyStateList,
    kCurrentStateList,
    kNextStateList,
};

// Lists examined per pass, by interruption source of the running transition.
constexpr SInt32 kPassCount[] = {0, 2, 2, 3, 3};
// Entries past a row's pass count only fill the row and are not read. Source 3, for example, runs
// three passes: any state, current state, next state.
constexpr TransitionList kPassList[5][3] = {
    {kAnyStateList, kAnyStateList, kAnyStateList},
    {kAnyStateList, kCurrentStateList, kAnyStateList},
    {kAnyStateList, kNextStateList, kAnyStateList},
    {kAnyStateList, kCurrentStateList, kNextStateList},
    {kAnyStateList, kNextStateList, kCurrentStateList},
};

// The pointer leads into the parameter constant itself; null means that no parameter has this ID.
const ValueConstant* FindParameter(const ValueArrayConstant* parameters, UInt32 id)
{
    const SInt32 found = FindValueIndex(parameters, id);
    return found < 0 ? nullptr : &parameters->m_ValueArray[UInt32(found)];
}

// Truncates toward zero, so the sign stays: 2.75 gives 0.75 and -0.25 gives -0.25.
float Fraction(float time)
{
    return time - std::trunc(time);
}

// The any-state list ignores the state index. For the others an index outside the machine, kNone
// included, gives null, which callers treat as an empty list.
const OffsetPtrArray<OffsetPtr<TransitionConstant>>* ListOf(TransitionList list, const StateMachineConstant& constant,
                                                              UInt32 stateIndex)
{
    if (list == kAnyStateList)
        return &constant.m_AnyStateTransitionConstantArray;
    if (stateIndex >= constant.m_StateConstantArray.size())
        return nullptr;
    return &constant.m_StateConstantArray[stateIndex]->m_TransitionConstantArray;
}

// Null when nothing runs or when the transition came from a request, which has no constant. An
// index with no source state belongs to the any-state list; otherwise it counts within the source
// state's own list, whether that state was current or next when the transition began.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex == kNone)
        return nullptr;
    const auto* list = memory.m_TransitionSourceStateIndex == kNone
                           ? &constant.m_AnyStateTransitionConstantArray
                           : ListOf(kCurrentStateList, constant, memory.m_TransitionSourceStateIndex);
    if (list == nullptr || memory.m_TransitionIndex >= list->size())
        return nullptr;
    return (*list)[memory.m_TransitionIndex].Get();
}

UInt32 GetTransitionCount(const OffsetPtrArray<OffsetPtr<TransitionConstant>>* list)
{
    return list ? list->size() : 0;
}

// Falls back to state 0, so the caller must have made sure that the machine has at least one
// state.
UInt32 ValidStateIndex(UInt32 index, const StateMachineConstant& constant, const char* what)
{
    if (index < constant.m_StateConstantArray.size())
        return index;
    ErrorString(std::string("State machine ") + what + " " + std::to_string(index) +
                " is not a state of the machine; state 0 is used.");
    return 0;
}

// Facts that the steps of a single call share. The time before the current state advanced has to
// be saved early, as the memory keeps only the latest one. The overshoot is in loops of the source
// state, the effective step in time scaled by the speed.
struct CallState
{
    bool wasInTransition = false;
    bool requestApplied = false;
    bool fired = false;
    float overshoot = 0.0f;
    float oldSourceTime = 0.0f;
    float effectiveStep = 0.0f;
};

// Starts the transition at `position` of a list; false when the controller
// became invalid.
bool StartTransition(const TransitionConstant& transition, UInt32 position, UInt32 sourceIndex,
                     const TransitionCheckInput& check, const TransitionCheckResult& result,
                     const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                     StateMachineMemory& memory, const StateMachineWorkspace& workspace)
{
    // Only flags the triggers; their values stay set, so selector conditions checked by
    // ResolveDestination below can still read them as true.
    ConsumeTriggers(transition.m_ConditionConstantArray, input.valueConstant, workspace);
    // Must come before the next line sets the flag, or each transition would count as an
    // interruption.
    memory.m_InInterruptedTransition = memory.m_InTransition;
    memory.m_InTransition = true;
    // The base value has to be in place before ResolveDestination, which adds 2 for an entry
    // selector and 4 for an exit one. A path through an exit and then an entry selector ends with
    // 1 | 4 | 2 = 7.
    memory.m_TransitionType = 1;
    memory.m_NextStateIndex = ResolveDestination(transition.m_DestinationState, constant, input, memory, workspace);
    // Resolving can send messages, and a handler may have made the controller invalid; the
    // transition's details are then not written.
    if (ShouldStopEvaluation(input))
        return false;
    memory.m_TransitionIndex = position;
    memory.m_TransitionSourceStateIndex = sourceIndex;
    memory.m_TransitionDuration = transition.m_TransitionDuration;
    memory.m_TransitionOffset = transition.m_TransitionOffset;
    memory.m_TransitionTime = 0.0f;
    memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : check.currentTime;
    memory.m_ActiveGotoState = true;
    memory.m_FixedTransition = transition.m_HasFixedDuration;
    // ID 0 means no request to ApplyRequest, so a request that was still waiting is dropped once a
    // listed transition starts.
    if (GotoStateRequest* request = input.gotoRequest)
    {
        request->stateID = 0;
        request->normalizedTime = memory.m_TransitionOffset;
        // Turns the overshoot from loops into time: 0.05 of a state lasting 2 gives 0.1. An
        // infinite duration is handled apart because zero times infinity is not a number.
        request->timeOffset =
            std::isinf(memory.m_CurrentStateDuration) ? 0.0f : result.overshoot * memory.m_CurrentStateDuration;
    }
    output.nextStateMessages = kStateMessageEnter;
    return true;
}

// Starts the first transition in the list that fires, so order is priority. True means one was
// started; otherwise `result.fired` is cleared as well, since the caller reads that flag and not
// the return value.
bool EvaluateTransitionList(const OffsetPtrArray<OffsetPtr<TransitionConstant>>& list, UInt32 count,
                            const TransitionCheckInput& check, TransitionCheckResult& result,
                            const StateMachineConstant& constant, const StateMachineInput& input,
                            StateMachineOutput& output, StateMachineMemory& memory,
                            const StateMachineWorkspace& workspace, UInt32 sourceIndex)
{
    for (UInt32 i = 0; i < std::min(count, list.size()); ++i)
    {
        const TransitionConstant& transition = *list[i];
        EvaluateTransition(transition, input.valueConstant, check, result);
        if (!result.fired)
            continue;
        // A transition back into the current state is passed over if it forbids that, and later
        // entries still get their turn. The test applies only while no transition is running.
        if (!transition.m_CanTransitionToSelf && !memory.m_InTransition &&
            transition.m_DestinationState == memory.m_CurrentStateIndex)
        {
            result.fired = false;
            continue;
        }
        if (!StartTransition(transition, i, sourceIndex, check, result, constant, input, output, memory, workspace))
        {
            // The controller became invalid during the start, so the caller must not take this
            // transition as running.
            result.fired = false;
            return false;
        }
        return true;
    }
    result.fired = false;
    return false;
}

// Replaces the interrupted blend on input 0 of every mixer by a pose
// playable that holds what the layer last produced.
void FreezeSource(const StateMachineInput& input, StateMachineOutput& output, const StateMachineMemory& memory)
{
    StatePlayableGraph& graph = *input.graph;
    for (UInt32 i = 0; i < memory.m_MotionSetAutoWeightArray.size(); ++i)
    {
        PlayableHandle mixer = output.stateMixers[i];
        if (PlayableHandle old = graph.GetInput(mixer, 0))
        {
            // Detached first, so that the mixer no longer refers to the tree when it is destroyed.
            graph.Disconnect(mixer, 0);
            graph.DestroyTree(old, *input.allocator);
        }
        graph.Connect(graph.CreateCapturePose(*input.allocator), mixer, 0);
    }
}

// Turns a pending request into a transition that has no constant behind it. It needs both the
// memory's flag and a nonzero state ID, and clears the flag on success so that the same request is
// not applied again on the next call.
void ApplyRequest(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                  StateMachineMemory& memory, CallState& call)
{
    GotoStateRequest* request = input.gotoRequest;
    if (!memory.m_ActiveGotoState || request == nullptr || request->stateID == 0)
        return;
    const SInt32 found = FindStateIndex(constant, request->stateID);
    if (found < 0)
        return;  // stays pending until a later request replaces it
    memory.m_ActiveGotoState = false;
    // With both set to none, GetActiveTransition returns null and no listed transition passes for
    // the running one.
    memory.m_TransitionSourceStateIndex = kNone;
    memory.m_TransitionIndex = kNone;
    memory.m_NextStateIndex = UInt32(found);
    memory.m_InTransition = true;
    // Keeps the transition passes from running until EndTransition clears it, so listed
    // transitions cannot interrupt this one.
    memory.m_InDynamicTransition = true;
    // A request without a time (minus infinity from a plain play call, or
    // not a number) starts the state from its beginning.
    const float normalizedTime = std::isfinite(request->normalizedTime) ? request->normalizedTime : 0.0f;
    const float transitionTime = std::isfinite(request->transitionTime) ? request->transitionTime : 0.0f;
    memory.m_TransitionDuration = request->transitionDuration;
    memory.m_TransitionOffset = normalizedTime;
    memory.m_TransitionTime = transitionTime;
    memory.m_FixedTransition = request->fixedDuration;
    // The state starts at its offset plus the progress already asked for: 0.5 and 0.1 start it at
    // 0.6.
    memory.m_NextStatePreviousTime = normalizedTime + transitionTime;
    memory.m_InInterruptedTransition = call.wasInTransition;
    output.interrupted = call.wasInTransition;
    output.nextStateMessages = kStateMessageEnter;
    call.requestApplied = true;
}

// Step through the transition lists; false when the controller became
// invalid.
bool RunTransitionPasses(const StateMachineConstant& constant, const StateMachineInput& input,
                         StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                         const TransitionConstant* active, CallState& call)
{
    // Without a running listed transition there are two passes: any state, then the current state.
    SInt32 passes = 2;
    SInt32 source = 0;
    if (active != nullptr)
    {
        source = active->m_InterruptionSource;
        // An unknown interruption source gets no passes, which also keeps it from being used as a
        // row of kPassList.
        passes = source >= 0 && source < 5 ? kPassCount[source] : 0;
    }
    // Where the running transition came from: 0 for the any-state list, 1 for the current state, 2
    // for another state, as after an interruption out of the then next state.
    const SInt32 origin = memory.m_TransitionSourceStateIndex == kNone                       ? 0
                          : memory.m_TransitionSourceStateIndex == memory.m_CurrentStateIndex ? 1
                                                                                               : 2;
    // A result of -1 becomes the highest UInt32, so the comparisons below never reach it and no
    // pass is cut.
    const UInt32 limitPass = UInt32(GetOrderedInterruptionPass(source, origin));
    const bool ordered = call.wasInTransition && active != nullptr && active->m_OrderedInterruption;
    for (SInt32 i = 0; i < passes && !call.fired && !memory.m_InDynamicTransition; ++i)
    {
        const TransitionList which = active ? kPassList[source][i] : (i == 0 ? kAnyStateList : kCurrentStateList);
        TransitionCheckInput check;
        check.values = input.values;
        UInt32 sourceIndex = kNone;
        if (which == kNextStateList)
        {
            // The next state has not advanced yet in this call, so its time is the one the last
            // call left. The start of that step is worked out backwards: at 0.4, with a step of
            // 0.1 and a duration of 2, it is 0.35.
            check.currentTime = memory.m_NextStatePreviousTime;
            check.previousTime = check.currentTime - call.effectiveStep / memory.m_NextStateDuration;
            sourceIndex = memory.m_NextStateIndex;
        }
        else
        {
            // The current side has already been dealt with, so the window runs from the time saved
            // at the start of the call to the time now in memory.
            check.currentTime = memory.m_CurrentStatePreviousTime;
            check.previousTime = call.oldSourceTime;
            // For the any-state list the index stays kNone, which StartTransition stores and
            // GetActiveTransition later reads as "any state".
            if (which == kCurrentStateList)
                sourceIndex = memory.m_CurrentStateIndex;
        }
        const auto* list = ListOf(which, constant, sourceIndex);
        UInt32 count = GetTransitionCount(list);
        if (ordered)
        {
            // With ordered interruption only transitions ahead of the running one may replace it.
            // Lists after its own are skipped, and its own list is cut just before it: if entry 2
            // is running, entries 0 and 1 are tried. With origin 2 there is no cut, because the
            // index counts in its source state's list, which need not be the next state's.
            if (UInt32(i) > limitPass)
                count = 0;
            else if (UInt32(i) == limitPass && origin != 2)
                count = std::min(count, memory.m_TransitionIndex);
        }
        if (list == nullptr || count == 0)
            continue;
        TransitionCheckResult result;
        EvaluateTransitionList(*list, count, check, result, constant, input, output, memory, workspace, sourceIndex);
        if (ShouldStopEvaluation(input))
            return false;
        call.fired = result.fired;
        // Only a transition that fired carries its overshoot: an exit time
        // passed under a failing condition adds nothing to the progress of
        // the running transition.
        call.overshoot = result.fired ? result.overshoot : 0.0f;
        output.interrupted = call.fired && call.wasInTransition;
        // Input 0 still holds the blend that was cut short. Input 1 is rebuilt by
        // EvaluateStateMachine once a transition has fired.
        if (output.interrupted && memory.m_MotionSetAutoWeightArray.size() > 0)
            FreezeSource(input, output, memory);
    }
    return true;
}

// Splits the transition weight between the mixer's inputs and the machine's own weight. When both
// sides have weighted inputs at 0.25, the inputs get 0.75 and 0.25. When only the next side has
// them, input 1 gets 1 and the machine's weight becomes 0.25, so an empty side is not blended in;
// with only the current side it is input 0 at 1 and a weight of 0.75.
void SetMixerWeights(const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                     float transitionWeight)
{
    StatePlayableGraph& graph = *input.graph;
    for (UInt32 i = 0; i < memory.m_MotionSetAutoWeightArray.size(); ++i)
    {
        const bool current = CountWeightedInputs(output, memory, i, kCurrentSide, graph) > 0;
        const bool next = CountWeightedInputs(output, memory, i, kNextSide, graph) > 0;
        float s = transitionWeight;
        if (next && !current)
        {
            s = 1.0f;
            // The machine's contribution fades in with the transition.
            memory.m_MotionSetAutoWeightArray[i] = transitionWeight;
        }
        else if (current && !next)
        {
            s = 0.0f;
            // ... or fades out.
            memory.m_MotionSetAutoWeightArray[i] = 1.0f - transitionWeight;
        }
        graph.SetInputWeight(output.stateMixers[i], 0, 1.0f - s);
        graph.SetInputWeight(output.stateMixers[i], 1, s);
    }
}

// Makes the next state the current one. The exit fields and the exit message come first, as they
// need the old state's index, duration and playables; copying the next state's values earlier
// would lose the first two.
void EndTransition(StateMachineOutput& output, StateMachineMemory& memory, const StateMachineInput& input)
{
    memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
    memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
    output.currentStateMessages = kStateMessageExit;
    BroadcastStateMessage(kStateMessageExit, memory, output, kCurrentSide, *input.graph);
    memory.m_InTransition = false;
    memory.m_InInterruptedTransition = false;
    memory.m_InDynamicTransition = false;
    memory.m_TransitionTime = 0.0f;
    memory.m_TransitionOffset = 0.0f;
    memory.m_TransitionIndex = kNone;
    memory.m_TransitionSourceStateIndex = kNone;
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
    // The playables stay on their inputs, so this call's output still uses the weights just set;
    // EvaluateCurrentState moves them when it next runs.
    output.swapPending = true;
}

// The current side's part of a frame, walking the graph: clears the
// frame's state messages, moves the next state's playables in after a
// finished transition, builds missing ones and advances the current state;
// false when the machine has no motion set (nothing else to do).
bool EvaluateCurrentState(const StateMachineConstant& constant, const StateConstant& current,
                          const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                          const StateMachineWorkspace& workspace)
{
    StatePlayableGraph& graph = *input.graph;
    const UInt32 motionSets = memory.m_MotionSetAutoWeightArray.size();
    BroadcastStateMessage(kStateMessagesUnset, memory, output, kCurrentSide, graph);
    BroadcastStateMessage(kStateMessagesUnset, memory, output, kNextSide, graph);
    // Has to run before input 0 is inspected and advanced, or the state that was left would be
    // advanced in place of the new one.
    if (output.swapPending)
        PromoteNextStatePlayables(output, memory, input);
    // The caller ends the whole evaluation on false, so without motion sets neither requests nor
    // transitions are looked at.
    if (motionSets == 0)
    {
        output.settled.clipCount = 0;
        return false;
    }
    if (graph.GetInputCount(output.stateMixers[0]) == 0 || graph.GetInput(output.stateMixers[0], 0) == nullptr)
        BuildStatePlayables(constant, input, output, memory, kCurrentSide);
    // Undoes the weight that a transition left on input 0; SetMixerWeights sets it again later in
    // the call if one is running.
    for (UInt32 i = 0; i < motionSets; ++i)
        graph.SetInputWeight(output.stateMixers[i], 0, 1.0f);

    const StateGraph currentGraph{&output.currentStateMessages, &output};
    // After an interruption the blend's source is no longer a state that plays on, so the current
    // state's time is not advanced here.
    if (!memory.m_InInterruptedTransition)
        EvaluateState(input.valueConstant, current, input, memory, currentGraph, *workspace.blendTrees,
                      kCurrentSide, false);
    output.ikOnFeet = current.m_IKOnFeet;
    // A motion set with nothing weighted on the current side contributes nothing, unless
    // SetMixerWeights raises it for the next state.
    for (UInt32 i = 0; i < motionSets; ++i)
        memory.m_MotionSetAutoWeightArray[i] = CountWeightedInputs(output, memory, i, kCurrentSide, graph) > 0 ? 1.0f : 0.0f;
    CaptureSettledState(constant, input, output, memory, *workspace.blendTrees);
    return true;
}
} // namespace

// Without a message sender the controller counts as valid. Ask again after anything that sends
// messages, as a handler can change the answer.
bool ShouldStopEvaluation(const StateMachineInput& input)
{
    return input.messageSender != nullptr && !input.messageSender->IsControllerValid();
}

// Matches the full path, path or name ID. The states are tried in order, so if several share a
// name ID the first one is found.
SInt32 FindStateIndex(const StateMachineConstant& constant, UInt32 id)
{
    for (UInt32 i = 0; i < constant.m_StateConstantArray.size(); ++i)
    {
        const StateConstant& state = *constant.m_StateConstantArray[i];
        if (state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id)
            return SInt32(i);
    }
    return -1;
}

// Modes 1 and 2 test a bool or trigger for true and false; 3 and 4 are strictly greater and
// strictly less; 6 and 7 are equal and not equal. Missing values, an unknown parameter, an index
// past the values or a type that does not suit the mode all give false, so a broken condition
// blocks its transition.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* parameters,
                       const ValueArray* values)
{
    const UInt32 mode = condition.m_ConditionMode;
    if (mode == 0 || mode == 5 || mode > 7 || values == nullptr)
        return false;
    const ValueConstant* parameter = FindParameter(parameters, condition.m_EventID);
    if (parameter == nullptr)
        return false;
    const UInt32 type = parameter->m_Type;
    const UInt32 index = parameter->m_Index;
    if (mode == 1 || mode == 2)
    {
        if ((type != kBoolType && type != kTriggerType) || index >= values->m_BoolValues.size())
            return false;
        return values->m_BoolValues[index] == (mode == 1);
    }
    float value;
    // Integers may use all four comparisons, floats only greater and less. An integer 3 against a
    // threshold of 3 passes mode 6, while a float parameter in that mode is refused.
    if (type == kInt32Type && index < values->m_IntValues.size())
        value = float(values->m_IntValues[index]);
    else if (type == kFloatType && (mode == 3 || mode == 4) && index < values->m_FloatValues.size())
        value = values->m_FloatValues[index];
    else
        return false;
    switch (mode)
    {
    case 3:
        return value > condition.m_EventThreshold;
    case 4:
        return value < condition.m_EventThreshold;
    case 6:
        return value == condition.m_EventThreshold;
    default:
        return value != condition.m_EventThreshold;
    }
}

// Stops at the first failure. An empty list is true, so a selector transition without conditions
// can serve as the default.
bool AllConditionsTrue(const OffsetPtrArray<OffsetPtr<ConditionConstant>>& conditions,
                       const ValueArrayConstant* parameters, const ValueArray* values)
{
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
        if (!EvaluateCondition(*condition, parameters, values))
            return false;
    return true;
}

// Needs the exit time, if there is one, to be passed in this step and all conditions to hold. An
// exit time alone is enough, but a transition with neither exit time nor conditions never fires.
void EvaluateTransition(const TransitionConstant& transition, const ValueArrayConstant* parameters,
                        const TransitionCheckInput& check, TransitionCheckResult& result)
{
    result.fired = transition.m_ConditionConstantArray.size() > 0;
    result.overshoot = 0.0f;
    if (transition.m_HasExitTime)
    {
        result.fired = false;
        const float e = transition.m_ExitTime, p = check.previousTime, c = check.currentTime;
        bool passed = false;
        if (e > 1.0f)
        {
            // An exit time above 1 is compared with the unwrapped time and so is passed once: 2.5
            // lies between 2.4 and 2.6, with an overshoot of about 0.1. The start is excluded and
            // the end included, so a time that falls between two calls counts once.
            passed = p < e && e <= c;
            if (passed)
                result.overshoot = c - e;
        }
        else
        {
            // Up to 1 the exit time recurs in each loop, so only fractions count. From 1.9 to 2.15
            // they are 0.9 and 0.15, which means a wrap: the windows are -0.1 to 0.15 and 0.9 to
            // 1.15. An exit time of 0.1 is met in the first with overshoot 0.05, one of 0.95 in
            // the second with overshoot 0.2.
            const float fp = Fraction(p), fc = Fraction(c);
            const bool looped = fp > fc;
            const float fpLow = looped ? fp - 1.0f : fp;
            const float fcHigh = looped ? fc + 1.0f : fc;
            if (fpLow < e && e <= fc)
            {
                passed = true;
                result.overshoot = fc - e;
            }
            else if (fp < e && e <= fcHigh)
            {
                passed = true;
                result.overshoot = fcHigh - e;
            }
        }
        if (!passed)
            return;
        result.fired = true;
    }
    else if (transition.m_ConditionConstantArray.size() == 0)
        return;
    for (const OffsetPtr<ConditionConstant>& condition : transition.m_ConditionConstantArray)
    {
        result.fired = EvaluateCondition(*condition, parameters, check.values);
        if (!result.fired)
            return;
    }
}

// Marks triggers for a later reset by ResetConsumedTriggers without touching their values. Only
// mode 1 consumes; a condition that wants the trigger unset does not. The flags are indexed like
// the bool values and need an entry for each.
void ConsumeTriggers(const OffsetPtrArray<OffsetPtr<ConditionConstant>>& conditions,
                     const ValueArrayConstant* parameters, const StateMachineWorkspace& workspace)
{
    if (workspace.triggerResetFlags == nullptr)
        return;
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        if (condition->m_ConditionMode != 1)
            continue;
        const ValueConstant* parameter = FindParameter(parameters, condition->m_EventID);
        if (parameter != nullptr && parameter->m_Type == kTriggerType)
            workspace.triggerResetFlags[parameter->m_Index] = 1;
    }
}

// Run it after the evaluations that share these flags, since conditions read the values directly.
// The flags themselves are not cleared here.
void ResetConsumedTriggers(ValueArray& values, const UInt8* triggerResetFlags)
{
    for (UInt32 i = 0; i < values.m_BoolValues.size(); ++i)
        if (triggerResetFlags[i] != 0)
            values.m_BoolValues[i] = false;
}

// Follows selectors until a real state is reached. At each one the first transition whose
// conditions all hold gives the next destination; if none does, state 0 is used. The 0 returned
// for an invalid controller is no result, so callers must ask ShouldStopEvaluation again.
UInt32 ResolveDestination(UInt32 destination, const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineMemory& memory, const StateMachineWorkspace& workspace)
{
    const UInt32 selectors = constant.m_SelectorStateConstantArray.size();
    for (UInt32 hops = 0;; ++hops)
    {
        // kNone is tested first, because as the highest value it would otherwise be taken for a
        // selector.
        if (ShouldStopEvaluation(input) || destination == kNone)
            return 0;
        if (destination < kSelectorStateBase)
            return ValidStateIndex(destination, constant, "destination");
        const UInt32 selectorIndex = destination - kSelectorStateBase;
        if (selectorIndex >= selectors)
        {
            ErrorString("State machine selector " + std::to_string(selectorIndex) +
                        " does not exist; state 0 is used.");
            return 0;
        }
        // A path without a repeat visits each selector at most once. With 2 selectors, needing a
        // third one means that the path goes in a circle.
        if (hops >= selectors)
        {
            ErrorString("State machine selectors lead round in a cycle; state 0 is used.");
            return 0;
        }
        const SelectorStateConstant& selector = *constant.m_SelectorStateConstantArray[selectorIndex];
        memory.m_TransitionType |= selector.m_IsEntry ? 2u : 4u;
        if (input.messageSender != nullptr)
        {
            input.messageSender->SendStateMachineMessage(
                selector.m_FullPathID, input.layerIndex,
                selector.m_IsEntry ? kStateMachineMessageEnter : kStateMachineMessageExit);
            if (ShouldStopEvaluation(input))
                return 0;
        }
        const SelectorTransitionConstant* chosen = nullptr;
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector.m_TransitionConstantArray)
            if (AllConditionsTrue(transition->m_ConditionConstantArray, input.valueConstant, input.values))
            {
                chosen = transition.Get();
                break;
            }
        if (chosen == nullptr)
            return 0;
        ConsumeTriggers(chosen->m_ConditionConstantArray, input.valueConstant, workspace);
        destination = chosen->m_Destination;
    }
}

// Gives the pass of kPassList that examines the running transition's own list, or -1 if there is
// none; the two tables must be kept in step. For source 4 the next state's list is pass 1 and the
// current state's is pass 2.
SInt32 GetOrderedInterruptionPass(SInt32 interruptionSource, SInt32 origin)
{
    if (origin == 0)
        return 0;
    switch (interruptionSource)
    {
    case 1:
        return origin == 1 ? 1 : -1;
    case 2:
        return origin == 2 ? 1 : -1;
    case 3:
        return origin;  // 1 for the current state's list, 2 for the next's
    case 4:
        return origin == 2 ? 1 : 2;
    default:
        return -1;
    }
}

// The order is current side, request, transition passes, next side, weights, end of transition.
// Each step reads what the earlier ones left in memory. A machine without states only sets its
// weights to 0.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    output.interrupted = false;
    const UInt32 motionSets = memory.m_MotionSetAutoWeightArray.size();
    if (constant.m_StateConstantArray.size() == 0)
    {
        for (UInt32 i = 0; i < motionSets; ++i)
            memory.m_MotionSetAutoWeightArray[i] = 0.0f;
        return;
    }
    StatePlayableGraph& graph = *input.graph;
    // Indices restored from stored memory are checked before use.
    memory.m_CurrentStateIndex = ValidStateIndex(memory.m_CurrentStateIndex, constant, "current state");
    if (memory.m_InTransition)
        memory.m_NextStateIndex = ValidStateIndex(memory.m_NextStateIndex, constant, "next state");
    CallState call;
    call.wasInTransition = memory.m_InTransition;
    output.currentStateMessages = kStateMessagesUnset;
    output.nextStateMessages = kStateMessagesUnset;
    call.effectiveStep = input.deltaTime * input.speed;
    // Saved before the current side runs, because it is the start of the window in which exit
    // times are looked for.
    call.oldSourceTime = memory.m_CurrentStatePreviousTime;
    const StateConstant& current = *constant.m_StateConstantArray[memory.m_CurrentStateIndex];
    if (EvaluateSettledState(current, input, memory, output))
    {
        // Without a transition to look at, no request and none running,
        // the transition passes would find nothing.
        if (output.settled.transitionFree && memory.m_TransitionIndex == kNone)
            return;
    }
    else if (!EvaluateCurrentState(constant, current, input, output, memory, workspace))
        return;

    // A request comes before the listed transitions, and when it is applied the passes are skipped
    // for this call.
    ApplyRequest(constant, input, output, memory, call);
    // Fetched after ApplyRequest, which clears the index, and before the passes, where
    // StartTransition overwrites it.
    const TransitionConstant* active = GetActiveTransition(constant, memory);
    if (!call.requestApplied && !memory.m_InDynamicTransition &&
        !RunTransitionPasses(constant, input, output, memory, workspace, active, call))
        return;
    if (!memory.m_InTransition)
        return;

    PlayableHandle firstMixer = output.stateMixers[0];
    // A transition that began in this call replaces what input 1 holds; one that is already
    // running is built only if its playables are missing.
    if (call.fired || call.requestApplied || graph.GetInputCount(firstMixer) < 2 || graph.GetInput(firstMixer, 1) == nullptr)
    {
        BuildStatePlayables(constant, input, output, memory, kNextSide);
        BroadcastStateMessage(kStateMessageEnter, memory, output, kNextSide, graph);
    }
    const bool fixed = memory.m_FixedTransition || (active != nullptr && active->m_HasFixedDuration);
    const float currentDuration = memory.m_CurrentStateDuration;
    // Progress is measured in time for a fixed duration, otherwise in loops of the current state.
    // With a step of 0.1, a state lasting 2 and a transition duration of 0.25, a fixed transition
    // gains 0.4 and a relative one 0.05 / 0.25 = 0.2. A transition that has just fired gains only
    // its overshoot, as if it had begun exactly at the exit time.
    const float sourceStep =
        call.fired ? 0.0f : call.effectiveStep / (fixed ? 1.0f : (currentDuration == 0.0f ? 1.0f : currentDuration));
    const float overshootTerm = call.overshoot * (fixed ? (std::isinf(currentDuration) ? 0.0f : currentDuration) : 1.0f);
    // A transition of zero length finishes in this call, and the division is avoided.
    if (memory.m_TransitionDuration == 0.0f)
        memory.m_TransitionTime += 1.0f;
    else
        memory.m_TransitionTime += (sourceStep + overshootTerm) / memory.m_TransitionDuration;
    // Only the weight is clamped; the stored progress may go past 1, which the end test below
    // accepts.
    const float w = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);

    const StateConstant& next = *constant.m_StateConstantArray[memory.m_NextStateIndex];
    const StateGraph nextGraph{&output.nextStateMessages, &output};
    EvaluateState(input.valueConstant, next, input, memory, nextGraph, *workspace.blendTrees, kNextSide,
                  call.requestApplied);
    output.ikOnFeet = output.ikOnFeet || next.m_IKOnFeet;
    SetMixerWeights(input, output, memory, w);
    // Comes after the weights are set, so the last frame shows the next state in full before the
    // sides are swapped.
    if (memory.m_TransitionTime >= 1.0f)
        EndTransition(output, memory, input);
}
} // namespace torvane
