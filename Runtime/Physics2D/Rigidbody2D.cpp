/*
 * Keeps one world body in step with the component's settings and its Transform. Loading leads to
 * CreateBody, which fills the body definition from the fields, and the setters later store a value
 * first and copy it to the body when there is one. Mass recomputation in the world calls back into
 * RebuildConstraints, so the freeze joints follow the centre of mass. Transform changes arrive as
 * messages and are filtered against the pose records, so that the manager's own writes do not
 * disturb a simulated body. Teardown goes through ReleaseBody, where fixtures and joints must go
 * before the body.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PlanarAngle.h"
#include "Runtime/Physics2D/World/WheelJoint.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr float kMaxDrag = 1e6f;
constexpr float kMaxGravityScale = 1e6f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kFreezeJointDamping = 0.7f;
constexpr float kOwnMoveTolerance = 1e-4f;  // metres, an interpolating body's own writes

void HandleRigidbodyTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(data.data.intValue);
}

// Data of version 1 froze the rotation with one flag, stored after the
// other fields; when present it sets or clears the freeze-rotation bit.
template<class TransferFunction>
void ReadFixedAngle(TransferFunction& transfer, SInt32& constraints)
{
    // The other transfer types compile to nothing here. With the flag present, constraints 3
    // become 3 | 4 = 7 when it is true, and 7 becomes 3 when it is false; the position bits
    // survive both ways.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (!transfer.IsVersionSmallerOrEqual(1))
            return;
        bool fixedAngle = false;
        transfer.Transfer(fixedAngle, "m_FixedAngle");
        // An absent flag must leave the constraints alone, since the default false would otherwise
        // clear the rotation bit.
        if (!transfer.DidReadLastField())
            return;
        constraints = fixedAngle ? (constraints | Rigidbody2D::kFreezeRotation)
                                 : (constraints & ~Rigidbody2D::kFreezeRotation);
    }
}

b2World* GetWorld2D()
{
    Physics2DWorld* record = Physics2DWorld::Get();
    return record ? record->GetWorld() : nullptr;
}

void WakeBody(b2Body& body)
{
    body.SetAwake(true);
}

// Zeroes the motion of a kinematic or dynamic body. A static body has none, and a body of fixed
// rotation has no spin to clear.
void StopBody(b2Body& body)
{
    if (body.GetType() == b2_staticBody)
        return;
    body.SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    if (!body.IsFixedRotation())
        body.SetAngularVelocity(0.0f);
}
} // namespace

Rigidbody2D::Rigidbody2D(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) {}

Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::RegisterClass()
{
    RegisterClassAfterBase<Rigidbody2D, Kyvex::Component>("Rigidbody2D", false);
}

void Rigidbody2D::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTransformChanged, HandleRigidbodyTransformChanged, kMessageParameterInt);
    RegisterMessageCallback(
        kClassID, kOnAnimatorMoveBuiltin,
        [](Object* receiver, int, MessageData& data) {
            // A message that carries no record is ignored, because ApplyRootMotion takes its data
            // by reference.
            if (data.data.record)
                static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*static_cast<AnimatorMoveData*>(data.data.record));
        },
        kOnAnimatorMoveBuiltin.parameterType);
}

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.SetVersion(2);
    // None of the fields below is an object reference, so a pass that remaps references has
    // nothing to do here.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    // Four one-byte fields precede this point; the alignment keeps the 32-bit constraints on their
    // boundary in the stream. Field order is the data layout and must not change.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints");
    // Must follow the read of m_Constraints, whose value it edits.
    ReadFixedAngle(transfer, m_Constraints);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Rigidbody2D)

void Rigidbody2D::ResetToDefaults()
{
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_IsKinematic = false;
    m_Interpolate = kInterpolateNone;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = 0;
    m_Constraints = 0;
}

// Brings loaded values into range. Numbers are clamped to the nearest bound, so a mass of 0
// becomes 0.0001, while an unknown mode falls back to its default, so an interpolation of 7
// becomes none rather than extrapolate.
void Rigidbody2D::CheckConsistency()
{
    Kyvex::Component::CheckConsistency();
    m_Mass = std::clamp(m_Mass, kMinMass, kMaxMass);
    m_LinearDrag = std::clamp(m_LinearDrag, 0.0f, kMaxDrag);
    m_AngularDrag = std::clamp(m_AngularDrag, 0.0f, kMaxDrag);
    m_GravityScale = std::clamp(m_GravityScale, -kMaxGravityScale, kMaxGravityScale);
    if (m_Interpolate > kExtrapolate)
        m_Interpolate = kInterpolateNone;
    if (m_SleepingMode > kStartAsleep)
        m_SleepingMode = kStartAwake;
    if (m_CollisionDetection > 1)
        m_CollisionDetection = 0;
}

// Precondition: the component is attached to a game object that has a Transform.
Transform& Rigidbody2D::GetTransform() const
{
    return *static_cast<Transform*>(GetGameObject()->QueryTransform());
}

void Rigidbody2D::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    // An inactive game object gets no body here, and an existing body is kept, so a repeated awake
    // does not make a second one.
    if (GetGameObject() && GetGameObject()->IsActive() && !m_Body)
        CreateBody();
    // Either bit is enough to skip the copying of settings; a body made just above already took
    // them from its definition.
    constexpr int kSkipPropertiesModes = 1 | 4;
    if (!(mode & kSkipPropertiesModes))
        ApplyProperties();
    constexpr int kMadeByCloning = 4;
    if (mode & kMadeByCloning)
        RecreateColliders();  // the clone's colliders move onto its new body
}

void Rigidbody2D::RecreateColliders()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (!gameObject)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // The class check comes first because the cast below is valid for colliders alone.
        if (!IsDerivedFrom(gameObject->GetComponentClassIDAtIndex(i), Collider2D::kClassID))
            continue;
        auto& collider = static_cast<Collider2D&>(gameObject->GetComponentAtIndex(i));
        if (collider.GetEnabled())
            collider.Recreate(false, nullptr);
    }
}

// The fixtures' user data is their collider, so a collider with several fixtures is found several
// times. Sorting by instance ID puts the repeats side by side for unique to drop: fixtures of
// colliders 30, 12, 30 give 12, 30 and a result of 2. Entries already in the vector stay in front
// and are not counted.
int Rigidbody2D::GetAttachedColliders(std::vector<Collider2D*>& colliders) const
{
    if (!m_Body || !m_Body->GetFixtureList())
        return 0;
    std::vector<Collider2D*> found;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        found.push_back(static_cast<Collider2D*>(fixture->GetUserData()));
    std::sort(found.begin(), found.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    colliders.insert(colliders.end(), found.begin(), found.end());
    return int(found.size());
}

// Pushes every setting into the body again. The mass is clamped before ResetMassData, because that
// call reads it back through GetBodyMass. Without a body the values are still clamped and stored,
// ready for CreateBody.
void Rigidbody2D::ApplyProperties()
{
    m_Mass = std::clamp(m_Mass, kMinMass, kMaxMass);
    if (m_Body)
        m_Body->ResetMassData();
    m_LinearDrag = std::clamp(m_LinearDrag, 0.0f, kMaxDrag);
    m_AngularDrag = std::clamp(m_AngularDrag, 0.0f, kMaxDrag);
    if (m_Body)
    {
        m_Body->SetLinearDamping(m_LinearDrag);
        // A pending rotation override runs undamped; its end restores the drag.
        if (!rotationOverridePending)
            m_Body->SetAngularDamping(m_AngularDrag);
    }
    SetGravityScale(m_GravityScale);
    SetIsKinematic(m_IsKinematic);
    // The next position change then counts as a teleport, whatever the interpolation mode.
    hasPreviousPose = false;
    if (m_Body)
        m_Body->SetBullet(m_CollisionDetection == 1);
    SetSleepMode(m_SleepingMode);
}

// Does nothing when a body exists or there is no world, so it can be called repeatedly. The
// definition carries the start-asleep mode, which SetSleepMode does not apply to an existing body.
void Rigidbody2D::CreateBody()
{
    b2World* world = GetWorld2D();
    if (m_Body || !world)
        return;
    b2BodyDef def;
    def.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.gravityScale = m_GravityScale;
    def.bullet = m_CollisionDetection == 1;
    def.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    def.allowSleep = m_SleepingMode != kNeverSleep;
    def.awake = m_SleepingMode != kStartAsleep;
    def.userData = this;
    def.owner = this;
    if (GetGameObject() && GetGameObject()->IsActive())
    {
        // currentPose is recorded along with the body's pose, since IsTeleport compares later
        // Transform positions with it.
        GetTransform().GetPositionAndRotation(currentPose.position, currentPose.rotation);
        def.position = b2Vec2(currentPose.position.x, currentPose.position.y);
        def.angle = PlanarAngle(currentPose.rotation);
    }
    // The pointer has to be stored before the mass is recomputed: the callback runs
    // RebuildConstraints, which returns at once while m_Body is null, and no freeze joints would
    // be made.
    m_Body = world->CreateBody(&def);
    if (!m_Body)
        return;
    m_Body->ResetMassData();  // calls UpdateConstraints back, which makes the freeze joints
    hasPreviousPose = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbody(*this);
}

// Takes the body apart in dependency order. Destroying a world body also destroys the fixtures and
// joints still on it, so colliders, freeze joints and joint components must let go first or they
// would keep dangling pointers. A second call finds no body and returns, which lets both
// Deactivate and CleanupBeforeDestroy use it.
void Rigidbody2D::ReleaseBody(int mode)
{
    if (!m_Body)
        return;
    DetachColliders();
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager)
        manager->RemoveRigidbodyContacts(*this);
    // Drops the freeze joints without making new ones. It comes before the joint components are
    // collected, though those joints would be skipped there anyway for having no user data.
    RebuildConstraints(true);
    for (Joint2D* joint : GetAttachedJointComponents())
        joint->DestroyWorldJoint(mode == 1 || mode == 2);
    if (manager)
        manager->RemoveRigidbody(*this);
    if (b2World* world = GetWorld2D())
        world->DestroyBody(m_Body);
    m_Body = nullptr;
}

// Works on a collected list, because recreating a collider or destroying its fixtures changes the
// body's fixture list during the loop.
void Rigidbody2D::DetachColliders()
{
    std::vector<Collider2D*> colliders;
    GetAttachedColliders(colliders);
    const bool active = GetGameObject() && GetGameObject()->IsActive();
    for (Collider2D* collider : colliders)
    {
        if (active)
            collider->Recreate(false, this);
        else
            collider->DestroyFixtures(false);
    }
}

void Rigidbody2D::Deactivate(int mode)
{
    ReleaseBody(mode);
}

void Rigidbody2D::CleanupBeforeDestroy()
{
    ReleaseBody(0);
    Kyvex::Component::CleanupBeforeDestroy();
}

// Joins the body to the ground at its present centre of mass. The wheel joint leaves movement
// along worldAxis and rotation free and blocks movement across the axis. Needs a body and a world,
// which RebuildConstraints checks beforehand.
b2Joint* Rigidbody2D::CreateFreezeJoint(const b2Vec2& worldAxis)
{
    b2WheelJointDef def;
    def.collideConnected = true;
    def.dampingRatio = kFreezeJointDamping;
    def.SetFromWorldPoints(Physics2DWorld::Get()->GetGroundBody(), m_Body, m_Body->GetWorldCenter(), worldAxis);
    return GetWorld2D()->CreateJoint(&def);
}

void Rigidbody2D::RebuildConstraints(bool destroyOnly)
{
    if (!m_Body)
        return;
    // Must come before the loop that destroys the joints. Changing this flag recomputes the mass,
    // which calls back into this function and can make freeze joints; the loop then removes those
    // too, so none is left over or made twice.
    m_Body->SetFixedRotation((m_Constraints & kFreezeRotation) != 0);
    b2World* world = GetWorld2D();
    for (b2Joint** joint : {&m_FreezeJointX, &m_FreezeJointY})
    {
        if (*joint && world)
            world->DestroyJoint(*joint);
        *joint = nullptr;
    }
    if (destroyOnly || !world)
        return;
    // The axis passed is the direction that stays free, so freezing X passes (0, 1). With
    // constraints 5 (X and rotation) one joint is made and the rotation is held by the flag above.
    if (m_Constraints & kFreezePositionX)
        m_FreezeJointX = CreateFreezeJoint(b2Vec2(0.0f, 1.0f));
    if (m_Constraints & kFreezePositionY)
        m_FreezeJointY = CreateFreezeJoint(b2Vec2(1.0f, 0.0f));
}

void Rigidbody2D::ResetBodyPose()
{
    if (!m_Body)
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    StopBody(*m_Body);
    RecreateAttachedJoints();
}

std::vector<Joint2D*> Rigidbody2D::GetAttachedJointComponents() const
{
    std::vector<Joint2D*> joints;
    if (!m_Body)
        return joints;
    // Two joints can lead to the same component, hence the search before adding. Joints without
    // user data, such as the freeze joints, are passed over.
    for (b2JointEdge* edge = m_Body->GetJointList(); edge; edge = edge->next)
    {
        auto* joint = static_cast<Joint2D*>(edge->joint->GetUserData());
        if (joint && std::find(joints.begin(), joints.end(), joint) == joints.end())
            joints.push_back(joint);
    }
    return joints;
}

void Rigidbody2D::RecreateAttachedJoints()
{
    for (Joint2D* joint : GetAttachedJointComponents())
        joint->RecreateWorldJoint(!IsInPlayMode());
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = std::clamp(scale, -kMaxGravityScale, kMaxGravityScale);
    if (!m_Body)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A scale of zero adds no force, so a sleeping body may go on sleeping; any other scale has to
    // wake it for gravity to act.
    if (m_GravityScale != 0.0f && !std::isnan(m_GravityScale))
        WakeBody(*m_Body);
}

// A body turned kinematic would keep drifting at its old velocity, so it is stopped. During a
// rotation override its present spin is completing the turn and is left alone; the saved spin is
// cleared instead, so that the override ends with no spin.
void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (!m_Body)
        return;
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    WakeBody(*m_Body);
    if (!kinematic)
        return;
    if (rotationOverridePending)
        savedAngularVelocity = 0.0f;
    else
        StopBody(*m_Body);
}

// Forbidding sleep also wakes the body at once. The start-asleep mode merely allows sleep here and
// does not put a running body to sleep.
void Rigidbody2D::SetSleepMode(UInt8 mode)
{
    m_SleepingMode = mode;
    if (!m_Body)
        return;
    m_Body->SetSleepingAllowed(mode != kNeverSleep);
    if (mode == kNeverSleep)
        WakeBody(*m_Body);
}

void Rigidbody2D::SetConstraints(int constraints)
{
    m_Constraints = constraints;
    RebuildConstraints(false);
}

void Rigidbody2D::SetInterpolation(UInt8 mode)
{
    m_Interpolate = mode;
    // Registering the body again lets the manager see the new mode.
    if (Physics2DManager* manager = GetPhysics2DManager(); manager && m_Body)
        manager->AddRigidbody(*this);
}

void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    if (!m_Body || m_Body->GetType() != b2_dynamicBody)
        return;
    WakeBody(*m_Body);
    if (mode == kForce)
    {
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y));
        return;
    }
    // Any mode other than kForce is an impulse and changes the velocity by force / mass: with mass
    // 2 and velocity (1, 0), an impulse of (4, 0) gives (3, 0).
    const float inverseMass = 1.0f / m_Body->GetMass();
    const b2Vec2& velocity = m_Body->GetLinearVelocity();
    m_Body->SetLinearVelocity(b2Vec2(velocity.x + force.x * inverseMass, velocity.y + force.y * inverseMass));
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int mode)
{
    if (!m_Body)
        return;
    // Rotates the force from the body's axes to the world's; at 90 degrees (1, 0) becomes (0, 1).
    // The check for a dynamic body is left to AddForce.
    const float c = std::cos(m_Body->GetAngle());
    const float s = std::sin(m_Body->GetAngle());
    AddForce(Vector2f(force.x * c - force.y * s, force.x * s + force.y * c), mode);
}

void Rigidbody2D::AddTorque(float torque, int mode)
{
    if (!m_Body || m_Body->GetType() != b2_dynamicBody)
        return;
    WakeBody(*m_Body);
    if (mode == kForce)
    {
        m_Body->ApplyTorque(torque);
        return;
    }
    // The inertia is zero when the rotation is fixed, and the test avoids dividing by it.
    // Otherwise a torque of 2 on an inertia of 0.5 adds 4 radians per second.
    const float inertia = m_Body->GetInertia();
    if (inertia > 0.0f)
        m_Body->SetAngularVelocity(m_Body->GetAngularVelocity() + torque / inertia);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (!m_Body)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (!m_Body)
        return 0.0f;
    // During a rotation override the body's real spin is a temporary one that carries it to the
    // target, so the saved spin is reported. A saved 2 radians per second reads as about 114.6
    // degrees.
    return (rotationOverridePending ? savedAngularVelocity : m_Body->GetAngularVelocity()) * kRadiansToDegrees;
}

// Without a previous pose, or in a mode other than kInterpolate, every position counts as a
// teleport. Otherwise x and y are compared with currentPose: from x = 2, a move to 2.00005 is the
// body's own and one to 2.001 is a teleport. Z is ignored.
bool Rigidbody2D::IsTeleport(const Vector3f& position) const
{
    if (!hasPreviousPose || m_Interpolate != kInterpolate)
        return true;
    return std::fabs(position.x - currentPose.position.x) > kOwnMoveTolerance ||
           std::fabs(position.y - currentPose.position.y) > kOwnMoveTolerance;
}

void Rigidbody2D::OnTransformChanged(int changeMask)
{
    if (!m_Body)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    // The manager switches its collider transform messages off while it writes poses back, and
    // that state serves here as the sign of a write-back.
    const bool managerWriting = manager && !manager->GetColliderTransformMessages();
    if (managerWriting && (writingTransform || (!m_IsKinematic && m_Body->IsAwake())))
        return;
    if ((changeMask & kParentChanged) && manager)
        manager->AddRigidbody(*this);  // the hierarchy depth may have changed
    const bool moved = (changeMask & kPositionChanged) != 0;
    const bool turned = (changeMask & kRotationChanged) != 0;
    if (!moved && !turned)
    {
        // A new scale moves the joints' scaled anchors but leaves the body's position and angle as
        // they are.
        if (changeMask & kScaleChanged)
            RecreateAttachedJoints();
        return;
    }
    Pose2D pose;
    GetTransform().GetPositionAndRotation(pose.position, pose.rotation);
    // Has to be decided before currentPose is overwritten on the next line; afterwards the
    // comparison would find no difference.
    const bool teleport = moved && IsTeleport(pose.position);
    currentPose = pose;
    if (turned || teleport)
    {
        // The part that did not change comes from the body, not the Transform, because an
        // interpolated Transform can lag behind it. A pure rotation therefore does not pull the
        // body back.
        const b2Vec2 position = moved ? b2Vec2(pose.position.x, pose.position.y) : m_Body->GetPosition();
        const float angle = turned ? PlanarAngle(pose.rotation) : m_Body->GetAngle();
        m_Body->SetTransform(position, angle);
        WakeBody(*m_Body);
        // The old freeze joints are anchored at the previous place and would drag the body back to
        // its old line.
        RebuildConstraints(false);
    }
    if (!managerWriting && teleport)
    {
        hasPreviousPose = false;
        previousPose = writtenPose = currentPose;  // interpolation does not smear the jump
    }
    if (!managerWriting && turned && rotationOverridePending)
        ApplyDeferredSettings();  // other code's rotation ends the override
    RecreateAttachedJoints();
}

// The pose last written to the Transform becomes the start of the next interpolation, and from
// here on small moves can be told from teleports.
void Rigidbody2D::BeginInterpolationStep()
{
    previousPose = writtenPose;
    hasPreviousPose = true;
}

// With fromCurrent false the stored poses stay as they are but no longer count as a previous pose.
void Rigidbody2D::ResetInterpolationPoses(bool fromCurrent)
{
    hasPreviousPose = false;
    if (fromCurrent)
        previousPose = writtenPose = currentPose;
}
