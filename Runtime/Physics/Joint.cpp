/*
 * Keeps a kit joint in step with the component's stored settings. AwakeAfterLoad calls the
 * subclass's Create, which goes through MakeKitJoint, its own settings and FinalizeCreate; Cleanup
 * undoes this on deactivation and destruction. Setters store their value first and touch the kit
 * joint only if there is one, so values set earlier take effect when it is made. SetupLocalFrames
 * is the common path for anchors and axes: it takes a world frame from CalculateWorldFrame and
 * expresses it in the space of each body.
 */
#include "Runtime/Physics/Joint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Kits/Physics3D/Joint.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Directions.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"

namespace
{
namespace joint_frames
{
constexpr float kLargestBelowMax = 3.4028233e38f;

float ClampSpring(float value)
{
    return std::clamp(value, 0.0f, kLargestBelowMax);
}

// The rotation whose matrix has the columns axis, normal and axis x normal.
Quaternionf FrameRotation(const Vector3f& axis, const Vector3f& normal)
{
    // The axis and normal must be perpendicular unit vectors, or the matrix is no rotation;
    // CalculateWorldFrame supplies them that way. An axis of (1, 0, 0) with a normal of (0, 1, 0)
    // gives a third column of (0, 0, 1), the identity.
    Matrix3x3f m;
    m.SetColumn(0, axis);
    m.SetColumn(1, normal);
    m.SetColumn(2, Cross(axis, normal));
    return Normalize(MatrixToQuaternion(m));
}

// Positive infinity, the default break limit, is handed over as the largest finite float. Other
// values pass unchanged.
float KitLimit(float value)
{
    return std::isinf(value) && value > 0 ? FLT_MAX : value;
}
} // namespace joint_frames
} // namespace

void JointSpring::Clamp()
{
    spring = joint_frames::ClampSpring(spring);
    damper = joint_frames::ClampSpring(damper);
    targetPosition = std::clamp(targetPosition, -180.0f, 180.0f);
}

namespace Kyvex
{
void Joint::RegisterClass()
{
    RegisterClassAfterBase<Joint, Component>("Joint", true);
}

// Dereferences the game object without a test, so callers must know that there is one.
Transform& Joint::OwnTransform() const
{
    return *static_cast<Transform*>(GetGameObject()->QueryTransform());
}

Rigidbody* Joint::GetConnectedBody() const
{
    return m_ConnectedBody;
}

void Joint::CleanupBeforeDestroy()
{
    // Cleanup still asks the game object for its Rigidbody, so it runs ahead of the base class's
    // teardown.
    Cleanup();
    Component::CleanupBeforeDestroy();
}

// Can run again on a live joint: a subclass then either keeps its kit joint, as MakeKitJoint does
// by default, or releases it first. On an inactive game object any existing kit joint is released.
void Joint::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    if (GetGameObject() && GetGameObject()->IsActive())
        Create();
    else
        Cleanup();
}

void Joint::CheckConsistency()
{
    Component::CheckConsistency();
    Rigidbody* connected = GetConnectedBody();
    // A body cannot be joined to itself. Clearing the reference leaves a joint to the world.
    if (connected && GetGameObject() && connected == GetGameObject()->QueryComponentExact(Rigidbody::kClassID))
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::ResetToDefaults()
{
    AABB bounds;
    const bool hasBounds = GetGameObject() && GetRendererBoundsInLocalSpace(*GetGameObject(), bounds);
    // Bounds centred at y 0.5 with an extent of 0.5 put the anchor at (0, 1, 0). Without bounds it
    // falls back to the origin.
    m_Anchor = hasBounds ? Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f) : Vector3f::zero;
    m_ConnectedAnchor = Vector3f::zero;
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::Deactivate(int mode)
{
    Cleanup();
    Component::Deactivate(mode);
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    UpdateFrames(kFrameRotations);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    UpdateFrames(kFramePositions);
}

// The given anchor lasts only while automatic configuration is off. With it on and a live kit
// joint, SetupLocalFrames computes m_ConnectedAnchor anew from m_Anchor.
void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    UpdateFrames(kFramePositions);
}

