/*
 * Encodes an image as PNG in memory through libpng and optionally writes the bytes to a file.
 * libpng hands its output piece by piece to AppendToVector, which finds the target vector through
 * the I/O pointer.
 */
#include "Runtime/Textures/Image/ImagePNG.h"

#include <png.h>

#include "Runtime/Files/VFS/FileFunctions.h"

namespace {
void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
}  // namespace

bool EncodeImageToPNG(const ImageRef& image, std::vector<uint8_t>& out)
{
    const int format = image.GetFormat();
    if (!image.IsValidImage() || (format != kTexFormatRGB24 && format != kTexFormatRGBA32))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test covers both failures, as info is also null when png could not be created.
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so this must precede the calls that write. After
    // such an error `out` may hold part of a file.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    out.clear();
    png_set_write_fn(png, &out, &AppendToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
                 format == kTexFormatRGBA32 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first, so rows go out from the last to row 0: a height of 3 writes 2,
    // 1, 0.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool SaveImageToPNGFile(const ImageRef& image, const std::string& path)
{
    std::vector<uint8_t> png;
    // A failed encoding stops here and no file is written.
    return EncodeImageToPNG(image, png) && WriteBytesToFile(png.data(), png.size(), path);
}
