/*
 * Keeps a drawing component and its node in the renderer scene in step. Changes that make a
 * renderer eligible to draw queue it on gUpdateList; UpdateAllRenderers later walks that list, and
 * UpdateRenderer adds the renderer to the scene and refreshes its node, or takes it out. Adding
 * waits for that pass, while removal through SetVisible, Deactivate or UpdateRenderer takes effect
 * at once. m_SceneHandle links the two sides: -1 means no node, so code here tests it before it
 * touches one. Bounds and transform changes only set dirty flags, which UpdateTransformInfo uses
 * to decide what to recompute.
 */
#include "Runtime/Renderers/Renderer.h"

#include <algorithm>

#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Queued renderers, and those queued while the queue was being walked.
List<Renderer> gUpdateList;
List<Renderer> gPendingList;
PPtr<Transform> gIdentityTransform; // by ID: it may be destroyed with every object

constexpr UInt32 kLightmapMetaFlags = 0x800001;
constexpr UInt32 kLightmapVectorMetaFlags = 0x800001 | 0x200000;
constexpr unsigned kWillRenderObjectMessageBit = 1u << 4;

// Turns the stored layer ID into the value used for sorting. Without a tag manager the result is
// 0.
int SortingLayerValue(int layerID)
{
    auto* tags = static_cast<TagManager*>(GetManagerContext().GetManager(kTagManagerSlot));
    return tags != nullptr ? tags->SortingLayerIDToValue(static_cast<uint32_t>(layerID)) : 0;
}

void SendRendererMessage(Renderer& renderer, const MessageIdentifier& message)
{
    MessageData data;
    renderer.SendMessage(message, data);
}

void OnTransformChanged(Object* receiver, int, MessageData&) { static_cast<Renderer*>(receiver)->TransformChanged(); }
void OnLayersChanged(Object* receiver, int, MessageData&) { static_cast<Renderer*>(receiver)->LayerChanged(); }
} // namespace

Renderer::Renderer(uint8_t rendererType, MemLabelIdentifier label, int mode)
    : Kyvex::Component(label, mode), BaseRenderer(rendererType), m_DirtyListNode(this)
{
    m_LightProbeUsage = 1;
    m_ReflectionProbeUsage = 1;
}

// Unlinks the node from whichever list holds it, so that no list keeps a pointer to a destroyed
// renderer.
Renderer::~Renderer() { m_DirtyListNode.RemoveFromList(); }

void Renderer::RegisterClass()
{
    RegisterClassAfterBase<Renderer, Kyvex::Component>("Renderer", true);
}

void Renderer::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTransformChanged, OnTransformChanged, kMessageParameterInt);
    RegisterMessageCallback(kClassID, kOnLayersChanged, OnLayersChanged, 0);
    RegisterRendererAnimationBindings();
}

// Hidden and kept out of saving (hide flags 61); made when first needed so
// that scenes without orphaned static batches do not carry it.
static Transform* IdentityTransform()
{
    // Resolve gives null both before the first use and after the holder has been destroyed, so in
    // either case a new holder is made and its ID replaces the old one.
    if (Transform* transform = gIdentityTransform.Resolve())
        return transform;
    Kyvex::GameObject& holder = CreateGameObjectWithHideFlags("", true, 61, "Transform", nullptr);
    gIdentityTransform.SetInstanceID(holder.QueryTransform()->GetInstanceID());
    return gIdentityTransform.Resolve();
}

void Renderer::CleanupClass()
{
    gIdentityTransform.SetInstanceID(0);
    CleanupRendererAnimationBindings();
}

// For a transfer that works by position, the order of these calls and of the Align calls is the
// data layout, so a field moved or inserted here changes how stored data is read.
template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Align();
    transfer.Transfer(m_LightmapIndex[kStaticLightmap], "m_LightmapIndex", kLightmapMetaFlags);
    transfer.Transfer(m_LightmapIndex[kDynamicLightmap], "m_LightmapIndexDynamic", kLightmapMetaFlags);
    transfer.Transfer(m_LightmapST[kStaticLightmap], "m_LightmapTilingOffset", kLightmapVectorMetaFlags);
    transfer.Transfer(m_LightmapST[kDynamicLightmap], "m_LightmapTilingOffsetDynamic", kLightmapVectorMetaFlags);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    // The usage is stored as a bool: only usage 1 becomes true, and reading gives back 1 or 0.
    bool useLightProbes = m_LightProbeUsage == 1;
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        m_LightProbeUsage = useLightProbes ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    // m_ProbeAnchor is a plain instance ID. It passes through a PPtr so that the transfer treats
    // it as an object reference, and is copied back because a read or a remap may have changed it.
    PPtr<Transform> anchor = PPtr<Transform>::FromInstanceID(m_ProbeAnchor);
    transfer.Transfer(anchor, "m_ProbeAnchor");
    m_ProbeAnchor = anchor.GetInstanceID();
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Renderer)

