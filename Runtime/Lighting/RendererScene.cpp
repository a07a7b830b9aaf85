/*
 * Holds nodes, boxes and visibility bytes in three parallel arrays indexed by scene handle, so an
 * append, move, swap or pop has to touch all three and tell the moved renderer its new handle.
 * Side lists of handles (dirty boxes, pending removals) may go stale when nodes move; the dirty
 * list is checked on use, the removal queue is rewritten on each move. A rebuild sorts the nodes
 * named by the occlusion data to the front, and GetStaticNodeCount then decides whether a removal
 * empties a slot or fills the hole. After a cull the callback marks what was seen, and the next
 * frame start turns those marks into history.
 */
#include "Runtime/Lighting/RendererScene.h"

#include <algorithm>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/SceneSettings.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
constexpr int kRendererClassID = 25; // the base class of every renderer component

RendererScene* gScene = nullptr;

void CreateRendererScene(void*)
{
    gScene = KYVEX_NEW(RendererScene, kMemRenderer)();
}

void DestroyRendererScene(void*)
{
    KYVEX_DELETE(gScene, kMemRenderer);
    gScene = nullptr;
}

// Dynamic initialisation of this constant performs the registration as a side effect, so creation
// and destruction of the scene are hooked up without a call from elsewhere.
const int gSceneRegistered = RegisterInitAndCleanupStatic(0, CreateRendererScene, DestroyRendererScene, 0, nullptr);

// The callback list takes a plain function, so the scene is reached through gScene. The
// constructor registers this before gScene is assigned, so no cull may run during construction.
void MarkSceneVisibleAfterCulling(IndexList* resultLists, const SceneNodeList* nodeLists)
{
    gScene->MarkVisibleAfterCulling(resultLists, nodeLists);
}

// The node of an occlusion object: its renderer's, when the object names a
// loaded renderer that is in the scene and not yet claimed by another object.
int FindOcclusionObjectNode(const dynamic_array<PPtr<Renderer>>& objects, int userID,
                            const dynamic_array<SceneNode>& nodes)
{
    // The unsigned cast lets one comparison reject both ends: a userID of -1 becomes 4294967295
    // and fails like one past the end.
    if (static_cast<uint32_t>(userID) >= objects.size())
        return -1;
    Object* object = FindLoadedObject(objects[static_cast<size_t>(userID)].GetInstanceID());
    if (object == nullptr || !object->IsDerivedFromClassID(kRendererClassID))
        return -1;
    BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(object);
    const int handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
    if (handle < 0 || static_cast<size_t>(handle) >= nodes.size())
        return -1;
    const SceneNode& node = nodes[static_cast<size_t>(handle)];
    // Comparing the pointer catches a handle that no longer belongs to this renderer. If two
    // objects name the same renderer, the first claims the node and the second gets -1, hence an
    // empty slot.
    return node.renderer == renderer && node.occlusionIndex == -1 ? handle : -1;
}
} // namespace

RendererScene::RendererScene()
{
    GlobalCallbacks::Get().afterCulling.Register(MarkSceneVisibleAfterCulling);
}

RendererScene::~RendererScene()
{
    ClearIntermediateRenderers();
    KYVEX_FREE(kMemCulling, m_GateStates);
    GlobalCallbacks::Get().afterCulling.Unregister(MarkSceneVisibleAfterCulling);
}

int RendererScene::AddRenderer(BaseRenderer& renderer)
{
    // Growing the arrays may move their storage while node pointers and result indices are in use
    // by a callback pass. The caller has to cope with -1.
    if (AreRemovalsDeferred())
        return -1;
    SceneNode node;
    node.renderer = &renderer;
    node.layer = static_cast<uint32_t>(renderer.GetLayer());
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    AppendNode(node, bounds);
    return GetNodeCount() - 1;
}

// The visibility byte starts at 0, so the first cull that sees the node sends BecameVisible.
void RendererScene::AppendNode(const SceneNode& node, const AABB& bounds)
{
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
}

