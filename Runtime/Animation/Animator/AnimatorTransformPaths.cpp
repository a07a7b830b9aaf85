/*
 * Builds a flat list of transforms by walking down from the root, extending a running path hash by
 * one name per level, so no path string is put together. Each visit finishes the hash for its own
 * entry, finds the matching avatar node and hands the unfinished state to its children.
 */
#include "Runtime/Animation/Animator/AnimatorTransformPaths.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace animatorpaths
{
SInt32 NodeOfPath(const torvane::AvatarConstant& avatar, bool fullHierarchy, UInt32 hash)
{
    if (fullHierarchy)
        return avatar.m_AvatarSkeleton.IsNull() ? -1 : torvane::FindSkeletonNode(*avatar.m_AvatarSkeleton, hash);
    // The first equal entry wins when a hash occurs twice.
    for (UInt32 i = 0; i < avatar.m_SkeletonNameIDArray.size(); ++i)
        if (avatar.m_SkeletonNameIDArray[i] == hash)
            return SInt32(i);
    return -1;
}

bool CarriesAnimator(const Transform& transform)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    return gameObject != nullptr && gameObject->QueryComponent<Animator>() != nullptr;
}

void Collect(Transform& transform, UInt32 state, const torvane::AvatarConstant& avatar, bool fullHierarchy,
             std::vector<TransformPathEntry>& list)
{
    const UInt32 hash = CRC32End(state);
    list.push_back({hash, &transform, NodeOfPath(avatar, fullHierarchy, hash)});
    // Only children are tested, so an Animator on the root itself does not end the walk.
    for (Transform* child : transform.GetChildren())
        if (!CarriesAnimator(*child))
            Collect(*child, CRC32AppendPathName(state, child->GetName()), avatar, fullHierarchy, list);
}
} // namespace animatorpaths

void CollectTransformPaths(Transform& root, const torvane::AvatarConstant& avatar, bool fullHierarchy,
                           std::vector<TransformPathEntry>& list)
{
    list.clear();
    animatorpaths::Collect(root, CRC32Begin(), avatar, fullHierarchy, list);
}
