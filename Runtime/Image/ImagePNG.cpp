/*
 * Encodes a CPU image as PNG in memory and can hand the finished bytes to the file system.
 * EncodeImageToPNG settles the pixel format, then WritePNG drives libpng, whose output reaches the
 * vector through AppendToVector.
 */
#include "Runtime/Image/ImagePNG.h"

#include <algorithm>
#include <png.h>

#include "Runtime/Files/VFS/FileFunctions.h"

namespace
{
void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    const size_t needed = out->size() + length;
    // Grows by at least half, so many small writes do not each reallocate: a capacity of 4096 that
    // needs 4100 becomes 6144.
    if (needed > out->capacity())
        out->reserve(std::max(needed, out->capacity() + out->capacity() / 2));
    out->insert(out->end(), data, data + length);
}

// libpng's default flush treats the I/O pointer as a FILE, but here it is a vector.
void NoFlush(png_structp) {}

// Writes an RGB24 or RGBA32 image; no object with a destructor lives in the
// setjmp scope.
bool WritePNG(const ImageRef& image, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The null test comes first, so setjmp is reached only with both structs created. A libpng
    // error in the calls below jumps back here and ends in the cleanup branch.
    if (info == nullptr || setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf))))
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, &AppendToVector, &NoFlush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
                 image.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GetRowPtr steps by the image's row bytes, so a view into a larger image encodes correctly
    // too.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

bool EncodeImageToPNG(const ImageRef& image, std::vector<uint8_t>& out)
{
    if (!image.IsValidImage())
        return false;
    const int target = HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    // Declared outside the branch because source may point to it until WritePNG returns.
    Image converted;
    const ImageRef* source = &image;
    if (image.GetFormat() != target)
    {
        converted.Reformat(image.GetWidth(), image.GetHeight(), target, true);
        converted.BlitImage(image, kImageBlitCopy);
        source = &converted;
    }
    // out may already hold bytes, so success is judged by growth rather than by being non-empty.
    const size_t before = out.size();
    out.reserve(before + 4096);
    return WritePNG(*source, out) && out.size() > before;
}

bool SaveImageToPNGFile(const ImageRef& image, const std::string& path)
{
    std::vector<uint8_t> png;
    // A failed encode short-circuits, so no file is written.
    return EncodeImageToPNG(image, png) && WriteBytesToFile(png.data(), png.size(), path);
}
