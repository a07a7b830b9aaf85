#pragma once
// WheelCollider (class 146): a wheel on a sprung suspension hanging from
// the nearest Rigidbody at or above its game object. It has no shape of its
// own: all wheel colliders of one body share the body's kit vehicle (at
// most kMaxWheels wheel slots), which casts one suspension ray per wheel
// every fixed step and pushes the body with the suspension and tire forces.
// The tires follow two friction curves (forward and sideways) through
// WheelTireForce. A wheel is driven by its motor torque, held by its brake
// torque and turned by its steer angle, each kept by the component (not
// stored with the settings) and handed to its slot whenever it has one.
//
// The wheel owns its settings and its slot; the body owns the vehicle, the
// per-wheel results and the vehicle's index in the physics manager's list.
// A vehicle grows by one slot at a time, never shrinks, reuses the lowest
// freed slot and goes when its last wheel does.
// Failures (no body, no actor, a full vehicle) are logged with the
// component's instance ID and leave the wheel without a slot.
// Threading: main thread, never while the scene simulates; the kit reads
// the friction curves inside the step.
#include <cstdint>
#include <vector>

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"

namespace physics3d
{
class VehicleNoDrive;
}

// A tire's force over its slip: rising to the extremum, then easing to
// the asymptote, both values times the load; stiffness scales the result.
struct WheelFrictionCurve
{
    float extremumSlip = 0.0f;
    float extremumValue = 0.0f;
    float asymptoteSlip = 0.0f;
    float asymptoteValue = 0.0f;
    float stiffness = 0.0f;
    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    bool operator==(const WheelFrictionCurve& other) const = default;
    // The curve's value at a slip magnitude; 0 for a curve whose extremum
    // slip, extremum value or asymptote-minus-extremum slip is 0.
    float Evaluate(float slip) const;
};

class WheelCollider : public Collider
{
public:
    static constexpr int kClassID = 146;
    static constexpr uint32_t kMaxWheels = 20;
    static constexpr float kMinMass = 0.00001f;        // kg
    static constexpr float kMinDampingRate = 0.001f;   // N m s/rad
    static constexpr float kMinScaledLength = 0.00001f;  // metres

    WheelCollider(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Registers the layer, re-creation and transform message handlers.
    static void InitializeClass();

    void CleanupBeforeDestroy() override;
    // An attached wheel pushes every setting into its slot again.
    void AwakeAfterLoad(int mode) override;
    // Clamps the suspension's targetPosition to [0, 1].
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // The defaults, through the setters.
    void ResetUsingContext() override;
    void Deactivate(int mode) override;
    bool SupportsMaterial() const override { return false; }
    bool SupportsIsTrigger() const override { return false; }
    Rigidbody* GetAttachedRigidbody() const override { return m_AttachedBody; }
    // Takes a slot in the vehicle of the nearest body that is not `ignored`.
    void Create(const Rigidbody* ignored) override;
    void ScaleChanged() override {}
    // Gives the slot back; the vehicle goes with its last wheel.
    void Cleanup() override;
    void CreateIfNeeded() override;
    // A parent change (0x20) re-attaches to the body found now; any other
    // change moves the wheel in its slot (0x08: and rescales it).
    void TransformChanged(unsigned changeMask) override;
    void OnWheelLayersChanged();

    // Each stores a changed value and, with a slot, updates the kit's wheel
    // and wakes the body.
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetSuspensionSpring(const JointSpring& spring);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionDistance(float distance);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetForceAppPointDistance(float distance);
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    void SetMass(float mass);  // a changed value is raised to kMinMass
    float GetMass() const { return m_Mass; }
    void SetWheelDampingRate(float rate);  // a changed value is raised to kMinDampingRate
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetForwardFriction() const { return m_Friction[0]; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_Friction[1]; }

    // The drive inputs; each ignores a value that is not finite and wakes
    // the body of a wheel with a slot.
    void SetMotorTorque(float torque);  // N m, positive drives the wheel forward (+z)
    float GetMotorTorque() const { return m_MotorTorque; }
    void SetBrakeTorque(float torque);  // N m, raised to 0
    float GetBrakeTorque() const { return m_BrakeTorque; }
    void SetSteerAngle(float degrees);  // about the body's up axis, positive turns right
    float GetSteerAngle() const { return m_SteerAngle; }

    // The wheel's slot in its body's vehicle; -1 without one.
    int GetWheelIndex() const { return m_WheelIndex; }
    // |value x the world y scale|, the lengths at least kMinScaledLength.
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;
    float GetScaledForceAppPointDistance() const;
    // The body the wheel hangs from: its own game object's, else the
    // nearest ancestor's (inactive ones included), never `ignored`.
    Rigidbody* FindRigidbody(const Rigidbody* ignored) const;

    // The wheel colliders holding slots of a vehicle, in slot order.
    static std::vector<WheelCollider*> WheelsOf(const physics3d::VehicleNoDrive& vehicle);
    // Splits the body's mass over the enabled wheels of a vehicle from
    // their current offsets; equal shares when the split gives a negative one.
    static void DistributeSprungMasses(physics3d::VehicleNoDrive& vehicle, float totalMass);

private:
    physics3d::VehicleNoDrive* SlotVehicle() const;
    void GrowVehicle();
    void SetupWheel(uint32_t slot);
    void UpdateWheelOffsets();
    void UpdateSuspensionTravel();
    void UpdateWheelSize();
    // Hands the drive inputs to the slot (with one).
    void UpdateDriveInputs() const;
    // Stores a finite value into the input and hands the inputs on.
    void StoreDriveInput(float& input, float value);
    void WakeBody() const;

    Vector3f m_Center = Vector3f::zero;
    float m_Radius = 0.5f;                  // metres, unscaled
    JointSpring m_SuspensionSpring;         // targetPosition: rest fraction of the travel
    float m_SuspensionDistance = 0.3f;      // metres, unscaled
    float m_ForceAppPointDistance = 0.0f;   // metres above the wheel's lowest point
    float m_Mass = 20.0f;                   // kg
    float m_WheelDampingRate = 0.25f;
    // Forward then sideways, side by side: the tire-force function is
    // handed the first and reads both.
    WheelFrictionCurve m_Friction[2];
    float m_MotorTorque = 0.0f;  // N m
    float m_BrakeTorque = 0.0f;  // N m, >= 0
    float m_SteerAngle = 0.0f;   // degrees
    Rigidbody* m_AttachedBody = nullptr;
    int m_WheelIndex = -1;
};

// The vehicle's tire model: each wheel's slips through its two friction
// curves (shaderData: the wheel's forward and sideways curves), the pair
// scaled back onto the friction ellipse of the extremum values, times the
// tire load and the curves' stiffness. Camber, surface friction and the
// other loads are not used; the aligning moment is 0.
void WheelTireForce(const void* shaderData, float tireFriction, float longSlip, float latSlip, float camber,
                    float wheelOmega, float wheelRadius, float recipWheelRadius, float restTireLoad,
                    float normalisedTireLoad, float tireLoad, float gravity, float recipGravity, float& wheelTorque,
                    float& tireLongForceMag, float& tireLatForceMag, float& tireAlignMoment);

template<class TransferFunction>
void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(extremumSlip, "m_ExtremumSlip");
    transfer.Transfer(extremumValue, "m_ExtremumValue");
    transfer.Transfer(asymptoteSlip, "m_AsymptoteSlip");
    transfer.Transfer(asymptoteValue, "m_AsymptoteValue");
    transfer.Transfer(stiffness, "m_Stiffness");
}
