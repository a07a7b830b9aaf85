/*
 * Sets up viewports, projections and clip planes on a device for screen-space and full-screen
 * drawing. Helpers round rectangles to pixels and shift projections by half a texel where the GPU
 * caps ask for it, with the sign depending on whether the target is a texture or the back buffer.
 * The two Saved classes capture matrices when constructed and put them back when destroyed, then
 * recompute the world clip planes from them.
 */
#include "Runtime/GfxDevice/CameraUtility.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace
{
// Halves round up, negative values too (-1.5 gives -1).
int RoundEdge(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

// The far edge rounded, negative values clamped to 0.
int RoundFarEdge(float value)
{
    float shifted = value + 0.5f;
    return shifted <= 0.0f ? 0 : static_cast<int>(static_cast<unsigned>(shifted));
}

// No active color surface counts as not rendering into a texture. The const_cast is needed to call
// the back buffer getter through a const device.
bool RendersIntoTexture(const GfxDevice& device)
{
    RenderSurfaceHandle active = device.GetActiveRenderColorSurface(0);
    return active != nullptr && active != const_cast<GfxDevice&>(device).GetBackBufferColorSurface();
}
} // namespace

// Rounds the edges rather than the size, so neighbors sharing an edge meet without gap or overlap:
// x 0 with width 10.4 ends at 10, and a rectangle starting at 10.4 begins at 10.
RectInt RoundRectToInt(const Rectf& rect)
{
    RectInt result;
    result.x = RoundEdge(rect.x);
    result.y = RoundEdge(rect.y);
    result.width = RoundFarEdge(rect.x + rect.width) - result.x;
    result.height = RoundFarEdge(rect.y + rect.height) - result.y;
    return result;
}

void SetScreenViewport(GfxDevice& device, const Rectf& rect)
{
    device.SetViewport(AdjustScreenRectForDevice(device, RoundRectToInt(rect)));
}

Vector2f GetHalfTexelOffset(const GfxDevice& device)
{
    if (!GetGpuCaps().usesHalfTexelOffset)
        return Vector2f(0.0f, 0.0f);
    float offset = RendersIntoTexture(device) ? 0.5f : -0.5f;
    return Vector2f(offset, offset);
}

// Shifts the input coordinates by the offset before scaling: elements 0 and 5 hold the x and y
// scale, 12 and 13 the translation. The offset is in the matrix's input units, so these must be
// pixels for it to mean half a texel. A flipped y axis needs the opposite y shift.
void ApplyHalfTexelOffset(const GfxDevice& device, bool flip, Matrix4x4f& matrix)
{
    Vector2f offset = GetHalfTexelOffset(device);
    if (flip)
        offset.y = -offset.y;
    matrix[12] -= offset.x * matrix[0];
    matrix[13] -= offset.y * matrix[5];
}

Matrix4x4f RectToOrthoMatrix(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return matrix;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool identityView, bool flip)
{
    Matrix4x4f projection = RectToOrthoMatrix(rect);
    ApplyHalfTexelOffset(device, flip, projection);
    device.SetProjectionMatrix(projection);
    if (identityView)
        device.SetViewMatrix(Matrix4x4f());
}

void LoadFullScreenOrthoMatrix(bool noOffset, GfxDevice& device, float zNear, float zFar)
{
    float dx = 0.0f, dy = 0.0f;
    if (GetGpuCaps().usesHalfTexelOffset && !noOffset)
    {
        RectInt viewport = device.GetViewport();
        // The projection spans 0 to 1, so half a pixel is 0.5 divided by the viewport size,
        // 0.000625 at a width of 800. An empty viewport gets no shift, which avoids dividing by
        // zero.
        dx = viewport.width == 0 ? 0.0f : 0.5f / viewport.width;
        dy = viewport.height < 1 ? 0.0f : 0.5f / viewport.height;
        if (!RendersIntoTexture(device))
        {
            dx = -dx;
            dy = -dy;
        }
    }
    Matrix4x4f projection;
    projection.SetOrtho(dx, dx + 1.0f, dy, dy + 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
}

// Each pair of planes comes from one matrix row added to and subtracted from the w row: i = 0 and
// 1 use x, 2 and 3 use y, 4 and 5 use z. Normals point inward.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    for (int i = 0; i < 6; ++i)
    {
        int row = i / 2;
        float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        Vector3f normal(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                        m.Get(3, 2) + sign * m.Get(row, 2));
        float distance = m.Get(3, 3) + sign * m.Get(row, 3);
        float length = Magnitude(normal);
        // Scaling the distance with the normal keeps the plane in place and makes its results true
        // distances.
        planes[i] = Plane(normal / length, distance / length);
    }
}

void SetCameraWorldClipPlanes(GfxDevice& device)
{
    Plane planes[6];
    // Projection times view takes world positions to clip space, so the planes come out in world
    // space. Both matrices must be set before this call.
    ExtractProjectionPlanes(device.GetDeviceProjectionMatrix() * device.GetViewMatrix(), planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.Vector(kBuiltinVectorCameraWorldClipPlanes0 + i) =
            BuiltinVector{planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance};
}

void SetWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& world, int transformType)
{
    device.SetWorldMatrixAndType(world, transformType);
}

SavedDeviceMatrices::SavedDeviceMatrices(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

SavedDeviceMatrices::~SavedDeviceMatrices()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // Must follow the restored projection and view, since the planes are derived from them.
    SetCameraWorldClipPlanes(m_Device);
}

SavedViewProjection::SavedViewProjection(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

// Leaves the world matrix as the scope's code last set it, unlike SavedDeviceMatrices.
SavedViewProjection::~SavedViewProjection()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    SetCameraWorldClipPlanes(m_Device);
}
