// Bit packing of floats, integers and quaternions, the bone-weight code of
// compressed meshes, and the checks that keep stored packed data in bounds.
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Meshes/CompressedAnimationCurve.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"

TEST(PackedBitVector, IntegersUseTheBitsOfTheLargest)
{
    // Each value gets as many bits as the largest one needs: 5 is 101 in binary, so all three take
    // 3 bits.
    PackedBitVector packed;
    const UInt32 values[3] = {0, 5, 3};
    packed.PackInts(values, 3);
    EXPECT_EQ(packed.m_BitSize, 3);
    // Values are laid down from the lowest bit up: 5 << 3 is 0x28 and 3 << 6 is 0xC0, which
    // together give 0xE8. The ninth bit, the top bit of 3, is zero and spills into a second byte.
    EXPECT_EQ(packed.m_Data, (std::vector<UInt8>{0xE8, 0x00}));
    UInt16 out[3] = {};
    packed.UnpackInts(out);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 3);
    const UInt32 zeros[2] = {0, 0};
    // Packing again replaces the earlier contents. A largest value of zero needs no bits, so the
    // item count alone describes the data.
    packed.PackInts(zeros, 2);
    EXPECT_EQ(packed.m_BitSize, 0);
    EXPECT_TRUE(packed.m_Data.empty());
}

TEST(PackedBitVector, FloatsQuantiseOverTheirRange)
{
    PackedBitVector packed;
    const float values[3] = {0.0f, 0.5f, 1.0f};
    // The arguments after the data are floats per item, the stride in bytes, the item count, the
    // bits per float and whether to adjust that bit count to the range. Each code is (value -
    // start) / range * 255, rounded: 0.5 gives 127.5, stored as 128.
    packed.PackFloats(values, 1, 4, 3, 8, false);
    EXPECT_EQ(packed.m_Range, 1.0f);
    EXPECT_EQ(packed.m_Start, 0.0f);
    EXPECT_EQ(packed.m_Data, (std::vector<UInt8>{0, 128, 255}));
    float out[3] = {};
    packed.UnpackFloats(out, 1, 4);
    EXPECT_EQ(out[0], 0.0f);
    // The code 128 decodes as 128 / 255 = 0.50196, so the middle value is off by less than half a
    // step while both ends of the range are exact.
    EXPECT_NEAR(out[1], 0.50196f, 1e-5f);
    EXPECT_EQ(out[2], 1.0f);

    const float same[3] = {1.0f, 1.0f, 1.0f};
    // With a range of zero the start value says everything. No bits are stored, and unpacking must
    // then return the start without dividing by the zero code count of a 0-bit field.
    packed.PackFloats(same, 1, 4, 3, 8, false);
    EXPECT_EQ(packed.m_BitSize, 0);
    EXPECT_TRUE(packed.m_Data.empty());
    packed.UnpackFloats(out, 1, 4);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 1, 1}));
}

TEST(PackedBitVector, AdjustedBitSizeKeepsAtLeastOneBitForTinyRanges)
{
    PackedBitVector packed;
    const float values[2] = {0.0f, 1e-4f}; // range below 2^-8
    // One item of two floats. The adjusted size would be 8 + ceil(log2(1e-4)) = 8 - 13 = -5, so
    // the lower limit of one bit applies. One bit still tells the two ends of the range apart,
    // which is why 1e-4 returns exactly.
    packed.PackFloats(values, 2, 8, 1, 8, true);
    EXPECT_EQ(packed.m_BitSize, 1);
    float out[2] = {};
    packed.UnpackFloats(out, 2, 8);
    EXPECT_EQ(out[1], 1e-4f);
    const float wide[2] = {0.0f, 1000.0f}; // 8 + ceil(log2(1000)) = 18 bits
    packed.PackFloats(wide, 2, 8, 1, 8, true);
    EXPECT_EQ(packed.m_BitSize, 18);
}

