/*
 * Wraps the decoder in a C call that reports failures as negative numbers. The arguments are
 * checked first, then the pixels become a grey image, DecodeFrame reads it, and the text is copied
 * out. Calls share no state.
 */
#include "Kits/Barcode/ScriptEntryPoints.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <exception>

#include "Kits/Barcode/BarcodeFormats.h"
#include "Kits/Barcode/FrameDecoder.h"

namespace
{
// The image's grey levels: its own pixels for a grey image, else converted.
cv::Mat GrayOf(const uint8_t* pixels, int32_t width, int32_t height, int32_t bitmapFormat)
{
    // Wraps the caller's memory without copying, so the result is valid only while that buffer
    // lives. The const_cast is there for cv::Mat's constructor.
    if (bitmapFormat == barcode::kBitmapGray8)
        return cv::Mat(height, width, CV_8UC1, const_cast<uint8_t*>(pixels));
    cv::Mat gray;
    cv::cvtColor(cv::Mat(height, width, CV_8UC3, const_cast<uint8_t*>(pixels)), gray, cv::COLOR_RGB2GRAY);
    return gray;
}
}  // namespace

extern "C" int32_t KyvexBarcodeDecode(const uint8_t* pixels, int32_t byteCount, int32_t width, int32_t height,
                                      int32_t bitmapFormat, int32_t* format, uint8_t* text, int32_t capacity)
{
    // Cleared before the checks, so an early return leaves no stale symbology behind.
    if (format)
        *format = barcode::kFormatNone;
    const int bytesPerPixel = barcode::BytesPerPixel(bitmapFormat);
    if (bytesPerPixel == 0)
        return kKyvexBarcodeBadLayout;
    // Rows must be packed without padding: 640 x 480 at 3 bytes a pixel takes exactly 921600
    // bytes.
    if (!pixels || width < 1 || height < 1 || int64_t(width) * height * bytesPerPixel != byteCount)
        return kKyvexBarcodeBadImage;
    if (capacity < 0 || (capacity > 0 && !text))
        return kKyvexBarcodeBadBuffer;
    // The conversion sits inside the try as well, since OpenCV reports errors by throwing and an
    // exception must not cross the C boundary.
    try
    {
        const barcode::DecodedCode code = barcode::DecodeFrame(GrayOf(pixels, width, height, bitmapFormat));
        if (code.format == barcode::kFormatNone)
            return kKyvexBarcodeNoCode;
        const std::string& utf8 = code.text;
        // The length is returned as an int32_t whose negative values are statuses, so a longer
        // text would be mistaken for one.
        if (utf8.size() > size_t(INT32_MAX))
            return kKyvexBarcodeDecoderFailed;
        if (format)
            *format = code.format;
        // The cut counts bytes, so it may split a UTF-8 character. With capacity 0 nothing is
        // copied and the call only asks for the length.
        if (capacity > 0)
            std::memcpy(text, utf8.data(), std::min(utf8.size(), size_t(capacity)));
        return int32_t(utf8.size());
    }
    catch (const std::exception&)
    {
        return kKyvexBarcodeDecoderFailed;
    }
}
