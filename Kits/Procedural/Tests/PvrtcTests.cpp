// PVRTC 4 bpp outputs decode close to the RGBA8 output of the same graph.
// The decoder below is the standard PVRTC 4 bpp one (block colours
// bilinearly interpolated between block centres, blocks in Morton order),
// written apart from the kit's encoder.
//
// Tolerances (per channel, 0-255), for 32 x 32 outputs:
// - a flat colour, at every level down to 8 x 8: within 5 when opaque
//   (5 bits per channel), within 17 when translucent (3-bit alpha);
// - level 0 of a smooth image: within 10 of the RGBA8 output, everywhere
//   for an image that tiles (2-cell noise, mean under 3), at least two
//   pixels away from the edges for one that does not (a gradient: the
//   decoder's interpolation wraps around the edges and mixes in the far
//   side, as every PVRTC image does).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Kits/Procedural/Tests/KitSession.h"

namespace ProceduralPvrtcTest
{
using namespace ProceduralKitTest;

int Widen(int value, int bits)
{
    return bits == 5 ? value : bits == 4 ? (value << 1 | value >> 3) : (value << 2 | value >> 1);
}

int Expand5(int value)
{
    return value << 3 | value >> 2;
}

// Colour A (low half-word of the colour data) or B, as 8-bit RGBA.
std::array<int, 4> UnpackColour(uint32_t bits, bool isA)
{
    if (bits & 0x8000)
    {
        const int b = isA ? Widen((bits >> 1) & 0xF, 4) : int(bits & 0x1F);
        return {Expand5((bits >> 10) & 0x1F), Expand5((bits >> 5) & 0x1F), Expand5(b), 255};
    }
    const int b = isA ? Widen((bits >> 1) & 0x7, 3) : Widen(bits & 0xF, 4);
    return {Expand5(Widen((bits >> 8) & 0xF, 4)), Expand5(Widen((bits >> 4) & 0xF, 4)), Expand5(b),
            int((bits >> 12) & 7) * 2 * 17};
}

size_t Morton(int bx, int by, int blocksX, int blocksY)
{
    int minLog = 0;
    while ((1 << (minLog + 1)) <= std::min(blocksX, blocksY))
        ++minLog;
    size_t index = 0;
    for (int i = 0; i < minLog; ++i)
        index |= size_t((by >> i) & 1) << (2 * i) | size_t((bx >> i) & 1) << (2 * i + 1);
    return index + (size_t(blocksX > blocksY ? bx : by) >> minLog << (2 * minLog));
}

std::vector<uint8_t> DecodePvrtc4(const uint8_t* words, int width, int height)
{
    const int blocksX = std::max(width, 8) / 4, blocksY = std::max(height, 8) / 4;
    auto word = [&](int bx, int by) {
        uint64_t w;
        std::memcpy(&w, words + Morton((bx + blocksX) % blocksX, (by + blocksY) % blocksY, blocksX, blocksY) * 8, 8);
        return w;
    };
    std::vector<uint8_t> out(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int px = x - 2, py = y - 2;
            const int bx = px >= 0 ? px / 4 : -1, by = py >= 0 ? py / 4 : -1;
            const float fx = (px - bx * 4) / 4.0f, fy = (py - by * 4) / 4.0f;
            std::array<float, 4> a{}, b{};
            const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            for (int corner = 0; corner < 4; ++corner)
            {
                const uint32_t colour = uint32_t(word(bx + corner % 2, by + corner / 2) >> 32);
                const std::array<int, 4> ca = UnpackColour(colour & 0xFFFE, true), cb = UnpackColour(colour >> 16, false);
                for (int c = 0; c < 4; ++c)
                {
                    a[c] += ca[c] * weights[corner];
                    b[c] += cb[c] * weights[corner];
                }
            }
            const uint64_t own = word(x / 4, y / 4);
            const int modulation = int((own >> (2 * ((y % 4) * 4 + x % 4))) & 3);
            const bool punchThrough = (own >> 32) & 1;
            const float weight = (punchThrough ? std::array<int, 4>{0, 4, 4, 8} : std::array<int, 4>{0, 3, 5, 8})[modulation] / 8.0f;
            for (int c = 0; c < 4; ++c)
                out[(size_t(y) * width + x) * 4 + c] = uint8_t(std::lround(a[c] + (b[c] - a[c]) * weight));
            if (punchThrough && modulation == 2)
                out[(size_t(y) * width + x) * 4 + 3] = 0;
        }
    return out;
}

// Per channel, over a size x size level: the mean difference, the largest
// one, and the largest away from the edges (pixels whose interpolation
// does not wrap around).
struct Difference
{
    double mean = 0;
    int most = 0;
    int mostInside = 0;
};

Difference Compare(const std::vector<uint8_t>& a, const uint8_t* b, int size)
{
    Difference difference;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const int d = std::abs(int(a[i]) - int(b[i]));
        const int x = int(i / 4) % size, y = int(i / 4) / size;
        difference.mean += d;
        difference.most = std::max(difference.most, d);
        if (x >= 2 && x < size - 2 && y >= 2 && y < size - 2)
            difference.mostInside = std::max(difference.mostInside, d);
    }
    difference.mean /= double(a.size());
    return difference;
}

