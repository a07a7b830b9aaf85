// Billboards: batch placement and its image limit, batch material values,
// camera facing properties, the renderer's transform, bounds and draws
// (single, batched, split runs) on the recording device, asset checks at
// load and the deletion of an asset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr float kPi = 3.14159265f;

int32_t Name(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }

// Runs the billboard manager against a recording device. The manager is shared by the tests, so a
// test that adds entries itself also releases them.
class BillboardTest : public RendererTest
{
protected:
    void SetUp() override
    {
        previous = GetGfxDeviceNoCheck();
        SetGfxDevice(&device);
        manager = GetBillboardBatchManagerPtr();
        material = &NewObject<Kyvex::Material>();
        bindings.sourceMask = BillboardBatchManager::kChannelMask;
    }
    // Objects go in reverse order of creation, which deletes assets before the fixture's material,
    // made first in SetUp. IDs that no longer resolve belong to objects a test already deleted.
    // The camera step lets the manager drop unreferenced entries while the test device is still
    // current, and the previous device returns before the member device is destroyed.
    void TearDown() override
    {
        RendererTest::TearDown();
        for (auto id = objects.rbegin(); id != objects.rend(); ++id)
            if (Object* object = FindLoadedObject(*id))
                DeleteSingleObject(object);
        NextCamera();
        SetGfxDevice(previous);
    }
    template<class T>
    T& NewObject()
    {
        T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        // The ID is kept instead of the pointer, so a test may delete the object itself without
        // leaving TearDown a dangling pointer.
        objects.push_back(object.GetInstanceID());
        return object;
    }
    // An asset of `images` images (rectangle i = (i, 0, 0.5, 0.25)) and one
    // triangle, or `vertices` vertices without indices.
    BillboardAsset& NewAsset(size_t images, Kyvex::Material* with = nullptr, size_t vertices = 0)
    {
        auto& asset = NewObject<BillboardAsset>();
        asset.width = 4;
        asset.bottom = 1;
        asset.height = 6;
        for (size_t i = 0; i < images; ++i)
            asset.imageTexCoords.push_back(Vector4f(float(i), 0, 0.5f, 0.25f));
        // One rotation flag per image, all off; the two arrays must have the same length.
        asset.rotated.assign(images, 0);
        if (vertices == 0)
        {
            asset.vertices = {Vector2f(-0.5f, 0), Vector2f(0.5f, 0), Vector2f(0, 1)};
            asset.indices = {0, 1, 2};
        }
        else
        {
            // The tests that use this care about the vertex count alone, so the positions are all
            // equal.
            asset.vertices.assign(vertices, Vector2f(0, 0));
        }
        // Assets made without a material share the fixture's, which lets them fall into the same
        // batch.
        asset.material = with != nullptr ? with : material;
        return asset;
    }
    // Plays the start of a new camera. The manager updates its entries and batches first, then the
    // renderers pick up their batch materials, so the order of the two calls matters.
    void NextCamera()
    {
        Matrix4x4f cameraToWorld;
        cameraToWorld.Get(2, 2) = -1;
        manager->PrepareCamera(cameraToWorld);
        UpdateBillboardRendererMaterials();
    }
    BillboardRenderer& NewRenderer(BillboardAsset& asset, const Vector3f& position)
    {
        Kyvex::GameObject& gameObject = NewGameObject("BillboardRenderer");
        Get<Transform>(gameObject).SetPosition(position);
        auto& renderer = Get<BillboardRenderer>(gameObject);
        renderer.SetBillboard(&asset);
        Renderer::UpdateAllRenderers(true);
        return renderer;
    }
    // Looks up with at(), which throws for a property that was not set, so a missing value fails
    // the test instead of reading as zero.
    const ColorRGBAf& Saved(Kyvex::Material* of, const char* name) { return of->GetSavedProperties().m_Colors.at(Name(name)); }

