/*
 * Implements the drawing side of a terrain's trees: mesh trees and LOD renderers go through the
 * shared mesh path, billboards through the billboard batch manager. Each constructor fixes
 * placement, bounds and shadow settings, then attaches a property block that is either embedded or
 * borrowed. Per frame, a wind setter may swap that block before the render loop calls Render for
 * one renderer or RenderMultiple for a run of them. A billboard run is first cut into size-limited
 * groups by SplitBillboardGroups, and each group is then drawn by its first renderer. Asset
 * deletion shows up as a null mesh or a negative batch, which the draw code tests.
 */
#include "Runtime/Terrain/TreeInstanceRenderers.h"

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tree.h"

namespace TreeInstanceDetail
{
constexpr uint64_t kGroupIndexLimit = 32000;
constexpr uint64_t kGroupVertexLimit = 65535;

Matrix4x4f Translation(const Vector3f& position)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(position);
    return matrix;
}

// Looks up how much geometry one billboard adds to a batch. The cast holds only for billboard
// renderers, which is what a billboard run contains. An entry without data counts as zero indices
// and vertices, so it never forces a new group.
BillboardItemSize SizeOf(const BillboardBatchManager& manager, const BaseRenderer& renderer)
{
    const auto& billboard = static_cast<const BillboardTreeInstanceRenderer&>(renderer);
    const BillboardImageData* data = manager.GetEntryData(billboard.GetBatch());
    if (data == nullptr)
        return {};
    return {static_cast<uint32_t>(data->indices.size()), static_cast<uint32_t>(data->vertices.size())};
}
} // namespace TreeInstanceDetail

TreeIntermediateRenderer::~TreeIntermediateRenderer()
{
    // The custom block is either the embedded one or borrowed: never the base's to free.
    m_CustomProperties = nullptr;
}

void TreeIntermediateRenderer::ApplyBakedLightProbes(int first, int count)
{
    if (m_LightProbeUsage == 0)
        return;
    // With `first` 100 and `count` 50, instance 7 gets mode 2 and probe 107, while instance 50
    // gets mode 1 and hint -1. Neither result is 0, so a later call with another range can still
    // switch the renderer either way.
    const bool baked = first >= 0 && m_Instance < count;
    m_LightProbeUsage = baked ? 2 : 1;
    m_ProbeTetrahedronHint = baked ? first + m_Instance : -1;
}

// The previous block is simply forgotten, not freed. The new one has to stay alive until it is
// replaced or the renderer is destroyed.
void TreeIntermediateRenderer::SetBorrowedProperties(const ShaderPropertyBlock* block)
{
    // Only read by the render loops, which take the block as const.
    m_CustomProperties = const_cast<ShaderPropertyBlock*>(block);
}

void TreeMeshInstanceRenderer::SetMesh(Mesh* mesh)
{
    // The single link node can sit in one mesh's user list at a time, so it leaves the old list
    // before joining the new one. With a null mesh the renderer ends up in no list and gets no
    // deletion callbacks.
    m_MeshLink.RemoveFromList();
    m_Mesh = mesh;
    if (mesh != nullptr)
        mesh->AddIntermediateUser(m_MeshLink);
}