BaseRenderer* RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        LogMessage("Invalid SceneHandle", 0, __FILE__, __LINE__, kLogModeError, 0);
        return nullptr;
    }
    SceneNode& node = GetNode(handle);
    BaseRenderer* renderer = node.renderer;
    if (AreRemovalsDeferred())
    {
        // The disabled byte keeps a second removal of the same node from queuing it twice. The
        // renderer pointer stays in the node, so the callback and bounds loops test disabled
        // before they call through it.
        if (!node.disabled)
            m_PendingRemovals.push_back(handle);
        node.disabled = 1;
        return renderer;
    }
    if (handle < GetStaticNodeCount())
    {
        // Static slots never move; this one stays empty until the next rebuild.
        node.renderer = nullptr;
        // A null renderer with a clear disabled byte is how ClearOcclusionData recognises an empty
        // slot. The occlusion index stays, since the slot still stands for its object.
        node.boundsDirty = 0;
        node.disabled = 0;
        m_Visibility[static_cast<size_t>(handle)] = 0;
        return renderer;
    }
    // With 10 nodes, removing handle 6 copies node 9 into slot 6 and then drops slot 9; removing
    // handle 9 just drops it.
    MoveLastNodeInto(handle);
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
    return renderer;
}

void RendererScene::MoveLastNodeInto(int handle)
{
    const int last = GetNodeCount() - 1;
    if (handle == last)
        return;
    const size_t to = static_cast<size_t>(handle), from = static_cast<size_t>(last);
    m_Nodes[to] = m_Nodes[from];
    m_Bounds[to] = m_Bounds[from];
    m_Visibility[to] = m_Visibility[from];
    // The entry for the old index stays in the dirty list. UpdateDirtyBounds skips it as out of
    // range, or by the clear byte of a node appended there since.
    if (m_Nodes[to].boundsDirty)
        m_DirtyList.push_back(handle);
    // A node waiting for its removal keeps its place in the queue.
    std::replace(m_PendingRemovals.begin(), m_PendingRemovals.end(), last, handle);
    TellHandle(handle);
}

// Dirty list entries are not rewritten here, so both nodes should have clean boxes; the rebuild
// runs UpdateDirtyBounds before it sorts.
void RendererScene::SwapNodes(int a, int b)
{
    const size_t i = static_cast<size_t>(a), j = static_cast<size_t>(b);
    std::swap(m_Nodes[i], m_Nodes[j]);
    std::swap(m_Bounds[i], m_Bounds[j]);
    std::swap(m_Visibility[i], m_Visibility[j]);
    for (int32_t& pending : m_PendingRemovals)
        pending = pending == a ? b : pending == b ? a : pending;
    TellHandle(a);
    TellHandle(b);
}

// Renderers whose node waits for removal have left the scene already.
void RendererScene::TellHandle(int handle)
{
    const SceneNode& node = GetNode(handle);
    if (node.renderer != nullptr && !node.disabled)
        node.renderer->SetSceneHandle(handle);
}

void RendererScene::SetDirtyAABB(int handle)
{
    SceneNode& node = GetNode(handle);
    if (node.boundsDirty)
        return;
    node.boundsDirty = 1;
    m_DirtyList.push_back(handle);
}

void RendererScene::SetCleanBoundingBox(int handle, const AABB& box)
{
    m_Bounds[static_cast<size_t>(handle)] = box;
    GetNode(handle).boundsDirty = 0; // a listed handle whose byte is clear is skipped
}

void RendererScene::UpdateDirtyBounds()
{
    for (int32_t handle : m_DirtyList)
    {
        // A listed handle can lie past the end when nodes were removed after it was listed. One
        // listed twice is recomputed once, as the first visit clears its byte.
        if (handle < 0 || handle >= GetNodeCount())
            continue;
        SceneNode& node = GetNode(handle);
        if (!node.boundsDirty)
            continue;
        node.boundsDirty = 0;
        if (node.renderer != nullptr && !node.disabled)
            node.renderer->GetWorldAABB(m_Bounds[static_cast<size_t>(handle)]);
    }
    m_DirtyList.clear();
}

