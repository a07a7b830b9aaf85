#pragma once
// Terrain (class 218): the component that puts a TerrainData into the
// scene. It carries the drawing settings (distances and densities of the
// heightmap, trees and details, shadows, probes, the material choice and
// the lightmap placement), joins the terrain manager while it is enabled
// and active, owns the terrain's splat materials while joined, and keeps one
// renderer set per camera that has looked at it. The terrain manager drives
// the per-frame work (CullAllTerrains); the component applies the changes
// its TerrainData announces ("OnTerrainChanged") once a frame.
//
// Renderer sets are keyed by the camera's instance ID and the camera is
// resolved on use: a destroyed camera's set is dropped by
// CollectUnusedRenderers, and a later camera never inherits it. A set holds
// the patch renderer of the heightmap, the detail renderer and the tree
// renderer.
//
// Threading: main thread only. Ownership: owns its renderer sets, its splat
// materials and its quad mesh; the TerrainData, the material template, the
// cameras and the neighbour terrains are references (instance IDs).
#include <memory>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"

class Camera;
class Mesh;
class SplatMaterials;
class TerrainData;
struct TerrainShaderNames;
namespace Kyvex
{
class Material;
}

enum TerrainRenderFlags
{
    kTerrainRenderHeightmap = 1,
    kTerrainRenderTrees = 2,
    kTerrainRenderDetails = 4,
    kTerrainRenderAll = 7,
};

enum TerrainMaterialType
{
    kTerrainMaterialBuiltinStandard = 0,
    kTerrainMaterialBuiltinLegacyDiffuse = 1,
    kTerrainMaterialBuiltinLegacySpecular = 2,
    kTerrainMaterialCustom = 3,
};

// The renderers of one terrain for one camera.
struct TerrainRendererSet
{
    int camera = 0; // instance ID of the camera
    std::unique_ptr<TerrainPatchRenderer> patchRenderer;
    std::unique_ptr<DetailRenderer> detailRenderer;
    std::unique_ptr<TreeRenderer> treeRenderer;
    int lastUsedFrame = 0; // the time manager's frame count
};

// Sets unused for more frames than this are dropped.
constexpr int kTerrainRendererSetMaxIdleFrames = 100;

class Terrain : public Behaviour
{
public:
    static constexpr int kClassID = 218;
    static constexpr uint16_t kNoLightmap = 0xFFFF;

    Terrain(MemLabelIdentifier label, int mode);
    ~Terrain() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Registers the "OnTerrainChanged" handler.
    static void InitializeClass();

    void ResetToDefaults() override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The asset and the custom material: through these setters a joined
    // terrain updates its user registration and its materials.
    TerrainData* GetTerrainData() const;
    int GetTerrainDataID() const { return m_TerrainData.GetInstanceID(); }
    void SetTerrainData(PPtr<TerrainData> data);
    PPtr<Kyvex::Material> GetMaterialTemplate() const { return m_MaterialTemplate; }
    void SetMaterialTemplate(PPtr<Kyvex::Material> material);
    int GetMaterialType() const { return m_MaterialType; }
    void SetMaterialType(int type) { m_MaterialType = type; }
    // The shaders of the material type (type 3 and unknown types use type 1's).
    static const TerrainShaderNames& GetShaderNames(int materialType);

    // The renderer set of `camera`: none when the terrain's layer is not in
    // its culling mask; an existing one is marked used this frame; a new one
    // is made when `create` and the TerrainData resolves.
    TerrainRendererSet* GetRenderersForCamera(Camera& camera, bool create);
    // Drops sets whose camera is gone or that went unused for more than 100 frames.
    void CollectUnusedRenderers();
    // Applies and clears the pending change flags, then updates the splat materials.
    void ApplyPendingChanges();
    void OnTerrainDataChanged(int flags);
    void FlushRenderers();
    const std::vector<TerrainRendererSet>& GetRendererSets() const { return m_RendererSets; }

