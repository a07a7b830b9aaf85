#pragma once
// The materials one terrain is drawn with: near the camera the splat
// passes, each blending four layers of the TerrainData's splat block in the
// shader (slot i: layers 4i..4i+3, at most eight passes), far away the
// base-map material showing the pre-blended base map. It finds the terrain
// shaders (main, add-pass, base map) from the material template or by the
// names of the terrain's material type, and keeps the materials' textures,
// tilings and colours up to date with the asset (Update, once a frame),
// and its pass materials' keywords with the scene's reflections.
//
// Threading: main thread. Ownership: owned by a joined Terrain; owns its
// materials (hide flags 61), destroyed with it or when no longer needed;
// the TerrainData, the template and the shaders are references.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Objects/PPtr.h"

class Shader;
class TerrainData;
namespace Kyvex
{
class Material;
}

// The shader names of a terrain material type.
struct TerrainShaderNames
{
    const char* main;
    const char* addPass;
    const char* baseMap;
};

class SplatMaterials
{
public:
    static constexpr int kMaxPasses = 8;

    SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Kyvex::Material> materialTemplate,
                   const TerrainShaderNames& shaders, ColorRGBA32 legacySpecular, float legacyShininess);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void SetTerrainData(PPtr<TerrainData> terrainData);
    void SetTemplate(PPtr<Kyvex::Material> materialTemplate, const TerrainShaderNames& shaders);
    void SetLegacyValues(ColorRGBA32 specular, float shininess);
    void Update();

    // Appends the pass materials of slots 0, 1, ... up to the first empty one.
    void GetPassMaterials(std::vector<Kyvex::Material*>& out) const;
    Kyvex::Material* GetBaseMapMaterial() const;
    Shader* GetMainShader() const { return m_MainShader; }
    Shader* GetAddPassShader() const { return m_AddPassShader; }
    Shader* GetBaseMapShader() const { return m_BaseMapShader; }

private:
    void LoadShaders();
    void DestroyMaterials();
    void UpdatePassMaterial(int slot, TerrainData* data, Kyvex::Material* materialTemplate, bool templateChanged);
    void UpdateBaseMapMaterial(TerrainData* data, Kyvex::Material* materialTemplate, bool templateChanged);
    void SetLegacyProperties(Kyvex::Material& material) const;
    // The pass and base-map materials' "_BLACK_REFLECTIONS" keyword: on while every
    // reflection in the scene is the black cube (ReflectionProbes).
    void UpdateReflectionKeyword();

    PPtr<TerrainData> m_TerrainData;
    PPtr<Kyvex::Material> m_Template;
    int64_t m_TemplateCRC = -1; // of the template's properties when last applied
    TerrainShaderNames m_ShaderNames;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_MainShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    // Kept by instance ID: the engine's clean-up may destroy them first.
    PPtr<Kyvex::Material> m_PassMaterials[kMaxPasses];
    PPtr<Kyvex::Material> m_BaseMapMaterial;
};
