#pragma once
// Rigidbody2D: makes a game object a moving body of the 2D world. While its
// game object is active it owns exactly one world body (whose user data is
// this component) and copies its settings into it; freezing position X or
// Y is carried out by wheel joints from the ground body (the freeze
// joints, which carry no user data). The world library asks it for the
// body's mass and calls UpdateConstraints after every mass recomputation.
// It keeps the pose records through which the 2D manager writes body poses
// back to the Transform and interpolates them.
// Ownership: the body and the freeze joints are the rigidbody's.
// Threading: main thread, never while the world steps.
#include <cstddef>
#include <vector>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Physics2D/World/Body.h"

class Collider2D;
class Joint2D;
class b2Joint;
struct AnimatorMoveData;
class Transform;

// A position and rotation of a rigidbody's Transform.
struct Pose2D
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
};

class Rigidbody2D : public Kyvex::Component, public b2BodyOwner
{
public:
    static constexpr int kClassID = 50;
    static constexpr float kMinMass = 1e-4f;
    static constexpr float kMaxMass = 1e6f;
    enum Constraint : int
    {
        kFreezePositionX = 1,
        kFreezePositionY = 2,
        kFreezeRotation = 4,
    };
    enum Interpolation : UInt8
    {
        kInterpolateNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    enum ForceMode : int
    {
        kForce = 0,    // accumulated for the next step
        kImpulse = 1,  // applied to the velocity at once
    };
    enum SleepMode : UInt8
    {
        kNeverSleep = 0,
        kStartAwake = 1,
        kStartAsleep = 2,
    };

    Rigidbody2D(MemLabelIdentifier label, int mode);
    ~Rigidbody2D() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void CleanupBeforeDestroy() override;

    // b2BodyOwner.
    float GetBodyMass() const override { return m_Mass; }
    void UpdateConstraints(bool wake) override { RebuildConstraints(false); }

    // Creates the body when there is none (at the Transform's pose when the
    // game object is active).
    void CreateBody();
    // Moves the colliders on the body to the next rigidbody up the
    // hierarchy or the ground body (their fixtures destroyed when the game
    // object is inactive), then destroys the freeze joints and the body.
    void ReleaseBody(int mode);
    // Rebuilds every enabled collider of the game object, in component order.
    void RecreateColliders();
    // Appends the colliders with fixtures on the body, each once, in
    // ascending instance-ID order (so rebuilds do not depend on heap
    // layout); returns how many.
    int GetAttachedColliders(std::vector<Collider2D*>& colliders) const;
    // Fixed rotation from the constraints; the freeze joints destroyed and,
    // unless destroyOnly, made again at the body's current centre of mass.
    void RebuildConstraints(bool destroyOnly);
    // Moves the body to the origin and stops it (a pose that became
    // infinite or NaN), then rebuilds the attached joints.
    void ResetBodyPose();
    // Rebuilds the joint components' world joints attached to the body from
    // the bodies' current poses (the freeze joints, which belong to no
    // component, are left alone).
    void RecreateAttachedJoints();

    void SetGravityScale(float scale);
    void SetIsKinematic(bool kinematic);
    void SetSleepMode(UInt8 mode);
    void SetConstraints(int constraints);
    void SetInterpolation(UInt8 mode);

    // Forces and impulses at the centre of mass (world axes, or the body's
    // own for the relative form) and torques; only dynamic bodies take
    // them, and a sleeping one wakes.
    void AddForce(const Vector2f& force, int mode);
    void AddRelativeForce(const Vector2f& force, int mode);
    void AddTorque(float torque, int mode);

    b2Body* GetBody() const { return m_Body; }
    b2Joint* GetFreezeJointX() const { return m_FreezeJointX; }
    b2Joint* GetFreezeJointY() const { return m_FreezeJointY; }
    Vector2f GetVelocity() const;
    float GetAngularVelocity() const;  // degrees per second
    bool IsSleeping() const { return m_Body && !m_Body->IsAwake(); }
    bool IsSimulated() const { return m_Body && m_Body->IsActive(); }
    Transform& GetTransform() const;

    // "OnTransformChanged": a script's or a parent's move reaches the body.
    // A rotation, or a position change that is a teleport, sets the body's
    // pose (its velocity kept) and rebuilds the freeze joints; an
    // interpolating body's moves within 0.0001 of its pose are its own and
    // no teleport. During the manager's write-back only kinematic and
    // sleeping bodies follow.
    void OnTransformChanged(int changeMask);

    // Pose records of the manager's write-back and interpolation.
    void BeginInterpolationStep();
    void ResetInterpolationPoses(bool fromCurrent);

    // Turns the body to the angle (radians) within the next fixed step by
    // the shortest way, its spin saved and its angular damping off until
    // ApplyDeferredSettings (the rotation override).
    void DriveRotation(float targetAngle);
    // After the world step: ends a pending rotation override, restoring the
    // saved spin and the angular drag.
    void ApplyDeferredSettings();
    // "OnAnimatorMoveBuiltin": the animator's root motion moves a kinematic
    // body to its new pose, or sets a dynamic body's velocity (its own
    // velocity along its local up axis kept by the gravity weight, the rest
    // of gravity cancelled for the step) and drives its rotation. Nothing
    // when another receiver handled it already; sets `handled`.
    void ApplyRootMotion(AnimatorMoveData& motion);

    float m_Mass = 1.0f;            // [1e-4, 1e6]
    float m_LinearDrag = 0.0f;      // [0, 1e6]
    float m_AngularDrag = 0.05f;    // [0, 1e6]
    float m_GravityScale = 1.0f;    // [-1e6, 1e6]
    bool m_IsKinematic = false;
    UInt8 m_Interpolate = kInterpolateNone;  // 0..2
    UInt8 m_SleepingMode = kStartAwake;      // 0..2
    UInt8 m_CollisionDetection = 0;          // 0 discrete, 1 continuous
    SInt32 m_Constraints = 0;                // Constraint bits

    ListNode<Rigidbody2D> depthNode{this};
    ListNode<Rigidbody2D> interpolationNode{this};
    Pose2D previousPose, currentPose, writtenPose;
    bool writingTransform = false;
    bool hasPreviousPose = false;
    float savedAngularVelocity = 0.0f;  // radians per second, while the rotation override is pending
    bool rotationOverridePending = false;

private:
    void ApplyProperties();
    void DetachColliders();
    bool IsTeleport(const Vector3f& position) const;
    b2Joint* CreateFreezeJoint(const b2Vec2& worldAxis);
    // The joint components of the body's joints, each once, collected
    // before any of them changes the list.
    std::vector<Joint2D*> GetAttachedJointComponents() const;

    b2Body* m_Body = nullptr;          // owned (through the world)
    b2Joint* m_FreezeJointX = nullptr;  // owned: slides along Y only
    b2Joint* m_FreezeJointY = nullptr;  // owned: slides along X only
};
