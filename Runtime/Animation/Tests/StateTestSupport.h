/*
 * Stands in for the playable graph, the clip table and the message receiver, so that state
 * evaluation can run without the real ones. Graph nodes live in a deque and a handle is simply a
 * node's address; creating, connecting and destroying change only the recorded fields, which tests
 * read back through Of(). The clip table owns its clips and hands out a view over its entries, and
 * the sender keeps messages in the order they arrive.
 */
#pragma once
// Test doubles of the controller playable's side of state evaluation, and
// a clip table of muscle clips of given lengths.
#include <deque>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/StatePlayables.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"

namespace animtest
{
using namespace torvane;

// A graph of plain nodes that records what state evaluation does to it.
class RecordingGraph : public StatePlayableGraph
{
public:
    enum Kind
    {
        kMixer,
        kClip,
        kPose,
    };
    struct Node
    {
        Kind kind = kMixer;
        std::vector<PlayableHandle> inputs;
        std::vector<float> weights;
        StateClipParameters parameters;
        // Starts at 1, so a test can tell that SetPlayState was called with 0.
        SInt32 playState = 1;
        bool destroyed = false;
        UInt32 parameterReads = 0;  // GetClipParameters calls on this node
    };
    // A deque, because adding at its end leaves existing elements where they are and handles are
    // addresses of them. Nodes are not erased, so old handles stay readable.
    std::deque<Node> nodes;

    // Unchecked: the handle must be non-null and come from this graph.
    static Node& Of(PlayableHandle playable) { return *static_cast<Node*>(playable); }
    UInt32 Count(Kind kind) const
    {
        UInt32 count = 0;
        for (const Node& node : nodes)
            count += node.kind == kind && !node.destroyed ? 1 : 0;
        return count;
    }

    SInt32 GetInputCount(PlayableHandle playable) const override { return SInt32(Of(playable).inputs.size()); }
    // Answers null both for an index out of range and for a disconnected slot.
    PlayableHandle GetInput(PlayableHandle playable, SInt32 input) const override
    {
        const Node& node = Of(playable);
        return input >= 0 && input < SInt32(node.inputs.size()) ? node.inputs[size_t(input)] : nullptr;
    }
    // An index out of range gives -1, which SetInputWeight refuses to store, so it can't be
    // mistaken for a real weight.
    float GetInputWeight(PlayableHandle playable, SInt32 input) const override
    {
        const Node& node = Of(playable);
        return input >= 0 && input < SInt32(node.weights.size()) ? node.weights[size_t(input)] : -1.0f;
    }
    // Ignores negative weights, NaN (it fails the comparison) and unknown inputs, leaving the old
    // weight.
    void SetInputWeight(PlayableHandle playable, SInt32 input, float weight) override
    {
        Node& node = Of(playable);
        if (weight >= 0.0f && input >= 0 && input < SInt32(node.weights.size()))
            node.weights[size_t(input)] = weight;
    }
    // A negative input appends a slot with weight 1. Otherwise the list grows as needed with empty
    // slots of weight 0: input 1 on a fresh node makes two slots, both weighing 0. Connecting to
    // an existing slot keeps its weight.
    void Connect(PlayableHandle source, PlayableHandle destination, SInt32 input) override
    {
        Node& node = Of(destination);
        if (input < 0)
        {
            node.inputs.push_back(source);
            node.weights.push_back(1.0f);
            return;
        }
        if (size_t(input) >= node.inputs.size())
        {
            node.inputs.resize(size_t(input) + 1, nullptr);
            node.weights.resize(size_t(input) + 1, 0.0f);
        }
        node.inputs[size_t(input)] = source;
    }
    // The slot and its weight remain, so later inputs keep their numbers. The slot must exist.
    void Disconnect(PlayableHandle destination, SInt32 input) override { Of(destination).inputs[size_t(input)] = nullptr; }
    // Marks the node and everything below it, but frees nothing and leaves the parent's link,
    // which the caller clears with Disconnect.
    void DestroyTree(PlayableHandle playable, memory::Allocator& allocator) override
    {
        Node& node = Of(playable);
        node.destroyed = true;
        for (PlayableHandle input : node.inputs)
            if (input)
                DestroyTree(input, allocator);
    }
    PlayableHandle CreateMixer(memory::Allocator&) override { return Add(kMixer); }
    PlayableHandle CreateClipPlayable(AnimationClip* clip, memory::Allocator&) override
    {
        PlayableHandle playable = Add(kClip);
        Of(playable).parameters.clip = clip;
        return playable;
    }
    PlayableHandle CreateCapturePose(memory::Allocator&) override { return Add(kPose); }
    void SetPlayState(PlayableHandle playable, SInt32 state) override { Of(playable).playState = state; }
    StateClipParameters* GetClipParameters(PlayableHandle playable) override
    {
        if (playable == nullptr)
            return nullptr;
        Node& node = Of(playable);
        // Counted before the kind is checked, so asking a mixer or pose is recorded too, though it
        // gets null.
        ++node.parameterReads;
        return node.kind == kClip ? &node.parameters : nullptr;
    }

private:
    PlayableHandle Add(Kind kind)
    {
        nodes.emplace_back();
        nodes.back().kind = kind;
        return &nodes.back();
    }
};

// Clips of the given lengths (seconds, from 0) in a clip table, clip ID i
// the i-th added.
struct TestClipTable
{
    std::vector<TestObjectPtr<AnimationClip>> clips;
    std::vector<AnimationClipSetEntry> entries;
    // Borrows the buffer of `entries`, so the table is valid only as long as this struct stays
    // where it is.
    AnimationClipSet table;

    // May be called again: new clips continue the numbering, and the table's pointer and count are
    // refreshed.
    void Add(const std::vector<float>& lengths)
    {
        for (float length : lengths)
        {
            clips.push_back(MakeTestObject<AnimationClip>(AnimationClip::kClassID));
            cliptest::MuscleClipSource source;
            source.constants = {0.0f};
            source.stopTime = length;
            cliptest::CompileMuscleClip(*clips.back(), source);
            entries.push_back(AnimationClipSetEntry{});
            // A plain pointer; `clips` keeps the object alive.
            entries.back().clip = clips.back().get();
        }
        // Set after the loop, since each push_back may have moved the entries.
        table.clipCount = UInt32(entries.size());
        table.entries = entries.data();
    }
};

// Records the state machine messages it sends; reports the controller
// invalid after `validMessages` messages (never when negative).
class RecordingMessageSender : public StateMachineMessageSender
{
public:
    struct Message
    {
        UInt32 fullPathID;
        SInt32 layer;
        SInt32 message;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;
    int validMessages = -1;

    void SendStateMachineMessage(UInt32 fullPathID, SInt32 layerIndex, SInt32 message) override
    {
        messages.push_back({fullPathID, layerIndex, message});
    }
    // With validMessages at 2 the controller is valid for zero or one recorded message and invalid
    // from the second on; 0 makes it invalid from the start.
    bool IsControllerValid() const override { return validMessages < 0 || int(messages.size()) < validMessages; }
};
} // namespace animtest
