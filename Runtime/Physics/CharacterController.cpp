/*
 * Moves an upright capsule through the physics scene by sweeps and writes the result back into the
 * Transform. Create builds the kit controller from the stored settings once gManager exists, and
 * Cleanup drops it; Move and the resizing code do nothing while it is null. A root-motion message
 * reaches AnimatorMoveBuiltin, which blends in the fall and calls Move. During the sweep the two
 * filters decide what is met, and touches gather in gHitReport, which all controllers share. Move
 * empties that report and lets scripts react before it updates velocity and position, since a
 * script may take the controller away.
 */
#include "Runtime/Physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kits/Physics3D/CapsuleController.h"
#include "Kits/Physics3D/ControllerManager.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/ShapeFilterData.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
namespace character_controller
{
constexpr UInt32 kControllerSettingFlag = 0x800;
// Lower bound for the sizes given to the kit, so a zero scale or a radius larger than half the
// height still yields a positive capsule.
constexpr float kSmallestControllerSize = 0.00001f;  // metres
// The pre-filter flag has to stay: ControllerContactFilter::preFilter is where own shapes, ignored
// pairs and child colliders are turned away.
constexpr unsigned kQueryFlags = physics3d::kQueryStatic | physics3d::kQueryDynamic | physics3d::kQueryPrefilter;
constexpr int kControllerLogWarning = 0x200;

// Null until CreateControllerManager succeeds and again after ReleaseControllerManager. Create
// builds nothing and logs nothing while it is null.
physics3d::ControllerManager* gManager = nullptr;

// Relies on Create storing the component in the descriptor's userData; callers still handle null.
CharacterController* OwnerOf(const physics3d::CapsuleController& controller)
{
    return static_cast<CharacterController*>(controller.userData);
}

// Reads the filter words from the first shape of the controller's actor, the same shape that
// Create keeps in m_Shape.
physics3d::FilterData QueryDataOf(const physics3d::CapsuleController& controller)
{
    physics3d::Shape* shape = nullptr;
    controller.getActor()->getShapes(&shape, 1);
    return shape->getQueryFilterData();
}

// Needs an existing PhysicsManager, so callers test PhysicsManager::Exists() first. Either reason
// is enough: the layer pair is excluded, or the two colliders were paired off individually.
bool IsIgnoredPair(const physics3d::FilterData& a, const physics3d::FilterData& b)
{
    return GetPhysicsManager().GetIgnoreCollision(ShapeFilterData::Layer(a), ShapeFilterData::Layer(b)) ||
           PhysicsManager::IsPairIgnored(a, b);
}

// Whether two controllers meet: by their game objects' layers, then by
// their shapes' filter words.
class ControllerPairFilter : public physics3d::ControllerFilterCallback
{
public:
    // True lets the two controllers collide. Without a physics manager or an owner on both sides
    // there are no rules to consult, so they meet.
    bool filter(const physics3d::CapsuleController& a, const physics3d::CapsuleController& b) override
    {
        const CharacterController* first = OwnerOf(a);
        const CharacterController* second = OwnerOf(b);
        if (!PhysicsManager::Exists() || !first || !second)
            return true;
        if (GetPhysicsManager().GetIgnoreCollision(int(first->GetGameObject()->GetLayer()),
                                                   int(second->GetGameObject()->GetLayer())))
            return false;
        return !IsIgnoredPair(QueryDataOf(a), QueryDataOf(b));
    }
};

// Collects the touches of a move for the controllers whose game object
// handles "OnControllerColliderHit".
class ControllerHitReport : public physics3d::UserControllerHitReport
{
public:
    void onShapeHit(const physics3d::ControllerShapeHit& hit) override
    {
        // Create puts the component in its shape's userData as a Collider pointer, and this cast
        // depends on that. The collider is null for a shape that carries no userData.
        Append(hit, static_cast<Collider*>(hit.shape->userData));
    }
    void onControllerHit(const physics3d::ControllersHit& hit) override { Append(hit, OwnerOf(*hit.other)); }
    void onObstacleHit(const physics3d::ControllerHit&) override {}

