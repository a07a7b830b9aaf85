/*
 * Links a terrain asset to everything that draws it: joining builds the splat materials and
 * registers the game object as a user of the asset, and leaving undoes both. Renderer sets are
 * made lazily when a camera asks for one, start from the asset, position and lightmap values of
 * that moment, and are thrown away rather than patched when the asset is swapped. Change messages
 * from the asset mostly just gather bits in m_PendingChanges, which ApplyPendingChanges later
 * hands to each set in one go. Loading goes through the same setters as runtime edits, so user
 * registration and materials stay in step with the stored references.
 */
#include "Runtime/Terrain/Terrain.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
constexpr UInt32 kLightmapFieldFlags = 0x800001;
constexpr unsigned kTerrainAuxiliaryHideFlags = 61;

// The cast relies on InitializeClass registering this handler under Terrain's own class ID. The
// integer payload is a bit mask of kTerrainChanged flags.
void HandleTerrainChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Terrain*>(receiver)->OnTerrainDataChanged(data.data.intValue);
}
} // namespace

int GetTerrainFrameCount()
{
    // Without a time manager the count stays 0, so sets do not age and are dropped only once their
    // camera is gone.
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

Terrain::Terrain(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}

// Defined here and not in the header because the unique_ptr to SplatMaterials needs the complete
// type to delete it, and the header only forward-declares that class.
Terrain::~Terrain() = default;

void Terrain::RegisterClass() { RegisterClassAfterBase<Terrain, Behaviour>("Terrain", false); }

void Terrain::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTerrainChanged, HandleTerrainChanged, kMessageParameterInt);
}

