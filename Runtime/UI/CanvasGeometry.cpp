#include "Runtime/UI/CanvasGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/UI/CanvasRenderData.h"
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

// True when the canvas reads the channel: present, of the format it reads,
// with at least the components it reads.
[[gnu::always_inline]] inline bool Readable(const ChannelInfo& info, int format, int minimumDimension)
{
    return info.dimension != 0 && info.format == format && info.dimension >= minimumDimension;
}

// A channel known to be readable, in a block known to be there.
[[gnu::always_inline]] inline ChannelView ViewReadableChannel(const VertexData& data, int channel, uint32_t firstVertex)
{
    const ChannelInfo& info = data.GetChannel(channel);
    ChannelView view;
    const uint8_t* base = data.GetDataPtr() + data.GetStream(info.stream).offset + info.offset;
    view.stride = data.GetChannelStride(channel);
    view.pointer = base + size_t(firstVertex) * view.stride;
    return view;
}

[[gnu::always_inline]] inline ChannelView ViewChannel(const VertexData& data, int channel, int format,
                                                     int minimumDimension, uint32_t firstVertex)
{
    if (data.GetDataPtr() == nullptr || !Readable(data.GetChannel(channel), format, minimumDimension))
        return ChannelView();
    return ViewReadableChannel(data, channel, firstVertex);
}

// The channel records of the mesh the canvas mostly draws (float x, y, z,
// colour bytes, float u, v; no normals, second UVs or tangents), told by one
// compare of all eight records' format and dimension bytes.
bool HasPlainCanvasChannels(const ChannelInfo* channels)
{
    static_assert(sizeof(ChannelInfo) == 4 && kShaderChannelCount == 8, "eight records of four bytes");
    constexpr ChannelInfo kFormatAndDimension{0, 0, 0xFF, 0xFF}, kDimension{0, 0, 0, 0xFF};
    static constexpr ChannelInfo kMask[kShaderChannelCount] = {
        kFormatAndDimension, kDimension, kFormatAndDimension, kFormatAndDimension, kDimension, {}, {}, kDimension};
    static constexpr ChannelInfo kPlain[kShaderChannelCount] = {
        {0, 0, kChannelFormatFloat, 3}, {}, {0, 0, kChannelFormatColor, 4}, {0, 0, kChannelFormatFloat, 2}, {}, {}, {}, {}};
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    Bytes16 records[2], mask[2], plain[2];
    std::memcpy(records, channels, sizeof(records));
    std::memcpy(mask, kMask, sizeof(mask));
    std::memcpy(plain, kPlain, sizeof(plain));
    const Bytes16 differ = ((records[0] & mask[0]) ^ plain[0]) | ((records[1] & mask[1]) ^ plain[1]);
    uint64_t halves[2];
    std::memcpy(halves, &differ, sizeof(halves));
    return (halves[0] | halves[1]) == 0;
}

// The usual canvas mesh: positions, colours and first UVs, and none of the
// other channels the canvas reads (normals, tangents, second UVs).
bool IsUsualCanvasMesh(const VertexData& data)
{
    const ChannelInfo* channels = data.GetChannels();
    if (data.GetDataPtr() == nullptr)
        return false;
    if (HasPlainCanvasChannels(channels))
        return true;
    return Readable(channels[kShaderChannelVertex], kChannelFormatFloat, 3) &&
           Readable(channels[kShaderChannelColor], kChannelFormatColor, 4) &&
           Readable(channels[kShaderChannelTexCoord0], kChannelFormatFloat, 2) &&
           !Readable(channels[kShaderChannelNormal], kChannelFormatFloat, 3) &&
           !Readable(channels[kShaderChannelTangent], kChannelFormatFloat, 4) &&
           !Readable(channels[kShaderChannelTexCoord1], kChannelFormatFloat, 2);
}

// Colour bytes as 0..1: as they are, and through the sRGB curve; made once.
const std::array<float, 256>& GammaTable()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int c = 0; c < 256; ++c)
            values[size_t(c)] = float(c) / 255.0f;
        return values;
    }();
    return table;
}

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

