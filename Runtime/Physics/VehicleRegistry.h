#pragma once
// The vehicles of the physics scene and the one batch of suspension
// raycasts their wheels share: the vehicle list with each vehicle's wheel
// results (an index is a vehicle's place in both lists), the vehicles to
// retag at the next step (a list and a bit per index), the total wheel
// count (each vehicle's rounded up to a multiple of 4) and the batch's
// result block, grown when the wheels outnumber it.
// Ownership: made and released with the scene (PhysicsModule.h); the
// vehicles and their wheel results are their owners'.
// Threading: main thread.
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/BatchQuery.h"
#include "Kits/Physics3D/Vehicle.h"

namespace physics3d
{
class Scene;
}

// The wheel rays' pre-filter (the wheel's query filter data against a
// candidate shape's): a shape of the wheel's own vehicle (the same non-zero
// tag in word2 bits 16-31), any shape for a wheel without a collider (words
// 1 and 3 zero), trigger colliders, and pairs whose layers or colliders
// ignore each other or whose collisions are off give no hit; anything else
// blocks the ray.
int32_t VehicleRaycastPreFilter(const physics3d::FilterData& query, const physics3d::FilterData& object);

class VehicleRegistry
{
public:
    static constexpr uint32_t kInitialRaycasts = 128;
    static constexpr uint32_t kSpareRaycasts = 32;  // added when the block grows
    static constexpr uint32_t kReservedVehicles = 256;

    // A batch block for kInitialRaycasts rays over the scene.
    explicit VehicleRegistry(physics3d::Scene& scene);
    ~VehicleRegistry();
    VehicleRegistry(const VehicleRegistry&) = delete;
    VehicleRegistry& operator=(const VehicleRegistry&) = delete;

    // A vehicle's share of the total: its wheels rounded up to a multiple of 4.
    static uint32_t WheelShare(uint32_t wheelCount) { return (wheelCount + 3u) & ~3u; }

    std::vector<physics3d::VehicleNoDrive*> vehicles;
    std::vector<physics3d::VehicleWheelQueryResult> wheelResults;
    std::vector<int> updateIndices;
    std::vector<bool> updateBits;
    uint32_t totalWheelCount = 0;

    uint32_t GetRaycastCapacity() const { return m_Capacity; }
    physics3d::BatchQuery& GetBatchQuery() const { return *m_BatchQuery; }
    // A block for at least `raycasts` rays (the old one is released).
    void ReallocateBatch(uint32_t raycasts);

private:
    void ReleaseBatch();

    physics3d::Scene& m_Scene;
    physics3d::RaycastQueryResult* m_Block = nullptr;  // "Physics" memory, 16-byte aligned
    uint32_t m_Capacity = 0;
    physics3d::BatchQuery* m_BatchQuery = nullptr;
};
