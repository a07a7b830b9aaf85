#pragma once
// The splat block of a TerrainData: the texture layers painted over the
// ground and the blend-weight textures (alphamaps, four layers per texture)
// that say where each shows, and what is made of them at run time: blend
// maps for layers without one, the per-texel layer weights, and the base
// map (the layers blended into one texture, drawn far from the camera)
// with its metallic/specular companion.
//
// Threading: read, and the base maps generated, on the loading thread
// before publication (those textures then have no instance ID until the
// main thread registers and uploads them); everything else on the main
// thread. Ownership: the block owns its arrays and both base maps; the
// layer textures and alphamaps are references only.
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

class TerrainData;

// The mip level of a layer texture of `texels` texels whose one tile
// covers `texelsPerTile` base-map texels: about one layer texel per
// base-map texel, 0 when the texture has fewer texels than the tile.
int ChooseSplatMipLevel(int64_t texels, int64_t texelsPerTile, int mipCount);

// One splat layer.
struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize{15.0f, 15.0f}; // world size of one texture tile
    Vector2f tileOffset{0.0f, 0.0f};
    Vector4f specularMetallic{0.0f, 0.0f, 0.0f, 0.0f};
    float smoothness = 0.0f;

    static const char* GetTypeString() { return "SplatPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(normalMap, "normalMap");
        transfer.Transfer(tileSize, "tileSize", 0x200000);
        transfer.Transfer(tileOffset, "tileOffset", 0x200000);
        transfer.Transfer(specularMetallic, "specularMetallic", 0x200000);
        transfer.Transfer(smoothness, "smoothness");
    }
};

// A texture the splat block owns: reached by its pointer until it is
// registered, by its instance ID afterwards (the engine's clean-up may have
// destroyed it first).
class OwnedSplatTexture
{
public:
    Texture2D* Get() const;
    void Set(Texture2D* texture);
    // Gives an unregistered texture its instance ID.
    void Register();
    void Destroy();
    bool IsRegistered() const { return m_InstanceID != 0; }

private:
    Texture2D* m_Unregistered = nullptr;
    int m_InstanceID = 0;
};

// A texture without an instance ID (the loading thread may make it), with
// its defaults; the main thread registers it. Null without the class.
Texture2D* NewUnregisteredTerrainTexture();

// The largest alphamap or base-map side a stored asset may ask for (texels).
constexpr int kMaxSplatMapResolution = 4096;

class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData* owner) : m_Owner(owner) {}

    std::vector<SplatPrototype> splats;
    std::vector<PPtr<Texture2D>> alphaTextures;
    int alphamapResolution = 512;
    int baseMapResolution = 512;
    int colorSpace = -1; // -1: not recorded
    bool materialRequiresMetallic = true;
    bool materialRequiresSmoothness = true;

    // Whether the alphamaps can hold every layer (four layers a texture);
    // `problem` says what does not fit.
    bool CheckSizes(std::string& problem) const;
    // Drops every layer and alphamap (a block that failed its checks).
    void Clear();

    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    // Awake steps: on the loading thread the base maps are made
    // unregistered; on the main thread missing alphamaps are made and the
    // base maps generated, or registered when the loading thread made them.
    void AwakeAfterLoadThreaded();
    void AwakeAfterLoad();
    void CleanupBeforeDestroy();

    // Every alphamap entry i < ceil(layers / 4) that does not resolve gets
    // a new texture ("SplatAlpha %u" with the entry count): entry 0 all
    // layer 0, the others all zero.
    void CreateMissingAlphaTextures();
    // One byte per layer per alphamap texel: texel t (row * r + column, r
    // the alphamap resolution) holds layers 0..n-1 at n * t ... Logs what
    // does not fit (a missing or mis-sized alphamap weighs 0). False (no
    // weights) for a resolution outside 1..kMaxSplatMapResolution.
    bool GetSplatWeights(std::vector<UInt8>& weights);
    // Blends the layers into the base map (and the metallic/specular one);
    // `threaded`: on the loading thread, only when every texture resolves,
    // leaving the maps unregistered.
    void GenerateBasemap(bool threaded);
    void RegisterBasemaps();
    void RegenerateBasemapIfDirty();
    bool IsBasemapDirty() const { return m_BasemapDirty; }

    // The base map (regenerated first when made for another colour space),
    // or none until it has an instance ID (or before the asset's awake made
    // it); the metallic/specular one likewise.
    Texture2D* GetBasemap();
    Texture2D* GetMetallicBasemap() const;
    Texture2D* GetAlphaTexture(int index) const;
    void SetMaterialRequiresMetallic(bool required);
    void SetMaterialRequiresSmoothness(bool required);

    static const char* GetTypeString() { return "SplatDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(splats, "m_Splats");
        transfer.Transfer(alphaTextures, "m_AlphaTextures");
        transfer.Transfer(alphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(baseMapResolution, "m_BaseMapResolution");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        transfer.Transfer(materialRequiresMetallic, "m_MaterialRequiresMetallic");
        transfer.Transfer(materialRequiresSmoothness, "m_MaterialRequiresSmoothness");
        transfer.Align();
    }

private:
    int OwnerID() const;
    // Alphamap `index`; on the loading thread (`threaded`) only one already read.
    Texture2D* ResolveAlphaTexture(size_t index, bool threaded) const;
    bool GetSplatWeights(std::vector<UInt8>& weights, bool threaded);
    // The target textures of a generation, made or resized; false when one cannot be.
    bool PrepareBasemapTextures(bool threaded);
    void BlendBasemap(Texture2D& target, const std::vector<UInt8>& weights, bool threaded);
    void BlendMetallicBasemap(Texture2D& target, const std::vector<UInt8>& weights);
    void DestroyBasemaps();

    TerrainData* m_Owner;
    OwnedSplatTexture m_BaseMap;         // format RGBA32 with mips
    OwnedSplatTexture m_MetallicBaseMap; // side min(alphamap resolution, base map / 4)
    bool m_BasemapDirty = true;
};