// A 32 x 32 prototype; each output is shuffled twice, to RGBA8 and PVRTC,
// full chains.
class ProceduralPvrtc : public ::testing::Test
{
protected:
    // A fresh session per graph.
    void Build(Output output)
    {
        session = std::make_unique<KitSession>();
        Prototype prototype;
        prototype.name = "Smooth";
        prototype.inputs = {MakeInput(1, Substance_IType_Integer2, "$outputsize", Value::Ints(5, 5))};
        output.uid = 10;
        prototype.outputs = {output};
        session->Push(Package{{prototype}});
        SubstanceLinkerShuffle shuffle{};
        for (int i = 0; i < 4; ++i)
            shuffle.channels[i] = {10, i, 0, 1};
        ASSERT_EQ(substanceLinkerHandleAddShuffledOutput(session->linker, &rgba, Substance_PF_RGBA, 0, 2, &shuffle), 0u);
        ASSERT_EQ(substanceLinkerHandleAddShuffledOutput(session->linker, &pvrtc, Substance_PF_PVRTC4, 0, 2, &shuffle), 0u);
        session->Open();
    }

    // The largest difference and mean difference over the levels of at
    // least 8 x 8, and per level.
    std::vector<Difference> CompareLevels()
    {
        SubstanceTexture taken;
        const std::vector<uint8_t> reference = session->Compute(rgba, (1024 + 256 + 64 + 16 + 4 + 1) * 4);
        const std::vector<uint8_t> compressed = session->Compute(pvrtc, 512 + 128 + 32 * 4, &taken);
        EXPECT_EQ(taken.mipmapCount, 0);
        std::vector<Difference> levels;
        size_t rgbaOffset = 0, pvrtcOffset = 0;
        for (int size = 32; size >= 8; size /= 2)
        {
            const std::vector<uint8_t> decoded = DecodePvrtc4(compressed.data() + pvrtcOffset, size, size);
            levels.push_back(Compare(decoded, reference.data() + rgbaOffset, size));
            rgbaOffset += size_t(size) * size * 4;
            pvrtcOffset += size_t(size) * size / 2;
        }
        return levels;
    }

    std::unique_ptr<KitSession> session;
    unsigned int rgba = 0, pvrtc = 0;
};

TEST_F(ProceduralPvrtc, FlatColoursDecodeWithinTheirQuantisationAtEveryLevel)
{
    struct Case
    {
        std::array<float, 4> colour;
        int tolerance;
    };
    for (const Case& c : {Case{{0.2f, 0.4f, 0.6f, 1}, 5}, Case{{0.9f, 0.05f, 0.5f, 1}, 5},
                          Case{{0.3f, 0.7f, 0.1f, 0.5f}, 17}})
    {
        Build(MakeOutput(0, Generator::Solid, Constant(c.colour[0], c.colour[1], c.colour[2], c.colour[3])));
        for (const Difference& level : CompareLevels())
            EXPECT_LE(level.most, c.tolerance) << "colour " << c.colour[0] << ", " << c.colour[1];
    }
}

TEST_F(ProceduralPvrtc, SmoothImagesDecodeCloseToTheRgbaOutput)
{
    // A gradient, which does not tile: close away from the edges.
    Build(MakeOutput(0, Generator::LinearGradient, Constant(1, 0, 0, 1), Constant(0, 0.5f, 1, 1), Constant(0, 0, 1, 1)));
    EXPECT_LE(CompareLevels()[0].mostInside, 10);

    // Two-cell noise, which tiles: close everywhere.
    Build(MakeOutput(0, Generator::ValueNoise, Constant(0, 0, 0, 1), Constant(1, 1, 1, 1), Constant(2)));
    const Difference level0 = CompareLevels()[0];
    EXPECT_LE(level0.most, 10);
    EXPECT_LT(level0.mean, 3.0);
}
} // namespace ProceduralPvrtcTest
