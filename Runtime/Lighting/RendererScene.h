#pragma once
// RendererScene: the single registry of everything a camera can cull: one
// scene node and one world box per renderer that is active in the scene,
// addressed by its scene handle (the node's index). Renderers add and
// remove themselves and keep their node current; cameras hand the node and
// bounds arrays to scene culling. With precomputed occlusion data the first
// N nodes are the data's N objects in its order (static nodes: their slots
// never move, a removed one stays empty until the next rebuild); all other
// nodes follow (dynamic nodes: a removal moves the last node into the hole).
//
// The scene also keeps, per node, a visibility byte (bit 0: seen by a cull
// this frame; bit 1: seen last frame; bit 2: told it became visible this
// frame) from which renderers get BecameVisible once per frame they come
// into view and BecameInvisible at the start of the frame after one whole
// unseen frame; the scene-wide one-frame renderers; and the portal gate
// states of the occlusion data.
//
// While removals are deferred (a counter: the camera defers them while
// visibility and will-render callbacks run, and anything may nest), a
// removal only marks its node disabled (culling and callbacks skip it) and
// queues the handle, and additions are refused; ProcessPendingRemovals
// applies the queue from the highest handle down, after each camera render.
//
// Per frame: BeginFrameVisibility at the start; RebuildIfNeeded before and
// ProcessPendingRemovals after each camera; MarkVisibleAfterCulling after
// each cull (from the after-culling callback list); ClearIntermediateRenderers
// at the end.
//
// Threading: main thread only; culling jobs read the node and bounds arrays,
// which do not change while they run. Ownership: the scene does not own its
// renderers; it owns the scene-wide one-frame renderers and the gate states.
// One scene exists from the start-up initialisers to the clean-ups.
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Lighting/IntermediateRenderers.h"
#include "Runtime/Lighting/SceneNode.h"

namespace Umbra
{
class Tome;
}
struct IndexList;
struct SceneNodeList;

class alignas(16) RendererScene
{
public:
    // Visibility byte bits.
    enum : uint8_t
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleSent = 4,
    };

    RendererScene();  // registers MarkVisibleAfterCulling in the after-culling list
    ~RendererScene(); // clears the one-frame renderers and the occlusion data, unregisters
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new node's handle, or -1 while removals are deferred.
    int AddRenderer(BaseRenderer& renderer);
    // The removed node's renderer; null and "Invalid SceneHandle" for a
    // handle outside the scene.
    BaseRenderer* RemoveRenderer(int handle);
    // Recomputes the box of each listed node whose boundsDirty is set.
    void UpdateDirtyBounds();
    // Lists a node whose renderer's bounds changed (once).
    void SetDirtyAABB(int handle);
    // Stores fresh bounds for a node and clears its dirty byte.
    void SetCleanBoundingBox(int handle, const AABB& box);

    int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
    // The occlusion data's object count, 0 without occlusion data.
    int GetStaticNodeCount() const;
    int GetDynamicNodeCount() const { return GetNodeCount() - GetStaticNodeCount(); }
    SceneNode& GetNode(int handle) { return m_Nodes[static_cast<size_t>(handle)]; }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + GetStaticNodeCount(); }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + GetStaticNodeCount(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }
    const dynamic_array<int32_t>& GetDirtyList() const { return m_DirtyList; }
    const dynamic_array<int32_t>& GetPendingRemovals() const { return m_PendingRemovals; }

    void SetDeferRemovals(bool defer);
    bool AreRemovalsDeferred() const { return m_DeferRemovals > 0; }
    // Applies the removals queued while deferred, highest handle first
    // (nothing while removals are still deferred).
    void ProcessPendingRemovals();

    // Occlusion data: the scene settings' tome and the portal gate states.
    const Umbra::Tome* GetOcclusionData() const { return m_OcclusionData; }
    const uint32_t* GetGateStates() const { return m_GateStates; }
    void SetPortalState(int gateIndex, bool open);
    // Drops the occlusion data and its empty static slots; the node order
    // is rebuilt before the next camera culls.
    void RequestRebuild();
    void RebuildIfNeeded();
    void ClearOcclusionData();

    // BecameInvisible for the nodes seen the frame before last and not in
    // the last one; then this frame's bits become last frame's.
    void BeginFrameVisibility();
    // Marks the nodes of result lists 0 and 1 (when they are this scene's)
    // seen, then BecameVisible for those not seen last frame nor told yet.
    void MarkVisibleAfterCulling(const IndexList* resultLists, const SceneNodeList* nodeLists);

    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

private:
    void RebuildWithOcclusionData();
    void AppendNode(const SceneNode& node, const AABB& bounds);
    void SwapNodes(int a, int b);
    void MoveLastNodeInto(int handle);
    void TellHandle(int handle);
    void SetVisibleThisFrame(const IndexList& list, int offset, int limit);
    void SendBecameVisible(const IndexList& list, int offset, int limit);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int32_t> m_DirtyList;
    uint32_t* m_GateStates = nullptr; // kMemCulling; null without portals
    const Umbra::Tome* m_OcclusionData = nullptr;
    int32_t m_StaticNodeCount = 0; // the occlusion data's object count
    int32_t m_DeferRemovals = 0;
    uint8_t m_NeedsRebuild = 0;
};

RendererScene& GetRendererScene();
