// A terrain's patches handed to a camera as one-frame renderers and drawn
// by its forward loop with a material whose shader colours by height (red
// above 0.5, green below) over a magenta clear, seen from above by an
// orthographic camera: a 3-sample bump shows at the finest level and is
// gone at the root's, where one patch draws the whole terrain.
#include <cmath>

#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"
#include "Tools/TerrainImport/TerrainHeightmaps.h"

namespace
{
const ColorRGBAf kMagentaClear(1, 0, 1, 1);

std::string HeightShader()
{
    return "Shader \"Test/TerrainHeight\" { SubShader { Pass { " +
           Program("v = vec4(_glesVertex.y > 0.5 ? 1.0 : 0.0);", "c = v.x > 0.5 ? vec4(1, 0, 0, 1) : vec4(0, 1, 0, 1);") +
           " } } }";
}

class TerrainCameraPixels : public CameraPixels
{
protected:
    void TearDown() override
    {
        m_Renderer.reset();
        if (m_Data != nullptr)
            DestroyObjectByInstanceID(m_Data->GetInstanceID());
        CameraPixels::TearDown();
    }
    // 129 x 129 flat samples with a bump of 3 x 3 samples at 59..61, off
    // the root's grid of every 8 samples; one unit high.
    TerrainPatchRenderer& NewBumpTerrain()
    {
        m_Data = static_cast<TerrainData*>(Object::CreateByClassID(TerrainData::kClassID, 0, kMemBaseObject));
        Heightmap& heightmap = m_Data->GetHeightmap();
        heightmap.SetResolution(129, 129, 3);
        heightmap.SetScale(Vector3f(1, 1, 1));
        heightmap.Heights().assign(129 * 129, 0);
        for (int x = 59; x <= 61; ++x)
            for (int z = 59; z <= 61; ++z)
                heightmap.Heights()[size_t(x) * 129 + size_t(z)] = 32766;
        ComputePatchData(heightmap);
        m_Renderer = std::make_unique<TerrainPatchRenderer>(m_Data->GetInstanceID(), Vector3f(0, 0, 0));
        return *m_Renderer;
    }
    // Straight down on the terrain: 2 samples a pixel, world x to the right, z up.
    Camera& NewTopDownCamera()
    {
        Camera& camera = NewSolidCamera("Top", 0.0f, kMagentaClear);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(64.0f);
        Transform& transform = Get<Transform>(*camera.GetGameObject());
        transform.SetPosition(Vector3f(64, 50, 64));
        transform.SetRotation(Quaternionf(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f))); // +z to -y
        return camera;
    }
    // The patches of one frame, selected for a viewer 3 units above the bump
    // at pixel error 1, given to the camera and drawn.
    void Frame(TerrainPatchRenderer& terrain, Camera& camera, const Kyvex::Material& material, int maxLOD)
    {
        RenderFrame([&] {
            TerrainLODView view;
            view.position = Vector3f(60, 3, 60);
            view.pixelHeight = float(kCameraPixelsSize);
            terrain.SelectLOD(view, maxLOD, 1.0f, 1e30f);
            terrain.EnforceNeighbourLevels();
            const Kyvex::Material* materials[1] = {&material};
            TerrainRenderParams params;
            params.target = &camera.GetIntermediateRenderers();
            params.splatMaterials = materials;
            params.splatMaterialCount = 1;
            terrain.Render(params);
            patches = camera.GetIntermediateRenderers().size();
        });
    }
    int Count(uint32_t colour) const
    {
        return int(std::count(m_Pixels.begin(), m_Pixels.end(), colour));
    }

    size_t patches = 0;

private:
    TerrainData* m_Data = nullptr;
    std::unique_ptr<TerrainPatchRenderer> m_Renderer;
};

constexpr uint32_t kRed = Rgba(255, 0, 0), kGreen = Rgba(0, 255, 0), kMagenta = Rgba(255, 0, 255);
} // namespace

TEST_F(TerrainCameraPixels, TheBumpShowsAtTheFinestLevelAndTheRootDrawsFlatGroundInOnePatch)
{
    TerrainPatchRenderer& terrain = NewBumpTerrain();
    Camera& camera = NewTopDownCamera();
    Kyvex::Material& material = NewMaterial(HeightShader(), ColorRGBAf(1, 1, 1, 1));

    Frame(terrain, camera, material, 0);
    EXPECT_GT(patches, 1u);
    // Samples 59..61 are pixels 118..122 (2 pixels a sample from x = 0).
    EXPECT_EQ(Pixel(120, 120), kRed);
    EXPECT_EQ(Pixel(20, 200), kGreen);
    EXPECT_EQ(Count(kMagenta), 0);

    Frame(terrain, camera, material, 3);
    EXPECT_EQ(patches, 1u);
    EXPECT_EQ(Pixel(120, 120), kGreen);
    EXPECT_EQ(Count(kRed), 0);
    EXPECT_EQ(Count(kMagenta), 0);
    camera.SetEnabled(false);
}
