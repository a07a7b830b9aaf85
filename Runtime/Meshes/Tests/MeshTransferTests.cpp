// The stored record: round trips in every read kind, compression, older
// layouts, byte order, baked physics meshes and records that must load empty.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Tools/DataBuilder/Meshes/MeshFixtures.h"
#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"

namespace
{
// Sub-meshes of two topologies, blend shapes, bones and flags.
MeshPtr NewRichMesh(UInt8 compression = 0)
{
    // Six vertices with x from 0 to 5. Sub-mesh 0 uses the first three as a triangle and sub-mesh
    // 1 the last four as a strip, so a record that loses a topology or a start byte shows up in
    // DescribeMesh.
    MeshPtr mesh = NewFilledMesh(6, {0, 1, 2});
    mesh->SetName("Rich");
    mesh->SetSubMeshCount(2);
    const UInt16 strip[4] = {2, 3, 4, 5};
    mesh->SetIndices(strip, 4, 1, kPrimitiveTriangleStrip, Mesh::kIndices16Bit);
    Matrix4x4f pose;
    pose.Get(1, 3) = 2.5f;
    pose.Get(0, 1) = 0.75f;
    mesh->SetBindPoses({Matrix4x4f(), pose});
    std::vector<BoneInfluence> skin(6);
    // Each vertex puts 0.75 on the first influence and 0.25 on bone 1. The weights add up to 1,
    // which the packed form relies on when it derives the last weight from the others.
    for (int v = 0; v < 6; ++v)
    {
        skin[v].weight[0] = 0.75f;
        skin[v].weight[1] = 0.25f;
        skin[v].boneIndex[1] = 1;
    }
    mesh->SetBoneWeights(skin);
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    BlendShapeVertex delta;
    delta.vertex = Vector3f(0.5f, 0, 0);
    delta.index = 4;
    // Two blend-shape vertices move mesh vertices 4 and 5 by 0.5 along x. They are written
    // straight into the mesh's data, so the mesh is not told of them.
    shapes.vertices = {delta, delta};
    shapes.vertices[1].index = 5;
    shapes.shapes = {MeshBlendShape{0, 2, true, false}};
    shapes.channels = {MeshBlendShapeChannel{"smile", 77, 0, 1}};
    shapes.fullWeights = {100.0f};
    mesh->GetBoneNameHashes() = {11, 22};
    mesh->SetRootBoneNameHash(33);
    // A fresh mesh is readable, so false is the value that shows whether the flag was really
    // stored.
    mesh->SetIsReadable(false);
    mesh->SetMeshUsageFlags(0);
    mesh->SetMeshCompression(compression);
    // Needed because of the direct writes to the blend shapes. Vertex 5 now reaches x = 5.5, so
    // the centre moves from 2.5 to 2.75; without this call the stored bounds would be those of the
    // bare vertices.
    mesh->NotifyBoundsChanged();
    return mesh;
}

MeshPtr ReadBack(const std::vector<UInt8>& bytes, bool swap, UInt32 options = 0)
{
    // A new mesh takes the record, so what the caller compares must have come through the bytes.
    MeshPtr mesh = NewMesh("");
    ReadMesh(*mesh, bytes, swap, options);
    return mesh;
}

size_t Find(const std::vector<UInt8>& bytes, const std::vector<UInt8>& pattern)
{
    // Gives the offset of the first match. The expectation is part of the helper, so a caller may
    // ignore the result and use the call as a check that the pattern occurs.
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, bytes.end());
    return size_t(at - bytes.begin());
}
}

