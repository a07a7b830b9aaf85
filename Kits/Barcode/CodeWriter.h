#pragma once
// Matrix codes drawn as grey images, for printed pages in fixtures and for
// tests of the decoder: a code of the smallest size that holds the text,
// each module a square of moduleSize pixels, inside a white quiet zone of
// quietModules modules on every side. Pure; any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace barcode
{
struct CodeImage
{
    int width = 0, height = 0;    // pixels
    std::vector<uint8_t> pixels;  // one byte a pixel, rows top to bottom: 0 black, 255 white
};

// Writes the UTF-8 text as a code of the format (barcode::Format: DataMatrix,
// QR code, Aztec or PDF417). False, with the reason in *error, for another
// format, a module size or quiet zone out of 1..64 and 0..16, or a text the
// format cannot hold.
bool WriteCode(int32_t format, const std::string& text, int moduleSize, int quietModules, CodeImage* image,
               std::string* error);
}  // namespace barcode
