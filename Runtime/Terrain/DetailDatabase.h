#pragma once
// The detail block of a TerrainData: grass and small meshes scattered in
// square patches of samples. Each patch lists the detail layers present in
// it and, per layer, an object count for each of its samples. The block's
// stream also carries the tree block (TreeDatabase), between the waving
// grass settings and the atlas textures.
//
// At run time the block prepares each layer's geometry (a textured quad or
// the mesh of a prefab), packs the layer textures into one atlas, removes
// the counts of layers that no longer exist and builds the mesh of one patch
// for one render mode (BuildPatchMesh). Generation is exact: every sample is
// placed from its own seed, so a patch always gives the same mesh whatever
// order patches are built in. The detail renderer draws the meshes.
//
// Threading: read and AwakeAfterLoadThreaded on the loading thread before
// publication, everything else on the main thread; one patch at a time (the
// random generator lives in the block). Ownership: the block owns its
// arrays, its generated layer geometry and its atlas; prototypes and
// textures are references only; the tree block belongs to the TerrainData;
// a built patch mesh belongs to the caller.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;
class TerrainData;

struct DetailPatch
{
    AABB bounds{};
    bool dirty = false;                 // cached meshes of the patch are rebuilt (not stored)
    std::vector<UInt8> layerIndices;    // detail layers present in the patch
    std::vector<UInt8> numberOfObjects; // per listed layer, one count per sample of the patch

    static const char* GetTypeString() { return "DetailPatch"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(layerIndices, "layerIndices");
        transfer.Align();
        transfer.Transfer(numberOfObjects, "numberOfObjects");
        transfer.Align();
    }
};

enum DetailRenderMode
{
    kDetailBillboard = 0,   // camera-facing grass quads
    kDetailVertexLit = 1,   // lit meshes
    kDetailWavingGrass = 2, // waving grass meshes
    kDetailRenderModeCount = 3,
};

// One detail layer.
struct DetailPrototype
{
    PPtr<Kyvex::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f, maxWidth = 2.0f;
    float minHeight = 1.0f, maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor{67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f};
    ColorRGBAf dryColor{205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f};
    float lightmapFactor = 1.0f;
    SInt32 renderMode = 2;
    SInt32 usePrototypeMesh = 0;

    // One instance's geometry, made by DetailDatabase::SetupLayers, never
    // stored. Empty vertices: the layer produces nothing.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs; // in the atlas once it is packed
    std::vector<ColorRGBA32> colors;
    std::vector<UInt16> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(prototype, "prototype");
        transfer.Transfer(prototypeTexture, "prototypeTexture");
        transfer.Transfer(minWidth, "minWidth");
        transfer.Transfer(maxWidth, "maxWidth");
        transfer.Transfer(minHeight, "minHeight");
        transfer.Transfer(maxHeight, "maxHeight");
        transfer.Transfer(noiseSpread, "noiseSpread");
        transfer.Transfer(bendFactor, "bendFactor");
        StoredColorRGBAf healthy{healthyColor};
        transfer.Transfer(healthy, "healthyColor");
        StoredColorRGBAf dry{dryColor};
        transfer.Transfer(dry, "dryColor");
        transfer.Transfer(lightmapFactor, "lightmapFactor");
        transfer.Transfer(renderMode, "renderMode");
        transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
        // Version 1 had no mesh flag: a layer with a prototype object draws its mesh.
        if (transfer.IsVersion(1))
        {
            const bool threaded = (transfer.GetFlags() & kLoadedByPersistentManager) != 0;
            usePrototypeMesh = ResolveInstanceIDForRead(prototype.GetInstanceID(), threaded) != nullptr ? 1 : 0;
        }
    }
};

