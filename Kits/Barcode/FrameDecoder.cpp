#define ZX_USE_UTF8 1
#include "Kits/Barcode/FrameDecoder.h"

#include <ZXing/ReadBarcode.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "Kits/Barcode/BarcodeFormats.h"
#include "Kits/Barcode/CodePlaces.h"

namespace barcode
{
namespace
{
// Crops around a place: its extent grown on every side by a share of its
// longer side (so a long thin code keeps a quiet zone across), snug then roomy.
constexpr float kCropMargins[] = {0.2f, 0.5f};
constexpr float kMaxEnlargedSide = 100;         // pixels; places no longer than this are also read enlarged twice
constexpr double kSharpenSigma = 1.0;           // pixels, the blur an unsharp mask takes away
constexpr double kSharpenAmount = 1.0;

ZXing::ImageView ViewOf(const cv::Mat& gray)
{
    return ZXing::ImageView(gray.data, gray.cols, gray.rows, ZXing::ImageFormat::Lum, int(gray.step));
}

DecodedCode Decoded(const ZXing::Result& result)
{
    DecodedCode code;
    const int32_t format = FormatOfZXing(static_cast<uint32_t>(result.format()));
    if (result.isValid() && format != kFormatNone)
    {
        code.format = format;
        code.text = result.text();
    }
    return code;
}

ZXing::DecodeHints WholeFrameHints()
{
    return ZXing::DecodeHints().setTryHarder(true).setTryRotate(true).setTryDownscale(true);
}

// The symbologies whose finders zxing-cpp looks for around the image's middle only.
ZXing::DecodeHints CropHints(ZXing::Binarizer binarizer)
{
    return ZXing::DecodeHints()
        .setFormats(ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::Aztec)
        .setTryHarder(true)
        .setTryRotate(false)
        .setTryDownscale(false)
        .setBinarizer(binarizer);
}

// sharpenSigma: pixels of the crop given, kSharpenSigma scaled with it.
cv::Mat StretchedAndSharpened(const cv::Mat& crop, double sharpenSigma)
{
    cv::Mat stretched, soft, sharp;
    cv::normalize(crop, stretched, 0, 255, cv::NORM_MINMAX);
    cv::GaussianBlur(stretched, soft, {0, 0}, sharpenSigma);
    cv::addWeighted(stretched, 1 + kSharpenAmount, soft, -kSharpenAmount, 0, sharp);
    return sharp;
}

DecodedCode ReadCrop(const cv::Mat& crop, const CodePlace& place)
{
    static const ZXing::DecodeHints local = CropHints(ZXing::Binarizer::LocalAverage);
    static const ZXing::DecodeHints histogram = CropHints(ZXing::Binarizer::GlobalHistogram);
    DecodedCode code = Decoded(ZXing::ReadBarcode(ViewOf(crop), local));
    if (code.format == kFormatNone)
        code = Decoded(ZXing::ReadBarcode(ViewOf(crop), histogram));
    const bool small = std::max(place.extent.width, place.extent.height) <= kMaxEnlargedSide;
    cv::Mat enlarged;
    if (code.format == kFormatNone && small)
    {
        cv::resize(crop, enlarged, {}, 2, 2, cv::INTER_CUBIC);
        code = Decoded(ZXing::ReadBarcode(ViewOf(enlarged), local));
    }
    if (code.format == kFormatNone)
        code = Decoded(ZXing::ReadBarcode(ViewOf(StretchedAndSharpened(crop, kSharpenSigma)), local));
    // Small modules out of focus: sharpened at the enlarged size.
    if (code.format == kFormatNone && small)
        code = Decoded(ZXing::ReadBarcode(ViewOf(StretchedAndSharpened(enlarged, 2 * kSharpenSigma)), local));
    return code;
}
}  // namespace

DecodedCode DecodeFrame(const cv::Mat& gray)
{
    DecodedCode code = Decoded(ZXing::ReadBarcode(ViewOf(gray), WholeFrameHints()));
    if (code.format != kFormatNone)
        return code;
    const cv::Rect frame(0, 0, gray.cols, gray.rows);
    for (const CodePlace& place : FindCodePlaces(gray))
    {
        const float longer = std::max(place.extent.width, place.extent.height);
        for (float margin : kCropMargins)
        {
            const cv::Size2f around(place.extent.width + 2 * margin * longer, place.extent.height + 2 * margin * longer);
            const cv::Rect crop =
                cv::Rect(cv::Rect2f(place.centre - cv::Point2f(around.width / 2, around.height / 2), around)) & frame;
            if (crop.empty())
                continue;
            code = ReadCrop(gray(crop), place);
            if (code.format != kFormatNone)
                return code;
        }
    }
    return code;
}
}  // namespace barcode
