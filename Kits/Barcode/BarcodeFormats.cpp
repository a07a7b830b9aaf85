/*
 * Translates between the scripts' symbology bits and zxing-cpp's format values by scanning one
 * table in either direction, so a pair added there serves both lookups.
 */
#include "Kits/Barcode/BarcodeFormats.h"

#include <ZXing/BarcodeFormat.h>

#include <utility>

namespace barcode
{
namespace
{
using ZXing::BarcodeFormat;

// No value repeats on our side, so a lookup by our number has at most one match.
constexpr std::pair<int32_t, BarcodeFormat> kFormats[] = {
    {kFormatAztec, BarcodeFormat::Aztec},
    {kFormatCodabar, BarcodeFormat::Codabar},
    {kFormatCode39, BarcodeFormat::Code39},
    {kFormatCode93, BarcodeFormat::Code93},
    {kFormatCode128, BarcodeFormat::Code128},
    {kFormatDataMatrix, BarcodeFormat::DataMatrix},
    {kFormatEan8, BarcodeFormat::EAN8},
    {kFormatEan13, BarcodeFormat::EAN13},
    {kFormatItf, BarcodeFormat::ITF},
    {kFormatMaxiCode, BarcodeFormat::MaxiCode},
    {kFormatPdf417, BarcodeFormat::PDF417},
    {kFormatQrCode, BarcodeFormat::QRCode},
    {kFormatRss14, BarcodeFormat::DataBar},
    {kFormatRssExpanded, BarcodeFormat::DataBarExpanded},
    {kFormatUpcA, BarcodeFormat::UPCA},
    {kFormatUpcE, BarcodeFormat::UPCE},
    {kFormatMicroQrCode, BarcodeFormat::MicroQRCode},
};
}  // namespace

int BytesPerPixel(int32_t bitmapFormat)
{
    switch (bitmapFormat)
    {
    case kBitmapGray8: return 1;
    case kBitmapRgb24: return 3;
    default: return 0;
    }
}

uint32_t ZXingFormatOf(int32_t format)
{
    // The whole value must match: kFormatEan8 | kFormatEan13 is 192, which equals no entry and
    // gives 0.
    for (const auto& [ours, theirs] : kFormats)
        if (ours == format)
            return static_cast<uint32_t>(theirs);
    return 0;
}

int32_t FormatOfZXing(uint32_t zxingFormat)
{
    for (const auto& [ours, theirs] : kFormats)
        if (static_cast<uint32_t>(theirs) == zxingFormat)
            return ours;
    // The frame decoder takes this as nothing read, even when zxing-cpp's result is valid.
    return kFormatNone;
}
}  // namespace barcode
