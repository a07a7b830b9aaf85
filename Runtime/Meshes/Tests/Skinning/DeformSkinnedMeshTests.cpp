// CPU deformation: the bone kernels over interleaved and packed streams, the
// cloth matrix, and blend-shape frames.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinMeshInfo.h"

namespace
{
// Byte layout of one vertex. Position has no field because it sits at offset 0 in both layouts
// below.
struct Layout
{
    int stride, normalOffset, tangentOffset;
};
// Interleaved: position, normal, tangent, one UV (48 bytes); packed: 40.
constexpr Layout kInterleaved{48, 12, 24};
// Packed is 12 + 12 + 16 = 40 bytes with no UV, so the first 40 bytes of a vertex look the same in
// both layouts.
constexpr Layout kPacked{40, 12, 24};

// Builds `count` vertices that differ in x alone (1, 2, 3 and so on), so a kernel that steps by
// the wrong stride gives a wrong x from the second vertex on.
std::vector<uint8_t> OneVertex(const Layout& layout, int count)
{
    std::vector<uint8_t> bytes(size_t(layout.stride) * size_t(count));
    for (int v = 0; v < count; ++v)
    {
        uint8_t* vertex = bytes.data() + size_t(v) * size_t(layout.stride);
        const float position[3] = {1.0f + float(v), 2.0f, 3.0f}, normal[3] = {0.0f, 1.0f, 0.0f};
        const float tangent[4] = {1.0f, 0.0f, 0.0f, -1.0f}, uv[2] = {0.5f, 0.25f};
        std::memcpy(vertex, position, 12);
        std::memcpy(vertex + layout.normalOffset, normal, 12);
        std::memcpy(vertex + layout.tangentOffset, tangent, 16);
        // A packed vertex ends at byte 40. Writing the UV there would spill into the next vertex,
        // and past the buffer on the last one.
        if (layout.stride > 40)
            std::memcpy(vertex + 40, uv, 8);
    }
    return bytes;
}

// Copies the bytes out instead of casting the pointer, which may not be aligned for a float;
// relies on Vector3f being three floats in a row.
Vector3f Read3(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v, p, 12);
    return v;
}

// One kernel choice: the influences per vertex and the direction channels to be skinned.
struct SkinCase
{
    int bones;
    bool normals, tangents;
};

class DeformSkinnedMeshKernels : public ::testing::TestWithParam<SkinCase>
{
};

// Runs one deformation of `count` vertices with weights (0.25, 0.75) on
// the identity and a (4, 0, 0) translation (one bone: the translation).
std::vector<uint8_t> Skin(const SkinCase& c, const Layout& layout, const std::vector<uint8_t>& source, int count)
{
    // The 0xCD fill marks bytes the deformation did not write; a test can tell them from copied or
    // skinned ones.
    std::vector<uint8_t> destination(source.size(), 0xCD);
    // With one bone the stream holds a bare bone index per vertex. Index 1 picks the translation
    // at full weight, so x moves by 4.
    std::vector<int32_t> one(size_t(count), 1);
    std::vector<BoneInfluence2> two(static_cast<size_t>(count));
    // Weights 2 and 3 and the remaining bone indices are not set below, so they keep the zeros the
    // vector gives them and add nothing to the blend.
    std::vector<BoneInfluence> four(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v)
    {
        two[size_t(v)] = BoneInfluence2{{0.25f, 0.75f}, {0, 1}};
        four[size_t(v)].weight[0] = 0.25f;
        four[size_t(v)].weight[1] = 0.75f;
        four[size_t(v)].boneIndex[1] = 1;
    }
    SkinMeshInfo* info = AllocateSkinMeshInfo(2, 0);
    info->skinMatrices[0].SetIdentity();
    info->skinMatrices[1].SetTranslate(Vector3f(4.0f, 0.0f, 0.0f));
    info->boneCount = 2;
    info->bonesPerVertex = c.bones;
    // skinWeights is untyped, so bonesPerVertex must agree with the array handed over. Any count
    // besides 1 and 2 gets the four-bone array, which also covers the unsupported count of 3.
    info->skinWeights = c.bones == 1 ? static_cast<const void*>(one.data())
                        : c.bones == 2 ? static_cast<const void*>(two.data())
                                       : static_cast<const void*>(four.data());
    // The info points into these vectors, so they have to outlive the DeformSkinnedMesh call.
    info->sourceVertices = source.data();
    info->destinationVertices = destination.data();
    info->sourceStride = info->destinationStride = layout.stride;
    info->normalOffset = layout.normalOffset;
    info->tangentOffset = layout.tangentOffset;
    info->hasNormals = c.normals;
    info->hasTangents = c.tangents;
    info->vertexCount = count;
    DeformSkinnedMesh(*info);
    ReleaseSkinMeshInfo(info);
    return destination;
}