    // Hands the collected hits over, leaving the report empty.
    std::vector<ControllerColliderHitRecord> Take() { return std::exchange(m_Hits, {}); }

private:
    // Filters on the moving object, not the touched one: when nothing on the mover handles the
    // message, no record is kept and SendHits has no work.
    void Append(const physics3d::ControllerHit& hit, Collider* collider)
    {
        const CharacterController* mover = OwnerOf(*hit.controller);
        Kyvex::GameObject* gameObject = mover ? mover->GetGameObject() : nullptr;
        if (!gameObject || !gameObject->CanHandleMessage(kOnControllerColliderHit))
            return;
        m_Hits.push_back({collider, Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z)),
                          Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z),
                          Vector3f(hit.dir.x, hit.dir.y, hit.dir.z), hit.length});
    }

    // Filled while the kit's move runs and emptied by Take right after it, so one controller's
    // touches are not sent on behalf of another.
    std::vector<ControllerColliderHitRecord> m_Hits;
};

ControllerPairFilter gPairFilter;
ControllerHitReport gHitReport;

Transform& TransformOf(const Collider& collider)
{
    return *static_cast<Transform*>(collider.GetGameObject()->QueryTransform());
}

// Walks from the transform up to its root, so the same object counts as well as a parent at any
// depth. A null transform gives false.
bool IsSelfOrAncestor(const Transform& ancestor, const Transform* transform)
{
    for (; transform; transform = transform->GetParent())
        if (transform == &ancestor)
            return true;
    return false;
}

// The kit takes the slope limit as a cosine: 45 degrees gives about 0.707 and 0 gives 1. Limits
// past 90 degrees, whose cosine is negative, are held at 0.
float SlopeCosine(float degrees)
{
    return std::max(std::cos(degrees / 360.0f * 2.0f * 3.1415927f), 0.0f);
}
} // namespace character_controller
} // namespace

using namespace character_controller;

physics3d::ControllerManager* GetControllerManager()
{
    return gManager;
}

// The SDK and the scene must both exist beforehand; if either is missing, gManager is left as it
// is.
void CreateControllerManager()
{
    if (GetPhysicsSDK() && GetPhysicsScene())
        gManager = physics3d::CreateControllerManager(*GetPhysicsSDK(), *GetPhysicsScene());
}

void ReleaseControllerManager()
{
    if (gManager)
        gManager->release();
    gManager = nullptr;
}

int32_t ControllerContactFilter::preFilter(const physics3d::FilterData& queryData, const physics3d::Shape& shape,
                                           const physics3d::RigidActor&)
{
    // The sweep starts inside the controller's own capsule, so without this test the capsule would
    // block itself.
    if (&shape == ownShape)
        return physics3d::kQueryHitNone;
    if (PhysicsManager::Exists() && IsIgnoredPair(queryData, shape.getQueryFilterData()))
        return physics3d::kQueryHitNone;
    const Collider* hit = static_cast<const Collider*>(shape.userData);
    // The walk starts at the hit collider, so children of the controller's object are passed
    // through while colliders on its parents still block. Shapes without a collider or game object
    // skip this test and block.
    if (hit && hit->GetGameObject() && m_Owner.GetGameObject() &&
        IsSelfOrAncestor(TransformOf(m_Owner), &TransformOf(*hit)))
        return physics3d::kQueryHitNone;
    return physics3d::kQueryHitBlock;
}

CharacterController::CharacterController(MemLabelIdentifier label, int mode) : Collider(label, mode) {}

void CharacterController::RegisterClass()
{
    RegisterClassAfterBase<CharacterController, Collider>("CharacterController", false);
}

void CharacterController::InitializeClass()
{
    // The callback is registered for this class ID, which is what makes the cast of the receiver
    // valid. A message without a record is dropped.
    RegisterMessageCallback(
        kClassID, kOnAnimatorMoveBuiltin,
        [](Object* receiver, int, MessageData& data) {
            if (data.data.record)
                static_cast<CharacterController*>(receiver)->AnimatorMoveBuiltin(*static_cast<AnimatorMoveData*>(data.data.record));
        },
        kOnAnimatorMoveBuiltin.parameterType);
}

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // The names and the version are the stored format: renaming a field or changing the version
    // affects how existing data is read.
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", kControllerSettingFlag);
    transfer.Transfer(m_Radius, "m_Radius", kControllerSettingFlag);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kControllerSettingFlag);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kControllerSettingFlag);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kControllerSettingFlag);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center", kVectorNodeFlag);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Older data allowed steeper limits than the controller walks.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_SlopeLimit = std::min(m_SlopeLimit, 45.0f);
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(CharacterController)