// Four floats side by side: each lane operation is the scalar operation on
// each float, so lane code gives the bits of the float-by-float code when it
// does the same operations in the same order (no multiply-adds are fused
// on the instruction sets this is built for).
typedef float Floats4 __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Floats4 LoadFloats4(const float* values)
{
    Floats4 lanes;
    std::memcpy(&lanes, values, sizeof(lanes));
    return lanes;
}

// The four bytes ColorByteFromUnit gives for each lane, in lane order, as
// they lie in memory. The instruction sets' maximum and minimum are
// (a > b ? a : b) and (a < b ? a : b) exactly, NaN included, which is the
// clamp it does.
[[gnu::always_inline]] inline uint32_t ColorBytes(Floats4 units)
{
#if defined(__SSE2__)
    const __m128 clamped = _mm_min_ps(_mm_max_ps(__m128(units), _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i words = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), words);
    return uint32_t(_mm_cvtsi128_si32(bytes));
#else
    uint8_t out[4];
    for (int k = 0; k < 4; ++k)
        out[k] = ColorByteFromUnit(units[k]);
    uint32_t packed;
    std::memcpy(&packed, out, sizeof(packed));
    return packed;
#endif
}

// The upper-left 3x3 of a matrix divided by the length of its first column, as
// its three columns (the fourth lane of each unused).
struct NormalColumns
{
    Floats4 columns[3];
};

NormalColumns NormalMatrix(const Matrix4x4f& m)
{
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const float scale = length > kMinimumAxisLength ? 1.0f / length : 1.0f;
    return {{LoadFloats4(m.m_Data) * scale, LoadFloats4(m.m_Data + 4) * scale, LoadFloats4(m.m_Data + 8) * scale}};
}

// Lane r: n[0][r] * in[0] + n[1][r] * in[1] + n[2][r] * in[2] (lane 3 unused).
[[gnu::always_inline]] inline Floats4 Rotated(const NormalColumns& n, const float in[3])
{
    return n.columns[0] * in[0] + n.columns[1] * in[1] + n.columns[2] * in[2];
}

// The three floats of Rotated.
[[gnu::always_inline]] inline void Rotate(const NormalColumns& n, const float in[3], float out[3])
{
    const Floats4 rotated = Rotated(n, in);
    std::memcpy(out, &rotated, 3 * sizeof(float));
}

// out[i] = source[i] + shift (mod 2^16) for count 16-bit indices, four at
// a time where the CPU has the lanes: from four on, the last four are
// shifted again over the ones before them instead of one by one (a quad's
// six in two steps).
void ShiftIndices(const uint8_t* source, uint32_t count, uint16_t shift, uint16_t* out)
{
#if defined(__SSE2__)
    if (count >= 4)
    {
        const __m128i lanes = _mm_set1_epi16(int16_t(shift));
        auto shiftFour = [&](uint32_t i) {
            const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + 2 * size_t(i)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_add_epi16(four, lanes));
        };
        for (uint32_t i = 0; i + 4 <= count; i += 4)
            shiftFour(i);
        if (count % 4 != 0)
            shiftFour(count - 4);
        return;
    }
#endif
    for (uint32_t i = 0; i < count; ++i)
    {
        uint16_t index;
        std::memcpy(&index, source + 2 * size_t(i), sizeof(index));
        out[i] = uint16_t(index + shift);
    }
}

// What every item of a geometry part shares: its colour bytes as 0..1 in
// the colour space drawn in and as they are (for alpha), and the canvas's
// alpha byte as 0..1.
struct PartColors
{
    const float* unitOfByte;
    const float* alphaOfByte;
    float canvasAlphaUnit;

    PartColors(uint8_t canvasAlpha, bool linear)
        : unitOfByte(linear ? LinearTable().data() : GammaTable().data()), alphaOfByte(GammaTable().data()),
          canvasAlphaUnit(float(canvasAlpha) / 255.0f)
    {
    }
};

