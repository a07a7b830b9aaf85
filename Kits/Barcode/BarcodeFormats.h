#pragma once
// The numbering the app's scripts use for barcode symbologies and for the
// pixel layouts of the images they hand in (stable values: the managed
// layer's enumerations mirror them), and its mapping onto zxing-cpp's own.
// Pure functions; any thread.
#include <cstdint>

namespace barcode
{
// Symbologies, one bit each.
enum Format : int32_t
{
    kFormatNone = 0,
    kFormatAztec = 1,
    kFormatCodabar = 2,
    kFormatCode39 = 4,
    kFormatCode93 = 8,
    kFormatCode128 = 16,
    kFormatDataMatrix = 32,
    kFormatEan8 = 64,
    kFormatEan13 = 128,
    kFormatItf = 256,
    kFormatMaxiCode = 512,
    kFormatPdf417 = 1024,
    kFormatQrCode = 2048,
    kFormatRss14 = 4096,
    kFormatRssExpanded = 8192,
    kFormatUpcA = 16384,
    kFormatUpcE = 32768,
    kFormatMicroQrCode = 65536,
};

// Pixel layouts of images to decode; rows top to bottom, no padding.
enum BitmapFormat : int32_t
{
    kBitmapUnknown = 0,
    kBitmapGray8 = 1,  // one luminance byte a pixel
    kBitmapRgb24 = 2,  // R, G, B bytes a pixel
};

// Bytes a pixel of the layout; 0 for a layout the kit does not read.
int BytesPerPixel(int32_t bitmapFormat);

// zxing-cpp's format value for one of ours, and back; unknown values map to
// none (0) both ways.
uint32_t ZXingFormatOf(int32_t format);
int32_t FormatOfZXing(uint32_t zxingFormat);
}  // namespace barcode
