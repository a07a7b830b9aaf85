/*
 * Prepares the input data of a cloth: settings are pulled into range in place, collider references
 * become numbered sphere slots joined by capsules, triangle lists are compacted and particle
 * normals are summed from them. These steps work on their arguments alone and do not call one
 * another, so the caller decides their order. The random generator is the exception, because it
 * keeps its state between calls.
 */
#include "Runtime/Physics/ClothSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace clothsetup
{
// Clamps value into [low, high] with the range's messages; high below low
// means no upper bound. lowOpen: the low bound itself is out of range.
void ClampRange(float& value, float low, float high, bool lowOpen, std::vector<std::string>& messages)
{
    if (lowOpen ? !(value > low) : value < low)
    {
        messages.push_back(lowOpen ? "value must be greater than 0" : "value must be greater than or equal to 0");
        value = low;
    }
    else if (high >= low && value > high)
    {
        messages.push_back("value must be smaller than or equal to 1");
        value = high;
    }
}
} // namespace clothsetup

std::vector<std::string> ClampClothSettings(ClothSettings& settings)
{
    using clothsetup::ClampRange;
    std::vector<std::string> messages;
    ClampRange(settings.bendingStiffness, 0.0f, 1.0f, false, messages);
    ClampRange(settings.stretchingStiffness, 0.0f, 1.0f, true, messages);
    ClampRange(settings.damping, 0.0f, 1.0f, false, messages);
    ClampRange(settings.friction, 0.0f, 1.0f, false, messages);
    ClampRange(settings.collisionMassScale, 0.0f, -1.0f, false, messages);
    if (settings.solverFrequency == 0)
    {
        messages.push_back("value must be greater than or equal to 1");
        settings.solverFrequency = 1;
    }
    ClampRange(settings.sleepThreshold, 0.0f, -1.0f, false, messages);
    return messages;
}

ClothColliderSlots BuildClothColliderSlots(const std::vector<std::pair<ClothColliderRef, ClothColliderRef>>& spherePairs,
                                           const std::vector<ClothColliderRef>& capsuleColliders)
{
    ClothColliderSlots slots;
    // The lookup is linear, and the index is taken before the push, so a new ID gets the old size
    // as its slot. An unresolved ID that is not listed gets that same number without a slot behind
    // it, which is why the caller must test resolves before using the index.
    auto slotOf = [&slots](const ClothColliderRef& ref) {
        const auto at = std::find(slots.spheres.begin(), slots.spheres.end(), ref.instanceID);
        const uint32_t index = uint32_t(at - slots.spheres.begin());
        if (ref.resolves && at == slots.spheres.end())
            slots.spheres.push_back(ref.instanceID);
        return index;
    };
    std::vector<std::pair<uint32_t, uint32_t>> sphereCapsules;
    for (const auto& [first, second] : spherePairs)
    {
        const uint32_t i = slotOf(first);
        const uint32_t j = slotOf(second);
        // A resolved sphere keeps its slot even when its pair makes no capsule. Pairs (10, 11),
        // (11, 12) and (12, unresolved) give spheres 10, 11, 12 and capsules {0, 1}, {1, 2}.
        if (first.resolves && second.resolves && first.instanceID != second.instanceID)
            slots.capsules.push_back({i, j});
    }
    // Numbering starts here because the sphere list is now final. With 3 spheres, two resolved
    // capsule colliders take slots {3, 4} and {5, 6}.
    uint32_t next = uint32_t(slots.spheres.size());
    for (const ClothColliderRef& capsule : capsuleColliders)
        if (capsule.resolves)
        {
            slots.capsuleColliders.push_back(capsule.instanceID);
            slots.capsules.push_back({next, next + 1});
            next += 2;
        }
    return slots;
}

void RemoveDegenerateTriangles(std::vector<uint32_t>& triangles)
{
    // Rounds down to whole triangles, so 8 indices count as 6 and the resize at the end drops the
    // remainder.
    size_t count = triangles.size() / 3 * 3;
    for (size_t t = 0; t < count;)
    {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a != b && b != c && a != c)
        {
            t += 3;
            continue;
        }
        count -= 3;
        std::copy(triangles.begin() + count, triangles.begin() + count + 3, triangles.begin() + t);
    }
    triangles.resize(count);
}

void ComputeClothNormals(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& triangles,
                         std::vector<Vector3f>& normals)
{
    normals.assign(positions.size(), Vector3f::zero);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // Left unnormalised: its length is twice the triangle's area, so larger triangles weigh
        // more in the sums.
        const Vector3f n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3f& n : normals)
    {
        const float length = Magnitude(n);
        n = length > 1e-5f ? n / length : Vector3f::zero;
    }
}

float DrawClothRandom()
{
    static uint32_t x = 1, y = 1812433254u, z = 1900727103u, w = 3690981084u;
    // The words move down one place per draw and the new one enters at w, so each call shifts the
    // sequence for later callers.
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    const uint32_t bits = 0x34000001u;
    float factor;
    std::memcpy(&factor, &bits, sizeof factor);
    return float(w & 0x7FFFFFu) * factor;
}
