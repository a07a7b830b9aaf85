/*
 * Checks the lists of renderers that are submitted for drawing and not tied to a scene object: who
 * owns them, how bad arguments are corrected, and what they draw once their mesh is deleted.
 * Renderers added with a camera go to that camera's list, and those added without one go to the
 * shared renderer scene. Clearing a list destroys its renderers, which the tests follow with a
 * counting subclass.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Camera/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace
{

// Counts its destructions.
class CountedRenderer : public MeshIntermediateRenderer
{
public:
    // Keeps a reference to the caller's counter, which must outlive the renderer.
    explicit CountedRenderer(int& destroyed) : m_Destroyed(destroyed) {}
    ~CountedRenderer() override { ++m_Destroyed; }

private:
    int& m_Destroyed;
};

Matrix4x4f Scaled(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

TEST(IntermediateRenderers, ClearFromAnIndexDestroysTheRestAndSkipsNullNodes)
{
    int destroyed = 0;
    IntermediateRenderers list;
    for (int i = 0; i < 5; ++i)
    {
        auto* renderer = new CountedRenderer(destroyed);
        // The centre of the bounding box carries the index, so the test can tell which nodes
        // remain after a clear.
        renderer->SetMesh(Scaled(1, 1, 1), nullptr, AABB(Vector3f(float(i), 0, 0), Vector3f(1, 1, 1)), 0, 0, 1, true, 0);
        list.Add(renderer);
    }
    // Deletes one renderer by hand and leaves a null node inside the range to be cleared. The
    // pointer must be nulled, or Clear would delete it a second time.
    delete list.GetSceneNodes()[3].renderer;
    list.GetSceneNodes()[3].renderer = nullptr;
    list.Clear(2);
    // One was deleted by hand, and Clear(2) destroys those at indices 2 and 4, which makes 3.
    EXPECT_EQ(destroyed, 3);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.GetBoundingBoxes()[1].m_Center.x, 1.0f);
    list.Clear(0);
    EXPECT_EQ(destroyed, 5);
}

TEST(IntermediateRenderers, LayerAndSubMeshOutOfRangeBecomeZero)
{
    auto mesh = NewTestMesh(2);
    Camera camera;
    struct Case { int layer, subMesh, storedLayer, storedSubMesh; };
    // Layers 0 to 31 are valid, and a mesh with two sub-meshes accepts 0 and 1. Each value is
    // corrected on its own terms, and the highest valid pair (31, 1) is kept.
    for (const Case& c : {Case{-1, 3, 0, 0}, Case{31, 1, 31, 1}, Case{32, -1, 0, 0}})
    {
        MeshIntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(Scaled(1, 1, 1), mesh.get(), 7, c.layer, 1, true, c.subMesh, &camera);
        EXPECT_EQ(renderer->GetLayer(), c.storedLayer);
        EXPECT_EQ(renderer->GetSubsetIndex(0), c.storedSubMesh);
        // The renderer has one material, and it is returned for whatever index is asked.
        EXPECT_EQ(renderer->GetMaterial(5), 7);
        EXPECT_TRUE(renderer->IsVisibleInScene());
    }
    EXPECT_EQ(camera.GetIntermediateRenderers().size(), 3u);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().size(), 0u);
}

TEST(IntermediateRenderers, ADeletedMeshDrawsNothing)
{
    TestGfxDevice device;
    auto mesh = NewTestMesh(2);
    IntermediateRenderers& scene = GetRendererScene().GetIntermediateRenderers();
    // Sub-mesh 3 does not exist in this mesh and is stored as 0. The null camera places the
    // renderer in the shared scene list.
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(Scaled(1, 1, 1), mesh.get(), 0, 0, 1, true, 3, nullptr);
    VertexChannelBindings channels;
    channels.Add(0, 0);
    renderer->Render(device, 1, channels); // the stored sub-mesh 0, not the argument
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    EXPECT_EQ(device.drawnRanges[0].firstIndexByte, 0u);
    int destroyed = 0;
    auto* counted = new CountedRenderer(destroyed);
    counted->SetMesh(Scaled(1, 1, 1), mesh.get(), AABB::zero, 0, 0, 1, true, 0);
    scene.Add(counted);
    // The mesh's device resources are released while the device still exists, and then the mesh
    // itself is destroyed.
    mesh->ReleaseGfxResources();
    mesh.reset();
    EXPECT_FALSE(renderer->CanBatch());
    renderer->Render(device, 0, channels);
    EXPECT_EQ(device.drawnRanges.size(), 1u);
    // Both stay listed until the list goes, which still destroys them.
    EXPECT_EQ(scene.size(), 2u);
    EXPECT_EQ(counted->GetMesh(), nullptr);
    // The scene list is global, so it is emptied here to keep these renderers out of later tests.
    scene.Clear(0);
    EXPECT_EQ(destroyed, 1);
}

TEST(IntermediateRenderers, CanvasBatchDrawsEachRangeAfterItsProperties)
{
    TestGfxDevice device;
    VertexBuffer* vertices = device.CreateVertexBuffer();
    IndexBuffer* indices = device.CreateIndexBuffer();
    Camera camera;
    CanvasBatchIntermediateRenderer* canvas = AddCanvasBatchIntermediateRenderer(
        vertices, nullptr, 24, indices, Scaled(1, 1, 1), 3, AABB::zero, 9, 5, 0, false, &camera);
    DrawBuffersRange first, second;
    first.indexCount = 6;
    // The second range starts at byte 12, so the two draws can be told apart in the recording.
    second.firstIndexByte = 12;
    second.indexCount = 3;
    canvas->AddBatch(first, nullptr);
    canvas->AddBatch(second, nullptr);
    VertexChannelBindings channels;
    canvas->Render(device, 0, channels);
    ASSERT_EQ(device.drawnRanges.size(), 2u);
    EXPECT_EQ(device.drawnRanges[1].firstIndexByte, 12u);
    EXPECT_EQ(device.drawnStreams[0].buffer, vertices);
    EXPECT_EQ(device.drawnStreams[0].stride, 24u);
    EXPECT_EQ(canvas->GetCanvasDepth(), 3);
    EXPECT_FALSE(canvas->CanBatch());
    // The buffers still exist, yet the canvas must stop drawing once it is told that its asset is
    // gone.
    canvas->OnAssetDeleted();
    canvas->Render(device, 0, channels);
    EXPECT_EQ(device.drawnRanges.size(), 2u);
    camera.GetIntermediateRenderers().Clear(0);
}

TEST(IntermediateRenderers, TransformTypeFlagsScaleAndMirroring)
{
    struct Case { Matrix4x4f matrix; int type; };
    // A quarter turn around z: its diagonal holds zeros while its axes keep length 1. Scale must
    // therefore be taken from axis lengths and not from the diagonal.
    Matrix4x4f rotated;
    rotated.SetIdentity();
    rotated.Get(0, 0) = 0.0f;
    rotated.Get(0, 1) = -1.0f;
    rotated.Get(1, 0) = 1.0f;
    rotated.Get(1, 1) = 0.0f;
    // Type 0 is no scale, 1 is uniform and 2 is non-uniform. Mirroring is a separate flag: (-1, 1,
    // 1) has unit lengths and gives the flag alone, while (-2, 2, 2) combines it with 1.
    for (const Case& c : {Case{rotated, 0}, Case{Scaled(2, 2, 2), 1}, Case{Scaled(1, 2, 3), 2},
                          Case{Scaled(-1, 1, 1), kTransformOddNegativeScale},
                          Case{Scaled(-2, 2, 2), 1 | kTransformOddNegativeScale}})
        EXPECT_EQ(ComputeIntermediateTransformType(c.matrix), c.type);
}

} // namespace
