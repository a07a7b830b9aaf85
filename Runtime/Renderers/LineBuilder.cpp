/*
 * Draws a polyline as a ribbon that faces the camera. DrawLineStrip reserves two vertices per
 * point in the device's dynamic vertex buffer, BuildLineStrip fills them in camera space, and the
 * chunk is released before it is drawn with the inverse view matrix as world matrix. Colours come
 * from a two-colour blend or from a key table read by SampleColorTable. LinePointScratch gives
 * short lines an inline point array and longer ones temporary memory.
 */
#include "Runtime/Renderers/LineBuilder.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Graphics/DrawMeshNow.h"

namespace
{
// Largest key of the colour table: t = 1 lands 255/256 of the way from key 3 to key 4.
constexpr double kColorTableKeyScale = 262143.0;

struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
// BuildLineStrip writes this struct straight into memory reserved with kLineVertexStride, so the
// two sizes have to agree.
static_assert(sizeof(LineVertex) == kLineVertexStride);

ColorRGBA32 LerpColor(const ColorRGBA32& start, const ColorRGBA32& end, float t)
{
    auto channel = [t](uint8_t a, uint8_t b) { return (1.0f - t) * (a / 255.0f) + t * (b / 255.0f); };
    return ColorRGBAf(channel(start.r, end.r), channel(start.g, end.g), channel(start.b, end.b),
                      channel(start.a, end.a))
        .ToColorRGBA32();
}
} // namespace

ColorRGBA32 SampleColorTable(const ColorRGBA32* table, uint32_t key)
{
    const uint32_t index = key >> 16;
    const uint32_t fraction = (key >> 8) & 255;
    const uint32_t a = table[index].GetPacked();
    const uint32_t b = table[index + 1].GetPacked();
    // Two channels are blended in one word, with 8 free bits above each for the product; wrapped
    // negative differences come out right after the mask. A channel going from 0 to 200 at
    // fraction 128 gives 25600 >> 8 = 100.
    const uint32_t low = ((a & 0x00ff00ffu) + ((((b & 0x00ff00ffu) - (a & 0x00ff00ffu)) * fraction) >> 8)) & 0x00ff00ffu;
    const uint32_t high = ((a & 0xff00ff00u) + (((b >> 8) & 0x00ff00ffu) - ((a >> 8) & 0x00ff00ffu)) * fraction) & 0xff00ff00u;
    return ColorRGBA32::FromPacked(low | high);
}

void BuildLineStrip(LineParameters& params, const Vector3f* points, int count)
{
    if (count < 2)
        return;
    auto* out = reinterpret_cast<LineVertex*>(params.outVertices);
    const Matrix4x4f& view = params.worldToCamera;
    Vector3f direction;
    for (int i = 0; i < count; ++i)
    {
        // t counts points, not length, and the count check above keeps the divisor from being
        // zero.
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        const Vector3f p = view.MultiplyPoint3(points[i]);
        // The last point keeps the previous segment's direction.
        if (i < count - 1)
            direction = p - view.MultiplyPoint3(points[i + 1]);
        // Perpendicular to the view ray and the segment, in the image plane.
        float sx = p.y * direction.z - p.z * direction.y;
        float sy = p.z * direction.x - p.x * direction.z;
        const float lengthSquared = sx * sx + sy * sy;
        // Zero when the next point coincides or the segment runs along the view ray; both vertices
        // then fall on the point itself.
        if (lengthSquared != 0.0f)
        {
            const float length = std::sqrt(lengthSquared);
            sx /= length;
            sy /= length;
        }
        const float half = ((1.0f - t) * params.startWidth + t * params.endWidth) * 0.5f;
        const float ox = half * sx, oy = half * sy;
        const ColorRGBA32 color =
            params.colorKeys == nullptr
                ? LerpColor(params.m_StartColor, params.m_EndColor, t)
                : SampleColorTable(params.colorKeys, static_cast<uint32_t>(t * kColorTableKeyScale));
        out[2 * i] = {Vector3f(p.x - ox, p.y - oy, p.z), color, t, 1.0f};
        out[2 * i + 1] = {Vector3f(p.x + ox, p.y + oy, p.z), color, t, 0.0f};
        // The bounds take the input points, before the view transform and without the line width.
        if (params.outBounds != nullptr)
            params.outBounds->Encapsulate(points[i]);
    }
}

const MeshVertexFormat& DefaultVertexFormatRef::Get() const
{
    return *GetMeshVertexFormatManager().GetDefaultVertexFormat(channelMask);
}

LinePointScratch::LinePointScratch(int count) : m_Points(m_Stack)
{
    if (count > kLineStackPoints)
        m_Points = static_cast<Vector3f*>(AllocateMemory(sizeof(Vector3f) * static_cast<size_t>(count), 16,
                                                         kMemTempAlloc, 0, __FILE__, __LINE__));
}

LinePointScratch::~LinePointScratch()
{
    // The pointer itself tells whether the constructor allocated memory.
    if (m_Points != m_Stack)
        FreeMemory(m_Points, kMemTempAlloc);
}

bool DrawLineStrip(GfxDevice& device, LineParameters& params, const Vector3f* points, int count,
                   const ShaderPropertyBlock* block, const VertexChannelBindings& channels,
                   const DefaultVertexFormatRef& format)
{
    Matrix4x4f worldToCamera;
    if (count < 2 || !GetCurrentCameraViewMatrix(worldToCamera))
        return false;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    const uint32_t vertexCount = 2u * static_cast<uint32_t>(count);
    if (!vbo.GetChunk(kLineVertexStride, vertexCount, 0, kPrimitiveTriangleStrip, chunk))
        return false;
    params.outVertices = static_cast<uint8_t*>(chunk.vertices);
    params.worldToCamera = worldToCamera;
    BuildLineStrip(params, points, count);
    // The chunk memory is written only before ReleaseChunk, so params does not keep the pointer
    // beyond that.
    params.outVertices = nullptr;
    vbo.ReleaseChunk(chunk, vertexCount, 0);
    // The vertices are in camera space: view x camera-to-world gives them back.
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertFull(worldToCamera, cameraToWorld);
    device.SetWorldMatrix(cameraToWorld);
    if (block != nullptr)
        device.SetShaderPropertyBlock(*block);
    VertexDeclaration* declaration = format.Get().GetVertexDeclaration(device, channels.sourceMask);
    vbo.DrawChunk(chunk, channels, declaration, 0, 0, 0, 0, 0);
    return true;
}
