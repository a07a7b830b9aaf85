#pragma once
// Camera frames of a printed page with a matrix code on it, for the
// decoder's tests and the app's scanner fixtures: the page is text and
// pictures; the code (drawn by the kit's writer) sits near one corner of the
// frame, turned by right angles, at a given size of its modules in camera
// pixels and tilted away from the camera about its horizontal axis; the shot
// may be soft (a Gaussian blur) and carries a camera's noise. Pure; any thread.

#include <opencv2/core.hpp>

#include <string>

namespace barcode::testing
{
enum class Corner
{
    kTopLeft,
    kTopRight,
    kBottomRight,
    kBottomLeft,
    kMiddle,
};

struct CodeShot
{
    int32_t format = 32;         // barcode::Format of the code
    std::string text = "ITEM-0003";
    Corner corner = Corner::kTopLeft;
    int quarterTurns = 0;        // 0..3, clockwise
    double modulePixels = 3;     // camera pixels a module, at the code's near edge
    double tiltDegrees = 0;      // away from the camera about the code's horizontal axis
    double blurSigma = 0;        // pixels, 0 for a sharp shot
    double noiseSigma = 3;       // grey levels
    cv::Size frameSize{640, 480};
    int seed = 1;                // the page's drawing and the noise
};

// An 8-bit grey frame; empty when the writer cannot write the code.
cv::Mat ShootCode(const CodeShot& shot);

// A printed page of text lines and pictures filling a frame of the size,
// with no code on it: what the camera sees between codes.
cv::Mat PrintedPage(cv::Size size, int seed);

const char* NameOf(Corner corner);
}  // namespace barcode::testing
