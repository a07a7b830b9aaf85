/*
 * Ties one wheel component to one slot of the vehicle owned by its body and keeps that slot's kit
 * data in step with the component's settings. Create finds the body, then either takes a disabled
 * slot or has GrowVehicle build a vehicle one slot larger; both paths run SetupWheel, and Cleanup
 * gives the slot back. Setters store the value first and then push it to the slot, using
 * SlotVehicle to find out whether there is one. The friction curves are the exception: the kit
 * holds a pointer to them and WheelTireForce reads them in place. Wheels of one vehicle share the
 * body's mass, so attaching, detaching or moving one recomputes the share of the others.
 */
#include "Runtime/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Vehicle.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/ShapeFilterData.h"
#include "Runtime/Physics/SoftJointLimit.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/Transform/Transform.h"

namespace wheelcollider
{
constexpr UInt32 kSettingMetaFlag = 0x800;
constexpr UInt32 kEnabledMetaFlags = 0x101;
// Border between the two sub-step counts: a slow vehicle is stepped 5 times per update and a fast
// one once.
constexpr float kSubStepThresholdSpeed = 5.0f;  // m/s
constexpr uint32_t kLowSpeedSubSteps = 5, kHighSpeedSubSteps = 1;
constexpr float kMinLongSlipDenominator = 4.0f;  // m/s
// Neither the parent bit (0x20) nor the scale bit (0x08) is set, so TransformChanged recomputes
// offsets and masses but leaves radius and travel alone.
constexpr unsigned kOffsetsAndMasses = 3;        // position and rotation changed
// Unit length, so multiplying it by a distance in metres gives an offset in metres. Droop runs
// along it and compression against it.
const Vector3f kTravelDirection(0.0f, -1.0f, 0.0f);
// The settings a reset gives.
constexpr float kDefaultRadius = 0.5f;               // metres
constexpr JointSpring kDefaultSpring{35000.0f, 4500.0f, 0.5f};
constexpr float kDefaultSuspensionDistance = 0.3f;   // metres
constexpr float kDefaultMass = 20.0f;                // kg
constexpr float kDefaultDampingRate = 0.25f;
// Values follow the field order of WheelFrictionCurve: this curve peaks at 1.0 at slip 0.4,
// settles at 0.5 from slip 0.8 on, and has stiffness 1.
constexpr WheelFrictionCurve kDefaultForwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
constexpr WheelFrictionCurve kDefaultSidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

// Zero counts as positive, which is harmless for the default curves because they evaluate to 0 at
// zero slip.
float Sign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

template<class Handler>
void RegisterWheelMessage(const MessageIdentifier& message, Handler handler)
{
    RegisterMessageCallback(WheelCollider::kClassID, message, handler, message.parameterType);
}
} // namespace wheelcollider

// Two cubics joined at the extremum, where both have slope 0, so the force has no kink there. With
// the default forward curve, slip 0.2 gives u = 0.5 and 0.5 + 0.25 - 0.125 = 0.625; slip 0.6 gives
// u = 0.5 on the falling part and 1.0 - 0.5 * 0.5 = 0.75.
float WheelFrictionCurve::Evaluate(float slip) const
{
    const float rise = asymptoteSlip - extremumSlip;
    // Guards the two divisions below, and also the divisions by extremumValue in WheelTireForce,
    // which are skipped when the curve returned 0.
    if (extremumSlip == 0.0f || rise == 0.0f || extremumValue == 0.0f)
        return 0.0f;
    if (slip < extremumSlip)
    {
        const float u = slip / extremumSlip;
        return extremumValue * (u + u * u - u * u * u);
    }
    if (slip < asymptoteSlip)
    {
        const float u = (slip - extremumSlip) / rise;
        return extremumValue + (asymptoteValue - extremumValue) * (3.0f * u * u - 2.0f * u * u * u);
    }
    return asymptoteValue;
}

