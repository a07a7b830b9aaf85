#pragma once
// The data file of a data set ("<name>.dat"): the target images, 8-bit grey,
// keyed by target name. Binary, little-endian:
//
//   "KYVXTGT1"                 8 bytes, magic
//   version                    u32, 1
//   target count               u32, 1..kMaxTargets
//   per target:
//     name length, name        u16 (1..255), bytes
//     width, height            u32 each, kMinImageSide..kMaxImageSide pixels
//     pixels                   width * height bytes, rows top to bottom
//   CRC-32 of all bytes above  u32
//
// Files arrive over the network, so every count and size is checked against
// the bytes present before anything is allocated, and the checksum catches a
// truncated or damaged download. Plain functions: safe on any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace tracking
{
struct TargetImage
{
    std::string name;
    int width = 0;   // pixels
    int height = 0;  // pixels
    std::vector<std::uint8_t> pixels;  // width * height grey bytes
};

constexpr std::uint32_t kMaxTargets = 1024;
constexpr int kMinImageSide = 16;    // pixels; smaller pages carry too few features
constexpr int kMaxImageSide = 4096;  // pixels

bool ParseDataSetData(const std::vector<std::uint8_t>& bytes, std::vector<TargetImage>* images, std::string* error);
std::vector<std::uint8_t> FormatDataSetData(const std::vector<TargetImage>& images);
}  // namespace tracking
