#include "Kits/HostOS/Graphics/Image.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace hostos {
namespace {
struct FileCloser {
  void operator()(FILE* file) const { if (file) std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;
}  // namespace

bool writePng(const Image& image, const std::string& path, std::string& error) {
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    error = "cannot write an empty or inconsistent image to '" + path + "'";
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create '" + path + "'";
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_stdio(&png, file.get(), 0, image.rgba.data(), 0, nullptr)) {
    error = "cannot write PNG '" + path + "': " + png.message;
    return false;
  }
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
  png.format = PNG_FORMAT_RGBA;
  Image read;
  read.width = static_cast<int>(png.width);
  read.height = static_cast<int>(png.height);
  read.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, read.rgba.data(), 0, nullptr)) {
    error = "cannot decode PNG '" + path + "': " + png.message;
    png_image_free(&png);
    return false;
  }
  image = std::move(read);
  return true;
}

}  // namespace hostos