void WheelTireForce(const void* shaderData, float, float longSlip, float latSlip, float, float, float wheelRadius, float,
                    float, float, float tireLoad, float, float, float& wheelTorque, float& tireLongForceMag,
                    float& tireLatForceMag, float& tireAlignMoment)
{
    // The pointer is a wheel's m_Friction array, so the order forward then sideways must match the
    // indices used by the setters.
    const WheelFrictionCurve& forward = static_cast<const WheelFrictionCurve*>(shaderData)[0];
    const WheelFrictionCurve& sideways = static_cast<const WheelFrictionCurve*>(shaderData)[1];
    const float fx = wheelcollider::Sign(longSlip) * forward.Evaluate(std::fabs(longSlip));
    // The lateral force opposes its slip, while the longitudinal force above takes the sign of its
    // slip.
    const float fy = -wheelcollider::Sign(latSlip) * sideways.Evaluate(std::fabs(latSlip));
    // A degenerate curve gives no force and stays out of the ellipse.
    const float kx = fx != 0.0f ? fx / forward.extremumValue : 0.0f;
    const float ky = fy != 0.0f ? fy / sideways.extremumValue : 0.0f;
    // Each force is measured as a fraction of its own curve's peak, so a sum of squares above 1
    // means the pair lies outside the friction ellipse. With both at their peak k is 2, and each
    // force is scaled by about 0.707.
    const float k = kx * kx + ky * ky;
    float longitudinal = fx * tireLoad, lateral = fy * tireLoad;
    if (k > 1.0f)
    {
        const float scale = 1.0f / std::sqrt(k);
        longitudinal *= scale;
        lateral *= scale;
    }
    // Stiffness is applied after the ellipse limit, so it scales the final force and does not
    // affect when the limit sets in.
    tireLongForceMag = longitudinal * forward.stiffness;
    tireLatForceMag = lateral * sideways.stiffness;
    // Reaction of the ground force on the wheel, acting at the radius: 3000 N at 0.5 m gives -1500
    // N m.
    wheelTorque = -(tireLongForceMag * wheelRadius);
    tireAlignMoment = 0.0f;
}

// The spring stays at zero until a load or a reset fills it. The curves get real defaults here
// because a zeroed WheelFrictionCurve yields no tire force at all.
WheelCollider::WheelCollider(MemLabelIdentifier label, int mode) : Collider(label, mode)
{
    m_SuspensionSpring = JointSpring{0.0f, 0.0f, 0.0f};
    m_Friction[0] = wheelcollider::kDefaultForwardFriction;
    m_Friction[1] = wheelcollider::kDefaultSidewaysFriction;
}

void WheelCollider::RegisterClass()
{
    RegisterClassAfterBase<WheelCollider, Collider>("WheelCollider", false);
}

void WheelCollider::InitializeClass()
{
    // The handlers are registered under this class's ID, which is what makes the static_cast of
    // the receiver valid.
    wheelcollider::RegisterWheelMessage(kOnLayersChanged, [](Object* receiver, int, MessageData&) {
        static_cast<WheelCollider*>(receiver)->OnWheelLayersChanged();
    });
    // Only an enabled wheel on an active game object attaches.
    wheelcollider::RegisterWheelMessage(kForceRecreateCollider, [](Object* receiver, int, MessageData&) {
        static_cast<WheelCollider*>(receiver)->RecreateIgnoring(nullptr);
    });
    // The message's integer carries the change mask that TransformChanged tests bit by bit.
    wheelcollider::RegisterWheelMessage(kOnTransformChanged, [](Object* receiver, int, MessageData& data) {
        static_cast<WheelCollider*>(receiver)->TransformChanged(unsigned(data.data.intValue));
    });
}

template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // Goes straight to Component and bypasses Collider's Transfer, which is why m_Enabled is
    // transferred explicitly below. The names and their order define the stored layout, so
    // changing them affects existing data.
    Kyvex::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center", kVectorNodeFlag);
    transfer.Transfer(m_Radius, "m_Radius", wheelcollider::kSettingMetaFlag);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", wheelcollider::kSettingMetaFlag);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", wheelcollider::kSettingMetaFlag);
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance", wheelcollider::kSettingMetaFlag);
    transfer.Transfer(m_Mass, "m_Mass", wheelcollider::kSettingMetaFlag);
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate", wheelcollider::kSettingMetaFlag);
    transfer.Transfer(m_Friction[0], "m_ForwardFriction");
    transfer.Transfer(m_Friction[1], "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", wheelcollider::kEnabledMetaFlags);
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(WheelCollider)

void WheelCollider::CleanupBeforeDestroy()
{
    // The slot is given back before the base class tears down, so that the vehicle's user data no
    // longer points at this component.
    Cleanup();
    Collider::CleanupBeforeDestroy();
}

