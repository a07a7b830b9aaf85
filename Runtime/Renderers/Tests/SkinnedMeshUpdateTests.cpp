// Per-frame skinning on the recording device: active blend shapes, refused
// bone influences, the render and cloth passes, skinning at first draw and
// the choice of GPU skinning.
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Renderers/SkinnedMeshUpdate.h"
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// The count runs up to the last channel above the threshold, so a weak weight is dropped at the
// end but kept in the middle. {0.00005, 0, 2} gives 3, because channel 2 is active and the two
// before it must keep their places.
TEST_F(SkinnedMeshTest, TrailingWeightsAtOrBelowTheThresholdAreNotActive)
{
    const struct
    {
        std::vector<float> weights;
        int active;
    } cases[] = {{{0.5f, 0.0f, 0.0f}, 1}, {{0.0f, 0.0f, 0.00005f}, 0}, {{0.00005f, 0.0f, 2.0f}, 3}};
    // Without bones, blend shapes are the only deformation this mesh has.
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(0, 0, 3), 0);
    for (const auto& c : cases)
    {
        for (UInt32 i = 0; i < 3; ++i)
            renderer.SetBlendShapeWeight(i, c.weights[i]);
        SkinMeshInfo* info = PrepareSkin(m_Device, renderer, kSkinNoVertexBuffer, nullptr);
        // Even the case with no active shape must return an info here, with a count of 0.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->blendShapeCount, c.active);
        // PrepareSkin hands the info to the caller. No skinning is started in this test, so it is
        // released by hand.
        ReleaseSkinMeshInfo(info);
    }
}

TEST_F(SkinnedMeshTest, BoneInfluencesBeyondTheBonesAreLoggedEachTimePreparedAndNeverSkinned)
{
    // Five bind poses and five bones, but every vertex is weighted to bone 7.
    Mesh& mesh = NewSkinnedMesh(5, 7);
    SkinnedMeshRenderer& first = NewRenderer(mesh, 5);
    SkinnedMeshRenderer& second = NewRenderer(mesh, 5);
    ConsoleCapture console;
    for (int frame = 0; frame < 3; ++frame)
    {
        // Two renderers share the mesh, so a message logged once per mesh or once per renderer
        // would fail the count below: 3 frames x 2 renderers = 6 messages.
        EXPECT_EQ(PrepareSkin(m_Device, first, 0, nullptr), nullptr);
        EXPECT_EQ(PrepareSkin(m_Device, second, 0, nullptr), nullptr);
    }
    const std::string text = console.Text();
    size_t count = 0;
    // The search resumes one character after the last hit, which is enough to move past it and
    // ends when find returns npos.
    for (size_t at = text.find("Bone influences do not match bones."); at != std::string::npos;
         at = text.find("Bone influences do not match bones.", at + 1))
        ++count;
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(first.GetSkinnedVertexBuffer(), nullptr);
}

// Three renderers without cloth and two with it go through both passes. The true pass must leave
// the cloth ones without a vertex buffer, and the false pass must pick out just those two, in
// creation order.
TEST_F(SkinnedMeshTest, RenderPassSkinsRenderersWithoutClothAndClothPassThoseWithCloth)
{
    Mesh& mesh = NewSkinnedMesh(2, 1);
    std::vector<SkinnedMeshRenderer*> plain, cloth;
    for (int i = 0; i < 5; ++i)
    {
        SkinnedMeshRenderer& renderer = NewRenderer(mesh, 2);
        renderer.HandleBecameVisible();
        (i < 3 ? plain : cloth).push_back(&renderer);
    }
    // The object's own transform serves as the cloth component. The physics fake stores the
    // pointer and never calls into it, so any component will do.
    for (SkinnedMeshRenderer* renderer : cloth)
        renderer->SetCloth(static_cast<Kyvex::Component*>(renderer->GetGameObject()->QueryTransform()));

    UpdateAllSkinnedMeshes(m_Device, true);
    // Vertex 1 starts at (1, 0, 0) and bone 1 adds 4 on x, which gives 5.
    for (SkinnedMeshRenderer* renderer : plain)
        EXPECT_EQ(SkinnedPosition(*renderer, 1), Vector3f(5, 0, 0)); // bone 1 sits at (4, 0, 0)
    for (SkinnedMeshRenderer* renderer : cloth)
        EXPECT_EQ(renderer->GetSkinnedVertexBuffer(), nullptr);
    EXPECT_TRUE(m_Physics.handed.empty());

    std::vector<SkinnedMeshRenderer*> skinned;
    UpdateAllSkinnedMeshes(m_Device, false, &skinned);
    EXPECT_EQ(skinned, cloth);
    ASSERT_EQ(m_Physics.handed.size(), 2u);
    // The hand-over must name the cloth itself, carry positions and leave the first flag unset,
    // unlike the SkinForCloth test further down, where the flag is set.
    EXPECT_EQ(m_Physics.handed[0].cloth, cloth[0]->GetCloth());
    EXPECT_TRUE(m_Physics.handed[0].hasPositions);
    EXPECT_FALSE(m_Physics.handed[0].first);
    Vector3f p;
    // Cloth vertices are skinned into the renderer's CPU buffer. One stride into it is vertex 1,
    // and 12 bytes are its three position floats.
    std::memcpy(&p, cloth[1]->GetCPUSkinBuffer().data() + mesh.GetVertexData().GetStream(0).stride, 12);
    EXPECT_EQ(p, Vector3f(5, 0, 0));

    // The simulated vertices go into the vertex buffer; the bounds are the cloth's.
    static_cast<Transform*>(cloth[0]->GetGameObject()->QueryTransform())->SetLocalPosition(Vector3f(0, 2, 0));
    // The physics fake reports a box from -1 to 1 around the world origin. With cloth[0] moved up
    // to (0, 2, 0), that box is centred at (0, -2, 0) in local space and keeps its extent of 1.
    FinishClothSkinning(m_Device, skinned);
    EXPECT_EQ(SkinnedPosition(*cloth[1], 1), Vector3f(5, 0, 0));
    EXPECT_FALSE(cloth[0]->IsAABBDirty());
    EXPECT_EQ(cloth[0]->GetLocalAABB().m_Center, Vector3f(0, -2, 0));
    EXPECT_EQ(cloth[0]->GetLocalAABB().m_Extent, Vector3f(1, 1, 1));
}