// Switching this on replaces m_ConnectedAnchor at once if the joint is live; switching it off
// keeps the last computed value.
void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    UpdateFrames(kFrameRotations | kFramePositions);
}

void Joint::SetEnableCollision(bool value)
{
    m_EnableCollision = value;
    if (m_Joint)
        m_Joint->setConstraintFlag(physics3d::kConstraintCollisionEnabled, value);
}

void Joint::SetEnablePreprocessing(bool value)
{
    m_EnablePreprocessing = value;
    if (!m_Joint)
        return;
    // The kit flag has the opposite sense, hence the negation. FinalizeCreate also calls this
    // setter with the stored value to bring a new kit joint up to date.
    m_Joint->setConstraintFlag(physics3d::kConstraintDisablePreprocessing, !value);
    m_Joint->setMinResponseThreshold(value ? 0.0f : 1e-8f);
}

void Joint::GetCurrentForces(Vector3f& force, Vector3f& torque) const
{
    force = torque = Vector3f::zero;
    if (!m_Joint)
        return;
    physics3d::Vec3 linear, angular;
    m_Joint->getForce(linear, angular);
    force = FromKit(linear);
    torque = FromKit(angular);
}

void Joint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = OwnTransform();
    // An axis shorter than about 0.003 has no usable direction, so the x axis stands in for it.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    anchor = transform.TransformPoint(m_Anchor);
    // An axis of (0, 0, 2) and an anchor of (1, 0, 0) give (0, 2, 0), which OrthoNormalize turns
    // into (0, 0, 1) and (0, 1, 0). For an anchor on the axis the product is zero, and the normal
    // is whatever OrthoNormalize yields.
    normal = Cross(axis, m_Anchor);
    OrthoNormalize(axis, normal);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

Vector3f Joint::CalculateConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = GetConnectedBody();
    const Transform* other = connected ? &connected->GetTransform() : nullptr;
    if (autoConfigure)
    {
        const Vector3f world = OwnTransform().TransformPoint(m_Anchor);
        // Overwrites the stored anchor. With unrotated, unscaled bodies at the origin and at (3,
        // 0, 0), an m_Anchor of (0, 1, 0) is stored as (-3, 1, 0), and the world result is (0, 1,
        // 0).
        m_ConnectedAnchor = other ? other->InverseTransformPoint(world) : world;
    }
    return other ? other->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::UpdateFrames(int flags)
{
    if (GetGameObject() && GetGameObject()->IsActive() && m_Joint)
        SetupLocalFrames(flags);
}

void Joint::SetupLocalFrames(int flags)
{
    Vector3f anchor, axis, normal;
    CalculateWorldFrame(anchor, axis, normal);
    const Vector3f connectedAnchor = CalculateConnectedAnchor(m_AutoConfigureConnectedAnchor);
    // Each frame goes straight to its body's index, swapped or not.
    const Transform& own = OwnTransform();
    // The current pose is read first so that the half not named in flags is written back
    // unchanged.
    physics3d::Pose pose0 = m_Joint->getLocalPose(m_OwnIndex);
    // Only the rotation is undone, so the object's scale stays in the offset: at scale 2 an anchor
    // of (0, 1, 0) becomes (0, 2, 0) in the kit frame.
    if (flags & kFramePositions)
        pose0.p = ToKit(own.InverseTransformDirection(anchor - own.GetPosition()));
    if (flags & kFrameRotations)
        pose0.q = ToKit(joint_frames::FrameRotation(own.InverseTransformDirection(axis), own.InverseTransformDirection(normal)));
    m_Joint->setLocalPose(m_OwnIndex, pose0);
    physics3d::Pose pose1 = m_Joint->getLocalPose(1 - m_OwnIndex);
    Rigidbody* connected = GetConnectedBody();
    if (const Transform* other = connected ? &connected->GetTransform() : nullptr)
    {
        if (flags & kFramePositions)
            pose1.p = ToKit(other->InverseTransformDirection(connectedAnchor - other->GetPosition()));
        if (flags & kFrameRotations)
            pose1.q = ToKit(joint_frames::FrameRotation(other->InverseTransformDirection(axis),
                                                        other->InverseTransformDirection(normal)));
    }
    else
    {
        if (flags & kFramePositions)
            pose1.p = ToKit(connectedAnchor);
        if (flags & kFrameRotations)
            pose1.q = ToKit(joint_frames::FrameRotation(axis, normal));
    }
    m_Joint->setLocalPose(1 - m_OwnIndex, pose1);
}

