#include "Runtime/UI/CanvasGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/UI/CanvasRenderItems.h"

namespace UI
{
namespace
{
constexpr float kMinimumAxisLength = 0.000001f;

// A channel of the mesh data as a pointer to record firstVertex and a
// stride; null when absent or not of the form the canvas reads.
struct ChannelView
{
    const uint8_t* pointer = nullptr;
    uint32_t stride = 0;

    template<class T>
    const T* At(uint32_t i) const
    {
        return reinterpret_cast<const T*>(pointer + size_t(i) * stride);
    }
};

ChannelView ViewChannel(const VertexData& data, int channel, int format, int minimumDimension, uint32_t firstVertex)
{
    const ChannelInfo& info = data.GetChannel(channel);
    ChannelView view;
    const uint8_t* base = data.GetChannelPointer(channel);
    if (base == nullptr || info.format != format || info.dimension < minimumDimension)
        return view;
    view.stride = data.GetChannelStride(channel);
    view.pointer = base + size_t(firstVertex) * view.stride;
    return view;
}

// The colour bytes through the sRGB curve, made once.
const std::array<float, 256>& LinearTable()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int c = 0; c < 256; ++c)
            values[size_t(c)] = GammaToLinear(float(c) / 255.0f);
        return values;
    }();
    return table;
}

// The 3x3 part of m divided by the length of its first column.
void NormalMatrix(const Matrix4x4f& m, float out[9])
{
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const float scale = length > kMinimumAxisLength ? 1.0f / length : 1.0f;
    const int columns[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        out[i] = m[columns[i]] * scale;
}

void Rotate(const float n[9], const float in[3], float out[3])
{
    out[0] = n[0] * in[0] + n[3] * in[1] + n[6] * in[2];
    out[1] = n[1] * in[0] + n[4] * in[1] + n[7] * in[2];
    out[2] = n[2] * in[0] + n[5] * in[1] + n[8] * in[2];
}

// Writes the record's vertices at `vertices` (vertexCount of them).
void WriteVertices(const CanvasDrawRecord& record, bool linear, CanvasVertex* vertices)
{
    const VertexData& data = record.sharedMesh->m_VertexData;
    const uint32_t first = uint32_t(record.firstVertex);
    const ChannelView positions = ViewChannel(data, kShaderChannelVertex, kChannelFormatFloat, 3, first);
    const ChannelView normals = ViewChannel(data, kShaderChannelNormal, kChannelFormatFloat, 3, first);
    const ChannelView colors = ViewChannel(data, kShaderChannelColor, kChannelFormatColor, 4, first);
    const ChannelView uv0 = ViewChannel(data, kShaderChannelTexCoord0, kChannelFormatFloat, 2, first);
    const ChannelView uv1 = ViewChannel(data, kShaderChannelTexCoord1, kChannelFormatFloat, 2, first);
    const ChannelView tangents = ViewChannel(data, kShaderChannelTangent, kChannelFormatFloat, 4, first);
    const Matrix4x4f& m = record.localToCanvas;
    float n[9];
    NormalMatrix(m, n);
    const std::array<float, 256>& linearTable = LinearTable();
    const float tint[4] = {record.color.r, record.color.g, record.color.b, record.color.a};
    static const float kDefaultNormal[3] = {0, 0, -1};
    static const float kDefaultTangent[4] = {1, 0, 0, -1};
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    static const float kZero[2] = {0, 0};
    for (uint32_t i = 0; i < uint32_t(record.vertexCount); ++i)
    {
        CanvasVertex& out = vertices[i];
        const float* p = positions.pointer ? positions.At<float>(i) : kZero;
        const float z = positions.pointer ? p[2] : 0.0f;
        out.position[0] = m[0] * p[0] + m[4] * p[1] + m[8] * z + m[12];
        out.position[1] = m[1] * p[0] + m[5] * p[1] + m[9] * z + m[13];
        out.position[2] = m[2] * p[0] + m[6] * p[1] + m[10] * z + m[14];
        Rotate(n, normals.pointer ? normals.At<float>(i) : kDefaultNormal, out.normal);
        const float* tangent = tangents.pointer ? tangents.At<float>(i) : kDefaultTangent;
        Rotate(n, tangent, out.tangent);
        out.tangent[3] = tangent[3];
        std::memcpy(out.uv0, uv0.pointer ? uv0.At<float>(i) : kZero, sizeof(out.uv0));
        std::memcpy(out.uv1, uv1.pointer ? uv1.At<float>(i) : kZero, sizeof(out.uv1));
        const uint8_t* c = colors.pointer ? colors.At<uint8_t>(i) : kWhite;
        for (int k = 0; k < 4; ++k)
        {
            const float unit = linear && k < 3 ? linearTable[c[k]] : float(c[k]) / 255.0f;
            out.color[k] = ColorByteFromUnit(unit * tint[k]);
        }
    }
}

void WriteIndices(const CanvasDrawRecord& record, int32_t recordStart, uint16_t* indices)
{
    const uint8_t* source = record.sharedMesh->m_IndexBuffer.data() + record.firstIndexByte;
    const int32_t offset = recordStart - record.baseVertex - record.firstVertex;
    for (int32_t i = 0; i < record.indexCount; ++i)
    {
        uint16_t index;
        std::memcpy(&index, source + 2 * size_t(i), sizeof(index));
        indices[i] = uint16_t(int32_t(index) + offset);
    }
}

// Whether the record's ranges lie inside its mesh data.
bool RecordFitsMesh(const CanvasDrawRecord& record)
{
    const SharedMeshData& mesh = *record.sharedMesh;
    return record.firstVertex >= 0 && record.vertexCount >= 0 && record.firstIndexByte >= 0 &&
           record.indexCount >= 0 &&
           uint64_t(record.firstVertex) + uint64_t(record.vertexCount) <= mesh.m_VertexData.GetVertexCount() &&
           uint64_t(record.firstIndexByte) + 2 * uint64_t(record.indexCount) <= mesh.m_IndexBuffer.size();
}
} // namespace