void Renderer::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    if (!(mode & 1))
        SetVisible(m_Visible);
    // 0xD covers bits 0, 2 and 3. With any of them set, the layer value is looked up again from
    // the stored ID; mode 2 alone keeps the present value.
    if (mode & 0xD)
        m_SortingLayer = static_cast<int16_t>(SortingLayerValue(m_SortingLayerID));
    // Queues on activity alone, so a disabled renderer may be queued too; UpdateRenderer asks
    // ShouldBeInScene again and keeps it out of the scene.
    SetQueuedForUpdate(GetGameObject() != nullptr && GetGameObject()->IsActive());
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Kyvex::Component::CheckConsistency();
    SyncSubsetIndices();
}

void Renderer::ResetUsingContext()
{
    Kyvex::Component::ResetUsingContext();
    SetMaterialCount(1);
}

void Renderer::CleanupBeforeDestroy()
{
    // The LOD group caches pointers to its renderers, so it must drop this one while the object is
    // still whole.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(*this);
    m_LODGroup = nullptr;
    SetQueuedForUpdate(false);
    Kyvex::Component::CleanupBeforeDestroy();
}

void Renderer::SupportedMessagesDidChange(unsigned mask)
{
    // Updates a node that already exists when the set of handled messages changes; UpdateSceneNode
    // works out the same flag for nodes refreshed by the update pass.
    if (m_SceneHandle != -1)
        GetRendererScene().GetNode(m_SceneHandle).willRender = (mask & kWillRenderObjectMessageBit) ? 1 : 0;
}

void Renderer::Deactivate(int mode)
{
    // Removal comes first because it may send the became-invisible message. If a handler queues
    // the renderer again, the next line undoes that.
    RemoveFromScene();
    SetQueuedForUpdate(false);
}

void Renderer::BecameVisible()
{
    // The flag changes before anyone is told, so handlers see the new state. The event precedes
    // the script message here, while BecameInvisible sends them in the opposite order.
    m_IsVisibleInScene = true;
    InvokeEvent(kObjectEventBecameVisible);
    SendRendererMessage(*this, kOnBecameVisible);
}

void Renderer::BecameInvisible()
{
    m_IsVisibleInScene = false;
    SendRendererMessage(*this, kOnBecameInvisible);
    InvokeEvent(kObjectEventBecameInvisible);
}

int Renderer::GetLayer() const
{
    return GetGameObject() != nullptr ? static_cast<int>(GetGameObject()->GetLayer()) : 0;
}

int Renderer::GetSubsetIndex(int index) const
{
    // An empty list means that each slot draws the sub-mesh of the same number. With {5, 6, 7},
    // slot 2 draws sub-mesh 7. A filled list is read without a range check, so index must lie
    // inside it.
    return m_SubsetIndices.empty() ? index : static_cast<int>(m_SubsetIndices[static_cast<size_t>(index)]);
}

