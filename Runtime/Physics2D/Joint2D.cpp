/*
 * Manages the life of the one world joint behind each 2D joint component. Enabling, waking and
 * anchor changes go through RecreateWorldJoint, which destroys the old joint and lets the concrete
 * class fill a definition in CreateWorldJoint. That class gets its anchors from GetScaledAnchors
 * and finishes with CreateWorldJointWithDef, which finds the bodies and stores the result in
 * m_WorldJoint. Destruction must come before creation, because the new pointer simply overwrites
 * the old one.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include <cmath>
#include <vector>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Joint.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace joint2d
{
constexpr UInt32 kAnchorMetaFlag = 0x200000;
// This mode has no bits set, so it is compared for equality, while the cloned mode is tested as a
// bit.
constexpr int kAwakeModeCreatedFromCode = 0;
constexpr int kAwakeModeCloned = 4;

bool IsActive(const Kyvex::GameObject* gameObject)
{
    return gameObject && gameObject->IsActive();
}

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vector3f LossyScale(const Kyvex::GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryTransform())->GetWorldScaleLossy();
}

b2Body* BodyOf(Rigidbody2D* rigidbody)
{
    if (!rigidbody)
        return nullptr;
    // The body is requested first, so a joint that wakes before its rigidbody has built one can
    // still be connected.
    rigidbody->CreateBody();
    return rigidbody->GetBody();
}

void Wake(b2Body* body)
{
    if (body)
        body->SetAwake(true);
}
} // namespace joint2d

void Joint2D::RegisterClass()
{
    RegisterClassAfterBase<Joint2D, Behaviour>("Joint2D", true);
}

void Joint2D::InitializeClass()
{
    // Renames are looked up by the stored record's own type name, so every
    // joint class declares the base's old name.
    std::vector<int> classIDs;
    // The derived joint classes must already be in the registry when this runs, since a class not
    // found here gets no rename.
    FindAllDerivedClasses(kClassID, classIDs, false);
    for (int classID : classIDs)
        RegisterFieldRename(ClassIDToName(classID), "m_CollideConnected", "m_EnableCollision");
}

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Joint2D)

void Joint2D::ResetToDefaults()
{
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_EnableCollision = false;
}

void Joint2D::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Other modes build nothing here; for them the joint comes from AddToManager.
    if (mode == joint2d::kAwakeModeCreatedFromCode || (mode & joint2d::kAwakeModeCloned))
        RecreateWorldJoint(false);
}

void Joint2D::Deactivate(int mode)
{
    // Modes 1 and 2 drop the kept reference angle; any other mode keeps it, so a hinge that is
    // reactivated has its old rest angle. After forgetting, a further DestroyWorldJoint(false)
    // finds no joint and so cannot mark an angle as kept again.
    DestroyWorldJoint(mode == 1 || mode == 2);
    Behaviour::Deactivate(mode);
}

void Joint2D::AddToManager()
{
    // Recreating rather than creating means that a joint already built by AwakeAfterLoad is
    // replaced, not duplicated.
    RecreateWorldJoint(false);
}

void Joint2D::RemoveFromManager()
{
    DestroyWorldJoint(false);
}

void Joint2D::DestroyWorldJoint(bool)
{
    if (!m_WorldJoint)
        return;
    // Without a world there is nothing to hand the joint back to, so only the pointer is dropped.
    if (Physics2DWorld* record = Physics2DWorld::Get(); record && record->GetWorld())
        record->GetWorld()->DestroyJoint(m_WorldJoint);
    m_WorldJoint = nullptr;
}

void Joint2D::RecreateWorldJoint(bool forgetState)
{
    // The call is virtual, so a hinge can save its reference angle before the joint goes. It runs
    // even if no new joint follows, which leaves a disabled component without one.
    DestroyWorldJoint(forgetState);
    if (joint2d::IsActive(GetGameObject()) && GetEnabled())
        CreateWorldJoint();
}

Rigidbody2D* Joint2D::GetConnectedRigidbody() const
{
    return m_ConnectedRigidBody.Resolve();
}

bool Joint2D::CanCreateWorldJoint() const
{
    if (!joint2d::IsActive(GetGameObject()))
        return false;
    const Rigidbody2D* connected = GetConnectedRigidbody();
    // An unset reference passes and leads to the ground body. A connected rigidbody on an inactive
    // game object fails instead, so the joint is not pinned to the ground in its place.
    return !connected || joint2d::IsActive(connected->GetGameObject());
}

b2Body* Joint2D::GetOwnBody() const
{
    // The exact class ID lookup is what makes the static_cast valid. The game object must exist
    // here, so callers check that it is active first.
    return joint2d::BodyOf(static_cast<Rigidbody2D*>(GetGameObject()->QueryComponentExact(Rigidbody2D::kClassID)));
}

b2Body* Joint2D::GetConnectedBody() const
{
    if (b2Body* body = joint2d::BodyOf(GetConnectedRigidbody()))
        return body;
    Physics2DWorld* record = Physics2DWorld::Get();
    return record ? record->GetGroundBody() : nullptr;
}

float Joint2D::GetRelativeAngle() const
{
    const b2Body* bodyA = GetOwnBody();
    // The connected side is only looked up once the own body exists. Own angle 0.2 and connected
    // angle 0.7 give 0.5.
    const b2Body* bodyB = bodyA ? GetConnectedBody() : nullptr;
    return bodyB ? bodyB->GetAngle() - bodyA->GetAngle() : 0.0f;
}

void Joint2D::CreateWorldJointWithDef(b2JointDef& def)
{
    if (!joint2d::IsActive(GetGameObject()))
        return;
    Physics2DWorld* record = Physics2DWorld::Get();
    b2Body* bodyA = GetOwnBody();
    b2Body* bodyB = GetConnectedBody();
    // Without a Rigidbody2D beside it the component has nothing to join.
    if (!bodyA || !bodyB || !record || !record->GetWorld())
        return;
    // This happens when the connected reference names the rigidbody on the joint's own game
    // object. Box2D requires two different bodies, so the definition must not reach CreateJoint.
    if (bodyA == bodyB)
    {
        ObjectLog(kObjectLogScriptWarning,
                  ObjectFormat("Cannot create 2D joint on '%s' as it connects to itself.\n", GetGameObject()->GetName()),
                  GetInstanceID());
        return;
    }
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    def.collideConnected = m_EnableCollision;
    // Lets code that holds only the world joint find its component.
    def.userData = this;
    m_WorldJoint = record->GetWorld()->CreateJoint(&def);
    // A sleeping body is not simulated, so without waking both the new constraint might not act
    // until something else disturbed them.
    joint2d::Wake(bodyA);
    joint2d::Wake(bodyB);
}

void AnchoredJoint2D::RegisterClass()
{
    RegisterClassAfterBase<AnchoredJoint2D, Joint2D>("AnchoredJoint2D", true);
}

template<class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Joint2D::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor", joint2d::kAnchorMetaFlag);
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", joint2d::kAnchorMetaFlag);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AnchoredJoint2D)

void AnchoredJoint2D::ResetToDefaults()
{
    Joint2D::ResetToDefaults();
    m_Anchor = m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::CheckConsistency()
{
    Joint2D::CheckConsistency();
    // One bad component resets the whole anchor: (NaN, 2) becomes (0, 0), not (0, 2).
    for (Vector2f* anchor : {&m_Anchor, &m_ConnectedAnchor})
        if (!joint2d::IsFinite(*anchor))
            *anchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // The world joint took its anchors from the definition, so a new value only takes effect
    // through a rebuild. Without a joint the field is just stored for the next build. Passing
    // false keeps the reference angle.
    if (GetWorldJoint())
        RecreateWorldJoint(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (GetWorldJoint())
        RecreateWorldJoint(false);
}

bool AnchoredJoint2D::GetScaledAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB) const
{
    if (!CanCreateWorldJoint())
        return false;
    const Vector3f scaleA = joint2d::LossyScale(*GetGameObject());
    // World bodies carry no scale, so it is multiplied into the anchor here: anchor (0.5, 1) at
    // scale (2, 3) becomes (1, 3).
    localAnchorA = b2Vec2(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    const Rigidbody2D* connected = GetConnectedRigidbody();
    const Vector3f scaleB = connected ? joint2d::LossyScale(*connected->GetGameObject()) : Vector3f(1.0f, 1.0f, 1.0f);
    localAnchorB = b2Vec2(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
    return true;
}
