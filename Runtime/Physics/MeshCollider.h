#pragma once
// MeshCollider (class 64): a collision shape made of a Mesh, as a convex
// hull of its vertices or as its triangles (concave; only on static
// colliders and kinematic bodies, never as a trigger). The collider uses
// the mesh's shared kit mesh under the Transform's scale when it can, and
// bakes a kit mesh of its own, with the scale in its vertices, when the
// world scale skews or mirrors (or the mesh changed since its shared kit
// meshes were built). A refused concave configuration leaves the collider
// without shape and logs why at the next fixed step.
//
// Ownership: a kit mesh baked for this collider belongs to it and goes with
// its shape; a shared one belongs to the Mesh. The collider is in the
// mesh's user list while its shape was built from it, so a mesh about to
// go takes the shape with it ("OnDidModifyMeshDelete").
// Threading: main thread, never while the scene simulates.
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

class Mesh;
namespace physics3d
{
class SharedKitMesh;
}

class MeshCollider : public Collider
{
public:
    static constexpr int kClassID = 64;

    MeshCollider(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Registers the mesh-deletion handler.
    static void InitializeClass();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    // Takes the game object's MeshFilter mesh when none is set; concave.
    void ResetToDefaults() override;

    // A mesh other than the applied one is stored and, when active and
    // enabled, built.
    void SetSharedMesh(int meshInstanceID);
    int GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    // Refused (logged) when it would make a concave trigger.
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetIsTrigger(bool trigger) override;
    // Whether the shape's kit mesh is the mesh's shared one.
    bool UsesSharedKitMesh() const { return m_SharedKitMesh; }

    void Create(const Rigidbody* ignored) override;
    // A re-bake that gives no kit mesh (a zero scale axis) keeps the shape's
    // geometry and logs a warning.
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(unsigned changeMask) override;

private:
    // The kit mesh for the current mesh and world scale, and the mesh scale
    // to put on it; null without a usable mesh or with a zero scale axis.
    physics3d::SharedKitMesh* GetKitMesh(Vector3f& scale);
    physics3d::Geometry MakeGeometry(physics3d::SharedKitMesh& kitMesh, const Vector3f& scale) const;
    physics3d::SharedKitMesh* ShapeKitMesh() const;
    void ReleaseOwnKitMesh(physics3d::SharedKitMesh* kitMesh, bool shared) const;
    void Defer(const char* message);
    void CreateIfActiveAndEnabled();

    bool m_Convex = false;
    bool m_SharedKitMesh = false;
    PPtr<Mesh> m_Mesh;
    int m_AppliedMesh = 0;  // instance ID the current shape was built from
    ListNode<Object> m_MeshUserNode;
    DeferredColliderMessage m_DeferredMessage;
};
