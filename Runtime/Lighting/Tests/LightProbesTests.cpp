/*
 * Builds small probe assets by hand and checks how LightProbes stores, loads, looks up and blends
 * them. The early tests go through SmallAsset, a single-cell asset with known contents, and
 * compare text dumps or single coefficients. The interpolation tests use a 3 x 3 x 3 grid whose
 * light varies linearly with x, so the right answer at a point is its own x coordinate. Several
 * methods depend on call order: data goes in through SetData, and a hash lookup in the probe set
 * table needs SortProbeSetTable first. The colour space hooks are global state, so the test that
 * installs them also puts the defaults back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/Tests/Support/ProbeGrid.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"

namespace
{
// The first word is the more significant one in comparisons, so HashOf(1, 0) sorts before
// HashOf(2, 0).
Hash128 HashOf(uint64_t low, uint64_t high)
{
    Hash128 hash;
    hash.u64[0] = low;
    hash.u64[1] = high;
    return hash;
}

// Coefficient 0 of channel 0 is the value the tests read back as sh[0], so one float is enough to
// tell which probe a result came from.
SphericalHarmonicsL2 Constant(float red)
{
    SphericalHarmonicsL2 sh;
    sh.GetCoefficient(0, 0) = red;
    return sh;
}

// One inner cell over four probes with the probe sets a GI manager addresses.
LightProbes& SmallAsset(LightProbes& probes)
{
    // Everything that reads data.positions has to run before SetData, because data and baked are
    // both moved into the asset there.
    LightProbeData data;
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)})
        data.positions.push_back(p);
    Tetrahedron cell = MakeInnerCell(data.positions, 0, 1, 2, 3);
    data.tetrahedralization.tetrahedra.push_back(cell);
    // An inner cell does not need hull rays; they are here so that the array is not empty when the
    // asset is streamed, and so that one damage case below can clear them.
    data.tetrahedralization.hullRays.resize_initialized(4, Vector3f(0, 0, 1));
    // The two sets cover probes 0-1 and 2-3. They are deliberately stored with the larger hash
    // first, so table order and hash order differ.
    data.probeSets.push_back({HashOf(2, 0), 0, 2});
    data.probeSets.push_back({HashOf(1, 0), 2, 2});
    // The map's value is an index into probeSets, not a probe offset: hash 1 leads to entry 1,
    // which gives offset 2 and size 2.
    data.nonTetrahedralizedProbeSetIndexMap.push_back({HashOf(1, 0), 1});
    dynamic_array<SphericalHarmonicsL2> baked;
    // Probe i gets red constant i + 1, so probe 0 reads 1 and probe 3 reads 4; no probe is zero,
    // which is the value that stands for missing light.
    for (int i = 0; i < 4; ++i)
        baked.push_back(Constant(float(i + 1)));
    EXPECT_TRUE(probes.SetData(std::move(data), std::move(baked)));
    return probes;
}

// Flattens an asset into one string so that two assets can be compared with a single EXPECT_EQ.
// Floats are printed with six decimals, and some fields are only sampled, so a test that changes a
// value must pick one that shows up here.
std::string Describe(const LightProbes& probes)
{
    std::string text;
    const LightProbeData& d = probes.GetData();
    for (const Tetrahedron& t : d.tetrahedralization.tetrahedra)
    {
        for (int k = 0; k < 4; ++k)
            text += std::to_string(t.indices[k]) + "," + std::to_string(t.neighbors[k]) + ",";
        for (float e : t.matrix.m)
            text += std::to_string(e) + ",";
    }
    for (const Vector3f& r : d.tetrahedralization.hullRays)
        text += std::to_string(r.z) + ";";
    for (const ProbeSetIndex& s : d.probeSets)
        text += Hash128ToString(s.hash) + ":" + std::to_string(s.offset) + ":" + std::to_string(s.size) + ";";
    // The factors 1, 2 and 4 fold a position into one number that still differs for the four
    // corners of SmallAsset: 0, 1, 2 and 4.
    for (const Vector3f& p : d.positions)
        text += std::to_string(p.x + 2 * p.y + 4 * p.z) + ";";
    for (const auto& [hash, index] : d.nonTetrahedralizedProbeSetIndexMap)
        text += Hash128ToString(hash) + "=" + std::to_string(index) + ";";
    // The first and the last of the 27 floats are sampled, which shows a harmonics array that was
    // cut short or shifted.
    for (const SphericalHarmonicsL2& sh : probes.GetBakedCoefficients())
        text += std::to_string(sh.sh[0]) + "/" + std::to_string(sh.sh[26]) + ";";
    return text;
}

TEST(LightProbes, RoundTripsInEveryTransferKind)
{
    LightProbes stored(kMemBaseObject, 0);
    SmallAsset(stored);
    // Gives the very last float of the last probe a value of its own, so that Describe can tell
    // whether the end of the stream arrived.
    stored.GetBakedCoefficients()[3].sh[26] = 0.5f;
    const std::string expected = Describe(stored);

    LightProbes native(kMemBaseObject, 0), swapped(kMemBaseObject, 0), safe(kMemBaseObject, 0);
    ReadStream(WriteStream(stored), native);
    EXPECT_EQ(Describe(native), expected);
    // The flag has to match on both sides: the stream is written swapped and must be read back as
    // swapped.
    ReadStream<true>(WriteStream<LightProbes, true>(stored), swapped);
    EXPECT_EQ(Describe(swapped), expected);
    TypeTree tree;
    // The tree describes the stored layout, which the safe read uses to find each field in the
    // bytes. The same tree is then checked line by line below.
    stored.BuildTypeTree(tree, 0);
    SafeReadObject(tree, WriteStream(stored), safe);
    EXPECT_EQ(Describe(safe), expected);

    // The stored layout: matrix rows first, Hash128 bytes, the map, the harmonics.
    const std::vector<std::string> lines = DescribeTypeTree(tree);
    // Joining the lines into one string lets the position of a match stand for its place in the
    // layout, which the two order checks at the end rely on.
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    for (const char* field : {"m_Tetrahedralization ProbeSetTetrahedralization", "m_Tetrahedra vector",
                              "indices[3] int", "neighbors[0] int", "matrix Matrix3x4f", "m_HullRays vector",
                              "m_ProbeSets vector", "m_Hash Hash128", "bytes[15] UInt8", "m_Positions vector",
                              "m_NonTetrahedralizedProbeSetIndexMap map", "first Hash128", "second int",
                              "m_BakedCoefficients vector", "data SphericalHarmonicsL2", "sh[ 0] float",
                              "sh[26] float"})
        EXPECT_NE(all.find(field), std::string::npos) << field;
    // Row order puts e01 and e03 ahead of e10. Column order would store e10 before e01 and fail
    // here.
    EXPECT_LT(all.find("e01 float"), all.find("e10 float"));
    EXPECT_LT(all.find("e03 float"), all.find("e10 float"));
}

TEST(LightProbes, ProbesPastTheBakedCoefficientsAreDark)
{
    // There are ten positions but only eight sets of coefficients, so probes 8 and 9 exist without
    // baked light, while 10 and -1 are no probes at all.
    LightProbes probes(kMemBaseObject, 0);
    LightProbeData data;
    for (int i = 0; i < 10; ++i)
        data.positions.push_back(Vector3f(float(i), 0, 0));
    dynamic_array<SphericalHarmonicsL2> baked;
    for (int i = 0; i < 8; ++i)
        baked.push_back(Constant(1.0f));
    probes.SetData(std::move(data), std::move(baked));
    SphericalHarmonicsL2 sh;
    // Probe 7 is the last one with light and is read first. As sh is reused, the reads after it
    // pass only if the 1 it left behind is overwritten with 0.
    for (int probe : {7, 8, 9, 10, -1})
    {
        probes.ReadProbeSH(probe, 1.0f, sh);
        EXPECT_EQ(sh.sh[0], probe == 7 ? 1.0f : 0.0f) << probe;
    }
}

TEST(LightProbes, RealtimeOutputMustHaveOneValuePerProbe)
{
    LightProbes probes(kMemBaseObject, 0);
    SmallAsset(probes);
    dynamic_array<RealtimeProbeValue> right, wrong;
    right.resize_initialized(4);
    right[1].coefficients[0] = 2.0f; // red constant
    wrong.resize_initialized(3);

    // The asset keeps the caller's pointer, as the check below shows, so the array has to outlive
    // its use. The three-value array does not fit four probes and is refused, leaving the earlier
    // pointer in place.
    probes.SetRealtimeProbeOutput(&right);
    probes.SetRealtimeProbeOutput(&wrong);
    EXPECT_EQ(probes.GetRealtimeProbeOutput(), &right);
    SphericalHarmonicsL2 sh, expected = Constant(2.0f);
    // The expected value is probe 1's baked constant, 2, plus the realtime value weighted by 0.5.
    expected.AddWeightedL1(right[1].coefficients, 0.5f);
    probes.ReadProbeSH(1, 0.5f, sh);
    EXPECT_FLOAT_EQ(sh.sh[0], expected.sh[0]);
    EXPECT_GT(sh.sh[0], 2.0f);
    probes.SetRealtimeProbeOutput(nullptr);
    EXPECT_EQ(probes.GetRealtimeProbeOutput(), nullptr);
    probes.ReadProbeSH(1, 0.5f, sh);
    // With the realtime output gone the result is exactly the baked 2, even though 0.5 is still
    // passed: the factor scales the realtime part and not the baked one.
    EXPECT_FLOAT_EQ(sh.sh[0], 2.0f);
}

TEST(LightProbes, ProbeSetTableSortsByTheLowWordFirstLittleEndian)
{
    LightProbes probes(kMemBaseObject, 0);
    LightProbeData data;
    // Eight probes leave room for the four one-probe sets at offsets 0 to 3.
    data.positions.resize_initialized(8);
    // Byte 7 outweighs byte 0; bytes 8-15 only break ties.
    Hash128 highByte7, lowByte0, tieHigh, tieLow;
    // As a little-endian word, byte 7 set to 1 is 2^56, while byte 0 set to 0xFF is just 255. A
    // plain byte-by-byte comparison from byte 0 would order these two the other way round.
    highByte7.bytes()[7] = 1;
    lowByte0.bytes()[0] = 0xFF;
    tieLow.bytes()[7] = 1;
    tieLow.bytes()[8] = 1;
    tieHigh.bytes()[7] = 1;
    tieHigh.bytes()[15] = 1;
    // Each offset equals the order of insertion, so a lookup result tells which entry was found.
    // Sorted by hash the offsets run 2, 0, 3, 1.
    data.probeSets.push_back({highByte7, 0, 1});
    data.probeSets.push_back({tieHigh, 1, 1});
    data.probeSets.push_back({lowByte0, 2, 1});
    data.probeSets.push_back({tieLow, 3, 1});
    probes.SetData(std::move(data), dynamic_array<SphericalHarmonicsL2>());
    EXPECT_EQ(probes.ProbeSetOffsetByHash(lowByte0), -1); // not sorted yet
    probes.SortProbeSetTable();
    EXPECT_TRUE(lowByte0 < highByte7);
    EXPECT_TRUE(highByte7 < tieLow);
    EXPECT_TRUE(tieLow < tieHigh);
    EXPECT_EQ(probes.ProbeSetOffsetByHash(highByte7), 0);
    EXPECT_EQ(probes.ProbeSetOffsetByHash(tieHigh), 1);
    EXPECT_EQ(probes.ProbeSetOffsetByHash(lowByte0), 2);
    EXPECT_EQ(probes.ProbeSetOffsetByHash(tieLow), 3);
    // A miss between, before and after the entries is "not found", never a neighbour's offset.
    Hash128 between = highByte7;
    // The second word becomes 256, which lies between the 1 of tieLow and the 2^56 of tieHigh with
    // the same first word.
    between.bytes()[9] = 1;
    for (const Hash128& miss : {HashOf(0, 0), between, HashOf(UINT64_MAX, UINT64_MAX)})
        EXPECT_EQ(probes.ProbeSetOffsetByHash(miss), -1);
}

TEST(LightProbes, NonTetrahedralizedSetsAreFoundByBinarySearch)
{
    LightProbes probes(kMemBaseObject, 0);
    SmallAsset(probes);
    EXPECT_EQ(probes.NonTetrahedralizedProbeSetByHash(HashOf(1, 0)), std::make_pair(2, 2));
    // Hash 2 is in the probe set table but not in this map, so it counts as not found here,
    // reported as offset -1 and size 0.
    EXPECT_EQ(probes.NonTetrahedralizedProbeSetByHash(HashOf(2, 0)), std::make_pair(-1, 0));

    // Keys out of order: the search cannot find the misplaced one.
    LightProbeData data = probes.GetData();
    // A lower-bound search for 1 steps left from the middle, ends on key 5 and reports a miss. For
    // 9 it steps right and finds the last entry, whose index 0 gives offset 0 and size 2. The
    // set's own hash, 2, plays no part in the result.
    data.nonTetrahedralizedProbeSetIndexMap = {{HashOf(5, 0), 0}, {HashOf(1, 0), 1}, {HashOf(9, 0), 0}};
    probes.SetData(std::move(data), dynamic_array<SphericalHarmonicsL2>());
    EXPECT_EQ(probes.NonTetrahedralizedProbeSetByHash(HashOf(1, 0)), std::make_pair(-1, 0));
    EXPECT_EQ(probes.NonTetrahedralizedProbeSetByHash(HashOf(9, 0)), std::make_pair(0, 2));
}

int g_ColorSpace = 0;
// A negative value makes the hook report failure, which lets the test cover the case where no
// colour space setting is available.
bool SettingsColorSpace(int& colorSpace)
{
    colorSpace = g_ColorSpace;
    return g_ColorSpace >= 0;
}

TEST(LightProbes, RendererReadsConvertInGammaSpaceOnly)
{
    LightProbes probes(kMemBaseObject, 0);
    SmallAsset(probes);
    probes.GetBakedCoefficients()[0].GetCoefficient(1, 1) = 0.3f; // some direction for the curve to bend
    // Both references are taken before the hooks are installed: one converted by hand, the other
    // read through the plain path.
    SphericalHarmonicsL2 plain, converted = probes.GetBakedCoefficients()[0];
    converted.ApproximateLinearToGamma();
    probes.ReadProbeSH(0, 1.0f, plain);

    ActiveColorSpaceHooks hooks;
    hooks.getPlayerSettingsColorSpace = SettingsColorSpace;
    hooks.deviceSupportsSRGB = [] { return true; };
    SetActiveColorSpaceHooks(hooks);
    for (int space : {0, 1, -1})
    {
        g_ColorSpace = space;
        SphericalHarmonicsL2 sh;
        probes.ReadProbeSHForRenderer(0, 1.0f, sh);
        // Only space 0 converts. Space 1 and the failing hook both have to give the unconverted
        // coefficients.
        const SphericalHarmonicsL2& expected = space == 0 ? converted : plain;
        for (int i = 0; i < 27; ++i)
            EXPECT_FLOAT_EQ(sh.sh[i], expected.sh[i]) << space << " " << i;
    }
    // The hooks are global, so they are reset to keep this test's colour space from reaching later
    // ones.
    SetActiveColorSpaceHooks(ActiveColorSpaceHooks());
    // Makes sure the conversion changes something; if it did not, the loop above would pass
    // whether or not it was applied.
    EXPECT_NE(converted.sh[0], plain.sh[0]);
}

// Damaged assets as a load sees them: indices that would read outside the
// asset are refused whole, with an error, in 64-bit arithmetic.
TEST(LightProbes, LoadRefusesIndicesOutsideTheAsset)
{
    struct Case
    {
        const char* what;
        void (*damage)(LightProbeData&);
        // Cells and probe sets are refused separately: damage to one group empties that group and
        // leaves the other loaded.
        bool keepsCells, keepsSets;
    };
    // The sound asset has one cell, four positions and two probe sets, so 1, 4 and 2 are the first
    // indices out of range for each. The oversized set covers 2 + 3 = 5 probes out of 4.
    const Case cases[] = {
        {"sound", [](LightProbeData&) {}, true, true},
        {"neighbour past the cells", [](LightProbeData& d) { d.tetrahedralization.tetrahedra[0].neighbors[2] = 1; },
         false, true},
        {"negative neighbour", [](LightProbeData& d) { d.tetrahedralization.tetrahedra[0].neighbors[0] = -1; },
         false, true},
        {"probe past the positions", [](LightProbeData& d) { d.tetrahedralization.tetrahedra[0].indices[1] = 4; },
         false, true},
        {"outer cell without hull rays",
         [](LightProbeData& d) {
             // A negative fourth index makes this an outer cell, and outer cells need the hull
             // rays that the next line removes.
             d.tetrahedralization.tetrahedra[0].indices[3] = -1;
             d.tetrahedralization.hullRays.clear();
         },
         false, true},
        {"probe set past the probes", [](LightProbeData& d) { d.probeSets[1].size = 3; }, true, false},
        {"probe set whose end overflows 32 bits",
         [](LightProbeData& d) {
             // The end is 4294967294. In 32 bits the sum would wrap to -2 and pass a check against
             // the probe count of 4.
             d.probeSets[1].offset = INT_MAX;
             d.probeSets[1].size = INT_MAX;
         },
         true, false},
        {"map naming a missing set", [](LightProbeData& d) { d.nonTetrahedralizedProbeSetIndexMap[0].second = 2; },
         true, false},
    };
    for (const Case& c : cases)
    {
        LightProbes source(kMemBaseObject, 0);
        SmallAsset(source);
        LightProbeData data = source.GetData();
        c.damage(data);
        // Through the stream, as a file load.
        LightProbes written(kMemBaseObject, 0);
        // Writing through the references rather than SetData puts the damaged data into the stream
        // as it is, so it is the load that has to catch it.
        written.GetData() = data;
        written.GetBakedCoefficients() = source.GetBakedCoefficients();
        // Capturing starts before the load so that the error it logs ends up in the text searched
        // below.
        ConsoleCapture console;
        LightProbes loaded(kMemBaseObject, 0);
        ReadStream(WriteStream(written), loaded);
        EXPECT_EQ(!loaded.GetData().tetrahedralization.tetrahedra.empty(), c.keepsCells) << c.what;
        EXPECT_EQ(!loaded.GetData().probeSets.empty(), c.keepsSets) << c.what;
        const bool logged = console.Text().find("outside the asset") != std::string::npos;
        // The error must appear exactly when a group was dropped; the sound asset has to load
        // silently.
        EXPECT_EQ(logged, !(c.keepsCells && c.keepsSets)) << c.what << ": " << console.Text();
        // What is left never reads outside: lookups stay in range.
        int cell = 0;
        ProbeCellWeights weights;
        SphericalHarmonicsL2 sh;
        loaded.InterpolateAt(Vector3f(0.2f, 0.2f, 0.2f), cell, 1.0f, weights, sh);
        loaded.SortProbeSetTable();
        // The lookup runs after the sort on purpose. The map still names entry 1 by its stored
        // place, so sorting must not disturb what that index means: an in-place sort would move
        // hash 1 to entry 0 and give offset 0 here.
        EXPECT_EQ(loaded.NonTetrahedralizedProbeSetByHash(HashOf(1, 0)).first, c.keepsSets ? 2 : -1) << c.what;
    }
}

// --- Interpolation -------------------------------------------------------

class ProbeInterpolation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 3 x 3 x 3 probes one unit apart; each probe's red constant is its x.
        LightProbeData data = MakeProbeGrid(3, 3, 3, 1.0f);
        dynamic_array<SphericalHarmonicsL2> baked;
        // The constants are taken from the positions before SetData moves them away.
        for (const Vector3f& p : data.positions)
            baked.push_back(Constant(p.x));
        ASSERT_TRUE(probes.SetData(std::move(data), std::move(baked)));
    }
    const dynamic_array<Tetrahedron>& Cells() const { return probes.GetData().tetrahedralization.tetrahedra; }
    // Gives -1 when no cell is outer, so a caller that uses the result as an index depends on the
    // grid having a hull.
    int FirstOuterCell() const
    {
        for (int i = 0; i < int(Cells().size()); ++i)
            if (Cells()[i].IsOuter())
                return i;
        return -1;
    }

    LightProbes probes{kMemBaseObject, 0};
};

TEST_F(ProbeInterpolation, InsideTheHullTheProbesBlendExactly)
{
    // Declared outside the loop so that the first search starts without a cached cell and each
    // later one starts from the cell found before it.
    int cell = -1;
    for (const Vector3f& p : {Vector3f(0.3f, 0.4f, 0.5f), Vector3f(1.7f, 0.2f, 1.9f), Vector3f(1.0f, 1.0f, 1.0f)})
    {
        ProbeCellWeights weights;
        SphericalHarmonicsL2 sh;
        probes.InterpolateAt(p, cell, 1.0f, weights, sh);
        ASSERT_GE(cell, 0);
        EXPECT_FALSE(Cells()[cell].IsOuter());
        // The point (1, 1, 1) lies on a probe, where some weights are zero in theory; the
        // tolerance allows for rounding just below zero.
        for (float w : weights.weights)
            EXPECT_GE(w, -1e-6f);
        EXPECT_NEAR(sh.sh[0], p.x, 1e-5f); // linear values interpolate exactly
    }
}

TEST_F(ProbeInterpolation, EdgeCases)
{
    // A point on the face two cells share is accepted in the cell it starts in.
    {
        const Tetrahedron& first = Cells()[0];
        const auto& positions = probes.GetData().positions;
        // The mean of three corners has weights 1/3, 1/3, 1/3 and 0. Rounding may push the last
        // one slightly negative, and the walk must still accept the cell instead of stepping to
        // its neighbour.
        const Vector3f onFace =
            (positions[first.indices[0]] + positions[first.indices[1]] + positions[first.indices[2]]) / 3.0f;
        int cell = 0;
        ProbeCellWeights weights;
        FindProbeCell(probes.GetData().tetrahedralization, positions, onFace, cell, weights);
        EXPECT_EQ(cell, 0);
        EXPECT_EQ(weights.steps, 0);
        EXPECT_NEAR(weights.weights[3], 0.0f, 1e-6f);
        EXPECT_GT(weights.weights[0], 0.0f);
    }
    // Far outside: an outer cell, three weights summing to 1, a fourth of 0, t >= 0.
    for (const Vector3f& far : {Vector3f(40.0f, 0.7f, 1.2f), Vector3f(-30.0f, -25.0f, 1.0f), Vector3f(1, 1, 60)})
    {
        int cell = 0;
        ProbeCellWeights weights;
        SphericalHarmonicsL2 sh;
        probes.InterpolateAt(far, cell, 1.0f, weights, sh);
        ASSERT_TRUE(cell >= 0 && cell < int(Cells().size()));
        EXPECT_TRUE(Cells()[cell].IsOuter());
        EXPECT_NEAR(weights.weights[0] + weights.weights[1] + weights.weights[2], 1.0f, 1e-4f);
        EXPECT_EQ(weights.weights[3], 0.0f);
        EXPECT_GE(weights.hullParameter, 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(weights.weights[k], -1e-4f);
    }
    // Just inside, starting from an outer cell: (0, 0, 0, -1) there, then the
    // inner cell behind the hull triangle.
    {
        const int outer = FirstOuterCell();
        const Tetrahedron& cell = Cells()[outer];
        const auto& positions = probes.GetData().positions;
        // Only the first three indices of an outer cell name probes; the fourth is a negative
        // marker and must not be used to read positions.
        const Vector3f A = positions[cell.indices[0]], B = positions[cell.indices[1]], C = positions[cell.indices[2]];
        // Hull triangles are wound so that this cross product points into the grid. The 0.01 step
        // is small enough to land in the cell directly behind the triangle.
        const Vector3f inward = Normalize(Cross(B - A, C - A));
        const Vector3f justInside = (A + B + C) / 3.0f + inward * 0.01f;
        ProbeCellWeights first;
        // Evaluates this one cell without walking, which shows the weights the walk then acts on:
        // the -1 in slot 3 is the smallest, so it moves to neighbors[3].
        ComputeCellWeights(probes.GetData().tetrahedralization, positions, justInside, outer, first);
        EXPECT_EQ(first.weights[0], 0.0f);
        EXPECT_EQ(first.weights[3], -1.0f);
        EXPECT_LT(first.hullParameter, 0.0f);
        int found = outer;
        ProbeCellWeights weights;
        FindProbeCell(probes.GetData().tetrahedralization, positions, justInside, found, weights);
        EXPECT_EQ(found, cell.neighbors[3]);
        EXPECT_EQ(weights.steps, 1);
    }
    // A stale cached index starts the walk at cell 0.
    {
        int stale = 1000, fresh = 0;
        ProbeCellWeights fromStale, fromZero;
        const Vector3f p(1.2f, 1.4f, 0.6f);
        FindProbeCell(probes.GetData().tetrahedralization, probes.GetData().positions, p, stale, fromStale);
        FindProbeCell(probes.GetData().tetrahedralization, probes.GetData().positions, p, fresh, fromZero);
        EXPECT_EQ(stale, fresh);
        // Equal step counts show that falling back to cell 0 is not itself counted as a step.
        EXPECT_EQ(fromStale.steps, fromZero.steps);
    }
}

// A walk that runs out of steps ends on a cell with that cell's own weights.
TEST(ProbeWalk, AWalkOutOfStepsEndsWithTheWeightsOfItsLastCell)
{
    // Three cells whose smallest weight is always weight 0, leading round
    // 0 -> 1 -> 2 -> 0; cell i has weight 0 = -(i + 1) at (1, 0, 0).
    ProbeSetTetrahedralization cells;
    for (int i = 0; i < 3; ++i)
    {
        Tetrahedron cell;
        // Weight 0 is the negative one, so the walk leaves through neighbour 0, and the ring never
        // offers a cell that contains the point.
        cell.neighbors[0] = (i + 1) % 3;
        cell.matrix.Get(0, 0) = -float(i + 1);
        cells.tetrahedra.push_back(cell);
    }
    dynamic_array<Vector3f> positions;
    positions.push_back(Vector3f(0, 0, 0));
    int cell = 0;
    ProbeCellWeights weights;
    FindProbeCell(cells, positions, Vector3f(1, 0, 0), cell, weights);
    // The limit here equals the number of cells. Weight 0 runs -1, -2, -3 and the third step
    // returns to cell 0, whose weights must then be computed again: keeping those of cell 2 would
    // leave -3 and 4 instead of -1 and 2, where 2 is 1 - (-1).
    EXPECT_EQ(weights.steps, 3);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(weights.weights[0], -1.0f);
    EXPECT_EQ(weights.weights[3], 2.0f);
}

TEST(ProbeOuterCells, QuadraticWithoutTermsUsesTheHullTriangle)
{
    // a = b = 0 (rows 0 and 1 zero): t = 0, the triangle's own barycentric weights.
    Tetrahedron cell;
    cell.indices[0] = 0, cell.indices[1] = 1, cell.indices[2] = 2, cell.indices[3] = -2;
    // Leaves a constant term with nothing to balance it, so the equation has no root, and dividing
    // by the zero linear term has to be avoided.
    cell.matrix.Get(2, 3) = 7.0f;
    const Vector3f corners[3] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)}; // normal +z
    const Vector3f rays[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    ProbeCellWeights weights;
    ComputeOuterCellWeights(corners, rays, Vector3f(0.25f, 0.5f, 3.0f), cell, weights);
    EXPECT_EQ(weights.hullParameter, 0.0f);
    // The height of 3 drops out. Across the triangle, y = 0.5 is the weight of corner 1, x = 0.25
    // that of corner 2, and corner 0 gets the remaining 0.25.
    EXPECT_FLOAT_EQ(weights.weights[0], 0.25f);
    EXPECT_FLOAT_EQ(weights.weights[1], 0.5f);
    EXPECT_FLOAT_EQ(weights.weights[2], 0.25f);
    EXPECT_EQ(weights.weights[3], 0.0f);

    // The same triangle with parallel rays made by the baker: t is the height.
    dynamic_array<Vector3f> positions, rayArray;
    for (int k = 0; k < 3; ++k)
    {
        positions.push_back(corners[k]);
        rayArray.push_back(rays[k]);
    }
    const Tetrahedron baked = MakeOuterCell(positions, rayArray, 0, 1, 2);
    EXPECT_EQ(baked.indices[3], -2); // parallel rays: no cubic term
    ComputeOuterCellWeights(corners, rays, Vector3f(0.25f, 0.5f, 3.0f), baked, weights);
    // The rays have unit length along z, so the triangle reaches the point after moving 3 along
    // them. Its corners move in parallel, so the weights stay the same as at the base.
    EXPECT_NEAR(weights.hullParameter, 3.0f, 1e-5f);
    EXPECT_NEAR(weights.weights[1], 0.5f, 1e-5f);
}

TEST(ProbeInterpolationEmpty, NoCellsGiveNoLightAndNoCell)
{
    LightProbes probes(kMemBaseObject, 0);
    LightProbeData data;
    data.positions.push_back(Vector3f(0, 0, 0));
    dynamic_array<SphericalHarmonicsL2> baked;
    baked.push_back(Constant(1.0f));
    probes.SetData(std::move(data), std::move(baked));
    // The cell, the weights and the harmonics start with leftover values, so the checks below show
    // that each is reset. The query sits exactly on a lit probe, yet without cells its light is
    // not used.
    int cell = 5;
    ProbeCellWeights weights;
    weights.weights[0] = 3.0f;
    SphericalHarmonicsL2 sh = Constant(9.0f);
    probes.InterpolateAt(Vector3f(0, 0, 0), cell, 1.0f, weights, sh);
    EXPECT_EQ(cell, -1);
    EXPECT_EQ(weights.weights[0], 0.0f);
    EXPECT_EQ(sh.sh[0], 0.0f);
}
} // namespace
