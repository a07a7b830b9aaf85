// Editing operations: limits and refusals with their exact texts, sub-mesh
// ranges, triangle reading, channel setters and readers.
#include "Runtime/Meshes/Tests/MeshTestSupport.h"

namespace
{
// The x value equals the index, so bounds can be worked out by hand: Line(4) ends at (3, 0, 0).
std::vector<Vector3f> Line(UInt32 count)
{
    std::vector<Vector3f> positions;
    for (UInt32 v = 0; v < count; ++v)
        positions.emplace_back(float(v), 0.0f, 0.0f);
    return positions;
}
}

TEST(MeshEditing, VertexCountLimit)
{
    MeshPtr mesh = NewMesh();
    LogCapture log;
    // One array of 65536 serves both calls, so the count argument alone decides: 65535 is taken
    // and one more is refused.
    std::vector<Vector3f> positions = Line(65536);
    EXPECT_TRUE(mesh->SetVertices(positions.data(), 65535));
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    EXPECT_FALSE(mesh->SetVertices(positions.data(), 65536));
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Mesh.vertices is too large. A mesh may not have more than 65000 vertices."}));
    EXPECT_EQ(log.instanceIDs, (std::vector<int>{mesh->GetInstanceID()}));
}

TEST(MeshEditing, ShrinkingBelowAUsedIndexIsRefused)
{
    // The highest index in use is 4, so five vertices are the fewest this triangle allows: a count
    // of 4 is refused, while 5 is taken although it drops a vertex.
    MeshPtr mesh = NewFilledMesh(6, {0, 1, 4});
    LogCapture log;
    std::vector<Vector3f> positions = Line(6);
    EXPECT_FALSE(mesh->SetVertices(positions.data(), 4));
    EXPECT_EQ(mesh->GetVertexCount(), 6u);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array."}));
    EXPECT_TRUE(mesh->SetVertices(positions.data(), 5));
}

