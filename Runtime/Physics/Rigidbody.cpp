/*
 * Keeps a component's physical settings and the physics kit's dynamic actor in step. The fields
 * are what is serialized and they outlive the actor; setters such as SetMass store the field and
 * pass it on when an actor exists. Create and DestroyActor swap the actor as the body enters or
 * leaves the scene. AwakeAfterLoad runs the steps in order: actor, settings, interpolation record,
 * pose, colliders, depth entry. Transform and animation messages then move the actor, and changes
 * to the write-back state are published to the physics manager.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Kits/Physics3D/Physics.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ComponentLookupVersion.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/RigidbodyInterpolationRecord.h"
#include "Runtime/Physics/ShapeFilterData.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
constexpr UInt32 kSettingMetaFlag = 0x800;
constexpr UInt32 kConstraintsMetaFlags = 0x400001;
constexpr float kMinInertia = 1.1920929e-7f;  // 2^-23
constexpr int kLoadedFromFileBit = 1;         // of the awake mode

// The step tells such a game object its body's velocity (a navigation
// obstacle listens to OnDidVelocityChange).
bool HearsVelocityChanges(unsigned supportedMessages)
{
    return (supportedMessages & Kyvex::kHasNavMeshObstacle) != 0;
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Finite and of length 1 within 0.01.
bool IsUnitQuaternion(const Quaternionf& q)
{
    // The zero quaternion fails, since |0 - 1| is 1, while a length of 1.005 passes. Code that
    // stores an accepted rotation therefore still normalizes it.
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           std::fabs(Magnitude(q) - 1.0f) < 0.01f;
}

// The components whose bit (first << axis) is set, zeroed.
Vector3f WithoutFrozen(Vector3f v, int constraints, int firstBit)
{
    // With a first bit of 2 and constraints of 4, axis 0 tests 2 and is kept, axis 1 tests 4 and
    // is zeroed, axis 2 tests 8 and is kept. The three bits of a group must therefore be adjacent
    // and in x, y, z order.
    for (int axis = 0; axis < 3; ++axis)
        if (constraints & (firstBit << axis))
            v[axis] = 0.0f;
    return v;
}

// The gravity the body falls by: the physics settings', else the scene's.
Vector3f Gravity(const physics3d::RigidDynamic& actor)
{
    if (PhysicsManager::Exists())
        return GetPhysicsManager().GetGravity();
    return actor.getScene() ? FromKit(actor.getScene()->getGravity()) : Vector3f::zero;
}

// Data of version 1 froze the rotation with one flag; true when it was read
// in place of the constraints.
template<class TransferFunction>
bool ReadFreezeRotation(TransferFunction& transfer, int& constraints)
{
    // Only this transfer type is asked for the data's version; for the others the function
    // compiles down to returning false, and the constraints are transferred as usual.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (!transfer.IsVersion(1))
            return false;
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        // If the old flag is absent the constraints keep their value, and the result is still
        // true, so the caller does not look for m_Constraints in version 1 data.
        if (transfer.DidReadLastField())
            constraints = freezeRotation ? Rigidbody::kFreezeRotation : 0;
        return true;
    }
    return false;
}

bool CheckUnitRotation(const Quaternionf& rotation, int instanceID)
{
    if (IsUnitQuaternion(rotation))
        return true;
    ObjectLogError("Rotation quaternions must be unit length.", instanceID);
    return false;
}
} // namespace

void WakeUpActor(physics3d::RigidActor* actor)
{
    // Null, non-dynamic, sceneless and kinematic actors are ignored here, so callers can pass
    // m_Actor without testing it first.
    if (!actor || actor->getType() != physics3d::kActorTypeDynamic || !actor->getScene())
        return;
    auto* body = static_cast<physics3d::RigidDynamic*>(actor);
    if (!(body->getRigidBodyFlags() & physics3d::kRigidBodyKinematic))
        body->wakeUp();
}

Rigidbody::Rigidbody(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) {}

Rigidbody::~Rigidbody()
{
    // The record was built on this body and the manager's depth entry names it, so neither may
    // outlive it.
    FreeInterpolationRecord();
    LeaveDepthList();
}

void Rigidbody::RegisterClass()
{
    RegisterClassAfterBase<Rigidbody, Kyvex::Component>("Rigidbody", false);
}

void Rigidbody::InitializeClass()
{
    RegisterMessageCallback(
        kClassID, kOnTransformChanged,
        [](Object* receiver, int, MessageData& data) {
            static_cast<Rigidbody*>(receiver)->TransformChanged(unsigned(data.data.intValue));
        },
        kOnTransformChanged.parameterType);
    // The record comes by pointer and ApplyRootMotion marks it as handled in place, so the sender
    // sees the mark. A message without a record is dropped.
    RegisterMessageCallback(
        kClassID, kOnAnimatorMoveBuiltin,
        [](Object* receiver, int, MessageData& data) {
            if (data.data.record)
                static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*static_cast<AnimatorMoveData*>(data.data.record));
        },
        kOnAnimatorMoveBuiltin.parameterType);
}

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kSettingMetaFlag);
    transfer.Transfer(m_Drag, "m_Drag", kSettingMetaFlag);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kSettingMetaFlag);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kSettingMetaFlag);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // The bools and the small interpolation value end here; padding brings the stream back to
    // alignment before the integer constraints.
    transfer.Align();
    if (!ReadFreezeRotation(transfer, m_Constraints))
        transfer.Transfer(m_Constraints, "m_Constraints", kConstraintsMetaFlags);
    // A read writes the fields without their setters.
    PublishWriteBackState();
    // This setting is not part of the write-back state, so it may follow the publishing. The read
    // leaves m_AppliedCollisionDetection alone, which is how SetCollisionDetectionMode later
    // notices the difference.
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Rigidbody)

Transform& Rigidbody::GetTransform() const
{
    // Needs a game object: the pointer is not tested. Code that can run without an owner, such as
    // ApplyConstraints and TransformChanged, tests GetGameObject first.
    return *static_cast<Transform*>(GetGameObject()->QueryTransform());
}

void Rigidbody::WorkOutWriteBackAnswers()
{
    // Adding, removing or moving a component, or changing a component's
    // owner, changes the lookup count; a change of the game object's
    // supported messages without one reaches SupportedMessagesDidChange.
    m_WriteBackTransform = &GetTransform();
    // Stored beside the answers, so that a later change of the global count shows them to be out
    // of date.
    m_WriteBackLookupVersion = Kyvex::g_ComponentLookupVersion.load(std::memory_order_relaxed);
    const Kyvex::GameObject& gameObject = *GetGameObject();
    m_WriteBackListeners.transformChanged = false;
    m_WriteBackListeners.velocityChanged = HearsVelocityChanges(gameObject.GetSupportedMessages());
    const MessageHandler& handler = GetMessageHandler();
    // This class registers a callback for the same message itself, so without the first test the
    // answer would be true for every body. Colliders are not counted as listeners either.
    for (const Kyvex::GameObject::ComponentPair& entry : gameObject.GetComponentContainer())
        if (entry.component != this && !IsDerivedFrom(entry.classID, Collider::kClassID) &&
            handler.HasRegisteredMessageCallback(entry.classID, kOnTransformChanged.messageID))
            m_WriteBackListeners.transformChanged = true;
    PublishWriteBackState();
}

RigidbodyWriteBackState Rigidbody::GetWriteBackState() const
{
    // A snapshot by value. Code that changes one of its sources has to call PublishWriteBackState
    // afterwards, or the manager's entry keeps the old answer; SetKinematicState and
    // SetPoseFollowsTransform do both steps together.
    RigidbodyWriteBackState state;
    state.transform = m_WriteBackTransform;
    state.lookupVersion = m_WriteBackLookupVersion;
    state.listeners = m_WriteBackListeners;
    state.kinematic = m_IsKinematic;
    state.poseFollowsTransform = m_PoseFollowsTransform;
    state.hasConstraints = m_Constraints != 0;
    return state;
}

void Rigidbody::PublishWriteBackState()
{
    // The manager pointer is set only while the body has a place in the depth list. Without one
    // there is no entry to update, and the call does nothing.
    if (m_DepthPlace.manager)
        m_DepthPlace.manager->UpdateRigidbodyDepthEntry(*this);
}

void Rigidbody::SetKinematicState(bool kinematic)
{
    m_IsKinematic = kinematic;
    PublishWriteBackState();
}

void Rigidbody::SetPoseFollowsTransform(bool follows)
{
    m_PoseFollowsTransform = follows;
    PublishWriteBackState();
}

bool Rigidbody::IsKitKinematic() const
{
    // Reads the kit's flag, not m_IsKinematic. The two differ after a read has written the field
    // and during SetIsKinematic, which relies on the difference to see that work is needed. False
    // without an actor.
    return m_Actor && (m_Actor->getRigidBodyFlags() & physics3d::kRigidBodyKinematic);
}

void Rigidbody::ResetToDefaults()
{
    if (!m_Actor)
    {
        // Without an actor the fields are written directly. The applied twins are written along
        // with them, so a later setter call with the default value finds no difference and does
        // not remake colliders.
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = 0.05f;
        m_UseGravity = true;
        SetKinematicState(false);
        m_Constraints = 0;
        PublishWriteBackState();
        m_CollisionDetection = m_AppliedCollisionDetection = 0;
        m_DetectCollisions = m_AppliedDetectCollisions = true;
        m_Interpolate = 0;
        return;
    }
    SetMass(1.0f);
    SetAngularDrag(0.05f);
    SetDrag(0.0f);
    SetConstraints(0);
    SetIsKinematic(false);
    m_Actor->wakeUp();
    SetUseGravity(true);
    SetCollisionDetectionMode(0);
    m_Interpolate = 0;
}

void Rigidbody::CheckConsistency()
{
    Kyvex::Component::CheckConsistency();
    // Transferred data does not pass through SetMass, so the lower limit is enforced here as well.
    if (m_Mass < kMinMass)
        m_Mass = kMinMass;
}

void Rigidbody::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    const bool active = GetGameObject() && GetGameObject()->IsActive();
    // The actor comes first because the setters, the record and the pose below all act on it. An
    // inactive body still gets one, outside the scene.
    Create(active);
    // When values are read over a live body, Create returns early because the scene state already
    // matches, and the actor still has its old settings. Passing the fields through their setters
    // brings its mass, damping and flags up to date.
    if (!(mode & kLoadedFromFileBit))
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationRecord();
    // Create makes actors at the default pose and does not copy the old actor's pose, so an active
    // body has to be placed here, before its colliders are asked to remake themselves.
    if (active)
        SetPoseFromTransform();
    if (!m_IsKinematic)
        SetPoseFollowsTransform(false);
    if (mode & kDidLoadActivated)
        SendForceRecreateColliders();
    // Comes last because replacing the actor in Create takes the body off the depth list, and
    // because registration depends on m_InScene being settled.
    UpdateDepthRegistration();
}

void Rigidbody::Deactivate(int mode)
{
    // A normal deactivation keeps the body alive: its actor is replaced by one outside the scene
    // that takes over velocities, mass and damping. Other modes leave the actor as it is.
    if (mode == Kyvex::kNormalDeactivate)
        Create(false);
    LeaveDepthList();
    if (PhysicsManager::Exists())
        GetPhysicsManager().ForgetTriggerPairsOfBody(*this);
}

void Rigidbody::CleanupBeforeDestroy()
{
    // The colliders stay in the world: they move to a body above or become
    // static. (A whole game object being destroyed is inactive by now, and
    // its colliders are not made again.)
    DestroyActor(true);
    Kyvex::Component::CleanupBeforeDestroy();
}

void Rigidbody::SendForceRecreateColliders()
{
    MessageData none;
    GetTransform().SendMessageToHierarchy(kForceRecreateCollider, none);
}

void Rigidbody::Create(bool addToScene)
{
    // An actor cannot change sides: if it exists on the wrong side of the scene boundary it is
    // replaced below. Without an actor the call goes on for either value of addToScene.
    if (m_Actor && m_InScene == addToScene)
        return;
    physics3d::Physics* physics = GetPhysicsSDK();
    if (!physics)
        return;
    const bool hasManager = PhysicsManager::Exists();
    const int solverIterations = hasManager ? GetPhysicsManager().GetSolverIterationCount() : 6;
    const float sleepThreshold = hasManager ? GetPhysicsManager().GetSleepThreshold() : 0.005f;
    // The replacement is made before the old actor is touched, so if the kit returns null the body
    // stays as it was.
    physics3d::RigidDynamic* actor = physics->createRigidDynamic(physics3d::Pose());
    if (!actor)
        return;
    actor->setSolverIterationCounts(uint32_t(solverIterations), 1);
    actor->setSleepThreshold(sleepThreshold);
    actor->userData = this;
    if (physics3d::RigidDynamic* old = m_Actor)
    {
        // The new actor takes over the old one's state.
        const physics3d::Pose massFrame = old->getCMassLocalPose();
        // Everything needed from the old actor is copied out now, because DestroyActor releases
        // it.
        const Vector3f velocity = FromKit(old->getLinearVelocity());
        const Vector3f angularVelocity = FromKit(old->getAngularVelocity());
        const uint32_t positionIterations = old->getSolverPositionIterations();
        const float oldSleepThreshold = old->getSleepThreshold();
        DestroyActor(true);
        // DestroyActor has reset both members. They must be set again before the setters below,
        // which do nothing while m_Actor is null.
        m_InScene = addToScene;
        m_Actor = actor;
        if (!m_AutomaticMassProperties)
        {
            SetCenterOfMass(FromKit(massFrame.p));
            SetInertiaTensorRotation(FromKit(massFrame.q));
            // The old actor's own tensor may hold 0 on frozen axes, and SetInertiaTensor refuses
            // 0. The saved unfrozen values are used instead.
            SetInertiaTensor(m_UnfrozenInertia);
        }
        SetVelocity(velocity);
        SetAngularVelocity(angularVelocity);
        m_Actor->setSolverIterationCounts(positionIterations, 1);
        m_Actor->setSleepThreshold(oldSleepThreshold);
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
    }
    else
    {
        m_InScene = addToScene;
        m_Actor = actor;
        // A first actor has no shapes to work from, so it starts with unit inertia, also saved as
        // m_UnfrozenInertia. UpdateMassDistribution replaces it once there is a simulation shape
        // and the mass properties are automatic.
        SetInertiaTensorUnchecked(Vector3f(1.0f, 1.0f, 1.0f));
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(physics3d::kActorDisableGravity, !m_UseGravity);
        m_Actor->setRigidBodyFlag(physics3d::kRigidBodyKinematic, m_IsKinematic);
    }
    if (addToScene)
    {
        if (physics3d::Scene* scene = GetPhysicsScene())
            scene->addActor(*m_Actor);
        // Refreshes the velocity listener answer and the message bits of any shapes. Having no
        // game object counts as supporting no messages.
        SupportedMessagesDidChange(GetGameObject() ? GetGameObject()->GetSupportedMessages() : 0);
    }
    // DestroyActor freed the record and m_InScene may have changed, so whether one is needed is
    // decided again.
    UpdateInterpolationRecord();
}

std::vector<Collider*> Rigidbody::CollidersOfActor() const
{
    // The result is a copy, so callers may remake colliders, and with them the actor's shapes,
    // while they walk it. It is empty without an actor, skips shapes without user data, and holds
    // a collider once for each of its shapes.
    std::vector<physics3d::Shape*> shapes(m_Actor ? m_Actor->getNbShapes() : 0);
    if (m_Actor)
        m_Actor->getShapes(shapes.data(), uint32_t(shapes.size()));
    std::vector<Collider*> colliders;
    for (physics3d::Shape* shape : shapes)
        if (shape->userData)
            colliders.push_back(static_cast<Collider*>(shape->userData));
    return colliders;
}

void Rigidbody::DestroyActor(bool recreateColliders)
{
    if (m_Actor)
    {
        // Both lists are gathered before their members are cleaned up, since they are needed again
        // for the remaking below and cannot be had from the actor once it is released.
        const std::vector<WheelCollider*> wheels =
            m_Vehicle ? WheelCollider::WheelsOf(*m_Vehicle) : std::vector<WheelCollider*>();
        for (WheelCollider* wheel : wheels)
            wheel->Cleanup();
        const std::vector<Collider*> colliders = CollidersOfActor();
        for (Collider* collider : colliders)
            collider->Cleanup();
        // The actor leaves its scene before it is released. An actor that was never added skips
        // this.
        if (m_InScene && m_Actor->getScene())
            m_Actor->getScene()->removeActor(*m_Actor, true);
        m_Actor->release();
        m_Actor = nullptr;
        // Nothing is in the scene any more.
        m_InScene = false;
        // By now m_Actor is null and m_InScene is false, so nothing called from here can reach the
        // released actor through this body. Passing this body lets the colliders pass it over when
        // they are made again.
        if (recreateColliders)
        {
            for (Collider* collider : colliders)
                collider->RecreateIgnoring(this);
            for (WheelCollider* wheel : wheels)
                wheel->RecreateIgnoring(this);
        }
        FreeInterpolationRecord();
        // No shape made under an earlier setting is left on this body, so the applied values catch
        // up with the wanted ones.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    LeaveDepthList();
}

bool Rigidbody::AcceptsValue(bool finite, const char* operation) const
{
    // SetMass given NaN logs "Rigidbody.SetMass: the value is not finite and is ignored." and the
    // old mass stays, because callers return on false.
    if (!finite)
        ObjectLogError(ObjectFormat("Rigidbody.%s: the value is not finite and is ignored.", operation), GetInstanceID());
    return finite;
}

void Rigidbody::SetMass(float mass)
{
    if (!AcceptsValue(std::isfinite(mass), "SetMass"))
        return;
    // The finite test has to come first: std::clamp hands NaN back unchanged, as both of its
    // comparisons are false.
    m_Mass = std::clamp(mass, kMinMass, kMaxMass);
    if (!m_Actor)
        return;
    // Automatic properties derive the inertia from the mass, so both are worked out again. With
    // properties set by hand only the mass changes and the inertia stays as given.
    if (m_AutomaticMassProperties)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
    // UpdateMassDistribution returns early for a kinematic body and is not called for properties
    // set by hand, so the wheels' shares are refreshed here for those cases too.
    UpdateVehicleMasses();
}

void Rigidbody::UpdateVehicleMasses()
{
    if (m_Vehicle)
        WheelCollider::DistributeSprungMasses(*m_Vehicle, GetMass());
}

float Rigidbody::GetMass() const
{
    return m_Actor ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetDrag(float drag)
{
    if (!AcceptsValue(std::isfinite(drag), "SetDrag"))
        return;
    m_Drag = drag;
    if (m_Actor)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (!AcceptsValue(std::isfinite(drag), "SetAngularDrag"))
        return;
    m_AngularDrag = drag;
    if (m_Actor)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    // The bits that were set and no longer are: going from binary 0110 to 0010 gives 0100. Only
    // these need waking and inertia handed back.
    const int cleared = m_Constraints & ~constraints;
    m_Constraints = constraints;
    PublishWriteBackState();
    if (!m_Actor)
        return;
    // A body asleep under the old constraints would otherwise not respond to its new freedom until
    // something else woke it.
    if (cleared)
        WakeUpActor(m_Actor);
    // UpdateMassDistribution returns before recomputing when the properties were set by hand, so
    // for such a body this is the step that brings the inertia back.
    if (cleared & kFreezeRotation)
    {
        // Unfrozen axes get their inertia back; still frozen ones stay 0.
        Vector3f inertia = FromKit(m_Actor->getMassSpaceInertiaTensor());
        for (int axis = 0; axis < 3; ++axis)
            if (cleared & (kFreezeRotationX << axis))
                inertia[axis] = m_UnfrozenInertia[axis];
        m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
    }
    UpdateMassDistribution();
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    SetKinematicState(kinematic);
    // The field is stored even without an actor, and Create applies it later. The comparison is
    // with the kit's flag, so a field changed by a read still gets through.
    if (!m_Actor || IsKitKinematic() == kinematic)
        return;
    if (kinematic)
    {
        m_Actor->setRigidBodyFlag(physics3d::kRigidBodyKinematic, true);
        if (m_InScene)
            SendForceRecreateColliders();
    }
    else
    {
        // The order is the reverse of the branch above. Both ways the colliders are remade while
        // the kit's flag is set and m_IsKinematic already has its new value.
        if (m_InScene)
            SendForceRecreateColliders();
        m_Actor->setRigidBodyFlag(physics3d::kRigidBodyKinematic, false);
    }
    UpdateInterpolationRecord();
    // Must follow the flag change: for a kinematic actor only the mass is set, so a body turning
    // dynamic gets its inertia and constraints here.
    UpdateMassDistribution();
    SetKinematicState(IsKitKinematic());
    SetPoseFollowsTransform(false);
    if (!m_IsKinematic)
        WakeUpActor(m_Actor);
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    if (m_Actor)
    {
        // A sleeping body would stay where it is when gravity comes back, so it is woken.
        // Switching gravity off needs no waking.
        if (useGravity)
            WakeUpActor(m_Actor);
        m_Actor->setActorFlag(physics3d::kActorDisableGravity, !useGravity);
    }
    m_UseGravity = useGravity;
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compared with the applied value, not m_CollisionDetection, which a read may already have
    // changed without any collider being remade.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    for (Collider* collider : CollidersOfActor())
        collider->ReCreate();
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    for (Collider* collider : CollidersOfActor())
        collider->ReCreate();
}

void Rigidbody::SetInterpolation(UInt8 interpolation)
{
    m_Interpolate = interpolation;
    UpdateInterpolationRecord();
}

void Rigidbody::SetCenterOfMass(const Vector3f& position)
{
    if (!AcceptsValue(IsFinite(position), "SetCenterOfMass") || !m_Actor)
        return;
    physics3d::Pose frame = m_Actor->getCMassLocalPose();
    frame.p = ToKit(position);
    m_Actor->setCMassLocalPose(frame);
    // From now on UpdateMassDistribution leaves the mass frame and inertia alone, so a change of
    // shapes or mass does not overwrite the given centre.
    m_AutomaticMassProperties = false;
    UpdateVehicleMasses();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor ? FromKit(m_Actor->getCMassLocalPose().p) : Vector3f::zero;
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    if (!CheckUnitRotation(rotation, GetInstanceID()) || !m_Actor)
        return;
    m_AutomaticMassProperties = false;
    // The frame is read, changed and written back as a whole, so that the centre of mass in its
    // position part is kept.
    physics3d::Pose frame = m_Actor->getCMassLocalPose();
    frame.q = ToKit(Normalize(rotation));
    m_Actor->setCMassLocalPose(frame);
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor ? FromKit(m_Actor->getCMassLocalPose().q) : Quaternionf::identity();
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    if (!AcceptsValue(IsFinite(inertia), "SetInertiaTensor") || !m_Actor)
        return;
    m_AutomaticMassProperties = false;
    if (!(inertia.x > kMinInertia && inertia.y > kMinInertia && inertia.z > kMinInertia))
    {
        ObjectLogError("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
        return;
    }
    SetInertiaTensorUnchecked(inertia);
}

void Rigidbody::SetInertiaTensorUnchecked(const Vector3f& inertia)
{
    // Remembers the tensor before any axis is frozen. ApplyConstraints later zeroes axes on the
    // actor only, and SetConstraints takes them back from here. Needs an actor: the pointer is not
    // tested.
    m_UnfrozenInertia = inertia;
    m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor ? FromKit(m_Actor->getMassSpaceInertiaTensor()) : Vector3f::zero;
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (!AcceptsValue(IsFinite(velocity), "SetVelocity") || !m_Actor)
        return;
    // Frozen axes are dropped before the kit sees them, so a velocity of (1, 2, 3) on a body
    // frozen in y is set as (1, 0, 3).
    m_Actor->setLinearVelocity(ToKit(WithoutFrozen(velocity, m_Constraints, kFreezePositionX)), true);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor ? FromKit(m_Actor->getLinearVelocity()) : Vector3f::zero;
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (!AcceptsValue(IsFinite(velocity), "SetAngularVelocity") || !m_Actor)
        return;
    m_Actor->setAngularVelocity(ToKit(WithoutFrozen(velocity, m_Constraints, kFreezeRotationX)), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor ? FromKit(m_Actor->getAngularVelocity()) : Vector3f::zero;
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    if (!m_Actor)
        return Vector3f::zero;
    // Rotation adds velocity around the centre of mass, not the actor's origin, so the mass frame
    // is composed in. With no linear velocity, a spin of (0, 0, 2) and a point 3 along x from the
    // centre, the result is (0, 6, 0).
    const physics3d::Pose centre = ComposePoses(m_Actor->getGlobalPose(), m_Actor->getCMassLocalPose());
    return GetVelocity() + Cross(GetAngularVelocity(), worldPoint - FromKit(centre.p));
}

bool Rigidbody::AcceptsForce(const Vector3f& vector, const char* operation) const
{
    if (!AcceptsValue(IsFinite(vector), operation))
        return false;
    // Only a value that is not finite is logged; the other refusals are silent. Dropping the zero
    // vector means that adding no force does not wake a sleeping body, as the force calls ask the
    // kit to wake it.
    return m_Actor && m_InScene && !(vector.x == 0.0f && vector.y == 0.0f && vector.z == 0.0f) && !IsKitKinematic();
}

namespace
{
// A force mode as the kit's mode and the vector it takes: velocity change
// and acceleration become an impulse and a force times the mass.
int32_t KitForce(Vector3f& vector, int mode, float mass)
{
    // With a mass of 2, a velocity change of (0, 3, 0) becomes an impulse of (0, 6, 0), which the
    // kit divides by the mass to give 3 again. An unknown mode counts as a force.
    switch (mode)
    {
        case Rigidbody::kImpulse: return physics3d::kImpulse;
        case Rigidbody::kVelocityChange: vector = vector * mass; return physics3d::kImpulse;
        case Rigidbody::kAcceleration: vector = vector * mass; return physics3d::kForce;
        default: return physics3d::kForce;
    }
}

int32_t KitTorqueMode(int mode)
{
    // Torque modes are passed on unscaled. Turning is governed by the inertia tensor rather than
    // the mass, so multiplying by the mass as KitForce does would be wrong here.
    switch (mode)
    {
        case Rigidbody::kImpulse: return physics3d::kImpulse;
        case Rigidbody::kVelocityChange: return physics3d::kVelocityChange;
        case Rigidbody::kAcceleration: return physics3d::kAcceleration;
        default: return physics3d::kForce;
    }
}
} // namespace

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (!AcceptsForce(force, "AddForce"))
        return;
    Vector3f vector = force;
    const int32_t kitMode = KitForce(vector, mode, m_Mass);
    m_Actor->addForce(ToKit(vector), kitMode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (!AcceptsForce(force, "AddRelativeForce"))
        return;
    Vector3f vector = force;
    const int32_t kitMode = KitForce(vector, mode, m_Mass);
    // The force acts at the centre of mass, so it adds no spin even when that centre is away from
    // the actor's origin.
    m_Actor->addLocalForceAtLocalPos(ToKit(vector), m_Actor->getCMassLocalPose().p, kitMode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (!AcceptsForce(torque, "AddTorque"))
        return;
    m_Actor->addTorque(ToKit(torque), KitTorqueMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    // Tested here so that the error names this operation and the actor can be asked for its
    // rotation. AddTorque then makes the scene, zero and kinematic tests on the turned vector.
    if (!AcceptsValue(IsFinite(torque), "AddRelativeTorque") || !m_Actor)
        return;
    AddTorque(RotateVectorByQuat(FromKit(m_Actor->getGlobalPose().q), torque), mode);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor ? FromKit(m_Actor->getGlobalPose().p) : Vector3f::zero;
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor ? FromKit(m_Actor->getGlobalPose().q) : Quaternionf::identity();
}

void Rigidbody::SkipInterpolation()
{
    if (m_InterpolationRecord)
        m_InterpolationRecord->skip = 1;
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (!AcceptsValue(IsFinite(position), "SetPosition") || !m_Actor)
        return;
    physics3d::Pose pose = m_Actor->getGlobalPose();
    pose.p = ToKit(position);
    // The kinematic target is moved together with the pose, so that a target left from earlier
    // does not take the body elsewhere in the step. The pose no longer comes from the transform,
    // hence the cleared flag.
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(position);
        SetPoseFollowsTransform(false);
    }
    else
        SkipInterpolation();
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (!CheckUnitRotation(rotation, GetInstanceID()) || !m_Actor)
        return;
    physics3d::Pose pose = m_Actor->getGlobalPose();
    pose.q = ToKit(Normalize(rotation));
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        SetPoseFollowsTransform(false);
    }
    else
        SkipInterpolation();
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!CheckUnitRotation(rotation, GetInstanceID()) || !m_Actor)
        return;
    // Unlike SetRotation, a kinematic body gets only a target here and its pose is not set at
    // once. For a dynamic body the pose is set but the interpolation record is not told to skip.
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        SetPoseFollowsTransform(false);
        return;
    }
    physics3d::Pose pose = m_Actor->getGlobalPose();
    pose.q = ToKit(Normalize(rotation));
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetKinematicTargetPosition(const Vector3f& position)
{
    if (!m_Actor || !m_InScene)
        return;
    physics3d::Pose target;
    // Starts from a pending target if there is one. Setting a position target and then a rotation
    // target thus keeps both; starting from the current pose would lose the first.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.p = ToKit(position);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetKinematicTargetRotation(const Quaternionf& rotation)
{
    if (!m_Actor || !m_InScene)
        return;
    physics3d::Pose target;
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.q = ToKit(Normalize(rotation));
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetPoseFromTransform()
{
    if (!m_Actor)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetTransform().GetPositionAndRotation(position, rotation);
    const physics3d::Pose pose = ToKit(position, rotation);
    // Only a kinematic body is marked as following its transform. The target needs the scene,
    // while the pose below is set on any actor.
    if (m_IsKinematic)
    {
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
        SetPoseFollowsTransform(true);
    }
    m_Actor->setGlobalPose(pose, true);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor && m_Actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    WakeUpActor(m_Actor);
}

void Rigidbody::ComputeAutomaticMassProperties()
{
    // The tensor is saved straight after the kit computes it, before ApplyConstraints can zero
    // frozen axes. If the kit reports failure, the previous values are kept.
    if (m_Actor && m_Actor->setMassAndUpdateInertia(m_Mass))
        m_UnfrozenInertia = FromKit(m_Actor->getMassSpaceInertiaTensor());
}

void Rigidbody::UpdateMassDistribution()
{
    if (!m_Actor)
        return;
    // Inertia and constraints are not worked out for a kinematic body, which is why SetIsKinematic
    // calls this again once the flag has been cleared.
    if (IsKitKinematic())
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_AutomaticMassProperties)
        return;
    std::vector<physics3d::Shape*> shapes(m_Actor->getNbShapes());
    m_Actor->getShapes(shapes.data(), uint32_t(shapes.size()));
    const bool hasSimulationShape = std::any_of(shapes.begin(), shapes.end(), [](const physics3d::Shape* shape) {
        return (shape->getFlags() & physics3d::kShapeSimulation) != 0;
    });
    if (hasSimulationShape)
        ComputeAutomaticMassProperties();
    else
    {
        // Triggers alone give the body no shape of its own: its centre is
        // its origin and its inertia that of the unit sphere-like body.
        m_Actor->setMass(m_Mass);
        physics3d::Pose frame = m_Actor->getCMassLocalPose();
        frame.p = physics3d::Vec3();
        m_Actor->setCMassLocalPose(frame);
        SetInertiaTensorUnchecked(Vector3f(1.0f, 1.0f, 1.0f));
    }
    // Both branches above have just written a full tensor, which undoes any frozen axes, so the
    // constraints are put on again afterwards.
    if (m_Constraints)
        ApplyConstraints();
    UpdateVehicleMasses();
}

void Rigidbody::ApplyConstraints()
{
    if (!m_Actor || !GetGameObject())
        return;
    const physics3d::Pose actorPose = m_Actor->getGlobalPose();
    const Quaternionf actorRotation = FromKit(actorPose.q);
    Vector3f transformPosition;
    Quaternionf transformRotation;
    GetTransform().GetPositionAndRotation(transformPosition, transformRotation);
    const physics3d::Pose massFrame = m_Actor->getCMassLocalPose();
    const Vector3f m = FromKit(massFrame.p);
    const Quaternionf r = FromKit(massFrame.q);

    // Positions are compared at the centre of mass. With the transform at x = 5, an unrotated
    // local centre of 1 and the actor drifted to 5.3, the centre is 6.3 and the pinned one 6;
    // taking the local centre off again puts the actor back at 5.
    Vector3f centre = FromKit(actorPose.p) + RotateVectorByQuat(actorRotation, m);
    const Vector3f pinned = transformPosition + RotateVectorByQuat(transformRotation, m);
    Vector3f velocity = FromKit(m_Actor->getLinearVelocity());
    for (int axis = 0; axis < 3; ++axis)
        if (m_Constraints & (kFreezePositionX << axis))
        {
            centre[axis] = pinned[axis];
            velocity[axis] = 0.0f;
        }
    const bool kinematic = IsKitKinematic();
    if (!kinematic)
        m_Actor->setLinearVelocity(ToKit(velocity), false);

    // The mass frame's axes in world space. The tensor is diagonal in this frame, so a frozen
    // rotation axis is an axis of the mass frame and not of the world.
    const Quaternionf principal = actorRotation * r;
    if (m_Constraints & kFreezeRotation)
    {
        // The spin is turned into the mass frame so that single axes can be zeroed to match the
        // tensor, and is turned back before it is set.
        Vector3f spin = RotateVectorByQuat(Conjugate(principal), FromKit(m_Actor->getAngularVelocity()));
        Vector3f inertia = FromKit(m_Actor->getMassSpaceInertiaTensor());
        bool changed = false;
        // An axis whose inertia is already 0 was frozen earlier and is skipped, so repeated calls
        // do not write the tensor or the spin again.
        for (int axis = 0; axis < 3; ++axis)
            if ((m_Constraints & (kFreezeRotationX << axis)) && inertia[axis] > 0.0f)
            {
                // Zero inertia is infinite for the kit: no turning about it.
                inertia[axis] = 0.0f;
                spin[axis] = 0.0f;
                changed = true;
            }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
            if (!kinematic)
                m_Actor->setAngularVelocity(ToKit(RotateVectorByQuat(principal, spin)), true);
        }
    }
    // Taking the mass frame's rotation off again gives the actor's own rotation, so the pose
    // changes only in position. The last argument is false, so this correction by itself does not
    // wake the body.
    const Quaternionf rotation = principal * Conjugate(r);
    m_Actor->setGlobalPose(ToKit(centre - RotateVectorByQuat(rotation, m), rotation), false);
}

void Rigidbody::TransformChanged(unsigned changeMask)
{
    if (!m_Actor || !GetGameObject())
        return;
    const bool messagesEnabled = !PhysicsManager::Exists() || GetPhysicsManager().GetTransformMessagesEnabled();
    // While the manager has transform messages switched off, an awake dynamic body keeps its own
    // motion. A sleeping or kinematic body still follows its transform.
    if (!m_IsKinematic && !messagesEnabled && !m_Actor->isSleeping())
        return;
    Vector3f position;
    Quaternionf rotation;
    GetTransform().GetPositionAndRotation(position, rotation);
    enum { kFull, kRotationOnly, kPositionOnly } what;
    physics3d::Pose pose = m_Actor->getGlobalPose();
    // Compared for equality because both bits must be set; a single one belongs to the branches
    // below. A change of scale takes the full pose, since scaling a parent can also move its
    // children.
    if ((changeMask & kPositionAndRotationChanged) == kPositionAndRotationChanged || (changeMask & kScaleChanged))
    {
        what = kFull;
        pose = ToKit(position, rotation);
    }
    else if (changeMask & kRotationChanged)
    {
        // Only the changed half is taken from the transform. The other half stays the actor's own,
        // which may differ from what the transform shows.
        what = kRotationOnly;
        pose.q = ToKit(rotation);
    }
    else if (changeMask & kPositionChanged)
    {
        what = kPositionOnly;
        pose.p = ToKit(position);
    }
    else
        return;
    if (!m_IsKinematic)
    {
        m_Actor->setGlobalPose(pose, true);
        SkipInterpolation();
        return;
    }
    // A kinematic body that animation moves in the physics step only
    // gets a target, so that it pushes what it meets.
    if (!(changeMask & kAnimatePhysics))
        m_Actor->setGlobalPose(pose, true);
    // A full change can replace the target outright. The partial ones go through the helpers,
    // which keep the other half of a pending target.
    if (what == kFull)
    {
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
    }
    else if (what == kRotationOnly)
        SetKinematicTargetRotation(rotation);
    else
        SetKinematicTargetPosition(position);
    SetPoseFollowsTransform(true);
}

void Rigidbody::ApplyRootMotion(AnimatorMoveData& record)
{
    // A record that was already handled must not be applied a second time. Without an actor it
    // stays unhandled.
    if (!m_Actor || record.handled)
        return;
    if (m_IsKinematic)
    {
        SetPosition(FromKit(m_Actor->getGlobalPose().p) + record.deltaPosition);
        SetRotation(record.rotation);
    }
    else
    {
        const Quaternionf q = FromKit(m_Actor->getGlobalPose().q);
        const Vector3f v = FromKit(m_Actor->getLinearVelocity());
        const TimeManager* time = GetTimeManagerPtr();
        // Turns the movement of one frame into a velocity: 0.1 units at an inverse delta of 50 is
        // 5 units per second. Without a time manager the movement is used as it stands.
        const float inverseDelta = time ? time->GetActiveTimeRecord().inverseDeltaTime : 1.0f;
        const Vector3f d = record.deltaPosition * inverseDelta;
        // Both velocities are turned into the body's own axes, so the y that is blended below is
        // the body's up and not the world's.
        const Vector3f localDelta = RotateVectorByQuat(Conjugate(q), d);
        const Vector3f localVelocity = RotateVectorByQuat(Conjugate(q), v);
        const float g = record.gravityWeight;
        // Sideways and forward motion come wholly from the animation, while y is a blend. With a
        // weight of 0.25, a body velocity of -4 and an animated one of 2, y is -1 + 1.5 = 0.5.
        const Vector3f target(localDelta.x, g * localVelocity.y + (1.0f - g) * localDelta.y, localDelta.z);
        // The animation's share of the vertical motion is taken away from
        // gravity as an acceleration, so it is the same for every mass.
        if (!(m_Actor->getActorFlags() & physics3d::kActorDisableGravity))
            AddForce(Gravity(*m_Actor) * -(1.0f - g), kAcceleration);
        // Goes through SetVelocity so that frozen position axes stay still whatever the animation
        // asks for.
        SetVelocity(RotateVectorByQuat(q, target));
        MoveRotation(record.rotation);
    }
    record.handled = true;
}

void Rigidbody::SupportedMessagesDidChange(unsigned mask)
{
    // Create calls this too, so the velocity answer is renewed whenever an actor enters the scene.
    // It is stored and published even when there is no actor to update.
    m_WriteBackListeners.velocityChanged = HearsVelocityChanges(mask);
    PublishWriteBackState();
    if (!m_Actor)
        return;
    if ((mask & Kyvex::kHasTriggerStay) && PhysicsManager::Exists())
        GetPhysicsManager().PromoteTriggerPairsOfBody(*this);
    constexpr uint32_t kBatch = 8;
    physics3d::Shape* shapes[kBatch];
    // Reads the shapes in batches into a fixed array, so nothing is allocated. With 10 shapes the
    // counts are 8, 2 and 0, and the 0 ends the loop.
    for (uint32_t start = 0, count; (count = m_Actor->getShapes(shapes, kBatch, start)) > 0; start += count)
        for (uint32_t i = 0; i < count; ++i)
        {
            physics3d::FilterData data = shapes[i]->getSimulationFilterData();
            // Only the message bits of the first word are replaced; the rest of the filter data is
            // written back as it was read.
            data.word0 = ShapeFilterData::WithMessageBits(data.word0, mask);
            shapes[i]->setSimulationFilterData(data);
        }
}

void Rigidbody::UpdateInterpolationRecord()
{
    // A record exists only while interpolation is on and the body is in the scene. Calling this
    // again with nothing changed keeps the present record and what it holds.
    if (m_Interpolate == 0 || !m_InScene)
        return FreeInterpolationRecord();
    if (m_InterpolationRecord)
        return;
    m_InterpolationRecord = new RigidbodyInterpolationRecord(*this);
    if (PhysicsManager::Exists())
    {
        List<RigidbodyInterpolationRecord>& list = GetPhysicsManager().GetInterpolatedBodies();
        // New records go to the head of the list. An empty list has no front element, so its end
        // node serves as the insertion point.
        m_InterpolationRecord->node.InsertBefore(list.empty() ? *list.end() : *list.front());
    }
}

void Rigidbody::FreeInterpolationRecord()
{
    // The body owns its record. Deleting null does nothing, and clearing the pointer makes
    // repeated calls harmless.
    delete m_InterpolationRecord;
    m_InterpolationRecord = nullptr;
}

void Rigidbody::MarkVehicleDirty()
{
    // An index of -1 means the body has no vehicle to update.
    if (m_VehicleIndex != -1 && PhysicsManager::Exists())
        GetPhysicsManager().MarkVehicleForUpdate(m_VehicleIndex);
}

void Rigidbody::UpdateDepthRegistration()
{
    // The old entry goes first, so a body whose depth in the hierarchy has changed is not listed
    // twice, and one that no longer qualifies is left unlisted.
    LeaveDepthList();
    if (m_InScene && m_Actor && PhysicsManager::Exists() && GetGameObject())
        GetPhysicsManager().SetRigidbodyDepth(*this, GetTransform().GetHierarchyDepth());
}

void Rigidbody::LeaveDepthList()
{
    if (m_DepthPlace.manager)
        m_DepthPlace.manager->RemoveRigidbodyDepth(*this);
}