// The update skips a renderer that is not visible. If it turns visible before the next update,
// Render has to do the skinning itself, or the draw would have no vertex buffer.
TEST_F(SkinnedMeshTest, RendererThatBecameVisibleAfterTheUpdateIsSkinnedByItsFirstRender)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(2, 1, 1), 2);
    renderer.SetBlendShapeWeight(0, 100.0f); // vertex 0 moves by (1, 0, 0)
    UpdateAllSkinnedMeshes(m_Device, true);
    EXPECT_EQ(renderer.GetSkinnedVertexBuffer(), nullptr); // not visible yet
    renderer.HandleBecameVisible();
    VertexChannelBindings channels;
    // Bit 0 asks for source channel 0 alone.
    channels.sourceMask = 1;
    renderer.Render(m_Device, 0, channels);
    EXPECT_FALSE(renderer.NeedsSkin());
    // Vertex 0 starts at the origin, the blend shape adds 1 and bone 1 adds 4, so x is 5. Both
    // deformations must have been applied.
    EXPECT_EQ(SkinnedPosition(renderer, 0), Vector3f(5, 0, 0));
    ASSERT_EQ(m_Device.drawnRanges.size(), 1u);
    EXPECT_EQ(m_Device.drawnStreams[0].buffer, renderer.GetSkinnedVertexBuffer());
}

TEST_F(SkinnedMeshTest, VertexBufferIsResizedOnlyWhenItsSizeChanges)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(2, 1), 2);
    renderer.HandleBecameVisible();
    UpdateAllSkinnedMeshes(m_Device, true);
    // The baseline is taken after the first update, which is the one that has to create the
    // buffer. The second skins the same three vertices, so the size is unchanged and the upload
    // count must stay put.
    const size_t updates = m_Device.vertexUploads;
    UpdateAllSkinnedMeshes(m_Device, true);
    EXPECT_EQ(m_Device.vertexUploads, updates);
}
} // namespace

namespace
{
TEST_F(SkinnedMeshTest, ClothWithBlendShapesAndNoBonesStartsFromTheBlendedVertices)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(0, 0, 2), 0);
    // Channel 1 has full weight 100, so a weight of 50 applies half of its delta.
    renderer.SetBlendShapeWeight(1, 50.0f); // vertex 0 moves by (2, 0, 0) x 0.5
    renderer.SetCloth(static_cast<Kyvex::Component*>(renderer.GetGameObject()->QueryTransform()));
    // Called directly, without an update pass or visibility. With no bones to move the vertices,
    // the blended position itself is what must land in the CPU buffer.
    SkinForCloth(m_Device, renderer);
    ASSERT_EQ(m_Physics.handed.size(), 1u);
    EXPECT_TRUE(m_Physics.handed[0].first);
    Vector3f p;
    std::memcpy(&p, renderer.GetCPUSkinBuffer().data(), 12);
    EXPECT_EQ(p, Vector3f(1, 0, 0));
}
} // namespace

