/*
 * Draws particles as copies of up to four meshes, building their vertices on the CPU and
 * submitting them through the dynamic vertex buffer. The usable meshes become sources, and one
 * vertex layout is derived that fits them all, so that copies of different meshes can share a
 * draw. A particle's seed picks its source, then consecutive particles are packed into batches
 * bounded by vertex and index limits. The writer fills a batch's vertices using the layout's
 * offsets, while the draw loop rebases the indices. Sources, layout and particle arrays must stay
 * unchanged until the last batch is written, as the writer and the chosen list only refer to them.
 */
#include "Runtime/Particles/ParticleMeshDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleRenderArrays.h"

namespace ParticleMeshDrawDetail
{
// Passed to ParticleRandomValue along with the particle's seed; changing it changes which mesh
// existing seeds pick.
constexpr uint32_t kMeshChoiceOffset = 0xBC524E5Fu;
constexpr int kTexCoordSets = 4;
constexpr uint32_t kNormalsMask = 1u << kShaderChannelNormal;
constexpr uint32_t kTangentsMask = 1u << kShaderChannelTangent;

// One usable mesh: its counts, its channels and its valid triangles.
struct Source
{
    Mesh* mesh;
    UInt32 vertexCount;
    std::vector<UInt16> indices;  // whole triangles naming existing vertices
    // A null iterator is allowed for everything but positions: the writer then puts zero normals,
    // zero tangents or white in its place.
    StrideIterator<Vector3f> positions, normals;
    StrideIterator<float> tangents;
    StrideIterator<ColorRGBA32> colors;
    StrideIterator<float> uvs[kTexCoordSets];
    // 0 marks a set that the pass does not read or the mesh does not have; the iterator of such a
    // set is never dereferenced.
    int uvDimensions[kTexCoordSets] = {0, 0, 0, 0};
};

// Answers false for a mesh without triangles, vertices or float positions. By then `out` is partly
// filled, so the caller must discard it.
bool MakeSource(Mesh& mesh, const dynamic_array<UInt16>& triangles, uint32_t passMask, Source& out)
{
    out.mesh = &mesh;
    out.vertexCount = mesh.GetVertexCount();
    out.positions = mesh.GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (triangles.empty() || out.vertexCount == 0 || out.positions.IsNull())
        return false;
    // Leftover indices that make no whole triangle are cut off: 7 indices give 7 / 3 * 3 = 6.
    const size_t whole = triangles.size() / 3 * 3;
    // A triangle naming a vertex past the mesh's end is dropped whole. Once rebased, such an index
    // would land on the vertices of the next particle in the batch or beyond the chunk.
    for (size_t i = 0; i < whole; i += 3)
        if (triangles[i] < out.vertexCount && triangles[i + 1] < out.vertexCount && triangles[i + 2] < out.vertexCount)
            out.indices.insert(out.indices.end(), triangles.begin() + long(i), triangles.begin() + long(i + 3));
    out.normals = mesh.GetChannelIterator<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
    out.tangents = mesh.GetChannelIterator<float>(kShaderChannelTangent, kChannelFormatFloat, 4);
    out.colors = mesh.GetChannelIterator<ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
    for (int set = 0; set < kTexCoordSets; ++set)
    {
        const int channel = kShaderChannelTexCoord0 + set;
        if ((passMask & (1u << channel)) == 0)
            continue;
        // Asking for one float accepts a set of any float dimension; the real dimension is read
        // separately below.
        out.uvs[set] = mesh.GetChannelIterator<float>(channel, kChannelFormatFloat, 1);
        if (!out.uvs[set].IsNull())
            out.uvDimensions[set] = mesh.GetVertexData().GetChannel(channel).dimension;
    }
    return true;
}

// The stream every batch is written in.
struct Layout
{
    uint32_t channelMask = 0;
    uint32_t normalTangentMask = 0;
    ChannelInfo channels[kShaderChannelCount];
    UInt32 stride = 0;
    int uvSets = 0;
    // Starts at 2, so a set has room for the two coordinates that the sheet tiling writes, even
    // when no mesh supplies them.
    int uvDimensions[kTexCoordSets] = {2, 2, 2, 2};
};

// Takes the union of what the sources need: the widest dimension per texture set, and every set up
// to the highest one used. If only set 2 is present, sets 0 and 1 are still laid out with two
// floats each.
Layout BuildLayout(const std::vector<Source>& sources, uint32_t passMask)
{
    Layout layout;
    // Keeps bits 1 and 7 of the pass mask and copies bit 7 down to bit 1, so tangents bring
    // normals along: 0x80 gives 0x80 | 0x02 = 0x82, while 0x02 stays 0x02.
    layout.normalTangentMask = (passMask & 0x82u) | ((passMask >> 6) & 2u);
    for (const Source& source : sources)
        for (int set = 0; set < kTexCoordSets; ++set)
            if (source.uvDimensions[set] > 0)
            {
                layout.uvSets = std::max(layout.uvSets, set + 1);
                layout.uvDimensions[set] = std::max(layout.uvDimensions[set], source.uvDimensions[set]);
            }
    layout.channelMask = layout.normalTangentMask | (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    VertexChannelsLayout formats = DefaultChannelFormats();
    for (int set = 0; set < layout.uvSets; ++set)
    {
        layout.channelMask |= 1u << (kShaderChannelTexCoord0 + set);
        formats.channels[kShaderChannelTexCoord0 + set] = {kChannelFormatFloat, UInt8(layout.uvDimensions[set])};
    }
    // Fills in the channel offsets that the writer adds to a vertex's address, and returns the
    // bytes from one vertex to the next.
    layout.stride = BuildSingleStreamChannelLayout(layout.channelMask, formats, layout.channels);
    return layout;
}

// The first source b with b/n <= r <= (b + 1)/n.
size_t ChooseSource(uint32_t seed, size_t n)
{
    // The value depends on the seed alone, so a particle keeps its mesh from draw to draw while
    // the number of sources stays the same. With n = 3, r = 0.5 fails 1/3, passes 2/3 and picks
    // source 1. n must be at least 1.
    const float r = ParticleRandomValue(seed, kMeshChoiceOffset);
    for (size_t b = 0; b + 1 < n; ++b)
        if (r <= float(b + 1) / float(n))
            return b;
    return n - 1;
}

// Stays not present when the particles have no sheet animation; the texture coordinates then pass
// through untiled.
struct SheetFrame
{
    bool present = false;
    int column = 0, row = 0;
    float blend = 0.0f;
};

class ParticleMeshWriter
{
public:
    ParticleMeshWriter(const Layout& layout, const ParticleBuffer& buffer, const ParticleRenderArrays& arrays,
                       int tilesX, int tilesY)
        : m_Layout(layout), m_Buffer(buffer), m_Arrays(arrays), m_TilesX(tilesX), m_TilesY(tilesY)
    {
    }

    // The vertices of particle i on `source` at `out`. The normal/tangent
    // mask is 0, normals, or both (a pass that wants tangents gets normals).
    void WriteVertices(size_t i, const Source& source, UInt8* out) const
    {
        const uint32_t m = m_Layout.normalTangentMask;
        const Vector3f axis = NormalizeSafe(m_Buffer.axisOfRotation[i], Vector3f::yAxis);
        // A quaternion takes half the rotation angle, which is in radians as std::sin expects. An
        // axis too short to normalize falls back to y.
        const float half = m_Buffer.rotation[i] * 0.5f;
        const float s = std::sin(half);
        Matrix4x4f rotation;
        rotation.SetTR(m_Buffer.position[i], Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half)));
        // Positions use the scaled matrix, normals and tangents the unscaled one, so a particle's
        // size does not change their length.
        Matrix4x4f scaled = rotation;
        scaled.Scale(Vector3f::one * m_Arrays.size[i]);
        const ColorRGBA32 tint = m_Arrays.color[i];
        const SheetFrame frame = FrameOf(i);
        for (UInt32 v = 0; v < source.vertexCount; ++v, out += m_Layout.stride)
        {
            Write(out, kShaderChannelVertex, scaled.MultiplyPoint3(source.positions[v]));
            if (m & kNormalsMask)
                Write(out, kShaderChannelNormal,
                      rotation.MultiplyVector3(source.normals.IsNull() ? Vector3f::zero : source.normals[v]));
            const ColorRGBA32 c = source.colors.IsNull() ? ColorRGBA32(255, 255, 255, 255) : source.colors[v];
            Write(out, kShaderChannelColor, ColorRGBA32::FromPacked(TintPackedColor(tint.GetPacked(), c.GetPacked())));
            for (int set = 0; set < m_Layout.uvSets; ++set)
                WriteUV(out, source, set, v, frame);
            if (m & kTangentsMask)
            {
                float t[4] = {0, 0, 0, 0};
                if (!source.tangents.IsNull())
                {
                    const float* in = &source.tangents[v];
                    const Vector3f xyz = rotation.MultiplyVector3(Vector3f(in[0], in[1], in[2]));
                    // The fourth tangent component is no part of the direction, so it is copied
                    // without rotating it.
                    t[0] = xyz.x, t[1] = xyz.y, t[2] = xyz.z, t[3] = in[3];
                }
                std::memcpy(out + m_Layout.channels[kShaderChannelTangent].offset, t, sizeof(t));
            }
        }
    }

private:
    template<class T>
    void Write(UInt8* vertex, int channel, const T& value) const
    {
        // Copying bytes lets a channel sit at any offset, whatever alignment T would want.
        std::memcpy(vertex + m_Layout.channels[channel].offset, &value, sizeof(T));
    }