TEST(PackedBitVector, QuaternionsTagTheirLargestComponent)
{
    PackedBitVector packed;
    // In the first value w is largest and negative; in the second it is z. Both therefore exercise
    // the sign flag as well as the index of the dropped part.
    const Quaternionf values[2] = {Quaternionf(0, 0, 0, -1), Quaternionf(0.6f, 0.0f, -0.8f, 0.0f)};
    packed.PackQuaternions(values, 2);
    EXPECT_EQ(packed.m_Data.size(), 8u);
    // The low two bits hold the index of the dropped part, 3 for w, and bit 2 is set when that
    // part was negative: 3 + 4 = 7.
    EXPECT_EQ(packed.m_Data[0] & 7, 7);
    Quaternionf out[2];
    packed.UnpackQuaternions(out);
    // A part in -1..1 has a step of 2/511 in the 9-bit field and 2/1023 in a 10-bit field. Zero
    // falls between two codes, so it does not come back exactly.
    EXPECT_NEAR(out[0].x, 0.0f, 2.0f / 511.0f);
    EXPECT_NEAR(out[0].y, 0.0f, 2.0f / 511.0f);
    // The dropped part is rebuilt as the root of one minus the squares of the others. Near 1 their
    // errors enter only squared, which allows a much tighter tolerance than for the stored parts.
    EXPECT_NEAR(out[0].w, -1.0f, 1e-4f);
    EXPECT_NEAR(out[1].x, 0.6f, 4.0f / 1023.0f);
    EXPECT_NEAR(out[1].z, -0.8f, 4.0f / 1023.0f);
}

TEST(PackedBitVector, QuaternionPartsSummingPastOneGiveNoNaN)
{
    PackedBitVector packed;
    packed.m_NumItems = 1;
    packed.m_BitSize = 32;
    // The low three bits of 0xFB are 011, a positive w, and the remaining 29 bits are all ones.
    // The squares sum to 3, so the root would be taken of -2 unless that is held at zero.
    packed.m_Data = {0xFB, 0xFF, 0xFF, 0xFF}; // tag 3, every other part at +1
    Quaternionf out;
    packed.UnpackQuaternions(&out);
    EXPECT_EQ(out.w, 0.0f);
    EXPECT_FALSE(std::isnan(out.x));
}

TEST(PackedBitVector, InconsistentVectorsUnpackNothing)
{
    // Here the eight bytes are enough for one 33-bit item, so it is the width above 32 that makes
    // the vector inconsistent.
    PackedBitVector tooWide;
    tooWide.m_NumItems = 1;
    tooWide.m_BitSize = 33;
    tooWide.m_Data.assign(8, 0xFF);
    // Here the width is fine, but 100 items of 8 bits need 100 bytes and only 10 are present.
    PackedBitVector tooShort;
    tooShort.m_NumItems = 100;
    tooShort.m_BitSize = 8;
    tooShort.m_Data.assign(10, 0xFF);
    for (const PackedBitVector* packed : {&tooWide, &tooShort})
    {
        EXPECT_FALSE(packed->IsConsistent());
        // The outputs are prefilled with 7, a value that all-ones data would not produce, and
        // sized for the larger item count. An unchanged first element shows that unpacking stopped
        // before writing.
        std::vector<UInt32> ints(100, 7);
        packed->UnpackInts(ints.data());
        EXPECT_EQ(ints[0], 7u);
        std::vector<float> floats(100, 7.0f);
        packed->UnpackFloats(floats.data(), 1, 4);
        EXPECT_EQ(floats[0], 7.0f);
    }
}

namespace
{
// Compresses a two-vertex mesh with the given weights and decompresses it.
std::vector<BoneInfluence> RoundTripWeights(const std::vector<BoneInfluence>& skin, std::vector<UInt32>& weights,
                                            std::vector<UInt32>& indices)
{
    // The vertex count follows the skin list, one influence record per vertex, and the mesh has no
    // triangles.
    MeshPtr mesh = NewFilledMesh(UInt32(skin.size()), {});
    mesh->SetBoneWeights(skin);
    CompressedMesh compressed;
    compressed.Compress(*mesh, GetMeshCompressionSettings(2));
    // The unpack calls take only a pointer, so the buffers must first be sized from the stored
    // item counts.
    weights.resize(compressed.m_Weights.m_NumItems);
    indices.resize(compressed.m_BoneIndices.m_NumItems);
    compressed.m_Weights.UnpackInts(weights.data());
    compressed.m_BoneIndices.UnpackInts(indices.data());
    MeshPtr back = NewMesh();
    EXPECT_TRUE(compressed.Decompress(*back));
    return back->GetSkin();
}

BoneInfluence Influence(std::initializer_list<float> weights, std::initializer_list<int> bones)
{
    BoneInfluence influence;
    // The copies do not check lengths: neither list may have more entries than the four slots of
    // an influence.
    std::copy(weights.begin(), weights.end(), influence.weight);
    std::copy(bones.begin(), bones.end(), influence.boneIndex);
    return influence;
}
}

