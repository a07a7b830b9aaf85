#pragma once
// Terrains in a scene: the terrain manager installed, a script mapper that
// lists the built-in terrain shaders (the sample data's own texts), a time
// manager whose frame count the test sets, terrain data assets and Terrain
// game objects made per test and freed after it.
#include <memory>

#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tests/LogRecorder.h"
#include "Tools/TerrainImport/TerrainHeightmaps.h"

// Local IDs of the terrain shaders in the sample's built-in resources
// (30103-30107: the legacy diffuse and specular sets; 30116 the standard
// set's base-map shader).
constexpr SInt64 kSplatShaderID = 30100, kSplatAddPassShaderID = 30101, kDiffuseShaderID = 30102,
                 kSplatBaseShaderID = 30116;

class TerrainScene : public CameraPixels
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The shader of a text, listed under its name in the script mapper.
    Shader& NewNamedShader(const std::string& text, const char* name);
    // The built-in standard splat, add-pass and base-map shaders, listed;
    // with `legacySets` the diffuse and specular sets too.
    void AddTerrainShaders(bool legacySets = false);
    // "Diffuse" alone, after the lit library its passes come from.
    Shader& AddDiffuseShader();
    TerrainData& NewData(const HeightmapRecipe& recipe);
    // Flat 129 x 129 data whose alphamaps are 4 and base map 16 texels a side.
    TerrainData& NewSmallSplatData();
    // A Terrain on an active game object at `position`, drawing `data`.
    Terrain& NewTerrain(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0), const char* name = "Terrain");
    // A side x side RGBA32 texture of one colour, with mips.
    Texture2D& NewSolidTexture(int side, ColorRGBA32 colour, int format = 4);
    // Two layers split left (x < half) and right by an alphamap.
    void AddSplitLayers(TerrainData& data, ColorRGBA32 left, ColorRGBA32 right, float tile);
    void SetFrame(int frame) { m_Time->SetFrameCount(frame); }
    Camera& NewTopDownCamera(const Vector3f& position, float size);
    // A white directional light straight down: level ground takes exactly 1
    // of it (the terrain shaders are lit; the scene has no ambient light).
    Light& NewSun() { return NewLight(1, Vector3f(0, 10, 0), Quaternionf(0.707107f, 0, 0, 0.707107f), ColorRGBAf(1, 1, 1, 1)); }
    // A layer's colour as the Standard terrain shader draws it under the sun:
    // the metallic workflow keeps a dielectric's reflectance (0.2209) out of
    // the diffuse colour. The base map's legacy diffuse shader keeps it.
    static ColorRGBA32 StandardLit(ColorRGBA32 colour)
    {
        auto lit = [](UInt8 c) { return UInt8(c * 0.779084f + 0.5f); };
        return ColorRGBA32(lit(colour.r), lit(colour.g), lit(colour.b), colour.a);
    }
    // The terrain manager's culling passes for the camera, with its mask;
    // the patches stay in the camera's list until the caller clears it.
    static void CullTerrains(Camera& camera);
    Object& Keep(Object& object)
    {
        m_Kept.push_back(object.GetInstanceID());
        return object;
    }

    ScriptMapper* m_Mapper = nullptr;
    TimeManager* m_Time = nullptr;

private:
    std::vector<int> m_Kept;
    Object* m_SavedMapper = nullptr;
    Object* m_SavedTime = nullptr;
};
