/*
 * Keeps one kit shape in step with a collider component. Awakening, enabling and re-parenting lead
 * to the virtual Create, whose subclass geometry enters FinalizeCreate; that picks a body's actor
 * or a new static one, and CreateShape fills in the shape and attaches it. Later changes edit the
 * live shape through m_Shape, or go through Cleanup and Create when the owning actor must change.
 * A null m_Shape means there is nothing to update, and most setters then just store their value
 * for the next creation. The actor's user data tells the two kinds of owner apart throughout.
 */
#include "Runtime/Physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/GeometryQuery.h"
#include "Kits/Physics3D/Physics.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/ShapeFilterData.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr UInt32 kSettingMetaFlag = 0x800;
constexpr UInt32 kEnabledMetaFlags = 257;
constexpr uint8_t kCreatedShapeFlags = physics3d::kShapeSimulation | physics3d::kShapeSceneQuery |
                                       physics3d::kShapeVisualization;

// A null result is how the rest of the code recognises a static actor, so the user data must be
// set before a shape is made on it.
Rigidbody* BodyOf(const physics3d::RigidActor& actor)
{
    return static_cast<Rigidbody*>(actor.userData);
}

bool IsSimulatedBody(const physics3d::RigidActor& actor)
{
    // The type is tested first because the cast to RigidDynamic is valid for a dynamic actor
    // alone.
    return actor.getType() == physics3d::kActorTypeDynamic &&
           !(static_cast<const physics3d::RigidDynamic&>(actor).getRigidBodyFlags() & physics3d::kRigidBodyKinematic);
}

template<class Handler>
void RegisterColliderMessage(const MessageIdentifier& message, Handler handler)
{
    RegisterMessageCallback(Collider::kClassID, message, handler, message.parameterType);
}
} // namespace

uint8_t ColliderShapeFlags(uint8_t current, bool trigger, int geometryType, bool onSimulatedBody)
{
    // Clearing all three bits first lets one function serve both directions: a shape that stops
    // being a trigger loses the trigger bit and regains simulation, unless it is a mesh or height
    // field on a simulated body.
    uint8_t flags = uint8_t(current & ~(physics3d::kShapeSimulation | physics3d::kShapeSceneQuery | physics3d::kShapeTrigger));
    if (trigger)
        return uint8_t(flags | physics3d::kShapeSceneQuery | physics3d::kShapeTrigger);
    flags |= physics3d::kShapeSceneQuery;
    const bool meshLike = geometryType == physics3d::kGeometryTriangleMesh || geometryType == physics3d::kGeometryHeightField;
    if (!(onSimulatedBody && meshLike))
        flags |= physics3d::kShapeSimulation;
    return flags;
}

physics3d::Pose PoseFromMatrix(const Matrix4x4f& matrix)
{
    // The matrix must hold translation and rotation without scale, since the upper part is read as
    // a pure rotation.
    return ToKit(matrix.GetPosition(), MatrixToQuaternion(matrix));
}

void SetShapeLocalPose(physics3d::Shape& shape, physics3d::RigidActor& actor, const Matrix4x4f& matrix)
{
    shape.setLocalPose(PoseFromMatrix(matrix));
    if (IsSimulatedBody(actor) && actor.getScene())
        static_cast<physics3d::RigidDynamic&>(actor).wakeUp();
}

physics3d::Material* GetPhysicMaterialKitMaterial(PPtr<PhysicMaterial> material)
{
    PhysicMaterial* resolved = material;
    return resolved ? resolved->GetKitMaterial() : nullptr;
}

void SplitColliderPointer(const Collider* collider, uint32_t& low, uint32_t& high)
{
    // Widened to 64 bits before the shift, because shifting a 32-bit value by 32 is undefined; on
    // a 32-bit platform the high word is then 0.
    const uint64_t address = reinterpret_cast<uintptr_t>(collider);
    low = uint32_t(address);
    high = uint32_t(address >> 32);
}

Collider* JoinColliderPointer(uint32_t low, uint32_t high)
{
    // The result is valid only as long as the collider whose address was split is alive.
    return reinterpret_cast<Collider*>(uintptr_t(uint64_t(low) | (uint64_t(high) << 32)));
}