TEST(CompressedMesh, BoneWeightsUseFiveBitsAndDeriveTheLast)
{
    std::vector<UInt32> weights, indices;
    std::vector<BoneInfluence> skin = RoundTripWeights(
        {Influence({0.5f, 0.5f, 0, 0}, {3, 4, 0, 0}), Influence({0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 5, 6})}, weights, indices);
    // Weights are in units of 1/31, and a vertex's run ends once its codes sum to 31. For the
    // halves, 15.5 is cut to 15 and the second code takes the remaining 16. For the quarters, 7.75
    // is cut to 7 three times; the fourth weight is not stored.
    EXPECT_EQ(weights, (std::vector<UInt32>{15, 16, 7, 7, 7}));
    // Bone indices are stored for each influence in use, including the one whose weight is
    // derived, so there are six indices to five weights. Unused slots of the first vertex store
    // nothing.
    EXPECT_EQ(indices, (std::vector<UInt32>{3, 4, 1, 2, 5, 6}));
    ASSERT_EQ(skin.size(), 2u);
    EXPECT_EQ(skin[0].weight[0], 15.0f / 31.0f);
    EXPECT_EQ(skin[0].weight[1], 16.0f / 31.0f);
    EXPECT_EQ(skin[0].boneIndex[1], 4);
    EXPECT_EQ(skin[1].weight[2], 7.0f / 31.0f);
    // The derived weight is what the three stored ones leave: 31 - 7 - 7 - 7 = 10. It absorbs all
    // the rounding loss, so the four weights still sum to one.
    EXPECT_EQ(skin[1].weight[3], 10.0f / 31.0f);
    EXPECT_EQ(skin[1].boneIndex[3], 6);
}

TEST(CompressedMesh, WeightWalkStopsAtTheLastVertex)
{
    CompressedMesh compressed;
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    // Two vertices of three floats, 12 bytes apart. The position item count divided by three is
    // what gives the vertex count the weights are held against.
    compressed.m_Vertices.PackFloats(positions, 3, 12, 2, 16, false);
    const UInt32 weights[7] = {31, 31, 31, 31, 31, 31, 31};
    const UInt32 bones[7] = {1, 2, 3, 4, 5, 6, 7};
    // A vertex stores at most three weights, since a fourth is derived, so two vertices can
    // account for six at most.
    compressed.m_Weights.PackInts(weights, 7);
    compressed.m_BoneIndices.PackInts(bones, 7);
    MeshPtr mesh = NewMesh();
    EXPECT_FALSE(compressed.Decompress(*mesh)); // seven weights cannot belong to two vertices
    // Six full weights would each end a vertex: the walk stops after two.
    compressed.m_Weights.PackInts(weights, 6);
    compressed.m_BoneIndices.PackInts(bones, 6);
    ASSERT_TRUE(compressed.Decompress(*mesh));
    ASSERT_EQ(mesh->GetSkin().size(), 2u);
    // A weight of 31 completes its vertex at once, so each vertex uses one weight and one index.
    // The second vertex therefore gets the second index, 2, and the last four entries go unread.
    EXPECT_EQ(mesh->GetSkin()[1].boneIndex[0], 2);
}

