#pragma once
// The pure parts of the Cloth component's set-up, kept apart from the
// component so that each can be checked on its own: the settings with
// their ranges and messages, the collider lists turned into collision
// sphere slots and capsules, triangle clean-up, particle normals and the
// random acceleration generator shared by every cloth.
// Threading: main thread (the generator is one plain static).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"

// The serialized settings of a cloth, defaults as a new component has them.
struct ClothSettings
{
    float stretchingStiffness = 1.0f;   // (0, 1]
    float bendingStiffness = 0.0f;      // [0, 1]
    bool useTethers = true;
    bool useGravity = true;
    float damping = 0.0f;               // [0, 1]
    Vector3f externalAcceleration;      // m/s^2
    Vector3f randomAcceleration;        // m/s^2, per-axis amplitude
    float worldVelocityScale = 0.5f;
    float worldAccelerationScale = 1.0f;
    float friction = 0.5f;              // [0, 1]
    float collisionMassScale = 0.0f;    // >= 0
    bool useContinuousCollision = true;
    bool useVirtualParticles = true;
    uint32_t solverFrequency = 120;     // iterations per second, >= 1
    float sleepThreshold = 0.1f;        // m/s, >= 0
};

// Clamps every ranged setting into its range, in the settings' order, and
// answers the message of each value that was out of range.
std::vector<std::string> ClampClothSettings(ClothSettings& settings);

// One listed collider as the lists name it: its instance ID (0 for none)
// and whether it resolves to a live collider of the listed kind.
struct ClothColliderRef
{
    int32_t instanceID = 0;
    bool resolves = false;
};

// What the kit gets from the lists: one stable slot per distinct sphere
// collider (in order of first appearance), then two slots per capsule
// collider, and the capsules as pairs of slot indices. Slots stay fixed
// until the next build; a slot whose collider is gone later gets radius 0,
// so capsules never index the wrong spheres.
struct ClothColliderSlots
{
    std::vector<int32_t> spheres;                    // sphere collider instance IDs
    std::vector<int32_t> capsuleColliders;           // capsule collider instance IDs
    std::vector<std::pair<uint32_t, uint32_t>> capsules;  // slot indices
    uint32_t SlotCount() const { return uint32_t(spheres.size() + 2 * capsuleColliders.size()); }
};

ClothColliderSlots BuildClothColliderSlots(const std::vector<std::pair<ClothColliderRef, ClothColliderRef>>& spherePairs,
                                           const std::vector<ClothColliderRef>& capsuleColliders);

// Drops triangles with a repeated corner: each is overwritten by the last
// triangle and the same place is examined again.
void RemoveDegenerateTriangles(std::vector<uint32_t>& triangles);

// Area-weighted particle normals, unit length, or zero where the summed
// normal is not longer than 1e-5.
void ComputeClothNormals(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& triangles,
                         std::vector<Vector3f>& normals);

// The generator of the random acceleration: xorshift over four words,
// shared by all cloths and never reseeded. Draws lie in [0, 1).
float DrawClothRandom();
