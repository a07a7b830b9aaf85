// Scaling in fixed point: nearest and bilinear positions, the working
// layout of mixed pairs, the float path's refusals, and sub-rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Image/Tests/BlitterTestImage.h"
#include "Runtime/Image/PixelBlitter.h"


// A destination pixel takes the source column under its centre. From 4 columns to 2 the step is 2,
// so the centres fall at 0.5 * 2 = 1 and 1.5 * 2 = 3 and pick 11 and 13; sampling each span's left
// edge would give 10 and 12.
TEST(PixelBlitter, NearestTakesTheMiddleOfEachSpan)
{
    std::vector<uint8_t> source = {10, 11, 12, 13}, out(2, 0);
    BlitPixels(View(out, 2, 1, kLayoutA8), View(source, 4, 1, kLayoutA8), kBlitNearest);
    EXPECT_EQ(out, (std::vector<uint8_t>{11, 13}));
}

TEST(PixelBlitter, BilinearPositions)
{
    // Bilinear positions are pixel centres less half a source pixel: 0.5 * 2 - 0.5 = 0.5 blends 0
    // and 100 into 50, and 1.5 * 2 - 0.5 = 2.5 blends 200 and 250 into 225.
    std::vector<uint8_t> source = {0, 100, 200, 250}, half(2, 0);
    BlitPixels(View(half, 2, 1, kLayoutA8), View(source, 4, 1, kLayoutA8), kBlitBilinear);
    EXPECT_EQ(half, (std::vector<uint8_t>{50, 225}));

    // Growing puts the outer centres at -0.25 and 1.25, beyond the two source pixels, so the edge
    // pixels must be held. The integer path yields 254 at the right edge, not an exact 255.
    std::vector<uint8_t> pair = {0, 255}, grown(4, 0);
    BlitPixels(View(grown, 4, 1, kLayoutA8), View(pair, 2, 1, kLayoutA8), kBlitBilinear);
    EXPECT_EQ(grown.front(), 0);
    EXPECT_EQ(grown.back(), 254);

    std::vector<uint8_t> one(1, 0);
    BlitPixels(View(one, 1, 1, kLayoutA8), View(source, 4, 1, kLayoutA8), kBlitBilinear);
    EXPECT_EQ(one[0], 150); // between columns 1 and 2
}

TEST(PixelBlitter, MixedLayoutsScaleInTheirWorkingLayout)
{
    // R8G8B8 to R5G6B5 scales in R8G8B8, then truncates: white stays white.
    std::vector<uint8_t> rgb(4 * 2 * 3, 0xFF);
    std::vector<uint16_t> rgb565(2, 0);
    BlitPixels(View(rgb565, 2, 1, kLayoutR5G6B5), View(rgb, 4, 2, kLayoutR8G8B8), kBlitBilinear);
    EXPECT_EQ(rgb565, std::vector<uint16_t>(2, 0xFFFF));

    // A4R4G4B4 to R8G8B8A8 works in R8G8B8A8: the alpha keeps 8 bits.
    std::vector<uint16_t> argb4 = {0xF000, 0x0000};
    std::vector<uint8_t> rgba(4 * 3, 0);
    BlitPixels(View(rgba, 3, 1, kLayoutR8G8B8A8), View(argb4, 2, 1, kLayoutA4R4G4B4), kBlitBilinear);
    EXPECT_EQ(rgba[3], 255);
    // The middle of three pixels lies halfway between alpha 255 and 0. 127 is no widened 4-bit
    // value (the nearest are 119 and 136), so this fails if the blend happens before widening.
    EXPECT_EQ(rgba[7], 127);
    EXPECT_EQ(rgba[11], 0);

    // Two rows to four: the converted source rows are reused across destination rows.
    std::vector<uint16_t> rows = {0x0000, 0x0000, 0x001F, 0x001F};
    std::vector<uint8_t> tall(4 * 2 * 4, 0);
    BlitPixels(View(tall, 2, 4, kLayoutR8G8B8A8), View(rows, 2, 2, kLayoutR5G6B5), kBlitBilinear);
    EXPECT_EQ(tall[2], 0);
    // Rows are 8 bytes, so this is the blue byte of the last row's first pixel.
    EXPECT_EQ(tall[3 * 8 + 2], 254);
}

