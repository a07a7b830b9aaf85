/*
 * Builds, rescales and removes the physics shape that stands for a Mesh. Create asks GetKitMesh
 * for a kit mesh and a scale, wraps them with MakeGeometry and passes the result to
 * FinalizeCreate; Cleanup undoes this, and ScaleChanged swaps the geometry of a live shape.
 * GetKitMesh records in m_SharedKitMesh whether the kit mesh was borrowed or baked, and releasing
 * relies on that flag. Code that calls GetKitMesh while a shape exists must therefore save the old
 * flag first.
 */
#include "Runtime/Physics/MeshCollider.h"

#include <cmath>

#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"

namespace meshcollider
{
constexpr float kSkewLimit = 0.01f;

const char* const kConcaveTriggerError = "Triggers on concave MeshColliders are not supported";
const char* const kConcaveDynamicMessage =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Kyvex 5.\n"
    "If you want to use a non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";
const char* const kConcaveTriggerMessage =
    "Non-convex MeshCollider cannot be used as a trigger in Kyvex 5.\n"
    "If you want to use this mesh as a trigger you have to make the MeshCollider convex.";

// Whether the scale must go into the vertices: a non-uniform scale that
// skews or mirrors.
bool MustBake(const Matrix4x4f& scale, int transformType)
{
    // A scale of (2, 1, 1) with no skew is left to the geometry's scale. A diagonal of -1, or an
    // off-diagonal value of 0.02, forces a bake.
    if (!(transformType & kTransformTypeNonUniformScale))
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const float value = scale.Get(row, column);
            if (row == column ? value < 0.0f : std::fabs(value) > kSkewLimit)
                return true;
        }
    return false;
}

bool HasZeroAxis(const Matrix4x4f& scale)
{
    // The negated comparison also catches NaN, which compares false with everything; the isfinite
    // test adds infinities.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(scale.Get(axis, axis)) > 0.0f) || !std::isfinite(scale.Get(axis, axis)))
            return true;
    return false;
}
} // namespace meshcollider

MeshCollider::MeshCollider(MemLabelIdentifier label, int mode) : Collider(label, mode), m_MeshUserNode(this)
{
    m_DeferredMessage.collider = this;
}

void MeshCollider::RegisterClass()
{
    RegisterClassAfterBase<MeshCollider, Collider>("MeshCollider", false);
}

void MeshCollider::InitializeClass()
{
    // The handler drops the shape but leaves m_Mesh as it is.
    RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete,
                            [](Object* receiver, int, MessageData&) { static_cast<MeshCollider*>(receiver)->Cleanup(); },
                            kOnDidModifyMeshDelete.parameterType);
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    // Alignment follows the bool, so the stored layout depends on this order of fields.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(MeshCollider)

void MeshCollider::CleanupBeforeDestroy()
{
    // Both nodes sit in lists outside this object, so they are unlinked before it goes.
    m_MeshUserNode.RemoveFromList();
    m_DeferredMessage.node.RemoveFromList();
    Collider::CleanupBeforeDestroy();
}

void MeshCollider::CreateIfActiveAndEnabled()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    // Create removes an existing shape first, so this serves both a first build and a rebuild.
    if (gameObject && gameObject->IsActive() && GetEnabled())
        Create(nullptr);
}

void MeshCollider::AwakeAfterLoad(int mode)
{
    // Loading can change m_Convex under a live shape. The shape's own geometry type tells what was
    // really built, and a mismatch triggers a rebuild.
    if (m_Shape && m_Convex != (m_Shape->getGeometry().type == physics3d::kGeometryConvexMesh))
        SetConvex(m_Convex);
    // Rebuilds only if the mesh reference changed as well: a rebuild by SetConvex has already
    // updated m_AppliedMesh, and SetSharedMesh then returns at once.
    if (m_Shape)
        SetSharedMesh(m_Mesh.GetInstanceID());
    Collider::AwakeAfterLoad(mode);
}