// What every vertex of an item takes from its element: the matrix, its
// normal matrix, the tint (colour and alphas) and the normal and tangent of
// a mesh without them.
struct ItemTransform
{
    Floats4 column0, column1, column2, column3;
    NormalColumns n;
    Floats4 tint;
    Floats4 normal, tangent;

    ItemTransform(const CanvasRenderElement& element, float canvasAlphaUnit)
    {
        const Matrix4x4f& m = element.localToCanvas;
        column0 = LoadFloats4(m.m_Data), column1 = LoadFloats4(m.m_Data + 4);
        column2 = LoadFloats4(m.m_Data + 8), column3 = LoadFloats4(m.m_Data + 12);
        n = NormalMatrix(m);
        const ColorRGBAf& color = element.color;
        tint = Floats4{color.r, color.g, color.b, canvasAlphaUnit * color.a * element.groupAlpha};
        static const float kDefaultNormal[3] = {0, 0, -1};
        static const float kDefaultTangent[4] = {1, 0, 0, -1};
        normal = Rotated(n, kDefaultNormal);
        // Its w put in by a shuffle: a lane written in memory and read back
        // with the others waits for the store of the lane.
        tangent = __builtin_shufflevector(Rotated(n, kDefaultTangent), Floats4{0, 0, 0, kDefaultTangent[3]}, 0, 1, 2, 7);
    }
    // Through the matrix, as m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r] per row r (lane 3 unused).
    [[gnu::always_inline]] Floats4 PositionOf(const float* p) const
    {
        return column0 * p[0] + column1 * p[1] + column2 * p[2] + column3;
    }
};

// A vertex's colour bytes: the mesh's bytes as 0..1 (through the curve of
// the colour space) times the tint. A vertex of the same bytes as the one
// before it (all four of an image's quad, mostly) takes the bytes worked
// out for that one.
class VertexColors
{
public:
    VertexColors(const ItemTransform& item, const PartColors& colors)
        : m_Tint(item.tint), m_UnitOfByte(colors.unitOfByte), m_AlphaOfByte(colors.alphaOfByte)
    {
    }
    [[gnu::always_inline]] uint32_t Of(const uint8_t* c)
    {
        uint32_t source;
        std::memcpy(&source, c, sizeof(source));
        if (!m_HaveLast || source != m_LastSource)
        {
            const Floats4 units = {m_UnitOfByte[c[0]], m_UnitOfByte[c[1]], m_UnitOfByte[c[2]], m_AlphaOfByte[c[3]]};
            m_LastColor = ColorBytes(units * m_Tint);
            m_LastSource = source;
            m_HaveLast = true;
        }
        return m_LastColor;
    }

private:
    Floats4 m_Tint;
    const float* m_UnitOfByte;
    const float* m_AlphaOfByte;
    uint32_t m_LastSource = 0, m_LastColor = 0;
    bool m_HaveLast = false;
};

