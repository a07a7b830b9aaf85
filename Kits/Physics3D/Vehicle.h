#pragma once
// The kit's vehicle: a dynamic actor carried by up to kMaxWheels wheels on
// sprung suspensions, each wheel driven, braked and steered on its own (no
// engine, gears or differential): its drive torque spins it, its brake
// torque holds it against the spin, its steer angle turns its rolling
// direction, and the host's tire-force function turns each wheel's slip
// into tire forces.
//
// Each step the host first casts the suspension rays of its vehicles in one
// batch (VehicleSuspensionRaycasts), then arms them (VehicleUpdates). An
// armed vehicle does its work inside the scene's next step, as an action of
// the actor's simulation world: from the contact plane each wheel's ray met
// it computes the suspension compression at the actor's current pose,
// pushes the actor with spring and damper forces (scaled so that a wheel's
// sprung mass never overshoots), spins the wheel with its drive torque,
// takes the longitudinal and lateral slip from the velocity at the tire
// contact, asks the tire-force function for the tire forces, spins the
// wheel with the torque it answers and lets the brake take out of the spin
// what its torque can (never turning it backwards). A wheel in the air
// spins by its drive and brake alone. Below the sub-step threshold speed
// the step is split into more passes.
//
// Frames: offsets are in the actor frame, relative to the actor's centre of
// mass; the travel direction is in the actor frame too. An unsteered wheel
// rolls along the actor's +z axis, its lateral axis is +x; a steer angle
// turns both about the actor's +y axis (a positive one turns +z towards +x).
// Ownership: the vehicle does not own its actor and must be freed before
// the actor and its scene; free() releases the vehicle.
// Threading: main thread, not during a simulate/fetchResults window; the
// tire-force function runs inside the step on the thread that steps.
#include <cstdint>
#include <memory>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DTypes.h"

class btRigidBody;

namespace physics3d
{
class BatchQuery;
class RigidActor;
class RigidDynamic;
class Scene;
class Shape;
class VehicleAction;
class VehicleNoDrive;
namespace vehicle_detail
{
struct WheelStep;
struct PassImpulse;
}

struct VehicleSuspensionData
{
    float springStrength = 0.0f;    // N/m
    float springDamperRate = 0.0f;  // N s/m
    float maxCompression = 0.3f;    // metres above the rest position
    float maxDroop = 0.1f;          // metres below it
    float sprungMass = 0.0f;        // kg of the actor this wheel carries
    float camberAtRest = 0.0f, camberAtMaxCompression = 0.0f, camberAtMaxDroop = 0.0f;  // radians, unused
};

struct VehicleWheelData
{
    float radius = 0.0f;               // metres
    float width = 0.0f;                // metres
    float mass = 20.0f;                // kg
    float moi = 0.0f;                  // kg m^2 about the axle
    float dampingRate = 0.25f;         // N m s/rad
    float maxBrakeTorque = 1500.0f;    // N m, unused without brakes
    float maxHandBrakeTorque = 0.0f;   // N m, unused
    float maxSteer = 0.0f;             // radians, unused
    float toeAngle = 0.0f;             // radians, unused
};

struct VehicleTireData
{
    float latStiffX = 2.0f;
    float latStiffY = 17.904930f;
    float longitudinalStiffnessPerUnitGravity = 1000.0f;
    float camberStiffnessPerUnitGravity = 5.7295775f;
    float frictionVsSlipGraph[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}};
    uint32_t type = 0;
};

// Maps a wheel's load over its rest load (the normalised load) onto the
// load the tire-force function is given: clamped to [minNormalisedLoad,
// maxNormalisedLoad] and mapped linearly onto the filtered range.
struct VehicleTireLoadFilterData
{
    float minNormalisedLoad = 0.0f, minFilteredNormalisedLoad = 0.0f;
    float maxNormalisedLoad = 3.0f, maxFilteredNormalisedLoad = 3.0f;
    float filter(float normalisedLoad) const;
};