void WheelCollider::AwakeAfterLoad(int mode)
{
    // Each setter receives its own field, so the stored value stays the same, but the push to the
    // slot still happens. This relies on the setters comparing only around the store and never
    // returning early on an equal value.
    if (m_WheelIndex >= 0)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionSpring(m_SuspensionSpring);
        SetSuspensionDistance(m_SuspensionDistance);
        SetForceAppPointDistance(m_ForceAppPointDistance);
        SetMass(m_Mass);
        SetWheelDampingRate(m_WheelDampingRate);
        SetForwardFriction(m_Friction[0]);
        SetSidewaysFriction(m_Friction[1]);
    }
    Collider::AwakeAfterLoad(mode);
}

void WheelCollider::CheckConsistency()
{
    Collider::CheckConsistency();
    // The travel is split as d * (1 - t) and d * t, so a t outside [0, 1] would make one part
    // negative: d = 0.3 with t = 1.2 would give a compression of -0.06.
    m_SuspensionSpring.targetPosition = std::clamp(m_SuspensionSpring.targetPosition, 0.0f, 1.0f);
}

// Writes the fields alone and touches no slot; ResetUsingContext is the variant that also updates
// an attached wheel.
void WheelCollider::ResetToDefaults()
{
    using namespace wheelcollider;
    m_Center = Vector3f::zero;
    m_Radius = kDefaultRadius;
    m_SuspensionSpring = kDefaultSpring;
    m_SuspensionDistance = kDefaultSuspensionDistance;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = kDefaultMass;
    m_WheelDampingRate = kDefaultDampingRate;
    m_Friction[0] = kDefaultForwardFriction;
    m_Friction[1] = kDefaultSidewaysFriction;
}

void WheelCollider::ResetUsingContext()
{
    using namespace wheelcollider;
    SetCenter(Vector3f::zero);
    SetRadius(kDefaultRadius);
    SetSuspensionSpring(kDefaultSpring);
    SetSuspensionDistance(kDefaultSuspensionDistance);
    SetForceAppPointDistance(0.0f);
    SetMass(kDefaultMass);
    SetWheelDampingRate(kDefaultDampingRate);
    SetForwardFriction(kDefaultForwardFriction);
    SetSidewaysFriction(kDefaultSidewaysFriction);
}

void WheelCollider::Deactivate(int mode)
{
    Collider::Deactivate(mode);
    Cleanup();
}

// ---- scaled values and the body ------------------------------------------

float WheelCollider::GetScaledRadius() const
{
    // The absolute value handles mirrored objects: radius 0.5 with a y scale of -2 gives 1.0. The
    // floor keeps the radius above zero when the object is scaled flat.
    return std::max(std::fabs(m_Radius * GetTransform().GetWorldScaleLossy().y), kMinScaledLength);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    return std::max(std::fabs(m_SuspensionDistance * GetTransform().GetWorldScaleLossy().y), kMinScaledLength);
}

float WheelCollider::GetScaledForceAppPointDistance() const
{
    // No floor here, since 0 is a valid distance. The absolute value covers the scale alone, so
    // the distance keeps its own sign.
    return m_ForceAppPointDistance * std::fabs(GetTransform().GetWorldScaleLossy().y);
}

Rigidbody* WheelCollider::FindRigidbody(const Rigidbody* ignored) const
{
    // An ignored body is treated as if it were absent, so the search carries on to the ancestors.
    auto bodyOf = [ignored](Kyvex::GameObject* gameObject) -> Rigidbody* {
        auto* body = gameObject ? static_cast<Rigidbody*>(gameObject->QueryComponentExact(Rigidbody::kClassID)) : nullptr;
        return body != ignored ? body : nullptr;
    };
    if (!GetGameObject())
        return nullptr;
    if (Rigidbody* own = bodyOf(GetGameObject()))
        return own;
    for (Transform* ancestor = GetTransform().GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (Rigidbody* body = bodyOf(ancestor->GetGameObject()))
            return body;
    return nullptr;
}

// Gate for slot access: null means there is nothing to update. Test the result before using
// m_WheelIndex as a slot, because -1 cast to unsigned would become a huge index.
physics3d::VehicleNoDrive* WheelCollider::SlotVehicle() const
{
    if (!m_AttachedBody || m_WheelIndex < 0 || !m_AttachedBody->GetActor())
        return nullptr;
    return m_AttachedBody->GetVehicle();
}

// A sleeping body would not react to a changed wheel setting until something else woke it.
void WheelCollider::WakeBody() const
{
    if (m_AttachedBody)
        WakeUpActor(m_AttachedBody->GetActor());
}

// ---- attaching and detaching ---------------------------------------------

void WheelCollider::CreateIfNeeded()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    // A wheel that already holds a slot is left alone, so repeated calls do nothing more.
    if (m_WheelIndex < 0 && gameObject && gameObject->IsActive() && m_Enabled)
        Create(nullptr);
}

