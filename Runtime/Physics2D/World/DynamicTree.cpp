/*
 * Keeps fattened boxes in a binary tree whose nodes live in one growable array and refer to each
 * other by index. Leaves are the proxies, and each inner node's box encloses its two children.
 * Creating, moving and destroying a proxy all go through InsertLeaf and RemoveLeaf, which relink a
 * few nodes and let Refit walk to the root, rebalancing and recomputing heights and boxes. Unused
 * nodes form a free list with height -1. Growing the pool moves the array, so indices survive an
 * allocation but node pointers do not.
 */
#include "Runtime/Physics2D/World/DynamicTree.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kInitialCapacity = 16;

b2AABB Union(const b2AABB& a, const b2AABB& b)
{
    b2AABB out;
    out.Combine(a, b);
    return out;
}
} // namespace

// Chains all nodes into the free list: 0 leads to 1 and so on, with the last one ending in
// b2_nullNode.
b2DynamicTree::b2DynamicTree() : m_root(b2_nullNode), m_nodeCount(0), m_nodeCapacity(kInitialCapacity)
{
    m_nodes = static_cast<b2TreeNode*>(b2Alloc(m_nodeCapacity * sizeof(b2TreeNode)));
    std::memset(m_nodes, 0, m_nodeCapacity * sizeof(b2TreeNode));
    for (int i = 0; i < m_nodeCapacity - 1; ++i)
    {
        m_nodes[i].next = i + 1;
        m_nodes[i].height = -1;
    }
    m_nodes[m_nodeCapacity - 1].next = b2_nullNode;
    m_nodes[m_nodeCapacity - 1].height = -1;
    m_freeList = 0;
}

b2DynamicTree::~b2DynamicTree()
{
    b2Free(m_nodes);
}

// Pops the head of the free list, doubling the pool when the list is empty. The node's box is left
// for the caller to fill.
int b2DynamicTree::AllocateNode()
{
    if (m_freeList == b2_nullNode)
    {
        b2Assert(m_nodeCount == m_nodeCapacity);
        b2TreeNode* oldNodes = m_nodes;
        m_nodeCapacity *= 2;
        m_nodes = static_cast<b2TreeNode*>(b2Alloc(m_nodeCapacity * sizeof(b2TreeNode)));
        std::memcpy(m_nodes, oldNodes, m_nodeCount * sizeof(b2TreeNode));
        b2Free(oldNodes);
        // An empty list means that all old nodes are in use, so only the new half is chained.
        // Growing from 16 to 32 links 16 to 31 and makes 16 the head.
        for (int i = m_nodeCount; i < m_nodeCapacity - 1; ++i)
        {
            m_nodes[i].next = i + 1;
            m_nodes[i].height = -1;
        }
        m_nodes[m_nodeCapacity - 1].next = b2_nullNode;
        m_nodes[m_nodeCapacity - 1].height = -1;
        m_freeList = m_nodeCount;
    }

    const int nodeId = m_freeList;
    m_freeList = m_nodes[nodeId].next;
    m_nodes[nodeId].parent = b2_nullNode;
    m_nodes[nodeId].child1 = b2_nullNode;
    m_nodes[nodeId].child2 = b2_nullNode;
    m_nodes[nodeId].height = 0;
    m_nodes[nodeId].userData = nullptr;
    ++m_nodeCount;
    return nodeId;
}

// Pushes the node to the front of the list, so its index is the next one handed out. A proxy id
// kept after destruction may therefore name a different node later.
void b2DynamicTree::FreeNode(int nodeId)
{
    b2Assert(0 <= nodeId && nodeId < m_nodeCapacity);
    b2Assert(m_nodeCount > 0);
    m_nodes[nodeId].next = m_freeList;
    m_nodes[nodeId].height = -1;
    m_freeList = nodeId;
    --m_nodeCount;
}

// The stored box is larger than the given one by the extension on each side, which lets MoveProxy
// ignore small motions.
int b2DynamicTree::CreateProxy(const b2AABB& aabb, void* userData)
{
    const int proxyId = AllocateNode();
    const b2Vec2 r(b2AabbExtension, b2AabbExtension);
    m_nodes[proxyId].aabb.lowerBound = aabb.lowerBound - r;
    m_nodes[proxyId].aabb.upperBound = aabb.upperBound + r;
    m_nodes[proxyId].userData = userData;
    m_nodes[proxyId].height = 0;
    InsertLeaf(proxyId);
    return proxyId;
}

