#pragma once
// Test fixtures: PNG files made with libpng's writer and JPEG files made
// with libjpeg's compressor, from pixels the tests compute, plus chunk
// surgery (checksums) on PNG bytes. Header only so that the image, texture
// and benchmark executables share it.
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace fixtures
{
struct PngLayout
{
    int width = 4, height = 4;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0; // 0: no gAMA chunk
    bool srgb = false;  // an sRGB chunk with the gAMA and cHRM that go with it
    std::vector<uint8_t> iccProfile; // an iCCP chunk's profile, empty: none
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha; // tRNS entries of a palette file
};

inline void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// `rows` hold the file's rows top first, already in the file's sample layout
// (16-bit samples big-endian).
inline std::vector<uint8_t> MakePng(const PngLayout& layout, std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &AppendBytes, nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()), nullptr);
    if (layout.gamma > 0)
        png_set_gAMA(png, info, layout.gamma);
    if (layout.srgb)
        png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (!layout.iccProfile.empty())
        png_set_iCCP(png, info, "display", PNG_COMPRESSION_TYPE_BASE, layout.iccProfile.data(),
                     png_uint_32(layout.iccProfile.size()));
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGB file whose pixel (x, y) (y from the top) is (x * 16, y * 16, 7).
inline std::vector<uint8_t> MakeGradientPng(int width, int height, bool interlaced = false, double gamma = 0.0,
                                            bool srgb = false, std::vector<uint8_t> iccProfile = {})
{
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.interlaced = interlaced;
    layout.gamma = gamma;
    layout.srgb = srgb;
    layout.iccProfile = std::move(iccProfile);
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(width * 3));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            rows[y][x * 3 + 0] = uint8_t(x * 16);
            rows[y][x * 3 + 1] = uint8_t(y * 16);
            rows[y][x * 3 + 2] = 7;
        }
    return MakePng(layout, rows);
}

// The smallest well-formed ICC profile of an RGB display: its 128-byte
// header (size, version 2.1, class "mntr", space "RGB ", connection space
// "XYZ ", the signature "acsp", the D50 illuminant) and no tags.
inline std::vector<uint8_t> MinimalDisplayProfile()
{
    std::vector<uint8_t> profile(132, 0);
    const auto put = [&](size_t at, const char* text) { std::memcpy(&profile[at], text, 4); };
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            profile[at + i] = uint8_t(value >> (24 - 8 * i));
    };
    put32(0, 132);
    put32(8, 0x02100000);
    put(12, "mntr");
    put(16, "RGB ");
    put(20, "XYZ ");
    put(36, "acsp");
    put32(68, 0x0000F6D6);
    put32(72, 0x00010000);
    put32(76, 0x0000D32D);
    return profile;
}

// Offset of the first chunk of `type` (at its length field), or 0.
inline size_t FindChunk(const std::vector<uint8_t>& png, const char* type)
{
    for (size_t at = 8; at + 12 <= png.size();)
    {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0)
            return at;
        at += 12 + length;
    }
    return 0;
}

// How a JPEG fixture is written: its samples (top row first, `components`
// a pixel in `input`), the colour space stored (JCS_UNKNOWN: libjpeg's
// choice for the input) and the coding choices an encoder makes.
struct JpegLayout
{
    int width = 4, height = 4;
    int components = 3;
    J_COLOR_SPACE input = JCS_RGB;
    J_COLOR_SPACE stored = JCS_UNKNOWN;
    int quality = 95;
    bool progressive = false;
    int lumaH = 2, lumaV = 2;         // luma sampling against chroma: 2 2 is 4:2:0, 2 1 4:2:2, 1 1 4:4:4
    unsigned restartInterval = 0;     // MCUs between restart markers, 0: none
    std::vector<uint8_t> exif;        // an APP1 segment's data after "Exif\0\0", empty: none
};

inline std::vector<uint8_t> MakeJpeg(const JpegLayout& layout, const std::vector<uint8_t>& samples)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(layout.width);
    info.image_height = JDIMENSION(layout.height);
    info.input_components = layout.components;
    info.in_color_space = layout.input;
    jpeg_set_defaults(&info);
    if (layout.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&info, layout.stored);
    jpeg_set_quality(&info, layout.quality, TRUE);
    if (info.jpeg_color_space == JCS_YCbCr)
    {
        info.comp_info[0].h_samp_factor = layout.lumaH;
        info.comp_info[0].v_samp_factor = layout.lumaV;
    }
    info.restart_interval = layout.restartInterval;
    if (layout.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (!layout.exif.empty())
    {
        std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
        app1.insert(app1.end(), layout.exif.begin(), layout.exif.end());
        jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    }
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<uint8_t*>(&samples[size_t(info.next_scanline) * layout.width * layout.components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

// Pixels of a JPEG fixture, top row first, RGB. A progressive file has
// libjpeg's usual ten scans.
inline std::vector<uint8_t> MakeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality = 95,
                                     bool progressive = false)
{
    JpegLayout layout;
    layout.width = width;
    layout.height = height;
    layout.quality = quality;
    layout.progressive = progressive;
    return MakeJpeg(layout, rgb);
}

// A JPEG whose top half is red and bottom half blue.
inline std::vector<uint8_t> MakeTwoBandJpeg(int width, int height, bool progressive = false)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = y < height / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = y < height / 2 ? 0 : 255;
        }
    return MakeJpeg(width, height, rgb, 95, progressive);
}
}  // namespace fixtures
