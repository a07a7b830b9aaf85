#pragma once
// A node of a playable graph: a directed tree the director evaluates every
// frame. Each node has numbered input ports, each holding a connected
// playable and a blend weight, and numbered output ports pointing back at
// the node it feeds (every node has one, port 0; a root bound to a player
// holds the player marker there). Time and play state set on a node go down
// to its inputs. A node may be backed by a managed object whose class
// derives from the script class Playable (namespace
// KyvexEngine.Experimental.Director): the node then forwards PrepareFrame,
// ProcessFrame, OnSetTime and OnSetPlayState to the script's methods of
// those names. Native node types derive from this class.
//
// Connections are plain pointers kept in pooled storage (PlayableNodePool),
// or in a node the playable's owner keeps beside it (MoveToKeptNode);
// a connection that would close a cycle is refused, and a destroyed node is
// disconnected from its inputs, from what it feeds and from the graphs it is
// the root of, so no graph keeps a pointer to it.
//
// Threading: built and connected on the main thread. The director's prepare
// walks run on worker threads only over nodes whose CanPrepareInJob is true;
// script methods are invoked on the main thread only.
#include <cstdint>

#include "Runtime/Animation/Director/FrameData.h"
#include "Runtime/Animation/Director/PlayableNodePool.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

class DirectorPlayer;
class Playable;
struct PlayableNode;
struct PlayableWalkBelow;

// The connection value stored in a root's output port 0 while it is bound to
// a player: the pointer-sized integer 2, never a real address.
inline Playable* const kDirectorPlayerOutput = reinterpret_cast<Playable*>(uintptr_t(2));

// Any connection value but null and the player marker.
inline bool IsRealPlayable(const Playable* playable)
{
    return playable != nullptr && playable != kDirectorPlayerOutput;
}

class Playable
{
public:
    enum PlayState
    {
        kPaused = 0,
        kPlaying = 1,
    };

    // A native node: no managed object, script-callback index -1.
    Playable();
    // A node backed by a new object of `managedClass` (made without running
    // a constructor, kept alive by a strong handle) and registered with the
    // director at its next flush; a null class makes a native node. Script
    // nodes are created with CreateScriptPlayable and destroyed by the
    // director (DirectorManager::QueuePlayableDestruction).
    explicit Playable(ScriptingClassPtr managedClass);
    static Playable* CreateScriptPlayable(ScriptingClassPtr managedClass);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // Whether PrepareFrame may run on a worker thread: only without script methods.
    virtual bool CanPrepareInJob() const;
    // The script's PrepareFrame, when it has one; does not recurse.
    virtual void PrepareFrame(FrameData& frame, Playable* parent);
    // The script's OnSetTime (the time as a float), then every connected
    // input in port order.
    virtual void SetTime(double time);
    virtual double GetTime() const;
    // Stores the state, then as SetTime with the script's OnSetPlayState.
    virtual void SetPlayState(int state);
    int GetPlayState() const { return m_PlayState; }
    virtual void NotifyInputs(int a, int b);
    // The script's ProcessFrame with the frame and its player data.
    virtual void ProcessFrame(int port, FrameData& frame, DirectorPlayer* player, void* extra);
    // Frees the managed handle; node types release their own first.
    virtual void ReleaseResources();
    // Stores `value` in input `port` (its weight unchanged); port -1 appends
    // an input of weight 1, growing the node first when it is full. False
    // for a missing port or one holding the player marker.
    virtual bool SetInputConnection(Playable* value, int port);
    // Stores `value` in output `port` (-1: port 0) when it is empty or holds
    // the player marker; false, with the error logged, otherwise.
    virtual bool SetOutputConnection(Playable* value, int port);

    // Clears input `port` and, when it held a playable, that playable's
    // output 0; the port and its weight stay. An invalid port is logged.
    void DisconnectInput(int port);
    // Ignored for a negative weight or a missing port.
    void SetInputWeight(int port, float weight);
    float GetInputWeight(int port) const;  // -1 for a missing port