void b2DynamicTree::DestroyProxy(int proxyId)
{
    b2Assert(0 <= proxyId && proxyId < m_nodeCapacity);
    b2Assert(m_nodes[proxyId].IsLeaf());
    // Unlinking comes first, since it needs the parent link of a node that is still in use. Unless
    // the leaf is the root, this also frees its parent node.
    RemoveLeaf(proxyId);
    FreeNode(proxyId);
}

// Returns false with the tree untouched while the stored box still contains the new one, even if
// that box has become much larger than needed. Otherwise the leaf is reinserted under the same id.
bool b2DynamicTree::MoveProxy(int proxyId, const b2AABB& aabb, const b2Vec2& displacement)
{
    b2Assert(0 <= proxyId && proxyId < m_nodeCapacity);
    b2Assert(m_nodes[proxyId].IsLeaf());
    if (m_nodes[proxyId].aabb.Contains(aabb))
        return false;

    // For a leaf below the root this frees one inner node and the insertion takes one again, so a
    // move does not grow the pool.
    RemoveLeaf(proxyId);

    b2AABB fat;
    const b2Vec2 r(b2AabbExtension, b2AabbExtension);
    fat.lowerBound = aabb.lowerBound - r;
    fat.upperBound = aabb.upperBound + r;

    // Stretch the box in the direction of motion.
    const b2Vec2 d = b2AabbMultiplier * displacement;
    // Only the leading side grows. With a multiplier of 2, a displacement of (-1, 0.5) moves the
    // lower x by -2 and the upper y by 1.
    if (d.x < 0.0f)
        fat.lowerBound.x += d.x;
    else
        fat.upperBound.x += d.x;
    if (d.y < 0.0f)
        fat.lowerBound.y += d.y;
    else
        fat.upperBound.y += d.y;

    m_nodes[proxyId].aabb = fat;
    InsertLeaf(proxyId);
    return true;
}

// Descends to a sibling, puts a new parent above it and the leaf, then repairs the ancestors. The
// leaf's own box must be set beforehand.
void b2DynamicTree::InsertLeaf(int leaf)
{
    if (m_root == b2_nullNode)
    {
        m_root = leaf;
        m_nodes[m_root].parent = b2_nullNode;
        return;
    }

    // Find the best sibling: the node where adding the leaf costs least in
    // total perimeter, counting what the ancestors inherit.
    const b2AABB leafAABB = m_nodes[leaf].aabb;
    int index = m_root;
    while (!m_nodes[index].IsLeaf())
    {
        const int child1 = m_nodes[index].child1;
        const int child2 = m_nodes[index].child2;

        const float area = m_nodes[index].aabb.GetPerimeter();
        const float combinedArea = Union(m_nodes[index].aabb, leafAABB).GetPerimeter();

        // Cost of a new parent for this node and the leaf.
        const float cost = 2.0f * combinedArea;
        // Least cost of pushing the leaf further down.
        const float inheritanceCost = 2.0f * (combinedArea - area);

        // A leaf child would need a new parent of the grown size, while an inner child is charged
        // only its growth. With area 8 and combinedArea 10, stopping costs 20; a leaf grown to 9
        // costs 9 + 4 = 13, and an inner child growing from 6 to 9 costs 3 + 4 = 7, so the descent
        // takes the inner child.
        auto descendCost = [&](int child) {
            const float grown = Union(leafAABB, m_nodes[child].aabb).GetPerimeter();
            if (m_nodes[child].IsLeaf())
                return grown + inheritanceCost;
            return grown - m_nodes[child].aabb.GetPerimeter() + inheritanceCost;
        };
        const float cost1 = descendCost(child1);
        const float cost2 = descendCost(child2);

        if (cost < cost1 && cost < cost2)
            break;
        index = cost1 < cost2 ? child1 : child2;
    }
    const int sibling = index;

    const int oldParent = m_nodes[sibling].parent;
    // May move the node array, so everything here is addressed by index and leafAABB is a copy.
    const int newParent = AllocateNode();
    m_nodes[newParent].parent = oldParent;
    m_nodes[newParent].userData = nullptr;
    m_nodes[newParent].aabb = Union(leafAABB, m_nodes[sibling].aabb);
    m_nodes[newParent].height = m_nodes[sibling].height + 1;
    m_nodes[newParent].child1 = sibling;
    m_nodes[newParent].child2 = leaf;
    m_nodes[sibling].parent = newParent;
    m_nodes[leaf].parent = newParent;

    if (oldParent != b2_nullNode)
    {
        if (m_nodes[oldParent].child1 == sibling)
            m_nodes[oldParent].child1 = newParent;
        else
            m_nodes[oldParent].child2 = newParent;
    }
    else
    {
        m_root = newParent;
    }

    Refit(m_nodes[leaf].parent);
}