Collider::Collider(MemLabelIdentifier label, int mode)
    : Kyvex::Component(label, mode),
      m_ContactOffset(PhysicsManager::Exists() ? GetPhysicsManager().GetDefaultContactOffset() : 0.0f)
{
}

void Collider::RegisterClass()
{
    RegisterClassAfterBase<Collider, Kyvex::Component>("Collider", true);
}

void Collider::InitializeClass()
{
    RegisterColliderMessage(kOnLayersChanged,
                            [](Object* receiver, int, MessageData&) { static_cast<Collider*>(receiver)->OnLayersChanged(); });
    RegisterColliderMessage(kForceRecreateCollider,
                            [](Object* receiver, int, MessageData&) { static_cast<Collider*>(receiver)->OnForceRecreate(); });
    RegisterColliderMessage(kOnTransformChanged, [](Object* receiver, int, MessageData& data) {
        static_cast<Collider*>(receiver)->TransformChanged(unsigned(data.data.intValue));
    });
}

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    // The two virtual answers decide which fields are in the stream, so a subclass that changes
    // them also changes its serialized layout.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kSettingMetaFlag);
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", kSettingMetaFlag);
    transfer.Transfer(m_Enabled, "m_Enabled", kEnabledMetaFlags);
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Collider)

Transform& Collider::GetTransform() const
{
    return *static_cast<Transform*>(GetGameObject()->QueryTransform());
}

void Collider::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    Kyvex::GameObject* gameObject = GetGameObject();
    // The shape must go here as well, because loading can turn m_Enabled off by writing the field
    // without passing through SetEnabled.
    if (!gameObject || !gameObject->IsActive() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    // An existing shape is kept and just given the loaded material and trigger flag;
    // CreateIfNeeded then finds it and does nothing. The support test avoids the error that
    // SetMaterial logs for colliders without materials.
    if (m_Shape)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    UpdateBodyMassDistribution();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Stored before CreateIfNeeded, which reads it: after disabling, only the Cleanup takes
    // effect.
    m_Enabled = enabled;
    Cleanup();
    CreateIfNeeded();
}

void Collider::SetIsTrigger(bool trigger)
{
    // Stored even without a shape, since CreateShape reads it when the shape is built.
    m_IsTrigger = trigger;
    if (!m_Shape)
        return;
    physics3d::RigidActor& actor = *m_Shape->getActor();
    // The flags depend on whether the body is simulated at this moment, so they are worked out
    // afresh from the actor and not merely toggled.
    m_Shape->setFlags(ColliderShapeFlags(m_Shape->getFlags(), trigger, m_Shape->getGeometry().type, IsSimulatedBody(actor)));
    UpdateBodyMassDistribution();
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    return m_Shape ? BodyOf(*m_Shape->getActor()) : nullptr;
}

AABB Collider::GetBounds() const
{
    if (!m_Shape)
        return AABB(GetGameObject() ? GetTransform().GetPosition() : Vector3f::zero, Vector3f::zero);
    // The local pose is relative to the actor, so both are composed to reach world space; on a
    // compound body the actor's pose alone would give the wrong place.
    const physics3d::Pose pose = ComposePoses(m_Shape->getActor()->getGlobalPose(), m_Shape->getLocalPose());
    physics3d::Vec3 min, max;
    physics3d::GetGeometryWorldBounds(m_Shape->getGeometry(), pose, 1.0f, min, max);
    // AABB takes centre and half size: a minimum of 1 and a maximum of 5 on one axis give centre 3
    // and extent 2.
    return AABB((FromKit(min) + FromKit(max)) * 0.5f, (FromKit(max) - FromKit(min)) * 0.5f);
}

void Collider::Cleanup()
{
    if (!m_Shape)
        return;
    if (PhysicsManager::Exists())
        GetPhysicsManager().ForgetWheelContactsOfShape(*this);
    physics3d::RigidActor& actor = *m_Shape->getActor();
    // A body's actor may carry other colliders' shapes, so just this one is detached. A static
    // actor was made for this shape alone and is released whole.
    if (BodyOf(actor))
        actor.detachShape(*m_Shape, true);
    else
        actor.release();
    // Clearing the pointer makes a repeated call harmless, which matters because both Deactivate
    // and CleanupBeforeDestroy come through here.
    m_Shape = nullptr;
}

void Collider::CleanupBeforeDestroy()
{
    Cleanup();
    Kyvex::Component::CleanupBeforeDestroy();
}