void WheelCollider::Create(const Rigidbody* ignored)
{
    // Makes the call double as a re-creation. The body is tested as well as the index because an
    // earlier attempt may have set m_AttachedBody and then failed to get a slot.
    if (m_AttachedBody || m_WheelIndex >= 0)
        Cleanup();
    Rigidbody* body = FindRigidbody(ignored);
    if (!body)
        return ObjectLogError("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
    // Without a kit (its start-up has said so) or the physics settings
    // nothing is simulated.
    if (!GetPhysicsSDK() || !PhysicsManager::Exists())
        return;
    body->Create(true);
    // Set before a slot is secured because SetupWheel and GrowVehicle read the body from here. On
    // a later failure the index stays -1, so SlotVehicle still returns null.
    m_AttachedBody = body;
    if (!body->GetActor())
        return ObjectLogError("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                              GetInstanceID());
    // The lowest disabled slot wins: if the wheel in slot 1 of 4 has left, the next one takes slot
    // 1 and no new vehicle is allocated.
    if (physics3d::VehicleNoDrive* vehicle = body->GetVehicle())
        for (uint32_t slot = 0; slot < vehicle->getNbWheels(); ++slot)
            if (vehicle->mWheelsSimData.getIsWheelDisabled(slot))
            {
                SetupWheel(slot);
                GetPhysicsManager().MarkVehicleForUpdate(body->GetVehicleIndex());
                return;
            }
    GrowVehicle();
}

// A vehicle's slot count is fixed at allocation, so growing means building a new vehicle, carrying
// the old wheels over and freeing the old one. Create gets here with no vehicle or with every slot
// enabled, so each copied slot belongs to an attached wheel.
void WheelCollider::GrowVehicle()
{
    Rigidbody& body = *m_AttachedBody;
    physics3d::VehicleNoDrive* old = body.GetVehicle();
    const int oldIndex = body.GetVehicleIndex();
    const uint32_t n = old ? old->getNbWheels() : 0;
    if (n == kMaxWheels)
        return ObjectLogError("Could not create wheel collider.  Maximum number of wheels per actor is 20.",
                              GetInstanceID());
    // Nothing has been changed yet, so a failed allocation leaves the existing vehicle and its
    // wheels as they were.
    physics3d::VehicleNoDrive* vehicle = physics3d::VehicleNoDrive::allocate(n + 1);
    if (!vehicle)
        return;
    std::vector<physics3d::WheelQueryResult> states(n + 1);
    std::copy_n(body.GetWheelStates().begin(), std::min<size_t>(n, body.GetWheelStates().size()), states.begin());
    // Swapped before registration because the manager is handed a pointer to this buffer. The old
    // buffer lives on in the local until the function returns, by which time the old vehicle has
    // been unregistered.
    body.GetWheelStates().swap(states);
    body.SetVehicle(vehicle);
    const int index = GetPhysicsManager().RegisterVehicle(*vehicle, body.GetWheelStates().data(), n + 1);
    body.SetVehicleIndex(index);
    m_WheelIndex = int(n);

    physics3d::VehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    sim.setMinLongSlipDenominator(wheelcollider::kMinLongSlipDenominator);
    if (old)
        sim.setTireLoadFilterData(old->mWheelsSimData.getTireLoadFilterData());
    // The user data must be in place before SetupWheel runs: its mass distribution walks all
    // enabled slots and uses these pointers to refresh each wheel's offsets in the new vehicle.
    // With no old vehicle n is 0 and the loop is skipped.
    for (uint32_t i = 0; i < n; ++i)
    {
        sim.copy(old->mWheelsSimData, i, i);
        vehicle->mWheelsDynData.setUserData(i, old->mWheelsDynData.getUserData(i));
    }
    SetupWheel(n);
    vehicle->setup(*body.GetActor());
    vehicle->setToRestState();
    // Restored after setToRestState, which would otherwise discard the spin and inputs of the
    // wheels already rolling.
    for (uint32_t i = 0; i < n; ++i)
    {
        vehicle->mWheelsDynData.setWheelRotationSpeed(i, old->mWheelsDynData.getWheelRotationSpeed(i));
        vehicle->mWheelsDynData.setWheelRotationAngle(i, old->mWheelsDynData.getWheelRotationAngle(i));
        vehicle->mWheelsDynData.setTireForceShaderData(i, old->mWheelsDynData.getTireForceShaderData(i));
        vehicle->setDriveTorque(i, old->getDriveTorque(i));
        vehicle->setBrakeTorque(i, old->getBrakeTorque(i));
        vehicle->setSteerAngle(i, old->getSteerAngle(i));
    }
    vehicle->mWheelsDynData.setTireForceShaderData(n, m_Friction);
    // Belongs to the vehicle rather than to a slot, so it is set once per allocation; a wheel
    // reusing a slot supplies just its curves.
    vehicle->mWheelsDynData.setTireForceShaderFunction(&WheelTireForce);
    if (old)
    {
        // Released last, since the loops above read from the old vehicle. oldIndex was saved
        // earlier because the body's index now refers to the new one.
        GetPhysicsManager().UnregisterVehicle(*old, oldIndex);
        old->free();
    }
}

// Needs m_AttachedBody and its vehicle to be set. The slot may be new or reused, so its settings
// are written from scratch.
void WheelCollider::SetupWheel(uint32_t slot)
{
    Rigidbody& body = *m_AttachedBody;
    physics3d::VehicleNoDrive& vehicle = *body.GetVehicle();
    physics3d::VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    // Must come before the mass distribution below, which skips disabled slots.
    sim.enableWheel(slot);
    sim.setSubStepCount(wheelcollider::kSubStepThresholdSpeed, wheelcollider::kLowSpeedSubSteps,
                        wheelcollider::kHighSpeedSubSteps);
    // Set before UpdateWheelOffsets and UpdateDriveInputs, which reach the slot through
    // SlotVehicle and would do nothing with an index of -1.
    m_WheelIndex = int(slot);

    const float d = GetScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition, r = GetScaledRadius();
    physics3d::VehicleSuspensionData suspension;
    suspension.springStrength = m_SuspensionSpring.spring;
    suspension.springDamperRate = m_SuspensionSpring.damper;
    // The target position divides the travel: d = 0.3 and t = 0.25 give 0.225 m of compression and
    // 0.075 m of droop.
    suspension.maxCompression = d * (1.0f - t);
    suspension.maxDroop = d * t;
    // Provisional; DistributeSprungMasses replaces it with this wheel's share further down.
    suspension.sprungMass = body.GetMass();
    sim.setSuspensionData(slot, suspension);
    physics3d::VehicleWheelData wheel;
    wheel.radius = r;
    wheel.width = 0.1f;
    wheel.mass = std::max(m_Mass, kMinMass);
    // Moment of inertia of a solid cylinder about its axle: 20 kg at 0.5 m gives 2.5 kg m².
    wheel.moi = 0.5f * wheel.mass * r * r;
    wheel.dampingRate = m_WheelDampingRate;
    wheel.maxBrakeTorque = 1500.0f;
    sim.setWheelData(slot, wheel);
    // The kit's tire data is carried along; the tire model is WheelTireForce.
    sim.setTireData(slot, physics3d::VehicleTireData());
    // Must precede UpdateWheelOffsets, which reads the direction back from the slot.
    sim.setSuspTravelDirection(slot, ToKit(wheelcollider::kTravelDirection));
    UpdateWheelOffsets();

    vehicle.mWheelsDynData.setUserData(slot, this);
    // No shape is mapped, as the wheel has none for the kit to pose.
    sim.setWheelShapeMapping(slot, -1);
    physics3d::FilterData data;
    data.word0 = GetGameObject()->GetLayer();
    // A pointer does not fit in one 32-bit word, so it is spread over word1 and word3.
    SplitColliderPointer(this, data.word1, data.word3);
    // word2's vehicle tag is written by the manager at the next step: the
    // vehicle was marked for that when it took this slot.
    sim.setSceneQueryFilterData(slot, data);
    // One more wheel changes the share of all the others, so the whole vehicle is redistributed.
    DistributeSprungMasses(vehicle, body.GetMass());
    // The kit keeps this pointer, so later curve changes take effect without another push, and the
    // array has to stay at the same address while the slot is held.
    vehicle.mWheelsDynData.setTireForceShaderData(slot, m_Friction);
    UpdateDriveInputs();
}

// Can be called repeatedly: without a slot it just resets the two fields at the end.
void WheelCollider::Cleanup()
{
    Rigidbody* body = m_AttachedBody;
    physics3d::VehicleNoDrive* vehicle = body && m_WheelIndex >= 0 ? body->GetVehicle() : nullptr;
    if (vehicle)
    {
        const uint32_t slot = uint32_t(m_WheelIndex);
        // Clearing the pointer also makes WheelsOf skip this slot.
        vehicle->mWheelsDynData.setUserData(slot, nullptr);
        vehicle->mWheelsSimData.disableWheel(slot);
        vehicle->setDriveTorque(slot, 0.0f);
        vehicle->setBrakeTorque(slot, 0.0f);
        vehicle->setSteerAngle(slot, 0.0f);
        vehicle->mWheelsSimData.setSceneQueryFilterData(slot, physics3d::FilterData());
        bool anyEnabled = false;
        for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
            anyEnabled = anyEnabled || !vehicle->mWheelsSimData.getIsWheelDisabled(i);
        // With no enabled wheel left the vehicle is unregistered, then freed, and the body's
        // pointer and index are cleared so that the next wheel starts a new vehicle.
        if (!anyEnabled)
        {
            if (PhysicsManager::Exists())
                GetPhysicsManager().UnregisterVehicle(*vehicle, body->GetVehicleIndex());
            vehicle->free();
            body->SetVehicle(nullptr);
            body->SetVehicleIndex(-1);
        }
        else
        {
            // The wheels left carry the whole body.
            DistributeSprungMasses(*vehicle, body->GetMass());
        }
    }
    m_WheelIndex = -1;
    m_AttachedBody = nullptr;
}

void WheelCollider::TransformChanged(unsigned changeMask)
{
    if (changeMask & kParentChanged)
    {
        // A new parent under the same body keeps the slot; re-creation happens when the nearest
        // body differs from the attached one, including when there is none any more.
        if (FindRigidbody(nullptr) != m_AttachedBody)
            RecreateIgnoring(nullptr);
        return;
    }
    physics3d::VehicleNoDrive* vehicle = SlotVehicle();
    if (!vehicle)
        return;
    UpdateWheelOffsets();
    // Mass shares depend on where the wheels sit relative to the centre of mass, so moving one
    // wheel changes them all.
    DistributeSprungMasses(*vehicle, m_AttachedBody->GetMass());
    // Radius and travel are derived from the world y scale, so they need rewriting for a scale
    // change alone.
    if (changeMask & kScaleChanged)
    {
        UpdateWheelSize();
        UpdateSuspensionTravel();
    }
    WakeBody();
}

void WheelCollider::OnWheelLayersChanged()
{
    physics3d::VehicleNoDrive* vehicle = SlotVehicle();
    if (!vehicle)
        return;
    // Starts from the slot's current data so that the component pointer and the vehicle tag in the
    // other words survive.
    physics3d::FilterData data = vehicle->mWheelsSimData.getSceneQueryFilterData(uint32_t(m_WheelIndex));
    data.word0 = GetGameObject()->GetLayer();
    vehicle->mWheelsSimData.setSceneQueryFilterData(uint32_t(m_WheelIndex), data);
}

// ---- the slot's kit data ---------------------------------------------------

void WheelCollider::UpdateWheelOffsets()
{
    physics3d::VehicleNoDrive* vehicle = SlotVehicle();
    if (!vehicle)
        return;
    const uint32_t slot = uint32_t(m_WheelIndex);
    physics3d::VehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const Transform& bodyTransform = m_AttachedBody->GetTransform();
    // Takes the wheel's centre from its own space through world space into the body's space.
    const Vector3f p = bodyTransform.InverseTransformPoint(GetTransform().TransformPoint(m_Center));
    // The inverse transform divided the body's scale out; multiplying it back gives metres along
    // the body's axes, measured from the centre of mass.
    const Vector3f rel = Scale(bodyTransform.GetWorldScaleLossy(), p - m_AttachedBody->GetCenterOfMass());
    const Vector3f travel = FromKit(sim.getSuspTravelDirection(slot));
    const float d = GetScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition;
    // The rest position lies below the component's centre by the compression travel. With d = 0.3
    // and t = 0.5 the wheel rests 0.15 m below, rises to the centre at full compression and hangs
    // 0.3 m below at full droop.
    const Vector3f centre = rel + travel * (d * (1.0f - t));
    // A distance of 0 applies the forces at the wheel's lowest point; a distance equal to the
    // radius applies them at the wheel's centre.
    const Vector3f forcePoint = centre + travel * (GetScaledRadius() - GetScaledForceAppPointDistance());
    sim.setWheelCentreOffset(slot, ToKit(centre));
    sim.setTireForceAppPointOffset(slot, ToKit(forcePoint));
    sim.setSuspForceAppPointOffset(slot, ToKit(forcePoint));
}

void WheelCollider::UpdateSuspensionTravel()
{
    // Used without a null check, so callers confirm the slot first. Reading the data before
    // writing it keeps the spring values and sprung mass.
    physics3d::VehicleNoDrive* vehicle = SlotVehicle();
    const uint32_t slot = uint32_t(m_WheelIndex);
    physics3d::VehicleSuspensionData suspension = vehicle->mWheelsSimData.getSuspensionData(slot);
    const float d = GetScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition;
    suspension.maxCompression = d * (1.0f - t);
    suspension.maxDroop = d * t;
    vehicle->mWheelsSimData.setSuspensionData(slot, suspension);
}

void WheelCollider::UpdateWheelSize()
{
    physics3d::VehicleNoDrive* vehicle = SlotVehicle();
    const uint32_t slot = uint32_t(m_WheelIndex);
    physics3d::VehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
    wheel.radius = GetScaledRadius();
    // Inertia grows with the square of the radius, so it has to follow each size change. As in
    // UpdateSuspensionTravel, the caller has already confirmed the slot.
    wheel.moi = 0.5f * wheel.mass * wheel.radius * wheel.radius;
    vehicle->mWheelsSimData.setWheelData(slot, wheel);
}

// Released slots are left out, so a position in the result can differ from the slot number: with
// slot 1 free, the wheel in slot 2 comes second.
std::vector<WheelCollider*> WheelCollider::WheelsOf(const physics3d::VehicleNoDrive& vehicle)
{
    std::vector<WheelCollider*> wheels;
    for (uint32_t slot = 0; slot < vehicle.getNbWheels(); ++slot)
        if (void* wheel = vehicle.mWheelsDynData.getUserData(slot))
            wheels.push_back(static_cast<WheelCollider*>(wheel));
    return wheels;
}

void WheelCollider::DistributeSprungMasses(physics3d::VehicleNoDrive& vehicle, float totalMass)
{
    physics3d::VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    std::vector<uint32_t> slots;
    std::vector<physics3d::Vec3> positions;
    for (uint32_t slot = 0; slot < vehicle.getNbWheels(); ++slot)
    {
        if (sim.getIsWheelDisabled(slot))
            continue;
        // Refreshes the offset from the current transforms first, since the split below is
        // computed from it.
        if (auto* wheel = static_cast<WheelCollider*>(vehicle.mWheelsDynData.getUserData(slot)))
            wheel->UpdateWheelOffsets();
        // The two lists hold enabled wheels alone, so slots[i] is what maps a computed mass back
        // to its slot.
        slots.push_back(slot);
        positions.push_back(sim.getWheelCentreOffset(slot));
    }
    if (slots.empty())
        return;
    std::vector<float> masses(slots.size());
    physics3d::VehicleComputeSprungMasses(uint32_t(slots.size()), positions.data(), physics3d::Vec3(), totalMass, 1,
                                          masses.data());
    // A negative share can arise when the centre of mass lies outside the area spanned by the
    // wheels. Equal shares still add up to the total: 1200 kg on four wheels gives 300 kg each.
    if (std::any_of(masses.begin(), masses.end(), [](float mass) { return mass < 0.0f; }))
        std::fill(masses.begin(), masses.end(), totalMass / float(slots.size()));
    for (size_t i = 0; i < slots.size(); ++i)
    {
        physics3d::VehicleSuspensionData suspension = sim.getSuspensionData(slots[i]);
        suspension.sprungMass = std::max(masses[i], kMinMass);
        sim.setSuspensionData(slots[i], suspension);
    }
}

// ---- setters ---------------------------------------------------------------

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (!(center == m_Center))
        m_Center = center;
    if (SlotVehicle())
    {
        TransformChanged(wheelcollider::kOffsetsAndMasses);
        WakeBody();
    }
}

void WheelCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    if (!SlotVehicle())
        return;
    // The radius also moves the point where forces are applied, not just the wheel's size and
    // inertia.
    UpdateWheelOffsets();
    UpdateWheelSize();
    WakeBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    if (spring.spring != m_SuspensionSpring.spring || spring.damper != m_SuspensionSpring.damper ||
        spring.targetPosition != m_SuspensionSpring.targetPosition)
        m_SuspensionSpring = spring;
    physics3d::VehicleNoDrive* vehicle = SlotVehicle();
    if (!vehicle)
        return;
    // The target position shifts the rest position, so the offsets change along with the spring.
    UpdateWheelOffsets();
    const uint32_t slot = uint32_t(m_WheelIndex);
    physics3d::VehicleSuspensionData suspension = vehicle->mWheelsSimData.getSuspensionData(slot);
    suspension.springStrength = m_SuspensionSpring.spring;
    suspension.springDamperRate = m_SuspensionSpring.damper;
    vehicle->mWheelsSimData.setSuspensionData(slot, suspension);
    // Reads the slot's data again, so it must follow the write above or the new strength and
    // damper values would be missing from its copy.
    UpdateSuspensionTravel();
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance != m_SuspensionDistance)
        m_SuspensionDistance = distance;
    if (!SlotVehicle())
        return;
    UpdateWheelOffsets();
    UpdateSuspensionTravel();
    WakeBody();
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    if (distance != m_ForceAppPointDistance)
        m_ForceAppPointDistance = distance;
    if (!SlotVehicle())
        return;
    UpdateWheelOffsets();
    WakeBody();
}

