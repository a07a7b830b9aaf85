#pragma once
// Where in a camera frame a matrix code may sit. zxing-cpp's DataMatrix and
// Aztec readers look for a code's finder only around the middle of the image
// they are given, so a code near a corner of the frame is never read from
// the whole frame; the decoder crops the frame around each place found here
// instead. A place is a region dense with small dark modules: the frame's
// dark pixels (against their neighbourhood) and its edges are each closed
// into solid blobs, blobs thinner than a code are opened away (lines of text
// go, a code's square stays), and the compact, well-filled blobs that are
// left are the places. This runs on the frame and on two halvings of it, so
// codes from about 3 to 24 pixels a module are found with the same kernels.
// Pure function; any thread.

#include <opencv2/core.hpp>

#include <vector>

namespace barcode
{
struct CodePlace
{
    cv::Point2f centre;  // frame pixels
    cv::Size2f extent;   // frame pixels, the blob's upright bounding box
    float score = 0;     // 0..1: how square and how filled the blob is
};

// A busy frame's most likely places, which bounds a decode's time: 48 in a
// 640 x 480 frame (a page of text there shows some 35), in proportion to the
// area in others, so that a larger frame of the same page keeps its code
// among them.
int MaxCodePlaces(cv::Size frameSize);

// The places in an 8-bit grey frame, most code-like first, at most
// MaxCodePlaces; none for a frame smaller than a code.
std::vector<CodePlace> FindCodePlaces(const cv::Mat& gray);
}  // namespace barcode