// The host's tire model. Gets the wheel's shader data, the surface
// friction, the slips (longitudinal: (wheel speed - ground speed) over the
// larger of |ground speed| and the minimum denominator; lateral: the angle
// in radians between the contact velocity and the rolling direction), the
// camber, the wheel's angular speed, radius and its reciprocal, the rest,
// normalised and filtered loads and gravity and its reciprocal; writes the
// torque on the wheel and the longitudinal and lateral tire forces (along
// the rolling and the lateral axes) and the aligning moment.
using TireForceFunction = void (*)(const void* shaderData, float tireFriction, float longSlip, float latSlip,
                                   float camber, float wheelOmega, float wheelRadius, float recipWheelRadius,
                                   float restTireLoad, float normalisedTireLoad, float tireLoad, float gravity,
                                   float recipGravity, float& wheelTorque, float& tireLongForceMag,
                                   float& tireLatForceMag, float& tireAlignMoment);

// What the last step found for one wheel. A fresh record is in the air,
// with surface type 0xFFFFFFFF and an identity local pose.
struct WheelQueryResult
{
    Vec3 suspLineStart, suspLineDir;  // world
    float suspLineLength = 0.0f;
    bool isInAir = true;
    Shape* tireContactShape = nullptr;
    RigidActor* tireContactActor = nullptr;
    uint32_t tireSurfaceType = 0xFFFFFFFFu;
    Vec3 tireContactPoint, tireContactNormal;  // world
    float tireFriction = 0.0f;
    float suspJounce = 0.0f;       // metres of compression past the rest position
    float suspSpringForce = 0.0f;  // N
    Vec3 tireLongitudinalDir, tireLateralDir;  // world
    float longitudinalSlip = 0.0f, lateralSlip = 0.0f;
    float steerAngle = 0.0f;  // radians
    Pose localPose;  // the wheel in the actor frame: steered, then spun about its axle
};

// Where VehicleUpdates writes one vehicle's wheels (nbWheelQueryResults
// records, at least the vehicle's wheel count).
struct VehicleWheelQueryResult
{
    WheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

// The wheels' setup. Wheel indices past the wheel count are refused
// (reported); a fresh slot is enabled.
class VehicleWheelsSimData
{
public:
    explicit VehicleWheelsSimData(uint32_t wheelCount) : m_Wheels(wheelCount) {}
    uint32_t getNbWheels() const { return uint32_t(m_Wheels.size()); }

    void enableWheel(uint32_t wheel);
    void disableWheel(uint32_t wheel);
    bool getIsWheelDisabled(uint32_t wheel) const;
    // Below thresholdSpeed (m/s along the rolling axis) a step runs
    // lowSpeedSubSteps passes, at or above it highSpeedSubSteps (each >= 1).
    void setSubStepCount(float thresholdSpeed, uint32_t lowSpeedSubSteps, uint32_t highSpeedSubSteps);
    uint32_t getSubStepCount(float speed) const { return speed < m_SubStepThreshold ? m_LowSubSteps : m_HighSubSteps; }
    void setMinLongSlipDenominator(float speed);  // m/s, > 0
    float getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }
    void setTireLoadFilterData(const VehicleTireLoadFilterData& data) { m_TireLoadFilter = data; }
    const VehicleTireLoadFilterData& getTireLoadFilterData() const { return m_TireLoadFilter; }

