#include "Kits/Physics3D/Vehicle.h"

#include <algorithm>

#include "Kits/Physics3D/BatchQuery.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
VehicleNoDrive* VehicleNoDrive::allocate(uint32_t wheelCount)
{
    if (wheelCount == 0 || wheelCount > kMaxWheels)
    {
        PHYSICS3D_INVALID_PARAMETER("VehicleNoDrive::allocate: a vehicle has 1 to 20 wheels");
        return nullptr;
    }
    return new VehicleNoDrive(wheelCount);
}

void VehicleNoDrive::free()
{
    delete this;
}

bool VehicleNoDrive::isWheel(uint32_t wheel, const char* operation) const
{
    if (wheel < m_Wheels.size())
        return true;
    ReportError(kErrorInvalidParameter, operation, __FILE__, __LINE__);
    return false;
}

FilterData VehicleNoDrive::getSceneQueryFilterData(uint32_t wheel) const
{
    return isWheel(wheel, "VehicleNoDrive::getSceneQueryFilterData: no such wheel") ? m_Wheels[wheel].queryFilterData
                                                                                     : FilterData();
}

void VehicleNoDrive::setSceneQueryFilterData(uint32_t wheel, const FilterData& data)
{
    if (isWheel(wheel, "VehicleNoDrive::setSceneQueryFilterData: no such wheel"))
        m_Wheels[wheel].queryFilterData = data;
}

void VehicleNoDrive::setSuspensionRay(uint32_t wheel, const Vec3& start, const Vec3& unitDirection, float length)
{
    if (!isWheel(wheel, "VehicleNoDrive::setSuspensionRay: no such wheel"))
        return;
    if (!IsFinite(start) || !IsFinite(unitDirection) || !IsFinite(length) || length < 0.0f)
        return PHYSICS3D_INVALID_PARAMETER("VehicleNoDrive::setSuspensionRay: invalid ray");
    Wheel& w = m_Wheels[wheel];
    w.rayStart = start;
    w.rayDirection = unitDirection;
    w.rayLength = length;
}

void VehicleSuspensionRaycasts(BatchQuery& query, uint32_t vehicleCount, VehicleNoDrive* const* vehicles,
                               uint32_t resultCapacity)
{
    std::vector<VehicleNoDrive::Wheel*> cast;
    for (uint32_t v = 0; v < vehicleCount; ++v)
    {
        VehicleNoDrive& vehicle = *vehicles[v];
        const btTransform actor = vehicle.m_Actor ? ToBullet(vehicle.m_Actor->getGlobalPose()) : btTransform::getIdentity();
        for (VehicleNoDrive::Wheel& wheel : vehicle.m_Wheels)
        {
            wheel.contact = WheelQueryResult();
            if (!vehicle.m_Actor || wheel.rayLength <= 0.0f || cast.size() >= resultCapacity ||
                query.getNbQueued() >= query.getDesc().maxRaycasts)
                continue;
            const Vec3 origin = FromBullet(actor * ToBullet(wheel.rayStart));
            const Vec3 direction = FromBullet(actor.getBasis() * ToBullet(wheel.rayDirection));
            query.raycast(origin, direction, wheel.rayLength, wheel.queryFilterData);
            cast.push_back(&wheel);
        }
    }
    query.execute();
    const RaycastQueryResult* executed = query.getDesc().raycastResults;
    for (size_t i = 0; i < cast.size(); ++i)
    {
        if (!executed[i].hasBlock)
            continue;
        cast[i]->contact.tireContactShape = executed[i].block.shape;
        cast[i]->contact.tireContactActor = executed[i].block.actor;
        cast[i]->contact.isInAir = false;
    }
}

void VehicleUpdates(uint32_t vehicleCount, VehicleNoDrive* const* vehicles, VehicleWheelQueryResult* results)
{
    for (uint32_t v = 0; v < vehicleCount; ++v)
    {
        const VehicleNoDrive& vehicle = *vehicles[v];
        const uint32_t count = std::min(results[v].nbWheelQueryResults, vehicle.getNbWheels());
        for (uint32_t w = 0; w < count; ++w)
            results[v].wheelQueryResults[w] = vehicle.m_Wheels[w].contact;
    }
}
} // namespace physics3d
