#pragma once
// The camera-facing strip that line and trail renderers draw: a polyline
// becomes a triangle strip of two vertices per point, pushed apart sideways
// in camera space (perpendicular to both the view ray and the segment) by
// half the width interpolated from the first point to the last, with a
// colour interpolated between two colours (lines) or sampled from a table
// of five keys (trails). The strip is built straight into a chunk of the
// device's dynamic vertex buffer for the camera being rendered and drawn
// back through the camera-to-world matrix, so nothing is cached between
// draws and every camera sees the strip facing it.
//
// Threading: main thread (inside camera rendering). No allocation for
// strips of up to kLineStackPoints points.
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"

class GfxDevice;
class MeshVertexFormat;
class ShaderPropertyBlock;
struct VertexChannelBindings;

// Strip vertices: position (3 floats, camera space), colour (4 bytes),
// texture coordinate 0 (2 floats): the default layout of channels 0, 2, 3.
constexpr uint32_t kLineVertexChannels = 0x0D;
constexpr uint32_t kLineVertexStride = 24;
// Points whose scratch copy stays on the stack (n x 12 + 15 <= 1999 bytes).
constexpr int kLineStackPoints = 165;
// Trails: the colour table's keys, from the object (0) to the oldest point (4).
constexpr int kLineColorKeyCount = 5;

// The widths and colours of a strip, and the transient state of one build.
struct LineParameters
{
    uint8_t* outVertices = nullptr;          // transient: 2 x count vertices are written here
    MinMaxAABB* outBounds = nullptr;         // transient: grown by every input point
    const ColorRGBA32* colorKeys = nullptr;  // transient: a trail's five keys; null for lines
    ColorRGBA32 m_StartColor;                // colour at the first point (lines)
    ColorRGBA32 m_EndColor;                  // colour at the last point (lines)
    Matrix4x4f worldToCamera;                // transient: the rendering camera's view matrix
    float startWidth = 1.0f;                 // full width at the first point, world units
    float endWidth = 1.0f;                   // full width at the last point, world units
};

// Writes 2 x count vertices for count >= 2 world points (fewer: nothing).
void BuildLineStrip(LineParameters& params, const Vector3f* points, int count);

// The colour at `key` (18 bits: the key index in bits 16-17, the fraction
// toward the next key in bits 8-15) of a five-key table, interpolated in
// wrapping 32-bit arithmetic over pairs of channels.
ColorRGBA32 SampleColorTable(const ColorRGBA32* table, uint32_t key);

// The default single-stream vertex format of a channel mask, looked up in
// the vertex-format manager when asked for (the manager keeps one format
// per layout, so repeated lookups hand out the same object).
struct DefaultVertexFormatRef
{
    uint32_t channelMask;
    const MeshVertexFormat& Get() const;
};

// Scratch room for the world positions of a strip: on the stack up to
// kLineStackPoints, else temporary memory, freed with the scratch.
class LinePointScratch
{
public:
    explicit LinePointScratch(int count);
    ~LinePointScratch();
    LinePointScratch(const LinePointScratch&) = delete;
    LinePointScratch& operator=(const LinePointScratch&) = delete;
    Vector3f* Get() { return m_Points; }
    bool IsOnStack() const { return m_Points == m_Stack; }

private:
    Vector3f m_Stack[kLineStackPoints];
    Vector3f* m_Points;
};

// Builds the strip of `points` for the current camera into a chunk of the
// device's dynamic buffer and draws it with the renderer's property block
// (if any). False, with nothing drawn, without a current camera, for fewer
// than two points or when no chunk is to be had.
bool DrawLineStrip(GfxDevice& device, LineParameters& params, const Vector3f* points, int count,
                   const ShaderPropertyBlock* block, const VertexChannelBindings& channels,
                   const DefaultVertexFormatRef& format);
