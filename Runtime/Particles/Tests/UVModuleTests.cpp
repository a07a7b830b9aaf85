// The texture-sheet module: its stored limits and the sheet frame of each
// particle.
#include <cmath>
#include <set>

#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// A frame curve rising linearly from 0 to 1 over the life.
void Rising(MinMaxCurve& curve)
{
    curve.minMaxState = kMinMaxCurve;
    const Keyframe keys[2] = {Keyframe(0.0f, 0.0f, 1.0f, 1.0f), Keyframe(1.0f, 1.0f, 1.0f, 1.0f)};
    curve.maxCurve.Assign(keys, keys + 2);
    curve.SetScalar(1.0f);
}

// `count` particles with seeds 1.. and the given age.
void Particles(ParticleBuffer& buffer, size_t count, float agePercent)
{
    buffer.SetSize(count);
    for (size_t i = 0; i < count; ++i)
    {
        buffer.randomSeed[i] = uint32_t(i * 7919u + 1u);
        buffer.agePercent[i] = agePercent;
    }
}

float Frame(const UVModule& uv, float agePercent, uint32_t seed = 1)
{
    ParticleBuffer buffer;
    Particles(buffer, 1, agePercent);
    buffer.randomSeed[0] = seed;
    float frame = -1.0f;
    uv.Evaluate(buffer, &frame, 0, 1);
    return frame;
}

TEST(UVModuleTest, StoredValuesAreBroughtIntoRange)
{
    struct Case
    {
        int tilesX, tilesY, rowIndex;
        float cycles;
        int wantX, wantY, wantRow;
        float wantCycles;
    };
    const Case cases[] = {
        {0, -3, 0, 1.0f, 1, 1, 0, 1.0f},
        {2, 3, 5, 2.7f, 2, 3, 2, 2.0f},
        {2, 3, -1, 0.5f, 2, 3, 0, 1.0f},
        // A sheet of more than 65,536 tiles gives way in its rows.
        {1000, 1000, 999, 1.0f, 1000, 65, 64, 1.0f},
        {100000, 4, 0, 1.0f, 65536, 1, 0, 1.0f},
    };
    for (const Case& c : cases)
    {
        UVModule uv;
        uv.tilesX = c.tilesX;
        uv.tilesY = c.tilesY;
        uv.rowIndex = c.rowIndex;
        uv.cycles = c.cycles;
        uv.CheckConsistency();
        EXPECT_EQ(uv.tilesX, c.wantX) << c.tilesX << " x " << c.tilesY;
        EXPECT_EQ(uv.tilesY, c.wantY) << c.tilesX << " x " << c.tilesY;
        EXPECT_EQ(uv.rowIndex, c.wantRow) << c.tilesX << " x " << c.tilesY;
        EXPECT_EQ(uv.cycles, c.wantCycles) << c.cycles;
    }
}

TEST(UVModuleTest, TheWholeSheetRunsOncePerCycleAndTheCycleEndShowsFrameZero)
{
    UVModule uv;
    Rising(uv.frameOverTime);
    uv.cycles = 2.0f;
    const std::pair<float, float> rows[] = {{0.0f, 0.0f}, {25.0f, 0.5f}, {50.0f, 0.0f}, {75.0f, 0.5f}, {100.0f, 0.0f}};
    for (auto [age, frame] : rows)
        EXPECT_NEAR(Frame(uv, age), frame, 1e-5f) << "age " << age;
    EXPECT_NEAR(Frame(uv, 49.0f), 0.98f, 1e-4f);
}

TEST(UVModuleTest, ASingleRowStaysWithinItsRow)
{
    UVModule uv;
    Rising(uv.frameOverTime);
    uv.animationType = 1;
    uv.tilesX = 3;
    uv.tilesY = 4;
    uv.rowIndex = 1;
    uv.randomRow = false;
    for (float age = 0.0f; age <= 100.0f; age += 0.5f)
    {
        const float frame = Frame(uv, age);
        EXPECT_GE(frame, 0.25f) << age;
        EXPECT_LT(frame, 0.5f) << age;
    }
    EXPECT_LT(Frame(uv, 99.99999f), 0.5f) << "the row's end is not the next row";
}

TEST(UVModuleTest, ARandomRowIsKeptForTheParticlesLife)
{
    UVModule uv;
    Rising(uv.frameOverTime);
    uv.animationType = 1;
    uv.tilesY = 5;
    std::set<int> rowsSeen;
    for (uint32_t seed = 1; seed < 200; ++seed)
    {
        const int row = int(Frame(uv, 0.0f, seed) * 5.0f);
        for (float age : {10.0f, 40.0f, 70.0f, 99.0f})
            ASSERT_EQ(int(Frame(uv, age, seed) * 5.0f), row) << "seed " << seed << " age " << age;
        rowsSeen.insert(row);
    }
    EXPECT_EQ(rowsSeen.size(), 5u);
}

// The row start is exact for every row of sheets up to 64 rows: at its start
// the renderer's frame index (frames x sheet frame, truncated) is the row's
// first tile, never the last tile of the row below.
TEST(UVModuleTest, EveryRowStartIsExact)
{
    for (int tilesY = 1; tilesY <= 64; ++tilesY)
        for (int tilesX : {1, 3, 4, 7})
        {
            UVModule uv;
            uv.frameOverTime.SetScalar(0.0f);
            uv.animationType = 1;
            uv.randomRow = false;
            uv.tilesX = tilesX;
            uv.tilesY = tilesY;
            for (int row = 0; row < tilesY; ++row)
            {
                uv.rowIndex = row;
                const int frame = int(float(tilesX * tilesY) * Frame(uv, 0.0f));
                ASSERT_EQ(frame, row * tilesX) << tilesX << " x " << tilesY << " row " << row;
            }
        }
}

TEST(UVModuleTest, TheFactorOneStillPicksTheLastRow)
{
    UVModule uv;
    uv.animationType = 1;
    uv.tilesY = 4;
    // The seed whose row factor is exactly 1 (all 23 low bits of the draw set).
    uint32_t seed = 0;
    for (uint32_t s = 1; s != 0 && seed == 0; ++s)
        if ((ParticleRandomDraw(s, 0xAF502044u) & 0x7FFFFFu) == 0x7FFFFFu)
            seed = s;
    ASSERT_NE(seed, 0u);
    EXPECT_EQ(ParticleRandomValue(seed, 0xAF502044u), 1.0f);
    const float frame = Frame(uv, 0.0f, seed);
    EXPECT_GE(frame, 0.75f);
    EXPECT_LT(frame, 1.0f);
}
} // namespace