    // Lightmaps. `which`: 0 static, 1 realtime. An index of 65536 or more
    // (other than -1, stored as 0xFFFF) is refused with an error and stored as none.
    void SetLightmapIndex(int value, int which);
    // Both indices: static in the low half, realtime in the high half.
    void SetLightmapIndices(uint32_t pair);
    uint32_t GetLightmapIndices() const { return uint32_t(m_LightmapIndex) | uint32_t(m_LightmapIndexDynamic) << 16; }
    uint16_t GetLightmapIndex(int which) const { return which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic; }
    void SetLightmapTilingOffset(const Vector4f& scaleOffset, int which);
    // Static: as stored; realtime: the stored one combined with "m_DynamicUVST".
    Vector4f GetLightmapTilingOffset(int which) const;
    void SetDynamicUVST(const Vector4f& value) { m_DynamicUVST = value; }

    Vector3f GetWorldPosition() const;
    // The heightmap's box moved by the world position (only the offset without data).
    AABB GetWorldBounds() const;
    // The unit quad (four vertices, two triangles) for global illumination, made on first use.
    Mesh* GetQuadMesh();

    // Settings the terrain manager reads.
    float treeDistance = 5000.0f;
    float treeBillboardDistance = 50.0f;
    float treeCrossFadeLength = 5.0f;
    int treeMaximumFullLODCount = 50; // stored only
    float detailObjectDistance = 80.0f;
    float detailObjectDensity = 1.0f; // used clamped to 0..1
    float heightmapPixelError = 5.0f;
    float splatMapDistance = 1000.0f; // base-map distance
    int heightmapMaximumLOD = 0;
    bool castShadows = true;
    bool drawHeightmap = true;
    bool drawTreesAndFoliage = true;
    int reflectionProbeUsage = 1;
    ColorRGBA32 legacySpecular{127, 127, 127, 255};
    float legacyShininess = 0.078125f;
    bool bakeLightProbesForTrees = true;
    Vector4f chunkDynamicUVST{1.0f, 1.0f, 0.0f, 0.0f}; // its chunks' place in a realtime-GI system (scale, offset)

    // Runtime state the terrain manager reads and keeps.
    int renderFlags = kTerrainRenderAll;         // TerrainRenderFlags
    int neighbors[4] = {};                       // Terrain instance IDs: -x, +x, -z, +z
    Vector3f lastPosition{0.0f, 0.0f, 0.0f};     // where the sets were made
    bool collectDetailPatches = true;
    SplatMaterials* GetSplatMaterials() const { return m_SplatMaterials.get(); }
    bool IsJoined() const { return m_Joined; }
    int GetPendingChanges() const { return m_PendingChanges; }

private:
    void ResetRuntimeState();
    void DestroyQuadMesh();
    // Gives the splat materials the template and shader set of the current
    // material type (the template only for the custom type).
    void ApplyMaterialToSplatMaterials();
    // Copies the lightmap data into every set's patch and detail renderers.
    void PushLightmapData();
    void PushLightmapData(TerrainRendererSet& set) const;

    PPtr<TerrainData> m_TerrainData;
    int m_MaterialType = kTerrainMaterialBuiltinStandard;
    PPtr<Kyvex::Material> m_MaterialTemplate;
    uint16_t m_LightmapIndex = kNoLightmap;
    uint16_t m_LightmapIndexDynamic = kNoLightmap;
    Vector4f m_LightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_LightmapTilingOffsetDynamic{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_DynamicUVST{1.0f, 1.0f, 0.0f, 0.0f};

    bool m_Joined = false;
    int m_PendingChanges = 0;
    std::unique_ptr<SplatMaterials> m_SplatMaterials;
    PPtr<Mesh> m_QuadMesh; // by instance ID: the engine's clean-up may destroy it first
    std::vector<TerrainRendererSet> m_RendererSets;
};

// The frame count the renderer sets are aged by (the time manager's, 0 without one).
int GetTerrainFrameCount();
