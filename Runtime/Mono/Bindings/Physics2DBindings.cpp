// Bindings of KyvexEngine.Physics2D (the closest hit and all hits of a 2D
// ray) and KyvexEngine.Collider2D (the attached body); and the script-side
// Collision2D of a 2D collision message, which the 2D physics module asks
// the scripting layer for.
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedFields.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace physics2d_bindings
{
// KyvexEngine.RaycastHit2D.
struct ScriptRaycastHit2D
{
    // Elements of this type are written straight into managed memory, so field order and sizes
    // must match the managed struct. The vectors take 3 * 8 bytes and the two floats 8 more, which
    // puts the collider reference at offset 32.
    Vector2f centroid, point, normal;
    float distance, fraction;
    ScriptingObjectPtr collider;
};

// KyvexEngine.ContactPoint2D (32 bytes).
struct ScriptContactPoint2D
{
    Vector2f point, normal;
    ScriptingObjectPtr collider;
    ScriptingObjectPtr otherCollider;
};
// Two vectors of 8 bytes and two references of 8 bytes make 32. With 4-byte pointers the sum would
// be 24 and the build would stop here, instead of writing contacts with the wrong stride.
static_assert(sizeof(ScriptContactPoint2D) == 32, "ContactPoint2D is 32 bytes");

ScriptRaycastHit2D ToScript(const RaycastHit2D& hit)
{
    // The initialiser is positional, so it must follow the field order of ScriptRaycastHit2D. The
    // native collider pointer is replaced by its script object.
    return {hit.centroid, hit.point, hit.normal, hit.distance, hit.fraction, ScriptingWrapperFor(hit.collider)};
}

int Physics2D_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance,
                                             int layerMask, float minDepth, float maxDepth, ScriptRaycastHit2D* hit)
{
    Physics2DManager* manager = GetPhysics2DManager();
    RaycastHit2D found;
    // The query gets room for a single hit and must report exactly 1. Without a manager or a hit,
    // the function returns 0 and leaves `*hit` as the caller had it, so the result must be tested
    // before the hit is read.
    if (!manager || manager->Raycast(*origin, *direction, distance, layerMask, minDepth, maxDepth, &found, 1) != 1)
        return 0;
    *hit = ToScript(found);
    return 1;
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction, float distance,
                                                     int layerMask, float minDepth, float maxDepth)
{
    // Stays empty when there is no manager, so the script receives an array of length 0 and never
    // has to handle null for that reason.
    std::vector<RaycastHit2D> hits;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits);
    // The element size given here must be that of the type used to index the array below, or the
    // elements would land at wrong offsets.
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetCommonScriptingClasses().raycastHit2D, sizeof(ScriptRaycastHit2D), int(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        ScriptingArrayElement<ScriptRaycastHit2D>(array, i) = ToScript(hits[i]);
    return array;
}

ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(ScriptingGetNativeReceiver<Collider2D>(self).GetAttachedRigidbody());
}

// Builds the message object for the physics module. A null result means that a needed class is
// absent or the object could not be created.
void* CollisionRecordToScriptCollision2D(const Collision2DRecord& record)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (!classes.collision2D || !classes.contactPoint2D)
        return nullptr;
    ScriptingObjectPtr collision = ScriptingObjectNewOrNull(classes.collision2D);
    if (!collision)
        return nullptr;
    // The view has already sorted the record into the receiver's own side and the other side, so
    // the code below has no swapping to do.
    const Collision2DView view = ViewForReceiver(record);
    // Both wrappers are fetched once and shared by all contacts: four contacts still cost two
    // lookups.
    ScriptingObjectPtr collider = ScriptingWrapperFor(view.collider);
    ScriptingObjectPtr own = ScriptingWrapperFor(view.own);
    ScriptingArrayPtr contacts = ScriptingArrayNew(classes.contactPoint2D, sizeof(ScriptContactPoint2D), view.pointCount);
    // `pointCount` sized the array above and bounds this loop, so the two stay in step. The
    // contacts differ only in their point; normal and colliders are the same for each.
    for (int i = 0; i < view.pointCount; ++i)
        ScriptingArrayElement<ScriptContactPoint2D>(contacts, i) = {view.points[i], view.normal, collider, own};
    SetManagedObjectField(collision, classes.collision2D, "m_Rigidbody", ScriptingWrapperFor(view.rigidbody));
    SetManagedObjectField(collision, classes.collision2D, "m_Collider", collider);
    SetManagedObjectField(collision, classes.collision2D, "m_Contacts", contacts);
    // A field that cannot be found gives null and is skipped, leaving the rest of the object
    // filled in.
    if (Vector2f* velocity = ManagedFieldOf<Vector2f>(collision, classes.collision2D, "m_RelativeVelocity"))
        *velocity = view.relativeVelocity;
    if (bool* enabled = ManagedFieldOf<bool>(collision, classes.collision2D, "m_Enabled"))
        *enabled = view.enabled;
    return collision;
}
} // namespace physics2d_bindings

void RegisterPhysics2DBindings()
{
    using namespace physics2d_bindings;
    // The key includes the parameter list, with & marking by-reference arguments. Its order must
    // match both the managed declaration and the native function, where the hit comes last.
    ScriptingAddInternalCall("KyvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(KyvexEngine.Vector2&,KyvexEngine.Vector2&,"
                             "System.Single,System.Int32,System.Single,System.Single,KyvexEngine.RaycastHit2D&)",
                             SCRIPTING_BINDING(Physics2D_INTERNAL_CALL_Internal_Raycast));
    ScriptingAddInternalCall("KyvexEngine.Physics2D::INTERNAL_CALL_RaycastAll(KyvexEngine.Vector2&,KyvexEngine.Vector2&,"
                             "System.Single,System.Int32,System.Single,System.Single)",
                             SCRIPTING_BINDING(Physics2D_INTERNAL_CALL_RaycastAll));
    ScriptingAddInternalCall("KyvexEngine.Collider2D::get_attachedRigidbody", SCRIPTING_BINDING(Collider2D_get_attachedRigidbody));
    // This is no internal call: the 2D physics module reaches the function through its services
    // table, so the signature must match that pointer.
    GetPhysics2DScriptingServices().createCollision2D = &CollisionRecordToScriptCollision2D;
}
