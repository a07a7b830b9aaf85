// Every generator's pixels, computed through the linker and the engine,
// equal its formula for the inputs given (formulas written out here again,
// independently of the kit's code).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "Kits/Procedural/Tests/KitSession.h"

namespace ProceduralGeneratorTest
{
using namespace ProceduralKitTest;

using Colour = std::array<float, 4>;
using Pixel = std::array<uint8_t, 4>;

// An 8 x 4 prototype with one output per generator.
constexpr int kWidth = 8, kHeight = 4;
constexpr uint32_t kSize = 1, kSeed = 2, kTime = 3, kTint = 4, kCells = 5, kImage = 6;
constexpr uint32_t kSolid = 10, kGradient = 11, kChecker = 12, kNoise = 13, kImageOut = 14;
// Used both as the tint's default and in the expected formulas, so the two cannot drift apart.
const Colour kTintValue = {0.2f, 0.4f, 0.6f, 1.0f};

Package Generators()
{
    Prototype prototype;
    prototype.name = "Generators";
    // Size 3, 2 means 2^3 x 2^2 pixels, which must agree with kWidth and kHeight.
    prototype.inputs = {MakeInput(kSize, Substance_IType_Integer2, "$outputsize", Value::Ints(3, 2)),
                        MakeInput(kSeed, Substance_IType_Integer, "$randomseed", Value::Ints(1234)),
                        MakeInput(kTime, Substance_IType_Float, "$time", Value::Floats(0.75f)),
                        MakeInput(kTint, Substance_IType_Float4, "tint",
                                  Value::Floats(kTintValue[0], kTintValue[1], kTintValue[2], kTintValue[3])),
                        MakeInput(kCells, Substance_IType_Integer2, "cells", Value::Ints(3, 2)),
                        MakeInput(kImage, Substance_IType_Image, "picture")};
    // The constants here are repeated by hand in the tests' formulas: the gradient's colours and
    // end points, the noise's colours, its 4 cells and its speed of 0.5. Change both together.
    prototype.outputs = {
        MakeOutput(kSolid, Generator::Solid, Bound(kTint)),
        MakeOutput(kGradient, Generator::LinearGradient, Constant(1, 0, 0, 1), Constant(0, 0, 1, 0.5f),
                   Constant(0.1f, 0.2f, 0.9f, 0.7f)),
        MakeOutput(kChecker, Generator::Checker, Bound(kTint), Constant(1, 1, 1, 1), Bound(kCells)),
        MakeOutput(kNoise, Generator::ValueNoise, Constant(0, 0, 0, 1), Constant(1, 0.5f, 0.25f, 1),
                   Constant(4, 0.5f)),
        MakeOutput(kImageOut, Generator::Image, Bound(kImage)),
    };
    return Package{{prototype}};
}

// Mixes in float and converts to bytes last, so rounding happens once. With t = 0 it simply turns
// a colour into a pixel.
Pixel Blend(const Colour& from, const Colour& to, float t)
{
    Pixel pixel;
    for (int c = 0; c < 4; ++c)
        pixel[c] = ToByte(from[c] + (to[c] - from[c]) * t);
    return pixel;
}

// Calls the formula with the pixel's position and with the coordinates of its centre in 0..1:
// pixel (0, 0) gets u = 0.5 / 8 = 0.0625 and v = 0.5 / 4 = 0.125.
void ExpectPixels(const std::vector<uint8_t>& pixels, const std::function<Pixel(int, int, float, float)>& formula,
                  const char* what)
{
    // The size comes first because the loops index the vector without a check; a wrong size
    // returns before any pixel is read.
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight * 4)) << what;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const Pixel expected = formula(x, y, (x + 0.5f) / kWidth, (y + 0.5f) / kHeight);
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(pixels[(y * kWidth + x) * 4 + c], expected[c])
                    << what << " at (" << x << ", " << y << ") channel " << c;
        }
}

