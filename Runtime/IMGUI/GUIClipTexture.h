#pragma once
// The clip-texture matrix: the GUI cuts drawing at the current clip
// rectangle with a tiny texture (opaque inside, a one-texel transparent
// frame) sampled through the device's built-in matrix
// "_GUIClipTextureMatrix", so that clipping works under any GUI matrix.
// Threading: main thread only.
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"

// The matrix for a local rectangle: a point inside maps to texture
// coordinates between 1/16 and 15/16 (the opaque texels), one outside to the
// frame. An empty rectangle (width or height <= 0) gets scale 0 and offset 0,
// which maps every point to the transparent corner texel.
Matrix4x4f ComputeGUIClipTextureMatrix(const Rectf& rect);
// Writes that matrix into the current device (nothing without a device).
void SetClipRect(const Rectf& rect);