    VehicleSuspensionData getSuspensionData(uint32_t wheel) const;
    void setSuspensionData(uint32_t wheel, const VehicleSuspensionData& data);
    VehicleWheelData getWheelData(uint32_t wheel) const;
    void setWheelData(uint32_t wheel, const VehicleWheelData& data);
    VehicleTireData getTireData(uint32_t wheel) const;
    void setTireData(uint32_t wheel, const VehicleTireData& data);
    Vec3 getSuspTravelDirection(uint32_t wheel) const;
    void setSuspTravelDirection(uint32_t wheel, const Vec3& direction);  // unit
    Vec3 getWheelCentreOffset(uint32_t wheel) const;
    void setWheelCentreOffset(uint32_t wheel, const Vec3& offset);
    Vec3 getSuspForceAppPointOffset(uint32_t wheel) const;
    void setSuspForceAppPointOffset(uint32_t wheel, const Vec3& offset);
    Vec3 getTireForceAppPointOffset(uint32_t wheel) const;
    void setTireForceAppPointOffset(uint32_t wheel, const Vec3& offset);
    int32_t getWheelShapeMapping(uint32_t wheel) const;
    void setWheelShapeMapping(uint32_t wheel, int32_t shape);  // -1: none
    FilterData getSceneQueryFilterData(uint32_t wheel) const;
    void setSceneQueryFilterData(uint32_t wheel, const FilterData& data);
    // Copies every setting of one wheel, its enabled bit included.
    void copy(const VehicleWheelsSimData& source, uint32_t sourceWheel, uint32_t wheel);

private:
    friend class VehicleNoDrive;
    friend void VehicleSuspensionRaycasts(BatchQuery&, uint32_t, VehicleNoDrive* const*, uint32_t);
    bool isWheel(uint32_t wheel, const char* operation) const;
    struct Wheel
    {
        VehicleSuspensionData suspension;
        VehicleWheelData wheel;
        VehicleTireData tire;
        Vec3 travelDirection{0.0f, -1.0f, 0.0f};
        Vec3 centreOffset, suspForceOffset, tireForceOffset;
        int32_t shapeMapping = -1;
        FilterData queryFilterData;
        bool enabled = true;
    };
    std::vector<Wheel> m_Wheels;
    float m_SubStepThreshold = 5.0f;
    uint32_t m_LowSubSteps = 3, m_HighSubSteps = 1;
    float m_MinLongSlipDenominator = 4.0f;
    VehicleTireLoadFilterData m_TireLoadFilter;
};

// The wheels' state and the host's per-wheel data.
class VehicleWheelsDynData
{
public:
    explicit VehicleWheelsDynData(uint32_t wheelCount) : m_Wheels(wheelCount) {}
    void setUserData(uint32_t wheel, void* data);
    void* getUserData(uint32_t wheel) const;
    void setTireForceShaderData(uint32_t wheel, const void* data);
    const void* getTireForceShaderData(uint32_t wheel) const;
    // Null: the tires give no force.
    void setTireForceShaderFunction(TireForceFunction function) { m_TireForce = function; }
    TireForceFunction getTireForceShaderFunction() const { return m_TireForce; }
    void setWheelRotationSpeed(uint32_t wheel, float speed);  // rad/s
    float getWheelRotationSpeed(uint32_t wheel) const;
    void setWheelRotationAngle(uint32_t wheel, float angle);  // rad
    float getWheelRotationAngle(uint32_t wheel) const;
    // Wheels at rest, not turned; the user and shader data stay.
    void setToRestState();

private:
    friend class VehicleNoDrive;
    bool isWheel(uint32_t wheel, const char* operation) const;
    struct Wheel
    {
        void* userData = nullptr;
        const void* shaderData = nullptr;
        float rotationSpeed = 0.0f;
        float rotationAngle = 0.0f;
    };
    std::vector<Wheel> m_Wheels;
    TireForceFunction m_TireForce = nullptr;
};

class VehicleNoDrive : public KitObject
{
public:
    static constexpr uint32_t kMaxWheels = 20;
    // Null (reported) for no wheel or more than kMaxWheels.
    static VehicleNoDrive* allocate(uint32_t wheelCount);
    void setup(RigidDynamic& actor) { m_Actor = &actor; }
    RigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    uint32_t getNbWheels() const { return mWheelsSimData.getNbWheels(); }
    // Wheels at rest and no contacts kept; the drive inputs stay.
    void setToRestState();
    void free();

    // The wheels' drive inputs, kept until changed; each refuses (reported)
    // a wheel past the count and a value that is not finite.
    void setDriveTorque(uint32_t wheel, float torque);  // N m, positive spins it to roll along +z
    float getDriveTorque(uint32_t wheel) const;
    void setBrakeTorque(uint32_t wheel, float torque);  // N m, >= 0
    float getBrakeTorque(uint32_t wheel) const;
    void setSteerAngle(uint32_t wheel, float angle);    // radians
    float getSteerAngle(uint32_t wheel) const;

