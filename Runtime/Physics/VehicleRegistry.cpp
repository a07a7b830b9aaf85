/*
 * Builds and tears down the scene's batch raycast query together with the raw block its results
 * land in. Construction and growth both go through ReallocateBatch, which releases the old pair
 * first, so earlier ray results do not survive a growth.
 */
#include "Runtime/Physics/VehicleRegistry.h"

#include <new>

#include "Kits/Physics3D/Scene.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
int32_t VehicleRaycastFilter(const physics3d::FilterData& query, const physics3d::FilterData& object, const void*,
                             uint32_t)
{
    return VehicleRaycastPreFilter(query, object);
}
} // namespace

VehicleRegistry::VehicleRegistry(physics3d::Scene& scene) : m_Scene(scene)
{
    vehicles.reserve(kReservedVehicles);
    wheelResults.reserve(kReservedVehicles);
    updateIndices.reserve(kReservedVehicles);
    updateBits.resize(kReservedVehicles, false);
    ReallocateBatch(kInitialRaycasts);
}

VehicleRegistry::~VehicleRegistry()
{
    ReleaseBatch();
}

void VehicleRegistry::ReleaseBatch()
{
    // The query goes before the block it was given as its result buffer.
    if (m_BatchQuery)
        m_BatchQuery->release();
    m_BatchQuery = nullptr;
    if (m_Block)
    {
        // The results were built by placement new in raw memory, so they are destroyed by hand,
        // with m_Capacity still holding the old count.
        for (uint32_t i = 0; i < m_Capacity; ++i)
            m_Block[i].~RaycastQueryResult();
        FreeMemory(m_Block, kMemPhysics);
    }
    m_Block = nullptr;
    m_Capacity = 0;
}

void VehicleRegistry::ReallocateBatch(uint32_t raycasts)
{
    ReleaseBatch();
    void* memory = AllocateMemory(sizeof(physics3d::RaycastQueryResult) * raycasts, 16, kMemPhysics, 0, __FILE__, __LINE__);
    m_Block = static_cast<physics3d::RaycastQueryResult*>(memory);
    for (uint32_t i = 0; i < raycasts; ++i)
        new (&m_Block[i]) physics3d::RaycastQueryResult();
    m_Capacity = raycasts;
    physics3d::BatchQueryDesc desc;
    desc.raycastResults = m_Block;
    desc.preFilterShader = &VehicleRaycastFilter;
    desc.maxRaycasts = raycasts;
    m_BatchQuery = m_Scene.createBatchQuery(desc);
}
