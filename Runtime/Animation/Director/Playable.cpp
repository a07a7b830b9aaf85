/*
 * Links playables into a graph through pool nodes that hold input and output pointers, and passes
 * frame, time and play state calls on to script methods. ConnectPlayables writes both sides of a
 * link, and Disconnect clears the neighbours' pointers back to this playable. Changes to links or
 * play state climb through the first output with NotifyGraphChanged, while time and play state
 * travel down through the inputs. Script methods are found through an index into the manager's
 * table, so the manager must exist before a playable is made.
 */
#include "Runtime/Animation/Director/Playable.h"

#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/PlayableNodePool.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"

namespace
{
// Where the script Playable keeps its native playable (an IntPtr field).
constexpr const char* kNativePointerField = "m_Ptr";

// Does nothing when the object, the script class or its field is missing, so callers need not
// check for a script object.
void SetManagedPointer(ScriptingObjectPtr object, Playable* playable)
{
    ScriptingClassPtr playableClass = GetCommonScriptingClasses().playable;
    ScriptingFieldPtr field = playableClass ? ScriptingClassGetFieldFromName(playableClass, kNativePointerField) : nullptr;
    if (object != nullptr && field != nullptr)
        *reinterpret_cast<Playable**>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field)) = playable;
}

// Whether `target` can be reached from `from` through inputs (or is it).
bool FeedsInto(Playable* target, Playable* from)
{
    // No visited set is kept, so a node shared by two paths is walked twice, and the walk ends
    // only if the existing inputs hold no cycle.
    std::vector<Playable*> pending{from};
    while (!pending.empty())
    {
        Playable* playable = pending.back();
        pending.pop_back();
        if (playable == target)
            return true;
        const PlayableNode* node = playable->GetNode();
        for (uint32_t i = 0; i < node->inputCount; ++i)
            if (IsRealPlayable(node->inputs[i].playable))
                pending.push_back(node->inputs[i].playable);
    }
    return false;
}
} // namespace

// Sorts a weight so that SetInputWeight can tell when a change matters to the graph above. Exactly
// 1 is its own class.
InputWeightClass ClassifyInputWeight(float weight)
{
    int32_t bits;
    std::memcpy(&bits, &weight, sizeof bits);
    // Read as a signed integer, a float with its sign bit set is negative and +0 is 0, so this one
    // test catches zero, -0 and negative weights.
    if (bits <= 0)
        return InputWeightClass::kNotPositive;
    if (weight == 1.0f)
        return InputWeightClass::kOne;
    constexpr float kSmallest = 0x1p-30f;
    // 1e-10 lies below 2^-30 (about 9.3e-10) and is kUnsettled; so are infinity and NaN, which
    // fail the range test.
    return weight >= kSmallest && weight <= std::numeric_limits<float>::max() ? InputWeightClass::kPositive
                                                                              : InputWeightClass::kUnsettled;
}

Playable::Playable() : Playable(nullptr) {}

// Starts with this playable itself, then climbs through output 0 until a slot is empty or holds
// the player marker.
void Playable::NotifyGraphChanged()
{
    // Bounded: the outputs may have been set into a loop from outside.
    Playable* playable = this;
    for (int level = 0; level <= kGraphChangeReach && IsRealPlayable(playable); ++level)
    {
        playable->OnGraphBelowChanged();
        const PlayableNode* node = playable->m_Node;
        playable = node->outputCount > 0 ? node->outputs[0] : nullptr;
    }
}

Playable::Playable(ScriptingClassPtr managedClass)
{
    DirectorManager& director = GetDirectorManager();
    m_Node = director.GetNodePool().Acquire(0);
    // One empty output slot exists from the start, because SetOutputConnection fills slots but
    // never adds one.
    m_Node->outputs[m_Node->outputCount++] = nullptr;
    if (managedClass == nullptr)
        return;
    m_ManagedObject = ScriptingObjectNew(managedClass);
    if (m_ManagedObject == nullptr)
        return;
    // The handle is held until ReleaseResources frees it; the destructor does not.
    m_GCHandle = ScriptingGCHandleNew(m_ManagedObject);
    SetManagedPointer(m_ManagedObject, this);
    director.QueuePlayableRegistration(*this);
    m_ScriptCallbacksIndex = director.GetScriptCallbacksIndex(managedClass);
}

