#pragma once
// PNG files of CPU images: 8 bits a channel, RGB for an image without alpha
// and RGBA with it (other formats are converted first); the image's last
// row (the top of the picture) becomes the file's first row, so the file
// shows the picture upright. Compression level 1 favours speed.
//
// Threading: no shared state; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Image/Image.h"

// Appends the PNG file of `image` to `png`; false when libpng fails or
// nothing was written (an image without data).
bool EncodeImageToPNG(const ImageRef& image, std::vector<uint8_t>& png);
// Encodes and writes through the file system; true when the file was written.
bool SaveImageToPNGFile(const ImageRef& image, const std::string& path);