TEST_P(DeformSkinnedMeshKernels, MovesByTheBlendedTranslationAndKeepsDirections)
{
    const SkinCase c = GetParam();
    // Two and four bones blend 0.25 * 0 + 0.75 * 4 = 3. These values are exact in binary floating
    // point, which allows EXPECT_EQ without a tolerance.
    const float shift = c.bones == 1 ? 4.0f : 3.0f;
    // Exact-size buffers (the sanitizer run checks that nothing reads or
    // writes past them), one and several vertices.
    for (int count : {1, 3})
    {
        const std::vector<uint8_t> source = OneVertex(kInterleaved, count);
        const std::vector<uint8_t> out = Skin(c, kInterleaved, source, count);
        for (int v = 0; v < count; ++v)
        {
            const uint8_t* vertex = out.data() + size_t(v) * size_t(kInterleaved.stride);
            const uint8_t* in = source.data() + size_t(v) * size_t(kInterleaved.stride);
            EXPECT_EQ(Read3(vertex).x, 1.0f + float(v) + shift);
            EXPECT_EQ(Read3(vertex).y, 2.0f);
            // Unskinned channels (and a tangent without normals) come from the source.
            EXPECT_EQ(0, std::memcmp(vertex + 12, in + 12, size_t(kInterleaved.stride) - 12));
        }
    }
}

// Skins the same five vertices in both layouts and compares bytes, not rounded values, so a kernel
// may not compute differently for another stride. The comparison stops at byte 40 because the
// packed layout has nothing beyond it.
TEST_P(DeformSkinnedMeshKernels, PackedStreamsGiveTheSameBitsAsInterleavedOnes)
{
    const SkinCase c = GetParam();
    const std::vector<uint8_t> interleaved = Skin(c, kInterleaved, OneVertex(kInterleaved, 5), 5);
    const std::vector<uint8_t> packed = Skin(c, kPacked, OneVertex(kPacked, 5), 5);
    for (int v = 0; v < 5; ++v)
        EXPECT_EQ(0, std::memcmp(interleaved.data() + v * kInterleaved.stride, packed.data() + v * kPacked.stride, 40));
}

// Covers each supported bone count with no directions, with normals, and with both. The last entry
// asks for tangents without normals, where the tangent has to come through unchanged.
INSTANTIATE_TEST_SUITE_P(BonesAndChannels, DeformSkinnedMeshKernels,
                         ::testing::Values(SkinCase{1, false, false}, SkinCase{1, true, false}, SkinCase{1, true, true},
                                           SkinCase{2, false, false}, SkinCase{2, true, false}, SkinCase{2, true, true},
                                           SkinCase{4, false, false}, SkinCase{4, true, false}, SkinCase{4, true, true},
                                           SkinCase{2, false, true}));

// With three bones per vertex not even the unskinned channels are copied: the whole destination
// still holds its 0xCD fill.
TEST(DeformSkinnedMesh, OtherBoneCountsSkinNothing)
{
    const std::vector<uint8_t> source = OneVertex(kInterleaved, 2);
    const std::vector<uint8_t> out = Skin(SkinCase{3, true, true}, kInterleaved, source, 2);
    EXPECT_EQ(out, std::vector<uint8_t>(source.size(), 0xCD));
}