// The given node needs capacity for all current inputs and outputs, as the copies check nothing.
// The old node goes back to the pool only after its contents are copied.
void Playable::MoveToKeptNode(PlayableNode* node)
{
    PlayableNode* old = m_Node;
    std::memcpy(node->inputs, old->inputs, old->inputCount * sizeof(PlayableInput));
    std::memcpy(node->outputs, old->outputs, old->outputCount * sizeof(Playable*));
    node->inputCount = old->inputCount;
    node->outputCount = old->outputCount;
    m_Node = node;
    GetDirectorManager().GetNodePool().Release(old);
    NotifyGraphChanged();
}

void Playable::ClearManagedPointer()
{
    SetManagedPointer(m_ManagedObject, nullptr);
}

// If the script object cannot be made, the playable is still returned, but without a handle or a
// queued registration.
Playable* Playable::CreateScriptPlayable(ScriptingClassPtr managedClass)
{
    return KYVEX_NEW(Playable, kMemDirector)(managedClass);
}

Playable::~Playable()
{
    // Neighbours must drop their pointers to this playable before its node returns to the pool.
    Disconnect();
    if (DirectorManager* director = GetDirectorManagerPtr())
        director->GetNodePool().Release(m_Node);
}

// Slots are emptied but the counts stay, so the remaining ports keep their numbers, here and in
// the neighbours.
void Playable::Disconnect()
{
    PlayableNode* node = m_Node;
    for (uint32_t i = 0; i < node->inputCount; ++i)
    {
        Playable* input = node->inputs[i].playable;
        node->inputs[i].playable = nullptr;
        if (!IsRealPlayable(input))
            continue;
        PlayableNode* below = input->m_Node;
        for (uint32_t o = 0; o < below->outputCount; ++o)
            if (below->outputs[o] == this)
                below->outputs[o] = nullptr;
    }
    bool boundRoot = false;
    for (uint32_t o = 0; o < node->outputCount; ++o)
    {
        Playable* output = node->outputs[o];
        node->outputs[o] = nullptr;
        // The slot is already cleared, so this flag is what remembers that the playable was bound
        // to a player.
        boundRoot |= output == kDirectorPlayerOutput;
        if (!IsRealPlayable(output))
            continue;
        PlayableNode* above = output->m_Node;
        for (uint32_t i = 0; i < above->inputCount; ++i)
            if (above->inputs[i].playable == this)
                above->inputs[i].playable = nullptr;
        output->NotifyGraphChanged();
    }
    if (boundRoot)
        if (DirectorManager* director = GetDirectorManagerPtr())
            director->RemoveRoot(*this);
}

// Null means there is nothing to invoke. Table entries start at 1, so both 0 (not looked up yet)
// and -1 (class has no such methods) end here.
ScriptingMethodPtr Playable::ScriptMethod(int slot)
{
    if (m_ScriptCallbacksIndex < 1)
        return nullptr;
    const PlayableScriptCallbacks* callbacks = GetDirectorManager().GetScriptCallbacks(m_ScriptCallbacksIndex);
    return callbacks ? callbacks->methods[slot] : nullptr;
}

// Index 0 also answers no: until the class has been looked up, it may still turn out to have
// script methods.
bool Playable::CanPrepareInJob() const
{
    return m_ScriptCallbacksIndex == -1;
}