    TestGfxDevice device;
    GfxDevice* previous = nullptr;
    BillboardBatchManager* manager = nullptr;
    Kyvex::Material* material = nullptr;
    VertexChannelBindings bindings;
    std::vector<int> objects;
};

// Mirrors the vertex layout the manager writes, so the tests can copy raw bytes into it. The
// fields start at bytes 0, 12, 16 and 24, and the last one ends at 40.
struct BillboardVertex
{
    float position[3];
    uint32_t slotWord;
    float uv0[2];
    float uv1[4];
};
static_assert(sizeof(BillboardVertex) == 40);
} // namespace

TEST_F(BillboardTest, AssetsWithEqualMaterialsShareABatchUpToThirtyTwoImages)
{
    Kyvex::Material& twin = NewObject<Kyvex::Material>(); // equal to `material`
    const int a = manager->AddBillboard(NewAsset(20).GetInstanceID());
    const int b = manager->AddBillboard(NewAsset(12, &twin).GetInstanceID());
    const int c = manager->AddBillboard(NewAsset(1).GetInstanceID());
    // 20 and 12 images make exactly 32 and fill one batch, although the two materials are separate
    // objects. One more image would make 33, so the third asset opens another batch.
    EXPECT_EQ(manager->GetEntry(a)->batch, manager->GetEntry(b)->batch);
    EXPECT_NE(manager->GetEntry(c)->batch, manager->GetEntry(a)->batch);
    // Multiplying by 0 passes instance ID 0, which gets no entry.
    EXPECT_EQ(manager->AddBillboard(NewAsset(1).GetInstanceID() * 0), -1);
    for (int entry : {a, b, c})
        manager->ReleaseBillboard(entry);
}

TEST_F(BillboardTest, BatchMaterialCarriesEachMembersImagesAndLeavesTheAssetMaterialAlone)
{
    BillboardAsset& three = NewAsset(3);
    BillboardAsset& five = NewAsset(5);
    // The second image of the second asset is marked rotated and gets unequal sizes, so a swap of
    // width and height would show in the result.
    five.rotated[1] = 1;
    five.imageTexCoords[1] = Vector4f(0.5f, 0, 0.25f, 0.5f);
    const int first = manager->AddBillboard(three.GetInstanceID());
    const int second = manager->AddBillboard(five.GetInstanceID());
    // Checked before and after the batch values are read, to prove that they go into the batch's
    // own material and not into the one the asset refers to.
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(Name("_TreeInfo0")), 0u);
    Kyvex::Material* batch = manager->GetRendererMaterial(second);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(manager->GetRendererMaterial(first), batch);
    EXPECT_NE(manager->GetTreeMaterial(first), batch);
    EXPECT_EQ(batch->GetName(), std::string("BillboardBatchManager Material"));
    // For each member, r is its image count, g is that count divided by two pi (3 / 6.28319 =
    // 0.47746, 5 / 6.28319 = 0.79577), and b is the index of its first image in the batch. The
    // second member starts at 3, right after the three images of the first.
    const ColorRGBAf info0 = Saved(batch, "_TreeInfo0"), info1 = Saved(batch, "_TreeInfo1");
    EXPECT_EQ(info0.r, 3.0f);
    EXPECT_NEAR(info0.g, 0.47746f, 1e-5f);
    EXPECT_EQ(info0.b, 0.0f);
    EXPECT_EQ(info1.r, 5.0f);
    EXPECT_NEAR(info1.g, 0.79577f, 1e-5f);
    EXPECT_EQ(info1.b, 3.0f);
    // Width, height and bottom of the second asset, in that order.
    EXPECT_EQ(Saved(batch, "_TreeSize1"), ColorRGBAf(4, 6, 1, 0));
    EXPECT_EQ(Saved(batch, "_ImageTexCoords3"), ColorRGBAf(0, 0, 0.5f, 0.25f));
    // Index 4 is 3 + 1, the rotated image. Rotation is encoded by negating both sizes, without
    // swapping them.
    EXPECT_EQ(Saved(batch, "_ImageTexCoords4"), ColorRGBAf(0.5f, 0, -0.25f, -0.5f)); // rotated
    // Index 7 is 3 + 4, the last image of the second asset, whose rectangle starts at 4.
    EXPECT_EQ(Saved(batch, "_ImageTexCoords7"), ColorRGBAf(4, 0, 0.5f, 0.25f));
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(Name("_TreeInfo0")), 0u);
    manager->ReleaseBillboard(first);
    manager->ReleaseBillboard(second);
}

