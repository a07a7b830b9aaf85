/*
 * Connects billboard renderers to the shared batch manager, and turns their transforms and runs of
 * instances into manager draws. Entering a scene takes a manager entry for the asset and lists the
 * renderer under that entry; leaving the scene, or destruction, gives both back. Before a camera
 * renders, a callback asks the manager for each listed entry's material and hands changes to the
 * renderers. Drawing then uses that material, the entry index and the rotation and scales cached
 * by the transform update. The entry table and its callback live from InitializeClass to
 * CleanupClass, and code outside that span has to cope with a null table.
 */
#include "Runtime/Renderers/BillboardRenderer.h"

#include <cmath>
#include <map>
#include <vector>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;

// The renderers of one batch-manager entry and the material they were last given.
struct EntryRenderers
{
    // Plain pointers, not owned: a renderer must take itself out before it dies, which its
    // destructor does through UnregisterFromBatchManager.
    std::vector<BillboardRenderer*> renderers;
    Kyvex::Material* material = nullptr;
    // Tells "not asked yet" from "asked, and the answer was null", so that a null material also
    // counts as a known state and is not handed out again on each pass.
    bool materialKnown = false;
};
std::map<int, EntryRenderers>* gEntryRenderers = nullptr;

void UpdateMaterialsBeforeCamera(Camera*) { UpdateBillboardRendererMaterials(); }
} // namespace

void UpdateBillboardRendererMaterials()
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (gEntryRenderers == nullptr || manager == nullptr)
        return;
    // UnregisterFromBatchManager empties a node but leaves it in the map. Dropping such nodes
    // first keeps the loop from requesting materials for entries that no listed renderer shows.
    std::erase_if(*gEntryRenderers, [](const auto& node) { return node.second.renderers.empty(); });
    for (auto& [entry, node] : *gEntryRenderers)
    {
        Kyvex::Material* material = manager->GetRendererMaterial(entry);
        // Renderers are touched only when the material changes. One that joins in between misses
        // nothing, since registration copies the node's known material.
        if (node.materialKnown && material == node.material)
            continue;
        node.material = material;
        node.materialKnown = true;
        for (BillboardRenderer* renderer : node.renderers)
            renderer->SetBatchMaterial(material);
    }
}

BillboardRenderer::BillboardRenderer(MemLabelIdentifier label, int mode)
    : Renderer(kRendererBillboard, label, mode), m_UserNode(this)
{
    m_CastShadows = 0;
    m_ReceiveShadows = false;
    m_LightProbeUsage = 0;
    m_ReflectionProbeUsage = 0;
}

BillboardRenderer::~BillboardRenderer() { UnregisterFromBatchManager(); }

void BillboardRenderer::RegisterClass()
{
    RegisterClassAfterBase<BillboardRenderer, Renderer>("BillboardRenderer", false);
}

void BillboardRenderer::InitializeClass()
{
    CreateBillboardBatchManager();
    // The table doubles as the guard for the callback: a repeated call neither leaks a map nor
    // registers the callback twice.
    if (gEntryRenderers == nullptr)
    {
        gEntryRenderers = new std::map<int, EntryRenderers>;
        GlobalCallbacks::Get().beforeCameraRender.Register(UpdateMaterialsBeforeCamera);
    }
}

void BillboardRenderer::CleanupClass()
{
    if (gEntryRenderers != nullptr)
    {
        GlobalCallbacks::Get().beforeCameraRender.Unregister(UpdateMaterialsBeforeCamera);
        delete gEntryRenderers;
        // Renderers destroyed after this point see null and skip the table, while still releasing
        // their entry if a manager exists.
        gEntryRenderers = nullptr;
    }
    DestroyBillboardBatchManager();
}

template<class TransferFunction>
void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Billboard, "m_Billboard");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(BillboardRenderer)

void BillboardRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    LinkAsset();
    // The load may have changed the asset reference, and the entry was chosen by the old instance
    // ID. Releasing and registering again moves the renderer to the entry of the current asset;
    // m_InBatchManager stays true throughout.
    if (m_InBatchManager)
    {
        UnregisterFromBatchManager();
        RegisterWithBatchManager();
        SetDirty();
    }
}