TEST(DeformSkinnedMesh, ClothMatrixRotatesAndScalesPositionsWithoutTranslation)
{
    const std::vector<uint8_t> source = OneVertex(kInterleaved, 2);
    std::vector<uint8_t> destination(source.size());
    // No bones are requested, yet matrix slot 0 is written below: in this mode it holds the cloth
    // matrix.
    SkinMeshInfo* info = AllocateSkinMeshInfo(0, 0);
    // 90 degrees about z, scale 2, translation (5, 5, 5) that must not apply.
    Matrix4x4f& m = info->skinMatrices[0];
    m.SetIdentity();
    // Get takes row, then column, so these entries give x' = -2y and y' = 2x. Position (1, 2, 3)
    // becomes (-4, 2, 6), and the second vertex (2, 2, 3) becomes (-4, 4, 6).
    m.Get(0, 0) = 0.0f; m.Get(0, 1) = -2.0f;
    m.Get(1, 0) = 2.0f; m.Get(1, 1) = 0.0f;
    m.Get(2, 2) = 2.0f;
    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 5.0f;
    info->sourceVertices = source.data();
    info->destinationVertices = destination.data();
    info->sourceStride = info->destinationStride = kInterleaved.stride;
    info->vertexCount = 2;
    DeformSkinnedMesh(*info);
    ReleaseSkinMeshInfo(info);
    const Vector3f p = Read3(destination.data());
    EXPECT_EQ(p, Vector3f(-4.0f, 2.0f, 6.0f));
    // Normals and tangents were not requested, so everything after the position has to equal the
    // source, unrotated.
    EXPECT_EQ(0, std::memcmp(destination.data() + 12, source.data() + 12, size_t(kInterleaved.stride) - 12));
    EXPECT_EQ(Read3(destination.data() + kInterleaved.stride), Vector3f(-4.0f, 4.0f, 6.0f));
}

// --- Blend shapes -----------------------------------------------------------

// One vertex at the origin without normals; channel 0 has frames of full
// weight 50 (+x) and 100 (+y); channel 1 one frame of 100 (+z); channel 2
// one frame of full weight 0 (+x); channel 3 two frames of 0 and 0; channel
// 4 names a vertex index outside the mesh, channel 5 frames outside the data.
BlendShapeData MakeShapes()
{
    BlendShapeData data;
    // Appends one frame holding a single moved vertex. shapes and fullWeights grow together, so
    // one frame number indexes both.
    auto frame = [&](Vector3f delta, float fullWeight, UInt32 index = 0) {
        MeshBlendShape shape;
        // Has to be read before the push_back below, while the size is still the index of the
        // vertex about to be added.
        shape.firstVertex = UInt32(data.vertices.size());
        shape.vertexCount = 1;
        BlendShapeVertex v;
        v.vertex = delta;
        v.index = index;
        data.vertices.push_back(v);
        data.shapes.push_back(shape);
        data.fullWeights.push_back(fullWeight);
    };
    // A channel covers the frames from `first` to `first + count - 1`. The ranges are not checked
    // here, which lets the last channel be invalid.
    auto channel = [&](int first, int count) {
        MeshBlendShapeChannel c;
        c.frameIndex = first;
        c.frameCount = count;
        data.channels.push_back(c);
    };
    frame({1, 0, 0}, 50.0f);
    frame({0, 1, 0}, 100.0f);
    channel(0, 2);
    frame({0, 0, 1}, 100.0f);
    channel(2, 1);
    frame({1, 0, 0}, 0.0f);
    channel(3, 1);
    frame({0, 1, 0}, 0.0f);
    frame({0, 0, 1}, 0.0f);
    channel(4, 2);
    // Index 7 does not exist in a mesh of one vertex, so this delta must be skipped.
    frame({1, 1, 1}, 100.0f, 7);
    channel(6, 1);
    // Seven frames exist, numbered 0 to 6. This channel claims 6, 7 and 8, so its range runs past
    // the end.
    channel(6, 3);
    return data;
}