TEST_F(BillboardTest, TooManyImagesAreReportedAtEachPlacementAndNeverPlaced)
{
    ConsoleCapture console;
    BillboardAsset& big = NewAsset(33);
    const int entry = manager->AddBillboard(big.GetInstanceID());
    const std::string message = "Tree has too many billboard images (max 32).";
    // Counts the message's occurrences in the captured text, since the test depends on how often
    // it was logged and not just on its presence.
    auto count = [&] {
        const std::string text = console.Text();
        int found = 0;
        for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1))
            ++found;
        return found;
    };
    // Taken as a baseline, because adding the asset may try the placement more than once. After
    // that each camera must add exactly one error.
    const int first = count();
    ASSERT_GE(first, 1);
    NextCamera(); // tries again
    NextCamera();
    // The refused asset still has an entry, only with no batch and so no material, and it has to
    // be released like a placed one.
    EXPECT_EQ(manager->GetEntry(entry)->batch, -1);
    EXPECT_EQ(manager->GetRendererMaterial(entry), nullptr);
    EXPECT_EQ(count(), first + 2) << "one error for each placement tried";
    manager->ReleaseBillboard(entry);
}

TEST_F(BillboardTest, CameraFacingPropertiesAndTheLookingDownFallback)
{
    ShaderPropertyBlock block;
    Matrix4x4f identityCamera;
    // A default matrix is the identity; flipping its z axis gives an unrotated camera.
    identityCamera.Get(2, 2) = -1;
    BillboardBatchManager::SetCameraProperties(block, identityCamera.m_Data);
    const float* tangent = block.GetVector(Name("_BillboardTangent"));
    const float* normal = block.GetVector(Name("_BillboardNormal"));
    EXPECT_EQ(std::vector<float>(tangent, tangent + 4), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(normal, normal + 4), (std::vector<float>{0, 0, -1, 0}));
    // The normal has x 0 and z -1, an angle of minus half pi, which is reported as three halves of
    // pi.
    EXPECT_NEAR(*block.GetFloat(Name("_CameraXZAngle")), 3 * kPi / 2, 1e-5f);
    // Looking straight down, scaled by 2: the tangent is the first column as it is.
    Matrix4x4f down;
    // A quarter turn about x makes the view direction vertical, so it has no horizontal part to
    // build a tangent from. The turn leaves the x axis alone and the scale doubles it, so the
    // first column is (2, 0, 0). Expecting 2 and not 1 shows that the fallback is not normalised.
    down.SetTRS(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(kPi / 2, 0, 0)), Vector3f(2, 2, 2));
    ShaderPropertyBlock looking;
    BillboardBatchManager::SetCameraProperties(looking, down.m_Data);
    const float* fallback = looking.GetVector(Name("_BillboardTangent"));
    EXPECT_NEAR(fallback[0], 2.0f, 1e-5f);
    EXPECT_NEAR(fallback[1], 0.0f, 1e-5f);
}

TEST_F(BillboardTest, TheLastReleasedRendererKeepsItsEntryUntilTheNextCamera)
{
    BillboardAsset& asset = NewAsset(2);
    const int entry = manager->AddBillboard(asset.GetInstanceID());
    // Adding the same asset again returns the same entry and counts a second reference, which is
    // why two releases follow.
    EXPECT_EQ(manager->AddBillboard(asset.GetInstanceID()), entry);
    manager->ReleaseBillboard(entry);
    manager->ReleaseBillboard(entry);
    // With no references left the entry still holds its asset. Only the next camera clears it.
    EXPECT_EQ(manager->GetEntry(entry)->asset, asset.GetInstanceID());
    NextCamera();
    EXPECT_EQ(manager->GetEntry(entry)->asset, 0);
}