namespace
{
// The older sub-mesh layout: a strip flag in place of a topology and no vertex range or bounds.
// The type string has to match the current one, since the read by name pairs old and new by type
// and version.
struct OldSubMesh
{
    UInt32 firstByte = 0, indexCount = 0, isTriStrip = 0;
    static const char* GetTypeString() { return "SubMesh"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
    }
};

// Records with only some of the fields.
struct CompressedWithoutPack
{
    // A record that claims compression level 2 but has no packed data. It carries the current
    // version, so no conversion of older layouts gets in the way.
    std::string name = "NoPack";
    UInt8 compression = 2;
    static const char* GetTypeString() { return "Mesh"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(8);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(compression, "m_MeshCompression");
    }
};

struct BakedRecord
{
    std::string name = "Baked";
    // The bytes are plain words so that they can be read back from the physics journal.
    std::vector<UInt8> convex{'h', 'u', 'l', 'l'}, triangles{'s', 'o', 'u', 'p'};
    static const char* GetTypeString() { return "Mesh"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(8);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(convex, "m_BakedConvexCollisionMesh");
        transfer.Transfer(triangles, "m_BakedTriangleCollisionMesh");
    }
};

// A version-5 record: separate vertex arrays in place of the vertex data.
struct OldMesh
{
    std::string name = "Old";
    std::vector<OldSubMesh> subMeshes;
    std::vector<UInt8> indices;
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv;
    static const char* GetTypeString() { return "Mesh"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        // Indices are stored as bytes, which a swapping writer leaves alone. The test therefore
        // has to supply them in the byte order of the record.
        transfer.Transfer(indices, "m_IndexBuffer");
        // The index bytes can have any length, so the record is padded before the vertex arrays.
        transfer.Align();
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(normals, "m_Normals");
    }
};

// Reads a described record through the read by field name.
template<class Record>
void SafeReadRecord(Mesh& mesh, Record& record, bool swap)
{
    // The record's own Transfer function both describes the tree and writes the bytes, so the two
    // cannot disagree. The mesh then reads those bytes against that tree, as it would read a file
    // with another layout.
    TypeTree tree;
    BuildTypeTreeOf(record, "Mesh", tree, 0);
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    if (swap)
    {
        StreamWriteTransferSwap out(0);
        out.SetupWrite(writer);
        record.Transfer(out);
        out.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer out(0);
        out.SetupWrite(writer);
        record.Transfer(out);
        out.CompleteWriting();
    }
    // The byte order is not part of the tree. The reader has to be told, and the flag must match
    // the writer used above.
    SafeReadMesh(mesh, tree, bytes, swap ? UInt32(kSwapEndianess) : 0u);
}
}

TEST(MeshTransfer, RoundTripsBitExactInEveryKind)
{
    MeshPtr source = NewRichMesh();
    const std::string expected = DescribeMesh(*source);
    const std::vector<UInt8> native = WriteMesh(*source, false);
    const std::vector<UInt8> swapped = WriteMesh(*source, true);
    // If the two records were the same, the swapped half of the test would prove nothing.
    EXPECT_NE(native, swapped);

    MeshPtr fromNative = ReadBack(native, false);
    EXPECT_EQ(DescribeMesh(*fromNative), expected);
    // Writing the loaded mesh again and comparing bytes also covers the fields and digits that
    // DescribeMesh leaves out.
    EXPECT_EQ(WriteMesh(*fromNative, false), native);

    MeshPtr fromSwapped = ReadBack(swapped, true);
    EXPECT_EQ(DescribeMesh(*fromSwapped), expected);
    EXPECT_EQ(WriteMesh(*fromSwapped, true), swapped);

    TypeTree tree;
    // The tree is built from the source itself, so the read by name meets the current layout and
    // must give the same result as the direct read.
    source->BuildTypeTree(tree, 0);
    MeshPtr byName = NewMesh("");
    SafeReadMesh(*byName, tree, native);
    EXPECT_EQ(DescribeMesh(*byName), expected);
    EXPECT_EQ(WriteMesh(*byName, false), native);
    MeshPtr byNameSwapped = NewMesh("");
    SafeReadMesh(*byNameSwapped, tree, swapped, kSwapEndianess);
    // Read from swapped bytes, then written in native order: equality with the native record shows
    // that the values were swapped back, indices included.
    EXPECT_EQ(WriteMesh(*byNameSwapped, false), native);

    // Writer and reader get the same copy option, since it changes what the record holds. The
    // clone is then written without it, to compare with the plain record.
    MeshPtr clone = ReadBack(WriteMesh(*source, false, kPerformCopy), false, kPerformCopy);
    EXPECT_EQ(WriteMesh(*clone, false), native);
}