TEST(PixelBlitter, CopyWritesOnlyTheOverlap)
{
    std::vector<uint8_t> source(16, 9), out(16, 0);
    // A copy never scales: 2 x 8 and 4 x 4 share 2 x 4 pixels, the first 8 bytes of the
    // destination.
    BlitPixels(View(out, 2, 8, kLayoutA8), View(source, 4, 4, kLayoutA8), kBlitCopy);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), std::vector<uint8_t>(8, 9));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 8, out.end()), std::vector<uint8_t>(8, 0));
}

TEST(PixelBlitter, FloatScaling)
{
    std::vector<float> source = {0, 0, 0, 0, 1, 2, 3, 4}, out(4 * 3, -1.0f);
    BlitPixels(View(out, 3, 1, kLayoutRGBAF), View(source, 2, 1, kLayoutRGBAF), kBlitBilinear);
    EXPECT_FLOAT_EQ(out[4], 0.5f);
    // Unlike the 8-bit case, the held right edge comes back exactly.
    EXPECT_FLOAT_EQ(out[11], 4.0f);

    ConsoleCapture capture;
    std::vector<float> rf(3, -1.0f);
    BlitPixels(View(rf, 3, 1, kLayoutRF), View(source, 2, 1, kLayoutRGBAF), kBlitBilinear);
    EXPECT_NE(capture.Text().find("Bilinear floating-point blitter is not supported for different pixel formats"),
              std::string::npos);
    EXPECT_EQ(rf, std::vector<float>(3, -1.0f));

    capture.Clear();
    // Equal layouts on both sides get past the first refusal, so this call reaches the one about
    // the channel layout.
    std::vector<float> rfSource = {1, 2};
    BlitPixels(View(rf, 3, 1, kLayoutRF), View(rfSource, 2, 1, kLayoutRF), kBlitBilinear);
    EXPECT_NE(capture.Text().find("Bilinear floating-point blitter is only supported for RGBA float formats"),
              std::string::npos);
    EXPECT_EQ(rf, std::vector<float>(3, -1.0f));
}

TEST(PixelBlitter, MissingConverterLeavesTheDestination)
{
    ConsoleCapture capture;
    std::vector<uint16_t> video(4, 0x1234), out(4, 0xABCD);
    BlitPixels(View(out, 2, 2, kLayoutR5G6B5), View(video, 2, 2, kLayoutG8R8), kBlitCopy);
    // A source of another width needs scaling, so the refusal is checked on that path as well as
    // on the plain copy.
    BlitPixels(View(out, 2, 2, kLayoutR5G6B5), View(video, 1, 2, kLayoutG8R8), kBlitBilinear);
    EXPECT_EQ(out, std::vector<uint16_t>(4, 0xABCD));
    EXPECT_NE(capture.Text().find("is not supported"), std::string::npos);
    // The same layout copies without converting.
    BlitPixels(View(out, 2, 2, kLayoutG8R8), View(video, 2, 2, kLayoutG8R8), kBlitCopy);
    EXPECT_EQ(out, video);
}

TEST(PixelBlitter, SubRectClipsAtEveryEdge)
{
    std::vector<uint8_t> source(16), out(9, 0);
    for (int i = 0; i < 16; ++i)
        source[i] = uint8_t(i);
    // At x = -2 source columns 0 and 1 fall off the left, columns 2 and 3 land in 0 and 1, and
    // destination column 2 keeps its 0. Source row 3 falls off the bottom.
    BlitSubRect(View(out, 3, 3, kLayoutA8), -2, 0, View(source, 4, 4, kLayoutA8));
    EXPECT_EQ(out, (std::vector<uint8_t>{2, 3, 0, 6, 7, 0, 10, 11, 0}));

    // The second rectangle starts at x = 5, past the first one's right edge at 3; the width must
    // stop at 0 and not become -2.
    RectInt r = {0, 0, 3, 3};
    IntersectRectInt(r, {5, 1, 4, 4});
    EXPECT_EQ(r.width, 0);
}