namespace
{
// A device that can skin on the GPU: it makes pose buffers and records
// what it was asked to skin.
class GPUSkinningDevice : public TestGfxDevice
{
public:
    struct PoseBuffer : GfxSkinPoseBuffer
    {
        // Large enough for the two bones used by the test below.
        int GetBoneCount() const override { return 8; }
    };
    GfxSkinPoseBuffer* CreateGPUSkinPoseBuffer() override { return new PoseBuffer; }
    void DeleteGPUSkinPoseBuffer(GfxSkinPoseBuffer* buffer) override { delete buffer; }
    // Records the request and writes nothing to the destination, so a test can't read skinned
    // positions back after a GPU skin.
    void SkinOnGPU(const GfxSkinSource&, VertexBuffer*, GfxSkinPoseBuffer*, VertexBuffer* destination, int vertexCount,
                   int, uint32_t, bool) override
    {
        skinned.emplace_back(destination, vertexCount);
    }
    std::vector<std::pair<VertexBuffer*, int>> skinned;
};

// Runs the skinned-mesh fixture on a device that supports GPU skinning, with its own player
// settings. The settings manager and the transform feedback capability are process-wide, so both
// are saved in SetUp and put back in TearDown.
class GPUSkinningTest : public SkinnedMeshTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshTest::SetUp();
        // Must follow the base SetUp, which installs m_Device and would otherwise replace this
        // device.
        SetGfxDevice(&m_GPU);
        m_SavedSettings = GetManagerContext().GetManager(kPlayerSettingsSlot);
        GetManagerContext().SetManager(kPlayerSettingsSlot, &m_Settings);
        m_SavedTransformFeedback = GetGpuCaps().hasTransformFeedback;
    }
    void TearDown() override
    {
        GetGpuCaps().hasTransformFeedback = m_SavedTransformFeedback;
        GetManagerContext().SetManager(kPlayerSettingsSlot, m_SavedSettings);
        SkinnedMeshTest::TearDown();
        // The base class waits for m_Device alone, so jobs started on this device need their own
        // wait before the members are destroyed.
        m_GPU.WaitForAllGeometryJobs();
    }

    GPUSkinningDevice m_GPU;
    PlayerSettings m_Settings{kMemBaseObject, kCreateObjectDefault};

private:
    Object* m_SavedSettings = nullptr;
    bool m_SavedTransformFeedback = false;
};

// The render pass skins on the GPU only when the "gpuSkinning" setting and
// the device allow it and no blend shape is active; each mesh the device
// skins counts in its frame statistics.
TEST_F(GPUSkinningTest, TheGPUSkinsOnlyWhenTheSettingAndTheDeviceAllowIt)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(2, 1, 1), 2);
    // The pose buffer is required before the cases run, so that a CPU result below comes from the
    // condition under test and not from a missing buffer.
    renderer.AwakeAfterLoad(0);
    ASSERT_NE(renderer.GetPoseBuffer(), nullptr);
    renderer.HandleBecameVisible();
    // The first row meets every condition, and each later row breaks exactly one of them.
    const struct
    {
        bool setting;
        bool transformFeedback;
        float blendWeight;
        bool onGPU;
    } cases[] = {
        {true, true, 0.0f, true},
        {false, true, 0.0f, false},
        {true, false, 0.0f, false},
        {true, true, 50.0f, false},
    };
    for (const auto& c : cases)
    {
        m_Settings.gpuSkinning = c.setting;
        GetGpuCaps().hasTransformFeedback = c.transformFeedback;
        renderer.SetBlendShapeWeight(0, c.blendWeight);
        // The recorded skins and the frame statistics add up across updates, so they are reset for
        // each row.
        m_GPU.skinned.clear();
        m_GPU.ResetFrameStats();
        UpdateAllSkinnedMeshes(m_GPU, true);
        const std::string label = std::to_string(c.setting) + std::to_string(c.transformFeedback);
        ASSERT_EQ(m_GPU.skinned.size(), c.onGPU ? 1u : 0u) << label << " " << c.blendWeight;
        EXPECT_EQ(m_GPU.GetFrameStats().GetSkinnedMeshes(), c.onGPU ? 1u : 0u) << label;
        EXPECT_EQ(m_GPU.GetFrameStats().GetSkinnedVertices(), c.onGPU ? 3u : 0u) << label;
        // The GPU fake leaves the vertices unwritten, so the check is on the destination buffer
        // and the vertex count. For the CPU rows the position is read back: blend weight 50 gives
        // 4 + 0.5 = 4.5.
        if (c.onGPU)
            EXPECT_EQ(m_GPU.skinned[0], std::make_pair(renderer.GetSkinnedVertexBuffer(), 3));
        else // skinned on the CPU: vertex 0 on bone 1 at (4, 0, 0), moved by the blend shape
            EXPECT_EQ(SkinnedPosition(renderer, 0), Vector3f(4.0f + c.blendWeight / 100.0f, 0, 0)) << label;
    }
    // Skinning at first draw never takes the GPU.
    renderer.SetBlendShapeWeight(0, 0.0f);
    m_Settings.gpuSkinning = true;
    GetGpuCaps().hasTransformFeedback = true;
    m_GPU.skinned.clear();
    // No update runs between this call and Render, so the draw has to skin. The last row left
    // vertex 0 at x = 4.5, so reading 4 afterwards shows that it was skinned anew.
    renderer.HandleBecameVisible();
    VertexChannelBindings channels;
    channels.sourceMask = 1;
    renderer.Render(m_GPU, 0, channels);
    EXPECT_TRUE(m_GPU.skinned.empty());
    EXPECT_EQ(SkinnedPosition(renderer, 0), Vector3f(4, 0, 0));
}
} // namespace