void Collider::ReCreate()
{
    if (!m_Shape)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreateIfNeeded()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (!m_Shape && gameObject && gameObject->IsActive() && m_Enabled)
        Create(nullptr);
}

void Collider::OnForceRecreate()
{
    RecreateIgnoring(nullptr);
}

void Collider::RecreateIgnoring(const Rigidbody* body)
{
    // Unlike CreateIfNeeded, this does not test m_Shape, so Create also runs for a collider that
    // already has a shape.
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject && gameObject->IsActive() && m_Enabled)
        Create(body);
}

void Collider::GetGlobalPoseMatrix(const Transform& transform, Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    out.SetTR(position, rotation);
}

void Collider::TransformChanged(unsigned changeMask)
{
    if (!(changeMask & kParentChanged) || !m_Shape)
        return;
    // Moving under a new parent that leads to the same body keeps the shape. Only a different
    // owner, including a change between a body and none, needs the shape rebuilt on another actor.
    if (BodyOf(*m_Shape->getActor()) != FindNewAttachedRigidbody(nullptr))
        ReCreate();
}

void Collider::PlaceShape(unsigned changeMask, unsigned massChangeBits)
{
    // Callers must make sure there is a shape, as it is dereferenced without a test.
    physics3d::RigidActor& actor = *m_Shape->getActor();
    Rigidbody* body = BodyOf(actor);
    if (!body)
        return UpdateStaticActorPose();
    Matrix4x4f local;
    // When the pose is not finite the shape stays where it was, but the mass step below still
    // runs.
    if (CalculateLocalPose(body->GetTransform(), local))
        SetShapeLocalPose(*m_Shape, actor, local);
    // A collider on the body's own game object moves together with the body, so its relative
    // placement, and with it the mass distribution, stays the same. On a child object any move
    // shifts it against the body.
    if ((changeMask & massChangeBits) || body->GetGameObject() != GetGameObject())
        UpdateBodyMassDistribution();
}