void CharacterController::AwakeAfterLoad(int mode)
{
    // On an inactive object no kit controller is made here, so m_Controller can stay null after
    // loading.
    if (GetGameObject() && GetGameObject()->IsActive())
        Create(nullptr);
    Collider::AwakeAfterLoad(mode);
}

void CharacterController::ResetToDefaults()
{
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f::zero;
}

void CharacterController::ResetUsingContext()
{
    AABB bounds;
    if (GetGameObject() && GetRendererBoundsInLocalSpace(*GetGameObject(), bounds))
    {
        // Takes the box's far corner measured from the local origin. A box centred at the origin
        // with extents (0.4, 1, 0.3) gives radius 0.4 and height 2. The setters also resize an
        // existing kit controller.
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0f * top.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ObjectLogError("A Character Controller cannot be a trigger.", GetInstanceID());
    // Passes false whatever was asked for, so the base never stores a trigger state for this
    // class.
    Collider::SetIsTrigger(false);
}

Vector3f CharacterController::WorldCenter() const
{
    return TransformOf(*this).TransformPoint(m_Center);
}

AABB CharacterController::GetBounds() const
{
    if (!m_Shape)
        return Collider::GetBounds();
    float radius = 0.0f, cylinder = 0.0f;
    GetScaledRadiusAndHeight(radius, cylinder);
    // The vertical extent is one cap plus half the cylinder: radius 0.3 and cylinder 1.4 give 1.0,
    // half of the full height 2.
    return AABB(WorldCenter(), Vector3f(radius, radius + cylinder * 0.5f, radius));
}

// Turns the stored size into world scale. The larger of the X and Z scales widens the capsule,
// since it must stay round, and mirrored scales count by their absolute value. Height 2 and radius
// 0.3 under scale (1, 2, 1) give a total of 4 and a cylinder of 3.4.
void CharacterController::GetScaledRadiusAndHeight(float& radius, float& cylinderHeight) const
{
    const Vector3f scale = TransformOf(*this).GetWorldScaleLossy();
    radius = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    const float total = std::max(std::fabs(m_Height * scale.y), kSmallestControllerSize);
    // When the caps alone exceed the height, the cylinder shrinks to the minimum and the capsule
    // is nearly a sphere: height 0.5 with radius 0.3 would otherwise give -0.1.
    cylinderHeight = std::max(total - 2.0f * radius, kSmallestControllerSize);
    radius = std::max(radius, kSmallestControllerSize);
}

void CharacterController::Create(const Rigidbody*)
{
    float radius = 0.0f, cylinder = 0.0f;
    GetScaledRadiusAndHeight(radius, cylinder);
    const Vector3f centre = WorldCenter();
    physics3d::CapsuleControllerDesc desc;
    desc.position = {centre.x, centre.y, centre.z};
    desc.slopeLimit = SlopeCosine(m_SlopeLimit);
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = 10.0f;
    desc.scaleCoeff = 0.8f;
    desc.volumeGrowth = 1.5f;
    desc.reportCallback = &gHitReport;
    desc.nonWalkableMode = 0;
    desc.material = GetDefaultKitMaterial();
    desc.userData = this;
    desc.radius = radius;
    desc.height = cylinder;
    desc.climbingMode = 1;
    // The previous controller goes before the settings are judged, so a refused rebuild leaves the
    // component without a kit controller rather than with an outdated one.
    Cleanup();
    // The step may not exceed the capsule's full scaled height, which is the cylinder plus both
    // caps.
    const bool valid = radius > 0.0f && m_SkinWidth > 0.0f && m_StepOffset >= 0.0f && desc.material && cylinder > 0.0f &&
                       m_StepOffset <= cylinder + 2.0f * radius;
    if (valid && gManager)
        m_Controller = gManager->createController(desc);
    // ValidateSettings logs each reason it finds and returns false; the generic message is left
    // for the case where it finds none.
    if (!m_Controller)
    {
        // Without a running kit there is nothing to explain.
        if (gManager && ValidateSettings())
            ObjectLogError("Uncaught error", GetInstanceID());
        return;
    }
    m_Controller->getActor()->getShapes(&m_Shape, 1);
    // Lets contact filters and hit reports get from the kit shape back to this component. The
    // layer and collision-bit updates below come after m_Shape is set.
    m_Shape->userData = this;
    OnLayersChanged();
    SetCollisionsOffBit(!m_DetectCollisions);
    m_ContactFilter.ownShape = m_Shape;
}

// Goes through the settings without stopping at the first problem, so several messages can appear
// at once. A negative slope limit is also corrected to zero in the component itself.
bool CharacterController::ValidateSettings()
{
    bool result = true;
    if (m_SlopeLimit > 90.0f)
    {
        ObjectLogError("Slope Limit must be smaller than 90 degrees.", GetInstanceID());
        result = false;
    }
    if (m_SlopeLimit < 0.0f)
    {
        ObjectLog(kControllerLogWarning, "Slope Limit should be positive or zero, clamping to zero.", GetInstanceID());
        m_SlopeLimit = 0.0f;
        result = false;
    }
    if (m_SkinWidth <= 0.0f)
    {
        ObjectLogError("Skin Width must be positive.", GetInstanceID());
        result = false;
    }
    if (m_StepOffset <= 0.0f)
    {
        ObjectLogError("Step Offset must be positive.", GetInstanceID());
        result = false;
    }
    float radius = 0.0f, cylinder = 0.0f;
    GetScaledRadiusAndHeight(radius, cylinder);
    // Radius 0.1 and height 0.25 leave a cylinder of 0.05, so the largest step is 0.05 + 0.1 * 2 =
    // 0.25 and a step of 0.3 is refused.
    if (m_StepOffset > cylinder + 2.0f * radius)
    {
        ObjectLogError(ObjectFormat("Step Offset must be less or equal to %g + %g * 2", cylinder, radius), GetInstanceID());
        return false;
    }
    return result;
}

// May be called repeatedly. The shape pointers are cleared together with the controller, because
// the shape belongs to it and must not be used afterwards.
void CharacterController::Cleanup()
{
    if (m_Controller)
        m_Controller->release();
    m_Controller = nullptr;
    m_Shape = nullptr;
    m_ContactFilter.ownShape = nullptr;
}

// Sends both sizes even if only one changed, since the cylinder depends on the radius: at height
// 2, raising the radius from 0.3 to 0.5 cuts the cylinder from 1.4 to 1.0.
void CharacterController::ApplyScaledSize()
{
    if (!m_Controller)
        return;
    float radius = 0.0f, cylinder = 0.0f;
    GetScaledRadiusAndHeight(radius, cylinder);
    m_Controller->setRadius(radius);
    m_Controller->setHeight(cylinder);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyScaledSize();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyScaledSize();
}

void CharacterController::ScaleChanged()
{
    ApplyScaledSize();
}

void CharacterController::TransformChanged(unsigned changeMask)
{
    if (changeMask & kScaleChanged)
        ApplyScaledSize();
    if ((changeMask & kPositionChanged) && m_Controller)
    {
        const Vector3f centre = WorldCenter();
        // The kit position is the capsule's centre, not the Transform's origin, so m_Center has to
        // be included.
        m_Controller->setPosition({centre.x, centre.y, centre.z});
        m_FallSpeed = 0.0f;
    }
}

bool CharacterController::SendHits(const std::vector<ControllerColliderHitRecord>& hits)
{
    ScriptingObjectPtr (*create)(CharacterController&, const ControllerColliderHitRecord&) =
        GetPhysicsScriptingServices().createScriptControllerColliderHit;
    for (const ControllerColliderHitRecord& hit : hits)
    {
        MessageData data;
        data.type = kMessageParameterManagedObject;
        data.managedObject = create ? create(*this, hit) : nullptr;
        GetGameObject()->SendMessage(kOnControllerColliderHit, data);
        // The message runs script code that can end in Cleanup. The remaining hits are then
        // dropped, and the caller must not touch m_Controller again.
        if (!m_Controller)
            return false;
    }
    return true;
}

unsigned CharacterController::Move(const Vector3f& displacement)
{
    if (!m_Controller)
        return 0;
    const physics3d::ExtendedVec3 old = m_Controller->getPosition();
    // This copy and the filters live on the stack and are only needed until the kit's move
    // returns.
    const physics3d::FilterData filterData = m_Shape->getQueryFilterData();
    physics3d::ControllerFilters filters;
    filters.filterData = &filterData;
    filters.filterCallback = &m_ContactFilter;
    filters.filterFlags = kQueryFlags;
    filters.cctFilterCallback = &gPairFilter;
    const double now = PhysicsManager::Exists() ? GetPhysicsManager().GetSimulationTime() : 0.0;
    // The first move reports zero elapsed time, as there is no earlier one to measure from.
    const float elapsed = m_LastMoveTime > 0.0 ? float(now - m_LastMoveTime) : 0.0f;
    m_LastMoveTime = now;
    const unsigned flags = m_Controller->move({displacement.x, displacement.y, displacement.z}, m_MinMoveDistance,
                                              elapsed, filters);

    // Scripts run below, so immediate destruction is blocked meanwhile. The former state is put
    // back instead of plain false, because a script may call Move from inside another Move.
    const bool wasForbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    // Moves that scripts start while these are sent collect their own hits.
    const std::vector<ControllerColliderHitRecord> hits = gHitReport.Take();
    const bool kept = SendHits(hits);
    SetDestroyImmediateForbidden(wasForbidden);
    // With the controller gone its position cannot be read, so flags, velocity and Transform keep
    // their values from before this move.
    if (!kept)
        return flags;

    m_CollisionFlags = flags;
    // Landing ends the fall; otherwise the speed would keep growing while standing and the next
    // ledge would start with a sudden drop. An upward speed is kept.
    if ((flags & kCollidedBelow) && m_FallSpeed < 0.0f)
        m_FallSpeed = 0.0f;
    const physics3d::ExtendedVec3 now3 = m_Controller->getPosition();
    const Vector3f moved(float(now3.x - old.x), float(now3.y - old.y), float(now3.z - old.z));
    const TimeManager* time = GetTimeManagerPtr();
    // Uses the distance really covered, not the one requested: 0.1 metres at an inverse delta time
    // of 50 is 5 metres per second, and a blocked move gives about zero.
    m_Velocity = moved * (time ? time->GetActiveTimeRecord().inverseDeltaTime : 0.0f);

    // Deaf to its own write: it must not teleport the kit controller nor stop the fall.
    MessageHandler& handler = GetMessageHandler();
    // No return may come between this and the matching call below, or later position and scale
    // changes would no longer reach the kit controller.
    handler.SetMessageEnabled(kClassID, kOnTransformChanged.messageID, false);
    Transform& transform = TransformOf(*this);
    const Vector3f position(float(now3.x), float(now3.y), float(now3.z));
    // Shifts the Transform by the gap between the kit's centre and the present world centre. With
    // the Transform at the origin, a centre of (0, 1, 0) and the kit at (1, 1, 0), it moves to (1,
    // 0, 0).
    transform.SetPosition(transform.GetPosition() + position - WorldCenter());
    handler.SetMessageEnabled(kClassID, kOnTransformChanged.messageID, true);
    return flags;
}

void CharacterController::AnimatorMoveBuiltin(AnimatorMoveData& record)
{
    // A disabled controller leaves the motion to the Animator. An enabled one
    // takes it even without a kit controller (its settings were refused and
    // logged): the fall speed still builds up, the rotation is applied and
    // the move changes nothing. Motion another receiver (a rigid body on the
    // same object) already took is not applied a second time.
    if (!GetEnabled() || record.handled)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    const Vector3f gravity = PhysicsManager::Exists() ? GetPhysicsManager().GetGravity() : Vector3f::zero;
    // Builds up whatever the gravity weight is, until Move finds ground or a position change from
    // outside resets it.
    m_FallSpeed += dt * gravity.y;
    const float weight = std::clamp(record.gravityWeight, 0.0f, 1.0f);
    Vector3f displacement = record.deltaPosition;
    // Blends fall and animation vertically. From rest with dt 0.02 and gravity -9.81 the speed is
    // -0.1962; at weight 0.5 and an animated rise of 0.01 the result is -0.001962 + 0.005 =
    // 0.003038.
    displacement.y = dt * m_FallSpeed * weight + record.deltaPosition.y * (1.0f - weight);
    Move(displacement);
    TransformOf(*this).SetRotation(record.rotation);
    record.handled = true;
}
