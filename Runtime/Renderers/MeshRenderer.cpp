/*
 * Carries a mesh reference from the filter to the renderer beside it, and draws the mesh from
 * there. MeshFilter stores the reference and pushes it when it is set, when the filter wakes and
 * when a component is added; the renderer resolves it in UpdateCachedMesh and links itself into
 * the mesh's list of users. Mesh edits and deletion come back as messages that mark the renderer
 * dirty or drop its cached pointer. Drawing and bounds work from m_CachedMesh, so a new reference
 * has no effect until UpdateCachedMesh has run.
 */
#include "Runtime/Renderers/MeshRenderer.h"

#include <limits>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"

namespace
{
// The casts in these three handlers rely on each being registered under the class ID of the type
// it casts to.
void OnMeshChanged(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->MeshChanged(); }
void OnMeshDeleted(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->MeshDeleted(); }
void OnComponentAdded(Object* receiver, int, MessageData&) { static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer(); }
} // namespace

// --- MeshRenderer -----------------------------------------------------------

MeshRenderer::MeshRenderer(MemLabelIdentifier label, int mode)
    : Renderer(kRendererMesh, label, mode), m_MeshUserNode(this)
{
}

void MeshRenderer::RegisterClass()
{
    RegisterClassAfterBase<MeshRenderer, Renderer>("MeshRenderer", false);
}

void MeshRenderer::InitializeClass()
{
    // Changed bounds and changed contents share one handler, since either can alter the local box.
    RegisterMessageCallback(kClassID, kOnDidModifyMeshBounds, OnMeshChanged, 0);
    RegisterMessageCallback(kClassID, kOnDidModifyMesh, OnMeshChanged, 0);
    RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, OnMeshDeleted, Mesh::kClassID);
}

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    // The mesh reference is not stored with the renderer: it lives in the MeshFilter, which pushes
    // it over on waking.
    Renderer::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 1);
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(MeshRenderer)

void MeshRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::CleanupBeforeDestroy()
{
    // Leaves the mesh's user list first, so that the list does not keep a node belonging to a
    // destroyed renderer.
    m_MeshUserNode.RemoveFromList();
    Renderer::CleanupBeforeDestroy();
}

void MeshRenderer::Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels)
{
    if (m_CachedMesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertyBlock(*m_CustomProperties);
    DrawMeshWithChannels(device, channels, *m_CachedMesh, subMesh, GetAdditionalVertexStreams());
}

void MeshRenderer::RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels)
{
    // Draws the whole run, not just this renderer's mesh, which is why m_CachedMesh is not
    // consulted.
    RenderMultipleMeshes(device, run.instances, static_cast<int>(run.count), run.dynamicBatching != 0, channels);
}

int MeshRenderer::GetStaticBatchMeshID() const
{
    // Subset indices mark a renderer whose mesh is a combined static-batch mesh; 0 stands for no
    // static batch.
    return m_CachedMesh != nullptr && !m_SubsetIndices.empty() ? m_CachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshInternalID() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetInternalMeshID() : 0;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& bounds = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        bounds = AABB::zero;
        return;
    }
    if (m_SubsetIndices.empty())
    {
        bounds = m_CachedMesh->GetBounds();
        return;
    }
    // Static-batch sub-mesh indices come from files: an index past the
    // combined mesh's sub-meshes is left out of the bounds.
    const UInt32 subMeshCount = m_CachedMesh->GetSubMeshCount();
    // Starts inverted, so the first box replaces both corners. Boxes spanning x 0 to 1 and x 2 to
    // 3 end as minimum 0 and maximum 3, that is centre 1.5 and half size 1.5 on that axis.
    Vector3f minimum(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::infinity());
    Vector3f maximum = -minimum;
    bool any = false;
    for (int i = 0; i < GetMaterialCount(); ++i)
    {
        const int subMesh = GetSubsetIndex(i);
        // The sign is tested before the cast, which would turn -1 into a huge unsigned index.
        if (subMesh < 0 || static_cast<UInt32>(subMesh) >= subMeshCount)
        {
            LogMessageOnce(("Static batch sub-mesh index " + std::to_string(subMesh) +
                            " is out of range of the mesh's sub-meshes")
                               .c_str(),
                           kLogModeError, GetInstanceID());
            continue;
        }
        const AABB& box = m_CachedMesh->GetSubMesh(static_cast<size_t>(subMesh)).localAABB;
        minimum = Min(minimum, box.GetMin());
        maximum = Max(maximum, box.GetMax());
        any = true;
    }
    // With no usable sub-mesh the corners are still infinite and their sum would be NaN, hence the
    // zero box.
    bounds = any ? AABB((maximum + minimum) * 0.5f, (maximum - minimum) * 0.5f) : AABB::zero;
}