#if defined(__SSE2__)
// The vertices of the usual canvas mesh (IsUsualCanvasMesh: its three
// channels readable), each in four stores in the order of its bytes, from
// its position, colour and UVs and the item's normal and tangent:
// (position, normal x), (normal y z, colour, u), (v, 0, 0, tangent x),
// (tangent y z w).
[[gnu::always_inline]] inline void WriteUsualVertices(const CanvasRenderElement& element, const PartColors& part,
                                                     uint32_t first, uint32_t count, CanvasVertex* vertices)
{
    const CanvasMeshView& view = element.meshView;
    auto channelFrom = [first](const uint8_t* vertex0, uint8_t stride) {
        return ChannelView{vertex0 + size_t(first) * stride, stride};
    };
    const ChannelView positions = channelFrom(view.positions, view.positionStride);
    const ChannelView colors = channelFrom(view.colors, view.colorStride);
    const ChannelView uv0 = channelFrom(view.uvs, view.uvStride);
    const ItemTransform item(element, part.canvasAlphaUnit);
    VertexColors colorOf(item, part);
    const __m128 normalX = _mm_shuffle_ps(__m128(item.normal), __m128(item.normal), _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 normalYZ = _mm_shuffle_ps(__m128(item.normal), __m128(item.normal), _MM_SHUFFLE(2, 1, 2, 1));
    const __m128 zeroTangentX = _mm_unpacklo_ps(_mm_setzero_ps(), __m128(item.tangent));  // (0, t x, 0, t y)
    const __m128 tangentYZW = _mm_shuffle_ps(__m128(item.tangent), __m128(item.tangent), _MM_SHUFFLE(3, 3, 2, 1));
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* out = reinterpret_cast<float*>(vertices + i);
        const __m128 position = __m128(item.PositionOf(positions.At<float>(i)));
        const __m128 uv = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(uv0.At<float>(i))));
        const __m128 colorLane = _mm_castsi128_ps(_mm_cvtsi32_si128(int32_t(colorOf.Of(colors.At<uint8_t>(i)))));
        _mm_storeu_ps(out, _mm_movelh_ps(position, _mm_unpackhi_ps(position, normalX)));
        _mm_storeu_ps(out + 4, _mm_movelh_ps(normalYZ, _mm_unpacklo_ps(colorLane, uv)));
        _mm_storeu_ps(out + 8, _mm_shuffle_ps(uv, zeroTangentX, _MM_SHUFFLE(1, 0, 2, 1)));
        _mm_storel_pi(reinterpret_cast<__m64*>(out + 12), tangentYZW);
        _mm_store_ss(out + 14, _mm_movehl_ps(tangentYZW, tangentYZW));
    }
}
#endif

// The vertices of any mesh, field after field; `usual` (the usual canvas
// mesh) leaves out the tests for absent channels.
[[gnu::noinline]] void WriteVerticesOfAnyMesh(const CanvasRenderElement& element, const PartColors& part,
                                              const VertexData& data, uint32_t first, uint32_t count, bool usual,
                                              CanvasVertex* vertices)
{
    const ChannelView positions = ViewChannel(data, kShaderChannelVertex, kChannelFormatFloat, 3, first);
    const ChannelView normals = ViewChannel(data, kShaderChannelNormal, kChannelFormatFloat, 3, first);
    const ChannelView colors = ViewChannel(data, kShaderChannelColor, kChannelFormatColor, 4, first);
    const ChannelView uv0 = ViewChannel(data, kShaderChannelTexCoord0, kChannelFormatFloat, 2, first);
    const ChannelView uv1 = ViewChannel(data, kShaderChannelTexCoord1, kChannelFormatFloat, 2, first);
    const ChannelView tangents = ViewChannel(data, kShaderChannelTangent, kChannelFormatFloat, 4, first);
    const ItemTransform item(element, part.canvasAlphaUnit);
    VertexColors colorOf(item, part);
    const Matrix4x4f& m = element.localToCanvas;
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    auto writeVertices = [&](auto full) {
        for (uint32_t i = 0; i < count; ++i)
        {
            // Field after field, as they lie: the buffer may be write-combined memory.
            CanvasVertex& out = vertices[i];
            if (!full || positions.pointer)
            {
                const Floats4 position = item.PositionOf(positions.At<float>(i));
                std::memcpy(out.position, &position, sizeof(out.position));
            }
            else
                std::memcpy(out.position, m.m_Data + 12, sizeof(out.position));
            if (full && normals.pointer)
                Rotate(item.n, normals.At<float>(i), out.normal);
            else
                std::memcpy(out.normal, &item.normal, sizeof(out.normal));
            const uint32_t bytes = colorOf.Of(!full || colors.pointer ? colors.At<uint8_t>(i) : kWhite);
            std::memcpy(out.color, &bytes, sizeof(out.color));
            if (!full || uv0.pointer)
                std::memcpy(out.uv0, uv0.At<float>(i), sizeof(out.uv0));
            else
                out.uv0[0] = out.uv0[1] = 0;
            if (full && uv1.pointer)
                std::memcpy(out.uv1, uv1.At<float>(i), sizeof(out.uv1));
            else
                out.uv1[0] = out.uv1[1] = 0;
            if (full && tangents.pointer)
            {
                const float* source = tangents.At<float>(i);
                Rotate(item.n, source, out.tangent);
                out.tangent[3] = source[3];
            }
            else
                std::memcpy(out.tangent, &item.tangent, sizeof(out.tangent));
        }
    };
    if (usual)
        writeVertices(std::false_type());
    else
        writeVertices(std::true_type());
}