float LinearFromGammaByte(uint8_t c) { return LinearTable()[c]; }

uint8_t ColorByteFromUnit(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

void WriteGeometryJob(void* job)
{
    auto* record = static_cast<CanvasGeometryJob*>(job);
    CanvasBatchJobData* data = record->data;
    auto* vertices = static_cast<CanvasVertex*>(record->output.vertices);
    auto* indices = static_cast<uint16_t*>(record->output.indices);
    // The mapped sizes bound every write, whatever the totals said.
    const uint64_t vertexRoom = record->output.vertexCount / sizeof(CanvasVertex);
    const uint64_t indexRoom = record->output.indexCount / sizeof(uint16_t);
    if (vertices && indices && data->drawRecords)
    {
        uint64_t v = 0, x = 0;
        for (int32_t i = 0; i < data->itemCount; ++i)
        {
            const CanvasDrawRecord& draw = data->drawRecords[i];
            if (!draw.valid || draw.sharedMesh == nullptr)
                continue;
            if (v + uint64_t(draw.vertexCount) > vertexRoom || x + uint64_t(draw.indexCount) > indexRoom)
                break;
            if (RecordFitsMesh(draw))
            {
                WriteVertices(draw, record->linearColorSpace, vertices + v);
                WriteIndices(draw, int32_t(v), indices + x);
            }
            else
            {
                // Keeps its place, so that the later records stay where their draw ranges say.
                std::memset(static_cast<void*>(vertices + v), 0, sizeof(CanvasVertex) * size_t(draw.vertexCount));
                std::fill(indices + x, indices + x + draw.indexCount, uint16_t(int32_t(v) - draw.baseVertex));
            }
            v += uint64_t(draw.vertexCount);
            x += uint64_t(draw.indexCount);
        }
    }
    FreeCanvasBatchJobData(data);
    KYVEX_DELETE(record, kMemTempJobAlloc);
}
}