void BillboardRenderer::CleanupBeforeDestroy()
{
    // The asset's user list links to a node inside this object, so the node has to leave before
    // the object goes away.
    m_UserNode.RemoveFromList();
    Renderer::CleanupBeforeDestroy();
}

void BillboardRenderer::SetBillboard(BillboardAsset* asset)
{
    m_Billboard = asset;
    LinkAsset();
}

void BillboardRenderer::OnResourceChanged()
{
    // Without this flag UpdateTransformInfo returns early and keeps the old matrix and world box.
    m_TransformDirty = true;
    SetDirty();
}

void BillboardRenderer::LinkAsset()
{
    BillboardAsset* asset = m_Billboard;
    // Compares the resolved asset with the one linked last, so repeated calls leave the user list
    // and the dirty flags alone.
    if (asset == m_Asset)
        return;
    m_Asset = asset;
    m_TransformDirty = m_BoundsDirty = true;
    SetDirty();
    m_UserNode.RemoveFromList();
    if (asset != nullptr)
        asset->AddUser(m_UserNode);
}

void BillboardRenderer::UpdateLocalAABB()
{
    if (m_Asset == nullptr)
    {
        m_TransformInfo.localAABB = AABB::zero;
        return;
    }
    // The half width also serves as depth, leaving room for the quad to turn about the vertical
    // axis. With width 4, height 6 and bottom -1 the centre is (0, 2, 0) and the extents are (2,
    // 3, 2), so y runs from -1 to 5.
    const float halfWidth = m_Asset->width / 2, halfHeight = m_Asset->height / 2;
    m_TransformInfo.localAABB =
        AABB(Vector3f(0, m_Asset->bottom + halfHeight, 0), Vector3f(halfWidth, halfHeight, halfWidth));
}

void BillboardRenderer::UpdateTransformInfo()
{
    // Copied before the base call, so the test below sees the flag as it was on entry.
    const bool transformDirty = m_TransformDirty;
    Renderer::UpdateTransformInfo();
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    if (!transformDirty || transform == nullptr)
        return;
    const Vector3f scale = transform->GetWorldScaleLossy();
    m_WidthScale = scale.x;
    m_HeightScale = scale.y;
    const float yaw = QuaternionToEuler(transform->GetRotation()).y;
    // Wraps the yaw into one turn from zero. For -1.5708 the quotient is -0.25, its floor is -1,
    // and the result is 4.7124.
    m_Rotation = yaw - std::floor(yaw / kTwoPi) * kTwoPi;
    // The matrix holds position and scale but no rotation, which travels separately as m_Rotation.
    // Depth takes the x scale, matching the local box. The world box is recomputed because it must
    // agree with this matrix.
    Matrix4x4f world;
    world.SetTranslate(transform->GetPosition());
    world.Get(0, 0) = scale.x;
    world.Get(1, 1) = scale.y;
    world.Get(2, 2) = scale.x;
    m_TransformInfo.worldMatrix = world;
    TransformAABBByMatrix(m_TransformInfo.localAABB, world, m_TransformInfo.worldAABB);
}

int BillboardRenderer::GetMaterial(int) const { return m_BatchMaterial != nullptr ? m_BatchMaterial->GetInstanceID() : 0; }

void BillboardRenderer::UpdateRenderer()
{
    Renderer::UpdateRenderer();
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    m_BatchMaterial =
        m_InBatchManager && m_EntryIndex != -1 && manager != nullptr ? manager->GetRendererMaterial(m_EntryIndex) : nullptr;
}

void BillboardRenderer::AddToScene()
{
    Renderer::AddToScene();
    // The handle is tested after the base call, which decides whether the renderer really entered
    // the scene. The flag keeps a second call from taking another reference.
    if (GetSceneHandle() != -1 && !m_InBatchManager)
    {
        RegisterWithBatchManager();
        m_InBatchManager = true;
    }
}

void BillboardRenderer::RemoveFromScene()
{
    Renderer::RemoveFromScene();
    if (GetSceneHandle() == -1 && m_InBatchManager)
    {
        UnregisterFromBatchManager();
        m_InBatchManager = false;
    }
}

