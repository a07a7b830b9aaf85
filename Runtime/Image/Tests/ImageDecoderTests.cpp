/*
 * Checks the PNG and JPEG decoders and the PNG writer on files built in memory, comparing pixels
 * with values worked out from their coordinates. Decoding mostly goes through DecodeWith, which
 * hands over the bytes, sizes a buffer from the header and decodes; broken files take the same
 * path, because a failed decoder reports a size of 0. Small byte-level helpers patch finished
 * files into cases such as a wrong checksum, an oversized header, an extra chunk or repeated
 * scans. The size and scan limits are process-wide, so the tests that change them put the old
 * value back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>

#include <zlib.h>

#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Testing/PeakMemory.h"
#include "Runtime/Image/ImagePNG.h"
#include "Runtime/Image/JpegDecoder.h"
#include "Runtime/Image/PngDecoder.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/ImageFileFixtures.h"

namespace
{
using Argb = std::array<uint8_t, 4>;
using fixtures::MakePng;
using fixtures::PngLayout;

// Decodes into rows of width x 4 bytes, top row first.
std::vector<uint8_t> DecodeWith(ImageDecoder& decoder, const std::vector<uint8_t>& bytes, int format, int flags = 0)
{
    // The header is read during this call, so the size asked for below is already known, or 0 if
    // the header failed.
    decoder.SetMemorySource(bytes.data(), uint32_t(bytes.size()));
    // Formats other than the two 24-bit ones get 4 bytes a pixel, even kTexFormatAlpha8, which a
    // test passes only to see it refused.
    const int bpp = format == kTexFormatRGB24 || format == kTexFormatBGR24 ? 3 : 4;
    // A failed header leaves an empty buffer, and max keeps a negative width from becoming a huge
    // size_t. The 0xCD fill keeps pixels that were not written from looking like valid zeros.
    std::vector<uint8_t> pixels(size_t(std::max(decoder.GetWidth(), 0)) * decoder.GetHeight() * bpp, 0xCD);
    // Called even after a failed header, so the decoders have to return without touching the empty
    // buffer.
    decoder.Decode(pixels.data(), decoder.GetWidth() * bpp, flags, format);
    return pixels;
}

std::vector<uint8_t> BigEndian16(const std::vector<uint16_t>& samples)
{
    std::vector<uint8_t> out;
    for (uint16_t s : samples)
    {
        // PNG stores 16-bit samples high byte first, whatever the byte order of the machine.
        out.push_back(uint8_t(s >> 8));
        out.push_back(uint8_t(s));
    }
    return out;
}

// The file comes from a function and the expected pixel is computed from its position, so a single
// loop can check files of every kind.
struct PngCase
{
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    std::function<Argb(int x, int y)> expected; // ARGB32, y from the top
};

std::vector<uint8_t> GreyPng()
{
    PngLayout layout;
    layout.colorType = PNG_COLOR_TYPE_GRAY;
    std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>(4));
    // Each of the 16 pixels gets its own value, from 0 to 123, so swapped axes or shifted rows
    // can't pass unnoticed.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rows[y][x] = uint8_t(x * 40 + y);
    return MakePng(layout, rows);
}

std::vector<uint8_t> GreyAlphaPng()
{
    PngLayout layout;
    layout.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>(8));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Grey comes first and alpha second, two bytes a pixel. Row 0 has alpha 0 but must
            // still come back with its grey values, which shows that colour isn't multiplied by
            // alpha.
            rows[y][x * 2] = uint8_t(x * 40 + y);
            rows[y][x * 2 + 1] = uint8_t(y * 60);
        }
    return MakePng(layout, rows);
}

std::vector<uint8_t> PalettePng()
{
    PngLayout layout;
    layout.colorType = PNG_COLOR_TYPE_PALETTE;
    layout.palette = {{255, 0, 0}, {0, 255, 0}};
    layout.paletteAlpha = {128, 255};
    // Each byte is a palette index in a checkerboard: entry 0 is red with alpha 128, entry 1 is
    // opaque green. Both the colours and the tRNS alphas must be expanded to match.
    std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>(4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rows[y][x] = uint8_t((x + y) & 1);
    return MakePng(layout, rows);
}

std::vector<uint8_t> Rgb16Png()
{
    PngLayout layout;
    layout.bitDepth = 16;
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < 4; ++y)
    {
        // The low bytes are not zero, so the test can tell how 16 bits become 8. Red at x = 1 is
        // 0x10FF, and dropping the low byte gives the expected 0x10, where rounding to the nearest
        // 8-bit value would give 0x11.
        std::vector<uint16_t> samples;
        for (int x = 0; x < 4; ++x)
            samples.insert(samples.end(), {uint16_t(x * 0x1000 + 0xFF), uint16_t(y * 0x2000 + 0x80), 0xABCD});
        rows.push_back(BigEndian16(samples));
    }
    return MakePng(layout, rows);
}

uint32_t IdatLength(const std::vector<uint8_t>& png)
{
    // FindChunk gives the offset of the chunk's length field, four bytes with the highest first.
    // The type follows at +4, the data at +8 and the checksum right after the data.
    const size_t idat = fixtures::FindChunk(png, "IDAT");
    return uint32_t(png[idat]) << 24 | png[idat + 1] << 16 | png[idat + 2] << 8 | png[idat + 3];
}

std::vector<uint8_t> BadIdatCrcPng()
{
    std::vector<uint8_t> png = fixtures::MakeGradientPng(4, 4);
    // The 8 skips the length and type fields. XOR with 0xFF changes the byte whatever its value
    // was, so the checksum is certain to be wrong.
    png[fixtures::FindChunk(png, "IDAT") + 8 + IdatLength(png)] ^= 0xFF; // first CRC byte
    return png;
}

// Repeats the formula of the gradient fixture in ARGB order: pixel (1, 2) is {255, 16, 32, 7}.
Argb DecoderGradient(int x, int y) { return {255, uint8_t(x * 16), uint8_t(y * 16), 7}; }

TEST(PngDecoderTest, DecodesEveryLayoutToARGB32)
{
    // The last case decodes because strict CRC is off by default, which makes DecodeRows tell
    // libpng to use data with a bad checksum quietly.
    const PngCase cases[] = {
        {"rgb", [] { return fixtures::MakeGradientPng(4, 4); }, DecoderGradient},
        {"grey without alpha", GreyPng,
         [](int x, int y) { uint8_t v = uint8_t(x * 40 + y); return Argb{255, v, v, v}; }},
        {"grey with alpha", GreyAlphaPng,
         [](int x, int y) { uint8_t v = uint8_t(x * 40 + y); return Argb{uint8_t(y * 60), v, v, v}; }},
        {"palette with tRNS", PalettePng,
         [](int x, int y) { return (x + y) & 1 ? Argb{255, 0, 255, 0} : Argb{128, 255, 0, 0}; }},
        {"16-bit", Rgb16Png,
         [](int x, int y) { return Argb{255, uint8_t(x * 0x10), uint8_t(y * 0x20), 0xAB}; }},
        {"Adam7", [] { return fixtures::MakeGradientPng(4, 4, true); }, DecoderGradient},
        {"bad IDAT CRC", BadIdatCrcPng, DecoderGradient},
    };
    for (const PngCase& c : cases)
    {
        PngDecoder decoder;
        const std::vector<uint8_t> pixels = DecodeWith(decoder, c.make(), kTexFormatARGB32);
        // ASSERT and not EXPECT: after a failed header the buffer is empty, and the loops below
        // would read outside it.
        ASSERT_FALSE(decoder.HasError()) << c.name;
        ASSERT_EQ(decoder.GetWidth(), 4) << c.name;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const Argb expected = c.expected(x, y);
                const uint8_t* p = &pixels[(y * 4 + x) * 4];
                EXPECT_EQ((Argb{p[0], p[1], p[2], p[3]}), expected) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(PngDecoderTest, OtherOutputFormatsOrderTheChannels)
{
    const std::vector<uint8_t> png = fixtures::MakeGradientPng(4, 4);
    const struct
    {
        int format;
        Argb expected; // pixel (1, 2)
    } cases[] = {{kTexFormatRGBA32, {16, 32, 7, 255}}, {kTexFormatBGRA32, {7, 32, 16, 255}}};
    for (const auto& c : cases)
    {
        PngDecoder decoder;
        const std::vector<uint8_t> pixels = DecodeWith(decoder, png, c.format);
        // Row 2, column 1 of a 4-pixel-wide image is pixel 9, so it starts at byte 36.
        const uint8_t* p = &pixels[(2 * 4 + 1) * 4];
        EXPECT_EQ((Argb{p[0], p[1], p[2], p[3]}), c.expected) << c.format;
    }
    // The header of this file is fine. The failure comes from DecodeRows, which has no case for
    // RGB24 and returns false, and Decode then closes the decoder and fails, which resets the
    // size.
    PngDecoder unsupported;
    DecodeWith(unsupported, png, kTexFormatRGB24);
    EXPECT_TRUE(unsupported.HasError());
    EXPECT_EQ(unsupported.GetWidth(), 0);
}

TEST(PngDecoderTest, BottomUpPutsTheTopFileRowLast)
{
    PngDecoder decoder;
    // Three rows and not four, so that the height differs from the width and a mix-up of the two
    // would show.
    const std::vector<uint8_t> pixels =
        DecodeWith(decoder, fixtures::MakeGradientPng(4, 3), kTexFormatARGB32, kImageDecodeBottomUp);
    // Offset 2 is green in ARGB32, and green is the file row times 16, so this byte tells which
    // file row landed here.
    EXPECT_EQ(pixels[(2 * 4) * 4 + 2], 0);      // last row: file row 0
    EXPECT_EQ(pixels[2], 2 * 16);               // first row: file row 2
}

// The screen is sRGB (gamma 2.2): a file made for it, by a gAMA of 1/2.2 or
// an sRGB chunk as most editors write, shows its own samples; a file made
// for another gamma is brought to 2.2.
TEST(PngDecoderTest, FileGammaIsCorrectedTowardsTheScreensSrgb)
{
    const struct
    {
        const char* name;
        double gamma;
        bool srgb;
        std::vector<uint8_t> icc;
        int expected; // red of the sample 96
    } cases[] = {
        {"no gamma", 0.0, false, {}, 96},
        {"gAMA 1/2.2", 1.0 / 2.2, false, {}, 96},
        {"sRGB chunk", 0.0, true, {}, 96},
        {"gAMA 1.0 (linear samples)", 1.0, false, {}, 164}, // 255 * (96 / 255)^(1 / 2.2)
        {"gAMA 1/1.8", 1.0 / 1.8, false, {}, 115},          // 255 * (96 / 255)^(1.8 / 2.2)
        {"iCCP (not applied)", 0.0, false, fixtures::MinimalDisplayProfile(), 96},
    };
    for (const auto& c : cases)
    {
        PngDecoder decoder;
        const std::vector<uint8_t> pixels =
            DecodeWith(decoder, fixtures::MakeGradientPng(8, 8, false, c.gamma, c.srgb, c.icc), kTexFormatARGB32);
        ASSERT_FALSE(decoder.HasError()) << c.name;
        if (!c.icc.empty())
        {
            // Makes sure that the fixture really wrote the profile. Without an iCCP chunk the case
            // would pass without testing anything. Offset 0 holds the PNG signature, so no chunk
            // can be found there.
            EXPECT_NE(fixtures::FindChunk(fixtures::MakeGradientPng(8, 8, false, 0.0, false, c.icc), "iCCP"), 0u);
        }
        // Red is x * 16, so column 6 gives 96. Its byte is at offset 1, behind alpha.
        const int x = 6, y = 0; // red sample 96
        // One step of tolerance leaves room for rounding in the gamma correction.
        EXPECT_NEAR(pixels[(y * 8 + x) * 4 + 1], c.expected, 1) << c.name;
    }
}

TEST(PngDecoderTest, BrokenInputFailsWithAnEmptySize)
{
    const std::vector<uint8_t> whole = fixtures::MakeGradientPng(64, 64);
    // The first cut keeps 20 bytes: 8 of signature, 4 of length, 4 of type and the 4 of the width,
    // so the height is already missing. The second has a whole header and fails only in Decode.
    const std::vector<uint8_t> cases[] = {
        std::vector<uint8_t>(whole.begin(), whole.begin() + 20),                       // inside the header
        // Cut inside the pixel data: libpng fails inside png_read_rows, and the
        // row pointers must still be freed (the LeakSanitizer run checks it).
        std::vector<uint8_t>(whole.begin(),
                             whole.begin() + fixtures::FindChunk(whole, "IDAT") + 8 + IdatLength(whole) / 2),
        {},
    };
    for (const std::vector<uint8_t>& bytes : cases)
    {
        PngDecoder decoder;
        DecodeWith(decoder, bytes, kTexFormatARGB32);
        EXPECT_TRUE(decoder.HasError()) << bytes.size();
        // In the case cut inside the pixel data the header had already given 64 x 64, so a size of
        // 0 shows that a failed decode clears it again.
        EXPECT_EQ(decoder.GetWidth(), 0);
        EXPECT_EQ(decoder.GetHeight(), 0);
    }
}

// `png` with a chunk put right after its header: `data` behind a length
// field of `declaredLength`; a declared length beyond the data ends the
// file there, as a hostile file does.
std::vector<uint8_t> WithChunkAfterHeader(const std::vector<uint8_t>& png, const char* type,
                                          const std::vector<uint8_t>& data, uint32_t declaredLength)
{
    // Steps over the whole IHDR chunk: 8 bytes of length and type, 13 of data and 4 of checksum.
    // IHDR has to stay the first chunk, so this is the earliest place for another one.
    const size_t at = fixtures::FindChunk(png, "IHDR") + 8 + 13 + 4;
    std::vector<uint8_t> chunk;
    // The length is written with its highest byte first, as PNG requires.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(uint8_t(declaredLength >> shift));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // With a length that doesn't match, the file ends right after the data, with no checksum and
    // none of the original's later chunks, so the reader runs out of bytes inside this chunk.
    if (declaredLength != data.size())
    {
        std::vector<uint8_t> cut(png.begin(), png.begin() + at);
        cut.insert(cut.end(), chunk.begin(), chunk.end());
        return cut;
    }
    // A PNG checksum covers the type and the data but not the length, hence the start at byte 4.
    // The inner crc32 call with a null buffer returns the initial value.
    const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), &chunk[4], uInt(chunk.size() - 4)));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(uint8_t(crc >> shift));
    std::vector<uint8_t> out(png.begin(), png.begin() + at);
    out.insert(out.end(), chunk.begin(), chunk.end());
    // The rest of the original follows unchanged, so the pixels must decode as they would without
    // the extra chunk.
    out.insert(out.end(), png.begin() + at, png.end());
    return out;
}

// libpng allocates and clears these chunks at their declared length; the
// decoder never uses them, so a 0x7FFFFFFF length costs nothing, and a
// well-formed one is skipped.
TEST(PngDecoderTest, UnusedChunksCostNothingForTheirDeclaredLength)
{
    // Created before the loop and read after it, so the bound covers the decodes of all seven
    // chunk types together.
    PeakMemoryGrowth growth;
    if (!growth.Supported())
        GTEST_SKIP() << "the peak resident size cannot be reset here";
    const std::vector<uint8_t> png = fixtures::MakeGradientPng(4, 4);
    const std::vector<uint8_t> text(100, 'a');
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "eXIf", "pCAL", "sCAL"})
    {
        // 0x7FFFFFFF is the longest chunk PNG allows, close to 2 GiB, while only 100 bytes follow.
        // The decode has to fail because the file ends, not because memory runs out.
        PngDecoder hostile;
        DecodeWith(hostile, WithChunkAfterHeader(png, type, text, 0x7FFFFFFF), kTexFormatARGB32);
        EXPECT_TRUE(hostile.HasError()) << type;

        PngDecoder wellFormed;
        const std::vector<uint8_t> pixels =
            DecodeWith(wellFormed, WithChunkAfterHeader(png, type, text, uint32_t(text.size())), kTexFormatARGB32);
        ASSERT_FALSE(wellFormed.HasError()) << type;
        // Getting the right pixel proves that reading went on correctly after the skipped chunk.
        EXPECT_EQ(pixels[(2 * 4 + 1) * 4 + 1], 16) << type; // red of pixel (1, 2)
    }
    // 64 MiB leaves ample room for ordinary decoding, yet a single buffer allocated and cleared at
    // the declared length would exceed it many times over.
    EXPECT_LT(growth.Bytes(), 64u << 20);
}

TEST(ImageDecoderTest, NullMemorySourceLeavesNothingToDecode)
{
    PngDecoder decoder;
    // The size of 100 is deliberately not 0, so it's the null pointer that must be noticed.
    decoder.SetMemorySource(nullptr, 100);
    EXPECT_TRUE(decoder.HasError());
    EXPECT_EQ(decoder.GetWidth(), 0);
    EXPECT_EQ(decoder.GetHeight(), 0);
    uint8_t sentinel[4] = {1, 2, 3, 4};
    // Decode after a failure must return before writing. The sentinel would change if a pixel were
    // stored.
    decoder.Decode(sentinel, 4, 0, kTexFormatARGB32);
    EXPECT_EQ(sentinel[0], 1);
}

// A header larger than the limits fails before the caller allocates pixels.
TEST(ImageDecoderTest, SizeLimitsFailAtTheHeader)
{
    std::vector<uint8_t> wide = fixtures::MakeGradientPng(4, 4);
    const size_t ihdr = fixtures::FindChunk(wide, "IHDR");
    // The width is the first field of the IHDR data, which starts 8 bytes after the length field,
    // with its highest byte first.
    wide[ihdr + 8] = 0x00; // width 0x00004E20 = 20000
    wide[ihdr + 9] = 0x00;
    wide[ihdr + 10] = 0x4E;
    wide[ihdr + 11] = 0x20;
    // The checksum has to match the new width, because header chunks are always checked and the
    // file would otherwise fail for that reason and not for its size. It covers 17 bytes: 4 of
    // type and 13 of data.
    const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), &wide[ihdr + 4], 17));
    // The checksum sits behind 8 bytes of length and type and 13 of data, so at +21.
    for (int i = 0; i < 4; ++i)
        wide[ihdr + 21 + i] = uint8_t(crc >> (24 - 8 * i));
    PngDecoder tooWide;
    // Decode isn't called here: the error must be present as soon as the source is set.
    tooWide.SetMemorySource(wide.data(), uint32_t(wide.size()));
    EXPECT_TRUE(tooWide.HasError());

    const uint64_t saved = GetImageDecodePixelLimit();
    // One pixel fewer than the 64 x 64 images below hold: 4095 against 4096.
    SetImageDecodePixelLimit(64 * 64 - 1);
    PngDecoder png;
    JpegDecoder jpeg;
    const std::vector<uint8_t> pngBytes = fixtures::MakeGradientPng(64, 64);
    const std::vector<uint8_t> jpegBytes = fixtures::MakeTwoBandJpeg(64, 64);
    png.SetMemorySource(pngBytes.data(), uint32_t(pngBytes.size()));
    jpeg.SetMemorySource(jpegBytes.data(), uint32_t(jpegBytes.size()));
    // The limit matters while the headers are read, so it can go back before the results are
    // checked.
    SetImageDecodePixelLimit(saved);
    EXPECT_TRUE(png.HasError());
    EXPECT_TRUE(jpeg.HasError());
    EXPECT_EQ(jpeg.GetWidth(), 0);
}

bool NearColor(const uint8_t* p, int r, int g, int b)
{
    // JPEG is lossy, so each channel may be off by up to 8. The pointer must be at three bytes in
    // r, g, b order.
    return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
}

TEST(JpegDecoderTest, DecodesToEveryOutputLayout)
{
    const std::vector<uint8_t> jpeg = fixtures::MakeTwoBandJpeg(16, 16);
    const struct
    {
        int format;
        int bpp;
        int r, g, b; // channel offsets
        int alpha;   // offset of alpha, -1 none
    } cases[] = {
        {kTexFormatRGB24, 3, 0, 1, 2, -1},  {kTexFormatBGR24, 3, 2, 1, 0, -1}, {kTexFormatRGBA32, 4, 0, 1, 2, 3},
        {kTexFormatARGB32, 4, 1, 2, 3, 0},  {kTexFormatBGRA32, 4, 2, 1, 0, 3},
    };
    for (const auto& c : cases)
    {
        JpegDecoder decoder;
        const std::vector<uint8_t> pixels = DecodeWith(decoder, jpeg, c.format, kImageDecodeBottomUp);
        ASSERT_FALSE(decoder.HasError()) << c.format;
        const uint8_t* top = &pixels[size_t(15 * 16 + 3) * c.bpp]; // bottom-up: the last row is the file's top
        const uint8_t* bottom = &pixels[size_t(3) * c.bpp];
        // The channels are put into r, g, b order first, so one comparison serves all five
        // layouts.
        const uint8_t topRGB[3] = {top[c.r], top[c.g], top[c.b]};
        const uint8_t bottomRGB[3] = {bottom[c.r], bottom[c.g], bottom[c.b]};
        EXPECT_TRUE(NearColor(topRGB, 255, 0, 0)) << c.format;
        EXPECT_TRUE(NearColor(bottomRGB, 0, 0, 255)) << c.format;
        if (c.alpha >= 0)
        {
            // JPEG carries no alpha, so the decoder has to fill it as opaque.
            EXPECT_EQ(top[c.alpha], 255);
        }
    }
    JpegDecoder unsupported;
    DecodeWith(unsupported, jpeg, kTexFormatAlpha8);
    EXPECT_TRUE(unsupported.HasError());
}

// Two bands of one file, as a user's file holds them: the top rows one
// colour, the rest another, each given in the file's own samples.
std::vector<uint8_t> TwoBands(const fixtures::JpegLayout& layout, const std::vector<uint8_t>& top,
                              const std::vector<uint8_t>& bottom)
{
    std::vector<uint8_t> samples;
    // With a height of 18, rows 0 to 8 get the top colour and rows 9 to 17 the bottom one. Both
    // branches of the conditional are const vectors, so it yields a reference and not a copy, and
    // begin and end belong to the same vector.
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            samples.insert(samples.end(), (y < layout.height / 2 ? top : bottom).begin(),
                           (y < layout.height / 2 ? top : bottom).end());
    return samples;
}

// A big-endian TIFF block with one entry: orientation (0x0112) 6, "turn 90
// degrees clockwise to show".
const std::vector<uint8_t> kExifOrientation6 = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3,
                                                0,   0,   0, 1,  0, 6, 0, 0, 0, 0, 0,    0};

// The kinds of JPEG cameras, editors and print work write, at an odd size:
// each decodes to its colours, the top band in the last row (bottom-up).
// CMYK and YCCK files, as print editors write them (Adobe's marker, inverted
// samples: 255 is no ink), decode to the RGB of their ink.
TEST(JpegDecoderTest, DecodesTheKindsOfFileUsersBring)
{
    // Each case starts from the same 35 x 18 layout and changes only what it's about. Neither side
    // is a multiple of 8, so the blocks at the right and bottom edges are only partly used.
    const auto layout = [](auto&& change) {
        fixtures::JpegLayout l;
        l.width = 35;
        l.height = 18;
        change(l);
        return l;
    };
    const std::vector<uint8_t> orange = {230, 120, 40}, teal = {20, 140, 150};
    const struct
    {
        const char* name;
        fixtures::JpegLayout layout;
        std::vector<uint8_t> top, bottom;         // file samples
        // Inverted ink samples scale with black: {255, 255, 255, 128} is no coloured ink and about
        // half black, so each channel shows 255 * 128 / 255 = 128. A black sample of 255 leaves
        // the other three as they are.
        std::array<int, 3> topRgb, bottomRgb; // what shows
    } cases[] = {
        {"baseline 4:2:0", layout([](auto&) {}), orange, teal, {230, 120, 40}, {20, 140, 150}},
        {"progressive", layout([](auto& l) { l.progressive = true; }), orange, teal, {230, 120, 40}, {20, 140, 150}},
        {"4:2:2", layout([](auto& l) { l.lumaV = 1; }), orange, teal, {230, 120, 40}, {20, 140, 150}},
        {"4:4:4", layout([](auto& l) { l.lumaH = l.lumaV = 1; }), orange, teal, {230, 120, 40}, {20, 140, 150}},
        {"restart markers", layout([](auto& l) { l.restartInterval = 1; }), orange, teal, {230, 120, 40},
         {20, 140, 150}},
        {"grey", layout([](auto& l) { l.components = 1; l.input = JCS_GRAYSCALE; }), {200}, {30}, {200, 200, 200},
         {30, 30, 30}},
        // A phone's upright photo: its orientation is not applied, the pixels show as stored.
        {"EXIF orientation 6", layout([](auto& l) { l.exif = kExifOrientation6; }), orange, teal, {230, 120, 40},
         {20, 140, 150}},
        {"CMYK", layout([](auto& l) { l.components = 4; l.input = JCS_CMYK; }), {55, 155, 205, 255},
         {255, 255, 255, 128}, {55, 155, 205}, {128, 128, 128}},
        {"YCCK", layout([](auto& l) { l.components = 4; l.input = JCS_CMYK; l.stored = JCS_YCCK; }),
         {55, 155, 205, 255}, {255, 255, 255, 128}, {55, 155, 205}, {128, 128, 128}},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> jpeg = fixtures::MakeJpeg(c.layout, TwoBands(c.layout, c.top, c.bottom));
        for (int format : {kTexFormatRGB24, kTexFormatARGB32})
        {
            JpegDecoder decoder;
            const std::vector<uint8_t> pixels = DecodeWith(decoder, jpeg, format, kImageDecodeBottomUp);
            ASSERT_FALSE(decoder.HasError()) << c.name << ": " << decoder.GetProblem();
            ASSERT_EQ(decoder.GetWidth(), 35) << c.name;
            // Red, green and blue are adjacent in both formats; in ARGB32 they start one byte
            // later, behind alpha.
            const int bpp = format == kTexFormatRGB24 ? 3 : 4, red = format == kTexFormatRGB24 ? 0 : 1;
            // Buffer row 17 is file row 0, and buffer row 2 is file row 15, so both samples lie
            // well away from the edge between the bands at row 9, where compression blurs the
            // colours.
            const uint8_t* top = &pixels[size_t(17 * 35 + 20) * bpp + red];
            const uint8_t* bottom = &pixels[size_t(2 * 35 + 20) * bpp + red];
            EXPECT_TRUE(NearColor(top, c.topRgb[0], c.topRgb[1], c.topRgb[2]))
                << c.name << " top " << int(top[0]) << " " << int(top[1]) << " " << int(top[2]);
            EXPECT_TRUE(NearColor(bottom, c.bottomRgb[0], c.bottomRgb[1], c.bottomRgb[2]))
                << c.name << " bottom " << int(bottom[0]) << " " << int(bottom[1]) << " " << int(bottom[2]);
            if (format == kTexFormatARGB32)
            {
                // The byte just before red is the alpha of the same pixel.
                EXPECT_EQ(top[-1], 255) << c.name;
            }
        }
    }
}

// A stream cut after its header gets an end-of-image marker and finishes.
TEST(JpegDecoderTest, ACutFileStillDecodes)
{
    const std::vector<uint8_t> whole = fixtures::MakeTwoBandJpeg(64, 64);
    // Starts behind the two bytes of the start-of-image marker and stops at 0xFF 0xDA, the marker
    // that begins a scan.
    size_t scan = 2;
    while (scan + 1 < whole.size() && !(whole[scan] == 0xFF && whole[scan + 1] == 0xDA))
        ++scan;
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + scan + 40); // a few bytes of the scan
    JpegDecoder decoder;
    const std::vector<uint8_t> pixels = DecodeWith(decoder, cut, kTexFormatRGB24);
    EXPECT_FALSE(decoder.HasError());
    EXPECT_EQ(decoder.GetWidth(), 64);
    // The top left corner is coded first, so the few bytes kept are enough for it.
    EXPECT_TRUE(NearColor(&pixels[0], 255, 0, 0));

    JpegDecoder headerOnly;
    // A valid start-of-image marker followed by bytes that are no marker: no size is ever read, so
    // unlike the cut file above this one can't be completed.
    const std::vector<uint8_t> garbage = {0xFF, 0xD8, 0x00, 0x11};
    DecodeWith(headerOnly, garbage, kTexFormatRGB24);
    EXPECT_TRUE(headerOnly.HasError());
}

// `jpeg` with everything from its first scan up to its end marker repeated
// `times` times, as a hostile file repeats its scans.
std::vector<uint8_t> WithScansRepeated(const std::vector<uint8_t>& jpeg, int times)
{
    // The search has no end check, so the input must contain a scan.
    size_t firstScan = 2;
    while (!(jpeg[firstScan] == 0xFF && jpeg[firstScan + 1] == 0xDA))
        ++firstScan;
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + firstScan);
    // The last two bytes, the end-of-image marker, are left out of each copy and written once at
    // the end. With times = 1 the result equals the input.
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), jpeg.begin() + firstScan, jpeg.end() - 2);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

int CountScans(const std::vector<uint8_t>& jpeg)
{
    int scans = 0;
    // Within coded scan data a 0xFF byte is followed by 0x00 or a restart marker, so the pair 0xFF
    // 0xDA doesn't turn up there by chance.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        scans += jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA;
    return scans;
}

// Each scan of a multi-scan file is a pass over all its coefficients: a
// file that repeats its scans stops at the scan limit with a logged error.
TEST(JpegDecoderTest, TheScanLimitStopsAFileThatRepeatsItsScans)
{
    const std::vector<uint8_t> progressive = fixtures::MakeTwoBandJpeg(64, 64, true);
    const int scans = CountScans(progressive);
    // The limits below are built from this number, so the test stops here if the encoder starts to
    // write a different set of scans.
    ASSERT_EQ(scans, 10);
    const struct
    {
        int limit;
        int repeats;
        bool decodes;
    } cases[] = {
        {kDefaultJpegScanLimit, 1, true},
        {kDefaultJpegScanLimit, 2000, false},
        {scans, 1, true},
        {scans - 1, 1, false},
    };
    const int saved = GetJpegScanLimit();
    for (const auto& c : cases)
    {
        SetJpegScanLimit(c.limit);
        // A new capture for each case, so a message logged by an earlier case can't be found in a
        // later one.
        ConsoleCapture capture;
        JpegDecoder decoder;
        const std::vector<uint8_t> pixels =
            DecodeWith(decoder, WithScansRepeated(progressive, c.repeats), kTexFormatRGB24);
        EXPECT_EQ(decoder.HasError(), !c.decodes) << c.limit << " " << c.repeats;
        const std::string message = "more than " + std::to_string(c.limit) + " scans";
        // Checked both ways: a file that decodes must not log the message either.
        EXPECT_EQ(capture.Text().find(message) != std::string::npos, !c.decodes) << capture.Text();
        if (c.decodes)
        {
            EXPECT_TRUE(NearColor(&pixels[0], 255, 0, 0));
        }
    }
    // The loop uses only EXPECT checks, which don't return early, so a failing case still gets
    // here.
    SetJpegScanLimit(saved);
}

// Reads a PNG back through the decoder as RGBA32, top row first.
std::vector<uint8_t> DecodeRGBA(const std::vector<uint8_t>& png)
{
    PngDecoder decoder;
    return DecodeWith(decoder, png, kTexFormatRGBA32);
}

TEST(PngWriterTest, EncodesRGBAndRGBAAndDecodesBack)
{
    // The second number is the colour type in the PNG header: 2 is RGB and 6 is RGB with alpha.
    const struct
    {
        int format;
        int colorType;
    } cases[] = {{kTexFormatRGB24, 2}, {kTexFormatARGB32, 6}, {kTexFormatRGBA32, 6}};
    for (const auto& c : cases)
    {
        Image image(5, 3, c.format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                uint8_t* p = image.GetRowPtr(y) + x * GetBytesPerPixel(c.format);
                // Red depends only on x, green only on y, and alpha runs from 100 to 104, so
                // swapped channels or axes give wrong values.
                const uint8_t rgba[4] = {uint8_t(x * 50), uint8_t(y * 80), 9, uint8_t(100 + x)};
                const uint8_t argb[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};
                if (c.format == kTexFormatARGB32)
                    std::memcpy(p, argb, 4);
                else
                    std::memcpy(p, rgba, GetBytesPerPixel(c.format));
            }
        std::vector<uint8_t> png = {0xEE}; // the file is appended
        ASSERT_TRUE(EncodeImageToPNG(image, png));
        EXPECT_EQ(png[0], 0xEE);
        // The marker byte goes, so that offsets count from the PNG signature again.
        png.erase(png.begin());
        // Byte 25 is the colour type: 8 bytes of signature, 8 of length and type, 4 of width, 4 of
        // height and 1 of bit depth come before it.
        EXPECT_EQ(png[25], c.colorType) << c.format;
        const std::vector<uint8_t> back = DecodeRGBA(png);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                // Image row 0 is the bottom one, so with three rows it's found in file row 2.
                const uint8_t* p = &back[((2 - y) * 5 + x) * 4]; // the file is top-down
                EXPECT_EQ(p[0], x * 50);
                EXPECT_EQ(p[1], y * 80);
                // An RGB file stores no alpha, and the decoder fills in 255 when it decodes to
                // RGBA32.
                EXPECT_EQ(p[3], c.colorType == 6 ? 100 + x : 255);
            }
    }
    std::vector<uint8_t> nothing;
    // An image reference without pixels must be refused, not written as an empty file.
    EXPECT_FALSE(EncodeImageToPNG(ImageRef(), nothing));
}

std::string FileDescription(const std::string& path)
{
    std::string result;
    // The -b option leaves out the file name, so the text starts with the type. If the command
    // doesn't exist, nothing arrives through the pipe and the result stays empty.
    if (FILE* pipe = popen(("file -b '" + path + "'").c_str(), "r"))
    {
        char buffer[256];
        // fgets returns at most 255 characters at a time, so longer output is put together from
        // pieces.
        while (fgets(buffer, sizeof(buffer), pipe))
            result += buffer;
        pclose(pipe);
    }
    return result;
}

TEST(PngWriterTest, SavedFilesAreRecognisedAsPNG)
{
    // A path that always exists serves as a probe: no answer means that the command is missing,
    // and the test is skipped.
    if (FileDescription("/dev/null").empty())
        GTEST_SKIP() << "no file command";
    CreateFileSystem();
    const struct
    {
        // The comma at the end of each description matters: without it "RGB" would also match the
        // start of "RGBA".
        int format;
        const char* description;
    } cases[] = {{kTexFormatRGB24, "PNG image data, 64 x 32, 8-bit/color RGB,"},
                 {kTexFormatARGB32, "PNG image data, 64 x 32, 8-bit/color RGBA,"}};
    for (const auto& c : cases)
    {
        Image image(64, 32, c.format);
        image.ClearImage(ColorRGBA32(10, 20, 30, 40));
        const std::string path = ::testing::TempDir() + "kyvex_png_writer.png";
        ASSERT_TRUE(SaveImageToPNGFile(image, path));
        // rfind with position 0 can match only at the start, so this is a prefix test, and
        // whatever the command prints after the comma is ignored.
        EXPECT_EQ(FileDescription(path).rfind(c.description, 0), 0u) << FileDescription(path);
        std::remove(path.c_str());
    }
    DestroyFileSystem();
}
}  // namespace
