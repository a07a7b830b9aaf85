#define ZX_USE_UTF8 1
#include "Kits/Barcode/ScriptEntryPoints.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "Kits/Barcode/BarcodeFormats.h"

namespace
{
ZXing::ImageFormat ImageFormatOf(int32_t bitmapFormat)
{
    return bitmapFormat == barcode::kBitmapGray8 ? ZXing::ImageFormat::Lum : ZXing::ImageFormat::RGB;
}
}  // namespace

extern "C" int32_t KyvexBarcodeDecode(const uint8_t* pixels, int32_t byteCount, int32_t width, int32_t height,
                                      int32_t bitmapFormat, int32_t* format, uint8_t* text, int32_t capacity)
{
    if (format)
        *format = barcode::kFormatNone;
    const int bytesPerPixel = barcode::BytesPerPixel(bitmapFormat);
    if (bytesPerPixel == 0)
        return kKyvexBarcodeBadLayout;
    if (!pixels || width < 1 || height < 1 || int64_t(width) * height * bytesPerPixel != byteCount)
        return kKyvexBarcodeBadImage;
    if (capacity < 0 || (capacity > 0 && !text))
        return kKyvexBarcodeBadBuffer;
    try
    {
        const ZXing::Result result =
            ZXing::ReadBarcode(ZXing::ImageView(pixels, width, height, ImageFormatOf(bitmapFormat)));
        const int32_t read = barcode::FormatOfZXing(static_cast<uint32_t>(result.format()));
        if (!result.isValid() || read == barcode::kFormatNone)
            return kKyvexBarcodeNoCode;
        const std::string utf8 = result.text();
        if (utf8.size() > size_t(INT32_MAX))
            return kKyvexBarcodeDecoderFailed;
        if (format)
            *format = read;
        if (capacity > 0)
            std::memcpy(text, utf8.data(), std::min(utf8.size(), size_t(capacity)));
        return int32_t(utf8.size());
    }
    catch (const std::exception&)
    {
        return kKyvexBarcodeDecoderFailed;
    }
}