void Renderer::UpdateTransformInfo()
{
    // The matrix is fetched only when the transform is dirty, and the previous one stays when
    // there is no transform. The world box is computed on each call, after both of its inputs, the
    // matrix and the local box, have been brought up to date.
    Transform* transform = GetTransformForRendering();
    if (m_TransformDirty && transform != nullptr)
        m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABBByMatrix(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

Transform* Renderer::GetTransformForRendering() const
{
    // A filled sub-mesh list marks a statically batched renderer. Its own transform is then
    // ignored in favour of the batch root's, or the identity when the root no longer resolves.
    if (m_SubsetIndices.empty())
        return GetGameObject() != nullptr ? static_cast<Transform*>(GetGameObject()->QueryTransform()) : nullptr;
    if (Transform* root = m_StaticBatchRoot.Resolve())
        return root;
    return IdentityTransform();
}

void Renderer::SetEnabled(bool enabled)
{
    // Passing the unchanged m_Visible back in makes SetVisible compare scene membership with the
    // new enabled state.
    m_Enabled = enabled;
    SetVisible(m_Visible);
}

bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && m_Visible && GetGameObject() != nullptr && GetGameObject()->IsActive();
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool wanted = ShouldBeInScene();
    // Nothing is done when membership already matches. A renderer that is queued but not yet added
    // may thus stay queued after being hidden; UpdateRenderer checks again and leaves it out.
    if ((m_SceneHandle != -1) == wanted)
        return;
    if (!wanted)
    {
        RemoveFromScene();
        SetQueuedForUpdate(false);
        InvokeEvent(kObjectEventBecameInvisible);
    }
    else if (!IsQueuedForUpdate())
        SetQueuedForUpdate(true);
}

void Renderer::SetQueuedForUpdate(bool queued)
{
    if (!queued)
    {
        // The node may be in the update list, the pending list or the list being walked; leaving
        // works the same way for each.
        m_DirtyListNode.RemoveFromList();
        return;
    }
    // The most recently queued renderer is handled first.
    ListNode<Renderer>* first = gUpdateList.front();
    // A node cannot be inserted before itself, so one already at the front stays where it is.
    if (first == &m_DirtyListNode)
        return;
    // In an empty list there is no first node, and the end marker serves as the insertion point.
    m_DirtyListNode.InsertBefore(first != nullptr ? *first : *gUpdateList.end());
}

void Renderer::UpdateAllRenderers(bool includePending)
{
    if (includePending)
        gUpdateList.splice_back(gPendingList);
    // The walk runs over a detached list, so that renderers queued by the
    // updates themselves land in the emptied update list and wait.
    List<Renderer> walking;
    walking.splice_back(gUpdateList);
    while (ListNode<Renderer>* node = walking.front())
    {
        // The node leaves the list before its update runs. This lets the loop end, and lets the
        // update queue the same renderer again without that being undone afterwards.
        node->RemoveFromList();
        node->GetData()->UpdateRenderer();
    }
    // Whatever was queued during the walk moves to the pending list. A renderer the scene refused,
    // for example, goes from the walked list to gUpdateList and then here, and returns only with a
    // call that passes includePending as true, or when something queues it again.
    gPendingList.splice_back(gUpdateList);
}

void Renderer::UpdateRenderer()
{
    if (ShouldBeInScene())
    {
        AddToScene();
        // Does nothing when the scene refused the renderer, because the handle is still -1.
        UpdateSceneNode();
    }
    else
        RemoveFromScene();
}

void Renderer::AddToScene()
{
    if (m_SceneHandle != -1)
        return;
    m_SceneHandle = GetRendererScene().AddRenderer(*this);
    // Refused while the scene defers removals: the next update tries again.
    if (m_SceneHandle == -1)
        SetQueuedForUpdate(true);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    // Visibility is noted before the node goes, and the handle is reset before BecameInvisible
    // runs, so a handler that calls back into this renderer finds it already outside the scene.
    const bool wasVisible = m_IsVisibleInScene;
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (wasVisible)
        BecameInvisible();
}

void Renderer::UpdateSceneNode()
{
    if (m_SceneHandle == -1)
        return;
    RendererScene& scene = GetRendererScene();
    AABB bounds;
    GetWorldAABB(bounds);
    scene.SetCleanBoundingBox(m_SceneHandle, bounds);
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.willRender =
        GetGameObject() != nullptr && (GetGameObject()->GetSupportedMessages() & kWillRenderObjectMessageBit) ? 1 : 0;
    node.layer = static_cast<uint32_t>(GetLayer());
    // The LOD fields are cleared first, so a renderer that has left its group does not keep the
    // old group's index and mask.
    node.lodSetIndex = 0;
    node.lodGroupIndex = 0;
    node.lodMask = 0;
    if (m_LODGroup != nullptr)
    {
        int index = 0;
        uint32_t mask = 0;
        m_LODGroup->GetLODGroupIndexAndMask(this, index, mask);
        // The field is unsigned and 16 bits wide. Without the clamp an index of -1 would be stored
        // as 65535; with it, it becomes 0.
        node.lodGroupIndex = static_cast<uint16_t>(std::max(index, 0));
        node.lodMask = mask;
    }
}

void Renderer::SetSceneNodeLOD(uint16_t groupIndex, uint32_t mask)
{
    if (m_SceneHandle == -1)
        return;
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.lodSetIndex = 0;
    node.lodGroupIndex = groupIndex;
    node.lodMask = mask;
}

uint32_t Renderer::GetSceneNodeLODMask() const
{
    return m_SceneHandle == -1 ? 0 : GetRendererScene().GetNode(m_SceneHandle).lodMask;
}

void Renderer::SetDirty()
{
    // Makes the next UpdateTransformInfo recompute the local box, and tells the scene that the box
    // it holds is out of date.
    m_BoundsDirty = true;
    if (m_SceneHandle != -1)
        GetRendererScene().SetDirtyAABB(m_SceneHandle);
}

void Renderer::TransformChanged()
{
    m_TransformDirty = true;
    SetDirty();
}

void Renderer::LayerChanged()
{
    if (m_SceneHandle != -1)
        GetRendererScene().GetNode(m_SceneHandle).layer = static_cast<uint32_t>(GetLayer());
}

void Renderer::SetMaterialCount(int count)
{
    // count must not be negative, since the cast to size_t below would turn it into a huge size.
    if (count == GetMaterialCount())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    m_Materials.shrink_to_fit();
    SyncSubsetIndices();
    SetDirty();
}

void Renderer::SyncSubsetIndices()
{
    // An empty list stays empty, because filling it would mark the renderer as statically batched.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t before = m_SubsetIndices.size();
    // Shrinking cuts the tail; growing gives new slots their own number. {5, 6} with four
    // materials becomes {5, 6, 2, 3}.
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = before; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<UInt32>(i);
    SetDirty();
}

void Renderer::SetSubsetIndex(int index, int subMesh)
{
    // The first call fills in the default mapping, so that the other slots go on drawing their own
    // sub-mesh. With three materials, setting index 1 to 7 gives {0, 7, 2}.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<UInt32>(i);
    }
    if (index >= 0 && static_cast<size_t>(index) < m_SubsetIndices.size())
        m_SubsetIndices[static_cast<size_t>(index)] = static_cast<UInt32>(subMesh);
    SetDirty();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with a temporary also releases the storage, which clear() would not. The empty list
    // sends GetTransformForRendering back to the renderer's own transform.
    std::vector<UInt32>().swap(m_SubsetIndices);
    SetDirty();
}

