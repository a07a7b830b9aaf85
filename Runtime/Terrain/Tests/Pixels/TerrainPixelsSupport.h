#pragma once
// The back buffer of the terrain pixel tests: 64x64 pixels.
constexpr int kTerrainPixelTargetSize = 64;
