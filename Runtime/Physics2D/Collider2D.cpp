/*
 * Keeps a collider's fixtures in step with its component state, its Transform and the rigidbody it
 * belongs to. Waking, entering the manager and Transform changes lead to CreateShapes, where a
 * subclass asks ComputeBodyRelativeTransform for a body and matrix and finishes in CreateFixtures.
 * The matrix and body scale saved there are what OnTransformChanged later compares against. A
 * rebuild always destroys first, and DestroyFixtures tells the manager what should become of the
 * touching pairs before the fixtures go.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlanarAngle.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr UInt32 kOffsetMetaFlag = 0x200000;
// Applied to each matrix element and to the length of the change in body scale.
constexpr float kUnchangedTolerance = 1e-5f;
constexpr int kAwakeModeCloned = 4;
constexpr int kAwakeModeKeepContacts = 16;

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The rotation about the world z axis of a Transform, as a quaternion.
Quaternionf PlanarRotation(const Transform& transform)
{
    // A turn by an angle about z is (0, 0, sin(half), cos(half)): 90 degrees gives about (0, 0,
    // 0.707, 0.707).
    const float half = 0.5f * PlanarAngle(transform.GetRotation());
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
}

// A rigidbody a collider may build on: not excluded, on an active game object.
Rigidbody2D* UsableRigidbody(const Kyvex::GameObject& gameObject, Rigidbody2D* excluded)
{
    auto* rigidbody = static_cast<Rigidbody2D*>(gameObject.QueryComponentExact(Rigidbody2D::kClassID));
    if (!rigidbody || rigidbody == excluded || !gameObject.IsActive())
        return nullptr;
    return rigidbody;
}

// Stricter than UsableRigidbody: the rigidbody must also have its world body already, since
// fixtures are about to be put on it.
Rigidbody2D* RigidbodyWithBody(const Transform& transform, Rigidbody2D* excluded)
{
    Rigidbody2D* rigidbody = UsableRigidbody(*transform.GetGameObject(), excluded);
    return rigidbody && rigidbody->GetBody() ? rigidbody : nullptr;
}

Vector3f BodyScale(const b2Body& body)
{
    // A body without a rigidbody in its user data counts as unscaled.
    auto* rigidbody = static_cast<Rigidbody2D*>(body.GetUserData());
    return rigidbody ? rigidbody->GetTransform().GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
}

// On false both outputs are left untouched, so the caller can go on to its next source.
bool ReadMaterial(const PPtr<PhysicsMaterial2D>& material, float& friction, float& bounciness)
{
    PhysicsMaterial2D* resolved = material.Resolve();
    if (!resolved)
        return false;
    friction = resolved->friction;
    bounciness = resolved->bounciness;
    return true;
}

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    // The cast holds because the handler is registered for Collider2D's class ID; the integer is
    // the mask of what changed.
    static_cast<Collider2D*>(receiver)->OnTransformChanged(data.data.intValue);
}

void HandleLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->RefilterFixtures();
}

void HandleDidAddComponent(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnDidAddComponent(data.data.object);
}

void HandleDidRemoveComponent(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnDidRemoveComponent(data.data.object);
}
} // namespace

Collider2D::Collider2D(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}

void Collider2D::RegisterClass()
{
    RegisterClassAfterBase<Collider2D, Behaviour>("Collider2D", true);
}

void Collider2D::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTransformChanged, HandleTransformChanged, kMessageParameterInt);
    RegisterMessageCallback(kClassID, kOnLayersChanged, HandleLayersChanged, kMessageParameterNone);
    RegisterMessageCallback(kClassID, kOnDidAddComponent, HandleDidAddComponent, Kyvex::Component::kClassID);
    RegisterMessageCallback(kClassID, kOnDidRemoveComponent, HandleDidRemoveComponent, Kyvex::Component::kClassID);
}

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset", kOffsetMetaFlag);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Data of version 1 stored the offset under an older name.
        if (!transfer.IsVersionSmallerOrEqual(1))
            return;
        // Starts from the current offset and is used only if the old field was really found in the
        // data; a value that is not finite becomes zero.
        Vector2f center = m_Offset;
        transfer.Transfer(center, "m_Center");
        if (transfer.DidReadLastField())
            m_Offset = IsFinite(center) ? center : Vector2f(0.0f, 0.0f);
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Collider2D)

void Collider2D::ResetToDefaults()
{
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Offset = Vector2f(0.0f, 0.0f);
    m_IsTrigger = false;
    m_UsedByEffector = false;
}

void Collider2D::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (!IsFinite(m_Offset))
        m_Offset = Vector2f(0.0f, 0.0f);
}

// Says nothing about the enabled flag. Recreate and CreateFixtures test that on their own.
bool Collider2D::IsBuildable() const
{
    return GetGameObject() && GetGameObject()->IsActive();
}

void Collider2D::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if (!IsBuildable())
        return;
    // Mode 0 and 4 rebuild and drop the pairs, while a mode with bit 16 set rebuilds and keeps
    // them. Other modes leave the fixtures alone and only refresh the effector cache.
    if (mode == 0 || (mode & (kAwakeModeCloned | kAwakeModeKeepContacts)))
        Recreate((mode & kAwakeModeKeepContacts) != 0, nullptr);
    CacheEffector();
}

void Collider2D::Deactivate(int mode)
{
    Behaviour::Deactivate(mode);
    // Destroying comes first because it can still end contacts, which look up their pair; the call
    // after it removes the pairs themselves.
    DestroyFixtures(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveColliderContacts(*this);
}

void Collider2D::CleanupBeforeDestroy()
{
    DestroyFixtures(false);
    // No pair may outlive the collider it names.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveColliderContacts(*this);
    Behaviour::CleanupBeforeDestroy();
}

void Collider2D::AddToManager()
{
    // AwakeAfterLoad may have built the fixtures already. Building again would overwrite
    // m_Fixtures and lose the pointers to those still on the body.
    if (m_Fixtures.empty())
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyFixtures(false);
}

// Stops at the first component derived from the effector class. The game object must exist, which
// AwakeAfterLoad has checked through IsBuildable.
void Collider2D::CacheEffector()
{
    m_Effector = nullptr;
    Kyvex::GameObject& gameObject = *GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount() && !m_Effector; ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kEffector2DClassID))
            m_Effector = &gameObject.GetComponentAtIndex(i);
}

void Collider2D::OnDidAddComponent(Object* component)
{
    if (component && component->IsDerivedFromClassID(kEffector2DClassID))
        m_Effector = static_cast<Kyvex::Component*>(component);
}

void Collider2D::OnDidRemoveComponent(Object* component)
{
    if (m_Effector && component && component->IsDerivedFromClassID(kEffector2DClassID))
        m_Effector = nullptr;
}

// The body and the matrix belong together: shapes put through this matrix are only right on the
// body returned. The collider's own object is tried first, then its ancestors from the nearest up,
// then the ground body.
b2Body* Collider2D::ComputeBodyRelativeTransform(Rigidbody2D* excluded, Matrix4x4f& relative) const
{
    const Transform& transform = *static_cast<Transform*>(GetGameObject()->QueryTransform());
    Matrix4x4f world = transform.GetLocalToWorldMatrix();
    if (Rigidbody2D* own = RigidbodyWithBody(transform, excluded))
    {
        // Elements 12 to 14 are the translation. The body sits at this same Transform, so its
        // position must not enter the shapes; undoing the planar turn as well leaves scale and
        // tilt. An object at (5, 0), turned by 90 degrees and scaled by 2, ends with just the
        // scale of 2.
        world[12] = world[13] = world[14] = 0.0f;
        Matrix4x4f unrotate;
        unrotate.SetTRInverse(Vector3f(0.0f, 0.0f, 0.0f), PlanarRotation(transform));
        relative = unrotate * world;
        return own->GetBody();
    }
    for (const Transform* ancestor = transform.GetParent(); ancestor; ancestor = ancestor->GetParent())
    {
        if (Rigidbody2D* found = RigidbodyWithBody(*ancestor, excluded))
        {
            Matrix4x4f frame;
            // The frame takes the ancestor's position and planar turn but not its scale, because a
            // body has none; the scale therefore stays in the shapes. With an unrotated ancestor
            // at (3, 0), a collider at (5, 1) is placed at (2, 1).
            frame.SetTRInverse(ancestor->GetPosition(), PlanarRotation(*ancestor));
            relative = frame * world;
            return found->GetBody();
        }
    }
    // On the ground body the shapes are given in world coordinates.
    relative = world;
    return Physics2DWorld::Get()->GetGroundBody();
}

Rigidbody2D* Collider2D::FindAttachedRigidbody(Kyvex::GameObject& gameObject, Rigidbody2D* excluded)
{
    // Unlike ComputeBodyRelativeTransform, this accepts a rigidbody whose world body has not been
    // made.
    if (Rigidbody2D* own = UsableRigidbody(gameObject, excluded))
        return own;
    const auto* transform = static_cast<Transform*>(gameObject.QueryTransform());
    for (const Transform* ancestor = transform ? transform->GetParent() : nullptr; ancestor;
         ancestor = ancestor->GetParent())
        if (Rigidbody2D* found = UsableRigidbody(*ancestor->GetGameObject(), excluded))
            return found;
    return nullptr;
}

void Collider2D::GetMaterialValues(float& friction, float& bounciness) const
{
    if (ReadMaterial(m_Material, friction, bounciness))
        return;
    Physics2DSettings* settings = GetPhysics2DSettings();
    if (settings && ReadMaterial(settings->m_DefaultMaterial, friction, bounciness))
        return;
    friction = PhysicsMaterial2D::kDefaultFriction;
    bounciness = PhysicsMaterial2D::kDefaultBounciness;
}

b2FixtureDef Collider2D::DefaultFixtureDef(const b2Shape& shape)
{
    b2FixtureDef def;
    // Keeps only a pointer, so the shape must outlive the use of the definition.
    def.shape = &shape;
    return def;
}

void Collider2D::CreateFixtures(const Matrix4x4f& relative, b2FixtureDef& def, b2Body& body,
                                const std::vector<const b2Shape*>* shapes)
{
    // Callers such as AddToManager do not test the enabled flag, so a disabled collider is stopped
    // here, with its fixtures and saved matrix unchanged.
    if (!IsBuildable() || !GetEnabled())
        return;
    GetMaterialValues(def.friction, def.restitution);
    def.density = 1.0f;
    // The way back from a fixture to its collider; the contact listener and filter read it.
    def.userData = this;
    def.isSensor = m_IsTrigger;
    if (shapes)
    {
        // With a list, the shape already in the definition is replaced by each entry in turn, and
        // fixture i belongs to shape i.
        m_Fixtures.resize(shapes->size());
        for (size_t i = 0; i < shapes->size(); ++i)
        {
            def.shape = (*shapes)[i];
            m_Fixtures[i] = body.CreateFixture(&def);
        }
    }
    else
    {
        m_Fixtures.assign(1, body.CreateFixture(&def));
    }
    // Saved for OnTransformChanged, which rebuilds when the current values have drifted from
    // these.
    m_RelativeTransform = relative;
    m_BodyScale = BodyScale(body);
}

void Collider2D::DestroyFixtures(bool keepContacts)
{
    if (!m_Fixtures.empty())
    {
        // Must come before the fixtures go: destroying a touching fixture ends its contact, and
        // the listener then decides by the state set here. kRecreating lets the pair carry on
        // after the rebuild, kNone drops it without an exit message.
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->SetColliderContactState(*this, keepContacts ? Collision2DRecord::kRecreating
                                                                 : Collision2DRecord::kNone);
        // The fixtures of one collider share a body, so the first one gives it for all.
        b2Body* body = m_Fixtures.front()->GetBody();
        for (b2Fixture* fixture : m_Fixtures)
            body->DestroyFixture(fixture);
        // Swapping with an empty vector also releases the storage, which clear would keep.
        std::vector<b2Fixture*>().swap(m_Fixtures);
    }
    // Reset even when there were no fixtures, so that a failed shape's status does not carry over
    // into the next build.
    m_ShapeStatus = kShapesMade;
    m_RelativeTransform.SetIdentity();
}

void Collider2D::Recreate(bool keepContacts, Rigidbody2D* excluded)
{
    if (!IsBuildable())
    {
        DestroyFixtures(false);
        return;
    }
    // Pairs are kept only if a build follows; for a disabled collider they would wait for a touch
    // that cannot come.
    DestroyFixtures(GetEnabled() && keepContacts);
    if (GetEnabled())
        CreateShapes(excluded);
}

void Collider2D::RefilterFixtures()
{
    // Refilter has the world ask the contact filter again about existing contacts, which is how a
    // layer change takes effect without a rebuild.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

b2Body* Collider2D::GetAttachedBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures.front()->GetBody();
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    b2Body* body = GetAttachedBody();
    // A static body gives null whatever its user data holds, which covers the ground body.
    if (!body || body->GetType() == b2_staticBody)
        return nullptr;
    return static_cast<Rigidbody2D*>(body->GetUserData());
}

bool Collider2D::OverlapPoint(const Vector2f& worldPoint) const
{
    if (!IsBuildable())
        return false;
    const b2Vec2 point(worldPoint.x, worldPoint.y);
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), point))
            return true;
    return false;
}

void Collider2D::OnTransformChanged(int changeMask)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || !manager || !manager->GetColliderTransformMessages())
        return;
    // A new parent matters at once only if it changes the rigidbody found by the search; otherwise
    // the matrix comparison below decides.
    if ((changeMask & kParentChanged) && GetAttachedRigidbody() != FindAttachedRigidbody(*GetGameObject(), nullptr))
    {
        Recreate(true, nullptr);
        return;
    }
    Matrix4x4f relative;
    const b2Body* body = ComputeBodyRelativeTransform(nullptr, relative);
    const Vector3f scale = BodyScale(*body);
    const Vector3f scaleChange = scale - m_BodyScale;
    // Squared length against squared tolerance: a change of 0.001 on one axis gives 1e-6, well
    // above 1e-10, and counts as a change.
    bool unchanged = Dot(scaleChange, scaleChange) <= kUnchangedTolerance * kUnchangedTolerance;
    for (int i = 0; i < 16 && unchanged; ++i)
        unchanged = std::fabs(relative[i] - m_RelativeTransform[i]) <= kUnchangedTolerance;
    // The common case: moving an object that carries its own body changes neither the relative
    // matrix nor the scale, so no fixture is touched.
    if (unchanged)
        return;
    if (changeMask & (kScaleChanged | kPositionChanged | kRotationChanged))
        Recreate(true, nullptr);
}