TEST(CompressedMesh, RecordsThatBreakARuleAreRefused)
{
    // One way to damage a valid record, with a label that is printed when an expectation fails.
    struct Case
    {
        const char* what;
        std::function<void(CompressedMesh&)> corrupt;
    };
    // Each entry breaks a different rule of a record made from four vertices. The UV entry works
    // because a filled mesh yields 0x5 in m_UVInfo, as the level-two test shows. The last one also
    // clears the normals, UVs and colours, whose counts would otherwise disagree with 70000
    // vertices and hide the limit being tested.
    const Case cases[] = {
        {"normals with 2N + 2 items", [](CompressedMesh& c) { c.m_Normals.m_NumItems += 2; }},
        {"positions not a multiple of 3", [](CompressedMesh& c) { c.m_Vertices.m_NumItems += 1; }},
        {"bit size above 32", [](CompressedMesh& c) { c.m_UV.m_BitSize = 40; }},
        {"fewer bytes than items", [](CompressedMesh& c) { c.m_Vertices.m_Data.resize(2); }},
        {"index beyond the vertices", [](CompressedMesh& c) { const UInt32 i[3] = {0, 1, 9}; c.m_Triangles.PackInts(i, 3); }},
        {"colours not 4N", [](CompressedMesh& c) { c.m_FloatColors.m_NumItems = 5; }},
        {"UV items unlike the UV sets", [](CompressedMesh& c) { c.m_UVInfo = 0x7; }},
        {"more vertices than 16-bit indices reach", [](CompressedMesh& c) { c.m_Vertices = PackedFloatVector(); c.m_Vertices.m_NumItems = 3 * 70000; c.m_Normals = {}; c.m_NormalSigns = {}; c.m_UV = {}; c.m_UVInfo = 0; c.m_FloatColors = {}; }},
    };
    for (const Case& c : cases)
    {
        MeshPtr source = NewFilledMesh(4, {0, 1, 2, 1, 2, 3});
        CompressedMesh compressed;
        compressed.Compress(*source, GetMeshCompressionSettings(2));
        c.corrupt(compressed);
        // The target differs from the source in vertices and triangles, so even a partial write
        // before the refusal would change its description.
        MeshPtr target = NewFilledMesh(2, {0, 1, 1});
        const std::string before = DescribeMesh(*target);
        // Capturing starts after compression and the building of both meshes, so the lists hold
        // only what Decompress logs: exactly one error, with instance ID 0.
        LogCapture log;
        EXPECT_FALSE(compressed.Decompress(*target)) << c.what;
        EXPECT_EQ(DescribeMesh(*target), before) << c.what;
        EXPECT_EQ(log.messages, std::vector<std::string>{"Corrupt compressed mesh"}) << c.what;
        EXPECT_EQ(log.modes, std::vector<int>{kObjectLogError}) << c.what;
        EXPECT_EQ(log.instanceIDs, std::vector<int>{0}) << c.what;
    }
}

TEST(CompressedMesh, LevelTwoKeepsEveryChannelWithinItsStep)
{
    MeshPtr source = NewFilledMesh(5, {0, 1, 2, 2, 3, 4});
    // Each tangent is a unit direction plus a w of 1 or -1. The set covers all three axes, a
    // slanted direction, a negative z and both signs of w.
    const float tangents[20] = {1, 0, 0, 1, 0, 1, 0, -1, 0, 0, 1, 1, 0.6f, 0.8f, 0, 1, 0, 0, -1, -1};
    source->SetTangents(tangents, 5);
    CompressedMesh compressed;
    compressed.Compress(*source, GetMeshCompressionSettings(2));
    EXPECT_EQ(compressed.m_UVInfo, 0x5u);
    MeshPtr back = NewMesh();
    ASSERT_TRUE(compressed.Decompress(*back));
    EXPECT_EQ(back->GetAvailableChannels(), source->GetAvailableChannels());
    EXPECT_EQ(back->GetSharedData().m_IndexBuffer, source->GetSharedData().m_IndexBuffer);
    std::vector<Vector3f> a(5), b(5);
    source->GetVertices(a.data());
    back->GetVertices(b.data());
    // The tolerance equals one step of a 16-bit code over a range of 4.
    for (int v = 0; v < 5; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a[v][k], b[v][k], 4.0f / 65535.0f);
    source->GetNormals(a.data());
    back->GetNormals(b.data());
    for (int v = 0; v < 5; ++v)
        EXPECT_EQ(a[v].z, b[v].z);
    std::vector<float> ta(20), tb(20);
    source->GetTangents(ta.data());
    back->GetTangents(tb.data());
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(ta[i], tb[i], 0.01f) << i;
    std::vector<ColorRGBA32> ca(5), cb(5);
    source->GetColors32(ca.data());
    back->GetColors32(cb.data());
    for (int v = 0; v < 5; ++v)
        EXPECT_NEAR(ca[v].r, cb[v].r, 3) << v;
    std::vector<float> ua(10), ub(10);
    source->GetUv(0, ua.data(), 2);
    back->GetUv(0, ub.data(), 2);
    // The tolerance equals one step of a 10-bit code over a range of 1.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(ua[i], ub[i], 1.0f / 1023.0f);
}