void TreeMeshInstanceRenderer::Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels)
{
    // The mesh becomes null when its asset is deleted, so a renderer that outlives its mesh draws
    // nothing.
    if (m_Mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertyBlock(*m_CustomProperties);
    DrawMeshWithChannels(device, channels, *m_Mesh, subMesh);
}

// Takes everything from the run and nothing from this object, so whichever renderer of the run
// receives the call, the result is the same.
void TreeMeshInstanceRenderer::RenderMultiple(GfxDevice& device, const BatchRun& run,
                                              const VertexChannelBindings& channels)
{
    RenderMultipleMeshes(device, run.instances, static_cast<int>(run.count), run.dynamicBatching != 0, channels);
}

// Keeps a pointer to the caller's material list instead of a copy, so that vector must stay in
// place for as long as the renderer lives.
LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(const int* ownerLayer, int instance, Mesh* mesh,
                                                       const std::vector<Kyvex::Material*>* materials,
                                                       const Vector3f& worldPosition, const AABB& localBounds)
    : TreeMeshInstanceRenderer(kLegacy, ownerLayer, instance), m_Materials(materials)
{
    Initialize(TreeInstanceDetail::Translation(worldPosition), localBounds, 0, 0, 1, true);
    SetMesh(mesh);
    // Points into this very object, so the renderer must keep its address after construction.
    m_CustomProperties = &m_Properties;
}

// An empty material slot gives ID 0. The index is not checked here and must be below
// GetMaterialCount.
int LegacyTreeInstanceRenderer::GetMaterial(int index) const
{
    const Kyvex::Material* material = (*m_Materials)[static_cast<size_t>(index)];
    return material != nullptr ? material->GetInstanceID() : 0;
}

// Mesh, shadow and probe settings are read from the prefab once, here, whereas the material
// getters ask the prefab on each call. The prefab renderer therefore has to outlive this object.
LODTreeInstanceRenderer::LODTreeInstanceRenderer(const int* ownerLayer, int instance, const MeshRenderer& prefab,
                                                 const Matrix4x4f& worldMatrix, int windIndex)
    : TreeMeshInstanceRenderer(kLOD, ownerLayer, instance), m_Prefab(&prefab), m_WindIndex(windIndex)
{
    Mesh* mesh = PPtr<Mesh>::FromInstanceID(prefab.GetSharedMeshID()).Resolve();
    Initialize(worldMatrix, mesh != nullptr ? mesh->GetBounds() : AABB::zero, 0, 0, prefab.GetCastShadows(),
               prefab.GetReceiveShadows());
    SetMesh(mesh);
    m_LightProbeUsage = prefab.GetLightProbeUsage();
    m_ReflectionProbeUsage = prefab.GetReflectionProbeUsage();
    // The first material alone decides about wind. The count is tested first so that slot 0 is not
    // read on a prefab without materials; such a renderer reports wind index -1, for which the
    // tree renderer supplies no block.
    m_NoWindQuality = !(prefab.GetMaterialCount() >= 1 &&
                        MaterialAsksForWind(PPtr<Kyvex::Material>::FromInstanceID(prefab.GetMaterial(0)).Resolve()));
}

int LODTreeInstanceRenderer::GetMaterialCount() const
{
    return m_Prefab->GetMaterialCount();
}

int LODTreeInstanceRenderer::GetMaterial(int index) const
{
    return m_Prefab->GetMaterial(index);
}

// A block can arrive with `active` false, when the tree has wind data but no wind blows. The
// renderer then still uses the block but may be batched.
void LODTreeInstanceRenderer::SetWind(const ShaderPropertyBlock* block, bool active)
{
    SetBorrowedProperties(block);
    m_WindActive = active;
}

BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(const int* ownerLayer, int instance, int windIndex,
                                                             int batch, int lightProbeMode,
                                                             const Vector3f& worldPosition, const AABB& localBounds,
                                                             float width, float height, float rotation)
    : TreeIntermediateRenderer(kBillboard, ownerLayer, instance), m_Batch(batch), m_WindIndex(windIndex),
      m_Width(width), m_Height(height), m_Rotation(rotation)
{
    Initialize(TreeInstanceDetail::Translation(worldPosition), localBounds, 0, 0, 0, false);
    m_LightProbeUsage = lightProbeMode;
    // Starts on the manager's shared camera block, so the billboard has properties to draw with
    // before the first SetWind call.
    if (const BillboardBatchManager* manager = GetBillboardBatchManagerPtr())
        SetBorrowedProperties(&manager->GetCameraProperties());
}

// Until this is called the renderer counts as having no wind, whatever wind index it was
// constructed with.
void BillboardTreeInstanceRenderer::SetBatchMaterial(const Kyvex::Material* material)
{
    m_Material = material != nullptr ? material->GetInstanceID() : 0;
    m_NoWindQuality = !MaterialAsksForWind(material);
}

void BillboardTreeInstanceRenderer::SetWind(const ShaderPropertyBlock* block, float phase)
{
    const BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    // Falls back in order: the instance's wind block, the manager's camera block, then none if
    // there is no manager.
    SetBorrowedProperties(block != nullptr ? block : manager != nullptr ? &manager->GetCameraProperties() : nullptr);
    m_WindPhase = phase;
}

void BillboardTreeInstanceRenderer::Render(GfxDevice& device, int, const VertexChannelBindings& channels)
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    // The batch turns to -1 when the billboard asset is deleted, which leaves nothing to look up.
    if (manager == nullptr || m_Batch < 0)
        return;
    manager->ApplyProperties(device, GetCustomProperties());
    manager->DrawSingle(device, channels, m_Batch, m_Width, m_Height, m_Rotation, m_WindPhase);
}