// The parent of a removed leaf has no purpose with one child, so the sibling takes its place and
// the parent is freed. The leaf itself stays allocated for the caller to reuse or free.
void b2DynamicTree::RemoveLeaf(int leaf)
{
    if (leaf == m_root)
    {
        m_root = b2_nullNode;
        return;
    }

    const int parent = m_nodes[leaf].parent;
    const int grandParent = m_nodes[parent].parent;
    const int sibling = m_nodes[parent].child1 == leaf ? m_nodes[parent].child2 : m_nodes[parent].child1;

    if (grandParent != b2_nullNode)
    {
        if (m_nodes[grandParent].child1 == parent)
            m_nodes[grandParent].child1 = sibling;
        else
            m_nodes[grandParent].child2 = sibling;
        m_nodes[sibling].parent = grandParent;
        FreeNode(parent);
        Refit(grandParent);
    }
    else
    {
        // The sibling's subtree is unchanged and has no ancestors left, so no refit is needed.
        m_root = sibling;
        m_nodes[sibling].parent = b2_nullNode;
        FreeNode(parent);
    }
}

// Works from the given inner node up to the root, so the children are already correct when their
// parent is recomputed.
void b2DynamicTree::Refit(int index)
{
    while (index != b2_nullNode)
    {
        // A rotation can put another node in this place; the walk must go on from that one.
        index = Balance(index);
        const int child1 = m_nodes[index].child1;
        const int child2 = m_nodes[index].child2;
        m_nodes[index].height = 1 + std::max(m_nodes[child1].height, m_nodes[child2].height);
        m_nodes[index].aabb = Union(m_nodes[child1].aabb, m_nodes[child2].aabb);
        index = m_nodes[index].parent;
    }
}

