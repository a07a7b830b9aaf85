// Renderers that the camera frame decides about beyond their own bounds,
// drawn through the render manager and read back: the level of a LOD group
// that the camera distance selects, and a skinned mesh deformed by its
// bones on the CPU and on the GPU.
#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Renderers/LOD/CameraLODData.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshUpdate.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
double gLODClock = 0.0;

// Heights 0.6, 0.3 and 0.1 of a group of size 1 seen by a 60-degree camera
// switch at 1.443, 2.887 and 8.660 units; beyond the last the group is culled.
TEST_F(CameraPixels, ALODGroupShowsTheColourOfTheLevelTheCameraDistanceSelects)
{
    CameraLODData::SetClock([] { return gLODClock; });
    GetLODGroupManager().SetLODBias(1.0f);
    GetLODGroupManager().SetMaximumLODLevel(0);
    Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
    camera.SetFov(60.0f);
    camera.SetNearClipPlane(0.1f);
    const float heights[3] = {0.6f, 0.3f, 0.1f};
    const ColorRGBAf colours[3] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    std::vector<LOD> lods;
    for (int i = 0; i < 3; ++i)
    {
        MeshRenderer& renderer = NewObject(("LOD" + std::to_string(i)).c_str(), *m_Cube,
                                           NewMaterial(UnlitShader(), colours[i]), Vector3f(0, 0, 0));
        LODRenderer entry;
        entry.renderer.SetInstanceID(renderer.GetInstanceID());
        lods.push_back(LOD{heights[i], 0.0f, {entry}});
    }
    LODGroup& group = Get<LODGroup>(NewGameObject("Group", "LODGroup"));
    group.SetLODs(lods);
    group.AwakeAfterLoad(0);
    const struct
    {
        float distance;
        uint32_t centre; // 0: the background
    } cases[] = {{1.4f, Rgba(255, 0, 0)}, {2.8f, Rgba(0, 255, 0)}, {8.6f, Rgba(0, 0, 255)}, {9.0f, 0}};
    for (const auto& c : cases)
    {
        gLODClock += 0.1;
        Get<Transform>(*camera.GetGameObject()).SetPosition(Vector3f(0, 0, -c.distance));
        RenderFrame();
        if (c.centre != 0)
            EXPECT_EQ(Pixel(128, 128), c.centre) << c.distance << ": " << std::hex << Pixel(128, 128);
        else
            EXPECT_TRUE(IsBackground(Pixel(128, 128))) << c.distance << ": " << std::hex << Pixel(128, 128);
        // The cube never fills the frame: its corners show the clear colour.
        EXPECT_TRUE(IsBackground(Pixel(0, 0))) << c.distance;
    }
    CameraLODData::SetClock(nullptr);
}

class SkinnedCameraPixels : public CameraPixels
{
protected:
    // A unit quad facing the camera (both windings) whose lower edge follows
    // bone 0 and upper edge bone 1.
    Mesh& NewTwoBoneQuad()
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
        Track(*mesh); // freed after the renderer
        const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
        const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        mesh->SetVertices(positions, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetSubMeshCount(1);
        const UInt32 indices[12] = {0, 1, 2, 1, 3, 2, 0, 2, 1, 1, 2, 3};
        mesh->SetIndices(indices, 12, 0, kPrimitiveTriangles, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        mesh->SetBindPoses({identity, identity});
        std::vector<BoneInfluence> weights(4);
        for (int v = 0; v < 4; ++v)
        {
            weights[size_t(v)].weight[0] = 1.0f;
            weights[size_t(v)].boneIndex[0] = v < 2 ? 0 : 1;
        }
        mesh->SetBoneWeights(weights);
        return *mesh;
    }
    // The quad's upper bone moved one unit right: a parallelogram leaning right.
    SkinnedMeshRenderer& NewShearedQuad()
    {
        Mesh& mesh = NewTwoBoneQuad();
        Transform& lower = Get<Transform>(NewGameObject("Lower", nullptr));
        Transform& upper = Get<Transform>(NewGameObject("Upper", nullptr));
        upper.SetPosition(Vector3f(1, 0, 0));
        SkinnedMeshRenderer& renderer = Get<SkinnedMeshRenderer>(NewGameObject("Quad", "SkinnedMeshRenderer"));
        renderer.SetMaterialCount(1);
        renderer.SetMaterialUnchecked(NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)).GetInstanceID(), 0);
        renderer.SetBones({PPtr<Transform>(&lower), PPtr<Transform>(&upper)});
        renderer.SetQuality(2);
        renderer.SetMesh(&mesh);
        renderer.AwakeAfterLoad(0);
        return renderer;
    }
    // At 5 units a world unit spans 128 / (5 tan 30) = 44.3 pixels. At
    // height 0.4 the quad spans x 0.4 to 1.4, at height -0.4 x -0.4 to 0.6.
    void ExpectSheared()
    {
        EXPECT_EQ(Pixel(181, 145), Rgba(255, 0, 0)) << "upper right, moved in";
        EXPECT_TRUE(IsBackground(Pixel(115, 145))) << "upper left, moved out: " << std::hex << Pixel(115, 145);
        EXPECT_EQ(Pixel(115, 110), Rgba(255, 0, 0)) << "lower left, in place";
        EXPECT_TRUE(IsBackground(Pixel(168, 110))) << "lower right, beyond the quad";
    }
};

TEST_F(SkinnedCameraPixels, ASkinnedQuadIsDrawnAsItsBonesPlaceItOnTheCPUAndOnTheGPU)
{
    NewSolidCamera("Main", 0.0f, kBackground);
    SkinnedMeshRenderer& renderer = NewShearedQuad();

    // Not yet visible to the per-frame skinning: its first draw skins it on the CPU.
    RenderFrame();
    ExpectSheared();
    const std::vector<uint32_t> cpu = m_Pixels;

    if (!GetGpuCaps().hasTransformFeedback)
        GTEST_SKIP() << "no transform feedback at this level";
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.gpuSkinning = true;
    Object* savedSettings = GetManagerContext().GetManager(kPlayerSettingsSlot);
    GetManagerContext().SetManager(kPlayerSettingsSlot, &settings);
    ASSERT_NE(renderer.GetPoseBuffer(), nullptr);
    renderer.BecameVisible(); // as culling reports it
    uint32_t skinnedOnGPU = 0;
    RenderFrame([&] {
        const uint32_t before = Device().GetFrameStats().GetSkinnedMeshes();
        UpdateAllSkinnedMeshes(Device(), true);
        skinnedOnGPU = Device().GetFrameStats().GetSkinnedMeshes() - before;
    });
    GetManagerContext().SetManager(kPlayerSettingsSlot, savedSettings);
    EXPECT_EQ(skinnedOnGPU, 1u);
    ExpectSheared();
    int differing = 0;
    for (size_t i = 0; i < cpu.size(); ++i)
        for (int c = 0; c < 4; ++c)
            differing += std::abs(Channel(cpu[i], c) - Channel(m_Pixels[i], c)) > 1 ? 1 : 0;
    EXPECT_EQ(differing, 0);
}
} // namespace