void BillboardRenderer::RegisterWithBatchManager()
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (manager == nullptr || gEntryRenderers == nullptr)
        return;
    m_EntryIndex = manager->AddBillboard(m_Billboard.GetInstanceID());
    if (m_EntryIndex == -1)
        return;
    EntryRenderers& node = (*gEntryRenderers)[m_EntryIndex];
    // The update pass skips unchanged materials, so a newcomer must take the known one here. If
    // none is known yet, it stays null until a material update.
    m_BatchMaterial = node.materialKnown ? node.material : nullptr;
    node.renderers.push_back(this);
}

void BillboardRenderer::UnregisterFromBatchManager()
{
    if (m_EntryIndex == -1)
        return;
    if (gEntryRenderers != nullptr)
    {
        auto found = gEntryRenderers->find(m_EntryIndex);
        if (found != gEntryRenderers->end())
            std::erase(found->second.renderers, this);
    }
    if (BillboardBatchManager* manager = GetBillboardBatchManagerPtr())
        manager->ReleaseBillboard(m_EntryIndex);
    // Resetting the index makes a second call, such as the one from the destructor, return at once
    // instead of releasing twice.
    m_EntryIndex = -1;
    m_BatchMaterial = nullptr;
}

void BillboardRenderer::Render(GfxDevice& device, int, const VertexChannelBindings& channels)
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (m_BatchMaterial == nullptr || manager == nullptr)
        return;
    manager->ApplyProperties(device, GetCustomProperties());
    // Both scales are 1 because the world matrix already carries them.
    manager->DrawSingle(device, channels, m_EntryIndex, 1.0f, 1.0f, m_Rotation, m_InstanceW);
}

void BillboardRenderer::RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels)
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (manager == nullptr || run.count == 0)
        return;
    // The first instance's custom properties apply to the whole run.
    manager->ApplyProperties(device, run.instances[0].renderer->GetCustomProperties());
    uint32_t start = 0;
    uint64_t vertices = 0, indices = 0;
    for (uint32_t i = 0; i < run.count; ++i)
    {
        const auto& renderer = static_cast<const BillboardRenderer&>(*run.instances[i].renderer);
        const BillboardImageData* data = manager->GetEntryData(renderer.m_EntryIndex);
        const uint64_t v = data != nullptr ? data->vertices.size() : 0, n = data != nullptr ? data->indices.size() : 0;
        // A run never passes 65,535 vertices: it closes before the instance
        // that would cross the limit.
        if (i > start && vertices + v > kMaxRunVertices)
        {
            DrawRun(device, run.instances + start, i - start, channels);
            start = i;
            vertices = indices = 0;
        }
        vertices += v;
        indices += n;
        // Unlike the vertex test, this one follows the addition, so the instance that crosses the
        // index limit is still part of the draw. With dynamic batching off each instance closes
        // its own run, and DrawRun takes its single path.
        if (indices > kRunIndexLimit || run.dynamicBatching == 0)
        {
            DrawRun(device, run.instances + start, i + 1 - start, channels);
            start = i + 1;
            vertices = indices = 0;
        }
    }
    if (start < run.count)
        DrawRun(device, run.instances + start, run.count - start, channels);
}

void BillboardRenderer::DrawRun(GfxDevice& device, const BatchInstance* first, uint32_t count,
                                const VertexChannelBindings& channels)
{
    BillboardBatchManager& manager = *GetBillboardBatchManagerPtr();
    if (count == 1)
    {
        const auto& renderer = static_cast<const BillboardRenderer&>(*first->renderer);
        // A single draw depends on the device's world matrix, so it is set per instance here.
        SetWorldMatrixAndType(device, first->worldMatrix, first->transformType);
        manager.DrawSingle(device, channels, renderer.m_EntryIndex, 1.0f, 1.0f, renderer.m_Rotation,
                           renderer.m_InstanceW);
        return;
    }
    const auto& lead = static_cast<const BillboardRenderer&>(*first->renderer);
    if (!manager.BeginBatch(lead.m_BatchMaterial, channels))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto& renderer = static_cast<const BillboardRenderer&>(*first[i].renderer);
        // Batched instances share one draw and pass only a position from their matrix, so the
        // scales go along as values.
        manager.AddInstance(renderer.m_EntryIndex, first[i].worldMatrix.GetPosition(), renderer.m_WidthScale,
                            renderer.m_HeightScale, renderer.m_Rotation, renderer.m_InstanceW);
    }
    manager.FlushBatch(device);
}
