/*
 * Draws text as a code by having zxing-cpp encode it at the smallest size, then enlarging that
 * matrix into a bordered grey image. Arguments are checked first and the encoder's standard
 * exceptions become an error text, so on those failures the image is left untouched.
 */
#include "Kits/Barcode/CodeWriter.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

#include "Kits/Barcode/BarcodeFormats.h"

namespace barcode
{
bool WriteCode(int32_t format, const std::string& text, int moduleSize, int quietModules, CodeImage* image,
               std::string* error)
{
    if (format != kFormatDataMatrix && format != kFormatQrCode && format != kFormatAztec && format != kFormatPdf417)
    {
        *error = "only DataMatrix, QR, Aztec and PDF417 codes are written, not format " + std::to_string(format);
        return false;
    }
    if (moduleSize < 1 || moduleSize > 64 || quietModules < 0 || quietModules > 16)
    {
        *error = "a module size of 1 to 64 pixels and a quiet zone of 0 to 16 modules are written";
        return false;
    }
    ZXing::BitMatrix modules;
    try
    {
        // A size of 0 asks for the smallest matrix, one pixel a module. Texts
        // are UTF-8 (DataMatrix takes none but ASCII and Latin-1).
        modules = ZXing::MultiFormatWriter(static_cast<ZXing::BarcodeFormat>(ZXingFormatOf(format)))
                      .setMargin(0)
                      .setEncoding(ZXing::CharacterSet::UTF8)
                      .encode(text, 0, 0);
    }
    catch (const std::exception& e)
    {
        *error = std::string("the text cannot be written as that code: ") + e.what();
        return false;
    }
    // The encoder's own margin is 0, so the quiet zone is added here: 20 modules at size 4 with 2
    // quiet modules give a border of 8 and a width of 80 + 16 = 96.
    const int border = quietModules * moduleSize;
    image->width = modules.width() * moduleSize + 2 * border;
    image->height = modules.height() * moduleSize + 2 * border;
    image->pixels.assign(size_t(image->width) * image->height, 255);
    // x and y skip the border; at size 4, pixels 4 to 7 all divide down to module 1.
    for (int y = 0; y < image->height - 2 * border; ++y)
        for (int x = 0; x < image->width - 2 * border; ++x)
            if (modules.get(x / moduleSize, y / moduleSize))
                image->pixels[size_t(y + border) * image->width + x + border] = 0;
    return true;
}
}  // namespace barcode