TEST(MeshTransfer, TypeTreeMarksTheRecordsNodes)
{
    MeshPtr mesh = NewMesh();
    TypeTree tree;
    mesh->BuildTypeTree(tree, 0);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 8);
    std::vector<std::string> fields;
    int vectors = 0;
    // Next steps from sibling to sibling, so this loop sees the fields of the mesh itself. The
    // loop over NodeCount further down visits nested nodes as well.
    for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
    {
        fields.push_back(child.Name());
        EXPECT_TRUE(child.GetNode().m_MetaFlag & 1) << child.Name();
    }
    // The order counts, not just the names: the streamed reads find fields by position, so moving
    // one would break stored records.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name", "m_SubMeshes", "m_Shapes", "m_BindPose", "m_BoneNameHashes",
                                                "m_RootBoneNameHash", "m_MeshCompression", "m_IsReadable", "m_KeepVertices",
                                                "m_KeepIndices", "m_IndexBuffer", "m_Skin", "m_VertexData", "m_CompressedMesh",
                                                "m_LocalAABB", "m_MeshUsageFlags", "m_BakedConvexCollisionMesh",
                                                "m_BakedTriangleCollisionMesh"}));
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        const std::string type = TypeTreeIterator(&tree, i).Type();
        if (type == "Vector3f")
        {
            ++vectors;
            EXPECT_TRUE(tree.GetNode(i).m_MetaFlag & kVector3fMetaFlag) << TypeTreeIterator(&tree, i).Name();
        }
        if (type == "SubMesh")
        {
            EXPECT_EQ(tree.GetNode(i).m_Version, 2);
        }
    }
    // The tree describes types, so an array's element appears once even though this mesh is empty.
    // A box has a centre and an extent, which gives 2 for the sub-mesh and 2 for the mesh; the
    // blend-shape vertex brings the other 3.
    EXPECT_EQ(vectors, 7); // sub-mesh bounds, blend-shape vertex, mesh bounds
}

TEST(MeshTransfer, CompressedRecordHoldsNoRawDataAndReadsWithinTheStep)
{
    MeshPtr source = NewRichMesh(2);
    const std::vector<UInt8> bytes = WriteMesh(*source, false);
    MeshPtr raw = NewRichMesh(0);
    // Storing raw data next to the packed data would make the record longer than the uncompressed
    // one.
    EXPECT_LT(bytes.size(), WriteMesh(*raw, false).size());

    MeshPtr back = ReadBack(bytes, false);
    EXPECT_EQ(back->GetMeshCompression(), 2);
    // Indices must survive compression exactly: a rounded index would name another vertex.
    EXPECT_EQ(back->GetSharedData().m_IndexBuffer, source->GetSharedData().m_IndexBuffer);
    EXPECT_EQ(back->GetSubMesh(1).topology, kPrimitiveTriangleStrip);
    std::vector<Vector3f> a(6), b(6);
    source->GetVertices(a.data());
    back->GetVertices(b.data());
    // The widest axis is x, from 0 to 5. Cut into 65535 steps, one step is about 0.000076, and no
    // coordinate may be off by more than that; y and z have shorter ranges and finer steps.
    for (int v = 0; v < 6; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a[v][k], b[v][k], 5.0f / 65535.0f);
    ASSERT_EQ(back->GetSkin().size(), 6u);
    // Weights are counted in parts of 31: 0.75 * 31 = 23.25 is cut to 23. The second would be cut
    // from 7.75 to 7, but as the last it is 31 - 23 = 8, so that the sum stays 1.
    EXPECT_EQ(back->GetSkin()[0].weight[1], 8.0f / 31.0f); // 23 and 7, the last takes the rest

    // A clone keeps the raw data bit for bit and holds an empty compressed record.
    const std::vector<UInt8> copy = WriteMesh(*source, false, kPerformCopy);
    MeshPtr clone = ReadBack(copy, false, kPerformCopy);
    // Compared with the source and without a tolerance: had the copy gone through the packed form,
    // the weights would already differ.
    EXPECT_EQ(DescribeMesh(*clone), DescribeMesh(*source));
}