void WheelCollider::SetMass(float mass)
{
    // Raising the value here keeps the stored mass positive: setting 0 stores 0.00001.
    if (mass != m_Mass)
        m_Mass = std::max(mass, kMinMass);
    physics3d::VehicleNoDrive* vehicle = SlotVehicle();
    if (!vehicle)
        return;
    const uint32_t slot = uint32_t(m_WheelIndex);
    physics3d::VehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
    wheel.mass = m_Mass;
    // Inertia depends on the mass too, so both are written together.
    wheel.moi = 0.5f * m_Mass * GetScaledRadius() * GetScaledRadius();
    vehicle->mWheelsSimData.setWheelData(slot, wheel);
    WakeBody();
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    if (rate != m_WheelDampingRate)
        m_WheelDampingRate = std::max(rate, kMinDampingRate);
    physics3d::VehicleNoDrive* vehicle = SlotVehicle();
    if (!vehicle)
        return;
    const uint32_t slot = uint32_t(m_WheelIndex);
    physics3d::VehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
    wheel.dampingRate = m_WheelDampingRate;
    vehicle->mWheelsSimData.setWheelData(slot, wheel);
    WakeBody();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // No push is needed, since the slot holds a pointer to this array; waking the body is enough
    // for the new curve to be used.
    m_Friction[0] = curve;
    if (SlotVehicle())
        WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_Friction[1] = curve;
    if (SlotVehicle())
        WakeBody();
}

