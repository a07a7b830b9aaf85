// A bent two-bone cylinder skinned on the CPU (geometry jobs) and on the GPU
// (transform feedback), drawn by its skinned mesh renderer on the OpenGL ES
// device: the two frames agree pixel for pixel within 1 per channel.
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshUpdate.h"
#include "Runtime/Renderers/Tests/Pixels/PixelsTestSupport.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Black marks a pixel as not covered. The drawing colour must therefore differ from black, as the
// test's orange does.
constexpr float kClear[4] = {0, 0, 0, 1};
// 17 rings of 16 vertices make 272 vertices, and the 16 bands between them make 16 * 16 * 6 = 1536
// indices.
constexpr int kRings = 17, kSegments = 16;
constexpr float kRadius = 0.15f, kHalfLength = 0.8f;

// Sets the device state once for a frame in which the test draws twice. SetUp does not clear the
// target, because Draw does so before each of its two pictures.
class SkinnedMeshPixels : public RendererTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES& device = Device();
        device.InvalidateState();
        device.BeginFrame();
        device.SetViewport({0, 0, kPixelTargetSize, kPixelTargetSize});
        device.SetViewMatrix(Matrix4x4f().SetIdentity());
        device.SetProjectionMatrix(Matrix4x4f().SetIdentity());
        device.SetWorldMatrix(Matrix4x4f().SetIdentity());
        device.DisableScissor();
        device.SetBlendState(device.CreateBlendState(GfxBlendState{}));
        device.SetDepthState(device.CreateDepthState(GfxDepthState{false, 8}));
        GfxRasterState noCulling;
        noCulling.cullMode = 0;
        device.SetRasterState(device.CreateRasterState(noCulling));
        device.SetStencilState(device.CreateStencilState(GfxStencilState{}), 0);
    }
    void TearDown() override
    {
        Device().EndFrame();
        Device().PresentCurrentFrame();
        RendererTest::TearDown();
    }

    // A cylinder along y, on bone 0 below y = -0.2, on bone 1 above 0.2,
    // blended linearly in between.
    Mesh& NewCylinder()
    {
        // Both bones share the mesh's origin, so the bend happens around y = 0, in the middle of
        // the blended zone.
        Mesh& mesh = NewMeshWithSubMeshes(1, "Cylinder");
        std::vector<Vector3f> positions, normals;
        std::vector<BoneInfluence> weights;
        for (int r = 0; r < kRings; ++r)
        {
            // Rings are 0.1 apart: ring 0 is at -0.8, ring 8 at 0 and ring 16 at 0.8.
            const float y = -kHalfLength + 2.0f * kHalfLength * float(r) / float(kRings - 1);
            // The share of bone 1: 0 at y = -0.2, 0.5 at 0, 0.75 at 0.1 and 1 from 0.2 upwards.
            // The clamp keeps rings outside the zone on a single bone.
            const float upper = std::clamp((y + 0.2f) / 0.4f, 0.0f, 1.0f);
            for (int s = 0; s < kSegments; ++s)
            {
                const float a = 6.2831853f * float(s) / float(kSegments);
                positions.emplace_back(kRadius * std::cos(a), y, kRadius * std::sin(a));
                normals.emplace_back(std::cos(a), 0.0f, std::sin(a));
                BoneInfluence w;
                // The two weights add up to 1 at each vertex, so skinning neither shrinks nor
                // stretches the rings that follow one bone.
                w.weight[0] = 1.0f - upper;
                w.weight[1] = upper;
                w.boneIndex[1] = 1;
                weights.push_back(w);
            }
        }
        std::vector<UInt32> indices;
        for (int r = 0; r + 1 < kRings; ++r)
            for (int s = 0; s < kSegments; ++s)
            {
                // The modulo closes the tube: for ring 0 and segment 15, a is 15, b is 0, c is 31
                // and d is 16.
                const UInt32 a = UInt32(r * kSegments + s), b = UInt32(r * kSegments + (s + 1) % kSegments);
                const UInt32 c = a + kSegments, d = b + kSegments;
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        mesh.SetVertices(positions.data(), UInt32(positions.size()));
        mesh.SetNormals(normals.data(), UInt32(normals.size()));
        mesh.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        // One bind pose for each bone index used in the weights. As identities, they make a bone's
        // own transform the whole movement of its vertices.
        mesh.SetBindPoses({identity, identity});
        mesh.SetBoneWeights(weights);
        return mesh;
    }

    // Clears, draws the renderer's current skinned vertices and returns a copy of the frame, so
    // the first picture survives the second draw.
    std::vector<uint32_t> Draw(SkinnedMeshRenderer& renderer, TestProgram& program)
    {
        Device().Clear(7, kClear, 1.0f, 0);
        // Applied for each draw, so both pictures use this program whatever the skinning in
        // between has bound.
        program.Apply();
        renderer.Render(Device(), 0, *program.output.channelBindings);
        std::vector<uint32_t> pixels(kPixelTargetSize * kPixelTargetSize);
        Device().GetFramebufferCache().ApplyTargets();
        // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that
        // has a result.
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kPixelTargetSize, kPixelTargetSize,
                                               reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }
};

