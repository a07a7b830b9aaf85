// Halos: the manager's handles, the strip of camera-facing fans with its
// near fade, the culling mask and the 3120-halo limit, and one draw on the
// recording device.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/Effects/Halos.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Camera/Tests/Effects/EffectsTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"

namespace
{
HaloEntry HaloAt(float z, float size, ColorRGBA32 color = ColorRGBA32(200, 100, 50, 255), uint32_t layers = 1)
{
    // The handle is not set, as WriteHaloVertices is called on plain records without a manager.
    // With x and y at 0, the vertex positions are the bare corner offsets.
    HaloEntry halo;
    halo.position = Vector3f(0, 0, z);
    halo.size = size;
    halo.color = color;
    halo.layerMask = layers;
    return halo;
}

// The camera at the origin looking down -z in view space: world = view.
std::vector<EffectVertex> Strip(const std::vector<HaloEntry>& halos, uint32_t mask, size_t* written, bool linear = false)
{
    // Room for every halo, because how many are skipped is known only after the call. The vector
    // is then cut to what was written, so its size tells the number of halos drawn.
    std::vector<EffectVertex> vertices(halos.size() * HaloManager::kVerticesPerHalo);
    *written = WriteHaloVertices(halos.data(), halos.size(), Matrix4x4f(), mask, linear,
                                 reinterpret_cast<uint8_t*>(vertices.data()));
    vertices.resize(*written * HaloManager::kVerticesPerHalo);
    return vertices;
}
} // namespace

TEST(Halos, HandlesGrowFromTheLastRecordAndRepeatAfterItGoes)
{
    HaloManager manager;
    EXPECT_EQ(manager.AddHalo(), 1);
    EXPECT_EQ(manager.AddHalo(), 2);
    EXPECT_EQ(manager.AddHalo(), 3);
    // A new handle is the last record's plus one. Without 3 the list ends at 2, so 3 is given out
    // again, and a handle kept after its removal can come to mean another halo.
    manager.RemoveHalo(3);
    EXPECT_EQ(manager.AddHalo(), 3);
    // Removing from the front leaves 2 and 3, so the next handle is 4 and the gap at 1 is not
    // filled.
    manager.RemoveHalo(1);
    EXPECT_EQ(manager.AddHalo(), 4);
    const HaloEntry& fresh = manager.GetHalos().back();
    EXPECT_EQ(fresh.color.GetPacked(), ColorRGBA32(0, 0, 0, 255).GetPacked());
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);
    manager.UpdateHalo(99, Vector3f(1, 2, 3), ColorRGBA32(), 2, 4); // unknown: nothing
    EXPECT_EQ(manager.GetHalos().size(), 3u);
}

// For size 5 the fade runs between the distances 5 and 10. At 7 the red is 200 * 103 >> 8 = 80. At
// 10 the factor reaches 256, which leaves 200 unchanged. At 5 or nearer, and behind the camera, no
// vertices are written.
TEST(Halos, ColourFadesWithinTwoSizesAndAHaloReachingTheCameraIsSkipped)
{
    struct Case
    {
        float z;
        size_t written;
        uint8_t red; // of 200
    };
    // Size 5: at z -7 the factor is floor(357 - 255 + 0.5) + 1 = 103.
    for (const Case c : {Case{-7, 1, uint8_t(200 * 103 >> 8)}, Case{-10, 1, 200}, Case{-20, 1, 200},
                         Case{-5, 0, 0}, Case{-3, 0, 0}, Case{2, 0, 0}})
    {
        size_t written = 0;
        const auto strip = Strip({HaloAt(c.z, 5)}, ~0u, &written);
        // ASSERT, because strip[0] below exists only if a halo was written.
        ASSERT_EQ(written, c.written) << c.z;
        if (written != 0)
        {
            EXPECT_EQ(strip[0].color.r, c.red) << c.z;
        }
    }
}

TEST(Halos, OneHaloIsAClosedFanOfTwentyOneVertices)
{
    size_t written = 0;
    const auto v = Strip({HaloAt(-20, 2)}, 1, &written);
    ASSERT_EQ(v.size(), 21u);
    // The centre is moved towards the camera by a third of the size, here from -20 to -19.334,
    // while the rim stays at -20.
    const Vector3f centre(0, 0, -20 + 0.333f * 2);
    // A strip has no fan of its own, so the centre returns between the rim vertices. It is doubled
    // at both ends, which makes the triangles joining one halo to the next empty. That gives 12
    // centre and 9 rim vertices.
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_EQ(v[i].position, centre) << i;
        EXPECT_EQ(v[i].u, 0.5f);
        EXPECT_EQ(v[i].v, 0.5f);
    }
    struct Rim
    {
        int index;
        float x, y, u, v;
    };
    // The rim walks round a square through its corners and edge middles, and the ninth point
    // repeats the first to close it. The texture coordinate follows the offset: x of -2, 0 and 2
    // gives u of 0, 0.5 and 1.
    for (const Rim r : {Rim{2, -2, 0, 0, 0.5f}, Rim{4, -2, -2, 0, 0}, Rim{6, 0, -2, 0.5f, 0}, Rim{8, 2, -2, 1, 0},
                        Rim{10, 2, 0, 1, 0.5f}, Rim{12, 2, 2, 1, 1}, Rim{14, 0, 2, 0.5f, 1}, Rim{16, -2, 2, 0, 1},
                        Rim{18, -2, 0, 0, 0.5f}})
    {
        EXPECT_EQ(v[r.index].position, Vector3f(r.x, r.y, -20)) << r.index;
        EXPECT_EQ(v[r.index].u, r.u);
        EXPECT_EQ(v[r.index].v, r.v);
    }
    for (const EffectVertex& vertex : v)
        EXPECT_EQ(vertex.color.GetPacked(), ColorRGBA32(200, 100, 50, 255).GetPacked());
}

