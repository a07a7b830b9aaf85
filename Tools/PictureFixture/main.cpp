// kyvex-picture-fixture FOLDER
// Writes into FOLDER the kinds of picture users bring, each 24 x 18 texels
// (not a power of two), its top 9 rows one colour and its bottom 9 another,
// so that a check sees both the colours and which way up it shows:
//   srgb.png       8-bit RGB with an sRGB chunk (and its gAMA and cHRM):
//                  top (200, 100, 50), bottom (30, 160, 220)
//   palette.png    4-bit palette, interlaced, with tRNS: top (240, 200, 40)
//                  opaque, bottom fully transparent
//   greyalpha.png  16-bit grey with alpha: top grey 128 opaque, bottom white
//                  at half alpha
//   cmyk.jpg       CMYK as print editors write it (Adobe marker, inverted
//                  samples): top ink showing (55, 155, 205), bottom grey 128
//   ycck.jpg       the same ink stored as YCCK
//   progressive.jpg progressive, 4:2:2, restart markers every block row:
//                  top (230, 120, 40), bottom (20, 140, 150)
// Exit status 0 when every file was written.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Image/Tests/ImageFileFixtures.h"

namespace
{
constexpr int kWidth = 24, kHeight = 18;

// Rows of `rowBytes` bytes, the top half filled with `top` repeated, the rest with `bottom`.
std::vector<std::vector<uint8_t>> Bands(size_t rowBytes, const std::vector<uint8_t>& top, const std::vector<uint8_t>& bottom)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < kHeight; ++y)
    {
        const std::vector<uint8_t>& unit = y < kHeight / 2 ? top : bottom;
        std::vector<uint8_t> row;
        while (row.size() < rowBytes)
            row.insert(row.end(), unit.begin(), unit.end());
        rows.push_back(row);
    }
    return rows;
}

std::vector<uint8_t> Flatten(const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    for (const auto& row : rows)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (bytes.empty() || !file)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool written = true;

    fixtures::PngLayout srgb;
    srgb.width = kWidth;
    srgb.height = kHeight;
    srgb.srgb = true;
    auto rows = Bands(kWidth * 3, {200, 100, 50}, {30, 160, 220});
    written &= Write(folder + "srgb.png", fixtures::MakePng(srgb, rows));

    fixtures::PngLayout palette = srgb;
    palette.srgb = false;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 4;
    palette.interlaced = true;
    palette.palette = {{0, 0, 0}, {240, 200, 40}};
    palette.paletteAlpha = {0};
    rows = Bands(kWidth / 2, {0x11}, {0x00});
    written &= Write(folder + "palette.png", fixtures::MakePng(palette, rows));

    fixtures::PngLayout greyAlpha = srgb;
    greyAlpha.srgb = false;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.bitDepth = 16;
    rows = Bands(kWidth * 4, {0x80, 0x80, 0xFF, 0xFF}, {0xFF, 0xFF, 0x80, 0x00});
    written &= Write(folder + "greyalpha.png", fixtures::MakePng(greyAlpha, rows));

    fixtures::JpegLayout ink;
    ink.width = kWidth;
    ink.height = kHeight;
    ink.components = 4;
    ink.input = JCS_CMYK;
    const std::vector<uint8_t> inkSamples = Flatten(Bands(kWidth * 4, {55, 155, 205, 255}, {255, 255, 255, 128}));
    written &= Write(folder + "cmyk.jpg", fixtures::MakeJpeg(ink, inkSamples));
    ink.stored = JCS_YCCK;
    written &= Write(folder + "ycck.jpg", fixtures::MakeJpeg(ink, inkSamples));

    fixtures::JpegLayout progressive;
    progressive.width = kWidth;
    progressive.height = kHeight;
    progressive.progressive = true;
    progressive.lumaV = 1;
    progressive.restartInterval = kWidth / 16 + 1;
    written &= Write(folder + "progressive.jpg",
                     fixtures::MakeJpeg(progressive, Flatten(Bands(kWidth * 3, {230, 120, 40}, {20, 140, 150}))));
    return written ? 0 : 1;
}