void MeshRenderer::SetSharedMeshID(int instanceID)
{
    m_Mesh.SetInstanceID(instanceID);
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Resolve();
    // An unchanged mesh stops here and keeps its subset indices and its place in the user list.
    if (mesh == m_CachedMesh)
        return;
    // The indices refer to sub-meshes of the mesh being replaced. While nothing is cached yet they
    // are kept, so indices that came from a file survive the first assignment.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    SetDirty();
    // The node must leave the old mesh's list before it joins another, as one node can sit in one
    // list at a time.
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

void MeshRenderer::MeshChanged()
{
    m_TransformDirty = true;
    SetDirty();
}

// --- MeshFilter --------------------------------------------------------------

void MeshFilter::RegisterClass()
{
    RegisterClassAfterBase<MeshFilter, Kyvex::Component>("MeshFilter", false);
}

void MeshFilter::InitializeClass()
{
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    // Lets a MeshRenderer added after the filter receive the mesh.
    RegisterMessageCallback(kClassID, kOnDidAddComponent, OnComponentAdded, Kyvex::Component::kClassID);
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(MeshFilter)

void MeshFilter::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    AssignMeshToRenderer();
}

namespace
{
MeshFilter::SharedMeshListener gSharedMeshListener = nullptr;
} // namespace

void MeshFilter::SetSharedMeshListener(SharedMeshListener listener)
{
    gSharedMeshListener = listener;
}

void MeshFilter::SetSharedMesh(int instanceID)
{
    // Stored before the game object is looked up, so a filter without one still remembers its
    // mesh; AssignMeshToRenderer can push it later.
    m_Mesh.SetInstanceID(instanceID);
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    if (auto* renderer = static_cast<MeshRenderer*>(gameObject->QueryComponentExact(MeshRenderer::kClassID)))
        renderer->SetSharedMeshID(instanceID);
    if (gSharedMeshListener != nullptr)
        gSharedMeshListener(*gameObject, instanceID);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* instance = ::GetInstantiatedMesh(m_Mesh.Resolve(), *this);
    // A different ID means the filter now has its own copy, which must become the shared mesh for
    // the renderer to draw it. If the filter refers to 10 and the copy is 12, 12 is pushed; once
    // both are 12, nothing is.
    if (instance != nullptr && instance->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(instance->GetInstanceID());
    return instance;
}

void MeshFilter::AssignMeshToRenderer()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    auto* renderer = static_cast<MeshRenderer*>(gameObject->QueryComponentExact(MeshRenderer::kClassID));
    // Runs again for each added component, so a renderer that already has this mesh is left alone.
    if (renderer != nullptr && renderer->GetSharedMeshID() != m_Mesh.GetInstanceID())
        renderer->SetSharedMeshID(m_Mesh.GetInstanceID());
    // The mesh emitter's store is plain, so passing an equal mesh changes nothing.
    if (gSharedMeshListener != nullptr)
        gSharedMeshListener(*gameObject, m_Mesh.GetInstanceID());
}
