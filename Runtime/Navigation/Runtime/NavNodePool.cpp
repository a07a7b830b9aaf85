/*
 * Keeps search nodes in a fixed pool, found by polygon reference through hash chains, and orders
 * pointers to them in a binary heap with the smallest total on top. Nodes are handed out in index
 * order and are given back all at once, through clear. The heap does not own its nodes, so entries
 * pushed before the pool is cleared or created anew must not be used afterwards.
 */
#include "Runtime/Navigation/Runtime/NavNodePool.h"

#include <algorithm>

#include "Runtime/Navigation/Runtime/NavAlloc.h"

// Gives 8 for 5, and 1 for anything up to 1; the cap stops the shift before it overflows int.
int NavNextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

dtSearchNodePool::~dtSearchNodePool()
{
    dtFree(m_Nodes);
    dtFree(m_First);
    dtFree(m_Next);
}

bool dtSearchNodePool::create(int maxNodes, int hashSize)
{
    // Node indices are stored in 16 bits, and the bucket mask needs a power of two. Refused
    // arguments leave the old pool as it was.
    if (maxNodes < 1 || maxNodes > 0xFFFF || hashSize < 1 || (hashSize & (hashSize - 1)) != 0)
        return false;
    dtFree(m_Nodes);
    dtFree(m_First);
    dtFree(m_Next);
    m_Nodes = static_cast<dtSearchNode*>(dtAlloc(sizeof(dtSearchNode) * size_t(maxNodes)));
    m_First = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * size_t(hashSize)));
    m_Next = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * size_t(maxNodes)));
    // Zeroed before the test, so after a failed allocation lookupNode and nodeFor return null.
    m_MaxNodes = m_HashSize = m_Count = 0;
    if (!m_Nodes || !m_First || !m_Next)
        return false;
    m_MaxNodes = maxNodes;
    m_HashSize = hashSize;
    std::fill(m_First, m_First + hashSize, uint16_t(kNone));
    std::fill(m_Next, m_Next + maxNodes, uint16_t(kNone));
    return true;
}

void dtSearchNodePool::clear()
{
    // m_Next needs no reset, because nodeFor writes a node's entry when it claims the node.
    std::fill(m_First, m_First + m_HashSize, uint16_t(kNone));
    m_Count = 0;
}

uint32_t dtSearchNodePool::bucketHash(dtPolygonRef ref)
{
    uint64_t k = ref;
    k = (k << 18) - k - 1;
    k ^= k >> 31;
    k *= 21;
    k ^= k >> 11;
    k *= 65;
    k ^= k >> 22;
    return uint32_t(k);
}

dtSearchNode* dtSearchNodePool::lookupNode(dtPolygonRef ref) const
{
    if (m_HashSize == 0)
        return nullptr;
    for (uint16_t i = m_First[bucketHash(ref) & uint32_t(m_HashSize - 1)]; i != kNone; i = m_Next[i])
    {
        if (m_Nodes[i].reference == ref)
            return &m_Nodes[i];
    }
    return nullptr;
}

dtSearchNode* dtSearchNodePool::nodeFor(dtPolygonRef ref)
{
    // A known reference gets its node back with cost and state intact.
    if (dtSearchNode* node = lookupNode(ref))
        return node;
    if (m_Count >= m_MaxNodes)
        return nullptr;
    const uint32_t bucket = bucketHash(ref) & uint32_t(m_HashSize - 1);
    const uint16_t i = uint16_t(m_Count++);
    dtSearchNode& node = m_Nodes[i];
    node.cost = 0.0f;
    node.total = 0.0f;
    node.reference = ref;
    node.state = 0;
    m_Next[i] = m_First[bucket];
    m_First[bucket] = i;
    return &node;
}

dtSearchOpenList::~dtSearchOpenList() { dtFree(m_Heap); }

bool dtSearchOpenList::create(int capacity)
{
    dtFree(m_Heap);
    m_Capacity = m_Size = 0;
    m_Heap = capacity > 0 ? static_cast<dtSearchNode**>(dtAlloc(sizeof(dtSearchNode*) * size_t(capacity + 1))) : nullptr;
    if (!m_Heap)
        return false;
    m_Capacity = capacity;
    return true;
}

void dtSearchOpenList::bubbleUp(int index, dtSearchNode* node)
{
    while (index > 0)
    {
        const int parent = (index - 1) / 2;
        if (!(node->total < m_Heap[parent]->total))
            break;
        m_Heap[index] = m_Heap[parent];
        index = parent;
    }
    m_Heap[index] = node;
}

void dtSearchOpenList::trickleDown(int index, dtSearchNode* node)
{
    // The hole sinks to a leaf by taking the smaller child, then bubbleUp lifts the node to its
    // place. Popping from totals 1, 3, 2, 7, 4 sinks the hole to slot 2, puts 4 there and leaves
    // 2, 3, 4, 7.
    int child = index * 2 + 1;
    while (child < m_Size)
    {
        if (child + 1 < m_Size && m_Heap[child]->total > m_Heap[child + 1]->total)
            ++child;
        m_Heap[index] = m_Heap[child];
        index = child;
        child = index * 2 + 1;
    }
    bubbleUp(index, node);
}

void dtSearchOpenList::push(dtSearchNode* node)
{
    if (m_Size >= m_Capacity)
        return;
    ++m_Size;
    bubbleUp(m_Size - 1, node);
}

dtSearchNode* dtSearchOpenList::pop()
{
    if (m_Size == 0)
        return nullptr;
    dtSearchNode* top = m_Heap[0];
    --m_Size;
    if (m_Size > 0)
        trickleDown(0, m_Heap[m_Size]);
    return top;
}

// Call after lowering a node's total: a linear scan finds the node, which can only move towards
// the top. An absent node changes nothing.
void dtSearchOpenList::raise(dtSearchNode* node)
{
    for (int i = 0; i < m_Size; ++i)
    {
        if (m_Heap[i] == node)
        {
            bubbleUp(i, node);
            return;
        }
    }
}
