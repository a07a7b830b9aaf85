/*
 * Finds the transform that best matches the root of an avatar skeleton. FindAvatarRoot lists the
 * hierarchy in pre-order and scores each candidate, either by descending skeleton and transforms
 * together through hashed paths or by comparing the bare names of direct children. It keeps the
 * first highest score and stops early once the candidates left cannot beat it.
 */
#include "Runtime/Animation/Animator/AvatarRootSearch.h"

#include <vector>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Player/Transform/Transform.h"

namespace avatarroot
{
namespace
{
void CollectHierarchy(Transform& transform, std::vector<Transform*>& list)
{
    list.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(transform.GetChild(i), list);
}

// The child whose path ID is `nodeID`, searched from child `startOffset` on
// (wrapping), so children stored in the skeleton's order are found at once.
Transform* FindChildByPathHash(Transform& transform, UInt32 parentState, UInt32 nodeID, UInt32& childState, int startOffset)
{
    const int count = transform.GetChildrenCount();
    for (int i = 0; i < count; ++i)
    {
        Transform& child = transform.GetChild((startOffset + i) % count);
        // The open register is handed back for the child's own children to extend; only the closed
        // value compares with a node ID.
        const UInt32 state = CRC32AppendPathName(parentState, child.GetName());
        if (CRC32End(state) == nodeID)
        {
            childState = state;
            return &child;
        }
    }
    return nullptr;
}
} // namespace

int CountPathMatches(Transform& transform, const torvane::Skeleton& skeleton, UInt32 nodeIndex, UInt32 parentState)
{
    const UInt32 nodeCount = skeleton.GetNodeCount();
    if (nodeIndex >= nodeCount)
        return 0;
    int total = 0;
    int found = 0;
    // Starts at the node itself, so children are expected to be stored after their parent. A child
    // without a transform contributes nothing, and its subtree is not searched.
    for (UInt32 j = nodeIndex; j < nodeCount; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != SInt32(nodeIndex))
            continue;
        UInt32 childState = 0;
        // `found` is the starting child: after two matches the search begins at child 2, which is
        // the next one when both orders agree.
        if (Transform* child = FindChildByPathHash(transform, parentState, skeleton.m_ID[j], childState, found))
        {
            total += 1 + CountPathMatches(*child, skeleton, j, childState);
            ++found;
        }
    }
    return total;
}

int CountNameMatches(Transform& transform, UInt32 nodeCount, const UInt32* nameIDs)
{
    int total = 0;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        const UInt32 id = CRC32OfText(transform.GetChild(i).GetName());
        for (UInt32 k = 0; k < nodeCount; ++k)
            total += nameIDs[k] == id ? 1 : 0;
    }
    return total;
}

Transform* FindAvatarRoot(const torvane::Skeleton& skeleton, const UInt32* nameIDs, Transform& start, bool matchByPaths)
{
    std::vector<Transform*> candidates;
    candidates.reserve(size_t(skeleton.GetNodeCount()) * 2);
    CollectHierarchy(start, candidates);
    Transform* best = nullptr;
    int bestScore = 0;
    const int count = int(candidates.size());
    for (int i = 0; i < count; ++i)
    {
        Transform& candidate = *candidates[i];
        const int score = matchByPaths ? CountPathMatches(candidate, skeleton, 0, CRC32Begin())
                                       : CountNameMatches(candidate, skeleton.GetNodeCount(), nameIDs);
        // Strict, so a tie keeps the earlier candidate and a score of 0 never gives a root.
        if (score > bestScore)
        {
            best = &candidate;
            bestScore = score;
        }
        // In pre-order a candidate's descendants follow it: no later
        // candidate can account for more nodes than there are candidates left.
        if (bestScore >= count - 1 - i)
            break;
    }
    return best;
}
} // namespace avatarroot
