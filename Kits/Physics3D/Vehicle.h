#pragma once
// The kit's vehicle: a dynamic actor and up to kMaxWheels wheels. Each
// wheel casts a suspension ray (start and unit direction in the actor
// frame, a length in metres) with its own query filter data; the shape the
// ray meets becomes the wheel's tire contact, handed out by VehicleUpdates.
// A wheel without a ray (length 0) stays in the air.
// Ownership: the vehicle does not own its actor; free() releases the
// vehicle. Threading: main thread, not during a simulate/fetchResults window.
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DTypes.h"

namespace physics3d
{
class BatchQuery;
class RigidActor;
class RigidDynamic;
class Shape;

struct WheelQueryResult
{
    Shape* tireContactShape = nullptr;
    RigidActor* tireContactActor = nullptr;
    bool isInAir = true;
};

// Where VehicleUpdates writes one vehicle's wheels (nbWheelQueryResults
// records, at least the vehicle's wheel count).
struct VehicleWheelQueryResult
{
    WheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

class VehicleNoDrive : public KitObject
{
public:
    static constexpr uint32_t kMaxWheels = 20;
    // Null (reported) for no wheel or more than kMaxWheels.
    static VehicleNoDrive* allocate(uint32_t wheelCount);
    void setup(RigidDynamic& actor) { m_Actor = &actor; }
    RigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    uint32_t getNbWheels() const { return uint32_t(m_Wheels.size()); }
    // Wheel indices past the wheel count are refused (reported).
    FilterData getSceneQueryFilterData(uint32_t wheel) const;
    void setSceneQueryFilterData(uint32_t wheel, const FilterData& data);
    void setSuspensionRay(uint32_t wheel, const Vec3& start, const Vec3& unitDirection, float length);
    void free();

private:
    friend void VehicleSuspensionRaycasts(BatchQuery&, uint32_t, VehicleNoDrive* const*, uint32_t);
    friend void VehicleUpdates(uint32_t, VehicleNoDrive* const*, VehicleWheelQueryResult*);
    explicit VehicleNoDrive(uint32_t wheelCount) : m_Wheels(wheelCount) {}
    ~VehicleNoDrive() = default;
    bool isWheel(uint32_t wheel, const char* operation) const;

    struct Wheel
    {
        FilterData queryFilterData;
        Vec3 rayStart, rayDirection{0.0f, -1.0f, 0.0f};
        float rayLength = 0.0f;
        WheelQueryResult contact;  // what the last suspension ray met
    };
    RigidDynamic* m_Actor = nullptr;
    std::vector<Wheel> m_Wheels;
};

// Casts the suspension rays of every wheel of the vehicles through the
// batch query, at most resultCapacity of them (the wheels past that stay in
// the air), and keeps each wheel's contact.
void VehicleSuspensionRaycasts(BatchQuery& query, uint32_t vehicleCount, VehicleNoDrive* const* vehicles,
                               uint32_t resultCapacity);
// Hands out each wheel's contact, vehicle by vehicle.
void VehicleUpdates(uint32_t vehicleCount, VehicleNoDrive* const* vehicles, VehicleWheelQueryResult* results);
} // namespace physics3d
