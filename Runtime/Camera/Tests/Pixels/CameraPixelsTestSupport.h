#pragma once
// The back buffer of the camera pixel tests: 256x256 pixels.
constexpr int kCameraPixelsSize = 256;
