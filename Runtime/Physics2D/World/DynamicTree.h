#pragma once
// A dynamic tree of boxes: each leaf (proxy) holds a fat box (its object's
// box grown by a margin and stretched in the direction of motion) and user
// data; inner nodes hold the union of their children. The tree keeps itself
// height-balanced on every insertion and removal by rotating single nodes,
// so box queries and ray casts are logarithmic. Fat boxes let small motions
// go unnoticed.
//
// The node pool lives on the C heap and doubles when full; walks use the
// growable stack, so trees of ordinary depth need no heap memory to walk.
// Single-threaded.

#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/GrowableStack.h"

constexpr int b2_nullNode = -1;

struct b2TreeNode
{
    bool IsLeaf() const { return child1 == b2_nullNode; }

    b2AABB aabb; // fat box
    void* userData; // the proxy's data for a leaf, null for an inner node
    union
    {
        int parent;
        int next; // while on the free list
    };
    int child1;
    int child2;
    int height; // leaf 0, free node -1
};

class b2DynamicTree
{
public:
    b2DynamicTree();
    ~b2DynamicTree();
    b2DynamicTree(const b2DynamicTree&) = delete;
    b2DynamicTree& operator=(const b2DynamicTree&) = delete;

    // A leaf with aabb grown by b2AabbExtension on every side.
    int CreateProxy(const b2AABB& aabb, void* userData);
    void DestroyProxy(int proxyId);
    // Returns false (and changes nothing) while the fat box still contains
    // aabb; otherwise re-inserts the leaf with a new fat box stretched by
    // b2AabbMultiplier x displacement, and returns true.
    bool MoveProxy(int proxyId, const b2AABB& aabb, const b2Vec2& displacement);

    void* GetUserData(int proxyId) const { return m_nodes[proxyId].userData; }
    const b2AABB& GetFatAABB(int proxyId) const { return m_nodes[proxyId].aabb; }

    // Calls callback->QueryCallback(proxyId) for every leaf whose fat box
    // overlaps aabb (touching counts); a false return ends the query.
    template <typename T>
    void Query(T* callback, const b2AABB& aabb) const;

    // Calls callback->RayCastCallback(input, proxyId) for the leaves whose
    // fat boxes the segment may cross, input holding the current maximum
    // fraction. The callback returns 0 to end the cast, a fraction in (0, 1]
    // to clip the segment there, or a negative value to ignore the leaf.
    template <typename T>
    void RayCast(T* callback, const b2RayCastInput& input) const;

    // Height of the root (0 for a single leaf or an empty tree).
    int GetHeight() const { return m_root == b2_nullNode ? 0 : m_nodes[m_root].height; }
    int GetNodeCount() const { return m_nodeCount; }
    // Checks the links, the heights, the inner boxes (each the union of its
    // children) and the free list; true when all hold.
    bool Validate() const;

private:
    int AllocateNode();
    void FreeNode(int node);
    void InsertLeaf(int leaf);
    void RemoveLeaf(int leaf);
    int Balance(int index);
    // Walks from index up to the root, balancing each node and refreshing
    // its height and box.
    void Refit(int index);
    bool ValidateSubtree(int index, int parent, int* leafCount) const;
    template <typename Enters, typename VisitLeaf>
    void Walk(Enters enters, VisitLeaf visitLeaf) const;

    int m_root;
    b2TreeNode* m_nodes;
    int m_nodeCount;
    int m_nodeCapacity;
    int m_freeList;
};

// Depth-first from the root: a node whose box passes enters(box) is either
// a leaf, for which visitLeaf(id) returns whether to go on, or an inner node
// whose children are walked (child 2 first).
template <typename Enters, typename VisitLeaf>
void b2DynamicTree::Walk(Enters enters, VisitLeaf visitLeaf) const
{
    b2GrowableStack stack;
    stack.Push(m_root);
    while (stack.GetCount() > 0)
    {
        const int nodeId = stack.Pop();
        if (nodeId == b2_nullNode)
            continue;
        const b2TreeNode* node = m_nodes + nodeId;
        if (!enters(node->aabb))
            continue;
        if (node->IsLeaf())
        {
            if (!visitLeaf(nodeId))
                return;
        }
        else
        {
            stack.Push(node->child1);
            stack.Push(node->child2);
        }
    }
}

template <typename T>
void b2DynamicTree::Query(T* callback, const b2AABB& aabb) const
{
    Walk([&](const b2AABB& box) { return b2TestOverlap(box, aabb); },
         [&](int proxyId) { return callback->QueryCallback(proxyId); });
}

template <typename T>
void b2DynamicTree::RayCast(T* callback, const b2RayCastInput& input) const
{
    const b2Vec2 p1 = input.p1;
    const b2Vec2 p2 = input.p2;
    b2Vec2 r = p2 - p1;
    r.Normalize();
    // Separating axis of the segment: its perpendicular.
    const b2Vec2 v = b2Cross(1.0f, r);
    const b2Vec2 absV = b2Abs(v);

    float maxFraction = input.maxFraction;
    b2AABB segmentAABB;
    auto clipSegment = [&]() {
        const b2Vec2 t = p1 + maxFraction * (p2 - p1);
        segmentAABB.lowerBound = b2Min(p1, t);
        segmentAABB.upperBound = b2Max(p1, t);
    };
    clipSegment();

    auto enters = [&](const b2AABB& box) {
        if (!b2TestOverlap(box, segmentAABB))
            return false;
        const float separation = std::fabs(b2Dot(v, p1 - box.GetCenter())) - b2Dot(absV, box.GetExtents());
        return separation <= 0.0f;
    };
    auto visitLeaf = [&](int proxyId) {
        b2RayCastInput subInput;
        subInput.p1 = input.p1;
        subInput.p2 = input.p2;
        subInput.maxFraction = maxFraction;
        const float value = callback->RayCastCallback(subInput, proxyId);
        if (value == 0.0f)
            return false;
        if (value > 0.0f)
        {
            maxFraction = value;
            clipSegment();
        }
        return true;
    };
    Walk(enters, visitLeaf);
}
