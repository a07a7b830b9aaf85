#pragma once
// The splat block of a TerrainData: the texture layers painted over the
// ground and the blend-weight textures (alphamaps, four layers per texture)
// that say where each shows. This holds the stored records; the materials
// and base maps made from them come with the terrain's renderer.
//
// Threading: read on the loading thread before publication, used on the
// main thread. Ownership: the block owns its arrays; textures are
// references only.
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

class TerrainData;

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
    TerrainData* m_Owner;
};
