/*
 * Recycles connection nodes through one free list per size class. Acquire pops a node or makes one
 * and sets the exhausted mark; Release pushes it back with its arrays still attached, and Grow
 * swaps a full node for a larger one. Refill reads the mark and the allocation counts to restock
 * classes whose list is empty. Each node embeds its own free-list cell, so pushing and popping
 * allocate nothing.
 */
#include "Runtime/Animation/Director/PlayableNodePool.h"

#include <cstring>
#include <new>

#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

PlayableNodePool::PlayableNodePool()
{
    for (AtomicStack*& list : m_FreeLists)
        list = CreateAtomicStack();
}

PlayableNodePool::~PlayableNodePool()
{
    for (AtomicStack* list : m_FreeLists)
    {
        while (AtomicNode* cell = list->Pop())
            FreeNode(static_cast<PlayableNode*>(cell->data[0]));
        DestroyAtomicStack(list);
    }
}

PlayableNode* PlayableNodePool::NewNode(int sizeClass)
{
    void* memory = KYVEX_MALLOC_ALIGNED(kMemDirector, sizeof(PlayableNode), alignof(PlayableNode));
    PlayableNode* node = MakeNode(memory, sizeClass);
    // Counts nodes made, not nodes free: it never goes down, and Refill sizes its batch from it.
    m_Allocated[sizeClass].fetch_add(1);
    return node;
}

PlayableNode* PlayableNodePool::MakeKeptNode(void* memory)
{
    PlayableNode* node = MakeNode(memory, 0);
    // Set after MakeNode, which clears the flag.
    node->keptByOwner = true;
    return node;
}

PlayableNode* PlayableNodePool::MakeNode(void* memory, int sizeClass)
{
    PlayableNode* node = new (memory) PlayableNode();
    node->cell.next = nullptr;
    // Lets whoever pops the cell get back to the node that contains it.
    node->cell.data[0] = node;
    const uint32_t capacity = CapacityOfClass(sizeClass);
    if (capacity <= PlayableNode::kInlineCapacity)
    {
        node->inputs = node->inlineInputs;
        node->outputs = node->inlineOutputs;
    }
    else
    {
        node->inputs = static_cast<PlayableInput*>(KYVEX_MALLOC(kMemDirector, capacity * sizeof(PlayableInput)));
        node->outputs = static_cast<Playable**>(KYVEX_MALLOC(kMemDirector, capacity * sizeof(Playable*)));
    }
    node->inputCapacity = node->outputCapacity = capacity;
    node->inputCount = node->outputCount = 0;
    node->sizeClass = sizeClass;
    node->keptByOwner = false;
    return node;
}

void PlayableNodePool::FreeNode(PlayableNode* node)
{
    if (!node->HoldsArraysInline())
    {
        KYVEX_FREE(kMemDirector, node->inputs);
        KYVEX_FREE(kMemDirector, node->outputs);
    }
    KYVEX_FREE(kMemDirector, node);
}

PlayableNode* PlayableNodePool::Acquire(int sizeClass)
{
    PlayableNode* node = nullptr;
    if (AtomicNode* cell = m_FreeLists[sizeClass]->Pop())
        node = static_cast<PlayableNode*>(cell->data[0]);
    else
    {
        node = NewNode(sizeClass);
        // A weak exchange may fail although the mark is 0, so it is retried until this thread sets
        // the mark or finds it already 1.
        int expected = 0;
        while (!m_Exhausted.compare_exchange_weak(expected, 1) && expected != 1)
            expected = 0;
    }
    m_InUse[sizeClass].fetch_add(1);
    // Only the counts are reset: a recycled node's array entries still hold old connections, so
    // nothing at or past a count may be read.
    node->inputCount = 0;
    node->outputCount = 0;
    return node;
}

void PlayableNodePool::Release(PlayableNode* node)
{
    if (node->keptByOwner)
        return;
    // Done before the push: once on the list, the node may be taken by another thread and must not
    // be touched here.
    m_InUse[node->sizeClass].fetch_sub(1);
    m_FreeLists[node->sizeClass]->Push(&node->cell);
}

// Callers must go on with the returned node, as the old one may already be in use elsewhere. Both
// arrays grow even if one is full: a class-0 node with 4 inputs and 1 output gets room for 8 of
// each.
PlayableNode* PlayableNodePool::Grow(PlayableNode* node)
{
    if (node->sizeClass + 1 < kSizeClassCount)
    {
        PlayableNode* grown = Acquire(node->sizeClass + 1);
        std::memcpy(grown->inputs, node->inputs, node->inputCount * sizeof(PlayableInput));
        std::memcpy(grown->outputs, node->outputs, node->outputCount * sizeof(Playable*));
        grown->inputCount = node->inputCount;
        grown->outputCount = node->outputCount;
        Release(node);
        return grown;
    }
    // Class 4 arrays are separate allocations, so they can be resized: 64 entries become 128. The
    // class stays 4, and the node later returns to that list with its larger arrays.
    node->inputCapacity *= 2;
    node->outputCapacity *= 2;
    node->inputs = static_cast<PlayableInput*>(ReallocateMemory(node->inputs, node->inputCapacity * sizeof(PlayableInput),
                                                                16, kMemDirector, 0, __FILE__, __LINE__));
    node->outputs = static_cast<Playable**>(ReallocateMemory(node->outputs, node->outputCapacity * sizeof(Playable*), 16,
                                                             kMemDirector, 0, __FILE__, __LINE__));
    return node;
}

void PlayableNodePool::Refill()
{
    if (m_Exhausted.load() == 0)
        return;
    for (int sizeClass = 0; sizeClass < kSizeClassCount; ++sizeClass)
    {
        // Read once before NewNode raises it: with 10 made and a factor of 1, 10 are added, and
        // the next dry spell adds 20.
        const int allocated = m_Allocated[sizeClass].load();
        if (allocated < 1 || !m_FreeLists[sizeClass]->IsEmpty())
            continue;
        const int added = int(float(allocated) * m_GrowthFactor);
        for (int i = 0; i < added; ++i)
            m_FreeLists[sizeClass]->Push(&NewNode(sizeClass)->cell);
    }
    m_Exhausted.store(0);
}
