#pragma once
// A procedural humanoid for tests: a root node with a 24-bone T-pose human
// skeleton below it (y up, the character's left at -x), every human bone's
// node with identity pre and post rotations, swing x twist axes, limits of
// +-1 rad in each lane and the default masses. Variants drop Chest, Neck or
// LeftShoulder (their children move up to the next bone) or add hands of
// 15 phalanges. Built directly as runtime records in the given allocator.
//
// Threading: whatever thread owns the allocator.
#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/Human.h"

namespace cliptest
{
struct HumanoidOptions
{
    bool chest = true;
    bool neck = true;
    bool leftShoulder = true;
    bool hands = false; // 15 phalanges per hand
};

// The humanoid, its default pose as `m_SkeletonPose`; null when the
// allocator gives nothing.
torvane::Human* BuildHumanoid(const HumanoidOptions& options, torvane::memory::Allocator& allocator);
} // namespace cliptest
