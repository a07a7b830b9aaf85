#pragma once
// Reads one barcode anywhere in a camera frame. zxing-cpp first searches
// the whole frame for every symbology with the hints that make it look
// hardest (more scan lines, every right-angle rotation, a downscaled pass
// for large frames): its linear and QR readers find codes anywhere that
// way. Its DataMatrix and Aztec readers look only around the middle of the
// image, so the frame is then cropped around each place a matrix code may
// sit (CodePlaces.h), best place first, and each crop is read for those two
// symbologies at two sizes around the place, each as it is, thresholded by
// its histogram (a code lit unevenly), enlarged twice when small (modules
// of 3 pixels that a tilt narrows further), contrast-stretched and
// sharpened (a soft focus), and both when small. The first code read is the
// answer.
// On one core a 640 x 480 frame takes about 10 ms (25 at most), a
// 1280 x 720 one about 20 (some 45 at most).
// Pure function; any thread, several at once.

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>

namespace barcode
{
struct DecodedCode
{
    int32_t format = 0;  // barcode::Format; kFormatNone when nothing was read
    std::string text;    // UTF-8
};

// gray: 8-bit, one channel, rows top to bottom. Raises what zxing-cpp or
// OpenCV raise for their internal errors.
DecodedCode DecodeFrame(const cv::Mat& gray);
}  // namespace barcode
