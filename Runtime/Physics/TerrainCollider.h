#pragma once
// TerrainCollider (class 154): a terrain's physical surface, a height-field
// shape of its TerrainData's heightmap placed at the Transform's position
// without rotation, and optionally the trees' colliders: copies of the box,
// sphere and capsule colliders of each tree prototype's prefab at every
// tree instance, grouped into a square grid of static actors (about 64
// trees a cell) that follow the terrain's position. Every one of these
// shapes reports as this collider. Never a trigger.
//
// Ownership: the collider owns its height-field shape's static actor and
// its tree actors; the heightmap's collider list holds its node while it
// has a shape, so that a rebuilt heightmap re-creates it.
// Threading: main thread, never while the scene simulates.
#include <vector>

#include "Runtime/Objects/ListNode.h"
#include "Runtime/Physics/Collider.h"

class TerrainData;
namespace physics3d
{
class RigidStatic;
}

class TerrainCollider : public Collider
{
public:
    static constexpr int kClassID = 154;

    TerrainCollider(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Registers the "OnTerrainChanged" handler: flags 256 (the data goes) clean up.
    static void InitializeClass();

    void CleanupBeforeDestroy() override;
    bool SupportsIsTrigger() const override { return false; }
    // A true flag only warns: terrain colliders are never triggers.
    void SetIsTrigger(bool trigger) override;
    bool GetIsTrigger() const override { return false; }

    // Another terrain data is stored and built.
    void SetTerrainData(int terrainDataInstanceID);
    TerrainData* GetTerrainData() const;
    void SetEnableTreeColliders(bool enable) { m_EnableTreeColliders = enable; }
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    // The grid's cells: a static actor each, null where no tree fell.
    const std::vector<physics3d::RigidStatic*>& GetTreeActors() const { return m_TreeActors; }

    // Builds the height-field shape and, when enabled, the tree colliders;
    // nothing without terrain data, a heightfield, an active game object
    // or while disabled.
    void Create(const Rigidbody* ignored) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(unsigned changeMask) override;
    // Identity rotation at the Transform's position, on the height field's
    // static actor and every tree actor.
    void UpdateStaticActorPose() override;

    // Grid cells per side for a number of trees: about 64 trees a cell.
    static int TreeGridSide(size_t treeCount);
    // The cell of a normalised tree position, clamped into the grid.
    static int TreeGridCell(int side, float x, float z);

private:
    void CreateTreeColliders();
    void DestroyTreeColliders();
    void OnTerrainChanged(int flags);

    PPtr<TerrainData> m_TerrainData;
    bool m_EnableTreeColliders = true;
    ListNode<Object> m_HeightmapNode;
    std::vector<physics3d::RigidStatic*> m_TreeActors;
};
