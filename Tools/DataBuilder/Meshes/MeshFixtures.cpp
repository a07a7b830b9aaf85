/*
 * Builds serialized files around one small mesh, either intact or damaged in a chosen way. Each
 * row of the rule table changes the mesh before it is written or the bytes afterwards, and names
 * the problem a read should report. MakeCorruptMeshFixtures runs the rows through WriteFile, and
 * MakeMeshSeedFiles puts those files after intact ones. The byte changes find their place by
 * searching for patterns made of the base mesh's own values, so the base mesh and the patterns
 * have to change together.
 */
#include "Tools/DataBuilder/Meshes/MeshFixtures.h"

#include <algorithm>
#include <functional>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
// Three vertices with every kind of channel and one triangle.
BuiltMesh MakeBaseMesh(int compression)
{
    BuiltMesh mesh = MakeProceduralMesh("quad", compression);
    // Three corners of three components give the 9 items, and the largest coordinate 4 the range,
    // that PackedPositions searches for.
    const Vector3f corners[3] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    const ColorRGBA32 colors[3] = {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}};
    const UInt32 triangle[3] = {0, 1, 2};
    mesh->Clear(false);
    mesh->SetVertices(corners, 3);
    mesh->RecalculateNormals();
    mesh->SetColors32(colors, 3);
    mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0);
    // The expected errors in MakeCorruptMeshFixtures spell out this name.
    mesh->SetName("Broken");
    return mesh;
}

// The patch sees the mesh's record alone, before the writer builds the file around it, so offsets
// count from the record's start. The search patterns are little-endian, so a patch that uses them
// needs bigEndian false.
std::vector<UInt8> WriteFile(Mesh& mesh, const std::function<void(std::vector<UInt8>&)>& patch, bool bigEndian = false)
{
    SerializedFileWriteOptions options;
    options.bigEndian = bigEndian;
    SerializedFileWriter writer(options);
    ObjectTransferTarget target(mesh);
    TypeTree tree;
    target.BuildTypeTree(tree, 0);
    // The record takes the same byte order as the writer's options; the two have to agree for the
    // file to be readable.
    std::vector<UInt8> bytes = WriteObjectBytes(target, kReadWriteFromSerializedFile, bigEndian, nullptr);
    if (patch)
        patch(bytes);
    writer.AddType(Mesh::kClassID, &tree);
    writer.AddObjectBytes(kMeshFixtureLocalID, Mesh::kClassID, Mesh::kClassID, std::move(bytes));
    return writer.Write();
}

// Gives the offset of the first match, or bytes.size() when there is none. Callers add to the
// result and index without a test, so a pattern has to occur, and its first occurrence has to be
// the field meant.
size_t Find(const std::vector<UInt8>& bytes, const std::vector<UInt8>& pattern)
{
    return size_t(std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) - bytes.begin());
}

// The position and normal channel records (stream, offset, format, dimension).
size_t ChannelRecords(const std::vector<UInt8>& bytes) { return Find(bytes, {0, 0, 0, 3, 0, 12, 0, 3}); }
// The packed positions at level 2: 9 items over the range 4, from 0.
size_t PackedPositions(const std::vector<UInt8>& bytes) { return Find(bytes, {9, 0, 0, 0, 0, 0, 0x80, 0x40, 0, 0, 0, 0}); }
// The stored compression level, after the root bone hash.
size_t CompressionLevel(const std::vector<UInt8>& bytes) { return Find(bytes, {0, 0, 0, 0, 2, 1, 0, 0}) + 4; }

// One way to damage the base mesh. changeMesh runs on the live mesh and changeBytes on its written
// record; either may be null.
struct Rule
{
    const char* name;
    int compression;
    std::function<void(Mesh&)> changeMesh;
    std::function<void(std::vector<UInt8>&)> changeBytes;
    const char* problem; // null: the record loads
};

// MakeCorruptMeshFixtures compares a rule's problem with kCompressed by address, not by text, so a
// row has to use the constant itself: an equal literal could get the "is loaded empty" ending.
const char* const kLayout = "Vertex data does not match its channel layout";
const char* const kCompressed = "Corrupt compressed mesh";