TEST(Halos, ExcludedLayersAreSkippedButCountTowardsTheLimit)
{
    // The list is filled to the limit with halos on layer bit 2, which the mask 1 leaves out. Only
    // the first is moved to a drawn layer.
    std::vector<HaloEntry> halos(HaloManager::kMaxHalos, HaloAt(-20, 1, ColorRGBA32(1, 1, 1, 1), 2));
    halos[0].layerMask = 1;
    halos.push_back(HaloAt(-20, 1)); // the 3121st, on a drawn layer
    size_t written = 0;
    Strip(halos, 1, &written);
    // If skipped halos did not count, the extra one at the end would be drawn too and the result
    // would be 2.
    EXPECT_EQ(written, 1u);
}

TEST(Halos, LinearColourSpaceLinearisesColourButNotAlpha)
{
    size_t written = 0;
    // At distance 20 a halo of size 1 is well outside its fade, so only the conversion changes the
    // colour: 188 becomes 128, while 255 and 0 map to themselves.
    const auto v = Strip({HaloAt(-20, 1, ColorRGBA32(188, 255, 0, 188))}, 1, &written, true);
    ASSERT_EQ(written, 1u);
    EXPECT_EQ(v[0].color.GetPacked(), ColorRGBA32(128, 255, 0, 188).GetPacked());
}

class HaloDraw : public EffectsTest
{
};

TEST_F(HaloDraw, DrawsOneStripInViewSpaceAndRestoresTheMatrices)
{
    Shader& shader = MappedShader("Hidden/Internal-Halo");
    Kyvex::Material* material = Kyvex::Material::CreateMaterial(shader, 61);
    HaloManager manager;
    // The two halos differ in layer bit, 1 and 2, and the draw's mask of 1 lets only the first
    // through.
    manager.UpdateHalo(manager.AddHalo(), Vector3f(1, 0, 10), ColorRGBA32(10, 20, 30, 255), 1, 1);
    manager.UpdateHalo(manager.AddHalo(), Vector3f(0, 1, 10), ColorRGBA32(10, 20, 30, 255), 1, 2);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -30));
    // The device starts with a view of its own, so the test can tell whether Draw put it back.
    device.SetViewMatrix(view);
    Matrix4x4f worldToCamera;
    worldToCamera.SetTranslate(Vector3f(0, 0, -30));
    manager.Draw(device, *material, GetGlobalShaderState(), worldToCamera, 1);
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    EXPECT_EQ(device.drawnRanges[0].topology, kPrimitiveTriangleStrip);
    const auto vertices = DrawnVertices();
    ASSERT_EQ(vertices.size(), 21u); // the second halo's layer is not in the mask
    // The view moves the first halo from (1, 0, 10) to (1, 0, -20). Vertex 2 is the rim point one
    // size to the left, which gives x = 0.
    EXPECT_EQ(vertices[2].position, Vector3f(0, 0, -20));
    EXPECT_EQ(device.GetViewMatrix().GetPosition(), Vector3f(0, 0, -30));
    // Deleted before TearDown, while its shader is still there.
    DeleteSingleObject(material);
}

class HaloComponents : public CameraSceneTest
{
};

TEST_F(HaloComponents, AHaloRegistersItsPlaceAndLayerAndAHaloLayerChangesNothing)
{
    HaloManager& manager = *GetHaloManagerPtr();
    // This is the shared manager, which may already hold halos, so the checks compare with the
    // count found at the start.
    const size_t before = manager.GetHalos().size();
    Kyvex::GameObject& gameObject = NewGameObject("glow", "Halo");
    Get<Transform>(gameObject).SetPosition(Vector3f(1, 2, 3));
    gameObject.SetLayer(4);
    Halo& halo = Get<Halo>(gameObject);
    // Called after both the position and the layer are set, so the record is up to date with the
    // two of them.
    halo.TransformChanged();
    ASSERT_EQ(manager.GetHalos().size(), before + 1);
    const HaloEntry& entry = manager.GetHalos().back();
    EXPECT_EQ(entry.handle, halo.GetHandle());
    EXPECT_EQ(entry.position, Vector3f(1, 2, 3));
    // The record stores a mask and not a layer number: layer 4 becomes bit 4, the value 16.
    EXPECT_EQ(entry.layerMask, 1u << 4);
    EXPECT_EQ(entry.size, 5.0f);
    EXPECT_EQ(entry.color.GetPacked(), ColorRGBA32(128, 128, 128, 255).GetPacked());
    NewGameObject("camera", "Camera", "HaloLayer");
    EXPECT_EQ(manager.GetHalos().size(), before + 1);
    // Disabling takes the record out of the manager, so `entry` must not be used from here on. The
    // component's handle falls back to 0, which is no halo, as the manager's handles start at 1.
    halo.SetEnabled(false);
    EXPECT_EQ(manager.GetHalos().size(), before);
    EXPECT_EQ(halo.GetHandle(), 0);
}