// Writes the vertices of the element's sub-mesh subMeshIndex (vertexCount
// of them) through the element's matrix and colours, with the part's
// colours, and its indices (indexCount) relative to its first vertex, plus
// indexBase; false, writing nothing, when the sub-mesh reaches outside its
// mesh data.
[[gnu::always_inline]] inline bool WriteItemGeometry(const CanvasRenderElement& element, int subMeshIndex,
                                                     const PartColors& part, uint16_t indexBase,
                                                     CanvasVertex* vertices, uint16_t* indices)
{
    const CanvasMeshView& view = element.meshView;
    const CanvasItemSubMesh& subMesh = element.subMeshes[subMeshIndex];
    const uint32_t first = subMesh.firstVertex, count = subMesh.vertexCount;
    const uint64_t indexEnd = uint64_t(subMesh.firstIndexByte) + 2 * uint64_t(subMesh.indexCount);
    if (uint64_t(first) + count > view.vertexCount || indexEnd > view.indexBytes)
        return false;
    const uint8_t* source = view.indexData + subMesh.firstIndexByte;
    const uint16_t shift = uint16_t(indexBase - first);  // mod 2^16, as the indices are
    ShiftIndices(source, subMesh.indexCount, shift, indices);
#if defined(__SSE2__)
    if (view.usual)
    {
        WriteUsualVertices(element, part, first, count, vertices);
        return true;
    }
#endif
    WriteVerticesOfAnyMesh(element, part, element.sharedMesh->m_VertexData, first, count, view.usual, vertices);
    return true;
}
} // namespace

float LinearFromGammaByte(uint8_t c) { return LinearTable()[c]; }

CanvasMeshView ViewCanvasMesh(const SharedMeshData& mesh)
{
    const VertexData& data = mesh.m_VertexData;
    CanvasMeshView view;
    view.indexData = mesh.m_IndexBuffer.data();
    view.indexBytes = mesh.m_IndexBuffer.size();
    view.vertexCount = data.GetVertexCount();
    view.usual = IsUsualCanvasMesh(data);
    if (view.usual)
    {
        const ChannelView positions = ViewReadableChannel(data, kShaderChannelVertex, 0);
        const ChannelView colors = ViewReadableChannel(data, kShaderChannelColor, 0);
        const ChannelView uvs = ViewReadableChannel(data, kShaderChannelTexCoord0, 0);
        view.positions = positions.pointer, view.positionStride = uint8_t(positions.stride);
        view.colors = colors.pointer, view.colorStride = uint8_t(colors.stride);
        view.uvs = uvs.pointer, view.uvStride = uint8_t(uvs.stride);
    }
    return view;
}


namespace
{
// The geometry of a part's places comes from elements and meshes all over
// memory, in draw order: each place fetches the merge item of a place far
// ahead, the element record of one nearer, and the item's vertex and index
// data of one nearer still, each from what the step before fetched.
void PrefetchPlaceData(const CanvasBatchJobData& data, int32_t place, int32_t end)
{
    constexpr int32_t kMergeItemAhead = 12, kRecordsAhead = 6, kDataAhead = 3;
    auto itemAt = [&](int32_t at) -> const CanvasMergeItem& { return data.mergeItems[data.drawOrder[at]]; };
    if (place + kMergeItemAhead < end)
        __builtin_prefetch(&itemAt(place + kMergeItemAhead));
    if (place + kRecordsAhead < end && itemAt(place + kRecordsAhead).element)
    {
        const CanvasMergeItem& item = itemAt(place + kRecordsAhead);
        // The element from its mesh to the item's sub-mesh.
        const auto* element = reinterpret_cast<const char*>(&item.element->sharedMesh);
        const auto* elementEnd = reinterpret_cast<const char*>(&item.element->subMeshes[item.subMeshIndex] + 1);
        for (const char* line = element; line < elementEnd; line += 64)
            __builtin_prefetch(line);
        __builtin_prefetch(elementEnd - 1);
    }
    if (place + kDataAhead < end && itemAt(place + kDataAhead).element)
    {
        const CanvasMergeItem& item = itemAt(place + kDataAhead);
        const CanvasMeshView& view = item.element->meshView;
        const CanvasItemSubMesh& subMesh = item.element->subMeshes[item.subMeshIndex];
        if (view.usual)
        {
            const uint8_t* vertices = view.positions + size_t(subMesh.firstVertex) * view.positionStride;
            __builtin_prefetch(vertices);
            __builtin_prefetch(vertices + size_t(subMesh.vertexCount) * view.positionStride - 1);
        }
        __builtin_prefetch(view.indexData + subMesh.firstIndexByte);
    }
}
} // namespace