void Playable::PrepareFrame(FrameData& frame, Playable*)
{
    if (ScriptingMethodPtr method = ScriptMethod(PlayableScriptCallbacks::kPrepareFrame))
    {
        // The script gets a copy, so nothing it writes there reaches the graph's own clock.
        ManagedFrameData value = ToManagedFrameData(frame);
        ScriptingInvocation invocation(method);
        invocation.target = m_ManagedObject;
        invocation.arguments.AddStruct(&value);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
}

void Playable::SetTime(double time)
{
    if (ScriptingMethodPtr method = ScriptMethod(PlayableScriptCallbacks::kOnSetTime))
    {
        ScriptingInvocation invocation(method);
        invocation.target = m_ManagedObject;
        // The script sees single precision, while the inputs get the full double: 16777217.0
        // arrives here as 16777216.
        invocation.arguments.AddFloat(float(time));
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    // The inputs follow whether or not the script has the method.
    for (uint32_t i = 0; i < m_Node->inputCount; ++i)
        if (IsRealPlayable(m_Node->inputs[i].playable))
            m_Node->inputs[i].playable->SetTime(time);
}

// This implementation stores no time, so a value given to SetTime is not read back here.
double Playable::GetTime() const
{
    return 0.0;
}

void Playable::SetPlayState(int state)
{
    // Only a real change is announced upwards; the script method and the inputs below are called
    // even when the state is the same.
    if (m_PlayState != state)
    {
        m_PlayState = state;
        NotifyGraphChanged();
    }
    if (ScriptingMethodPtr method = ScriptMethod(PlayableScriptCallbacks::kOnSetPlayState))
    {
        ScriptingInvocation invocation(method);
        invocation.target = m_ManagedObject;
        invocation.arguments.AddEnum(state);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    // An input connected since the last call thus takes on the state even if this playable already
    // had it.
    for (uint32_t i = 0; i < m_Node->inputCount; ++i)
        if (IsRealPlayable(m_Node->inputs[i].playable))
            m_Node->inputs[i].playable->SetPlayState(state);
}

void Playable::NotifyInputs(int a, int b)
{
    for (uint32_t i = 0; i < m_Node->inputCount; ++i)
        if (IsRealPlayable(m_Node->inputs[i].playable))
            m_Node->inputs[i].playable->NotifyInputs(a, b);
}

void Playable::ProcessFrame(int, FrameData& frame, DirectorPlayer*, void*)
{
    // Resolves an index still at 0 on first use; the result is at least 1 or -1, so the lookup is
    // not repeated.
    if (m_ScriptCallbacksIndex == 0 && m_ManagedObject != nullptr)
        m_ScriptCallbacksIndex = GetDirectorManager().GetScriptCallbacksIndex(ScriptingObjectGetClass(m_ManagedObject));
    if (ScriptingMethodPtr method = ScriptMethod(PlayableScriptCallbacks::kProcessFrame))
    {
        ManagedFrameData value = ToManagedFrameData(frame);
        ScriptingInvocation invocation(method);
        invocation.target = m_ManagedObject;
        invocation.arguments.AddStruct(&value);
        invocation.arguments.AddObject(frame.playerData);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
}

// Zeroing the handle makes a second call free nothing.
void Playable::ReleaseResources()
{
    if (m_GCHandle != 0)
        ScriptingGCHandleFree(m_GCHandle);
    m_GCHandle = 0;
}

// Sets only this side of a link. A port of 0 or more replaces the playable in an existing slot and
// keeps its weight; -1 appends a slot with weight 1; other negative ports fail.
bool Playable::SetInputConnection(Playable* value, int port)
{
    if (port >= 0)
    {
        if (uint32_t(port) >= m_Node->inputCount || m_Node->inputs[port].playable == kDirectorPlayerOutput)
            return false;
        m_Node->inputs[port].playable = value;
        NotifyGraphChanged();
        return true;
    }
    if (port != -1)
        return false;
    // Grows one slot early: with capacity 4 and 3 inputs, 3 + 1 >= 4 already asks for a larger
    // node. Grow may return a different node, so pointers into the old one must not be kept across
    // this call.
    if (m_Node->inputCount + 1 >= m_Node->inputCapacity)
        m_Node = GetDirectorManager().GetNodePool().Grow(m_Node);
    m_Node->inputs[m_Node->inputCount++] = {1.0f, value};
    // The member mirrors the node's count and must change with it, as in RemoveLastInput.
    m_InputCount = m_Node->inputCount;
    NotifyGraphChanged();
    return true;
}

// Here -1 means port 0 and does not append. A slot holding another playable is refused whatever
// the new value, even null.
bool Playable::SetOutputConnection(Playable* value, int port)
{
    const int effective = port == -1 ? 0 : port;
    if (effective < 0 || uint32_t(effective) >= m_Node->outputCount)
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    Playable*& output = m_Node->outputs[effective];
    if (output == nullptr || output == kDirectorPlayerOutput)
    {
        // Stored before the notification, so that for port 0 the climb reaches the new parent.
        output = value;
        NotifyGraphChanged();
        return true;
    }
    ErrorString(FormatString("Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                             "Disconnect it first",
                             effective));
    return false;
}

void Playable::DisconnectInput(int port)
{
    if (port < 0 || uint32_t(port) >= m_Node->inputCount)
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", port));
        return;
    }
    Playable* input = m_Node->inputs[port].playable;
    if (IsRealPlayable(input) && input->m_Node->outputCount > 0)
        input->m_Node->outputs[0] = nullptr;
    // The slot stays, empty and with its weight, so later ports do not shift.
    m_Node->inputs[port].playable = nullptr;
    NotifyGraphChanged();
}

void Playable::SetInputWeight(int port, float weight)
{
    if (weight < 0.0f || port < 0 || uint32_t(port) >= m_Node->inputCount)
        return;
    float& stored = m_Node->inputs[port].weight;
    // Going from 0.3 to 0.6 stays in kPositive and is silent; 0.6 to 1.0 changes class and
    // notifies.
    const bool classChanges = ClassifyInputWeight(stored) != ClassifyInputWeight(weight);
    stored = weight;
    if (classChanges)
        NotifyGraphChanged();
}

// Needs at least one input, since the unsigned count would wrap below zero. The removed input's
// own output is left untouched.
void Playable::RemoveLastInput()
{
    --m_Node->inputCount;
    m_InputCount = m_Node->inputCount;
    NotifyGraphChanged();
}

// Counts slots, including empty ones.
int Playable::GetOutputCount() const
{
    return int(m_Node->outputCount);
}

// The result can be the player marker, so test it with IsRealPlayable before following it.
Playable* Playable::GetOutput(int port) const
{
    return port >= 0 && uint32_t(port) < m_Node->outputCount ? m_Node->outputs[port] : nullptr;
}

bool ConnectPlayables(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort)
{
    // If B already has A as an input, connecting B into A starts at B, reaches A and is refused;
    // so is connecting a playable to itself.
    if (IsRealPlayable(source) && IsRealPlayable(target) && FeedsInto(target, source))
    {
        ErrorString("Cannot connect the playables: the connection would make the graph a cycle");
        return false;
    }
    Playable* previousInput = nullptr;
    if (IsRealPlayable(target))
    {
        // Read before the slot is overwritten, so that a failed output connection can put it back.
        previousInput = target->GetInput(targetInputPort);
        if (!target->SetInputConnection(source, targetInputPort))
            return false;
    }
    // Fails when the source already feeds another playable or the port does not exist.
    if (IsRealPlayable(source) && !source->SetOutputConnection(target, sourceOutputPort))
    {
        // The input made for the connection is undone: no node gets two parents.
        if (IsRealPlayable(target))
        {
            if (targetInputPort == -1)
                target->RemoveLastInput();
            else
            {
                target->GetNode()->inputs[targetInputPort].playable = previousInput;
                target->NotifyGraphChanged();
            }
        }
        return false;
    }
    return true;
}