    SheetFrame FrameOf(size_t i) const
    {
        SheetFrame frame;
        if (m_Arrays.sheetFrame.empty())
            return frame;
        // Scales the sheet position to tiles: with 4 x 2 tiles, 0.4 gives f = 3.2, hence tile 3
        // (column 3, row 0) and blend 0.2.
        const float f = float(m_TilesX * m_TilesY) * m_Arrays.sheetFrame[i];
        const int k = int(f);
        frame.present = true;
        frame.blend = f - float(k);
        frame.column = k % m_TilesX;
        frame.row = k / m_TilesX;
        return frame;
    }

    void WriteUV(UInt8* vertex, const Source& source, int set, UInt32 v, const SheetFrame& frame) const
    {
        // Components the mesh does not supply stay 0, so a source with fewer dimensions than the
        // layout still writes defined values.
        float values[4] = {0, 0, 0, 0};
        const int dimension = source.uvDimensions[set];
        if (dimension > 0)
        {
            const float* in = &source.uvs[set][v];
            std::copy(in, in + std::min(dimension, 4), values);
        }
        if (frame.present)
        {
            // Shrinks the coordinates into the tile, with row 0 at the high end of v. For 4 x 2
            // tiles, column 3 and row 0, (0.5, 0.5) becomes (3.5 / 4, 0.25 + 1 - 0.5) = (0.875,
            // 0.75).
            values[0] = (values[0] + float(frame.column)) / float(m_TilesX);
            values[1] = values[1] / float(m_TilesY) + 1.0f - float(frame.row + 1) / float(m_TilesY);
            if (dimension >= 3)
                values[2] = frame.blend;
        }
        // The size comes from the layout, not the source, since the vertex declaration is the same
        // for the whole batch.
        const int emitted = m_Layout.uvDimensions[set];
        std::memcpy(vertex + m_Layout.channels[kShaderChannelTexCoord0 + set].offset, values,
                    sizeof(float) * size_t(std::min(emitted, 4)));
    }

