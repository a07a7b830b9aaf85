#pragma once
// The detail block of a TerrainData: grass and small meshes scattered in
// square patches of samples. Each patch lists the detail layers present in
// it and, per layer, an object count for each of its samples. The block's
// stream also carries the tree block (TreeDatabase), between the waving
// grass settings and the atlas textures. This holds the stored records; the
// patch meshes and the detail renderer come with the details.
//
// Threading: read on the loading thread before publication, used on the
// main thread. Ownership: the block owns its arrays; prototypes and
// textures are references only; the tree block belongs to the TerrainData.
#include <string>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Terrain/TreeDatabase.h"

class TerrainData;

struct DetailPatch
{
    AABB bounds{};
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
    DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Owner(owner), m_Trees(trees) {}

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
    TerrainData* m_Owner;
    TreeDatabase* m_Trees;
};
