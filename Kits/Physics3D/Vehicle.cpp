/*
 * Drives wheeled vehicles that push a Bullet rigid body with spring and tire impulses, and splits
 * a body's mass over its wheels. The ray cast stores the plane each wheel met in its Contact,
 * arming registers an action with the actor's scene, and that action calls stepArmed from inside
 * the simulation. There the compression, spring force and tire axes are fixed once, then one or
 * more passes apply impulses and spin the wheels. Contact is the shared state: it carries the
 * plane from cast to step and the compression from one step to the next. So the order is cast,
 * arm, simulate.
 */
#include "Kits/Physics3D/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "BulletDynamics/Dynamics/btActionInterface.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "Kits/Physics3D/BatchQuery.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
// The vehicle's place among the actions of a simulation world.
class VehicleAction : public btActionInterface
{
public:
    // Holds a plain reference, which stays valid because the vehicle owns its action and takes it
    // out of the scene before destroying it.
    explicit VehicleAction(VehicleNoDrive& vehicle) : m_Vehicle(vehicle) {}
    // The world may call this any number of times; stepArmed clears the arming on its first call,
    // so one arming gives one vehicle step.
    void updateAction(btCollisionWorld*, btScalar dt) override { m_Vehicle.stepArmed(float(dt)); }
    void debugDraw(btIDebugDraw*) override {}

private:
    VehicleNoDrive& m_Vehicle;
};

namespace vehicle_detail
{
constexpr float kTwoPi = 6.28318531f;
// Floor for the divisions by sprung mass in the damper and the tire limits; a wheel's sprung mass
// defaults to 0.
constexpr float kMinSprungMass = 1e-5f;  // kg

// Takes the wheel count rather than a container, so the setup data, the dynamic data and the
// vehicle itself share one check and one report.
bool ReportUnlessWheel(size_t count, uint32_t wheel, const char* operation)
{
    if (wheel < count)
        return true;
    ReportError(kErrorInvalidParameter, operation, __FILE__, __LINE__);
    return false;
}

// Guards the division: a vector no longer than 1e-6 has no usable direction, so the caller's
// fallback is returned as it is.
btVector3 NormalisedOr(const btVector3& v, const btVector3& fallback)
{
    const btScalar length = v.length();
    return length > btScalar(1e-6) ? v / length : fallback;
}

// A wheel's steering: its turn about the actor's up axis.
btQuaternion Steering(float steerAngle)
{
    // With +y as the axis, an angle of pi/2 takes the rolling direction +z exactly onto +x.
    return btQuaternion(btVector3(0, 1, 0), steerAngle);
}

// A wheel's suspension travel in the actor frame: its unit direction, or
// straight down when it has none.
btVector3 LocalTravel(const Vec3& travelDirection)
{
    return NormalisedOr(ToBullet(travelDirection), btVector3(0, -1, 0));
}

// The ray of one wheel in the actor frame: from the top of the wheel at
// full compression down past its bottom at full droop.
struct SuspensionRay
{
    btVector3 start, direction;
    float length;
};

// Starting a full radius above the most compressed wheel centre lets the ray still find ground the
// wheel has been pushed into. With compression 0.3, droop 0.1 and radius 0.35 it starts 0.65 above
// the rest centre, is 0.3 + 0.1 + 0.7 = 1.1 long, and ends 0.45 below, which is droop plus radius.
SuspensionRay LocalRay(const VehicleSuspensionData& suspension, const VehicleWheelData& wheel,
                       const btVector3& centreOfMass, const btVector3& centreOffset, const btVector3& travel)
{
    const float reach = suspension.maxCompression + wheel.radius;
    return {centreOfMass + centreOffset - travel * reach, travel,
            suspension.maxCompression + suspension.maxDroop + 2.0f * wheel.radius};
}
} // namespace vehicle_detail

float VehicleTireLoadFilterData::filter(float normalisedLoad) const
{
    // std::clamp is undefined when its lower bound exceeds its upper one, so the upper bound is
    // raised to at least the minimum.
    const float clamped = std::clamp(normalisedLoad, minNormalisedLoad, std::max(minNormalisedLoad, maxNormalisedLoad));
    const float range = maxNormalisedLoad - minNormalisedLoad;
    // An empty or reversed range has no slope, and dividing by its width would fail or flip the
    // mapping, so the lower filtered value stands for every load.
    if (range <= 0.0f)
        return minFilteredNormalisedLoad;
    return minFilteredNormalisedLoad +
           (clamped - minNormalisedLoad) * (maxFilteredNormalisedLoad - minFilteredNormalisedLoad) / range;
}

// ---- simulation data ------------------------------------------------------

bool VehicleWheelsSimData::isWheel(uint32_t wheel, const char* operation) const
{
    return vehicle_detail::ReportUnlessWheel(m_Wheels.size(), wheel, operation);
}

void VehicleWheelsSimData::enableWheel(uint32_t wheel)
{
    if (isWheel(wheel, "VehicleWheelsSimData::enableWheel: no such wheel"))
        m_Wheels[wheel].enabled = true;
}

void VehicleWheelsSimData::disableWheel(uint32_t wheel)
{
    if (isWheel(wheel, "VehicleWheelsSimData::disableWheel: no such wheel"))
        m_Wheels[wheel].enabled = false;
}