TEST(CompressedAnimationCurve, KeysComeBackWithinTheirSteps)
{
    QuaternionCurve curve;
    const Quaternionf slope(0.5f, 0.0f, -0.25f, 0.0f);
    curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1), slope, slope));
    curve.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0, 0.6f, 0, 0.8f), slope, slope));
    curve.AddKey(KeyframeTpl<Quaternionf>(1.25f, Quaternionf(0, 0, -1, 0), Quaternionf(), Quaternionf()));
    curve.SetPostInfinity(kCurveWrapRepeat);
    CompressedAnimationCurve compressed;
    compressed.Compress(curve, "Root/Arm");
    // Three keys with four slope parts each give 12 items; a separate set of out-slopes would make
    // 24.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 12u); // equal in- and out-slopes: stored once
    QuaternionCurve back;
    std::string path;
    ASSERT_TRUE(compressed.Decompress(back, path));
    EXPECT_EQ(path, "Root/Arm");
    ASSERT_EQ(back.GetKeyCount(), 3);
    // The time survives exactly because every gap is a whole number of hundredths: 0, 50 and 75.
    EXPECT_EQ(back.GetKey(2).time, 1.25f);
    EXPECT_NEAR(back.GetKey(1).value.y, 0.6f, 4.0f / 1023.0f);
    EXPECT_NEAR(back.GetKey(1).inSlope.x, 0.5f, 0.75f / 63.0f);
    EXPECT_EQ(back.GetKey(1).outSlope.x, back.GetKey(1).inSlope.x);
    EXPECT_EQ(back.GetPostInfinity(), kCurveWrapRepeat);

    // A key before 0 comes back shifted to 0; differing slopes are stored twice.
    QuaternionCurve early;
    early.AddKey(KeyframeTpl<Quaternionf>(-0.5f, Quaternionf(), slope, Quaternionf()));
    early.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(), slope, slope));
    compressed.Compress(early, "");
    // Only the first key has differing slopes, yet both sides are stored for the whole curve: 2
    // keys * 4 parts * 2 sides = 16.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 16u);
    ASSERT_TRUE(compressed.Decompress(back, path));
    EXPECT_EQ(back.GetKey(0).time, 0.0f);
    EXPECT_EQ(back.GetKey(1).time, 1.0f);

    compressed.m_Values.m_NumItems = 5; // keys and values disagree
    EXPECT_FALSE(compressed.Decompress(back, path));
    // The two keys are those of the previous successful call: a refused record does not clear the
    // curve passed in.
    EXPECT_EQ(back.GetKeyCount(), 2);
}

namespace
{
QuaternionCurve CurveWithKeys(std::initializer_list<float> times)
{
    QuaternionCurve curve;
    for (float time : times)
        curve.AddKey(KeyframeTpl<Quaternionf>(time, Quaternionf(0, 0, 0, 1)));
    return curve;
}

// The first quaternion's 32 bits: header in bits 0-2, then the three kept parts.
UInt32 FirstWord(const PackedBitVector& values)
{
    // At least one quaternion must be packed, as four bytes are read unconditionally. Each byte is
    // widened to UInt32 before shifting, because a plain byte promotes to signed int and a shift
    // by 24 could reach its sign bit.
    return UInt32(values.m_Data[0]) | UInt32(values.m_Data[1]) << 8 | UInt32(values.m_Data[2]) << 16 |
           UInt32(values.m_Data[3]) << 24;
}
} // namespace

