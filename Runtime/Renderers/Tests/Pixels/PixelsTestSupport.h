#pragma once
// The back buffer of the mesh renderer pixel tests: 64x64 pixels.
constexpr int kPixelTargetSize = 64;
