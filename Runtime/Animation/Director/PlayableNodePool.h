#pragma once
// The connection storage of playables, pooled by size class so that
// building and rebuilding graphs does not reach the general allocator: a
// node of class c (0 to 4) holds its inputs and outputs in arrays made for
// 4 << c entries; a node that fills up moves to the next class, and at class
// 4 its arrays double in place. Free nodes wait on one lock-free stack per
// class; Refill, once per frame outside the time-critical stages, roughly
// doubles a class that ran dry.
//
// Layout: the graph walks read a node's first inputs (its input count is
// kept in the playable too, so a leaf's node is not read), so those share
// the node's first cache line; a class-0 node (the usual
// playable, up to four inputs) keeps both arrays inside itself, so a walk
// over it reads one line instead of three allocations.
//
// A node may also be kept by its playable's owner in memory of its own
// (MakeKeptNode; the animation runtime keeps each node beside its playable,
// in one record): the pool never takes such a node back, and one that fills
// up moves to a pool node of class 1 as a class-0 node would.
//
// Threading: Acquire, Release and Grow may run on any thread (the free
// lists are lock-free stacks, the counters atomic); Refill runs on the main
// thread while no director job runs. One pool per process, owned by the
// DirectorManager.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Threads/AtomicContainers.h"

class Playable;

struct PlayableInput
{
    float weight;        // blend weight, >= 0; 1 for a port made by appending
    Playable* playable;  // null while the port is empty
};

struct alignas(64) PlayableNode
{
    static constexpr uint32_t kInlineCapacity = 4;  // entries of each array a class-0 node holds itself

    // Hot: what a walk reads, first.
    PlayableInput* inputs;  // inlineInputs for class 0
    uint32_t inputCount;
    uint32_t inputCapacity;
    PlayableInput inlineInputs[kInlineCapacity];
    Playable** outputs;  // inlineOutputs for class 0
    uint32_t outputCount;
    uint32_t outputCapacity;
    int sizeClass;  // 0 to 4
    bool keptByOwner;  // made by MakeKeptNode: not the pool's
    Playable* inlineOutputs[kInlineCapacity];
    AtomicNode cell;  // the node's place on a free list (its payload is the node)

    bool HoldsArraysInline() const { return inputs == inlineInputs; }
};
static_assert(offsetof(PlayableNode, inlineInputs) + 3 * sizeof(PlayableInput) <= 64,
              "a walk over a node of up to three inputs reads one line");

class PlayableNodePool
{
public:
    static constexpr int kSizeClassCount = 5;
    static constexpr uint32_t CapacityOfClass(int sizeClass) { return 4u << sizeClass; }

    PlayableNodePool();
    // Frees every free node; nodes still held by playables are theirs.
    ~PlayableNodePool();
    PlayableNodePool(const PlayableNodePool&) = delete;
    PlayableNodePool& operator=(const PlayableNodePool&) = delete;

    // A node of the class with no inputs and no outputs; a new one (and the
    // exhausted mark) when the free list is empty.
    PlayableNode* Acquire(int sizeClass);
    void Release(PlayableNode* node);
    // The node moved to the next class with its connections copied (the old
    // one released), or at class 4 the same node with both arrays doubled.
    PlayableNode* Grow(PlayableNode* node);
    // A class-0 node with no inputs and no outputs made in `memory`
    // (sizeof(PlayableNode) bytes at its alignment), which stays its
    // caller's: Release leaves it alone.
    static PlayableNode* MakeKeptNode(void* memory);
    // Only after an exhaustion: each class that ran dry gets as many new
    // free nodes as it has made so far (times the growth factor).
    void Refill();

    int GetAllocatedCount(int sizeClass) const { return m_Allocated[sizeClass].load(); }
    int GetInUseCount(int sizeClass) const { return m_InUse[sizeClass].load(); }
    bool IsExhausted() const { return m_Exhausted.load() != 0; }
    bool IsFreeListEmpty(int sizeClass) const { return m_FreeLists[sizeClass]->IsEmpty(); }

private:
    PlayableNode* NewNode(int sizeClass);
    static PlayableNode* MakeNode(void* memory, int sizeClass);
    static void FreeNode(PlayableNode* node);

    float m_GrowthFactor = 1.0f;
    std::atomic<int> m_Exhausted{0};
    std::atomic<int> m_Allocated[kSizeClassCount] = {};
    std::atomic<int> m_InUse[kSizeClassCount] = {};
    AtomicStack* m_FreeLists[kSizeClassCount] = {};
};