// The random value in [0, 1) of one lattice point, the same for the same seed and position.
float Lattice(uint32_t seed, int i, int j, int cells)
{
    // Wraps negative positions as well, since % keeps the sign: with 4 cells, -1 becomes (-1 + 4)
    // % 4 = 3, and 4 becomes 0.
    const uint32_t x = uint32_t(((i % cells) + cells) % cells), y = uint32_t(((j % cells) + cells) % cells);
    // Dropping 8 bits leaves 24, which a float holds exactly, and dividing by 2^24 keeps the
    // result below 1. The order of the nested Mix calls is part of the formula.
    return float(Mix(seed ^ Mix(x ^ Mix(y + 0x9E3779B9u))) >> 8) / 16777216.0f;
}

Pixel Noise(uint32_t seed, float time, float u, float v)
{
    const int cells = 4;
    // Time slides the pattern along x by half a cell per unit and wraps after 4 cells. At time
    // 0.75 the shift is 0.375, so the last column, at 0.9375 * 4 = 3.75, lands on 4.125 and wraps
    // to 0.125.
    const float px = std::fmod(u * cells + time * 0.5f, float(cells)), py = v * cells;
    const int ix = int(std::floor(px)), iy = int(std::floor(py));
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    const float sx = smooth(px - std::floor(px)), sy = smooth(py - std::floor(py));
    // In the last cell ix + 1 is 4, which Lattice wraps to 0, so the right edge meets the left
    // without a seam.
    const float top = Lattice(seed, ix, iy, cells) + (Lattice(seed, ix + 1, iy, cells) - Lattice(seed, ix, iy, cells)) * sx;
    const float bottom = Lattice(seed, ix, iy + 1, cells) +
                         (Lattice(seed, ix + 1, iy + 1, cells) - Lattice(seed, ix, iy + 1, cells)) * sx;
    return Blend({0, 0, 0, 1}, {1, 0.5f, 0.25f, 1}, top + (bottom - top) * sy);
}

class ProceduralGenerators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.Push(Generators());
        session.Open();
    }
    std::vector<uint8_t> Compute(uint32_t uid) { return session.Compute(uid, kWidth * kHeight * 4); }

    KitSession session;
};