// While a rebuild appends and swaps, m_StaticNodeCount is still 0, so all nodes count as dynamic
// until the order is complete.
int RendererScene::GetStaticNodeCount() const
{
    return m_OcclusionData != nullptr ? std::min(m_StaticNodeCount, GetNodeCount()) : 0;
}

// Each call with true needs its own call with false, or removals stay queued for good. A surplus
// false is ignored at zero.
void RendererScene::SetDeferRemovals(bool defer)
{
    if (defer)
        ++m_DeferRemovals;
    else if (m_DeferRemovals > 0)
        --m_DeferRemovals;
}

void RendererScene::ProcessPendingRemovals()
{
    if (AreRemovalsDeferred() || m_PendingRemovals.empty())
        return;
    dynamic_array<int32_t> pending;
    pending.swap(m_PendingRemovals);
    // Ascending removal would break the queue: with 8 nodes and handles 3 and 7 queued, removing 3
    // first moves node 7 into slot 3 and leaves 7 out of range. A duplicate would remove whichever
    // node had moved into the slot, hence the unique pass.
    std::sort(pending.begin(), pending.end());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    // From the highest handle down, so no removal moves a node still queued.
    for (size_t i = pending.size(); i-- > 0;)
        RemoveRenderer(pending[i]);
}

void RendererScene::SetPortalState(int gateIndex, bool open)
{
    if (IUmbra* umbra = GetIUmbra())
        umbra->SetPortalState(m_OcclusionData, m_GateStates, gateIndex, open);
}

void RendererScene::RequestRebuild()
{
    ClearOcclusionData();
    m_NeedsRebuild = 1;
}

void RendererScene::RebuildIfNeeded()
{
    if (!m_NeedsRebuild)
        return;
    // Cleared before the work, so a rebuild that finds no settings or no occlusion data is not
    // tried again until the next request.
    m_NeedsRebuild = 0;
    RebuildWithOcclusionData();
}

void RendererScene::ClearOcclusionData()
{
    // Has to precede the slot loop below. With data still set, RemoveRenderer would treat the slot
    // as static and merely empty it again, and the loop would never advance.
    m_OcclusionData = nullptr;
    m_StaticNodeCount = 0;
    KYVEX_FREE(kMemCulling, m_GateStates);
    m_GateStates = nullptr;
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    // The empty static slots go; a removal brings another node to the same
    // index, which is examined again (while deferred, the slot waits).
    for (int i = 0; i < GetNodeCount();)
    {
        const SceneNode& node = GetNode(i);
        if (node.renderer == nullptr && !node.disabled)
        {
            RemoveRenderer(i);
            if (!AreRemovalsDeferred())
                continue;
        }
        ++i;
    }
}

void RendererScene::RebuildWithOcclusionData()
{
    SceneSettings* settings = GetSceneSettings();
    if (settings == nullptr)
        return;
    // Queued removals go first so that no disabled node takes part in the sorting, and boxes are
    // refreshed while the dirty handles still match their nodes.
    ProcessPendingRemovals();
    UpdateDirtyBounds();
    ClearOcclusionData();
    IUmbra* umbra = GetIUmbra();
    const Umbra::Tome* tome = settings->GetUmbraTome();
    if (tome == nullptr || umbra == nullptr)
        return;
    m_OcclusionData = tome;
    const int objectCount = std::max(umbra->GetObjectCount(tome), 0);
    const dynamic_array<PPtr<Renderer>>& objects = settings->GetPVSObjectsArray();
    for (int i = 0; i < objectCount; ++i)
    {
        int handle = FindOcclusionObjectNode(objects, umbra->GetObjectUserID(tome, i), m_Nodes);
        if (handle == -1)
        {
            // An empty slot keeps node order and occlusion order aligned.
            AppendNode(SceneNode(), AABB::zero);
            handle = GetNodeCount() - 1;
        }
        // Each object ends up with exactly one node, claimed or empty, so the indices 0 to
        // objectCount - 1 each occur once. The sort below relies on that: a duplicate index would
        // make it swap forever.
        GetNode(handle).occlusionIndex = i;
    }
    // Each swap puts one node into its final slot. Indices [1, -1, 0] become [-1, 1, 0] at i = 0,
    // and [0, 1, -1] at i = 2; unclaimed nodes drift behind the static ones.
    for (int i = 0; i < GetNodeCount(); ++i)
        for (int p = GetNode(i).occlusionIndex; p != -1 && p != i; p = GetNode(i).occlusionIndex)
            SwapNodes(i, p);
    m_StaticNodeCount = objectCount;
    m_GateStates = umbra->CreateGateStates();
}

