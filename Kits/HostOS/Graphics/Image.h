#pragma once
// An RGBA8 image, rows top to bottom, and its PNG form (libpng).
#include <cstdint>
#include <string>
#include <vector>

namespace hostos {

struct Image {
  int width = 0, height = 0;   // pixels, >= 0
  std::vector<uint8_t> rgba;   // width * height * 4 bytes

  bool empty() const { return width == 0 || height == 0; }
  const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// A file written for reading back (presented frames, test fixtures): with
// libpng's fast settings, several times quicker than its default and a
// larger file with the same pixels.
bool writePng(const Image& image, const std::string& path, std::string& error);
bool readPng(const std::string& path, Image& image, std::string& error);
// The same in memory.
bool encodePng(const Image& image, std::vector<uint8_t>& png, std::string& error);
bool decodePng(const std::vector<uint8_t>& png, Image& image, std::string& error);

}  // namespace hostos