TEST(MeshTransfer, ByNameWithoutCompressedRecordKeepsTheMeshData)
{
    CompressedWithoutPack record;
    // The mesh has contents before the read. A missing packed record must not be taken for an
    // empty one, which would wipe the vertices and indices, while the fields that are present
    // still apply.
    MeshPtr mesh = NewFilledMesh(3, {0, 1, 2});
    const std::vector<UInt8> indices = mesh->GetSharedData().m_IndexBuffer;
    SafeReadRecord(*mesh, record, false);
    EXPECT_STREQ(mesh->GetName(), "NoPack");
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(mesh->GetSharedData().m_IndexBuffer, indices);
}


TEST(MeshTransfer, VersionFiveRootReadsTheSeparateArrays)
{
    OldMesh record;
    record.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Two UVs for three vertices: the short array must not be read past its end, and the third
    // vertex gets (0, 0).
    record.uv = {{0.25f, 0.5f}, {0.75f, 1.0f}};
    // The second sub-mesh starts at byte 6, after three 16-bit indices, and is empty. The strip
    // flag 7 shows that any value but zero counts as a strip.
    record.subMeshes = {OldSubMesh{0, 3, 7}, OldSubMesh{6, 0, 0}};
    for (bool swap : {false, true})
    {
        // Index bytes are stored in the file's byte order.
        record.indices = swap ? std::vector<UInt8>{0, 0, 0, 1, 0, 2} : std::vector<UInt8>{0, 0, 1, 0, 2, 0};
        MeshPtr mesh = NewMesh();
        SafeReadRecord(*mesh, record, swap);
        ASSERT_EQ(mesh->GetVertexCount(), 3u) << swap;
        // Bit 0 is positions and bit 3 the first UV set. The record's normals are empty, so bit 1
        // must stay clear.
        EXPECT_EQ(mesh->GetAvailableChannels(), 0x09u);
        std::vector<Vector3f> positions(3);
        mesh->GetVertices(positions.data());
        EXPECT_EQ(positions[2], Vector3f(7, 8, 9));
        std::vector<float> uv(6);
        mesh->GetUv(0, uv.data(), 2);
        EXPECT_EQ(uv, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.0f}));
        ASSERT_EQ(mesh->GetSubMeshCount(), 2u);
        EXPECT_EQ(mesh->GetSubMesh(0).topology, kPrimitiveTriangleStrip); // isTriStrip 7
        EXPECT_EQ(mesh->GetSubMesh(1).topology, kPrimitiveTriangles);
        std::vector<UInt32> indices;
        mesh->GetIndices(indices, 0);
        EXPECT_EQ(indices, (std::vector<UInt32>{0, 1, 2})) << swap;
    }

    // One normal but no positions: the vertex count follows the positions and stays 0, while the
    // normal channel, bit 1, is still marked.
    OldMesh normalsOnly;
    normalsOnly.normals = {{0, 0, 1}};
    MeshPtr mesh = NewMesh();
    SafeReadRecord(*mesh, normalsOnly, false);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0x02u);
}

TEST(MeshTransfer, SwappedIndexBytesReadAsTheirValues)
{
    MeshPtr source = NewFilledMesh(8, {});
    const UInt16 indices[2] = {5, 7};
    ASSERT_TRUE(source->SetIndices(indices, 2, 0, kPrimitiveLines, Mesh::kIndices16Bit));
    const std::vector<UInt8> swapped = WriteMesh(*source, true);
    // Find's own expectation is the check, so the offset is not needed. The count is in bytes: two
    // 16-bit indices make 4.
    Find(swapped, {0, 0, 0, 4, 0x00, 0x05, 0x00, 0x07}); // count 4, then big-endian indices
    // The round trip alone could hide an error made the same way by writer and reader, which is
    // why the stored bytes are checked above as well.
    MeshPtr back = ReadBack(swapped, true);
    std::vector<UInt32> read;
    back->GetIndices(read, 0);
    EXPECT_EQ(read, (std::vector<UInt32>{5, 7}));
}

TEST(MeshTransfer, ColourOrderMarkSurvivesEveryTransfer)
{
    MeshPtr source = NewFilledMesh(3, {0, 1, 2});
    source->SetMeshFlags(source->GetMeshFlags() | Mesh::kColorsSwizzled);
    const std::vector<UInt8> bytes = WriteMesh(*source, false);
    // Writing must not use up the mark: the mesh in memory still has it afterwards.
    EXPECT_NE(source->GetMeshFlags() & Mesh::kColorsSwizzled, 0);
    MeshPtr plain = NewFilledMesh(3, {0, 1, 2});
    // Both meshes hold the same colour bytes and differ in the mark alone. Equal records mean that
    // the mark is not stored and that the colours are written as they lie in memory.
    EXPECT_EQ(bytes, WriteMesh(*plain, false));
}