// A bad index is reported and answers false, the same answer as for an enabled wheel.
bool VehicleWheelsSimData::getIsWheelDisabled(uint32_t wheel) const
{
    return isWheel(wheel, "VehicleWheelsSimData::getIsWheelDisabled: no such wheel") && !m_Wheels[wheel].enabled;
}

void VehicleWheelsSimData::setSubStepCount(float thresholdSpeed, uint32_t lowSpeedSubSteps, uint32_t highSpeedSubSteps)
{
    // stepArmed divides the time step by the chosen count, so a count of 0 must not get in. A
    // refused call leaves all three settings as they were.
    if (!IsFinite(thresholdSpeed) || thresholdSpeed < 0.0f || lowSpeedSubSteps == 0 || highSpeedSubSteps == 0)
        return PHYSICS3D_INVALID_PARAMETER("VehicleWheelsSimData::setSubStepCount: invalid counts");
    m_SubStepThreshold = thresholdSpeed;
    m_LowSubSteps = lowSpeedSubSteps;
    m_HighSubSteps = highSpeedSubSteps;
}

void VehicleWheelsSimData::setMinLongSlipDenominator(float speed)
{
    // This is the whole divisor of the longitudinal slip when the vehicle stands still, so 0 would
    // make the slip infinite or NaN.
    if (!IsFinite(speed) || speed <= 0.0f)
        return PHYSICS3D_INVALID_PARAMETER("VehicleWheelsSimData::setMinLongSlipDenominator: not above 0");
    m_MinLongSlipDenominator = speed;
}

