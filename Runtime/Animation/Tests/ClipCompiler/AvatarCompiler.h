#pragma once
// An avatar compiler for tests and fixtures: nothing in the engine builds
// rigs, so tests build their avatars here. A rig is a transform hierarchy
// given as nodes with a parent; the compiler lists the nodes parents first
// (depth first from the root, children in the given order), names each by
// the CRC-32 of its path below the root (the root's path is empty), stores
// both the paths and the bare node names in the name table, and takes the
// nodes' local transforms as the rig's pose and default pose. A humanoid's
// human skeleton is its human bones with the nodes above them; its scale is
// the height of its body's centre in the reference pose, and every bone a
// muscle turns gets axes in the body's directions: a muscle of 1 or -1
// turns its bone 90 degrees from the reference pose, each name reading
// from -1 to 1 ("Down-Up": 1 up; "Front-Back": 1 back; "Stretch": -1 bent;
// "In-Out" and twists: 1 out, away from the body's middle; "Left-Right": 1
// to the character's right).
//
// Threading: main thread, like the avatars it fills.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator/Avatar.h"

namespace cliptest
{
struct RigNode
{
    std::string name;
    int parent = -1; // index in the node list; -1 for the root (exactly one)
    torvane::math::xform local;
};

struct RigSource
{
    std::vector<RigNode> nodes;
    std::string rootMotionNode;                         // empty: none
    std::vector<std::pair<int, std::string>> humanBones; // (human bone, node name); none: a generic rig
};

// The root-relative path of each node, in the compiled (parents first) order.
std::vector<std::string> CompiledPaths(const RigSource& source);
// Fills `avatar` with the compiled constant, its names and its stored size.
void CompileAvatar(Avatar& avatar, const RigSource& source);
} // namespace cliptest
