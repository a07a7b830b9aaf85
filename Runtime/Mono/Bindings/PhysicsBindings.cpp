// Bindings of KyvexEngine.Physics (gravity, the closest hit and all hits
// of a ray) and KyvexEngine.Collider (enabling, the attached body); and the
// script-side Collision of a collision message and ControllerColliderHit of
// a character controller's hit, which the physics module asks the scripting
// layer for.
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedFields.h"
#include "Runtime/Mono/Bindings/ScriptRaycastHit.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionRecord.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// KyvexEngine.ContactPoint.
struct ScriptContactPoint
{
    // Written straight into a managed array, so the layout must match the managed struct. Unlike
    // the 2D contact, the colliders are instance IDs and not references, so filling a contact
    // needs no wrapper.
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderInstanceID;
    int32_t otherColliderInstanceID;
};

// Directions of this length or shorter are refused, because dividing by a length near zero would
// give a meaningless unit vector.
constexpr float kShortestDirection = 1e-5f;

ScriptRaycastHit ToScript(const RaycastHit& hit)
{
    // The order here must follow the fields of ScriptRaycastHit, since the initialiser is
    // positional.
    return {hit.point, hit.normal, hit.faceID, hit.distance, hit.uv, ScriptingWrapperFor(hit.collider)};
}

ScriptingArrayPtr RaycastHitsToScriptArray(const std::vector<RaycastHit>& hits)
{
    // An empty vector gives an array of length 0, which RaycastAll relies on for its early exit.
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().raycastHit, sizeof(ScriptRaycastHit), int(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        ScriptingArrayElement<ScriptRaycastHit>(array, i) = ToScript(hits[i]);
    return array;
}

// A direction long enough to cast along, normalised; false otherwise.
bool CastDirection(const Vector3f& direction, Vector3f& unit)
{
    const float length = Magnitude(direction);
    // Written as a negated "greater than" so that a NaN length is refused too; a plain "less or
    // equal" test would let NaN through.
    if (!(length > kShortestDirection))
        return false;
    // `unit` is written only on success. A direction of (0, 3, 4) has length 5 and becomes (0,
    // 0.6, 0.8).
    unit = direction / length;
    return true;
}

void Physics_INTERNAL_set_gravity(const Vector3f* gravity)
{
    // Without a physics manager the new gravity is dropped silently; it is not remembered for
    // later.
    if (PhysicsManager::Exists())
        GetPhysicsManager().SetGravity(*gravity);
}

uint8_t Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, ScriptRaycastHit* hit,
                                               float distance, int layerMask, int queryTriggerInteraction)
{
    // Cleared before any early return, so a miss cannot leave a collider from an earlier cast in
    // the caller's struct. The other fields keep their old contents on a miss.
    hit->collider = nullptr;
    Vector3f unit;
    // An unusable direction and an absent manager both count as a miss and raise nothing.
    if (!CastDirection(*direction, unit) || !PhysicsManager::Exists())
        return false;
    RaycastHit found;
    // The cast uses the unit vector, so the length of the script's direction does not scale the
    // distance: direction (0, 0, 10) with distance 5 is cast as (0, 0, 1) with distance 5.
    if (!GetPhysicsManager().RaycastClosest(*origin, unit, distance, layerMask, queryTriggerInteraction, found))
        return false;
    *hit = ToScript(found);
    return true;
}

ScriptingArrayPtr Physics_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
                                                   int layerMask, int queryTriggerInteraction)
{
    Vector3f unit;
    if (!CastDirection(*direction, unit) || !PhysicsManager::Exists())
        return RaycastHitsToScriptArray({});
    return RaycastHitsToScriptArray(
        GetPhysicsManager().RaycastAll(*origin, unit, distance, layerMask, queryTriggerInteraction));
}

void Collider_set_enabled(ScriptingObjectPtr self, uint8_t enabled)
{
    ScriptingGetNativeReceiver<Collider>(self).SetEnabled(enabled != 0);
}

// The script object's own instance ID, so a mesh not loaded yet still counts.
void MeshCollider_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // Null is tested before the ID is asked for and becomes 0, which stands for no mesh.
    ScriptingGetNativeReceiver<MeshCollider>(self).SetSharedMesh(mesh != nullptr ? ScriptingObjectGetInstanceID(mesh) : 0);
}

ScriptingObjectPtr Collider_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(ScriptingGetNativeReceiver<Collider>(self).GetAttachedRigidbody());
}

int InstanceIDOf(const Collider* collider)
{
    // A contact may lack a collider on one side; 0 then marks the gap and the contact is still
    // delivered.
    return collider ? collider->GetInstanceID() : 0;
}