// Generates a checked getter and setter for one per-wheel field. After a bad index the getter
// returns a default-constructed value, and the setter changes nothing. Values are stored as given;
// the step itself puts floors under radius, moment of inertia and sprung mass where it divides by
// them.
#define VEHICLE_SIM_ACCESSORS(Type, Name, field)                                                \
    Type VehicleWheelsSimData::get##Name(uint32_t wheel) const                                  \
    {                                                                                           \
        return isWheel(wheel, "VehicleWheelsSimData::get" #Name ": no such wheel") ? m_Wheels[wheel].field \
                                                                                   : Type();    \
    }                                                                                           \
    void VehicleWheelsSimData::set##Name(uint32_t wheel, const Type& value)                     \
    {                                                                                           \
        if (isWheel(wheel, "VehicleWheelsSimData::set" #Name ": no such wheel"))                \
            m_Wheels[wheel].field = value;                                                      \
    }

VEHICLE_SIM_ACCESSORS(VehicleSuspensionData, SuspensionData, suspension)
VEHICLE_SIM_ACCESSORS(VehicleWheelData, WheelData, wheel)
VEHICLE_SIM_ACCESSORS(VehicleTireData, TireData, tire)
VEHICLE_SIM_ACCESSORS(Vec3, SuspTravelDirection, travelDirection)
VEHICLE_SIM_ACCESSORS(Vec3, WheelCentreOffset, centreOffset)
VEHICLE_SIM_ACCESSORS(Vec3, SuspForceAppPointOffset, suspForceOffset)
VEHICLE_SIM_ACCESSORS(Vec3, TireForceAppPointOffset, tireForceOffset)
VEHICLE_SIM_ACCESSORS(FilterData, SceneQueryFilterData, queryFilterData)
#undef VEHICLE_SIM_ACCESSORS

int32_t VehicleWheelsSimData::getWheelShapeMapping(uint32_t wheel) const
{
    return isWheel(wheel, "VehicleWheelsSimData::getWheelShapeMapping: no such wheel") ? m_Wheels[wheel].shapeMapping
                                                                                       : -1;
}

void VehicleWheelsSimData::setWheelShapeMapping(uint32_t wheel, int32_t shape)
{
    if (isWheel(wheel, "VehicleWheelsSimData::setWheelShapeMapping: no such wheel"))
        m_Wheels[wheel].shapeMapping = shape;
}

// Both indices are checked, the source first, before anything is written. Settings held once per
// vehicle, such as the sub-step counts, the slip denominator and the load filter, are not carried
// over.
void VehicleWheelsSimData::copy(const VehicleWheelsSimData& source, uint32_t sourceWheel, uint32_t wheel)
{
    if (source.isWheel(sourceWheel, "VehicleWheelsSimData::copy: no such source wheel") &&
        isWheel(wheel, "VehicleWheelsSimData::copy: no such wheel"))
        m_Wheels[wheel] = source.m_Wheels[sourceWheel];
}

// ---- dynamic data ---------------------------------------------------------

bool VehicleWheelsDynData::isWheel(uint32_t wheel, const char* operation) const
{
    return vehicle_detail::ReportUnlessWheel(m_Wheels.size(), wheel, operation);
}

void VehicleWheelsDynData::setUserData(uint32_t wheel, void* data)
{
    if (isWheel(wheel, "VehicleWheelsDynData::setUserData: no such wheel"))
        m_Wheels[wheel].userData = data;
}

void* VehicleWheelsDynData::getUserData(uint32_t wheel) const
{
    return isWheel(wheel, "VehicleWheelsDynData::getUserData: no such wheel") ? m_Wheels[wheel].userData : nullptr;
}

void VehicleWheelsDynData::setTireForceShaderData(uint32_t wheel, const void* data)
{
    if (isWheel(wheel, "VehicleWheelsDynData::setTireForceShaderData: no such wheel"))
        m_Wheels[wheel].shaderData = data;
}

const void* VehicleWheelsDynData::getTireForceShaderData(uint32_t wheel) const
{
    return isWheel(wheel, "VehicleWheelsDynData::getTireForceShaderData: no such wheel") ? m_Wheels[wheel].shaderData
                                                                                        : nullptr;
}

// A speed that is not finite is dropped without a report and the old one stays; otherwise a NaN
// would persist, since each pass builds on the previous speed.
void VehicleWheelsDynData::setWheelRotationSpeed(uint32_t wheel, float speed)
{
    if (isWheel(wheel, "VehicleWheelsDynData::setWheelRotationSpeed: no such wheel") && IsFinite(speed))
        m_Wheels[wheel].rotationSpeed = speed;
}

float VehicleWheelsDynData::getWheelRotationSpeed(uint32_t wheel) const
{
    return isWheel(wheel, "VehicleWheelsDynData::getWheelRotationSpeed: no such wheel") ? m_Wheels[wheel].rotationSpeed
                                                                                       : 0.0f;
}

void VehicleWheelsDynData::setWheelRotationAngle(uint32_t wheel, float angle)
{
    if (isWheel(wheel, "VehicleWheelsDynData::setWheelRotationAngle: no such wheel") && IsFinite(angle))
        m_Wheels[wheel].rotationAngle = angle;
}

float VehicleWheelsDynData::getWheelRotationAngle(uint32_t wheel) const
{
    return isWheel(wheel, "VehicleWheelsDynData::getWheelRotationAngle: no such wheel") ? m_Wheels[wheel].rotationAngle
                                                                                       : 0.0f;
}

void VehicleWheelsDynData::setToRestState()
{
    for (Wheel& wheel : m_Wheels)
        wheel.rotationSpeed = wheel.rotationAngle = 0.0f;
}

// ---- the vehicle ----------------------------------------------------------

VehicleNoDrive::VehicleNoDrive(uint32_t wheelCount)
    : mWheelsSimData(wheelCount), mWheelsDynData(wheelCount), m_Contacts(wheelCount), m_Inputs(wheelCount),
      m_Action(std::make_unique<VehicleAction>(*this))
{
}

// The scene still refers to the action, so it has to be unregistered here, before the members are
// destroyed. This calls into the scene, which must therefore still be alive.
VehicleNoDrive::~VehicleNoDrive()
{
    if (m_ActionScene)
        m_ActionScene->removeAction(*m_Action);
}

VehicleNoDrive* VehicleNoDrive::allocate(uint32_t wheelCount)
{
    if (wheelCount == 0 || wheelCount > kMaxWheels)
    {
        PHYSICS3D_INVALID_PARAMETER("VehicleNoDrive::allocate: a vehicle has 1 to 20 wheels");
        return nullptr;
    }
    return new VehicleNoDrive(wheelCount);
}

// The destructor is private, so this is how a host ends a vehicle's life. The pointer is dead once
// the call returns.
void VehicleNoDrive::free()
{
    delete this;
}

// Inputs, contacts and both wheel data blocks are sized from the same count in the constructor.
// They must keep equal sizes, because the step uses one wheel number for all four without checking
// it.
bool VehicleNoDrive::isWheel(uint32_t wheel, const char* operation) const
{
    return vehicle_detail::ReportUnlessWheel(m_Inputs.size(), wheel, operation);
}

// The pointer to member picks which input is written, so the torque and steering setters share the
// same checks.
void VehicleNoDrive::setInput(uint32_t wheel, float DriveInput::*input, float value, bool nonNegative,
                              const char* operation)
{
    if (!isWheel(wheel, operation))
        return;
    // NaN compares false with 0, so the sign test alone would let it through. Inputs last until
    // changed, and one bad torque would spoil the wheel's spin in every later pass.
    if (!IsFinite(value) || (nonNegative && value < 0.0f))
        return PHYSICS3D_INVALID_PARAMETER(operation);
    m_Inputs[wheel].*input = value;
}

float VehicleNoDrive::getInput(uint32_t wheel, float DriveInput::*input, const char* operation) const
{
    return isWheel(wheel, operation) ? m_Inputs[wheel].*input : 0.0f;
}

void VehicleNoDrive::setDriveTorque(uint32_t wheel, float torque)
{
    setInput(wheel, &DriveInput::driveTorque, torque, false, "VehicleNoDrive::setDriveTorque: no such wheel or not finite");
}

float VehicleNoDrive::getDriveTorque(uint32_t wheel) const
{
    return getInput(wheel, &DriveInput::driveTorque, "VehicleNoDrive::getDriveTorque: no such wheel");
}

// Only a magnitude is taken; wheelPass picks the direction against the current spin.
void VehicleNoDrive::setBrakeTorque(uint32_t wheel, float torque)
{
    setInput(wheel, &DriveInput::brakeTorque, torque, true,
             "VehicleNoDrive::setBrakeTorque: no such wheel, or not finite and at least 0");
}

float VehicleNoDrive::getBrakeTorque(uint32_t wheel) const
{
    return getInput(wheel, &DriveInput::brakeTorque, "VehicleNoDrive::getBrakeTorque: no such wheel");
}

void VehicleNoDrive::setSteerAngle(uint32_t wheel, float angle)
{
    setInput(wheel, &DriveInput::steerAngle, angle, false, "VehicleNoDrive::setSteerAngle: no such wheel or not finite");
}

float VehicleNoDrive::getSteerAngle(uint32_t wheel) const
{
    return getInput(wheel, &DriveInput::steerAngle, "VehicleNoDrive::getSteerAngle: no such wheel");
}

// Clearing the contacts also forgets the last compression, so the damper starts from the body's
// velocity at the next touch. A pending arming is dropped, while the action stays registered with
// its scene.
void VehicleNoDrive::setToRestState()
{
    mWheelsDynData.setToRestState();
    std::fill(m_Contacts.begin(), m_Contacts.end(), Contact());
    m_Armed = false;
}

void VehicleNoDrive::arm(const Vec3& gravity, const VehicleWheelQueryResult& results)
{
    Scene* scene = m_Actor ? m_Actor->getScene() : nullptr;
    // Registration follows the actor from scene to scene. Comparing first means repeated arming in
    // the same scene does not add the action twice, which would leave one behind after removal.
    if (scene != m_ActionScene)
    {
        if (m_ActionScene)
            m_ActionScene->removeAction(*m_Action);
        if (scene)
            scene->addAction(*m_Action);
        m_ActionScene = scene;
    }
    // An actor outside any scene leaves the vehicle unarmed, yet its results are still written
    // below.
    m_Armed = scene != nullptr;
    m_Gravity = gravity;
    // The step writes through this pointer again later, so the caller's array must stay valid
    // until the simulation step is over.
    m_Results = results;
    writeResults();
}

void VehicleNoDrive::writeResults() const
{
    // The smaller count wins: a short array is not overrun, and an empty record with a null
    // pointer is never touched.
    const uint32_t count = std::min(m_Results.nbWheelQueryResults, getNbWheels());
    for (uint32_t w = 0; w < count; ++w)
        m_Results.wheelQueryResults[w] = m_Contacts[w].result;
}

namespace vehicle_detail
{
// What one wheel does in a step, in world space.
struct WheelStep
{
    bool touching = false;
    float jounce = 0.0f;       // metres
    float springForce = 0.0f;  // N, the same in every pass
    btVector3 travel;                  // suspension travel direction
    btVector3 suspensionArm, tireArm;  // force points from the centre of mass
    btVector3 longitudinal, lateral;   // tire axes on the contact plane
};

// What one wheel pushes the body with in one pass (world impulses).
struct PassImpulse
{
    btVector3 suspension{0, 0, 0}, tire{0, 0, 0};
};

// The suspension compression where the wheel's ray meets the contact plane
// from the actor's current pose; false when the plane is out of reach.
bool JounceOnPlane(const btVector3& start, const btVector3& direction, float length, const btVector3& point,
                   const btVector3& normal, float maxCompression, float radius, float& jounce)
{
    // Negative when the ray runs against the surface normal. Values above -1e-4 mean a plane
    // almost parallel to the ray or facing away from it, where the division below would give a
    // huge or meaningless distance.
    const btScalar along = direction.dot(normal);
    if (along > btScalar(-1e-4))
        return false;
    const float distance = float((point - start).dot(normal) / along);
    if (distance < 0.0f || distance > length)
        return false;
    // With compression 0.3 and radius 0.35 the sum is 1.0. A distance of 1.0 gives jounce 0, the
    // rest position; 1.1 gives -0.1, hanging in droop; 0.5 would give 0.5 and is held at 0.3.
    jounce = std::min(maxCompression + 2.0f * radius - distance, maxCompression);
    return true;
}
} // namespace vehicle_detail

// The suspension force for the whole step: a spring about the rest position
// and a damper on the compression rate (from the last step's compression,
// or from the velocity when the wheel just landed), both limited by the
// sprung mass so that one step never overshoots.
float VehicleNoDrive::SuspensionForce(const VehicleSuspensionData& suspension, const Contact& contact,
                                      const vehicle_detail::WheelStep& step, const btRigidBody& body, float dt)
{
    const float sprungMass = std::max(suspension.sprungMass, vehicle_detail::kMinSprungMass);
    // Positive while the spring is being compressed. The contact must still hold the previous
    // step's compression here. A wheel that has just landed has none to compare with, so the
    // body's speed along the travel direction is used instead.
    const float rate = contact.touched ? (step.jounce - contact.jounce) / dt
                                       : float(body.getVelocityInLocalPoint(step.suspensionArm).dot(step.travel));
    // At the cap, one step of force changes the speed by jounce / dt, just enough to undo the
    // compression in that step. For 400 kg and dt 0.1 the cap is 40000 N/m; at dt 1/60 it rises to
    // 1440000.
    const float stiffness = std::min(suspension.springStrength, sprungMass / (dt * dt));
    // Dividing this way keeps the effective rate below sprungMass / dt however large the setting.
    // For 400 kg, 4500 N s/m and dt 1/60 the divisor is 1.1875, which leaves about 3789.
    const float damping = suspension.springDamperRate / (1.0f + dt * suspension.springDamperRate / sprungMass);
    // The ground can push but not pull, so a hanging or fast extending wheel gives 0. The spring
    // is unloaded at the rest position: 400 kg under 9.81 on 35000 N/m settles about 0.112 m
    // compressed.
    return std::max(0.0f, stiffness * step.jounce + damping * rate);
}

void VehicleNoDrive::stepArmed(float dt)
{
    using namespace vehicle_detail;
    if (!m_Armed)
        return;
    // Cleared before any early return, so an arming that finds nothing to do is still used up.
    m_Armed = false;
    // The actor may have left the scene, or moved to another, between arming and this call.
    btRigidBody* body = m_Actor && m_Actor->getScene() == m_ActionScene ? btRigidBody::upcast(&m_Actor->bulletObject())
                                                                         : nullptr;
    // A sleeping body is left alone, so a drive torque has no effect until something wakes the
    // actor. Writing the comparison as !(dt > 0) also catches NaN.
    if (!body || body->isStaticOrKinematicObject() || !body->isActive() || !(dt > 0.0f))
        return writeResults();
    std::vector<WheelStep> steps(getNbWheels());
    prepareWheels(*body, dt, steps);
    const btVector3 forward = ToBullet(m_Actor->getGlobalPose()).getBasis() * btVector3(0, 0, 1);
    // The absolute value makes reversing choose the same count as driving forward. With the
    // default settings 3 m/s either way gives 3 passes, and 5 m/s gives 1.
    const uint32_t passes = mWheelsSimData.getSubStepCount(std::fabs(float(body->getLinearVelocity().dot(forward))));
    const float h = dt / float(passes);
    // Every wheel of a pass sees the same body velocity: their impulses
    // go on together, so no wheel's order tilts the body.
    std::vector<PassImpulse> impulses(getNbWheels());
    // The body's pose does not change between passes, only its velocity does, so the prepared
    // steps stay valid and only slip and spin are worked out again.
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        for (uint32_t w = 0; w < getNbWheels(); ++w)
            impulses[w] = wheelPass(w, steps[w], *body, h);
        for (uint32_t w = 0; w < getNbWheels(); ++w)
            if (steps[w].touching)
            {
                body->applyImpulse(impulses[w].suspension, steps[w].suspensionArm);
                body->applyImpulse(impulses[w].tire, steps[w].tireArm);
            }
    }
    // Has to follow the passes, since it uses the final rotation angle and the compression left in
    // the results.
    finishWheels();
    writeResults();
}

// Meets each stored contact plane again from the current pose, as the body may have moved since
// the cast, and fills the values that stay fixed through all passes.
void VehicleNoDrive::prepareWheels(const btRigidBody& body, float dt, std::vector<vehicle_detail::WheelStep>& steps)
{
    using namespace vehicle_detail;
    const btTransform actorPose = ToBullet(m_Actor->getGlobalPose());
    const btMatrix3x3& rotation = actorPose.getBasis();
    const btVector3 localCentre = ToBullet(m_Actor->getCMassLocalPose().p);
    for (uint32_t w = 0; w < getNbWheels(); ++w)
    {
        const VehicleWheelsSimData::Wheel& sim = mWheelsSimData.m_Wheels[w];
        Contact& contact = m_Contacts[w];
        WheelStep& step = steps[w];
        const btMatrix3x3 steered = rotation * btMatrix3x3(Steering(m_Inputs[w].steerAngle));
        const btVector3 forward = steered * btVector3(0, 0, 1);
        const btVector3 localTravel = LocalTravel(sim.travelDirection);
        step.travel = rotation * localTravel;
        // Offsets are already relative to the centre of mass, so they are only rotated; Bullet
        // expects impulse points as world-axis arms from that centre.
        step.suspensionArm = rotation * ToBullet(sim.suspForceOffset);
        step.tireArm = rotation * ToBullet(sim.tireForceOffset);
        const SuspensionRay ray = LocalRay(sim.suspension, sim.wheel, localCentre, ToBullet(sim.centreOffset), localTravel);
        const btVector3 start = actorPose * ray.start;
        const btVector3 normal = ToBullet(contact.normal);
        // The order matters: the plane is looked at only for an enabled wheel whose ray hit, and
        // jounce is written only when the plane is within reach.
        step.touching = sim.enabled && contact.hit &&
                        JounceOnPlane(start, step.travel, ray.length, ToBullet(contact.point), normal,
                                      sim.suspension.maxCompression, sim.wheel.radius, step.jounce) &&
                        step.jounce >= -sim.suspension.maxDroop;
        if (step.touching)
            step.springForce = SuspensionForce(sim.suspension, contact, step, body, dt);
        // Must come after SuspensionForce, which compares the new compression with the one these
        // two lines overwrite. Stored the other way round, the damper would see a rate of 0.
        contact.touched = step.touching;
        contact.jounce = step.jounce;
        // Takes the part of the rolling direction that lies in the contact plane, so tire forces
        // do not push into or out of the ground. A wheel facing straight into the surface keeps
        // its unprojected direction.
        step.longitudinal = NormalisedOr(forward - normal * forward.dot(normal), forward);
        step.lateral = NormalisedOr(normal.cross(step.longitudinal), steered * btVector3(1, 0, 0));
        WheelQueryResult& result = contact.result;
        result.suspLineStart = FromBullet(start);
        result.suspLineDir = FromBullet(step.travel);
        result.suspLineLength = ray.length;
        result.isInAir = !step.touching;
        // The cast may have hit while the plane is out of reach at the current pose, so the shape
        // and actor it recorded are withdrawn. Full droop in suspJounce makes finishWheels draw
        // the wheel hanging down.
        if (!step.touching)
        {
            result.tireContactShape = nullptr;
            result.tireContactActor = nullptr;
            result.suspJounce = -sim.suspension.maxDroop;
            result.suspSpringForce = result.longitudinalSlip = result.lateralSlip = 0.0f;
        }
        result.tireContactPoint = contact.point;
        result.tireContactNormal = contact.normal;
        result.tireLongitudinalDir = FromBullet(step.longitudinal);
        result.tireLateralDir = FromBullet(step.lateral);
        result.steerAngle = m_Inputs[w].steerAngle;
    }
}

// Advances the wheel's spin at once but only returns the body's impulses, so the caller can apply
// those of all wheels together. Drive comes first, then the tire, then brake and damping.
vehicle_detail::PassImpulse VehicleNoDrive::wheelPass(uint32_t w, const vehicle_detail::WheelStep& step,
                                                      const btRigidBody& body, float h)
{
    using namespace vehicle_detail;
    const VehicleWheelsSimData::Wheel& sim = mWheelsSimData.m_Wheels[w];
    VehicleWheelsDynData::Wheel& dyn = mWheelsDynData.m_Wheels[w];
    const DriveInput& input = m_Inputs[w];
    const float inertia = std::max(sim.wheel.moi, 1e-6f);
    dyn.rotationSpeed += input.driveTorque * h / inertia;
    PassImpulse impulse;
    if (step.touching)
    {
        const float sprungMass = std::max(sim.suspension.sprungMass, kMinSprungMass);
        // Travel points down, so the minus pushes the body up. The force is the same in each pass,
        // and the passes add up to springForce times the full step.
        impulse.suspension = -step.travel * (step.springForce * h);
        // Tire: slip from the velocity at the contact, forces from the host's
        // function, never more than stops the slip in one pass.
        const btVector3 velocity = body.getVelocityInLocalPoint(step.tireArm);
        const float vLong = float(velocity.dot(step.longitudinal));
        const float vLat = float(velocity.dot(step.lateral));
        const float radius = std::max(sim.wheel.radius, 1e-5f);
        // Positive when the tread runs faster than the ground, as under power, and negative under
        // braking.
        const float slipSpeed = dyn.rotationSpeed * radius - vLong;
        // At 10 m/s with a tread speed of 12 the slip is 2 / 10 = 0.2. At 1 m/s with a tread speed
        // of 3 the default minimum of 4 takes over and gives 0.5 instead of 2.
        const float longSlip = slipSpeed / std::max(std::fabs(vLong), mWheelsSimData.getMinLongSlipDenominator());
        // Taking the size of vLong keeps the angle within a quarter turn to either side when the
        // vehicle reverses.
        const float latSlip = (vLat == 0.0f && vLong == 0.0f) ? 0.0f : std::atan2(vLat, std::fabs(vLong));
        const float gravity = float(ToBullet(m_Gravity).length());
        // The floor keeps the load ratio finite when gravity is zero.
        const float restLoad = std::max(sprungMass * gravity, 1e-6f);
        // For 400 kg at 9.81 the rest load is 3924 N, so a spring force of 5886 N gives 1.5 before
        // the filter.
        const float normalised = mWheelsSimData.getTireLoadFilterData().filter(step.springForce / restLoad);
        float torque = 0.0f, longForce = 0.0f, latForce = 0.0f, align = 0.0f;
        // Without a function the forces and the torque stay 0, so the wheel only answers to drive,
        // brake and damping.
        if (TireForceFunction tireForce = mWheelsDynData.getTireForceShaderFunction())
            tireForce(dyn.shaderData, 1.0f, longSlip, latSlip, 0.0f, dyn.rotationSpeed, radius, 1.0f / radius, restLoad,
                      normalised, normalised * restLoad, gravity, gravity > 0.0f ? 1.0f / gravity : 0.0f, torque,
                      longForce, latForce, align);
        // One bad number from the host discards all three, so no NaN reaches the body or the spin.
        if (!IsFinite(longForce) || !IsFinite(latForce) || !IsFinite(torque))
            longForce = latForce = torque = 0.0f;
        // A tire impulse changes both the body's speed and the tread speed, so the slip closes
        // faster than the body's mass suggests. With 400 kg, radius 0.35 and inertia 1 this is 1 /
        // (0.0025 + 0.1225) = 8 kg, and a slip of 2 m/s is stopped by 16 N s.
        const float longMass = 1.0f / (1.0f / sprungMass + radius * radius / inertia);
        const float longLimit = longMass * std::fabs(slipSpeed), latLimit = sprungMass * std::fabs(vLat);
        const float longImpulse = std::clamp(longForce * h, -longLimit, longLimit);
        const float latImpulse = std::clamp(latForce * h, -latLimit, latLimit);
        impulse.tire = step.longitudinal * longImpulse + step.lateral * latImpulse;
        // The wheel's torque is cut by the same share as the force, to keep the two in step. If 20
        // N s was asked and 16 allowed, the scale is 0.8. A zero force would give 0 / 0, so it
        // uses 1.
        const float torqueScale = longForce != 0.0f ? longImpulse / (longForce * h) : 1.0f;
        dyn.rotationSpeed += torque * torqueScale * h / inertia;

        // Each pass overwrites these, so the host sees the slips of the last one.
        WheelQueryResult& result = m_Contacts[w].result;
        result.suspJounce = step.jounce;
        result.suspSpringForce = step.springForce;
        result.longitudinalSlip = longSlip;
        result.lateralSlip = latSlip;
    }
    // The brake takes out of the spin what its torque can in the pass.
    const float braked = input.brakeTorque * h / inertia;
    // Stopping at exactly 0 keeps the brake from reversing the wheel. With 1500 N m, inertia 1 and
    // a pass of 1/180 s it can take 8.33 rad/s: a spin of 5 becomes 0, and one of 20 becomes about
    // 11.67.
    dyn.rotationSpeed = std::fabs(dyn.rotationSpeed) <= braked ? 0.0f : dyn.rotationSpeed - std::copysign(braked, dyn.rotationSpeed);
    // Dividing, rather than subtracting a share, shrinks the spin without changing its sign for
    // any damping rate of 0 or more.
    dyn.rotationSpeed /= 1.0f + h * sim.wheel.dampingRate / inertia;
    // Wrapping keeps the angle small enough for float precision. fmod keeps the sign, so a wheel
    // rolling backwards has angles between -2 pi and 0.
    dyn.rotationAngle = std::fmod(dyn.rotationAngle + dyn.rotationSpeed * h, kTwoPi);
    return impulse;
}

void VehicleNoDrive::finishWheels()
{
    const btVector3 localCentre = ToBullet(m_Actor->getCMassLocalPose().p);
    for (uint32_t w = 0; w < getNbWheels(); ++w)
    {
        const VehicleWheelsSimData::Wheel& sim = mWheelsSimData.m_Wheels[w];
        WheelQueryResult& result = m_Contacts[w].result;
        const btVector3 travel = vehicle_detail::LocalTravel(sim.travelDirection);
        // Subtracting along the downward travel lifts the wheel as it compresses: a jounce of 0.1
        // puts the centre 0.1 above its rest position.
        const btVector3 centre = localCentre + ToBullet(sim.centreOffset) - travel * result.suspJounce;
        const btQuaternion spin(btVector3(1, 0, 0), mWheelsDynData.m_Wheels[w].rotationAngle);
        // The right-hand factor acts first, so the wheel spins about its own axle and the steering
        // then turns axle and wheel together.
        result.localPose = Pose{FromBullet(vehicle_detail::Steering(m_Inputs[w].steerAngle) * spin), FromBullet(centre)};
    }
}

void VehicleSuspensionRaycasts(BatchQuery& query, uint32_t vehicleCount, VehicleNoDrive* const* vehicles,
                               uint32_t resultCapacity)
{
    using namespace vehicle_detail;
    // The i-th entry belongs to the i-th ray, and results are read from index 0, so the query has
    // to arrive with nothing queued. The pointers hold because no contact array is resized
    // meanwhile.
    std::vector<VehicleNoDrive::Contact*> cast;
    for (uint32_t v = 0; v < vehicleCount; ++v)
    {
        VehicleNoDrive& vehicle = *vehicles[v];
        const btTransform actor = vehicle.m_Actor ? ToBullet(vehicle.m_Actor->getGlobalPose()) : btTransform::getIdentity();
        const btVector3 centre = vehicle.m_Actor ? ToBullet(vehicle.m_Actor->getCMassLocalPose().p) : btVector3(0, 0, 0);
        for (uint32_t w = 0; w < vehicle.getNbWheels(); ++w)
        {
            const VehicleWheelsSimData::Wheel& sim = vehicle.mWheelsSimData.m_Wheels[w];
            VehicleNoDrive::Contact& contact = vehicle.m_Contacts[w];
            // Reset before any reason to skip the wheel, so one that is not cast counts as
            // airborne. The touched flag and the last compression are kept, because the damper
            // needs them in the coming step.
            contact.hit = false;
            contact.result.tireContactShape = nullptr;
            contact.result.tireContactActor = nullptr;
            contact.result.isInAir = true;
            const SuspensionRay ray =
                LocalRay(sim.suspension, sim.wheel, centre, ToBullet(sim.centreOffset), LocalTravel(sim.travelDirection));
            // Rays are handed out in vehicle and wheel order until the result capacity or the
            // query's own limit is reached. The negated comparison also turns away a NaN length.
            if (!vehicle.m_Actor || !sim.enabled || !(ray.length > 0.0f) || !IsFinite(ray.length) ||
                cast.size() >= resultCapacity || query.getNbQueued() >= query.getDesc().maxRaycasts)
                continue;
            const Vec3 origin = FromBullet(actor * ray.start);
            // A direction is only rotated; the full transform would add the actor's position to
            // it.
            const Vec3 direction = FromBullet(actor.getBasis() * ray.direction);
            if (!IsFinite(origin) || !IsFinite(direction))
                continue;
            query.raycast(origin, direction, ray.length, sim.queryFilterData);
            cast.push_back(&contact);
        }
    }
    query.execute();
    const RaycastQueryResult* executed = query.getDesc().raycastResults;
    for (size_t i = 0; i < cast.size(); ++i)
    {
        // No blocking hit leaves the airborne state set above.
        if (!executed[i].hasBlock)
            continue;
        VehicleNoDrive::Contact& contact = *cast[i];
        contact.hit = true;
        contact.point = executed[i].block.position;
        contact.normal = executed[i].block.normal;
        contact.result.tireContactShape = executed[i].block.shape;
        contact.result.tireContactActor = executed[i].block.actor;
        // Provisional: the step decides again from the pose it finds.
        contact.result.isInAir = false;
    }
}

// Reads one result record per vehicle, so the results array must hold vehicleCount entries.
void VehicleUpdates(const Vec3& gravity, uint32_t vehicleCount, VehicleNoDrive* const* vehicles,
                    VehicleWheelQueryResult* results)
{
    for (uint32_t v = 0; v < vehicleCount; ++v)
        vehicles[v]->arm(gravity, results[v]);
}

namespace vehicle_detail
{
// Solves the n x n system (n <= 3) in place by elimination; false when singular.
bool Solve(int n, double a[3][3], double b[3])
{
    for (int col = 0; col < n; ++col)
    {
        // Taking the largest entry left in the column as the divisor limits rounding error and
        // avoids a zero on the diagonal when another row can serve.
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
                pivot = row;
        // An absolute threshold works here because the caller scales the lever arms to at most 1.
        if (std::fabs(a[pivot][col]) < 1e-9)
            return false;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        // Clears the column above the pivot as well as below, so no back substitution is needed
        // and one division per row finishes the job.
        for (int row = 0; row < n; ++row)
        {
            if (row == col)
                continue;
            const double factor = a[row][col] / a[col][col];
            for (int k = col; k < n; ++k)
                a[row][k] -= factor * a[col][k];
            b[row] -= factor * b[col];
        }
    }
    for (int i = 0; i < n; ++i)
        b[i] /= a[i][i];
    return true;
}

// The smallest shares m with sum m = total and sum m * row_k = 0 for the
// given lever-arm rows: m = A^T (A A^T)^-1 (total, 0, ...).
bool MinimumNormShares(uint32_t count, int rows, const double* const arms[2], float total, float* shares)
{
    double normal[3][3] = {}, rhs[3] = {double(total), 0.0, 0.0};
    for (uint32_t i = 0; i < count; ++i)
    {
        const double row[3] = {1.0, rows > 1 ? arms[0][i] : 0.0, rows > 2 ? arms[1][i] : 0.0};
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < rows; ++c)
                normal[r][c] += row[r] * row[c];
    }
    if (!Solve(rows, normal, rhs))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        shares[i] = float(rhs[0] + (rows > 1 ? rhs[1] * arms[0][i] : 0.0) + (rows > 2 ? rhs[2] * arms[1][i] : 0.0));
    return true;
}
} // namespace vehicle_detail

void VehicleComputeSprungMasses(uint32_t wheelCount, const Vec3* positions, const Vec3& centreOfMass, float totalMass,
                                uint32_t gravityAxis, float* sprungMasses)
{
    // Nothing to share out, and the equal split at the end would divide by zero.
    if (wheelCount == 0)
        return;
    // Picks the two axes across gravity: 1 and 2 for axis 0, 0 and 2 for axis 1, 0 and 1 for axis
    // 2. Height along gravity has no influence on the balance.
    const uint32_t axisA = gravityAxis == 0 ? 1 : 0, axisB = gravityAxis == 2 ? 1 : 2;
    auto component = [](const Vec3& v, uint32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    std::vector<double> a(wheelCount), b(wheelCount), line(wheelCount);
    double extent = 0.0;
    for (uint32_t i = 0; i < wheelCount; ++i)
    {
        // Measured from the centre of mass, so balance means that share times arm sums to zero on
        // both axes.
        a[i] = component(positions[i], axisA) - component(centreOfMass, axisA);
        b[i] = component(positions[i], axisB) - component(centreOfMass, axisB);
        extent = std::max(extent, std::fabs(a[i]) + std::fabs(b[i]));
    }
    // Lever arms in units of the wheels' extent keep the system well scaled.
    const double scale = extent > 1e-9 ? 1.0 / extent : 1.0;
    for (uint32_t i = 0; i < wheelCount; ++i)
        a[i] *= scale, b[i] *= scale;
    const double* plane[2] = {a.data(), b.data()};
    // Three or more wheels in one line make this system singular; it then fails without writing
    // shares, and the line case below takes over. One or two wheels go there directly.
    if (wheelCount >= 3 && vehicle_detail::MinimumNormShares(wheelCount, 3, plane, totalMass, sprungMasses))
        return;
    // In one line: balance along the line through the two farthest apart.
    uint32_t far0 = 0, far1 = 0;
    double best = 0.0;
    for (uint32_t i = 0; i < wheelCount; ++i)
        for (uint32_t j = i + 1; j < wheelCount; ++j)
        {
            const double d = (a[i] - a[j]) * (a[i] - a[j]) + (b[i] - b[j]) * (b[i] - b[j]);
            if (d > best)
                best = d, far0 = i, far1 = j;
        }
    // A squared distance in scaled units; below it the wheels count as standing on one point, with
    // no line to balance along.
    if (best > 1e-12)
    {
        const double length = std::sqrt(best);
        const double ua = (a[far1] - a[far0]) / length, ub = (b[far1] - b[far0]) / length;
        // Projects each wheel onto the line's direction. Any sideways distance from the line to
        // the centre of mass drops out, as wheels in one line cannot balance it.
        for (uint32_t i = 0; i < wheelCount; ++i)
            line[i] = a[i] * ua + b[i] * ub;
        const double* along[2] = {line.data(), nullptr};
        if (vehicle_detail::MinimumNormShares(wheelCount, 2, along, totalMass, sprungMasses))
            return;
    }
    // The last resort, which keeps the sum at totalMass: 1200 kg on four wheels at one point gives
    // 300 each.
    std::fill(sprungMasses, sprungMasses + wheelCount, totalMass / float(wheelCount));
}
} // namespace physics3d