void MeshCollider::ResetToDefaults()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* filter = gameObject ? static_cast<MeshFilter*>(gameObject->QueryComponentExact(MeshFilter::kClassID)) : nullptr;
    // With no mesh set, the last test means the filter must have a non-zero mesh ID.
    if (filter && m_Mesh.GetInstanceID() == 0 && filter->GetSharedMeshID() != m_Mesh.GetInstanceID())
    {
        m_Mesh = PPtr<Mesh>::FromInstanceID(filter->GetSharedMeshID());
        CreateIfActiveAndEnabled();
    }
    m_Convex = false;
}

void MeshCollider::SetSharedMesh(int meshInstanceID)
{
    // Compared with m_AppliedMesh rather than m_Mesh, because after a load m_Mesh already holds
    // the new ID while the shape still comes from the old one.
    if (meshInstanceID == m_AppliedMesh)
        return;
    m_Mesh = PPtr<Mesh>::FromInstanceID(meshInstanceID);
    CreateIfActiveAndEnabled();
}

void MeshCollider::SetConvex(bool convex)
{
    // SetConvex and SetIsTrigger guard the same rule from both sides: turn convex on before making
    // a trigger, and the trigger off before going concave.
    if (!convex && GetIsTrigger())
        return ObjectLogError(meshcollider::kConcaveTriggerError, GetInstanceID());
    m_Convex = convex;
    CreateIfActiveAndEnabled();
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
        return ObjectLogError(meshcollider::kConcaveTriggerError, GetInstanceID());
    Collider::SetIsTrigger(trigger);
}

physics3d::SharedKitMesh* MeshCollider::GetKitMesh(Vector3f& scale)
{
    Mesh* mesh = m_Mesh;
    // An empty mesh counts as no mesh, so nothing is baked from it.
    if (!mesh || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return nullptr;
    Matrix4x4f worldScale;
    const int transformType = GetTransform().GetWorldScaleMatrix(worldScale);
    if (meshcollider::HasZeroAxis(worldScale))
        return nullptr;
    // A dirty cache means the shared kit meshes no longer match the mesh data, so a private one is
    // baked even under a plain scale.
    if (meshcollider::MustBake(worldScale, transformType) || mesh->GetCollisionCache().dirty)
    {
        m_SharedKitMesh = false;
        // The bake receives the world matrix and puts the scale into the vertices; any other value
        // here would apply it twice.
        scale = Vector3f::one;
        IPhysics* physics = GetIPhysics();
        return physics ? FromKitHandle(physics->CreateKitMeshFromMesh(*mesh, m_Convex, &worldScale, transformType))
                       : nullptr;
    }
    m_SharedKitMesh = true;
    // Without skew the diagonal is the whole scale, for example (2, 1, 3), and many colliders can
    // use one kit mesh under different scales.
    scale = Vector3f(worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2));
    return FromKitHandle(m_Convex ? mesh->GetConvexCollisionMesh() : mesh->GetTriangleCollisionMesh());
}

physics3d::Geometry MeshCollider::MakeGeometry(physics3d::SharedKitMesh& kitMesh, const Vector3f& scale) const
{
    // The casts are unchecked, so m_Convex must not change between GetKitMesh and this call.
    if (m_Convex)
        return physics3d::Geometry::Convex(static_cast<physics3d::ConvexMesh*>(&kitMesh), ToKit(scale));
    return physics3d::Geometry::Triangles(static_cast<physics3d::TriangleMesh*>(&kitMesh), ToKit(scale));
}

physics3d::SharedKitMesh* MeshCollider::ShapeKitMesh() const
{
    // Asks the shape and not m_Convex, since SetConvex changes the flag before Create cleans up
    // the old shape.
    const physics3d::Geometry& geometry = m_Shape->getGeometry();
    if (geometry.type == physics3d::kGeometryConvexMesh)
        return geometry.convexMesh;
    return geometry.triangleMesh;
}

void MeshCollider::ReleaseOwnKitMesh(physics3d::SharedKitMesh* kitMesh, bool shared) const
{
    // `shared` is a parameter because ScaleChanged releases the previous mesh after
    // m_SharedKitMesh already describes the new one.
    if (kitMesh && !shared)
        kitMesh->release();
}

