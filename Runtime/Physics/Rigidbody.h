#pragma once
// Rigidbody: makes a game object and the colliders below it one simulated
// body. It owns one dynamic kit actor and keeps the actor's mass
// properties, damping, gravity, kinematic state, continuous detection and
// motion constraints in step with its fields; colliders at or below it put
// their shapes on that actor, and the body moves them between actors when
// it is created, destroyed, re-created or switches kinematic.
//
// Without an actor (no kit, or the kit made none) every operation that
// needs one does nothing and answers zero; values from scripts that are not
// finite are refused with a logged error and never reach the kit.
// Ownership: the actor and the interpolation record are the body's.
// Threading: main thread, never while the scene simulates.
#include <vector>

#include "Kits/Physics3D/Vehicle.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Physics/RigidbodyWriteBackState.h"

namespace physics3d
{
class RigidActor;
class RigidDynamic;
}
struct AnimatorMoveData;
struct RigidbodyInterpolationRecord;
class Collider;
class PhysicsManager;
class Transform;

class Rigidbody : public Kyvex::Component
{
public:
    static constexpr int kClassID = 54;
    static constexpr float kMinMass = 1e-7f;  // kg
    static constexpr float kMaxMass = 1e9f;   // kg
    // m_Constraints bits: freeze the world position along X, Y, Z, and the
    // rotation about the principal axes X, Y, Z.
    enum Constraint : int
    {
        kFreezePositionX = 1 << 1,
        kFreezePositionY = 1 << 2,
        kFreezePositionZ = 1 << 3,
        kFreezeRotationX = 1 << 4,
        kFreezeRotationY = 1 << 5,
        kFreezeRotationZ = 1 << 6,
        kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    };
    // Force modes of AddForce and AddTorque.
    enum ForceMode : int
    {
        kForce = 0,
        kImpulse = 1,
        kVelocityChange = 2,
        kAcceleration = 5,
    };

    Rigidbody(MemLabelIdentifier label, int mode);
    ~Rigidbody() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Registers the transform and root-motion message handlers.
    static void InitializeClass();

    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    // Raises a loaded mass below kMinMass to it.
    void CheckConsistency() override;
    // Releases the actor; the colliders lose their shapes and stay without.
    void CleanupBeforeDestroy() override;
    // Deactivation (mode 0) moves the body onto a fresh actor outside the
    // scene and its colliders off it; destruction leaves that to
    // CleanupBeforeDestroy.
    void Deactivate(int mode) override;
    void SupportedMessagesDidChange(unsigned mask) override;

    // Makes sure an actor exists, in the scene or outside it; a re-created
    // actor takes over the old one's state.
    void Create(bool addToScene);
    // Releases the actor after the colliders' shapes left it; with
    // `recreateColliders` they move to another body or become static.
    void DestroyActor(bool recreateColliders);
    physics3d::RigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }
    Transform& GetTransform() const;
    // What the step's write-back needs of the body (its depth entry holds
    // a copy that the body keeps up to date).
    RigidbodyWriteBackState GetWriteBackState() const;
    // The same with the Transform and the listeners worked out again when
    // they are not current, the depth entry's copy with them.
    RigidbodyWriteBackState CurrentWriteBackState()
    {
        RefreshWriteBackAnswers();
        return GetWriteBackState();
    }

    void SetMass(float mass);  // clamped to [kMinMass, kMaxMass]
    float GetMass() const;
    void SetDrag(float drag);  // per second, >= 0
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetUseGravity(bool useGravity);
    bool GetUseGravity() const { return m_UseGravity; }
    // 0 discrete, 1 continuous, 2 continuous dynamic; a change re-creates
    // the body's shapes.
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    // 0 none, 1 interpolate, other values extrapolate.
    void SetInterpolation(UInt8 interpolation);
    UInt8 GetInterpolation() const { return m_Interpolate; }
    // The linear velocity the body had as the current (or last) fixed step
    // began: what its collisions of that step report, the speed they met at.
    const Vector3f& GetVelocityAtStepStart() const { return m_VelocityAtStepStart; }
    void SetVelocityAtStepStart(const Vector3f& velocity) { m_VelocityAtStepStart = velocity; }

    // Manual mass properties: each setter stops the automatic ones.
    void SetCenterOfMass(const Vector3f& position);  // in the body's frame
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Quaternionf GetInertiaTensorRotation() const;
    // Every component above 2^-23, else "Inertia tensor must be larger then
    // zero in all coordinates." and nothing changes.
    void SetInertiaTensor(const Vector3f& inertia);
    Vector3f GetInertiaTensor() const;
    bool GetAutomaticMassProperties() const { return m_AutomaticMassProperties; }

    // Frozen world components are dropped.
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    // The velocity of the body's material at a world point: the linear
    // velocity plus the angular velocity about the world centre of mass.
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    // Nothing for a zero vector, a kinematic body or one not in the scene.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    // Teleports: a kinematic body also takes it as its target; an other
    // body skips interpolation until the next step.
    void SetPosition(const Vector3f& position);
    // Rotations must be unit length ("Rotation quaternions must be unit
    // length." otherwise, and nothing happens).
    void SetRotation(const Quaternionf& rotation);
    void MoveRotation(const Quaternionf& rotation);
    void SetKinematicTargetPosition(const Vector3f& position);
    void SetKinematicTargetRotation(const Quaternionf& rotation);
    // The actor takes the Transform's pose (a kinematic body as its target).
    void SetPoseFromTransform();
    bool IsSleeping() const;
    void WakeUp();

    // Mass, centre and inertia after a change of the shapes.
    void UpdateMassDistribution();
    // Mass, centre and inertia from the simulation shapes at m_Mass.
    void ComputeAutomaticMassProperties();
    // Pins the frozen axes to the pose the Transform holds.
    void ApplyConstraints();
    // The Transform was moved by someone other than the physics step.
    void TransformChanged(unsigned changeMask);
    // An animator's root motion; a consumed record does nothing.
    void ApplyRootMotion(AnimatorMoveData& record);

    // The body's place in the physics manager's vehicle list; -1 without wheels.
    int GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicleIndex(int index) { m_VehicleIndex = index; }
    // The vehicle's shapes and wheel rays are retagged at the next step.
    void MarkVehicleDirty();
    // The kit vehicle of the wheel colliders on this body (WheelCollider.h)
    // and the per-wheel results the step fills; null without wheels. The
    // results stay until the vehicle grows again or the body goes.
    physics3d::VehicleNoDrive* GetVehicle() const { return m_Vehicle; }
    void SetVehicle(physics3d::VehicleNoDrive* vehicle) { m_Vehicle = vehicle; }
    std::vector<physics3d::WheelQueryResult>& GetWheelStates() { return m_WheelStates; }

    // Which physics manager lists the body by depth, and where (manager
    // null: none); written by the managers only.
    struct DepthPlace
    {
        PhysicsManager* manager = nullptr;
        int depth = 0;
        uint32_t slot = 0;
    };
    DepthPlace& GetDepthPlace() { return m_DepthPlace; }
    const DepthPlace& GetDepthPlace() const { return m_DepthPlace; }
    RigidbodyInterpolationRecord* GetInterpolationRecord() const { return m_InterpolationRecord; }
    // A kinematic body took its target from its Transform this step.
    bool GetPoseFollowsTransform() const { return m_PoseFollowsTransform; }
    void SetPoseFollowsTransform(bool follows);