const std::vector<Rule>& Rules()
{
    // A channel record is four bytes, so + 0, + 2 and + 3 reach the position's stream, format and
    // dimension, and + 32 skips eight records to the low byte of the data size. In
    // "packed-data-short" the item count goes from 9 to 99, which at 16 bits each would take 198
    // bytes where 18 are stored.
    static const std::vector<Rule> rules = {
        {"channel-format-9", 0, nullptr, [](std::vector<UInt8>& b) { b[ChannelRecords(b) + 2] = 9; }, kLayout},
        {"channel-dimension-5", 0, nullptr, [](std::vector<UInt8>& b) { b[ChannelRecords(b) + 3] = 5; }, kLayout},
        {"channel-stream-4", 0, nullptr, [](std::vector<UInt8>& b) { b[ChannelRecords(b)] = 4; }, kLayout},
        {"data-size-short", 0, nullptr, [](std::vector<UInt8>& b) { b[ChannelRecords(b) + 32] -= 4; }, kLayout},
        {"sub-mesh-past-indices", 0, [](Mesh& m) { m.GetWritableSharedData().m_SubMeshes[0].indexCount = 300; }, nullptr,
         "Sub-mesh range lies outside the index buffer"},
        {"sub-mesh-odd-first-byte", 0, [](Mesh& m) { m.GetWritableSharedData().m_SubMeshes[0].firstByte = 1; }, nullptr,
         "Sub-mesh range lies outside the index buffer"},
        {"index-past-vertices", 0, [](Mesh& m) { m.GetWritableSharedData().m_IndexBuffer[2] = 40; }, nullptr,
         "Index refers to a vertex beyond the vertex count"},
        {"blend-vertex-past-vertices", 0,
         [](Mesh& m) { m.GetBlendShapeData().vertices.push_back(BlendShapeVertex{{}, {}, {}, 99}); }, nullptr,
         "Blend-shape vertex refers to a vertex beyond the vertex count"},
        {"blend-frame-past-vertices", 0,
         [](Mesh& m) { m.GetBlendShapeData().shapes.push_back(MeshBlendShape{0, 5, false, false}); }, nullptr,
         "Blend-shape frame lies outside the blend-shape vertices"},
        {"blend-channel-past-frames", 0,
         [](Mesh& m) { m.GetBlendShapeData().channels.push_back(MeshBlendShapeChannel{"x", 0, 0, 2}); }, nullptr,
         "Blend-shape channel lies outside the blend-shape frames"},
        {"skin-unlike-vertices", 0, [](Mesh& m) { m.GetWritableSharedData().m_Skin.resize(1); }, nullptr,
         "Bone weights do not match the vertex count"},
        // 9 x 16 bits = 18 bytes, padded to 20: the bit size follows.
        {"packed-bit-size-40", 2, nullptr, [](std::vector<UInt8>& b) { b[PackedPositions(b) + 12 + 4 + 20] = 40; }, kCompressed},
        {"packed-data-short", 2, nullptr, [](std::vector<UInt8>& b) { b[PackedPositions(b)] = 99; }, kCompressed},
        {"packed-index-past-vertices", 2, [](Mesh& m) { m.GetWritableSharedData().m_IndexBuffer[2] = 7; }, nullptr, kCompressed},
        {"packed-weights-past-vertices", 2,
         [](Mesh& m) {
             std::vector<BoneInfluence> skin(3);
             for (BoneInfluence& b : skin)
                 b.weight[0] = 1.0f;
             // The setter gets a skin that fits the three vertices; the extra entry is then added
             // straight to the shared data.
             m.SetBoneWeights(skin);
             m.GetWritableSharedData().m_Skin.resize(4); // a fourth weight without a vertex: the walk stops
         },
         nullptr, nullptr},
        {"compression-level-9", 2, nullptr, [](std::vector<UInt8>& b) { b[CompressionLevel(b)] = 9; }, nullptr},
    };
    return rules;
}
}

std::vector<MeshFixture> MakeCorruptMeshFixtures()
{
    std::vector<MeshFixture> fixtures;
    for (const Rule& rule : Rules())
    {
        // A fresh mesh for each rule keeps one row's damage out of the next.
        BuiltMesh mesh = MakeBaseMesh(rule.compression);
        if (rule.changeMesh)
            rule.changeMesh(*mesh);
        // Refused packed data is said in the decompression's own words.
        std::string expected = !rule.problem         ? ""
                               : rule.problem == kCompressed ? kCompressed
                                                             : std::string(rule.problem) + ": mesh 'Broken' is loaded empty.";
        // A layout rule, for example, expects "Vertex data does not match its channel layout: mesh
        // 'Broken' is loaded empty.", while a null problem expects "".
        fixtures.push_back({rule.name, expected, WriteFile(*mesh, rule.changeBytes)});
    }
    return fixtures;
}

std::vector<std::vector<UInt8>> MakeMeshSeedFiles()
{
    // Two shapes, two levels and two byte orders make eight intact files, ahead of the corrupt
    // ones.
    std::vector<std::vector<UInt8>> files;
    for (const char* shape : {"cube", "skinned-cylinder"})
        for (int level : {0, 2})
            for (bool bigEndian : {false, true})
            {
                BuiltMesh mesh = MakeProceduralMesh(shape, level);
                files.push_back(WriteFile(*mesh, nullptr, bigEndian));
            }
    // Only the bytes are kept here; names and expected errors are dropped.
    for (MeshFixture& fixture : MakeCorruptMeshFixtures())
        files.push_back(std::move(fixture.file));
    return files;
}