TEST(MeshTransfer, BakedCollisionBytesReachPhysicsAndAreWrittenEmpty)
{
    BakedRecord record;
    // The module has to be installed before the read, since the baked bytes are handed over while
    // the record loads. It also outlives the mesh, which releases both handles.
    ScopedPhysics scope;
    MeshPtr mesh = NewMesh();
    SafeReadRecord(*mesh, record, false);
    EXPECT_EQ(scope.physics.journal, (std::vector<std::string>{"baked convex hull", "baked triangle soup"}));
    EXPECT_NE(mesh->GetCollisionCache().convexMesh, nullptr);
    EXPECT_NE(mesh->GetCollisionCache().triangleMesh, nullptr);
    const std::vector<UInt8> written = WriteMesh(*mesh, false);
    // The two baked arrays are the last fields of the record. Each is written as a four-byte count
    // of 0, so the record ends in eight zero bytes.
    EXPECT_EQ(std::vector<UInt8>(written.end() - 8, written.end()), std::vector<UInt8>(8, 0));

    scope.physics.journal.clear();
    MeshPtr plain = ReadBack(WriteMesh(*NewFilledMesh(3, {0, 1, 2}), false), false);
    EXPECT_TRUE(scope.physics.journal.empty()); // empty baked arrays never reach physics
}

TEST(MeshTransfer, LevelsAboveThreeReadAsThreeWithAWarning)
{
    MeshPtr source = NewFilledMesh(3, {0, 1, 2});
    source->SetMeshCompression(3);
    std::vector<UInt8> bytes = WriteMesh(*source, false);
    // The pattern follows the field order: four zero bytes of root bone hash, level 3, readable 1,
    // then the two keep flags at 0. The level byte is therefore 4 past the match.
    const size_t level = Find(bytes, {0, 0, 0, 0, 3, 1, 0, 0}) + 4; // root hash, then the level byte
    bytes[level] = 9;
    LogCapture log;
    MeshPtr back = ReadBack(bytes, false);
    EXPECT_EQ(back->GetMeshCompression(), 3);
    // The packed data was written at level 3, so it must still decode once the level 9 is brought
    // down to 3.
    EXPECT_EQ(back->GetVertexCount(), 3u);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Mesh 'Test' has compression level 9; it is read as level 3.");
}

TEST(MeshTransfer, AnyIndexOfALongSubMeshIsChecked)
{
    std::vector<UInt32> triangles;
    for (UInt32 i = 0; i < 30; ++i)
        triangles.push_back(i % 20);
    // The first, the last and two places between, so a check that skips either end or works in
    // blocks and drops the remainder would be caught.
    for (size_t bad : {0, 9, 17, 29})
    {
        MeshPtr source = NewFilledMesh(20, triangles);
        // Byte 2 * bad + 1 is the high byte of a little-endian index. At position 9 the index 9
        // becomes 0x9009, which is 36873; read as signed it would be negative and pass a plain
        // "less than 20" test. Writing to the buffer goes around SetIndices, which would refuse
        // it.
        source->GetWritableSharedData().m_IndexBuffer[2 * bad + 1] = 0x90; // index 0x90xx, above the signed range
        LogCapture log;
        MeshPtr back = ReadBack(WriteMesh(*source, false), false);
        EXPECT_EQ(back->GetVertexCount(), 0u) << bad;
        EXPECT_EQ(log.messages.size(), 1u) << bad;
    }
    // The same mesh without the damage has to load, or a check that refuses everything would pass
    // the loop above.
    MeshPtr valid = NewFilledMesh(20, triangles);
    EXPECT_EQ(ReadBack(WriteMesh(*valid, false), false)->GetVertexCount(), 20u);
}