private:
    bool IsKitKinematic() const;
    void RefreshWriteBackAnswers()
    {
        if (!m_WriteBackTransform ||
            Kyvex::g_ComponentLookupVersion.load(std::memory_order_relaxed) != m_WriteBackLookupVersion)
            WorkOutWriteBackAnswers();
    }
    void WorkOutWriteBackAnswers();
    // Brings the depth entry's copy of the write-back state up to date;
    // called by every writer of a field the state copies.
    void PublishWriteBackState();
    void SetKinematicState(bool kinematic);
    std::vector<Collider*> CollidersOfActor() const;
    void SendForceRecreateColliders();
    void UpdateInterpolationRecord();
    void FreeInterpolationRecord();
    void UpdateDepthRegistration();
    void LeaveDepthList();
    void SkipInterpolation();
    // Logs "Rigidbody.<operation>: the value is not finite and is ignored."
    // for a refused value.
    bool AcceptsValue(bool finite, const char* operation) const;
    // A force or torque goes to the kit: finite, not zero, the body in the
    // scene and not kinematic.
    bool AcceptsForce(const Vector3f& vector, const char* operation) const;
    void SetInertiaTensorUnchecked(const Vector3f& inertia);
    // The wheels' sprung masses follow the body's mass and centre.
    void UpdateVehicleMasses();

    // The fields WriteBackState copies, side by side. A kinematic body's
    // m_PoseFollowsTransform: it took its target from its Transform, which
    // the write-back then leaves alone.
    Transform* m_WriteBackTransform = nullptr;
    int32_t m_WriteBackLookupVersion = 0;
    RigidbodyWriteBackListeners m_WriteBackListeners;
    bool m_IsKinematic = false;
    bool m_PoseFollowsTransform = false;
    physics3d::RigidDynamic* m_Actor = nullptr;
    bool m_InScene = false;
    bool m_AutomaticMassProperties = true;
    int m_Constraints = 0;
    bool m_UseGravity = true;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    int m_CollisionDetection = 0;
    int m_AppliedCollisionDetection = 0;
    bool m_DetectCollisions = true;  // not stored
    bool m_AppliedDetectCollisions = true;
    UInt8 m_Interpolate = 0;
    Vector3f m_VelocityAtStepStart{0.0f, 0.0f, 0.0f};  // m/s, world; not stored
    RigidbodyInterpolationRecord* m_InterpolationRecord = nullptr;
    int m_VehicleIndex = -1;
    physics3d::VehicleNoDrive* m_Vehicle = nullptr;
    std::vector<physics3d::WheelQueryResult> m_WheelStates;
    // The inertia the body has without frozen rotations: freezing zeroes
    // the actor's components, unfreezing gives them back from here.
    Vector3f m_UnfrozenInertia{1.0f, 1.0f, 1.0f};
    DepthPlace m_DepthPlace;
};

// Wakes a dynamic, non-kinematic actor that is in a scene.
void WakeUpActor(physics3d::RigidActor* actor);
