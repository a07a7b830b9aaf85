#pragma once
// The storage behind path searches and breadth-first queries: a fixed pool
// of search nodes found by polygon reference through a hash table, and a
// binary min-heap of node pointers ordered by total cost. Created once per
// query object and reused for every search; nothing allocates after
// create, and clearing costs one write per hash bucket.
//
// Threading: each pool and list belongs to one query object, used by one
// thread at a time.
#include <cstdint>

#include "Runtime/Navigation/Runtime/NavMeshTypes.h"

enum : uint32_t
{
    kNavNodeParentMask = 0x3FFFFFFFu,  // parent node index + 1, 0 = none
    kNavNodeOpen = 0x40000000u,
    kNavNodeClosed = 0x80000000u,
};

struct dtSearchNode
{
    float position[3];  // where the path enters this polygon
    float cost;         // weighted distance from the start
    float total;        // cost plus heuristic
    uint32_t state;     // parent index + 1 in bits 0-29, open and closed bits
    dtPolygonRef reference;

    uint32_t parentIndex() const { return (state & kNavNodeParentMask); }
    void setParentIndex(uint32_t indexPlusOne) { state = (state & ~kNavNodeParentMask) | (indexPlusOne & kNavNodeParentMask); }
};

class dtSearchNodePool
{
public:
    enum : uint16_t
    {
        kNone = 0xFFFF
    };
    dtSearchNodePool() = default;
    ~dtSearchNodePool();
    dtSearchNodePool(const dtSearchNodePool&) = delete;
    dtSearchNodePool& operator=(const dtSearchNodePool&) = delete;

    // maxNodes 1..65535, hashSize a power of two; false when the arguments
    // are out of range or memory cannot be had.
    bool create(int maxNodes, int hashSize);
    void clear();
    // The node of ref, made when absent (cost, total and state 0); null when
    // the pool is full.
    dtSearchNode* nodeFor(dtPolygonRef ref);
    dtSearchNode* lookupNode(dtPolygonRef ref) const;

    // A node's index is its place in the node array; parent indices stay
    // valid until the next clear.
    int indexOf(const dtSearchNode* node) const { return node ? int(node - m_Nodes) : -1; }
    dtSearchNode* nodeAt(int index) const { return index >= 0 && index < m_Count ? &m_Nodes[index] : nullptr; }
    int maxNodes() const { return m_MaxNodes; }
    int hashSize() const { return m_HashSize; }
    int count() const { return m_Count; }

    static uint32_t bucketHash(dtPolygonRef ref);

private:
    dtSearchNode* m_Nodes = nullptr;
    uint16_t* m_First = nullptr;
    uint16_t* m_Next = nullptr;
    int m_MaxNodes = 0;
    int m_HashSize = 0;
    int m_Count = 0;
};

class dtSearchOpenList
{
public:
    dtSearchOpenList() = default;
    ~dtSearchOpenList();
    dtSearchOpenList(const dtSearchOpenList&) = delete;
    dtSearchOpenList& operator=(const dtSearchOpenList&) = delete;

    bool create(int capacity);
    void clear() { m_Size = 0; }
    // Ignored when the list is full (it holds as many nodes as the pool).
    void push(dtSearchNode* node);
    // The node with the lowest total; among equal totals the one pushed
    // first. Null when empty.
    dtSearchNode* pop();
    // After lowering a node's total: moves it up to its place. A node that
    // is not in the list is left alone.
    void raise(dtSearchNode* node);
    bool empty() const { return m_Size == 0; }
    int size() const { return m_Size; }
    int capacity() const { return m_Capacity; }

private:
    void bubbleUp(int index, dtSearchNode* node);
    void trickleDown(int index, dtSearchNode* node);

    dtSearchNode** m_Heap = nullptr;
    int m_Capacity = 0;
    int m_Size = 0;
};

// The next power of two at or above v (1 for v <= 1).
int NavNextPowerOfTwo(int v);
