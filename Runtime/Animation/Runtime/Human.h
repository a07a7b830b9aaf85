#pragma once
// The humanoid description of an avatar: the human skeleton (the nodes the
// humanoid uses, a subset of the avatar's), the human skeleton node of each
// of the 24 human bones and of the 15 finger bones of each hand, handles,
// colliders, bone masses and the twist, stretch and spacing settings.
// Blob records (see OffsetPtr.h).
//
// Human bone order: Hips, LeftUpperLeg, RightUpperLeg, LeftLowerLeg,
// RightLowerLeg, LeftFoot, RightFoot, Spine, Chest, Neck, Head,
// LeftShoulder, RightShoulder, LeftUpperArm, RightUpperArm, LeftLowerArm,
// RightLowerArm, LeftHand, RightHand, LeftToes, RightToes, LeftEye,
// RightEye, Jaw. Finger bones: Thumb, Index, Middle, Ring, Little, three
// bones each, from the palm out.
//
// Threading: read-only once built; any number of readers.
#include <algorithm>

#include "Runtime/Animation/Runtime/Skeleton.h"

namespace torvane
{
constexpr size_t kHumanBoneCount = 24;
constexpr size_t kHandBoneCount = 15;

struct Hand
{
    StaticVector<SInt32, kHandBoneCount> m_HandBoneIndex; // human skeleton node, -1 when missing

    Hand() { std::fill(m_HandBoneIndex.begin(), m_HandBoneIndex.end(), -1); }
    static const char* GetTypeString() { return "Hand"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_HandBoneIndex, "m_HandBoneIndex");
    }
};

struct alignas(16) Handle
{
    math::xform m_X;
    UInt32 m_ParentHumanIndex = 0xFFFFFFFFu;
    UInt32 m_ID = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "Handle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};

struct alignas(16) Collider
{
    math::xform m_X;
    UInt32 m_Type = 1;
    UInt32 m_XMotionType = 0;
    UInt32 m_YMotionType = 0;
    UInt32 m_ZMotionType = 0;
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;

    static const char* GetTypeString() { return "Collider"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};

struct alignas(16) Human
{
    math::xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    OffsetPtrArray<Handle> m_Handles;
    OffsetPtrArray<Collider> m_ColliderArray;
    StaticVector<SInt32, kHumanBoneCount> m_HumanBoneIndex; // human skeleton node, -1 when not mapped
    StaticVector<float, kHumanBoneCount> m_HumanBoneMass;   // sums to 1
    StaticVector<SInt32, kHumanBoneCount> m_ColliderIndex;  // -1 when none
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;

    // Every bone unmapped, the default masses (relative weights over their sum).
    Human();
    UInt32 GetSkeletonNodeCount() const { return m_Skeleton.IsNull() ? 0 : m_Skeleton->GetNodeCount(); }

    static const char* GetTypeString() { return "Human"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
        transfer.Transfer(m_LeftHand, "m_LeftHand");
        transfer.Transfer(m_RightHand, "m_RightHand");
        transfer.Transfer(m_Handles, "m_Handles");
        transfer.Transfer(m_ColliderArray, "m_ColliderArray");
        transfer.Transfer(m_HumanBoneIndex, "m_HumanBoneIndex");
        transfer.Transfer(m_HumanBoneMass, "m_HumanBoneMass");
        transfer.Transfer(m_ColliderIndex, "m_ColliderIndex");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(m_HasRightHand, "m_HasRightHand");
        transfer.Transfer(m_HasTDoF, "m_HasTDoF");
        transfer.Align();
    }
};

// Every finger bone of the hand unmapped.
void InitHand(Hand& hand);
// `count` default handles or colliders at `alignment`; null for 0 or when
// the allocator gives nothing.
Handle* CreateHandleArray(UInt32 count, memory::Allocator& allocator, UInt32 alignment);
Collider* CreateColliderArray(UInt32 count, memory::Allocator& allocator, UInt32 alignment);
} // namespace torvane
