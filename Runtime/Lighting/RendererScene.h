#pragma once
// RendererScene: the array of scene nodes that culling walks, one per
// renderer that is enabled and active, with the parallel world bounds and
// the list of nodes whose bounds must be recomputed before culling.
// Renderers enter and leave it through their update pass; while the scene
// is locked (culling reads it) additions are refused and removals wait
// until the lock is released.
//
// Threading: main thread; culling jobs read the arrays while the scene is
// locked. Ownership: the scene does not own its renderers.
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Lighting/SceneNode.h"

class RendererScene
{
public:
    // The new node's handle, or -1 while the scene is locked.
    int AddRenderer(BaseRenderer& renderer);
    // Moves the last node into the freed place and tells its renderer.
    void RemoveRenderer(int handle);
    // Recomputes the listed dirty nodes' bounds.
    void UpdateDirtyBounds();
    // Lists a node whose renderer's bounds changed (once).
    void SetDirtyAABB(int handle);
    // Stores fresh bounds for a node and takes it off the dirty list, so the
    // mark and the list never disagree.
    void SetCleanBoundingBox(int handle, const AABB& box);

    void SetLocked(bool locked);
    bool IsLocked() const { return m_Locked; }

    int GetRendererCount() const { return static_cast<int>(m_Nodes.size()); }
    SceneNode& GetNode(int handle) { return m_Nodes[static_cast<size_t>(handle)]; }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_Bounds.data(); }
    void SetBoundingBox(int handle, const AABB& box) { m_Bounds[static_cast<size_t>(handle)] = box; }
    const std::vector<int>& GetDirtyBounds() const { return m_DirtyBounds; }

private:
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<int> m_DirtyBounds;
    std::vector<int> m_PendingRemovals;
    bool m_Locked = false;
};

RendererScene& GetRendererScene();