void WriteGeometryPart(void* job, uint32_t)
{
    auto* record = static_cast<CanvasGeometryJob*>(job);
    CanvasBatchJobData* data = record->data;
    const uint32_t part = TakeBuildBlock(data->scratch->partRunners, record->parts, data->writtenParts, true);
    if (part == record->parts)
        return;
    auto* vertices = static_cast<CanvasVertex*>(record->output.vertices);
    auto* indices = static_cast<uint16_t*>(record->output.indices);
    const int32_t first = data->FirstPlaceOfPart(part), end = data->FirstPlaceOfPart(part + 1);
    if (!vertices || !indices || data->drawRunCount == 0 || first >= end)
        return;
    // The mapped sizes bound every write, whatever the totals said: the
    // places' geometry goes one after another, a place that does not fit
    // leaves out every later one too.
    const uint64_t vertexRoom = record->output.vertexCount / sizeof(CanvasVertex);
    const uint64_t indexRoom = record->output.indexCount / sizeof(uint16_t);
    const CanvasDrawRun* const runs = data->drawRuns;
    const CanvasDrawRun* const runsEnd = runs + data->drawRunCount;
    // The last run that begins at or before the part's first place, if any.
    const CanvasDrawRun* run = std::upper_bound(
        runs, runsEnd, first, [](int32_t place, const CanvasDrawRun& r) { return place < r.firstPlace; });
    if (run != runs)
        --run;
    uint64_t v = uint64_t(data->partStarts[part].vertex), x = uint64_t(data->partStarts[part].index);
    const PartColors colors(data->canvasAlpha, data->linearColorSpace);
    for (int32_t place = first; place < end; ++place)
    {
        PrefetchPlaceData(*data, place, end);
        while (run != runsEnd && place >= run->firstPlace + run->placeCount)
            ++run;
        if (run == runsEnd)
            break;
        if (place < run->firstPlace)
            continue;  // no geometry
        const CanvasMergeItem& item = data->mergeItems[data->drawOrder[place]];
        const int32_t vertexCount = int32_t(item.vertexCount), indexCount = int32_t(item.indexCount);
        const uint64_t at = v, indexAt = x;
        v += uint64_t(vertexCount);
        x += uint64_t(indexCount);
        if (v > vertexRoom || x > indexRoom)
            continue;
        // An item without its geometry (outside its mesh) keeps its place with
        // degenerate geometry, so that the later ones stay where their ranges say.
        const uint16_t offset = uint16_t(int64_t(at) - run->firstVertex);
        if (!WriteItemGeometry(*item.element, item.subMeshIndex, colors, offset, vertices + at, indices + indexAt))
        {
            std::memset(static_cast<void*>(vertices + at), 0, sizeof(CanvasVertex) * size_t(vertexCount));
            std::fill(indices + indexAt, indices + indexAt + indexCount, offset);
        }
    }
}

void FinishGeometryJob(void* job)
{
    auto* record = static_cast<CanvasGeometryJob*>(job);
    FreeCanvasBatchJobData(record->data);
    KYVEX_DELETE(record, kMemTempJobAlloc);
}
}