TEST_F(BillboardTest, AtShutdownTheBatchMaterialsGoBeforeTheObjectsWhileEntriesStayReferenced)
{
    BillboardAsset& asset = NewAsset(2);
    const int entry = manager->AddBillboard(asset.GetInstanceID());
    // IDs are noted in advance, because the material pointers are no longer valid after the
    // release.
    const int rendererMaterial = manager->GetRendererMaterial(entry)->GetInstanceID();
    const int treeMaterial = manager->GetTreeMaterial(entry)->GetInstanceID();
    manager->ReleaseBatchMaterials();
    EXPECT_EQ(FindLoadedObject(rendererMaterial), nullptr);
    EXPECT_EQ(FindLoadedObject(treeMaterial), nullptr);
    // The entry loses its batch but keeps its reference, so its owner can still release it
    // afterwards and the next camera frees it as usual.
    EXPECT_EQ(manager->GetEntry(entry)->batch, -1);
    EXPECT_EQ(manager->GetEntry(entry)->references, 1);
    for (size_t b = 0; b < manager->GetBatchCount(); ++b)
        EXPECT_EQ(manager->GetBatch(int(b))->treeMaterial, nullptr);
    manager->ReleaseBillboard(entry);
    NextCamera();
    EXPECT_EQ(manager->GetEntry(entry)->asset, 0);
}

TEST_F(BillboardTest, SingleDrawWritesFortyByteVerticesAndOffsetIndices)
{
    BillboardAsset& asset = NewAsset(1);
    const int entry = manager->AddBillboard(asset.GetInstanceID());
    manager->DrawSingle(device, bindings, entry, 2, 3, 0.5f, 7);
    manager->DrawSingle(device, bindings, entry, 0, 3, 0.5f, 7); // no width: nothing
    // The second call adds no range, so a single draw is on record.
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    EXPECT_EQ(device.drawnRanges[0].indexCount, 3u);
    const auto& stream = device.drawnStreams[0];
    const auto& bytes = static_cast<const TestVertexBuffer*>(stream.buffer)->contents;
    BillboardVertex v[3];
    std::memcpy(v, bytes.data() + stream.offset, sizeof(v));
    // uv0 carries the asset's 2D vertices unchanged: the third is (0, 1) and the second (0.5, 0).
    EXPECT_EQ(v[2].uv0[1], 1.0f);
    EXPECT_EQ(v[1].uv0[0], 0.5f);
    EXPECT_EQ(v[0].slotWord, 0u);
    // The four numbers given to DrawSingle arrive in uv1 in the same order, repeated from the call
    // above.
    EXPECT_EQ(std::vector<float>(v[0].uv1, v[0].uv1 + 4), (std::vector<float>{2, 3, 0.5f, 7}));
    ASSERT_FALSE(device.declarations.empty());
    const auto& declaration = device.declarations.back();
    EXPECT_EQ(declaration[kShaderChannelTexCoord1].dimension, 4);
    // Position (12 bytes), slot word (4) and uv0 (8) come first, so uv1 starts at 24.
    EXPECT_EQ(declaration[kShaderChannelTexCoord1].offset, 24);
    manager->ReleaseBillboard(entry);
}

