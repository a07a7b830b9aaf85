/*
 * Converts a mesh to and from bit-packed vectors. Compress packs each vertex attribute at the
 * precision of the chosen settings, storing normals and tangents as x and y plus signs and skin
 * weights as a variable-length list. Decompress first runs IsSafeToDecompress, which compares the
 * item counts with each other and bounds them, then sizes the mesh's channels and fills them. The
 * vertex count is not stored: it is a third of the position items, so every other count is
 * measured against that.
 */
#include "Runtime/Meshes/CompressedMesh.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectLog.h"

namespace
{
// One row for each level, picked by GetMeshCompressionSettings. Bit counts never rise with the
// level: the first column goes 20, 16, 10.
const MeshCompressionSettings kSettings[kMaxMeshCompression + 1] = {
    {-1, -1, -1, -1},
    {20, 8, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

// Loaded meshes index vertices with 16 bits; the packed index list is
// bounded so that a record cannot ask for more than 32 MB of indices.
constexpr UInt32 kMaxDecompressedVertices = 65536;
constexpr UInt32 kMaxDecompressedIndices = 1u << 24;

// Each UV set has four bits, set 0 in the lowest: for 0x57, set 0 has 7 and set 1 has 5.
UInt32 UVSetInfo(UInt32 uvInfo, int set) { return (uvInfo >> (4 * set)) & 0xF; }

// Bit 2 says the set is present and the low two bits hold its dimension less one, so 5 means two
// components, 7 means four, and 3 means no set.
int UVSetDimension(UInt32 info) { return (info & 4) ? int(info & 3) + 1 : 0; }

// The UV sets the record holds, with their dimensions (older records without
// UV information: UV0, and UV1 too when there are two sets of 2).
void DecodeUVSets(const CompressedMesh& compressed, UInt32 vertexCount, int dimensions[4])
{
    std::fill(dimensions, dimensions + 4, 0);
    if (compressed.m_UVInfo != 0)
    {
        for (int set = 0; set < 4; ++set)
            dimensions[set] = UVSetDimension(UVSetInfo(compressed.m_UVInfo, set));
        return;
    }
    if (compressed.m_UV.m_NumItems == 0)
        return;
    dimensions[0] = 2;
    // With 100 vertices, 200 items are one set of 2 and 400 items are two.
    if (compressed.m_UV.m_NumItems == 4 * vertexCount)
        dimensions[1] = 2;
}

// Keeps x and y of each vector and one bit for the sign of z; four-component items add a second
// bit for w. The sign list therefore holds one or two entries per vertex, interleaved, and
// UnpackDirections must be told which.
void PackPairs(PackedBitVector& values, PackedBitVector& signs, const float* source, UInt32 count, int components, int bits)
{
    std::vector<float> pairs(size_t(count) * 2);
    std::vector<UInt32> signBits;
    for (UInt32 v = 0; v < count; ++v)
    {
        const float* item = source + size_t(v) * components;
        pairs[2 * v] = item[0];
        pairs[2 * v + 1] = item[1];
        signBits.push_back(item[2] > 0.0f ? 1 : 0);
        if (components == 4)
            signBits.push_back(item[3] > 0.0f ? 1 : 0);
    }
    values.PackFloats(pairs.data(), 2, 8, int(count), bits, false);
    signs.PackInts(signBits.data(), signBits.size());
}

// Rebuilds unit vectors from (x, y) and the sign of z.
void UnpackDirections(const PackedBitVector& values, const PackedBitVector& signs, UInt32 count, int signsPerVertex,
                      StrideIterator<float> out, bool tangents)
{
    std::vector<float> pairs(size_t(count) * 2);
    std::vector<UInt32> signBits(signs.m_NumItems);
    values.UnpackFloats(pairs.data(), 2, 8);
    signs.UnpackInts(signBits.data());
    for (UInt32 v = 0; v < count; ++v)
    {
        float x = pairs[2 * v], y = pairs[2 * v + 1];
        // For a unit vector the rest of the length is z: x = 0.6 and y = 0 give 0.64, so z is 0.8.
        float zz = 1.0f - x * x - y * y;
        float z;
        if (zz >= 0.0f)
            z = std::sqrt(zz);
        else
        {
            // Rounding in the packed values can push x and y past length 1. For 0.8 and 0.61 the
            // rest is -0.0121, whose root would be NaN, so the pair is scaled to about 0.795 and
            // 0.606 and z is 0.
            float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
            z = 0.0f;
        }
        if (signBits[size_t(v) * signsPerVertex] == 0)
            z = -z;
        float* item = &out[v];
        item[0] = x;
        item[1] = y;
        item[2] = z;
        // Only the sign of w was kept, so it comes back as exactly 1 or -1.
        if (tangents)
            item[3] = signBits[size_t(v) * 2 + 1] ? 1.0f : -1.0f;
    }
}

// Writes weights in 31sts, at most three per vertex, with no separate count: a vertex ends when
// its sum reaches 31 or after its third weight. A full weight takes one entry, 31.
// DecompressWeights relies on exactly these endings, so the two must change together.
void CompressWeights(const std::vector<BoneInfluence>& skin, PackedBitVector& weightsOut, PackedBitVector& indicesOut)
{
    std::vector<UInt32> weights, indices;
    for (const BoneInfluence& influence : skin)
    {
        // The last influence with a weight; zeros before it are still written, because the reader
        // fills the slots in order.
        int last = 0;
        for (int k = 1; k < 4; ++k)
            if (influence.weight[k] != 0.0f)
                last = k;
        UInt32 sum = 0;
        for (int k = 0; k <= std::min(last, 2) && sum <= 30; ++k)
        {
            const UInt32 q = UInt32(influence.weight[k] * 31.0f);
            weights.push_back(q);
            indices.push_back(UInt32(influence.boneIndex[k]));
            sum += q;
        }
        // The fourth weight is implied and only its bone is written. Weights 0.4, 0.3, 0.2 and 0.1
        // are stored as 12, 9 and 6 with four bones, and the reader takes 31 - 27 = 4 for the
        // last.
        if (last == 3 && sum <= 30)
            indices.push_back(UInt32(influence.boneIndex[3]));
        else if (last <= 2 && sum <= 30)
            weights.back() += 31 - sum;
    }
    weightsOut.PackInts(weights.data(), weights.size());
    indicesOut.PackInts(indices.data(), indices.size());
}

// The weight walk, bounded by the vertex count and by both lists.
void DecompressWeights(const PackedBitVector& weightsIn, const PackedBitVector& indicesIn, std::vector<BoneInfluence>& skin)
{
    std::vector<UInt32> weights(weightsIn.m_NumItems), indices(indicesIn.m_NumItems);
    weightsIn.UnpackInts(weights.data());
    indicesIn.UnpackInts(indices.data());
    size_t v = 0, j = 0;
    int s = 0;
    UInt32 sum = 0;
    // w walks the weights, j the bones and v the vertices, with s the slot within the vertex. w
    // and j drift apart, as a vertex with four influences has one bone more than it has weights.
    for (size_t w = 0; w < weights.size() && v < skin.size() && j < indices.size(); ++w)
    {
        BoneInfluence& influence = skin[v];
        influence.weight[s] = float(weights[w]) / 31.0f;
        influence.boneIndex[s] = SInt32(indices[j]);
        sum += weights[w];
        if (sum >= 31)
        {
            // The vertex is complete, so the slots after s are cleared.
            for (int k = s + 1; k < 4; ++k)
            {
                influence.weight[k] = 0.0f;
                influence.boneIndex[k] = 0;
            }
            ++v, s = 0, sum = 0, ++j;
        }
        else if (s == 2)
        {
            // The sum is below 31 here, as the branch above took the other case, so the
            // subtraction cannot wrap.
            influence.weight[3] = float(31 - sum) / 31.0f;
            influence.boneIndex[3] = j + 1 < indices.size() ? SInt32(indices[j + 1]) : 0;
            // Steps over two bones, the third and the implied fourth.
            ++v, s = 0, sum = 0, j += 2;
        }
        else
            ++s, ++j;
    }
}
}

const MeshCompressionSettings& GetMeshCompressionSettings(int level)
{
    // Levels out of range are not refused: a negative one uses the first row, one that is too high
    // the last.
    return kSettings[std::clamp(level, 0, kMaxMeshCompression)];
}

// Starts from an empty record, so nothing of an earlier mesh survives and an attribute the mesh
// lacks is left with no items, which is how Decompress knows to leave it out.
void CompressedMesh::Compress(Mesh& mesh, const MeshCompressionSettings& settings)
{
    *this = CompressedMesh();
    const UInt32 count = mesh.GetVertexCount();
    const UInt32 channels = mesh.GetAvailableChannels();
    const SharedMeshData& shared = mesh.GetSharedData();

    StrideIterator<float> positions = mesh.GetChannelIterator<float>(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (!positions.IsNull())
        m_Vertices.PackFloats(&positions[0], 3, int(positions.stride), int(count), settings.vertexBits, false);

    const std::vector<UInt8>& indexBytes = shared.m_IndexBuffer;
    // The index buffer is raw bytes holding 16-bit indices, two bytes each, so they are copied
    // into a typed list before packing.
    std::vector<UInt16> indices(indexBytes.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    m_Triangles.PackInts(indices.data(), indices.size());

    std::vector<float> uvs;
    for (int set = 0; set < 4; ++set)
    {
        const ChannelInfo& channel = mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0 + set);
        if (!channel.IsValid())
            continue;
        // Marks the set as present and stores its dimension less one: a two-component set 1 adds
        // 0x50.
        m_UVInfo |= (4u | (channel.dimension - 1u)) << (4 * set);
        const size_t start = uvs.size();
        uvs.resize(start + size_t(count) * channel.dimension);
        mesh.GetUv(set, uvs.data() + start, channel.dimension);
    }
    // All sets are packed in one call, one after the other and not interleaved by vertex, so they
    // share one range. Decompress finds each set again by adding up the sizes of those before it.
    if (!uvs.empty())
        m_UV.PackFloats(uvs.data(), int(uvs.size()), 0, 1, settings.uvBits, true);

    if (channels & (1u << kShaderChannelNormal))
    {
        std::vector<Vector3f> normals(count);
        mesh.GetNormals(normals.data());
        PackPairs(m_Normals, m_NormalSigns, &normals[0].x, count, 3, settings.normalBits);
    }
    if (channels & (1u << kShaderChannelTangent))
    {
        std::vector<float> tangents(size_t(count) * 4);
        mesh.GetTangents(tangents.data());
        PackPairs(m_Tangents, m_TangentSigns, tangents.data(), count, 4, settings.normalBits);
    }
    if (channels & (1u << kShaderChannelColor))
    {
        std::vector<ColorRGBAf> colors(count);
        mesh.GetColors(colors.data());
        // Four floats per vertex, 16 bytes apart. Colors are packed as floats whatever their
        // format in the mesh; Decompress chooses the format again from the packed range.
        m_FloatColors.PackFloats(&colors[0].r, 4, 16, int(count), settings.colorBits, false);
    }
    if (!shared.m_Skin.empty())
        CompressWeights(shared.m_Skin, m_Weights, m_BoneIndices);
}

// Compares counts only. An empty list means the attribute is absent; otherwise 4 vertices need 8
// normal items with 4 signs, 8 tangent items with 8 signs, and 16 color items.
bool CompressedMesh::IsValid() const
{
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    const UInt32 n = m_Vertices.m_NumItems / 3;
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        return false;
    return m_FloatColors.m_NumItems == 0 || m_FloatColors.m_NumItems == 4 * n;
}

// The order matters: the counts and limits are checked before the index list is allocated and
// unpacked, so a damaged record is turned away before it can ask for much memory.
bool CompressedMesh::IsSafeToDecompress() const
{
    if (!IsValid())
        return false;
    const PackedBitVector* vectors[] = {&m_Vertices, &m_UV, &m_Normals, &m_NormalSigns, &m_Tangents,
                                        &m_TangentSigns, &m_FloatColors, &m_Weights, &m_BoneIndices, &m_Triangles};
    for (const PackedBitVector* vector : vectors)
        if (!vector->IsConsistent())
            return false;
    const UInt32 n = m_Vertices.m_NumItems / 3;
    // 65536 vertices are as many as a 16-bit index can reach, 0 to 65535.
    if (n > kMaxDecompressedVertices || m_Triangles.m_NumItems > kMaxDecompressedIndices)
        return false;
    int dimensions[4];
    DecodeUVSets(*this, n, dimensions);
    UInt64 uvItems = 0;
    for (int d : dimensions)
        uvItems += UInt64(d) * n;
    // With UV information the total must match exactly; without it only no set, one set of 2 or
    // two sets of 2 are accepted.
    if (m_UVInfo != 0 ? m_UV.m_NumItems != uvItems : (m_UV.m_NumItems != 0 && m_UV.m_NumItems != 2 * n && m_UV.m_NumItems != 4 * n))
        return false;
    // At most three weights and four bone indices per vertex.
    if (m_Weights.m_NumItems > 3 * UInt64(n) || m_BoneIndices.m_NumItems > 4 * UInt64(n))
        return false;
    std::vector<UInt32> indices(m_Triangles.m_NumItems);
    m_Triangles.UnpackInts(indices.data());
    // Each index must name an existing vertex. Together with the vertex limit this also means that
    // it fits the 16 bits Decompress unpacks it into.
    return std::all_of(indices.begin(), indices.end(), [n](UInt32 index) { return index < n; });
}

// The check comes before the first write, so a corrupt record leaves the mesh as it was.
bool CompressedMesh::Decompress(Mesh& mesh) const
{
    if (!IsSafeToDecompress())
    {
        ObjectLogError("Corrupt compressed mesh");
        return false;
    }
    const UInt32 n = m_Vertices.m_NumItems / 3;
    SharedMeshData& shared = mesh.GetWritableSharedData();
    shared.m_IndexBuffer.assign(size_t(m_Triangles.m_NumItems) * 2, 0);
    m_Triangles.UnpackInts(reinterpret_cast<UInt16*>(shared.m_IndexBuffer.data()));

    int uvDimensions[4];
    DecodeUVSets(*this, n, uvDimensions);
    VertexChannelsLayout formats = DefaultChannelFormats();
    UInt32 channels = 0;
    if (m_Vertices.m_NumItems != 0)
        channels |= 1u << kShaderChannelVertex;
    if (m_Normals.m_NumItems != 0)
        channels |= 1u << kShaderChannelNormal;
    for (int set = 0; set < 4; ++set)
        if (uvDimensions[set] != 0)
        {
            channels |= 1u << (kShaderChannelTexCoord0 + set);
            formats.channels[kShaderChannelTexCoord0 + set] = {kChannelFormatFloat, UInt8(uvDimensions[set])};
        }
    if (m_Tangents.m_NumItems != 0)
        channels |= 1u << kShaderChannelTangent;
    // Byte colors hold only 0 to 1, so a wider packed range needs floats: start 0 with range 2.5
    // gives float colors, start 0 with range 1 gives bytes.
    const bool floatColors = m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f;
    if (m_FloatColors.m_NumItems != 0)
    {
        channels |= 1u << kShaderChannelColor;
        formats.channels[kShaderChannelColor] = {UInt8(floatColors ? kChannelFormatFloat : kChannelFormatColor), 4};
    }
    // The channels have to exist in their final formats before the iterators below are taken,
    // since those point into the vertex data.
    mesh.ResizeVerticesWithFormats(n, channels, channels, formats);
    // The colors are written in plain order further down, so the flag must not claim that they are
    // already swizzled.
    mesh.SetMeshFlags(mesh.GetMeshFlags() & UInt8(~Mesh::kColorsSwizzled));

    StrideIterator<float> positions = mesh.GetChannelIterator<float>(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (!positions.IsNull())
        m_Vertices.UnpackFloats(&positions[0], 3, int(positions.stride));
    // The running position in the shared UV list. With 100 vertices and two sets of 2, set 0
    // starts at item 0 and set 1 at item 200.
    int firstItem = 0;
    for (int set = 0; set < 4; ++set)
    {
        const int d = uvDimensions[set];
        StrideIterator<float> uv = mesh.GetChannelIterator<float>(kShaderChannelTexCoord0 + set, kChannelFormatFloat, d);
        if (d == 0 || uv.IsNull())
            continue;
        m_UV.UnpackFloats(&uv[0], d, int(uv.stride), firstItem, int(n));
        firstItem += d * int(n);
    }
    if (n != 0 && m_Normals.m_NumItems != 0)
        UnpackDirections(m_Normals, m_NormalSigns, n, 1,
                         mesh.GetChannelIterator<float>(kShaderChannelNormal, kChannelFormatFloat, 3), false);
    if (n != 0 && m_Tangents.m_NumItems != 0)
        UnpackDirections(m_Tangents, m_TangentSigns, n, 2,
                         mesh.GetChannelIterator<float>(kShaderChannelTangent, kChannelFormatFloat, 4), true);
    if (m_FloatColors.m_NumItems != 0)
    {
        std::vector<ColorRGBAf> colors(n);
        m_FloatColors.UnpackFloats(&colors[0].r, 4, 16);
        if (floatColors)
        {
            StrideIterator<ColorRGBAf> out = mesh.GetChannelIterator<ColorRGBAf>(kShaderChannelColor, kChannelFormatFloat, 4);
            for (UInt32 v = 0; v < n; ++v)
                out[v] = colors[v];
        }
        else
        {
            StrideIterator<ColorRGBA32> out = mesh.GetChannelIterator<ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
            // Clamps, then rounds to the nearest step: 0.5 becomes 128 and 1.0 becomes 255, where
            // a plain cut would turn 0.5 into 127.
            auto toByte = [](float value) { return UInt8(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
            for (UInt32 v = 0; v < n; ++v)
                out[v] = ColorRGBA32(toByte(colors[v].r), toByte(colors[v].g), toByte(colors[v].b), toByte(colors[v].a));
            // Done once, after all byte colors are in place; float colors are not swizzled.
            mesh.SwizzleColorsForDevice();
        }
    }
    if (m_Weights.m_NumItems != 0)
    {
        // Every vertex gets a default influence first, because the weight walk stops when either
        // list runs out and may not reach the last vertices.
        shared.m_Skin.assign(n, BoneInfluence());
        DecompressWeights(m_Weights, m_BoneIndices, shared.m_Skin);
    }
    return true;
}