void Renderer::SetSortingLayerID(int id)
{
    // The ID is what gets saved; the layer value is derived from it, and AwakeAfterLoad derives it
    // again after loading.
    m_SortingLayerID = id;
    SetSortingLayerValue(static_cast<int16_t>(SortingLayerValue(id)));
}

void Renderer::SetSortingOrder(int16_t order)
{
    m_SortingOrder = order;
    UpdateSortingKey();
}

void Renderer::SetSortingLayerValue(int16_t value)
{
    m_SortingLayer = value;
    UpdateSortingKey();
}

// The key is a cached combination of layer value and order, so code that changes either one must
// call this afterwards.
void Renderer::UpdateSortingKey() { m_SortingKey = MakeSortingKey(m_SortingLayer, m_SortingOrder); }

Kyvex::Material* Renderer::GetMaterialInstance(int slot)
{
    // slot must not be negative. A slot past the end has no shared material, so null is passed on
    // for it.
    const bool inList = slot < GetMaterialCount();
    Kyvex::Material* shared = inList ? m_Materials[static_cast<size_t>(slot)].Resolve() : nullptr;
    Kyvex::Material* instance = Kyvex::Material::GetInstantiatedMaterial(shared, *this, true);
    // Getting the same material back means that the slot needs no change.
    if (instance != nullptr && instance != shared)
    {
        // SetMaterialUnchecked has no range check, so the list must grow first. Slot 3 on a list
        // of one gives four slots, with 1 and 2 left empty.
        if (!inList)
            SetMaterialCount(slot + 1);
        SetMaterialUnchecked(instance->GetInstanceID(), slot);
    }
    return instance;
}