// Deforms one position-only vertex at the origin, so the position returned is the sum of the
// weighted deltas.
Vector3f ApplyWeights(const std::vector<float>& weights)
{
    static const BlendShapeData shapes = MakeShapes();
    const std::vector<uint8_t> source(12, 0);
    std::vector<uint8_t> destination(12, 0xCD);
    // The second argument makes room for the weights; blendWeights is filled straight afterwards
    // and must hold that many floats.
    SkinMeshInfo* info = AllocateSkinMeshInfo(0, int(weights.size()));
    std::copy(weights.begin(), weights.end(), info->blendWeights);
    info->blendShapeCount = int(weights.size());
    info->blendShapes = &shapes;
    info->sourceVertices = source.data();
    info->destinationVertices = destination.data();
    info->sourceStride = info->destinationStride = 12;
    info->vertexCount = 1;
    DeformSkinnedMesh(*info);
    ReleaseSkinMeshInfo(info);
    return Read3(destination.data());
}

struct BlendCase
{
    const char* name;
    std::vector<float> weights;
    Vector3f expected;
};

// At weight 75, between full weights 50 and 100, the blend factor is (75 - 50) / (100 - 50) = 0.5,
// giving half of each frame. Below the first frame its delta is scaled: 25 / 50 = 0.5. Beyond the
// last frame the delta stays at full strength and is not extrapolated. A full weight of 0 must not
// lead to a division by zero; the last such frame then applies whole.
TEST(ApplyBlendShapes, FramesWeighAsTheirFullWeightsSay)
{
    const BlendCase cases[] = {
        {"between two frames", {75.0f}, {0.5f, 0.5f, 0.0f}},
        {"below the first frame", {25.0f}, {0.5f, 0.0f, 0.0f}},
        {"at or below the threshold", {0.00005f}, {0.0f, 0.0f, 0.0f}},
        {"above the last of several frames", {150.0f}, {0.0f, 1.0f, 0.0f}},
        {"one frame above its full weight", {0.0f, 150.0f}, {0.0f, 0.0f, 1.0f}},
        {"one frame of full weight 0", {0.0f, 0.0f, 30.0f}, {1.0f, 0.0f, 0.0f}},
        {"two frames of full weight 0", {0.0f, 0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 1.0f}},
        {"out-of-range frames and vertices", {0.0f, 0.0f, 0.0f, 0.0f, 50.0f, 50.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const BlendCase& c : cases)
    {
        const Vector3f p = ApplyWeights(c.weights);
        // Checked apart from the value so that a division by zero shows up as such in the failure
        // text.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.name;
        EXPECT_EQ(p, c.expected) << c.name;
    }
}
} // namespace


namespace
{
TEST(BlendShapeChannels, LookupsFindTheFirstMatchOrNothing)
{
    BlendShapeData data;
    // "smile" appears twice so that the lookups have to choose between two matches.
    for (const char* name : {"smile", "blink", "smile"})
    {
        MeshBlendShapeChannel channel;
        channel.name = name;
        // The name length stands in for the hash. All three names have five letters, so hash 5
        // matches every channel and the lookup must return the first, index 0.
        channel.nameHash = UInt32(channel.name.size());
        data.channels.push_back(channel);
    }
    EXPECT_EQ(data.GetChannelName(1), "blink");
    EXPECT_EQ(data.GetChannelName(3), "");
    EXPECT_EQ(data.GetChannelName(-1), "");
    EXPECT_EQ(data.GetChannelIndex("smile"), 0);
    EXPECT_EQ(data.GetChannelIndex("frown"), -1);
    EXPECT_EQ(data.GetChannelIndexByHash(5), 0);
    EXPECT_EQ(data.GetChannelIndexByHash(9), -1);
}
} // namespace
