// The decoder over camera frames of a printed page: a DataMatrix code read
// wherever it sits, however it is turned, down to 3 pixels a module, tilted
// and soft; large codes; a QR code anywhere; and a page without a code.
#include <gtest/gtest.h>

#include "Kits/Barcode/BarcodeFormats.h"
#include "Kits/Barcode/CodePlaces.h"
#include "Kits/Barcode/FrameDecoder.h"
#include "Kits/Barcode/Tests/Support/CodeShots.h"

namespace barcode::testing
{
namespace
{
constexpr Corner kCorners[] = {Corner::kTopLeft, Corner::kTopRight, Corner::kBottomRight, Corner::kBottomLeft};

std::string Describe(const CodeShot& shot)
{
    return std::string(NameOf(shot.corner)) + ", turned " + std::to_string(shot.quarterTurns * 90) + " degrees, " +
           std::to_string(shot.modulePixels) + " px modules, tilted " + std::to_string(shot.tiltDegrees) +
           " degrees, blur " + std::to_string(shot.blurSigma) + ", " + std::to_string(shot.frameSize.width) + " x " +
           std::to_string(shot.frameSize.height);
}

void ExpectRead(const CodeShot& shot)
{
    const cv::Mat frame = ShootCode(shot);
    ASSERT_FALSE(frame.empty()) << Describe(shot);
    const DecodedCode code = DecodeFrame(frame);
    EXPECT_EQ(code.format, shot.format) << Describe(shot);
    EXPECT_EQ(code.text, shot.text) << Describe(shot);
}

TEST(FrameDecoder, ReadsADataMatrixInEveryCornerAtEveryRightAngle)
{
    struct Condition
    {
        double tiltDegrees, blurSigma;
        cv::Size frameSize;
    };
    // Sharp and facing the camera; then tilted and a little soft, as a hand
    // holds it; then so in a larger frame, whose page shows more text than
    // the places a 640 x 480 frame is searched at.
    for (const Condition condition :
         {Condition{0, 0, {640, 480}}, Condition{25, 0.7, {640, 480}}, Condition{25, 0.7, {1280, 720}}})
    {
        for (Corner corner : kCorners)
        {
            for (int turns = 0; turns < 4; ++turns)
            {
                ExpectRead({.corner = corner,
                            .quarterTurns = turns,
                            .modulePixels = 3,
                            .tiltDegrees = condition.tiltDegrees,
                            .blurSigma = condition.blurSigma,
                            .frameSize = condition.frameSize,
                            .seed = turns * 4 + int(corner) + 1});
            }
        }
    }
}

TEST(FrameDecoder, ReadsCodesOfEverySizeAndShape)
{
    const CodeShot shots[] = {
        {.text = "ITEM-0003", .corner = Corner::kBottomRight, .modulePixels = 6},
        {.text = "ITEM-0003", .corner = Corner::kTopLeft, .quarterTurns = 1, .modulePixels = 12},
        {.text = "ITEM-0003", .corner = Corner::kMiddle, .modulePixels = 20},
        {.text = "https://example.org/items/0042", .corner = Corner::kTopRight, .modulePixels = 3.5},
        // A rectangular DataMatrix (the writer's choice for this text).
        {.text = "ITEM-0042-B", .corner = Corner::kBottomLeft, .quarterTurns = 3, .modulePixels = 4},
        {.text = "A7", .corner = Corner::kTopRight, .quarterTurns = 2, .modulePixels = 3, .tiltDegrees = 20},
    };
    for (const CodeShot& shot : shots)
        ExpectRead(shot);
}

TEST(FrameDecoder, ReadsSmallCodesOutOfFocus)
{
    // Modules of 3 pixels under a blur of 1.2: shots each read only once
    // the enlarged crop is sharpened too.
    const CodeShot base{.modulePixels = 3, .tiltDegrees = 10, .blurSigma = 1.2};
    struct Place
    {
        Corner corner;
        int quarterTurns, seed;
        const char* text;
    };
    const Place places[] = {
        {Corner::kTopLeft, 2, 168, "CAT-12-ITEM-0042"},   {Corner::kTopRight, 1, 165, "CAT-12-ITEM-0042"},
        {Corner::kTopRight, 1, 181, "ITEM-0107"},         {Corner::kBottomLeft, 1, 199, "CAT-12-ITEM-0042"},
        {Corner::kBottomRight, 2, 234, "CAT-12-ITEM-0042"},
    };
    for (const Place& place : places)
    {
        CodeShot shot = base;
        shot.text = place.text;
        shot.corner = place.corner;
        shot.quarterTurns = place.quarterTurns;
        shot.seed = place.seed;
        ExpectRead(shot);
    }
}

TEST(FrameDecoder, ReadsAQrCodeAndAnAztecCodeAnywhere)
{
    ExpectRead({.format = kFormatQrCode, .corner = Corner::kBottomLeft, .quarterTurns = 1, .modulePixels = 3});
    ExpectRead({.format = kFormatAztec, .corner = Corner::kTopRight, .modulePixels = 3, .tiltDegrees = 15});
}

TEST(FrameDecoder, APageWithoutACodeReadsNothing)
{
    for (int seed = 1; seed <= 3; ++seed)
    {
        const DecodedCode code = DecodeFrame(PrintedPage({640, 480}, seed));
        EXPECT_EQ(code.format, kFormatNone) << seed;
        EXPECT_TRUE(code.text.empty()) << seed;
    }
}

TEST(CodePlaces, FindTheCodeAmongTheTextAndBoundTheSearch)
{
    const CodeShot shot{.corner = Corner::kBottomRight, .quarterTurns = 1, .modulePixels = 3, .tiltDegrees = 20};
    const std::vector<CodePlace> places = FindCodePlaces(ShootCode(shot));
    ASSERT_LE(places.size(), size_t(MaxCodePlaces({640, 480})));
    // The code of 14 + 4 modules sits in the bottom right corner.
    const float side = 18 * 3;
    const cv::Point2f centre(640 - 6 - side / 2, 480 - 6 - side / 2);
    auto near = [&](const CodePlace& p) {
        const float longer = std::max(p.extent.width, p.extent.height);
        return cv::norm(p.centre - centre) < 0.2 * side && longer > 0.6 * side && longer < 1.4 * side;
    };
    EXPECT_TRUE(std::any_of(places.begin(), places.end(), near)) << places.size() << " places";
    EXPECT_TRUE(FindCodePlaces(cv::Mat(20, 20, CV_8UC1, cv::Scalar(128))).empty()) << "a frame smaller than a code";
}
// Frames of any size and content read nothing, without a read outside the
// frame: the smallest, a very wide and a very tall strip,
// one larger than any camera's, and flat or noisy ones.
TEST(FrameDecoder, ExtremeFramesWithoutACodeReadNothing)
{
    cv::Mat noise(480, 640, CV_8UC1);
    cv::randu(noise, 0, 256);
    struct Case
    {
        const char* what;
        cv::Mat frame;
    };
    const Case cases[] = {
        {"1 x 1", cv::Mat(1, 1, CV_8UC1, cv::Scalar(0))},
        {"2 x 3", cv::Mat(3, 2, CV_8UC1, cv::Scalar(255))},
        {"4096 x 1 strip", cv::Mat(1, 4096, CV_8UC1, cv::Scalar(128))},
        {"1 x 4096 strip", cv::Mat(4096, 1, CV_8UC1, cv::Scalar(128))},
        {"4096 x 8 strip", cv::Mat(8, 4096, CV_8UC1, cv::Scalar(0))},
        {"all black", cv::Mat(480, 640, CV_8UC1, cv::Scalar(0))},
        {"all white", cv::Mat(480, 640, CV_8UC1, cv::Scalar(255))},
        {"noise", noise},
        {"4096 x 4096 white", cv::Mat(4096, 4096, CV_8UC1, cv::Scalar(255))},
    };
    for (const Case& c : cases)
    {
        const DecodedCode code = DecodeFrame(c.frame);
        EXPECT_EQ(code.format, kFormatNone) << c.what;
    }
}
}  // namespace
}  // namespace barcode::testing