TEST_F(BillboardTest, BatchedGeometryOffsetsIndicesAndTagsTheSlot)
{
    BillboardImageData a, b;
    a.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    a.indices = {0, 1, 2};
    b.vertices = {Vector2f(0, 0), Vector2f(1, 1)};
    b.indices = {1, 0, 1};
    const BillboardImageData* slots[4] = {&a, &b, nullptr, nullptr};
    // Eight floats per instance: position, slot word, then the four values that end up in uv1.
    float instances[16] = {1, 2, 3, 0, 1, 1, 0, 0, 4, 5, 6, 0, 2, 2, 1, 0};
    const uint32_t slotOne = 1u << 24;
    // The slot word is a bit pattern kept in a float's place, so it is copied as bytes and not
    // assigned. Its top byte is 1, which selects slots[1] for the second instance.
    std::memcpy(&instances[11], &slotOne, 4);
    std::vector<uint8_t> vertices(5 * 40);
    std::vector<uint16_t> indices(6);
    // Indices start at base vertex 10. The first instance has 3 vertices and gives 10, 11, 12; the
    // second then starts at 13, so its indices 1, 0, 1 become 14, 13, 14.
    BuildBillboardGeometry(vertices.data(), indices.data(), 10, slots, instances, 2);
    EXPECT_EQ(indices, (std::vector<uint16_t>{10, 11, 12, 14, 13, 14}));
    BillboardVertex last;
    // Vertex 4 is the last of the five, the second vertex of b, and carries the second instance's
    // position and width.
    std::memcpy(&last, vertices.data() + 4 * 40, 40);
    EXPECT_EQ(last.position[0], 4.0f);
    EXPECT_EQ(last.slotWord >> 24, 1u);
    EXPECT_EQ(last.uv0[1], 1.0f);
    EXPECT_EQ(last.uv1[0], 2.0f);
}

TEST_F(BillboardTest, RendererKeepsYawAndScaleButNeverTilts)
{
    BillboardAsset& asset = NewAsset(1);
    BillboardRenderer& renderer = NewRenderer(asset, Vector3f(1, 2, 3));
    Transform& transform = Get<Transform>(*renderer.GetGameObject());
    transform.SetLocalScale(Vector3f(2, 3, 4));
    transform.SetRotation(EulerToQuaternion(Vector3f(0, kPi / 4, 0)));
    renderer.RefreshTransformInfoIfDirty();
    const Matrix4x4f& world = renderer.GetTransformInfo().worldMatrix;
    // The matrix holds scale and position only. Its z scale is 2, taken from the x scale, and the
    // local z scale of 4 is not used. The turn of a quarter pi is left out of the matrix and read
    // through GetRotation.
    EXPECT_NEAR(world.Get(0, 0), 2, 1e-5f);
    EXPECT_NEAR(world.Get(1, 1), 3, 1e-5f);
    EXPECT_NEAR(world.Get(2, 2), 2, 1e-5f);
    EXPECT_EQ(world.Get(0, 2), 0.0f);
    EXPECT_EQ(world.GetPosition(), Vector3f(1, 2, 3));
    EXPECT_NEAR(renderer.GetRotation(), kPi / 4, 1e-5f);
    EXPECT_NEAR(renderer.GetWidthScale(), 2, 1e-5f);
    EXPECT_NEAR(renderer.GetHeightScale(), 3, 1e-5f);
    // Width 4, bottom 1, height 6: centre (0, 4, 0), extent (2, 3, 2).
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetMin(), Vector3f(-2, 1, -2));
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetMax(), Vector3f(2, 7, 2));
    transform.SetRotation(EulerToQuaternion(Vector3f(0, -kPi / 2, 0)));
    renderer.RefreshTransformInfoIfDirty();
    // A yaw of minus half pi comes back as three halves of pi, so negative angles are wrapped into
    // the positive range.
    EXPECT_NEAR(renderer.GetRotation(), 3 * kPi / 2, 1e-4f);
}