namespace
{
// Reads the fixture file's mesh the way the loader does.
void LoadFromFile(const std::vector<UInt8>& file, Mesh& mesh)
{
    // Released through Release below, not deleted. A failed open ends this function early through
    // the assertion, so the mesh stays as the caller made it.
    SerializedFile* serialized = new SerializedFile();
    ASSERT_EQ(serialized->OpenForReading(std::make_unique<OwningMemoryCacheReader>(file), 0), kSerializedFileOpened);
    ObjectTransferTarget target(mesh);
    serialized->ReadObjectData(kMeshFixtureLocalID, 0, false, nullptr, nullptr, target);
    serialized->Release();
}
}

// One corrupt record per rule: each loads empty with one error naming the
// mesh, or (the rules that only bound a walk or a level) loads what fits.
TEST(MeshTransfer, CorruptRecordsLoadEmpty)
{
    for (const MeshFixture& fixture : MakeCorruptMeshFixtures())
    {
        MeshPtr mesh = NewMesh();
        LogCapture log;
        LoadFromFile(fixture.file, *mesh);
        std::vector<std::string> errors;
        // Warnings and other messages are left out: a fixture may log them and still count as
        // loaded.
        for (size_t i = 0; i < log.messages.size(); ++i)
            if (log.modes[i] == kObjectLogError)
                errors.push_back(log.messages[i]);
        // These records have damage that the reader can limit, so their three vertices must be
        // there and no error may be logged.
        if (fixture.expectedError.empty())
        {
            EXPECT_TRUE(errors.empty()) << fixture.name;
            EXPECT_EQ(mesh->GetVertexCount(), 3u) << fixture.name;
            continue;
        }
        EXPECT_EQ(errors, std::vector<std::string>{fixture.expectedError}) << fixture.name;
        // The decompression names no object; the other checks name the mesh.
        const bool packed = fixture.expectedError == "Corrupt compressed mesh";
        EXPECT_EQ(log.instanceIDs[0], packed ? 0 : mesh->GetInstanceID()) << fixture.name;
        // A refused record leaves the state of a fresh mesh: no vertices, indices or blend shapes,
        // but one sub-mesh. Keeping part of the data would leave indices without their vertices.
        EXPECT_EQ(mesh->GetVertexCount(), 0u) << fixture.name;
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u) << fixture.name;
        EXPECT_TRUE(mesh->GetSharedData().m_IndexBuffer.empty()) << fixture.name;
        EXPECT_TRUE(mesh->GetBlendShapeData().vertices.empty()) << fixture.name;
    }
}

TEST(MeshTransfer, WeightWalkOfAStoredRecordStopsAtTheLastVertex)
{
    for (const MeshFixture& fixture : MakeCorruptMeshFixtures())
        if (fixture.name == "packed-weights-past-vertices")
        {
            MeshPtr mesh = NewMesh();
            LoadFromFile(fixture.file, *mesh);
            // One influence for each of the three vertices: weights stored beyond the last vertex
            // must not add entries or be written past the array.
            EXPECT_EQ(mesh->GetSkin().size(), 3u);
        }
}

// Every built shape at every level, in both byte orders, through a file.
TEST(MeshTransfer, ProceduralShapesLoadFromBuiltFiles)
{
    for (const std::string& shape : ProceduralMeshShapes())
        for (int level = 0; level <= 3; ++level)
            for (bool bigEndian : {false, true})
            {
                DataDescription description;
                std::string error;
                // For the shape "cube" at level 2 in big-endian order the text is "file meshes
                // big-endian" and, on the next line, "mesh 1 cube compression 2".
                const std::string text = "file meshes" + std::string(bigEndian ? " big-endian" : "") + "\nmesh 1 " + shape +
                                         " compression " + std::to_string(level) + "\n";
                ASSERT_TRUE(ParseDataDescription(text, description, error)) << error;
                std::vector<UInt8> file;
                ASSERT_TRUE(BuildDescribedFile(description.files[0], file, error)) << error;
                // The yardstick is the same shape made directly, without going through a file.
                BuiltMesh source = MakeProceduralMesh(shape, level);
                MeshPtr mesh = NewMesh("");
                LogCapture log;
                LoadFromFile(file, *mesh);
                EXPECT_TRUE(log.messages.empty()) << shape;
                EXPECT_EQ(mesh->GetVertexCount(), source->GetVertexCount()) << shape;
                EXPECT_EQ(mesh->GetSharedData().m_IndexBuffer, source->GetSharedData().m_IndexBuffer) << shape;
                EXPECT_EQ(mesh->GetSkin().size(), source->GetSkin().size()) << shape;
                // The full text holds at level 0 alone; higher levels round the vertex data.
                // Counts and index buffers are compared at every level, since packing must not
                // change them.
                if (level == 0)
                {
                    EXPECT_EQ(DescribeMesh(*mesh), DescribeMesh(*source)) << shape << bigEndian;
                }
            }
}