class DetailDatabase
{
public:
    DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Owner(owner), m_Trees(trees) { m_Random.Seed(0); }
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    std::vector<DetailPatch> patches;
    std::vector<DetailPrototype> prototypes;
    int patchCount = 0;   // patches per side
    int patchSamples = 8; // samples per patch side
    std::vector<Vector3f> randomRotations;
    ColorRGBAf wavingGrassTint{0.7f, 0.6f, 0.5f, 0.0f};
    float wavingGrassStrength = 0.5f;
    float wavingGrassAmount = 0.5f;
    float wavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> preloadTextureAtlasData;

    // Whether the patch grid and every patch's counts agree with the patch
    // count, the samples per patch and the layers; `problem` says what does not.
    bool CheckSizes(std::string& problem) const;
    // Drops every patch and layer (a block that failed its checks).
    void Clear();

    // Loading thread: marks the layers dirty and packs the preload list
    // into an unregistered atlas when every entry is already loaded.
    void AwakeAfterLoadThreaded();
    // Main thread: RefreshLayers.
    void AwakeAfterLoad() { RefreshLayers(); }
    void RefreshLayersIfDirty();
    // Prepares every layer, then registers (loading-thread atlas) or packs the atlas.
    void RefreshLayers();
    void SetLayersDirty() { m_LayersDirty = true; }
    bool AreLayersDirty() const { return m_LayersDirty; }
    // Removes every patch's counts of layers that do not exist, logging each
    // removed layer number once.
    void RemoveInvalidLayers();
    void CleanupBeforeDestroy();
    // The atlas of every layer texture: null until built; unregistered
    // (instance ID 0) between the loading thread and RefreshLayers.
    Texture2D* GetAtlas() const { return m_Atlas.Get(); }

    // Patch (c, r): column c along x, row r along z; false outside the grid.
    bool IsPatchEmpty(int c, int r) const;
    bool IsPatchDirty(int c, int r) const;

    struct PatchGeometry
    {
        int vertices = 0;
        int indices = 0;
        std::vector<int> instances; // per position of the patch's layer list (0 for other modes)
    };
    // The size of the patch's mesh for render mode `mode` at density d (0..1).
    PatchGeometry CountPatchGeometry(int c, int r, int mode, float d) const;
    // The patch's mesh for `mode`, in the terrain's local space, or null when
    // it would hold nothing. `size` is the heightmap's size; the caller owns the mesh.
    Mesh* BuildPatchMesh(int c, int r, int mode, const Vector3f& size, float d);

    // The vertex budget of one patch mesh of one render mode (16-bit indices).
    static constexpr int kMaxPatchVertices = 65000;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(patches, "m_Patches");
        transfer.Transfer(prototypes, "m_DetailPrototypes");
        transfer.Transfer(patchCount, "m_PatchCount");
        transfer.Transfer(patchSamples, "m_PatchSamples");
        transfer.Transfer(randomRotations, "m_RandomRotations");
        StoredColorRGBAf tint{wavingGrassTint};
        transfer.Transfer(tint, "WavingGrassTint");
        transfer.Transfer(wavingGrassStrength, "m_WavingGrassStrength");
        transfer.Transfer(wavingGrassAmount, "m_WavingGrassAmount");
        transfer.Transfer(wavingGrassSpeed, "m_WavingGrassSpeed");
        m_Trees->Transfer(transfer);
        if (transfer.IsVersionSmallerOrEqual(1))
            m_Trees->legacyScale = 1;
        transfer.Transfer(preloadTextureAtlasData, "m_PreloadTextureAtlasData");
    }

private:
    // Prepares every layer's geometry; answers each layer's texture (null: none).
    std::vector<Texture2D*> SetupLayers();
    void PackAtlas(const std::vector<Texture2D*>& textures);
    void RemapTexCoords(const std::vector<Rectf>& rects);
    const DetailPatch* FindPatch(int c, int r) const;
    struct Generator;

    TerrainData* m_Owner;
    TreeDatabase* m_Trees;
    bool m_LayersDirty = true;
    OwnedSplatTexture m_Atlas;
    std::vector<Rectf> m_AtlasRects; // per layer, from the loading-thread pack to RefreshLayers
    GlobalRandomState m_Random;
};