void RendererScene::BeginFrameVisibility()
{
    // Handlers may remove renderers (theirs or others'): the nodes stay in
    // place until every handler has run.
    SetDeferRemovals(true);
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        const SceneNode& node = GetNode(i);
        // Equality with 2 also demands that the this-frame bit is clear. The bytes have not been
        // shifted yet, so the bits still describe the two frames before this one.
        if (m_Visibility[static_cast<size_t>(i)] == kVisibleLastFrame && node.renderer != nullptr && !node.disabled)
            node.renderer->BecameInvisible();
    }
    SetDeferRemovals(false);
    // A byte of 5 (seen and told) becomes 2, and so does 3; a byte of 2 becomes 0. Masking first
    // drops the told bit, so the renderer can be told again later.
    for (uint8_t& visibility : m_Visibility)
        visibility = static_cast<uint8_t>((visibility & kVisibleThisFrame) << 1);
    ProcessPendingRemovals();
}

void RendererScene::SetVisibleThisFrame(const IndexList& list, int offset, int limit)
{
    for (int32_t k = 0; k < list.size; ++k)
    {
        // List indices count from the start of their own node list: with 4 static nodes, dynamic
        // entry 2 is handle 6.
        const int handle = list.indices[k] + offset;
        if (handle >= offset && handle < limit)
            m_Visibility[static_cast<size_t>(handle)] |= kVisibleThisFrame;
    }
}

void RendererScene::SendBecameVisible(const IndexList& list, int offset, int limit)
{
    for (int32_t k = 0; k < list.size; ++k)
    {
        const int handle = list.indices[k] + offset;
        if (handle < offset || handle >= std::min(limit, GetNodeCount()))
            continue;
        uint8_t& visibility = m_Visibility[static_cast<size_t>(handle)];
        const SceneNode& node = GetNode(handle);
        // Only the value 1 passes: 3 was already in view last frame, and 5 was told by an earlier
        // cull of this frame.
        if (visibility != kVisibleThisFrame || node.renderer == nullptr || node.disabled)
            continue;
        visibility |= kBecameVisibleSent; // before the call: a nested cull must not send it again
        node.renderer->BecameVisible();
    }
}

void RendererScene::MarkVisibleAfterCulling(const IndexList* resultLists, const SceneNodeList* nodeLists)
{
    const int staticCount = GetStaticNodeCount();
    // Lists that point at other arrays are ignored, since their indices mean nothing here. Without
    // static nodes both pointers are equal, and the limit of 0 keeps list 0 from marking anything.
    const bool ownStatic = nodeLists[kStaticRenderers].nodes == GetNodes();
    const bool ownDynamic = nodeLists[kDynamicRenderers].nodes == GetDynamicNodes();
    if (ownStatic)
        SetVisibleThisFrame(resultLists[kStaticRenderers], 0, staticCount);
    if (ownDynamic)
        SetVisibleThisFrame(resultLists[kDynamicRenderers], staticCount, GetNodeCount());
    // Both lists are marked before the first handler runs, so a handler sees the whole result of
    // the cull.
    SetDeferRemovals(true);
    if (ownStatic)
        SendBecameVisible(resultLists[kStaticRenderers], 0, staticCount);
    if (ownDynamic)
        SendBecameVisible(resultLists[kDynamicRenderers], staticCount, GetNodeCount());
    // The queue is left for a later ProcessPendingRemovals, because the result lists still hold
    // indices that a removal would shift.
    SetDeferRemovals(false);
}

RendererScene& GetRendererScene()
{
    // Valid only between CreateRendererScene and DestroyRendererScene; there is no null check.
    return *gScene;
}