TEST(MeshTransfer, LightVolumeShapesEncloseTheUnitSphere)
{
    for (const char* shape : {"icosahedron", "icosphere"})
    {
        BuiltMesh mesh = MakeProceduralMesh(shape);
        std::vector<Vector3f> positions(mesh->GetVertexCount());
        mesh->GetVertices(positions.data());
        std::vector<UInt32> triangles;
        mesh->GetTriangles(triangles);
        // Starts at infinity so that the first face sets it. A shape without triangles would leave
        // it there and fail the check.
        float nearest = INFINITY;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f& a = positions[triangles[t]];
            // The unit normal times any corner gives the distance from the origin to the plane of
            // the face. The nearest face must be at 1: less would cut into the sphere, more would
            // make the volume larger than needed.
            const Vector3f n = Normalize(Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a));
            nearest = std::min(nearest, std::fabs(Dot(n, a)));
        }
        EXPECT_NEAR(nearest, 1.0f, 1e-5f) << shape;
    }
    // Twelve is the number of corners of an icosahedron, so its faces share vertices and do not
    // bring three each.
    EXPECT_EQ(MakeProceduralMesh("icosahedron")->GetVertexCount(), 12u);
    BuiltMesh pyramid = MakeProceduralMesh("pyramid");
    EXPECT_EQ(pyramid->GetBounds().GetMin(), Vector3f(-1, -1, 0));
    EXPECT_EQ(pyramid->GetBounds().GetMax(), Vector3f(1, 1, 1));
}

// The primitives scripts make: the sizes they are known by, faces wound
// clockwise seen from outside (so the side away from the camera is culled),
// normals out of the shape, and unit tangents square to the normals along
// which the texture's u grows.
TEST(MeshTransfer, PrimitiveShapesHaveTheirSizesAndFaceOutward)
{
    const struct
    {
        const char* shape;
        Vector3f min, max;
    } cases[] = {
        {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"plane", {-5, 0, -5}, {5, 0, 5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shape);
        BuiltMesh mesh = MakeProceduralMesh(c.shape);
        const UInt32 count = mesh->GetVertexCount();
        std::vector<Vector3f> positions(count), normals(count);
        std::vector<float> tangents(4 * count);
        mesh->GetVertices(positions.data());
        mesh->GetNormals(normals.data());
        mesh->GetTangents(tangents.data());
        std::vector<UInt32> triangles;
        mesh->GetTriangles(triangles);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(mesh->GetBounds().GetMin()[axis], c.min[axis], 1e-5f) << axis;
            EXPECT_NEAR(mesh->GetBounds().GetMax()[axis], c.max[axis], 1e-5f) << axis;
        }
        // A quad and a plane face -z and +y; the solids away from their centre.
        const auto outward = [&](const Vector3f& p) {
            // The solids are centred on the origin, so the middle of a face, taken as a vector,
            // already points outward. That fails for the flat shapes, whose middle lies in the
            // plane itself, so they get fixed directions.
            return c.shape == std::string("quad") ? Vector3f(0, 0, -1) : c.shape == std::string("plane") ? Vector3f(0, 1, 0) : p;
        };
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f& a = positions[triangles[t]];
            // The cross product of two edges points to the side from which the winding is meant to
            // be seen, and its length is twice the area of the triangle.
            const Vector3f face = Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a);
            // At the pole two corners share a place, so the area is close to zero and the
            // direction is only rounding noise. The limit is on the square: a length below
            // 0.000001.
            if (SqrMagnitude(face) < 1e-12f)
                continue; // the pole of a sphere
            const Vector3f centre = (a + positions[triangles[t + 1]] + positions[triangles[t + 2]]) / 3.0f;
            ASSERT_GT(Dot(face, outward(centre)), 0.0f) << "triangle " << t / 3;
            // Winding and stored normals are set separately, so each corner's normal must lie on
            // the same side as the face, or the lighting would contradict the culling.
            for (int corner = 0; corner < 3; ++corner)
                ASSERT_GT(Dot(face, normals[triangles[t + corner]]), 0.0f) << "triangle " << t / 3;
        }
        for (UInt32 v = 0; v < count; ++v)
        {
            const Vector3f tangent(tangents[4 * v], tangents[4 * v + 1], tangents[4 * v + 2]);
            ASSERT_NEAR(Magnitude(normals[v]), 1.0f, 1e-4f) << v;
            ASSERT_NEAR(Magnitude(tangent), 1.0f, 1e-4f) << v;
            ASSERT_NEAR(Dot(tangent, normals[v]), 0.0f, 1e-4f) << v;
            // The fourth tangent component is a sign: it chooses which of the two directions
            // square to both normal and tangent is the bitangent.
            ASSERT_EQ(std::fabs(tangents[4 * v + 3]), 1.0f) << v;
            // The flat shapes' texture: u along +x and v along +y on the quad;
            // on the plane, laid out as platform planes are, u along -x and v along -z.
            if (c.shape == std::string("quad") || c.shape == std::string("plane"))
            {
                const bool quad = c.shape == std::string("quad");
                // On the quad, normal (0, 0, -1) and tangent (1, 0, 0) cross to (0, -1, 0), so the
                // sign has to be -1 for the bitangent to point up. On the plane, (0, 1, 0) and
                // (-1, 0, 0) cross to (0, 0, 1), and -1 turns that to -z.
                const Vector3f bitangent = Cross(normals[v], tangent) * tangents[4 * v + 3];
                ASSERT_NEAR(Dot(tangent, Vector3f(quad ? 1.0f : -1.0f, 0, 0)), 1.0f, 1e-4f) << v;
                ASSERT_NEAR(Dot(bitangent, quad ? Vector3f(0, 1, 0) : Vector3f(0, 0, -1)), 1.0f, 1e-4f) << v;
            }
        }
    }
}

