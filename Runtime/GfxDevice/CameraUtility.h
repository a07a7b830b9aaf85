#pragma once
// Small screen and matrix operations shared by cameras, image effects, GUI,
// lighting and shader warm-up (so they sit with the device, the lowest
// library that uses them): whole-pixel rectangles, viewports, pixel and full-screen
// orthographic matrices (with the half-texel offset some devices need),
// scopes that restore the device matrices, frustum planes of a matrix and
// the camera clip planes published to shaders.
//
// Threading: the device functions run on the device's thread; the pure ones
// (RoundRectToInt, RectToOrthoMatrix, ExtractProjectionPlanes) anywhere.
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// Rounds a float rectangle to whole pixels: edges at floor(x + 0.5), so
// halves round up on both sides of zero; the size is what is left to the rounded far edge,
// which clamps at 0.
RectInt RoundRectToInt(const Rectf& rect);
// Every viewport and scissor rectangle passes here before the device; no
// platform of ours needs a change.
inline RectInt AdjustScreenRectForDevice(const GfxDevice&, const RectInt& rect) { return rect; }
void SetScreenViewport(GfxDevice& device, const Rectf& rect);

// (0.5, 0.5) into a render texture, (-0.5, -0.5) to the screen, on devices
// that need the half-texel offset; (0, 0) elsewhere.
Vector2f GetHalfTexelOffset(const GfxDevice& device);
void ApplyHalfTexelOffset(const GfxDevice& device, bool flip, Matrix4x4f& matrix);
// Ortho(x, x + width, y, y + height, -1, 100).
Matrix4x4f RectToOrthoMatrix(const Rectf& rect);
// A projection in pixels of `rect`; with `identityView` the view too.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool identityView, bool flip);
// Projection 0..1 in x and y (shifted by half a pixel where the device
// needs it and `noOffset` is false), identity view.
void LoadFullScreenOrthoMatrix(bool noOffset, GfxDevice& device, float zNear = -1.0f, float zFar = 100.0f);

// Six planes of a clip matrix in the order left, right, bottom, top, near,
// far, normalised, facing inside.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);
// The planes of the device's projection times view to the builtin vectors
// "kyvex_CameraWorldClipPlanes0".."5".
void SetCameraWorldClipPlanes(GfxDevice& device);
// The world matrix and back-face state of a renderer (transform type bits).
void SetWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& world, int transformType);

// Keeps the device's world, view and projection matrices and restores them
// (projection, view, world) at the end of the scope, then republishes the
// clip planes.
class SavedDeviceMatrices
{
public:
    explicit SavedDeviceMatrices(GfxDevice& device);
    ~SavedDeviceMatrices();
    SavedDeviceMatrices(const SavedDeviceMatrices&) = delete;
    SavedDeviceMatrices& operator=(const SavedDeviceMatrices&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
};

// The same for the view and projection only.
class SavedViewProjection
{
public:
    explicit SavedViewProjection(GfxDevice& device);
    ~SavedViewProjection();
    SavedViewProjection(const SavedViewProjection&) = delete;
    SavedViewProjection& operator=(const SavedViewProjection&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View, m_Projection;
};