TEST_F(BillboardTest, TwoRenderersMakeOneBatchedDrawOrTwoSingleOnes)
{
    BillboardAsset& asset = NewAsset(1);
    BillboardRenderer& first = NewRenderer(asset, Vector3f(1, 0, 0));
    BillboardRenderer& second = NewRenderer(asset, Vector3f(2, 0, 0));
    NextCamera();
    ASSERT_NE(first.GetBatchMaterial(), nullptr);
    EXPECT_TRUE(first.CanBatch());
    BatchInstance instances[2];
    for (int i = 0; i < 2; ++i)
    {
        BillboardRenderer& renderer = i == 0 ? first : second;
        // The refresh comes before the copy, so that each instance carries the matrix of its
        // renderer's current position.
        renderer.RefreshTransformInfoIfDirty();
        instances[i].worldMatrix = renderer.GetTransformInfo().worldMatrix;
        instances[i].renderer = &renderer;
    }
    first.RenderMultiple(device, BatchRun{instances, 2, 1}, bindings);
    EXPECT_EQ(device.GetFrameStats().GetDynamicBatches(), 1u);
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    // Two triangles of 3 indices merged into one draw.
    EXPECT_EQ(device.drawnRanges[0].indexCount, 6u);
    first.RenderMultiple(device, BatchRun{instances, 2, 0}, bindings);
    // With 0 as the run's last value the same two instances are drawn one by one, so the total
    // goes from 1 to 3.
    EXPECT_EQ(device.drawnRanges.size(), 3u);
    EXPECT_EQ(device.world.GetPosition(), Vector3f(2, 0, 0)); // the second single draw's matrix
}

TEST_F(BillboardTest, ARunClosesBeforeTheInstanceThatWouldPass65535Vertices)
{
    // Two instances of 40000 vertices would make 80000, so the run closes after the first. Each
    // run then holds one instance and is drawn singly, which leaves the dynamic batch count at 0.
    BillboardAsset& asset = NewAsset(1, nullptr, 40000);
    BillboardRenderer& first = NewRenderer(asset, Vector3f(0, 0, 0));
    BillboardRenderer& second = NewRenderer(asset, Vector3f(1, 0, 0));
    NextCamera();
    BatchInstance instances[2];
    instances[0].renderer = &first;
    instances[1].renderer = &second;
    first.RenderMultiple(device, BatchRun{instances, 2, 1}, bindings);
    ASSERT_EQ(device.drawnRanges.size(), 2u); // two runs of one: single draws
    EXPECT_EQ(device.GetFrameStats().GetDynamicBatches(), 0u);
}

TEST_F(BillboardTest, AssetGeometryPast16BitIndicesIsRefusedAtLoad)
{
    ConsoleCapture console;
    BillboardAsset& outside = NewAsset(1);
    // Three vertices allow the indices 0 to 2, so 3 is one past the end, and the load empties both
    // arrays.
    outside.indices = {0, 1, 3};
    outside.AwakeAfterLoad(0);
    EXPECT_TRUE(outside.vertices.empty());
    EXPECT_TRUE(outside.indices.empty());
    // 65536 vertices are the limit, since the last one has index 65535, the largest 16-bit value.
    // One vertex more is refused.
    BillboardAsset& huge = NewAsset(1, nullptr, 65537);
    huge.AwakeAfterLoad(0);
    EXPECT_TRUE(huge.vertices.empty());
    BillboardAsset& fine = NewAsset(1, nullptr, 65536);
    fine.AwakeAfterLoad(0);
    EXPECT_EQ(fine.vertices.size(), 65536u);
    EXPECT_NE(console.Text().find("index past its vertices"), std::string::npos);
}

TEST_F(BillboardTest, ADeletedAssetDrawsNothingFromTheNextCamera)
{
    BillboardAsset& asset = NewAsset(1);
    BillboardRenderer& renderer = NewRenderer(asset, Vector3f(0, 0, 0));
    NextCamera();
    // Makes sure a batch material was there before the deletion, so that the null below is caused
    // by it.
    ASSERT_NE(renderer.GetBatchMaterial(), nullptr);
    DeleteSingleObject(&asset);
    // The renderer loses the asset at once, while its batch material is dropped by the next
    // camera.
    EXPECT_EQ(renderer.GetAsset(), nullptr);
    NextCamera();
    EXPECT_EQ(renderer.GetBatchMaterial(), nullptr);
    renderer.Render(device, 0, bindings);
    EXPECT_TRUE(device.drawnRanges.empty());
}
