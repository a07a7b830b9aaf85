/*
 * Converts images to and from PNG with libpng's simplified API, in files or in memory. Both
 * writers first check that the pixel buffer matches the stated size, while both readers parse the
 * header and leave the size limit and decoding to `finishRead`. Failures return false with a
 * message in `error`.
 */
#include "Kits/HostOS/Graphics/Image.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <string>

namespace hostos {
namespace {
struct FileCloser {
  void operator()(FILE* file) const { if (file) std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool isConsistent(const Image& image) {
  // libpng gets only a raw pointer, so a short buffer would be read past its end. A 2x3 image
  // needs exactly 24 bytes. The cast makes the product size_t, beyond int's range.
  return !image.empty() && image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4;
}

png_image describe(const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  return png;
}

// Finishes a read begun on `png` into `image`.
bool finishRead(png_image& png, Image& image, std::string& error) {
  constexpr png_uint_32 kMaxSide = 16384;  // pixels; larger images are refused, not allocated
  if (png.width > kMaxSide || png.height > kMaxSide) {
    error = "PNG too large (" + std::to_string(png.width) + "x" + std::to_string(png.height) + ")";
    // Beginning a read allocates state inside `png`, which must be released when the read is
    // abandoned.
    png_image_free(&png);
    return false;
  }
  // Has libpng convert any source format to RGBA8. It must precede PNG_IMAGE_SIZE, which depends
  // on the format.
  png.format = PNG_FORMAT_RGBA;
  // Decoding into a local leaves the caller's image untouched on failure.
  Image read;
  read.width = static_cast<int>(png.width);
  read.height = static_cast<int>(png.height);
  read.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, read.rgba.data(), 0, nullptr)) {
    error = std::string("cannot decode PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  image = std::move(read);
  return true;
}
}  // namespace

bool writePng(const Image& image, const std::string& path, std::string& error) {
  if (!isConsistent(image)) {
    error = "cannot write an empty or inconsistent image to '" + path + "'";
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create '" + path + "'";
    return false;
  }
  png_image png = describe(image);
  png.flags |= PNG_IMAGE_FLAG_FAST;
  if (!png_image_write_to_stdio(&png, file.get(), 0, image.rgba.data(), 0, nullptr)) {
    error = "cannot write PNG '" + path + "': " + png.message;
    return false;
  }
  // Flushing brings out errors in buffered writes, such as a full disk, which the closer's ignored
  // fclose result would hide.
  if (std::fflush(file.get()) != 0) {
    error = "cannot write PNG '" + path + "'";
    return false;
  }
  return true;
}

bool readPng(const std::string& path, Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = "cannot read PNG '" + path + "': " + png.message;
    return false;
  }
  return finishRead(png, image, error);
}

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error) {
  if (!isConsistent(image)) {
    error = "cannot encode an empty or inconsistent image";
    return false;
  }
  png_image png = describe(image);
  png_alloc_size_t size = 0;
  // With a null buffer this pass only computes the encoded size; the second pass writes the bytes.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
    error = std::string("cannot encode PNG: ") + png.message;
    return false;
  }
  out.resize(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
    error = std::string("cannot encode PNG: ") + png.message;
    return false;
  }
  // The second call stores the number of bytes written in `size`.
  out.resize(size);
  return true;
}

bool decodePng(const std::vector<uint8_t>& bytes, Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = std::string("cannot read PNG: ") + png.message;
    return false;
  }
  return finishRead(png, image, error);
}

}  // namespace hostos