// A rotation that lifts the taller grandchild side when the children's
// heights differ by more than 1. Returns the node now in A's place.
int b2DynamicTree::Balance(int iA)
{
    b2TreeNode* A = m_nodes + iA;
    // The stored height may date from before the change below. That is enough here: a node of two
    // leaves that gains a third has children of heights 1 and 0, which needs no rotation.
    if (A->IsLeaf() || A->height < 2)
        return iA;

    const int iB = A->child1;
    const int iC = A->child2;
    b2TreeNode* B = m_nodes + iB;
    b2TreeNode* C = m_nodes + iC;
    const int balance = C->height - B->height;

    // Hooks the risen node into A's old place.
    auto replaceInParent = [&](int risen) {
        const int oldParent = m_nodes[risen].parent;
        if (oldParent == b2_nullNode)
            m_root = risen;
        else if (m_nodes[oldParent].child1 == iA)
            m_nodes[oldParent].child1 = risen;
        else
            m_nodes[oldParent].child2 = risen;
    };

    if (balance > 1)
    {
        // C rises.
        const int iF = C->child1;
        const int iG = C->child2;
        b2TreeNode* F = m_nodes + iF;
        b2TreeNode* G = m_nodes + iG;

        // A becomes a child of C. C must take over A's parent before A's link is overwritten,
        // because replaceInParent reads the parent from the risen node.
        C->child1 = iA;
        C->parent = A->parent;
        A->parent = iC;
        replaceInParent(iC);

        // C keeps its taller child and A adopts the shorter one. With B at 0, C at 2, F at 1 and G
        // at 0, A drops from 3 to 1 and C ends at 2. A's box and height are set before C's, which
        // depend on them, and Refit will not visit A again.
        if (F->height > G->height)
        {
            C->child2 = iF;
            A->child2 = iG;
            G->parent = iA;
            A->aabb = Union(B->aabb, G->aabb);
            C->aabb = Union(A->aabb, F->aabb);
            A->height = 1 + std::max(B->height, G->height);
            C->height = 1 + std::max(A->height, F->height);
        }
        else
        {
            C->child2 = iG;
            A->child2 = iF;
            F->parent = iA;
            A->aabb = Union(B->aabb, F->aabb);
            C->aabb = Union(A->aabb, G->aabb);
            A->height = 1 + std::max(B->height, F->height);
            C->height = 1 + std::max(A->height, G->height);
        }
        return iC;
    }

    if (balance < -1)
    {
        // B rises.
        const int iD = B->child1;
        const int iE = B->child2;
        b2TreeNode* D = m_nodes + iD;
        b2TreeNode* E = m_nodes + iE;

        // The mirror image: B takes A's place, and A's freed child1 slot receives the shorter of D
        // and E.
        B->child1 = iA;
        B->parent = A->parent;
        A->parent = iB;
        replaceInParent(iB);

        if (D->height > E->height)
        {
            B->child2 = iD;
            A->child1 = iE;
            E->parent = iA;
            A->aabb = Union(C->aabb, E->aabb);
            B->aabb = Union(A->aabb, D->aabb);
            A->height = 1 + std::max(C->height, E->height);
            B->height = 1 + std::max(A->height, D->height);
        }
        else
        {
            B->child2 = iE;
            A->child1 = iD;
            D->parent = iA;
            A->aabb = Union(C->aabb, D->aabb);
            B->aabb = Union(A->aabb, E->aabb);
            A->height = 1 + std::max(C->height, D->height);
            B->height = 1 + std::max(A->height, E->height);
        }
        return iB;
    }

    return iA;
}

// Checks links, heights and boxes recursively and adds the leaves it meets to leafCount. The range
// test precedes any access to the node. Height differences between siblings are not checked.
bool b2DynamicTree::ValidateSubtree(int index, int parent, int* leafCount) const
{
    if (index < 0 || index >= m_nodeCapacity)
        return false;
    const b2TreeNode& node = m_nodes[index];
    if (node.parent != parent || node.height < 0)
        return false;
    if (node.IsLeaf())
    {
        ++*leafCount;
        return node.child2 == b2_nullNode && node.height == 0;
    }
    if (node.child2 == b2_nullNode || node.userData != nullptr)
        return false;
    if (!ValidateSubtree(node.child1, index, leafCount) || !ValidateSubtree(node.child2, index, leafCount))
        return false;
    const b2TreeNode& child1 = m_nodes[node.child1];
    const b2TreeNode& child2 = m_nodes[node.child2];
    if (node.height != 1 + std::max(child1.height, child2.height))
        return false;
    const b2AABB expected = Union(child1.aabb, child2.aabb);
    // Exact comparison works because the stored box came from the same union of the same two
    // boxes.
    return expected.lowerBound == node.aabb.lowerBound && expected.upperBound == node.aabb.upperBound;
}

bool b2DynamicTree::Validate() const
{
    int freeCount = 0;
    for (int index = m_freeList; index != b2_nullNode; index = m_nodes[index].next)
    {
        // The running count also ends the walk if the free list loops back on itself.
        if (index < 0 || index >= m_nodeCapacity || m_nodes[index].height != -1 || ++freeCount > m_nodeCapacity)
            return false;
    }
    if (m_nodeCount + freeCount != m_nodeCapacity)
        return false;
    if (m_root == b2_nullNode)
        return m_nodeCount == 0;
    // The leaf count exposes nodes that are allocated but unreachable: 3 leaves need 2 inner
    // nodes, so m_nodeCount must be 5.
    int leafCount = 0;
    if (!ValidateSubtree(m_root, b2_nullNode, &leafCount))
        return false;
    // A full binary tree: n leaves, n - 1 inner nodes.
    return 2 * leafCount - 1 == m_nodeCount;
}