template<class TransferFunction>
void Terrain::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    // Read into a local, not the member: SetTerrainData compares against the member, and an
    // overwritten member would look unchanged, leaving the old asset's user entry, the materials
    // and the renderer sets in place.
    PPtr<TerrainData> data = m_TerrainData;
    transfer.Transfer(data, "m_TerrainData");
    // A tolerant read can find the field missing, in which case the local still holds the old
    // value and the setter below is skipped. The other reading transfers count the field as read.
    bool dataRead = transfer.IsReading();
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        dataRead = transfer.DidReadLastField();
    transfer.Transfer(treeDistance, "m_TreeDistance");
    transfer.Transfer(treeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(treeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(treeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(detailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(detailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(heightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(splatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(heightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(castShadows, "m_CastShadows");
    transfer.Transfer(drawHeightmap, "m_DrawHeightmap");
    transfer.Transfer(drawTreesAndFoliage, "m_DrawTreesAndFoliage");
    // The bools above are single bytes, so the stream is realigned before the next integer. The
    // order of fields and of the Align calls is part of the stored layout.
    transfer.Align();
    transfer.Transfer(reflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_MaterialType, "m_MaterialType");
    StoredTreeColor specular{legacySpecular};
    transfer.Transfer(specular, "m_LegacySpecular");
    transfer.Transfer(legacyShininess, "m_LegacyShininess");
    PPtr<Kyvex::Material> materialTemplate = m_MaterialTemplate;
    transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    bool templateRead = transfer.IsReading();
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        templateRead = transfer.DidReadLastField();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kLightmapFieldFlags);
    transfer.Transfer(bakeLightProbesForTrees, "m_BakeLightProbesForTrees");
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST", kLightmapFieldFlags);
    transfer.Transfer(chunkDynamicUVST, "m_ChunkDynamicUVST", kLightmapFieldFlags);

    // Tested before IsReading: a remap pass only rewrites references, so they go straight into the
    // members without the setters' registration and flushing.
    if (transfer.IsRemapPPtrTransfer())
    {
        m_TerrainData = data;
        m_MaterialTemplate = materialTemplate;
    }
    else if (transfer.IsReading())
    {
        // Older data has no material type: it follows from the template.
        // Settled before the setters so that a joined terrain's materials
        // are made for the type it now has.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (transfer.IsVersionSmallerOrEqual(2))
            {
                // When the template field was absent, the member's current template decides. For
                // example, version 2 data with a non-zero template ID becomes type 3, and with ID
                // 0 it becomes type 1.
                const PPtr<Kyvex::Material> storedTemplate = templateRead ? materialTemplate : m_MaterialTemplate;
                m_MaterialType = storedTemplate.GetInstanceID() != 0 ? kTerrainMaterialCustom
                                                                     : kTerrainMaterialBuiltinLegacyDiffuse;
            }
        if (dataRead)
            SetTerrainData(data);
        if (templateRead)
            SetMaterialTemplate(materialTemplate);
        // Needed even after SetMaterialTemplate, which returns early for an unchanged template
        // although the material type just read may select another shader set.
        ApplyMaterialToSplatMaterials();
    }
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Terrain)

const TerrainShaderNames& Terrain::GetShaderNames(int materialType)
{
    static const TerrainShaderNames kSets[3] = {
        {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"},
        {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
        {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
         "Hidden/TerrainEngine/Splatmap/Specular-Base"},
    };
    // Types outside 0 to 2 fall back to entry 1, so the custom type 3 gets the diffuse names and
    // the index never leaves the array.
    return kSets[materialType >= 0 && materialType <= 2 ? materialType : 1];
}

void Terrain::ResetRuntimeState()
{
    renderFlags = kTerrainRenderAll;
    collectDetailPatches = true;
    for (int& neighbor : neighbors)
        neighbor = 0;
    DestroyQuadMesh();
}

void Terrain::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_TerrainData = PPtr<TerrainData>();
    treeDistance = 5000.0f;
    treeBillboardDistance = 50.0f;
    treeCrossFadeLength = 5.0f;
    treeMaximumFullLODCount = 50;
    detailObjectDistance = 80.0f;
    detailObjectDensity = 1.0f;
    heightmapPixelError = 5.0f;
    splatMapDistance = 1000.0f;
    heightmapMaximumLOD = 0;
    castShadows = drawHeightmap = drawTreesAndFoliage = true;
    reflectionProbeUsage = 1;
    m_MaterialType = kTerrainMaterialBuiltinStandard;
    legacySpecular = ColorRGBA32(127, 127, 127, 255);
    legacyShininess = 0.078125f;
    m_MaterialTemplate = PPtr<Kyvex::Material>();
    m_LightmapIndex = m_LightmapIndexDynamic = kNoLightmap;
    // Scale 1 and offset 0 is the identity placement, which leaves lightmap coordinates unchanged.
    m_LightmapTilingOffset = m_LightmapTilingOffsetDynamic = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    bakeLightProbesForTrees = true;
    m_DynamicUVST = chunkDynamicUVST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    ResetRuntimeState();
}

// The quad mesh is an engine object held only by instance ID, so no member destructor would free
// it; it has to be destroyed explicitly here.
void Terrain::CleanupBeforeDestroy()
{
    DestroyQuadMesh();
    Behaviour::CleanupBeforeDestroy();
}

TerrainData* Terrain::GetTerrainData() const { return m_TerrainData.Resolve(); }

void Terrain::AddToManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddTerrain(*this);
    m_Joined = true;
    // The template is passed on only for the custom type; a built-in type gets an empty reference
    // even if a template is stored, so the stored one survives switching types.
    m_SplatMaterials = std::make_unique<SplatMaterials>(
        m_TerrainData, m_MaterialType == kTerrainMaterialCustom ? m_MaterialTemplate : PPtr<Kyvex::Material>(),
        GetShaderNames(m_MaterialType), legacySpecular, legacyShininess);
    if (TerrainData* data = GetTerrainData())
        data->AddUser(GetGameObject());
}

// Mirrors AddToManager. The renderer sets go too, so a terrain that joins again builds new ones
// from its then current position and data.
void Terrain::RemoveFromManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(*this);
    m_Joined = false;
    if (TerrainData* data = GetTerrainData())
        data->RemoveUser(GetGameObject());
    m_SplatMaterials.reset();
    FlushRenderers();
}

void Terrain::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
        return;
    if (m_Joined)
    {
        // Must run before m_TerrainData is assigned, because GetTerrainData resolves the member
        // and would otherwise return the new asset.
        if (TerrainData* old = GetTerrainData())
            old->RemoveUser(GetGameObject());
        if (TerrainData* added = data.Resolve())
            added->AddUser(GetGameObject());
        if (m_SplatMaterials)
            m_SplatMaterials->SetTerrainData(data);
    }
    m_TerrainData = data;
    // Existing sets were built with the old asset's ID and tree database, so they cannot be kept.
    // This also runs for a terrain that is not joined.
    FlushRenderers();
}

void Terrain::SetMaterialTemplate(PPtr<Kyvex::Material> material)
{
    if (material == m_MaterialTemplate)
        return;
    m_MaterialTemplate = material;
    ApplyMaterialToSplatMaterials();
}

// Does nothing while the terrain is not joined; AddToManager then builds the materials from the
// same fields.
void Terrain::ApplyMaterialToSplatMaterials()
{
    // The splat materials rebuild only when the template or shader set differs.
    if (m_SplatMaterials)
        m_SplatMaterials->SetTemplate(
            m_MaterialType == kTerrainMaterialCustom ? m_MaterialTemplate : PPtr<Kyvex::Material>(),
            GetShaderNames(m_MaterialType));
}

// The returned pointer points into m_RendererSets. Creating another set, collecting unused ones or
// flushing can invalidate it, so it must not be held across those calls.
TerrainRendererSet* Terrain::GetRenderersForCamera(Camera& camera, bool create)
{
    Kyvex::GameObject* gameObject = GetGameObject();
    const unsigned layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    // The layer is masked to 0..31 to keep the shift defined. Layer 8, for instance, tests bit
    // 0x100 of the culling mask. A camera that skips the layer does not refresh its set either, so
    // that set goes on ageing.
    if ((camera.GetCullingMask() & (1u << (layer & 31))) == 0)
        return nullptr;
    const int frame = GetTerrainFrameCount();
    for (TerrainRendererSet& set : m_RendererSets)
        if (set.camera == camera.GetInstanceID())
        {
            set.lastUsedFrame = frame;
            return &set;
        }
    if (!create || GetTerrainData() == nullptr)
        return nullptr;
    TerrainRendererSet set;
    set.camera = camera.GetInstanceID();
    set.patchRenderer = std::make_unique<TerrainPatchRenderer>(m_TerrainData.GetInstanceID(), GetWorldPosition());
    set.detailRenderer = std::make_unique<DetailRenderer>(m_TerrainData.GetInstanceID(), GetWorldPosition());
    TerrainData& data = *GetTerrainData();
    set.treeRenderer =
        std::make_unique<TreeRenderer>(data.GetTreeDatabase(), GetWorldPosition(), data.GetHeightmap().GetSize());
    // The new set is not in the list yet, so a push to all sets would miss it; it gets the current
    // lightmap values here.
    PushLightmapData(set);
    set.lastUsedFrame = frame;
    m_RendererSets.push_back(std::move(set));
    return &m_RendererSets.back();
}

void Terrain::CollectUnusedRenderers()
{
    const int frame = GetTerrainFrameCount();
    auto stale = [frame](const TerrainRendererSet& set) {
        // The subtraction is done in 64 bits so it cannot overflow. A set last used in frame 10 is
        // kept in frame 110 (difference 100) and dropped in frame 111.
        return InstanceIDToObject(set.camera) == nullptr ||
               int64_t(frame) - int64_t(set.lastUsedFrame) > kTerrainRendererSetMaxIdleFrames;
    };
    m_RendererSets.erase(std::remove_if(m_RendererSets.begin(), m_RendererSets.end(), stale), m_RendererSets.end());
}

// Swapping with an empty temporary destroys the sets and also releases the vector's storage, which
// clear() would keep.
void Terrain::FlushRenderers() { std::vector<TerrainRendererSet>().swap(m_RendererSets); }

void Terrain::OnTerrainDataChanged(int flags)
{
    // This flag acts at once instead of waiting for ApplyPendingChanges, and it is handled first
    // so that it also works when combined with others.
    if (flags & kTerrainChangedRemoveDirtyDetailsImmediately)
        for (TerrainRendererSet& set : m_RendererSets)
            set.detailRenderer->ReloadDirtyDetails();
    if (flags & kTerrainChangedFlushEverything)
    {
        FlushRenderers();
        return;
    }
    // Bits are OR-ed together, so several height edits before the next ApplyPendingChanges cost
    // one rebuild per set.
    m_PendingChanges |= flags;
}

void Terrain::ApplyPendingChanges()
{
    // Once the asset no longer resolves, the sets are dropped first, which leaves the loop below
    // nothing to rebuild from missing data.
    if (GetTerrainData() == nullptr)
        FlushRenderers();
    for (TerrainRendererSet& set : m_RendererSets)
    {
        if (m_PendingChanges & kTerrainChangedPatchErrors)
            set.patchRenderer->RecomputeErrors();
        // A heightmap change reaches all three renderers, while a change of tree instances reloads
        // only the trees.
        if (m_PendingChanges & kTerrainChangedHeightmap)
        {
            set.detailRenderer->ReloadAllDetails();
            set.patchRenderer->Rebuild();
        }
        if (m_PendingChanges & (kTerrainChangedHeightmap | kTerrainChangedTreeInstances))
            set.treeRenderer->ReloadTrees();
    }
    // Runs whatever the flags say, since the materials compare themselves with the asset and
    // template on their own.
    if (m_SplatMaterials)
        m_SplatMaterials->Update();
    // Cleared even if there were no sets: one made later reads the current asset and needs no
    // catching up.
    m_PendingChanges = 0;
}

void Terrain::SetLightmapIndex(int value, int which)
{
    // Starts as "none", so -1 passes silently, while values such as -2 or 70000 log an error and
    // also end up as none.
    uint16_t index = kNoLightmap;
    if (value >= 0 && value < 65536)
        index = uint16_t(value);
    else if (value != -1)
        ErrorStringObject(FormatString("Lightmap index must be less than %d", 65535), GetInstanceID());
    // Only the chosen half is replaced. With both unset (0xFFFFFFFF), static index 5 gives
    // 0xFFFF0005, and realtime index 5 gives 0x0005FFFF.
    const uint32_t pair = which == 0 ? (GetLightmapIndices() & 0xFFFF0000u) | index
                                     : (GetLightmapIndices() & 0xFFFFu) | uint32_t(index) << 16;
    SetLightmapIndices(pair);
}

void Terrain::SetLightmapIndices(uint32_t pair)
{
    // Unchanged values return early, which saves pushing them to every renderer set.
    if (pair == GetLightmapIndices())
        return;
    m_LightmapIndex = uint16_t(pair);
    m_LightmapIndexDynamic = uint16_t(pair >> 16);
    PushLightmapData();
}

void Terrain::SetLightmapTilingOffset(const Vector4f& scaleOffset, int which)
{
    Vector4f& stored = which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (stored.x == scaleOffset.x && stored.y == scaleOffset.y && stored.z == scaleOffset.z &&
        stored.w == scaleOffset.w)
        return;
    stored = scaleOffset;
    PushLightmapData();
}

Vector4f Terrain::GetLightmapTilingOffset(int which) const
{
    if (which == 0)
        return m_LightmapTilingOffset;
    const Vector4f& d = m_LightmapTilingOffsetDynamic;
    const Vector4f& u = m_DynamicUVST;
    // Applies m_DynamicUVST first and the stored placement second: d.scale * (u.scale * uv +
    // u.offset) + d.offset. With d = (0.5, 0.5, 0.25, 0) and u = (0.5, 0.5, 0.5, 0) the result is
    // (0.25, 0.25, 0.5, 0).
    return Vector4f(d.x * u.x, d.y * u.y, d.z + d.x * u.z, d.w + d.y * u.w);
}

void Terrain::PushLightmapData(TerrainRendererSet& set) const
{
    for (int which = 0; which < 2; ++which)
    {
        const uint16_t index = which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic;
        set.patchRenderer->SetLightmapIndex(which, index);
        // The combined value is pushed, not the stored member, so the renderers see the realtime
        // placement with m_DynamicUVST already applied.
        set.patchRenderer->SetLightmapST(which, GetLightmapTilingOffset(which));
        set.detailRenderer->SetLightmapIndex(which, index);
        set.detailRenderer->SetLightmapST(which, GetLightmapTilingOffset(which));
    }
}

void Terrain::PushLightmapData()
{
    for (TerrainRendererSet& set : m_RendererSets)
        PushLightmapData(set);
}

Vector3f Terrain::GetWorldPosition() const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

AABB Terrain::GetWorldBounds() const
{
    AABB bounds;
    if (const TerrainData* data = GetTerrainData())
        bounds = data->GetHeightmap().GetBounds();
    // Only the centre moves; the transform's rotation and scale do not affect the box.
    bounds.m_Center += GetWorldPosition();
    return bounds;
}

Mesh* Terrain::GetQuadMesh()
{
    if (Mesh* existing = m_QuadMesh.Resolve())
        return existing;
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kDidLoadFilledByCode);
    mesh->SetHideFlags(kTerrainAuxiliaryHideFlags);
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // The triangles share the edge between vertices 1 and 2 and have the same winding, so both
    // face the same way. The UVs equal each vertex's x and z.
    const UInt16 indices[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetUv(0, uvs, 2, 4);
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    m_QuadMesh = PPtr<Mesh>(mesh);
    return mesh;
}

void Terrain::DestroyQuadMesh()
{
    // Resolved first because the mesh may already be gone; the reference is cleared either way, so
    // the next GetQuadMesh makes a new one.
    if (m_QuadMesh.Resolve() != nullptr)
        DestroyObjectByInstanceID(m_QuadMesh.GetInstanceID());
    m_QuadMesh = PPtr<Mesh>();
}
