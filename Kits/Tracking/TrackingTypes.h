#pragma once
// Value types shared by the tracking kit's API: statuses, pixel formats,
// camera images, intrinsics and poses. Plain data, safe to copy between
// threads; nothing here refers to OpenCV so callers need not include it.

#include <array>
#include <cstdint>
#include <vector>

namespace tracking
{
// Status of one trackable. Detected, Tracked and ExtendedTracked mean the
// page is found; every other value means it is not.
enum TrackableStatus : int
{
    kStatusNotFound = 0,         // not in view, or its data set is inactive
    kStatusUndefined = 1,        // kept for callers that pass it through; never reported by the tracker
    kStatusDetected = 2,         // found in this frame after not being found
    kStatusTracked = 3,          // followed from the previous frame
    kStatusExtendedTracked = 4,  // followed while part of the page lies outside the camera view
};

inline bool IsFoundStatus(int status)
{
    return status == kStatusDetected || status == kStatusTracked || status == kStatusExtendedTracked;
}

// Pixel formats of camera images. Only RGB888 is delivered by the camera.
enum PixelFormat : int
{
    kPixelFormatUnknown = 0,
    kPixelFormatRGB888 = 2,  // 3 bytes a pixel, R then G then B, rows packed
};

// Focus modes the camera accepts; our frame sources have fixed focus, so
// every valid mode is accepted and changes nothing.
enum FocusMode : int
{
    kFocusModeNormal = 0,
    kFocusModeTriggerAuto = 1,
    kFocusModeContinuousAuto = 2,
    kFocusModeInfinity = 3,
    kFocusModeMacro = 4,
};

// Where a data set path points. Only absolute file paths are supported.
enum StorageType : int
{
    kStorageApplication = 0,
    kStorageAppResources = 1,
    kStorageAbsolute = 2,
};

// An image in memory that its holder owns outright (a camera image handed to a
// caller is a copy, so a worker thread may read it while the camera moves on).
struct Image
{
    int width = 0;   // pixels, the buffer width
    int height = 0;  // pixels, the buffer height
    PixelFormat format = kPixelFormatRGB888;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes for RGB888, rows top to bottom
};

struct Point2
{
    float x = 0;  // pixels, right
    float y = 0;  // pixels, down
};

// Pinhole camera model in pixels, without lens distortion. Our camera's
// intrinsics are fixed by the frame size: focal length equal to the frame width
// (a horizontal field of view of 2 * atan(0.5), about 53.1 degrees) and the
// principal point at the frame centre.
struct CameraIntrinsics
{
    int width = 0;  // pixels
    int height = 0; // pixels
    float fx = 0;   // pixels
    float fy = 0;   // pixels
    float cx = 0;   // pixels
    float cy = 0;   // pixels

    static CameraIntrinsics ForFrameSize(int width, int height);
};

// How well a found page's own appearance fits where the tracker put it,
// measured on the page points aligned in the frame. A page is reported
// detected or tracked only while its fit is good. One that is still followed
// but fits poorly (heavy motion blur, say) is reported extended-tracked while
// its place is roughly known, and lost while it is not; callers can tell a
// confident pose from a rough one and read how rough it is.
struct FitQuality
{
    bool good = false;         // within the tracker's limits below
    float error = 0;           // pixels, RMS distance of the aligned points from the fitted page
    float alignedShare = 0;    // 0..1, share of the page's alignment points in view that aligned
    int alignedPoints = 0;     // how many aligned

    static constexpr float kMaxGoodError = 1.0f;        // pixels
    static constexpr float kMinGoodAlignedShare = 0.3f;
    static constexpr int kMinGoodAlignedPoints = 12;
};

// Pose of a target in camera space: a point p of the target maps to
// rotation * p + translation. Camera space: x right, y down, z forward along
// the viewing direction. Target space: origin at the page centre, x to the
// page's right, y to its top, z out of the printed face; units are those of
// the target's physical width and height in its data set.
struct Pose
{
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major 3x3
    std::array<float, 3> translation{0, 0, 0};
};
}  // namespace tracking