// The largest gap between matching bytes. The bytes are widened to int first, so a negative
// difference does not wrap: 0xFF804000 against 0xFF7F4002 has gaps 2, 0, 1 and 0, which gives 2.
int ChannelDifference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

TEST_F(SkinnedMeshPixels, BentCylinderLooksTheSameSkinnedOnTheCPUAndOnTheGPU)
{
    if (!GetGpuCaps().hasTransformFeedback)
        GTEST_SKIP() << "no transform feedback at this level";
    Mesh& mesh = NewCylinder();
    Kyvex::GameObject& object = NewGameObject("SkinnedMeshRenderer");
    SkinnedMeshRenderer& renderer = Get<SkinnedMeshRenderer>(object);
    Kyvex::GameObject& upperBone = NewGameObject(nullptr);
    static_cast<Transform*>(upperBone.QueryTransform())
        ->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7f));
    // The order matters: the unturned bone is index 0 and the turned one index 1, as the weights
    // of NewCylinder expect.
    renderer.SetBones({PPtr<Transform>(static_cast<Transform*>(NewGameObject(nullptr).QueryTransform())),
                       PPtr<Transform>(static_cast<Transform*>(upperBone.QueryTransform()))});
    renderer.SetQuality(2);
    renderer.SetMesh(&mesh);
    // Comes after the bones, quality and mesh are set. The pose buffer checked next must exist
    // before any skinning.
    renderer.AwakeAfterLoad(0);
    ASSERT_NE(renderer.GetPoseBuffer(), nullptr);
    renderer.HandleBecameVisible();

    TestProgram program(ColorSnippet());
    ASSERT_TRUE(program.Built());
    SetColor(1.0f, 0.5f, 0.25f, 1.0f);

    // The CPU: the render pass through geometry jobs (no GPU skinning chosen).
    UpdateAllSkinnedMeshes(Device(), true);
    const std::vector<uint32_t> cpu = Draw(renderer, program);

    // The GPU: the same preparation, handed to the device's skinning.
    SkinMeshInfo* info = PrepareSkin(Device(), renderer, 0, nullptr);
    ASSERT_NE(info, nullptr);
    // Set by hand to choose the GPU path, after the preparation and before ScheduleSkinning reads
    // it.
    info->onGPU = true;
    // Emptied first, so the frame shows only what the GPU wrote.
    VertexBuffer* skinned = renderer.GetSkinnedVertexBuffer();
    // Without this, a GPU pass that wrote nothing would leave the CPU's vertices in the buffer and
    // the two frames would agree. With zeros every triangle collapses to a point, and the coverage
    // check fails.
    const std::vector<uint8_t> zeros(skinned->size, 0);
    Device().UpdateVertexBuffer(skinned, 3, 0, zeros.size(), zeros.data(), 0);
    // Fetched after PrepareSkin, because the buffer is chosen by the bones per vertex that the
    // preparation settled on.
    info->gpuSkinBuffer = mesh.GetSkinBuffer(Device(), info->bonesPerVertex);
    GeometryJobData record;
    int count = 0;
    ScheduleSkinning(Device(), renderer, info, true, &record, count);
    // No geometry job was added for the CPU, so the record stays unused and the vertices can only
    // come from the device.
    EXPECT_EQ(count, 0);
    const std::vector<uint32_t> gpu = Draw(renderer, program);

    int covered = 0, bentRight = 0, worst = 0, coveredByGPU = 0;
    for (int y = 0; y < kPixelTargetSize; ++y)
        for (int x = 0; x < kPixelTargetSize; ++x)
        {
            const uint32_t pixel = cpu[size_t(y * kPixelTargetSize + x)];
            covered += pixel != Rgba(0, 0, 0) ? 1 : 0;
            // The upper half turns towards -x: its top lies left of the centre.
            bentRight += pixel != Rgba(0, 0, 0) && y > 56 && x > 40 ? 1 : 0;
            coveredByGPU += gpu[size_t(y * kPixelTargetSize + x)] != Rgba(0, 0, 0) ? 1 : 0;
            worst = std::max(worst, ChannelDifference(pixel, gpu[size_t(y * kPixelTargetSize + x)]));
        }
    // Guards against two empty frames agreeing. An upright cylinder would cover roughly 9.6 by 51
    // pixels, so 200 leaves ample room.
    EXPECT_GT(covered, 200);
    // The outlines must match in size exactly; the tolerance of 1 below is for colour only.
    EXPECT_EQ(coveredByGPU, covered);
    EXPECT_EQ(bentRight, 0);
    EXPECT_LE(worst, 1);
    mesh.ReleaseGfxResources();
    renderer.ReleaseDeviceResources();
}
} // namespace