    int GetInputCount() const;
    Playable* GetInput(int port) const;  // null for a missing port
    int GetOutputCount() const;
    Playable* GetOutput(int port) const;
    PlayableNode* GetNode() const { return m_Node; }
    // Called on the node whose inputs changed and on each node above it
    // (through the outputs, up to kGraphChangeReach levels): an input's
    // connection, the input count, the node's storage, a play state, or an
    // input weight's class (see InputWeightClass). A node keeping a
    // description of the graph below it marks that stale; base: nothing.
    virtual void OnGraphBelowChanged() {}
    // How far up a change is told; descriptions reach no deeper below
    // their node.
    static constexpr int kGraphChangeReach = 8;
    // The description of the prepare walk below this node that the node
    // keeps (marking it stale in OnGraphBelowChanged), or null: a prepare
    // walk from the node as its root reads it rather than every node below.
    // Base: none.
    virtual PlayableWalkBelow* GetPrepareWalkBelow() { return nullptr; }
    // True when PrepareFrame may run on any thread and changes nothing but
    // the node's own state (no connection, no other node), the same answer
    // for the node's whole life: a described walk may then prepare it in
    // turn without reading the graph again. Base: when preparing it does
    // nothing.
    virtual bool PreparesItselfAlone() const { return PreparesNothing(); }
    // The connections move to `node`, a node kept by the playable's owner
    // (PlayableNodePool::MakeKeptNode) that lives as long as the playable;
    // the pool's node goes back. Only while the playable has at most four
    // inputs and outputs (a kept node's inline arrays).
    void MoveToKeptNode(PlayableNode* node);

    ScriptingObjectPtr GetManagedObject() const { return m_ManagedObject; }
    // The managed object stops pointing at this playable (it is about to go).
    void ClearManagedPointer();
    // -1: no script methods; 0: not looked up yet; n >= 1: entry n of the
    // director's script-callback table.
    int16_t GetScriptCallbacksIndex() const { return m_ScriptCallbacksIndex; }
    ScriptingGCHandle GetGCHandle() const { return m_GCHandle; }
    // The node type as a number, so that hot walks tell types apart without
    // a cast per node: 0 for plain and script nodes; a native family numbers
    // its own types from 1 and sets the number in its constructors.
    uint8_t GetKind() const { return m_Kind; }
    // True when preparing the node does nothing and may run in a job: its
    // type keeps Playable's PrepareFrame and CanPrepareInJob and no script
    // stands behind it, so a prepare walk passes it without either call.
    bool PreparesNothing() const { return m_PreparesNothing && m_ScriptCallbacksIndex == -1; }

protected:
    void SetKind(uint8_t kind) { m_Kind = kind; }
    // For the constructors of types that keep both of Playable's prepare
    // methods (a type overriding either must not call it).
    void SetPreparesNothing() { m_PreparesNothing = true; }

private:
    // OnGraphBelowChanged on this node and the nodes above it.
    void NotifyGraphChanged();
    void Disconnect();
    // Takes back the input the last append made (a connection refused on
    // the source's side).
    void RemoveLastInput();
    friend bool ConnectPlayables(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort);
    // The script method of table slot `slot`, or null.
    ScriptingMethodPtr ScriptMethod(int slot);

    ScriptingObjectPtr m_ManagedObject = nullptr;
    PlayableNode* m_Node = nullptr;
    int32_t m_PlayState = kPlaying;
    int16_t m_ScriptCallbacksIndex = -1;
    uint8_t m_Kind = 0;
    bool m_PreparesNothing = false;  // see PreparesNothing
    ScriptingGCHandle m_GCHandle = 0;
    // The node's input count, kept in the playable's first line beside the
    // node pointer: a walk learns that a leaf has no inputs without reading
    // its node. Changed only where the node's count changes.
    uint32_t m_InputCount = 0;
};

// Inline: the graph walks ask for these at every node.
inline int Playable::GetInputCount() const
{
    return int(m_InputCount);
}

inline Playable* Playable::GetInput(int port) const
{
    return port >= 0 && uint32_t(port) < m_InputCount ? m_Node->inputs[port].playable : nullptr;
}

inline float Playable::GetInputWeight(int port) const
{
    return port >= 0 && uint32_t(port) < m_InputCount ? m_Node->inputs[port].weight : -1.0f;
}

// What a description of a graph may take a weight to mean until the
// weight's class changes: not positive (compared on the float's bits, so
// -0.0 and NaNs with the sign bit are not), exactly 1, positive and at
// least 2^-30 and finite (a product of four such is still positive), or
// another positive value (tiny, infinite or NaN: its products must be
// computed).
enum class InputWeightClass : uint8_t
{
    kNotPositive,
    kOne,
    kPositive,
    kUnsettled,
};
InputWeightClass ClassifyInputWeight(float weight);

// Connects source's output `sourceOutputPort` to target's input
// `targetInputPort` (-1: a new input). A connection that would make the
// graph a cycle is refused with an error; when the output cannot take it,
// the input made for it is undone. False when nothing was connected.
bool ConnectPlayables(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort);