// The Collision the receiving side sees: the other side's body and
// collider, the relative velocity from the receiver's side and the normals
// pointing at the receiver.
ScriptingObjectPtr CollisionRecordToScriptCollision(const CollisionRecord& record)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    // Both classes are needed, the second for the contact array, so this is settled before any
    // object is created.
    if (!classes.collision || !classes.contactPoint)
        return nullptr;
    ScriptingObjectPtr collision = ScriptingObjectNewOrNull(classes.collision);
    if (!collision)
        return nullptr;
    // Any side other than 1 is treated as side 0. A receiver on side 1 is given body 0 and
    // collider 0 as the other party, and a receiver on side 0 is given body 1 and collider 1.
    const bool receiverIsOne = record.side == 1;
    Rigidbody* otherBody = receiverIsOne ? record.rigidbody0 : record.rigidbody1;
    Collider* otherCollider = receiverIsOne ? record.collider0 : record.collider1;
    // The recorded velocity already suits side 1 and is negated for side 0: a recorded (0, -3, 0)
    // reaches side 1 unchanged and side 0 as (0, 3, 0).
    const Vector3f relativeVelocity = receiverIsOne ? record.relativeVelocity : -record.relativeVelocity;
    // The impulse is copied as recorded for either side, unlike the velocity and the normals.
    if (Vector3f* impulse = ManagedFieldOf<Vector3f>(collision, classes.collision, "m_Impulse"))
        *impulse = record.totalImpulse;
    if (Vector3f* velocity = ManagedFieldOf<Vector3f>(collision, classes.collision, "m_RelativeVelocity"))
        *velocity = relativeVelocity;
    SetManagedObjectField(collision, classes.collision, "m_Rigidbody", ScriptingWrapperFor(otherBody));
    SetManagedObjectField(collision, classes.collision, "m_Collider", ScriptingWrapperFor(otherCollider));
    ScriptingArrayPtr contacts = ScriptingArrayNew(classes.contactPoint, sizeof(ScriptContactPoint), int(record.points.size()));
    for (size_t i = 0; i < record.points.size(); ++i)
    {
        const ContactPointRecord& point = record.points[i];
        // The colliders are taken from the contact point itself, not from the record's own pair,
        // and swapped by the same side test.
        const Collider* self = receiverIsOne ? point.collider1 : point.collider0;
        const Collider* other = receiverIsOne ? point.collider0 : point.collider1;
        // The normal flips for side 1, whereas the velocity flips for side 0, so the two
        // conditions must not be merged. A recorded normal of (0, 1, 0) reaches side 1 as (0, -1,
        // 0).
        ScriptingArrayElement<ScriptContactPoint>(contacts, i) = {
            point.point, receiverIsOne ? -point.normal : point.normal, InstanceIDOf(self), InstanceIDOf(other)};
    }
    SetManagedObjectField(collision, classes.collision, "m_Contacts", contacts);
    return collision;
}
// The ControllerColliderHit of one hit of a character controller's move.
ScriptingObjectPtr HitToScriptControllerColliderHit(CharacterController& controller, const ControllerColliderHitRecord& hit)
{
    // An absent class and a failed allocation end the same way: the null object makes the function
    // return null.
    const ScriptingClassPtr klass = GetCommonScriptingClasses().controllerColliderHit;
    ScriptingObjectPtr object = klass ? ScriptingObjectNewOrNull(klass) : nullptr;
    if (!object)
        return nullptr;
    SetManagedObjectField(object, klass, "m_Controller", ScriptingWrapperFor(&controller));
    SetManagedObjectField(object, klass, "m_Collider", ScriptingWrapperFor(hit.collider));
    // Pairs each managed field name with its value so that one loop can fill all three. A name
    // that does not resolve is skipped without affecting the others.
    const std::pair<const char*, Vector3f> vectors[] = {
        {"m_Point", hit.point}, {"m_Normal", hit.normal}, {"m_MoveDirection", hit.moveDirection}};
    for (const auto& [name, value] : vectors)
        if (Vector3f* field = ManagedFieldOf<Vector3f>(object, klass, name))
            *field = value;
    if (float* length = ManagedFieldOf<float>(object, klass, "m_MoveLength"))
        *length = hit.moveLength;
    // The field is accessed as a 32-bit integer, so the managed field must have that width.
    if (int32_t* push = ManagedFieldOf<int32_t>(object, klass, "m_Push"))
        *push = 0;
    return object;
}
} // namespace

void RegisterPhysicsBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Physics::INTERNAL_set_gravity(KyvexEngine.Vector3&)",
                             SCRIPTING_BINDING(Physics_INTERNAL_set_gravity));
    ScriptingAddInternalCall("KyvexEngine.Physics::INTERNAL_CALL_RaycastAll(KyvexEngine.Vector3&,KyvexEngine.Vector3&,System.Single,"
                             "System.Int32,KyvexEngine.QueryTriggerInteraction)",
                             SCRIPTING_BINDING(Physics_INTERNAL_CALL_RaycastAll));
    // The hit precedes the distance here, while the 2D raycast takes it last. The text, the
    // managed declaration and the native parameters must agree on that order.
    ScriptingAddInternalCall("KyvexEngine.Physics::INTERNAL_CALL_Internal_Raycast(KyvexEngine.Vector3&,KyvexEngine.Vector3&,"
                             "KyvexEngine.RaycastHit&,System.Single,System.Int32,KyvexEngine.QueryTriggerInteraction)",
                             SCRIPTING_BINDING(Physics_INTERNAL_CALL_Internal_Raycast));
    ScriptingAddInternalCall("KyvexEngine.Collider::set_enabled", SCRIPTING_BINDING(Collider_set_enabled));
    ScriptingAddInternalCall("KyvexEngine.Collider::get_attachedRigidbody", SCRIPTING_BINDING(Collider_get_attachedRigidbody));
    ScriptingAddInternalCall("KyvexEngine.MeshCollider::set_sharedMesh", SCRIPTING_BINDING(MeshCollider_set_sharedMesh));
    // These two functions are called by the physics module through its services table and not by
    // scripts. Either can return null, so the caller has to cope with a message that has no
    // object.
    GetPhysicsScriptingServices().createScriptCollision = &CollisionRecordToScriptCollision;
    GetPhysicsScriptingServices().createScriptControllerColliderHit = &HitToScriptControllerColliderHit;
}
