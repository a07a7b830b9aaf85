/*
 * Tests how a mesh builds, refreshes and drops its vertex and index buffers, using a test device
 * that counts uploads and keeps buffer contents. A typical case fills a small mesh, asks
 * GetMeshBuffers for what a draw needs, edits or releases the mesh and asks again. Further cases
 * cover the triangle lists appended for strips and quads, the bone influences given to the device,
 * the limit on vertex streams, and non-readable meshes that must recover their data. Cases that
 * change global caps or services put the saved values back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{

// 0x1 | 0x8: the position bit and the bit of texture coordinate 0.
constexpr UInt32 kPositionUV0 = 0x9;

// Reads the contents as 16-bit indices, two bytes each. The downcast holds because the buffers
// come from TestGfxDevice.
std::vector<UInt16> IndexContents(const IndexBuffer* buffer)
{
    const auto& bytes = static_cast<const TestIndexBuffer*>(buffer)->contents;
    std::vector<UInt16> indices(bytes.size() / 2);
    std::memcpy(indices.data(), bytes.data(), bytes.size());
    return indices;
}

// The device goes after the meshes, which delete their buffers on it.
struct MeshDeviceBuffersTest : ::testing::Test
{
    // Members are destroyed in reverse order, so mesh has to stay declared below device.
    TestGfxDevice device;
    MeshPtr mesh;
};

TEST_F(MeshDeviceBuffersTest, UploadsLazilyAndOnlyTheDirtyParts)
{
    mesh = NewFilledMesh(4, {0, 1, 2, 2, 1, 3});
    EXPECT_EQ(device.vertexUploads, 0);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    EXPECT_EQ(device.vertexUploads, 1);
    EXPECT_EQ(device.indexUploads, 1);
    EXPECT_EQ(buffers.streamCount, 1);
    EXPECT_EQ(buffers.indexBuffer, mesh->GetIndexBufferGPU());
    EXPECT_EQ(buffers.streams[0].stride, mesh->GetVertexData().GetStream(0).stride);
    EXPECT_NE(buffers.declaration, nullptr);

    // Nothing changed since the last call, so the counts must not move.
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    EXPECT_EQ(device.vertexUploads, 1);
    const UInt32 triangle[3] = {3, 2, 1};
    // Dirties the indices alone: index uploads go from 1 to 2 while vertex uploads stay at 1.
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0));
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    EXPECT_EQ(device.vertexUploads, 1);
    EXPECT_EQ(device.indexUploads, 2);
    EXPECT_EQ(IndexContents(buffers.indexBuffer), (std::vector<UInt16>{3, 2, 1}));

    // A release drops the buffers and the format; the next draw uploads everything again.
    mesh->ReleaseGfxResources();
    EXPECT_EQ(mesh->GetIndexBufferGPU(), nullptr);
    EXPECT_EQ(mesh->GetVertexStreamGPU(0).buffer, nullptr);
    EXPECT_EQ(mesh->GetVertexFormat(), nullptr);
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    EXPECT_EQ(device.vertexUploads, 2);
    EXPECT_EQ(device.indexUploads, 3);
}

// What the engine drops from any object it no longer draws: a mesh's device
// buffers go, its vertices stay and are uploaded again on the next draw.
TEST_F(MeshDeviceBuffersTest, ReleasingRuntimeDataDropsTheDeviceBuffers)
{
    mesh = NewFilledMesh(4, {0, 1, 2, 2, 1, 3});
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    ASSERT_NE(mesh->GetIndexBufferGPU(), nullptr);

    // Called through the base class, as code that does not know the object is a mesh would do it.
    Object& object = *mesh;
    object.ReleaseRuntimeData();
    EXPECT_EQ(mesh->GetIndexBufferGPU(), nullptr);
    EXPECT_EQ(mesh->GetVertexStreamGPU(0).buffer, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    // The second upload is made from the four vertices that survived the release.
    EXPECT_EQ(device.vertexUploads, 2);
}

TEST_F(MeshDeviceBuffersTest, StripsAndQuadsAreUploadedWithTriangleLists)
{
    struct Case
    {
        int topology;
        std::vector<UInt32> indices;
        // The triangle list expected right behind the stored indices in the same buffer.
        std::vector<UInt16> appended;
        // The GetSubMeshForDraw argument under which this case draws from the appended list.
        bool stripsAsTriangles;
    };
    const Case cases[] = {
        // Two quads' worth of indices but one whole quad; the leftover two are ignored.
        {kPrimitiveQuads, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 0, 2, 3}, false},
        // j = 1 and 2 repeat an index; j = 3 is odd and swaps its first two.
        {kPrimitiveTriangleStrip, {0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}, true},
    };
    for (const Case& c : cases)
    {
        // Six vertices, so that every index used by the cases, up to 5, is in range.
        mesh = NewFilledMesh(6, {0, 1, 2});
        ASSERT_TRUE(mesh->SetIndices(c.indices.data(), UInt32(c.indices.size()), 0, c.topology, 0));
        MeshBuffers buffers;
        ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
        std::vector<UInt16> expected(c.indices.begin(), c.indices.end());
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(IndexContents(buffers.indexBuffer), expected);
        const DrawBuffersRange range = mesh->GetSubMeshForDraw(0, c.stripsAsTriangles);
        EXPECT_EQ(range.topology, kPrimitiveTriangles);
        // The list begins where the stored indices end: six indices of two bytes put it at byte
        // 12.
        EXPECT_EQ(range.firstIndexByte, 2 * c.indices.size());
        EXPECT_EQ(range.indexCount, c.appended.size());
        // The other setting draws the sub-mesh as stored.
        EXPECT_EQ(mesh->GetSubMeshForDraw(0, !c.stripsAsTriangles).topology, c.topology);
    }
}

TEST_F(MeshDeviceBuffersTest, QuadsEditedTooShortLoseTheirTriangleList)
{
    mesh = NewFilledMesh(6, {0, 1, 2});
    // Eight indices make two quads, and each quad becomes two triangles, hence 2 * 6 = 12 list
    // indices.
    const UInt32 quad[8] = {0, 1, 2, 3, 2, 3, 4, 5};
    ASSERT_TRUE(mesh->SetIndices(quad, 8, 0, kPrimitiveQuads, 0));
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    ASSERT_EQ(mesh->GetSubMeshForDraw(0, false).indexCount, 12u);
    // Three indices do not make one quad. The record must be cleared, or a draw would still use
    // the twelve list indices of the earlier edit.
    ASSERT_TRUE(mesh->SetIndices(quad, 3, 0, kPrimitiveQuads, 0));
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    const SubMesh& record = mesh->GetSubMesh(0);
    EXPECT_EQ(record.triangleListFirstByte, 0u);
    EXPECT_EQ(record.triangleListIndexCount, 0u);
    EXPECT_EQ(mesh->GetSubMeshForDraw(0, false).indexCount, 0u);
}

TEST_F(MeshDeviceBuffersTest, AnEmptiedStreamLosesItsBuffer)
{
    mesh = NewFilledMesh(4, {0, 1, 2});
    VertexStreamsLayout streams;
    // Texture coordinate 0 sits alone in stream 1, so removing that channel empties the whole
    // stream.
    streams.masks[0] = 0x7;
    streams.masks[1] = 0x8;
    mesh->ResizeVerticesWithLayout(4, mesh->GetAvailableChannels(), mesh->GetAvailableChannels(), mesh->GetVertexData().GetChannelFormatsAndDimensions(),
                                   streams);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    ASSERT_EQ(buffers.streamCount, 2);
    mesh->RemoveVertexChannel(kShaderChannelTexCoord0);
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    EXPECT_EQ(buffers.streamCount, 1);
    EXPECT_EQ(mesh->GetVertexStreamGPU(1).buffer, nullptr);
    EXPECT_EQ(mesh->GetVertexStreamGPU(1).stride, 0u);
}

TEST_F(MeshDeviceBuffersTest, AMeshWithoutVerticesGivesNothing)
{
    mesh = NewMesh();
    MeshBuffers buffers;
    // Stale values are planted so that the checks show a failed call clearing its output. The fake
    // pointer is compared but not dereferenced.
    buffers.streamCount = 3;
    buffers.indexBuffer = reinterpret_cast<IndexBuffer*>(0x10);
    EXPECT_FALSE(mesh->GetMeshBuffers(device, buffers, kPositionUV0));
    EXPECT_EQ(buffers.indexBuffer, nullptr);
    EXPECT_EQ(buffers.streamCount, 0);
    EXPECT_EQ(buffers.streams[0].buffer, nullptr);
    EXPECT_EQ(buffers.declaration, nullptr);
}

TEST_F(MeshDeviceBuffersTest, SkinData)
{
    mesh = NewFilledMesh(2, {0, 1, 1});
    std::vector<BoneInfluence> skin(2);
    // The weights sum to 0.4 rather than 1, so normalizing gives 0.3 / 0.4 = 0.75 and 0.1 / 0.4 =
    // 0.25.
    skin[0].weight[0] = 0.3f;
    skin[0].weight[1] = 0.1f;
    skin[0].boneIndex[1] = 1;
    // Two zero weights: the first bone takes the whole vertex, no NaN.
    skin[1].boneIndex[0] = 1;
    mesh->SetBoneWeights(skin);
    const auto* pairs = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluences(2));
    ASSERT_NE(pairs, nullptr);
    EXPECT_FLOAT_EQ(pairs[0].weight[0], 0.75f);
    EXPECT_FLOAT_EQ(pairs[0].weight[1], 0.25f);
    EXPECT_EQ(pairs[1].weight[0], 1.0f);
    EXPECT_EQ(pairs[1].weight[1], 0.0f);
    // The one-bone form is a plain array of bone indices, one per vertex; the second vertex
    // follows bone 1.
    EXPECT_EQ(static_cast<const SInt32*>(mesh->GetSkinInfluences(1))[1], 1);
    // Three influences per vertex is not a supported form, for the CPU data here or the device
    // buffer below.
    EXPECT_EQ(mesh->GetSkinInfluences(3), nullptr);

    EXPECT_EQ(mesh->GetSkinBuffer(device, 3), nullptr);
    VertexBuffer* two = mesh->GetSkinBuffer(device, 2);
    ASSERT_NE(two, nullptr);
    // Two vertices, each with two 4-byte indices and two 4-byte weights, 16 bytes a record.
    EXPECT_EQ(two->size, 2u * 16);
    // Asking again must hand back the existing buffer instead of making another.
    EXPECT_EQ(mesh->GetSkinBuffer(device, 2), two);
    // The device reads a record's bone indices first, then its weights.
    struct Record
    {
        SInt32 index[2];
        float weight[2];
    } first;
    std::memcpy(&first, static_cast<TestVertexBuffer*>(two)->contents.data(), sizeof(first));
    EXPECT_EQ(first.index[1], 1);
    EXPECT_FLOAT_EQ(first.weight[0], 0.75f);
}

TEST_F(MeshDeviceBuffersTest, AFifthStreamDropsTheAdditionalStreamsWithOneError)
{
    const int saved = GetGpuCaps().implicitVertexChannels;
    // Turns on the device's default for the colour channel. The caps are global, so the old value
    // is restored at the end of the test.
    GetGpuCaps().implicitVertexChannels = 0x4;
    VertexStreamsLayout two;
    two.masks[0] = 0x3;
    two.masks[1] = 0x8;
    mesh = NewFilledMesh(4, {0, 1, 2});
    // Without its own colour channel the mesh has to take the default colour stream when a draw
    // asks for bit 0x4.
    mesh->RemoveVertexChannel(kShaderChannelColor);
    mesh->ResizeVerticesWithLayout(4, mesh->GetAvailableChannels(), mesh->GetAvailableChannels(),
                                   mesh->GetVertexData().GetChannelFormatsAndDimensions(), two);
    MeshPtr extra = NewFilledMesh(4, {0, 1, 2});
    extra->RemoveVertexChannel(kShaderChannelColor);
    extra->ResizeVerticesWithLayout(4, extra->GetAvailableChannels(), extra->GetAvailableChannels(),
                                    extra->GetVertexData().GetChannelFormatsAndDimensions(), two);
    MeshBuffers buffers;
    // Shows that the extra mesh works by itself before it serves as a source of additional
    // streams.
    ASSERT_TRUE(extra->GetMeshBuffers(device, buffers, kPositionUV0));
    ConsoleCapture console;
    for (int draw = 0; draw < 2; ++draw)
    {
        // Two streams from the mesh, two from extra and one for the default colour make five, one
        // over the limit; dropping extra's pair leaves three.
        ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0 | 0x4, extra.get()));
        EXPECT_EQ(buffers.streamCount, 3); // the mesh's two and the default colour stream
    }
    // First and last match are at the same place, so the two draws do not log the message twice.
    EXPECT_EQ(console.Text().find("more than four vertex streams"), console.Text().rfind("more than four vertex streams"));
    EXPECT_NE(console.Text().find("additional vertex streams are ignored"), std::string::npos);
    // Without the colour default the four streams fit.
    ASSERT_TRUE(mesh->GetMeshBuffers(device, buffers, kPositionUV0, extra.get()));
    EXPECT_EQ(buffers.streamCount, 4);
    extra.reset();
    mesh.reset();
    GetGpuCaps().implicitVertexChannels = saved;
}

// A non-readable mesh comes back after its device buffers were released:
// from its file when it has one, else from the copies it kept.
TEST_F(MeshDeviceBuffersTest, NonReadableMeshDrawsAgainAfterRelease)
{
    // Static so that the reload lambda can use them without a capture.
    static std::vector<UInt8> stored;
    static int reloads = 0;
    mesh = NewFilledMesh(4, {0, 1, 2});
    mesh->SetIsReadable(false);
    // Serialized while the mesh still holds its vertices and indices; these bytes stand for its
    // file.
    stored = WriteMesh(*mesh, false);
    PersistenceServices saved = GetPersistenceServices();
    PersistenceServices services = saved;
    services.reloadFromDisk = [](Object& object) {
        ++reloads;
        ReadMesh(static_cast<Mesh&>(object), stored, false);
        return true;
    };
    SetPersistenceServices(services);

    MeshPtr unstored = NewFilledMesh(4, {0, 1, 2});
    // Marks only this mesh as having a file; the other must manage with what it kept in memory.
    mesh->SetPersistentFlag(true);
    MeshBuffers buffers;
    for (Mesh* m : {mesh.get(), unstored.get()})
    {
        m->UploadMeshData(device, true);
        // The device buffers are gone now, so the next call has to find the vertices and indices
        // elsewhere.
        m->ReleaseGfxResources();
        ASSERT_TRUE(m->GetMeshBuffers(device, buffers, kPositionUV0)) << m->GetName();
        // Four vertices times the stride: the whole stream came back, not just an empty buffer.
        EXPECT_EQ(static_cast<TestVertexBuffer*>(buffers.streams[0].buffer)->contents.size(),
                  4u * m->GetVertexData().GetStream(0).stride);
        EXPECT_EQ(IndexContents(buffers.indexBuffer), (std::vector<UInt16>{0, 1, 2}));
    }
    EXPECT_TRUE(mesh->HasFreedCpuData());
    EXPECT_FALSE(unstored->HasFreedCpuData());
    // One reload for two meshes: the persistent one used the service, the other uploaded from its
    // kept copies.
    EXPECT_EQ(reloads, 1);
    // The services are shared by the whole process, so the saved set goes back before the next
    // test runs.
    mesh->SetPersistentFlag(false);
    SetPersistenceServices(saved);
}

} // namespace