TEST(CompressedAnimationCurve, TimesAreDeltasOfHundredthsFromTheEarlierOfZeroAndTheFirstKey)
{
    CompressedAnimationCurve compressed;
    compressed.Compress(CurveWithKeys({-0.5f, 0.0f, 1.0f}), "");
    EXPECT_EQ(compressed.m_Times.m_NumItems, 3u);
    // The largest delta, 100, fits in 7 bits, as 7 bits reach 127.
    EXPECT_EQ(compressed.m_Times.m_BitSize, 7);
    UInt32 deltas[3] = {};
    compressed.m_Times.UnpackInts(deltas);
    // Counting starts at -0.5, the earlier of zero and the first key. The gaps are 0, 0.5 and 1.0
    // seconds, or 0, 50 and 100 hundredths. The base itself is not kept, so decoding sums from
    // zero and the curve returns half a second later.
    EXPECT_EQ(deltas[0], 0u);
    EXPECT_EQ(deltas[1], 50u);
    EXPECT_EQ(deltas[2], 100u);
    QuaternionCurve back;
    std::string path;
    ASSERT_TRUE(compressed.Decompress(back, path));
    EXPECT_EQ(back.GetKey(0).time, 0.0f);
    EXPECT_EQ(back.GetKey(1).time, 0.5f);
    EXPECT_EQ(back.GetKey(2).time, 1.5f);

    // 0.015 is held as 0.01499999966: it stays at one hundredth.
    compressed.Compress(CurveWithKeys({0.015f}), "");
    ASSERT_TRUE(compressed.Decompress(back, path));
    // A first key after zero keeps its offset, since the base is then zero rather than the key
    // itself.
    EXPECT_EQ(back.GetKey(0).time, 0.01f);
}

TEST(CompressedAnimationCurve, QuaternionsDropTheirLargestPart)
{
    // A quaternion, the three header bits it must produce, and the value expected after unpacking.
    struct Case
    {
        Quaternionf value;
        UInt32 header;
        Quaternionf back;
    };
    // The part following the dropped one, wrapping from w to x, gets the 9-bit field. Zero there
    // decodes as 255 / 511 * 2 - 1 = -0.001957, and in a 10-bit field as 511 / 1023 * 2 - 1 =
    // -0.000978. So x is the coarser part in the first case and w in the second.
    const Case cases[] = {
        {Quaternionf(0, 0, 0, 1), 3, Quaternionf(-0.001957f, -0.000978f, -0.000978f, 0.999997f)},
        {Quaternionf(0, 0, -1, 0), 6, Quaternionf(-0.000978f, -0.000978f, -0.999997f, -0.001957f)},
    };
    for (const Case& c : cases)
    {
        PackedBitVector packed;
        packed.PackQuaternions(&c.value, 1);
        ASSERT_EQ(packed.m_Data.size(), 4u);
        EXPECT_EQ(FirstWord(packed) & 7u, c.header);
        Quaternionf back;
        packed.UnpackQuaternions(&back);
        EXPECT_NEAR(back.x, c.back.x, 1e-6f);
        EXPECT_NEAR(back.y, c.back.y, 1e-6f);
        EXPECT_NEAR(back.z, c.back.z, 1e-6f);
        EXPECT_NEAR(back.w, c.back.w, 1e-6f);
    }
    // The identity: x in 9 bits as 255, y and z in 10 bits as 511.
    const Quaternionf identity(0, 0, 0, 1);
    PackedBitVector packed;
    packed.PackQuaternions(&identity, 1);
    // Parts map from -1..1 to 0..1 and are cut, not rounded: 0.5 * 511 = 255.5 gives 255, and 0.5
    // * 1023 = 511.5 gives 511. The fields start at bits 3, 12 and 22 and fill the word exactly.
    EXPECT_EQ(FirstWord(packed), 3u | 255u << 3 | 511u << 12 | 511u << 22);
}

// Equal largest parts: the earlier one is dropped, and the part after it
// takes the 9-bit field.
TEST(CompressedAnimationCurve, OfEqualLargestPartsTheFirstIsDropped)
{
    const Quaternionf half(0.5f, 0.5f, 0.5f, 0.5f);
    PackedBitVector packed;
    packed.PackQuaternions(&half, 1);
    const UInt32 word = FirstWord(packed);
    // Index 0 with no sign flag: x is the dropped part and it was positive.
    EXPECT_EQ(word & 7u, 0u);
    EXPECT_EQ(word >> 3 & 511u, 383u) << "y: 0.75 of 511";
    // A half maps to 0.75, and 0.75 * 1023 = 767.25 is cut to 767.
    EXPECT_EQ(word >> 12 & 1023u, 767u) << "z";
    EXPECT_EQ(word >> 22, 767u) << "w";
    Quaternionf back;
    packed.UnpackQuaternions(&back);
    // The rebuilt x carries the errors of the other three: y decodes to about 0.49902, z and w to
    // 0.49951, which leaves x at about 0.50195.
    for (float part : {back.x, back.y, back.z, back.w})
        EXPECT_NEAR(part, 0.5f, 2.0f / 511.0f);
}

