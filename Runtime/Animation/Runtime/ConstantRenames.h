#pragma once
// The field renames of the constant blobs, registered once when the
// Animator class initialises so that older data is still found by the safe
// reader: "AvatarConstant": "m_Skeleton" is now "m_AvatarSkeleton",
// "m_SkeletonPose" is now "m_AvatarSkeletonPose"; "ControllerConstant":
// "m_HumanLayerCount" is now "m_LayerCount", "m_HumanLayerArray" is now
// "m_LayerArray"; "StateConstant": "m_ID" is now "m_PathID".
namespace torvane
{
void RegisterAvatarConstantRenames();
void RegisterControllerConstantRenames();
void RegisterStateConstantRename();
} // namespace torvane