void MeshCollider::Defer(const char* message)
{
    // Unlinking first allows repeated calls, so a collider has at most one pending message.
    m_DeferredMessage.node.RemoveFromList();
    m_DeferredMessage.message = message;
    Mesh* mesh = m_Mesh;
    // The text is built now, while the mesh can still be resolved, since the message is logged
    // later.
    m_DeferredMessage.detail = mesh ? FormatMeshAssetPath(*mesh) + " Mesh name \"" + mesh->GetName() + "\"" : "";
    if (PhysicsManager::Exists())
        GetPhysicsManager().LinkDeferredColliderMessage(m_DeferredMessage);
}

void MeshCollider::Create(const Rigidbody* ignored)
{
    // Must come before GetKitMesh, which overwrites the m_SharedKitMesh value that Cleanup needs
    // to release the old mesh correctly.
    if (m_Shape)
        Cleanup();
    // Set before GetKitMesh can fail, so it names the mesh last tried even when no shape results.
    m_AppliedMesh = m_Mesh.GetInstanceID();
    Vector3f scale;
    physics3d::SharedKitMesh* kitMesh = GetKitMesh(scale);
    if (!kitMesh)
        return;
    m_Mesh->AddObjectUserFirst(m_MeshUserNode);
    // A message from an earlier refusal is withdrawn; Defer links a new one below if the setup is
    // still refused.
    m_DeferredMessage.node.RemoveFromList();
    if (m_Convex)
        FinalizeCreate(MakeGeometry(*kitMesh, scale), ignored);
    else
    {
        // Only concave meshes need these checks. When both refusals apply, the Rigidbody message
        // wins.
        const Rigidbody* body = FindNewAttachedRigidbody(ignored);
        if (body && !body->GetIsKinematic())
            Defer(meshcollider::kConcaveDynamicMessage);
        else if (GetIsTrigger())
            Defer(meshcollider::kConcaveTriggerMessage);
        else
            FinalizeCreate(MakeGeometry(*kitMesh, scale), ignored);
    }
    // A kit mesh baked for a shape that was not made has no other holder.
    if (!m_Shape)
        ReleaseOwnKitMesh(kitMesh, m_SharedKitMesh);
}

void MeshCollider::ScaleChanged()
{
    if (!m_Shape)
        return;
    physics3d::SharedKitMesh* previous = ShapeKitMesh();
    const bool previousShared = m_SharedKitMesh;
    Vector3f scale;
    physics3d::SharedKitMesh* kitMesh = GetKitMesh(scale);
    if (!kitMesh)
    {
        ObjectLog(kObjectLogScriptWarning,
                  "Setting scale failed, ignoring request. Please check all scaling axes are non-zero.", GetInstanceID());
        // GetKitMesh may have changed the flag before failing. The old geometry stays, so its flag
        // must be restored or a later Cleanup would release wrongly.
        m_SharedKitMesh = previousShared;
        return;
    }
    // The shape takes its own reference on the new mesh and drops the old one's.
    m_Shape->setGeometry(MakeGeometry(*kitMesh, scale));
    // Released only once the shape has moved to the new geometry; a shared previous mesh is left
    // to its Mesh.
    ReleaseOwnKitMesh(previous, previousShared);
}

void MeshCollider::Cleanup()
{
    m_MeshUserNode.RemoveFromList();
    m_DeferredMessage.node.RemoveFromList();
    if (!m_Shape)
        return;
    // Fetched before the base Cleanup, after which the shape can no longer be asked for it.
    physics3d::SharedKitMesh* kitMesh = ShapeKitMesh();
    Collider::Cleanup();
    ReleaseOwnKitMesh(kitMesh, m_SharedKitMesh);
}

void MeshCollider::TransformChanged(unsigned changeMask)
{
    Collider::TransformChanged(changeMask);
    // A scale axis that was zero when Create last ran may now be usable, so a missing shape is
    // tried again.
    if (!m_Shape)
        return CreateIfActiveAndEnabled();
    // The geometry takes the new scale before the shape is placed.
    if (changeMask & kScaleChanged)
        ScaleChanged();
    PlaceShape(changeMask, kScaleChanged);
}