// The builder's description of an older record (as docs/scenes.md shows it),
// little- and big-endian, reads through the conversion.
TEST(MeshTransfer, DescribedOlderRecordLoads)
{
    for (const char* order : {"", " big-endian"})
    {
        // The sub-mesh { 0 3 1 } starts at byte 0, has three indices and is marked as a strip. The
        // index bytes are chosen by the byte order, because the builder writes bytes as given and
        // swaps only wider values.
        const std::string text = std::string("struct Vector3f\n  float x 0\n  float y 0\n  float z 0\nend\n"
                                             "struct SubMesh version 1\n  UInt32 firstByte 0\n  UInt32 indexCount 0\n"
                                             "  UInt32 isTriStrip 0\nend\nfile old") + order +
                                 "\nobject 1 43 Mesh version 5\n  string m_Name \"old\"\n  SubMesh[] m_SubMeshes { 0 3 1 }\n"
                                 "  UInt8[] m_IndexBuffer " + (std::string(order).empty() ? "0 0 1 0 2 0" : "0 0 0 1 0 2") +
                                 "\n  align\n"
                                 "  Vector3f[] m_Vertices { 0 0 0 } { 1 0 0 } { 0 1 0 }\nend\n";
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(text, description, error)) << error;
        std::vector<UInt8> file;
        ASSERT_TRUE(BuildDescribedFile(description.files[0], file, error)) << error;
        MeshPtr mesh = NewMesh("");
        LoadFromFile(file, *mesh);
        EXPECT_STREQ(mesh->GetName(), "old");
        EXPECT_EQ(mesh->GetVertexCount(), 3u) << order;
        // The strip flag of 1 has to arrive as a topology, which shows that the version 1 sub-mesh
        // was converted and not read as the current layout.
        EXPECT_EQ(mesh->GetSubMesh(0).topology, kPrimitiveTriangleStrip);
        std::vector<UInt32> indices;
        mesh->GetIndices(indices, 0);
        // Index bytes are described in the file's byte order.
        EXPECT_EQ(indices, (std::vector<UInt32>{0, 1, 2})) << order;
    }
}