void Collider::UpdateStaticActorPose()
{
    Matrix4x4f pose;
    GetGlobalPoseMatrix(GetTransform(), pose);
    m_Shape->getActor()->setGlobalPose(PoseFromMatrix(pose), true);
}

Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignored) const
{
    // A body that is inactive or the ignored one does not end the search; the walk goes on to the
    // next ancestor. Passing a body as ignored finds the owner the collider would have without it.
    auto usable = [ignored](Kyvex::GameObject* gameObject) -> Rigidbody* {
        if (!gameObject)
            return nullptr;
        auto* body = static_cast<Rigidbody*>(gameObject->QueryComponentExact(Rigidbody::kClassID));
        return body && body != ignored && gameObject->IsActive() ? body : nullptr;
    };
    if (!GetGameObject())
        return nullptr;
    if (Rigidbody* own = usable(GetGameObject()))
        return own;
    for (Transform* ancestor = GetTransform().GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (Rigidbody* body = usable(ancestor->GetGameObject()))
            return body;
    return nullptr;
}

void Collider::LogCouldNotCreateActor() const
{
    ObjectLogError("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                   GetInstanceID());
}

void Collider::FinalizeCreate(const physics3d::Geometry& geometry, const Rigidbody* ignored)
{
    // Without a kit nothing is simulated; its start-up has said so.
    physics3d::Physics* physics = GetPhysicsSDK();
    if (!physics)
        return;
    if (Rigidbody* body = FindNewAttachedRigidbody(ignored))
    {
        // Called before GetActor because the body may not have its actor yet; the null test below
        // covers a failed creation.
        body->Create(true);
        physics3d::RigidDynamic* actor = body->GetActor();
        if (!actor)
            return LogCouldNotCreateActor();
        const int detection = body->GetCollisionDetectionMode();
        // Written on every creation, so continuous detection is also switched off when the mode is
        // neither 1 nor 2.
        actor->setRigidBodyFlag(physics3d::kRigidBodyEnableCcd, detection == 1 || detection == 2);
        Matrix4x4f local;
        // A pose that is not finite does not stop the creation: CreateShape gets null and leaves
        // the shape's local pose untouched.
        const bool placed = CalculateLocalPose(body->GetTransform(), local);
        if (!CreateShape(geometry, *actor, detection, !body->GetDetectCollisions(), placed ? &local : nullptr))
            return;
        // The test reads the flags CreateShape has just set, so a trigger, or a mesh on a
        // simulated body, does not start a mass computation.
        if (body->GetAutomaticMassProperties() && (m_Shape->getFlags() & physics3d::kShapeSimulation) &&
            IsSimulatedBody(*actor))
            body->ComputeAutomaticMassProperties();
        body->MarkVehicleDirty();
        return;
    }
    const physics3d::Pose identity;
    // Created at the identity and moved afterwards, because UpdateStaticActorPose reaches the
    // actor through m_Shape and so needs the shape attached. The move comes before addActor, so
    // the actor enters the scene at its final pose.
    physics3d::RigidStatic* actor = physics->createRigidStatic(identity);
    if (!actor)
        return LogCouldNotCreateActor();
    // Must be null before CreateShape, which uses it to decide whether the actor has to be
    // released on failure.
    actor->userData = nullptr;
    if (!CreateShape(geometry, *actor, 0, false, nullptr))
        return;
    UpdateStaticActorPose();
    if (physics3d::Scene* scene = GetPhysicsScene())
        scene->addActor(*actor);
    // CreateShape has already written the message bits; this call also promotes trigger pairs when
    // the object handles trigger-stay messages.
    SupportedMessagesDidChange(GetGameObject()->GetSupportedMessages());
}

bool Collider::CreateShape(const physics3d::Geometry& geometry, physics3d::RigidActor& actor, int collisionDetection,
                           bool collisionsOff, const Matrix4x4f* localPose)
{
    // A missing or unresolved material falls back to the default one. If that is missing too, the
    // creation fails in the same way as a refused geometry.
    physics3d::Material* material = GetPhysicMaterialKitMaterial(m_Material);
    if (!material)
        material = GetDefaultKitMaterial();
    if (physics3d::Foundation* foundation = physics3d::GetFoundation())
        foundation->setErrorLevel(0xFFFFFFFFu);
    physics3d::Shape* shape = material ? GetPhysicsSDK()->createShape(geometry, *material, kCreatedShapeFlags) : nullptr;
    if (!shape)
    {
        // A geometry the kit refuses (non-finite sizes): no shape, and no
        // static actor left behind for it.
        if (!BodyOf(actor))
            actor.release();
        LogCouldNotCreateActor();
        return false;
    }
    // Set this early because SetCollisionsOffBit below works through m_Shape.
    m_Shape = shape;
    shape->userData = this;
    const bool dynamicActor = actor.getType() == physics3d::kActorTypeDynamic;
    unsigned messages = GetGameObject()->GetSupportedMessages();
    // A body's game object can handle messages for the colliders on its children, so its handlers
    // are added to those of the collider's own object.
    if (Rigidbody* body = BodyOf(actor); body && body->GetGameObject())
        messages |= body->GetGameObject()->GetSupportedMessages();
    physics3d::FilterData simulation, query;
    simulation.word0 = ShapeFilterData::WithMessageBits(GetGameObject()->GetLayer(), messages);
    // The address is split over words 1 and 3, leaving word 2 free for the actor kind and
    // detection mode. OnLayersChanged writes the same layout, so the two must change together.
    SplitColliderPointer(this, simulation.word1, simulation.word3);
    simulation.word2 = ShapeFilterData::ActorWord(dynamicActor, collisionDetection);
    query = simulation;
    query.word2 = 0;
    shape->setSimulationFilterData(simulation);
    shape->setQueryFilterData(query);
    shape->setFlags(ColliderShapeFlags(shape->getFlags(), m_IsTrigger, geometry.type, IsSimulatedBody(actor)));
    shape->setRestOffset(0.0f);
    shape->setContactOffset(m_ContactOffset);
    // Must follow setSimulationFilterData, since it reads the stored words back, changes one bit
    // and writes them again; the other order would lose the bit.
    SetCollisionsOffBit(collisionsOff);
    if (localPose)
        shape->setLocalPose(PoseFromMatrix(*localPose));
    // Attached last: every setting above is in place when the actor takes it.
    actor.attachShape(*shape);
    return true;
}

void Collider::SetCollisionsOffBit(bool off)
{
    if (!m_Shape)
        return;
    physics3d::FilterData data = m_Shape->getSimulationFilterData();
    data.word2 = off ? (data.word2 | ShapeFilterData::kCollisionsOff) : (data.word2 & ~ShapeFilterData::kCollisionsOff);
    m_Shape->setSimulationFilterData(data);
}

bool Collider::CalculateLocalPose(const Transform& bodyTransform, Matrix4x4f& out) const
{
    Matrix4x4f global;
    GetGlobalPoseMatrix(GetTransform(), global);
    // Expresses the collider's world pose in the body's frame. With no rotation, a body at (10, 0,
    // 0) and a collider at (12, 0, 0) give a local position of (2, 0, 0). The body's scale is left
    // out, because a kit pose cannot hold one.
    out = bodyTransform.GetWorldToLocalMatrixNoScale() * global;
    // Every entry but the three fixed zeros of the last row.
    for (int index = 0; index < 16; ++index)
        if ((index % 4 != 3 || index == 15) && !std::isfinite(out[index]))
        {
            ObjectLogError("Infinity or NaN floating point numbers appear when calculating the transform matrix for a "
                           "Collider. " + FormatSceneHierarchyPath(const_cast<Collider&>(*this)),
                           GetInstanceID());
            return false;
        }
    return true;
}

void Collider::UpdateBodyMassDistribution()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

void Collider::SupportedMessagesDidChange(unsigned mask)
{
    // Shapes on a body are skipped: their message bits also include those of the body's game
    // object, and this mask alone would overwrite them.
    if (!m_Shape || BodyOf(*m_Shape->getActor()))
        return;
    if ((mask & Kyvex::kHasTriggerStay) && PhysicsManager::Exists())
        GetPhysicsManager().PromoteTriggerPairsOf(*this);
    physics3d::FilterData simulation = m_Shape->getSimulationFilterData();
    simulation.word0 = ShapeFilterData::WithMessageBits(simulation.word0, mask);
    m_Shape->setSimulationFilterData(simulation);
}

void Collider::OnLayersChanged()
{
    if (!m_Shape)
        return;
    physics3d::FilterData simulation = m_Shape->getSimulationFilterData();
    physics3d::FilterData query = m_Shape->getQueryFilterData();
    // Replaces the layer bits and keeps the message bits next to them. The layer is combined
    // without a shift or mask, so it must fit within kLayerMask.
    const uint32_t word0 = (simulation.word0 & ~ShapeFilterData::kLayerMask) | GetGameObject()->GetLayer();
    simulation.word0 = query.word0 = word0;
    SplitColliderPointer(this, simulation.word1, simulation.word3);
    SplitColliderPointer(this, query.word1, query.word3);
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

void Collider::Deactivate(int)
{
    // The ignore list is still intact after this, and the loop below needs it to find the
    // partners.
    Cleanup();
    for (Collider* other : m_IgnoredColliders)
    {
        // Erasing from this collider's own list while looping over it would invalidate the
        // iteration; the clear below removes such an entry.
        if (other == this)
            continue;
        // Ignore pairs are stored on both sides, so the partner's entry must go too, or it would
        // keep a pointer to a collider that may be destroyed. Erasing one element keeps the list
        // sorted for later searches.
        auto found = std::lower_bound(other->m_IgnoredColliders.begin(), other->m_IgnoredColliders.end(), this);
        if (found != other->m_IgnoredColliders.end() && *found == this)
            other->m_IgnoredColliders.erase(found);
    }
    m_IgnoredColliders.clear();
    if (PhysicsManager::Exists())
        GetPhysicsManager().ForgetTriggerPairsOf(*this);
}

bool Collider::IsIgnoringCollisionWith(const Collider* other) const
{
    // Relies on the list being sorted by address; an insertion out of order would make existing
    // pairs go unnoticed.
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ObjectLogError(ObjectFormat("Setting the Material property is not supported for Colliders of type %s.", GetClassName()),
                       GetInstanceID());
    m_Material = material;
    if (!m_Shape)
        return;
    // A null or unresolved reference puts the default material on the shape, as at creation. If
    // there is no default either, the shape keeps the material it has.
    physics3d::Material* kitMaterial = GetPhysicMaterialKitMaterial(m_Material);
    if (!kitMaterial)
        kitMaterial = GetDefaultKitMaterial();
    if (kitMaterial)
        m_Shape->setMaterial(*kitMaterial);
}