TEST_F(ProceduralGenerators, SolidGradientAndCheckerFollowTheirFormulas)
{
    ExpectPixels(Compute(kSolid), [](int, int, float, float) { return Blend(kTintValue, kTintValue, 0); }, "solid");
    ExpectPixels(Compute(kGradient),
                 [](int, int, float u, float v) {
                     const float dx = 0.9f - 0.1f, dy = 0.7f - 0.2f;
                     // Projects the pixel centre onto the line between the end points, 0 at the
                     // first and 1 at the second. Pixel (0, 0) gives (-0.03 - 0.0375) / 0.89,
                     // below 0, so it is clamped to the first colour.
                     const float t = std::clamp(((u - 0.1f) * dx + (v - 0.2f) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
                     return Blend({1, 0, 0, 1}, {0, 0, 1, 0.5f}, t);
                 },
                 "gradient");
    ExpectPixels(Compute(kChecker),
                 [](int x, int y, float, float) {
                     // Integer division finds the cell: with 3 cells over 8 pixels, columns 0 to
                     // 2, 3 to 5 and 6 to 7. An odd sum of column and row takes the second colour.
                     const bool odd = (x * 3 / kWidth + y * 2 / kHeight) % 2;
                     return odd ? Blend({1, 1, 1, 1}, {1, 1, 1, 1}, 0) : Blend(kTintValue, kTintValue, 0);
                 },
                 "checker");

    // A bound input drives the parameter: a new tint recolours the solid.
    const float red[4] = {1, 0, 0, 0.5f};
    ASSERT_EQ(substanceHandleSetInput(session.handle, 0, session.InputIndex(kTint), Substance_IType_Float4, red,
                                      nullptr),
              0u);
    ExpectPixels(Compute(kSolid), [](int, int, float, float) { return Pixel{255, 0, 0, 128}; }, "new tint");

    // Values outside 0..1 clamp; NaN counts as 0.
    const float wild[4] = {std::nanf(""), INFINITY, -INFINITY, 2};
    // One value per case: NaN gives 0, infinity 255, minus infinity 0, and 2 gives 255. The
    // expected bytes are written out, so this does not lean on ToByte.
    ASSERT_EQ(substanceHandleSetInput(session.handle, 0, session.InputIndex(kTint), Substance_IType_Float4, wild,
                                      nullptr),
              0u);
    ExpectPixels(Compute(kSolid), [](int, int, float, float) { return Pixel{0, 255, 0, 255}; }, "wild tint");
}

// The noise output's own parameters are all constants, so seed and time reach it through the
// $randomseed and $time inputs without being bound. 1234 and 0.75 are the defaults of those
// inputs.
TEST_F(ProceduralGenerators, NoiseFollowsItsSeedAndTime)
{
    const std::vector<uint8_t> first = Compute(kNoise);
    ExpectPixels(first, [](int, int, float u, float v) { return Noise(1234, 0.75f, u, v); }, "noise");

    const int seed = 99;
    // Shifts by 1.625 cells, far enough for the right part of the image to wrap round.
    const float time = 3.25f;
    ASSERT_EQ(substanceHandleSetInput(session.handle, 0, session.InputIndex(kSeed), Substance_IType_Integer, &seed,
                                      nullptr),
              0u);
    ASSERT_EQ(substanceHandleSetInput(session.handle, 0, session.InputIndex(kTime), Substance_IType_Float, &time,
                                      nullptr),
              0u);
    const std::vector<uint8_t> second = Compute(kNoise);
    EXPECT_NE(first, second);
    ExpectPixels(second, [](int, int, float u, float v) { return Noise(99, 3.25f, u, v); }, "reseeded noise");
}

TEST_F(ProceduralGenerators, ImagesAreResampledFromEveryInputLayout)
{
    // A 3 x 2 source; each case stores its 8-bit RGBA pixels in one layout.
    const Pixel source[6] = {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120},
                             {130, 140, 150, 160}, {170, 180, 190, 200}, {210, 220, 230, 240}};
    struct Case
    {
        uint8_t format;
        int channels;
        bool wide;
    };
    for (const Case& c : {Case{Substance_PF_RGBA, 4, false}, Case{Substance_PF_RGB, 3, false}, Case{Substance_PF_L, 1, false},
                          Case{Substance_PF_RGBA | Substance_PF_16b, 4, true},
                          Case{Substance_PF_RGB | Substance_PF_16b, 3, true},
                          Case{Substance_PF_L | Substance_PF_16b, 1, true}})
    {
        std::vector<uint8_t> stored;
        for (const Pixel& pixel : source)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                // 16-bit channels are stored low byte first, so 10 becomes 0x0A5A. Only the high
                // byte may show up in the 8-bit output.
                if (c.wide)
                    stored.push_back(0x5A); // low byte, dropped
                stored.push_back(pixel[ch]);
            }
        const SubstanceTextureInput image{stored.data(), 3, 2, c.format, 0, 1, 0};
        ASSERT_EQ(substanceHandleSetInput(session.handle, 0, session.InputIndex(kImage), Substance_IType_Image, &image,
                                          nullptr),
                  0u);
        ExpectPixels(Compute(kImageOut),
                     [&](int x, int y, float, float) {
                         // Takes the source pixel under each output pixel's centre, in whole
                         // numbers. Columns 0 to 2 read source column 0, 3 and 4 read 1, and 5 to
                         // 7 read 2; for x = 3, 7 * 3 / 16 = 1. Each source row covers two output
                         // rows.
                         const Pixel& s = source[((2 * y + 1) * 2 / (2 * kHeight)) * 3 + (2 * x + 1) * 3 / (2 * kWidth)];
                         if (c.channels == 1)
                             return Pixel{s[0], s[0], s[0], 255};
                         // RGB images have no alpha, so they come out opaque.
                         return Pixel{s[0], s[1], s[2], c.channels == 4 ? s[3] : uint8_t(255)};
                     },
                     "image");
    }
}

// No test step sets the picture here. Alpha is 0 too, unlike the 255 given to an image that merely
// lacks an alpha channel.
TEST_F(ProceduralGenerators, AnImageInputWithoutPixelsIsTransparentBlack)
{
    ExpectPixels(Compute(kImageOut), [](int, int, float, float) { return Pixel{0, 0, 0, 0}; }, "no image");
}
} // namespace ProceduralGeneratorTest