// Keys sharing a time store a zero delta; slopes that are all one value
// need no bits and come back as the stored start.
TEST(CompressedAnimationCurve, RepeatedTimesAndUniformSlopesTakeNoSpace)
{
    const Quaternionf slope(0.25f, 0.25f, 0.25f, 0.25f);
    std::vector<KeyframeTpl<Quaternionf>> keys;
    for (float time : {0.0f, 0.5f, 0.5f})
        keys.emplace_back(time, Quaternionf(0, 0, 0, 1), slope, slope);
    QuaternionCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    // The rest of the test depends on both keys at 0.5 being present, so the count is checked
    // before compressing.
    ASSERT_EQ(curve.GetKeyCount(), 3);
    CompressedAnimationCurve compressed;
    compressed.Compress(curve, "");
    UInt32 deltas[3] = {};
    compressed.m_Times.UnpackInts(deltas);
    EXPECT_EQ(deltas[1], 50u);
    EXPECT_EQ(deltas[2], 0u);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 12u);
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 0);
    EXPECT_EQ(compressed.m_Slopes.m_Range, 0.0f);
    // With no bits per item, the start value alone supplies every slope part on the way back.
    EXPECT_EQ(compressed.m_Slopes.m_Start, 0.25f);
    EXPECT_TRUE(compressed.m_Slopes.m_Data.empty());
    QuaternionCurve back;
    std::string path;
    ASSERT_TRUE(compressed.Decompress(back, path));
    ASSERT_EQ(back.GetKeyCount(), 3);
    EXPECT_EQ(back.GetKey(2).time, 0.5f);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(back.GetKey(k).inSlope.w, 0.25f) << k;
        EXPECT_EQ(back.GetKey(k).outSlope.x, 0.25f) << k;
    }
}

TEST(CompressedAnimationCurve, AKeylessCurveKeepsTheSlopeScanStart)
{
    CompressedAnimationCurve compressed;
    compressed.Compress(QuaternionCurve(), "Empty");
    EXPECT_EQ(compressed.m_Times.m_NumItems, 0u);
    EXPECT_TRUE(compressed.m_Times.m_Data.empty());
    EXPECT_EQ(compressed.m_Values.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
    // The scan for the smallest and largest slope starts at plus and minus infinity. With no
    // slopes to narrow it, the start stays at plus infinity and the range is minus infinity less
    // plus infinity. That is not zero, so the bit size stays at 6 instead of dropping to 0.
    EXPECT_EQ(compressed.m_Slopes.m_Range, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressed.m_Slopes.m_Start, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(compressed.m_Slopes.m_Data.empty());
    // The curve starts with one key so that the count of zero below proves decompression replaces
    // existing keys even when there are none to add.
    QuaternionCurve back = CurveWithKeys({1.0f});
    std::string path;
    ASSERT_TRUE(compressed.Decompress(back, path));
    EXPECT_EQ(back.GetKeyCount(), 0);
    EXPECT_EQ(path, "Empty");
}

// The stored order begins with the path; the quaternion values carry no bit size.
TEST(CompressedAnimationCurve, TheStoredFormBeginsWithThePath)
{
    CompressedAnimationCurve compressed;
    compressed.Compress(CurveWithKeys({0.0f}), "Ab");
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    compressed.Transfer(transfer);
    // Writing has to be completed before the byte vector is inspected, as its size is part of what
    // is tested.
    transfer.CompleteWriting();
    ASSERT_GE(bytes.size(), 8u);
    // The path is a four-byte length, low byte first, then its characters, padded to a multiple of
    // four: 4 + 2 + 2 = 8 bytes.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 'A');
    EXPECT_EQ(bytes[5], 'b');
    // path 8, times 4 + 4 + 0 data + 4 (bit size), values 4 + 4 + 4 data,
    // slopes (the key's default slopes, four parts at 6 bits) 4 + 4 + 4 +
    // 4 + 4 data + 4 (bit size), infinities 8.
    EXPECT_EQ(bytes.size(), 8u + 12u + 12u + 24u + 8u);
}