    VehicleWheelsSimData mWheelsSimData;
    VehicleWheelsDynData mWheelsDynData;

    // One step of dt seconds inside the actor's world when armed (kit internal).
    void stepArmed(float dt);

private:
    friend void VehicleSuspensionRaycasts(BatchQuery&, uint32_t, VehicleNoDrive* const*, uint32_t);
    friend void VehicleUpdates(const Vec3&, uint32_t, VehicleNoDrive* const*, VehicleWheelQueryResult*);
    explicit VehicleNoDrive(uint32_t wheelCount);
    ~VehicleNoDrive();
    void arm(const Vec3& gravity, const VehicleWheelQueryResult& results);
    void writeResults() const;
    // A step's parts: each wheel's compression, spring force and tire axes
    // at the current pose; one wheel's pass (its spin too); the wheels'
    // local poses.
    void prepareWheels(const btRigidBody& body, float dt, std::vector<vehicle_detail::WheelStep>& steps);
    vehicle_detail::PassImpulse wheelPass(uint32_t wheel, const vehicle_detail::WheelStep& step,
                                          const btRigidBody& body, float h);
    void finishWheels();

    // What a wheel's suspension ray met (world), and the wheel's last result.
    struct Contact
    {
        bool hit = false;
        Vec3 point, normal;
        bool touched = false;  // at the last step, with this compression (m)
        float jounce = 0.0f;
        WheelQueryResult result;
    };
    static float SuspensionForce(const VehicleSuspensionData& suspension, const Contact& contact,
                                 const vehicle_detail::WheelStep& step, const btRigidBody& body, float dt);
    bool isWheel(uint32_t wheel, const char* operation) const;
    struct DriveInput
    {
        float driveTorque = 0.0f;  // N m
        float brakeTorque = 0.0f;  // N m, >= 0
        float steerAngle = 0.0f;   // radians
    };
    // One drive input of a wheel: refused (reported with the operation's
    // message) for a wheel past the count or a value that is not finite
    // (or negative, when it must not be).
    void setInput(uint32_t wheel, float DriveInput::*input, float value, bool nonNegative, const char* operation);
    float getInput(uint32_t wheel, float DriveInput::*input, const char* operation) const;
    RigidDynamic* m_Actor = nullptr;
    std::vector<Contact> m_Contacts;
    std::vector<DriveInput> m_Inputs;
    std::unique_ptr<VehicleAction> m_Action;
    Scene* m_ActionScene = nullptr;  // the scene whose world holds m_Action
    bool m_Armed = false;
    Vec3 m_Gravity;
    VehicleWheelQueryResult m_Results;
};

// Casts the suspension ray of every enabled wheel of the vehicles through
// the batch query, at most resultCapacity of them (the wheels past that
// stay in the air), and keeps what each met.
void VehicleSuspensionRaycasts(BatchQuery& query, uint32_t vehicleCount, VehicleNoDrive* const* vehicles,
                               uint32_t resultCapacity);
// Arms the vehicles for the next step of their actors' scenes under that
// gravity and hands out each wheel's record, vehicle by vehicle: the
// contacts now, the rest when the step has run.
void VehicleUpdates(const Vec3& gravity, uint32_t vehicleCount, VehicleNoDrive* const* vehicles,
                    VehicleWheelQueryResult* results);

// Splits totalMass over wheels at the positions so that their weights
// balance about centreOfMass under gravity along axis gravityAxis (0, 1
// or 2); the shares may be negative when the centre lies outside the
// wheels. Wheels in one line balance along it; wheels at one point share
// equally.
void VehicleComputeSprungMasses(uint32_t wheelCount, const Vec3* positions, const Vec3& centreOfMass, float totalMass,
                                uint32_t gravityAxis, float* sprungMasses);
} // namespace physics3d