    // Held by reference: layout, buffer and arrays must outlive the writer.
    const Layout& m_Layout;
    const ParticleBuffer& m_Buffer;
    const ParticleRenderArrays& m_Arrays;
    int m_TilesX, m_TilesY;
};
} // namespace ParticleMeshDrawDetail

namespace PMD = ParticleMeshDrawDetail;

void DrawMeshParticles(GfxDevice& device, const VertexChannelBindings& channels, const ParticleMeshSlots& slots,
                       const ParticleBuffer& buffer, const ParticleRenderArrays& arrays, const Matrix4x4f& world,
                       int tilesX, int tilesY)
{
    const uint32_t passMask = channels.sourceMask;
    std::vector<PMD::Source> sources;
    // Stops at the first empty or unusable slot, so meshes in slots 0 and 2 with nothing in slot 1
    // leave only slot 0 in use.
    for (int j = 0; j < 4; ++j)
    {
        PMD::Source source;
        if (slots.meshes[j] == nullptr || slots.triangles[j] == nullptr ||
            !PMD::MakeSource(*slots.meshes[j], *slots.triangles[j], passMask, source))
            break;
        sources.push_back(std::move(source));
    }
    const size_t count = buffer.GetParticleCount();
    if (sources.empty() || count == 0)
        return;
    const PMD::Layout layout = PMD::BuildLayout(sources, passMask);
    VertexDeclaration* declaration =
        GetMeshVertexFormatManager().GetVertexFormat(layout.channels)->GetVertexDeclaration(device, passMask);
    device.SetWorldMatrix(world);
    const PMD::ParticleMeshWriter writer(layout, buffer, arrays, tilesX, tilesY);
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Points into `sources`, which must not grow from here on. Choosing once lets the sizing and
    // the writing loop agree on each particle's mesh.
    std::vector<const PMD::Source*> chosen(count);
    for (size_t i = 0; i < count; ++i)
        chosen[i] = &sources[PMD::ChooseSource(buffer.randomSeed[i], sources.size())];

    for (size_t first = 0; first < count;)
    {
        size_t last = first, vertices = 0, indices = 0;
        // The first particle is taken whatever its size, so every round advances. The vertex limit
        // counts the particle about to be added, but the index limit looks only at the total
        // before it, so a batch may pass that one by a single particle's indices.
        while (last < count && (last == first || (vertices + chosen[last]->vertexCount <= kMaxMeshParticleVertices &&
                                                  indices <= kMaxMeshParticleIndicesBefore)))
        {
            vertices += chosen[last]->vertexCount;
            indices += chosen[last]->indices.size();
            ++last;
        }
        DynamicVBOChunk chunk;
        // Without a chunk the remaining particles are not drawn; batches already submitted stand.
        if (!vbo.GetChunk(layout.stride, uint32_t(vertices), uint32_t(indices), kPrimitiveTriangles, chunk))
            return;
        auto* out = static_cast<UInt8*>(chunk.vertices);
        auto* index = static_cast<UInt16*>(chunk.indices);
        // Restarts at 0 because each chunk numbers its own vertices. After a first mesh of 24
        // vertices, index 5 of the next particle's mesh is written as 29.
        UInt16 base = 0;
        size_t writtenIndices = 0;
        for (size_t i = first; i < last; ++i)
        {
            const PMD::Source& source = *chosen[i];
            writer.WriteVertices(i, source, out);
            for (UInt16 k : source.indices)
                index[writtenIndices++] = UInt16(k + base);
            base = UInt16(base + source.vertexCount);
            out += size_t(source.vertexCount) * layout.stride;
        }
        // The chunk is handed back with the counts written before it is drawn; `out` and `index`
        // must not be used after this.
        vbo.ReleaseChunk(chunk, uint32_t(vertices), uint32_t(writtenIndices));
        vbo.DrawChunk(chunk, channels, declaration, 0, 0, 0, 0, 0);
        first = last;
    }
}