Rigidbody* Joint::PrepareOwnBody()
{
    auto* body = GetGameObject() ? static_cast<Rigidbody*>(GetGameObject()->QueryComponentExact(Rigidbody::kClassID)) : nullptr;
    if (!body)
    {
        ObjectLogError("A joint needs a Rigidbody on its own game object; no joint is made.", GetInstanceID());
        return nullptr;
    }
    // Asks for the actor here so that the joint need not wait for the body's own setup. The pose
    // is then taken from the transform, because the joint frames are computed from transforms too.
    body->Create(true);
    body->SetPoseFromTransform();
    if (!body->GetActor())
        return nullptr;
    return body;
}

physics3d::RigidDynamic* Joint::ConnectedActor()
{
    Rigidbody* connected = GetConnectedBody();
    // A connected body on an inactive game object counts as none, so the kit joint gets a null
    // actor on that side.
    if (!connected || !connected->GetGameObject() || !connected->GetGameObject()->IsActive())
        return nullptr;
    connected->Create(true);
    connected->SetPoseFromTransform();
    return connected->GetActor();
}

bool Joint::MakeKitJoint(KitJointCreate create)
{
    if (m_Joint)
        return true;
    Rigidbody* body = PrepareOwnBody();
    physics3d::Physics* physics = GetPhysicsSDK();
    if (!body || !physics)
        return false;
    m_Joint = create(*physics, body->GetActor(), physics3d::Pose(), ConnectedActor(), physics3d::Pose());
    return m_Joint != nullptr;
}

void Joint::FinalizeCreate(int ownIndex)
{
    if (!m_Joint)
        return;
    if (ownIndex != m_OwnIndex)
    {
        m_OwnIndex = ownIndex;
        m_FramesSetUp = false;  // the frames move to the other indices
    }
    m_Joint->setBreakForce(joint_frames::KitLimit(m_BreakForce), joint_frames::KitLimit(m_BreakTorque));
    m_Joint->userData = this;
    SetEnablePreprocessing(m_EnablePreprocessing);
    m_Joint->setConstraintFlag(physics3d::kConstraintCollisionEnabled, m_EnableCollision);
    // A kept kit joint may hold outdated actors, since SetConnectedBody only stores the reference.
    // If a joint to the world has since been given a body, wanted[1] differs from the null in
    // actors[1], and both actors and frames are replaced.
    Rigidbody* body = PrepareOwnBody();
    physics3d::RigidActor* actors[2];
    m_Joint->getActors(actors[0], actors[1]);
    physics3d::RigidActor* wanted[2];
    wanted[ownIndex] = body ? body->GetActor() : nullptr;
    wanted[1 - ownIndex] = ConnectedActor();
    if (wanted[0] != actors[0] || wanted[1] != actors[1])
    {
        m_Joint->setActors(wanted[0], wanted[1]);
        SetupLocalFrames(kFrameRotations | kFramePositions);
    }
    // Computing the frames takes the present pose as the rest pose. Doing so on every awake would
    // make a hinge that has turned 30 degrees read zero again, so it is done once per setup.
    if (!m_FramesSetUp)
    {
        SetupLocalFrames(kFrameRotations | kFramePositions);
        m_FramesSetUp = true;
    }
}

void Joint::Cleanup()
{
    if (!m_Joint)
        return;
    m_Joint->release();
    // Clearing the pointer makes a second call do nothing, as when destruction follows
    // deactivation.
    m_Joint = nullptr;
    m_FramesSetUp = false;
    // A sleeping body that the joint was holding up would otherwise stay where it is after the
    // release.
    if (Rigidbody* connected = GetConnectedBody())
        connected->WakeUp();
    if (GetGameObject())
        if (auto* body = static_cast<Rigidbody*>(GetGameObject()->QueryComponentExact(Rigidbody::kClassID)))
            body->WakeUp();
}
} // namespace Kyvex