void BillboardTreeInstanceRenderer::RenderMultiple(GfxDevice& device, const BatchRun& run,
                                                   const VertexChannelBindings& channels)
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (manager == nullptr || run.count == 0)
        return;
    // Applied once for the whole run from its first renderer, so the blocks of the others have no
    // effect on this draw.
    manager->ApplyProperties(device, run.instances[0].renderer->GetCustomProperties());
    std::vector<BillboardItemSize> sizes(run.count);
    for (uint32_t i = 0; i < run.count; ++i)
        sizes[i] = TreeInstanceDetail::SizeOf(*manager, *run.instances[i].renderer);
    const BatchInstance* first = run.instances;
    for (uint32_t group : SplitBillboardGroups(sizes.data(), sizes.size(), run.dynamicBatching != 0))
    {
        // The group's own first renderer draws it, because DrawGroup reads batch, size and
        // material from `this`.
        static_cast<const BillboardTreeInstanceRenderer&>(*first->renderer).DrawGroup(device, first, group, channels);
        first += group;
    }
}

void BillboardTreeInstanceRenderer::DrawGroup(GfxDevice& device, const BatchInstance* first, uint32_t count,
                                              const VertexChannelBindings& channels) const
{
    BillboardBatchManager& manager = *GetBillboardBatchManagerPtr();
    if (count == 1)
    {
        if (m_Batch < 0)
            return;
        // A lone billboard is drawn from its own entry and needs its world matrix set here. The
        // batched path below passes positions to AddInstance instead.
        SetWorldMatrixAndType(device, first->worldMatrix, first->transformType);
        manager.DrawSingle(device, channels, m_Batch, m_Width, m_Height, m_Rotation, m_WindPhase);
        return;
    }
    // One material serves the whole group, taken from this first renderer. If the batch cannot
    // begin, the group is skipped.
    const Kyvex::Material* material = PPtr<Kyvex::Material>::FromInstanceID(GetMaterial(0)).Resolve();
    if (!manager.BeginBatch(material, channels))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto& renderer = static_cast<const BillboardTreeInstanceRenderer&>(*first[i].renderer);
        manager.AddInstance(renderer.m_Batch, first[i].worldMatrix.GetPosition(), renderer.m_Width, renderer.m_Height,
                            renderer.m_Rotation, renderer.m_WindPhase);
    }
    manager.FlushBatch(device);
}

std::vector<uint32_t> SplitBillboardGroups(const BillboardItemSize* items, size_t count, bool batching)
{
    std::vector<uint32_t> groups;
    uint64_t indices = 0, vertices = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Reaching a limit exactly still fits. Three items of 12,000 indices and few vertices give
        // groups {2, 1}: the second brings the sum to 24,000, the third would make 36,000. The
        // sums are 64-bit so that adding 32-bit counts cannot wrap past the test.
        const bool fits = batching && !groups.empty() && indices + items[i].indices <= TreeInstanceDetail::kGroupIndexLimit &&
                          vertices + items[i].vertices <= TreeInstanceDetail::kGroupVertexLimit;
        if (fits)
        {
            ++groups.back();
            indices += items[i].indices;
            vertices += items[i].vertices;
            continue;
        }
        // An item that is over a limit by itself also lands here and forms its own group, so no
        // item is dropped and the group sizes add up to `count`.
        groups.push_back(1);
        indices = items[i].indices;
        vertices = items[i].vertices;
    }
    return groups;
}