TEST(MeshEditing, GrowingKeepsChannelsWithDefaultValuesAndBoundsOnlyWhenTheCountChanges)
{
    // Starts with two vertices coloured (0, 20, 30) and (10, 20, 30). Growing to four must keep
    // those and give the new ones white and zero UVs.
    MeshPtr mesh = NewFilledMesh(2, {});
    std::vector<Vector3f> positions = Line(4);
    EXPECT_TRUE(mesh->SetVertices(positions.data(), 4));
    std::vector<ColorRGBA32> colors(4);
    mesh->GetColors32(colors.data());
    EXPECT_EQ(colors[3], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(colors[1], ColorRGBA32(10, 20, 30, 255));
    std::vector<float> uvs(8);
    mesh->GetUv(0, uvs.data(), 2);
    EXPECT_EQ(uvs[6], 0.0f);
    // x now runs from 0 to 3. The mesh has no indices, so the bounds come from the vertices, not
    // from triangles.
    EXPECT_EQ(mesh->GetBounds().m_Center.x, 1.5f);
    // Working out the bounds again would put the centre at x = 50. A caller who moves vertices
    // under an unchanged count has to refresh the bounds, for example with NotifyBoundsChanged.
    positions[3].x = 100.0f;
    EXPECT_TRUE(mesh->SetVertices(positions.data(), 4));
    EXPECT_EQ(mesh->GetBounds().m_Center.x, 1.5f); // same count: bounds kept
}

TEST(MeshEditing, SetIndicesRefusalsChangeNothing)
{
    struct Case
    {
        const void* indices;
        UInt32 count, subMesh;
        int topology;
        std::string message;
    };
    const UInt32 tooFar[3] = {0, 1, 9};
    const UInt32 valid[6] = {0, 1, 2, 2, 1, 3};
    // Each row breaks one rule for a mesh of four vertices and two sub-meshes: no array, sub-mesh
    // 2 where 0 and 1 exist, five indices where threes are needed, index 9 where 3 is the last
    // vertex.
    const Case cases[] = {
        {nullptr, 3, 0, kPrimitiveTriangles, "failed setting triangles. triangles is NULL"},
        {valid, 3, 2, kPrimitiveTriangles, "Failed setting triangles. Submesh index is out of bounds."},
        {valid, 5, 0, kPrimitiveTriangles, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {tooFar, 3, 0, kPrimitiveTriangles, "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
    };
    for (const Case& c : cases)
    {
        MeshPtr mesh = NewFilledMesh(4, {0, 1, 2});
        mesh->SetSubMeshCount(2);
        const std::string before = DescribeMesh(*mesh);
        // Capturing starts after the set-up, so the list below holds the refusal alone.
        LogCapture log;
        EXPECT_FALSE(mesh->SetIndices(c.indices, c.count, c.subMesh, c.topology, 0));
        EXPECT_EQ(log.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(log.instanceIDs, std::vector<int>{mesh->GetInstanceID()});
        EXPECT_EQ(DescribeMesh(*mesh), before) << c.message;
    }
    // The multiple-of-three rule belongs to triangles: the same five indices are taken as lines,
    // though five is not a whole number of lines.
    MeshPtr lines = NewFilledMesh(4, {});
    EXPECT_TRUE(lines->SetIndices(valid, 5, 0, kPrimitiveLines, 0));
}

TEST(MeshEditing, GrowingSubMeshZeroMovesTheNextSubMesh)
{
    // Sub-mesh 0 holds three 16-bit indices, 6 bytes, so sub-mesh 1 starts at byte 6. Six indices
    // take 12 bytes, so the indices of sub-mesh 1 have to move up by 6 and still read 3, 2, 1.
    MeshPtr mesh = NewFilledMesh(4, {0, 1, 2});
    mesh->SetSubMeshCount(2);
    const UInt16 second[3] = {3, 2, 1};
    EXPECT_TRUE(mesh->SetIndices(second, 3, 1, kPrimitiveTriangles, Mesh::kIndices16Bit));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    const UInt32 six[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(mesh->SetIndices(six, 6, 0, kPrimitiveTriangles, 0));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    std::vector<UInt32> indices;
    mesh->GetIndices(indices, 1);
    EXPECT_EQ(indices, (std::vector<UInt32>{3, 2, 1}));
    // The vertex range comes from the lowest and highest index, 1 and 3: 3 - 1 + 1 = 3 vertices.
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 1u);
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 3u);
}

TEST(MeshEditing, GetTrianglesConvertsStripsAndQuadsAndSkipsLines)
{
    MeshPtr mesh = NewFilledMesh(6, {0, 1, 2});
    mesh->SetSubMeshCount(4);
    const UInt32 quads[8] = {0, 1, 2, 3, 2, 3, 4, 5};
    // The strip repeats index 2 to join two triangles. Its windows are 0 1 2, then 1 2 2 and 2 2
    // 3, which have no area and are dropped, then 2 3 4. That last window is at the odd position
    // 3, so its first two indices are swapped to 3, 2, 4 to keep the winding.
    const UInt32 strip[6] = {0, 1, 2, 2, 3, 4};
    const UInt32 lines[2] = {0, 5};
    ASSERT_TRUE(mesh->SetIndices(quads, 8, 1, kPrimitiveQuads, 0));
    ASSERT_TRUE(mesh->SetIndices(strip, 6, 2, kPrimitiveTriangleStrip, 0));
    ASSERT_TRUE(mesh->SetIndices(lines, 2, 3, kPrimitiveLines, 0));
    LogCapture log;
    std::vector<UInt32> triangles;
    mesh->GetTriangles(triangles);
    EXPECT_EQ(triangles, (std::vector<UInt32>{0, 1, 2, 0, 1, 2, 0, 2, 3, 2, 3, 4, 2, 4, 5, 0, 1, 2, 3, 2, 4}));
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Failed getting triangles. Submesh topology is lines or points."}));
    EXPECT_EQ(mesh->GetPrimitiveCount(), 1u + 4u + 4u + 1u); // strips count n - 2 with degenerates
    // The vector still holds the triangles read above, so finding it empty shows that GetIndices
    // clears its output even when it refuses. Sub-mesh 4 is one past the last.
    mesh->GetIndices(triangles, 4);
    EXPECT_TRUE(triangles.empty());
    EXPECT_EQ(log.messages.back(), "Failed getting indices. Submesh index is out of bounds.");
}

TEST(MeshEditing, ShortStripsCountNoPrimitives)
{
    // One strip index would give 1 - 2 and an empty line strip 0 - 1, and both wrap to huge
    // numbers in unsigned arithmetic. They have to count as zero.
    MeshPtr mesh = NewFilledMesh(2, {});
    const UInt32 one[1] = {0};
    ASSERT_TRUE(mesh->SetIndices(one, 1, 0, kPrimitiveTriangleStrip, 0));
    EXPECT_EQ(mesh->GetPrimitiveCount(), 0u);
    ASSERT_TRUE(mesh->SetIndices(one, 0, 0, kPrimitiveLineStrip, 0));
    EXPECT_EQ(mesh->GetPrimitiveCount(), 0u);
}

TEST(MeshEditing, ChannelSetterRefusalsNameTheArray)
{
    MeshPtr mesh = NewFilledMesh(3, {});
    const std::string before = DescribeMesh(*mesh);
    std::vector<float> values(16);
    std::vector<Vector3f> normals(2);
    std::vector<ColorRGBA32> colors(2);
    LogCapture log;
    // The arguments are set, data, components per vertex and count. The mesh has three vertices,
    // so counts of 2 and 4 are both refused. Set 2 is reported as "uv" like set 0; set 1 is
    // reported as "uv2".
    EXPECT_FALSE(mesh->SetUv(2, values.data(), 3, 2));
    EXPECT_FALSE(mesh->SetUv(1, values.data(), 2, 2));
    EXPECT_FALSE(mesh->SetUv(0, values.data(), 2, 4));
    EXPECT_FALSE(mesh->SetNormals(normals.data(), 2));
    EXPECT_FALSE(mesh->SetTangents(values.data(), 2));
    EXPECT_FALSE(mesh->SetColors32(colors.data(), 2));
    EXPECT_FALSE(mesh->SetUv(4, values.data(), 2, 3)); // ignored silently
    const char* names[] = {"uv", "uv2", "uv", "normals", "tangents", "colors"};
    // An assertion, because the loop indexes the list six times. It also shows that the call for
    // set 4 logged nothing.
    ASSERT_EQ(log.messages.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(log.messages[i], std::string("Mesh.") + names[i] +
                                       " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    EXPECT_EQ(DescribeMesh(*mesh), before);
}

TEST(MeshEditing, UvSetsKeepTheirDimensionAndNullRemoves)
{
    MeshPtr mesh = NewFilledMesh(2, {});
    const float uv3[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(mesh->SetUv(2, uv3, 3, 2));
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelTexCoord2).dimension, 3);
    float back[4] = {};
    // Asking a three-component set for two takes the first two of each vertex and steps over the
    // third.
    mesh->GetUv(2, back, 2);
    EXPECT_EQ(std::vector<float>(back, back + 4), (std::vector<float>{1, 2, 4, 5}));
    EXPECT_TRUE(mesh->SetUv(2, nullptr, 3, 0));
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTexCoord2));
    // The buffer still holds 1, 2, 4, 5 from the read above, so a zero shows that the getter
    // writes it and does not just return.
    mesh->GetUv(2, back, 2);
    EXPECT_EQ(back[0], 0.0f); // a missing channel reads as zeros
}

TEST(MeshEditing, ClearKeepsOneSubMeshWhileZeroSubMeshesLeaveNone)
{
    MeshPtr mesh = NewFilledMesh(3, {0, 1, 2});
    mesh->Clear(true);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    // The vertices are gone but the channel layout of NewFilledMesh stays: positions, normals,
    // colours and the first UV set, bits 0 to 3.
    EXPECT_EQ(mesh->GetAvailableChannels(), 0x0Fu);
    mesh->SetSubMeshCount(0);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
}

TEST(MeshEditing, RecalculateNormalsOfAQuad)
{
    MeshPtr mesh = NewMesh();
    Vector3f quad[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    mesh->SetVertices(quad, 4);
    const UInt32 triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0);
    mesh->RecalculateNormals();
    std::vector<Vector3f> normals(4);
    mesh->GetNormals(normals.data());
    for (const Vector3f& n : normals)
        EXPECT_EQ(n, Vector3f(0, 0, -1));
}

// Small models (a millimetre quad: each face normal is 1e-6 long before
// normalising) still get unit normals; a vertex used only by a degenerate
// triangle keeps a zero normal.
TEST(MeshEditing, RecalculateNormalsOfASmallQuadAndADegenerateTriangle)
{
    MeshPtr mesh = NewMesh();
    const float mm = 0.001f;
    Vector3f vertices[6] = {{0, 0, 0}, {0, mm, 0}, {mm, mm, 0}, {mm, 0, 0}, {5, 5, 5}, {6, 6, 6}};
    mesh->SetVertices(vertices, 6);
    // The triangle 4, 5, 4 has a second edge of zero length, so its cross product is zero and
    // vertices 4 and 5 have nothing to normalise.
    const UInt32 triangles[9] = {0, 1, 2, 0, 2, 3, 4, 5, 4};
    mesh->SetIndices(triangles, 9, 0, kPrimitiveTriangles, 0);
    mesh->RecalculateNormals();
    std::vector<Vector3f> normals(6);
    mesh->GetNormals(normals.data());
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_NEAR(normals[v].x, 0.0f, 1e-6f) << v;
        EXPECT_NEAR(normals[v].y, 0.0f, 1e-6f) << v;
        EXPECT_NEAR(normals[v].z, -1.0f, 1e-6f) << v;
    }
    EXPECT_EQ(normals[4], Vector3f::zero);
    EXPECT_EQ(normals[5], Vector3f::zero);
}

// Walking a channel from begin to end visits every vertex once; a channel
// asked for in another form, or a mesh without vertex data, gives null ends.
TEST(MeshEditing, ChannelBeginAndEndWalkOneChannel)
{
    MeshPtr mesh = NewFilledMesh(5, {});
    std::vector<Vector3f> positions(5);
    mesh->GetVertices(positions.data());
    StrideIterator<Vector3f> it = mesh->GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    const StrideIterator<Vector3f> end = mesh->GetChannelEnd<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    size_t visited = 0;
    // The null test comes first, so a refused iterator ends the loop at once and the count check
    // below fails, with no null read.
    for (; !it.IsNull() && !(it == end); ++it, ++visited)
        EXPECT_EQ(*it, positions[visited]);
    EXPECT_EQ(visited, 5u);

    MeshPtr empty = NewMesh();
    // Positions asked for with four components, colours asked for as a float and tangents the mesh
    // lacks give stride 0. The mesh without vertices gives stride 1.
    const struct
    {
        Mesh* mesh;
        int channel, format, dimension;
        UInt32 stride;
    } refused[] = {{mesh.get(), kShaderChannelVertex, kChannelFormatFloat, 4, 0},
                   {mesh.get(), kShaderChannelColor, kChannelFormatFloat, 1, 0},
                   {mesh.get(), kShaderChannelTangent, kChannelFormatFloat, 1, 0},
                   {empty.get(), kShaderChannelVertex, kChannelFormatFloat, 3, 1}};
    for (const auto& c : refused)
    {
        const StrideIterator<float> begin = c.mesh->GetChannelBegin<float>(c.channel, c.format, c.dimension);
        const StrideIterator<float> last = c.mesh->GetChannelEnd<float>(c.channel, c.format, c.dimension);
        EXPECT_TRUE(begin.IsNull() && last.IsNull()) << c.channel;
        EXPECT_EQ(begin.stride, c.stride) << c.channel;
    }
}

TEST(MeshEditing, BoneIndicesAndBonesBounds)
{
    MeshPtr mesh = NewFilledMesh(2, {});
    EXPECT_FALSE(mesh->VerifyBoneIndices(0));
    std::vector<BoneInfluence> skin(2);
    skin[0].weight[0] = 1.0f;
    skin[1].weight[0] = 1.0f;
    skin[1].boneIndex[0] = 1;
    mesh->SetBoneWeights(skin);
    Matrix4x4f shifted;
    shifted.Get(0, 3) = 10.0f;
    mesh->SetBindPoses({Matrix4x4f(), shifted});
    EXPECT_TRUE(mesh->VerifyBoneIndices(2));
    EXPECT_FALSE(mesh->VerifyBoneIndices(1));
    const std::vector<MinMaxAABB>& bounds = mesh->GetCachedBonesBounds();
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[1].m_Min.x, 11.0f); // vertex 1 at x = 1, moved by 10
    // SetBoneWeights has to drop the cached bounds: if the two boxes from above were still
    // returned, the index -1 would go unseen.
    skin[1].boneIndex[0] = -1;
    mesh->SetBoneWeights(skin);
    LogCapture log;
    EXPECT_TRUE(mesh->GetCachedBonesBounds().empty());
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Bone influences index is not within the number of bones."}));
}