// ---- drive inputs ------------------------------------------------------------

void WheelCollider::UpdateDriveInputs() const
{
    // Without a slot the inputs simply stay in the component, and SetupWheel calls this again once
    // a slot is taken.
    physics3d::VehicleNoDrive* vehicle = SlotVehicle();
    if (!vehicle)
        return;
    const uint32_t slot = uint32_t(m_WheelIndex);
    vehicle->setDriveTorque(slot, m_MotorTorque);
    vehicle->setBrakeTorque(slot, m_BrakeTorque);
    vehicle->setSteerAngle(slot, JointRadians(m_SteerAngle));
    WakeBody();
}

void WheelCollider::StoreDriveInput(float& input, float value)
{
    // A NaN or infinite value leaves the previous input in force and does not wake the body.
    if (!std::isfinite(value))
        return;
    input = value;
    UpdateDriveInputs();
}

void WheelCollider::SetMotorTorque(float torque)
{
    StoreDriveInput(m_MotorTorque, torque);
}

void WheelCollider::SetBrakeTorque(float torque)
{
    // Finiteness is tested before the clamp because raising negative infinity to 0 would turn it
    // into a valid input; passed on unchanged, it is rejected by StoreDriveInput.
    StoreDriveInput(m_BrakeTorque, std::isfinite(torque) ? std::max(torque, 0.0f) : torque);
}

void WheelCollider::SetSteerAngle(float degrees)
{
    StoreDriveInput(m_SteerAngle, degrees);
}
