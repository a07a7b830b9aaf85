// The stored record of a mesh in every transfer kind: field order, the raw
// and compressed branches, byte-order fixes, the older separate-array layout,
// baked physics meshes, and the checks that keep a stored record from
// reaching outside its own arrays (a record that fails one loads empty).
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectLog.h"

namespace
{
// Element type of the older layout's packed colours.
struct StoredColor
{
    // The value is four bytes wide, and CopyIntoChannel copies exactly that many per vertex into
    // the colour channel.
    UInt32 rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
};

// Whether a read takes data of the other byte order.
template<class TransferFunction>
bool ReadsSwappedData(TransferFunction& transfer) { return transfer.IsReading() && transfer.ConvertEndianess(); }
// Overload resolution prefers these plain functions to the template above, so the two stream
// readers get their answer from their type alone.
inline bool ReadsSwappedData(StreamReadTransferSwap&) { return true; }
inline bool ReadsSwappedData(StreamReadTransfer&) { return false; }
// Whether a write produces data of the other byte order (the data builder's big-endian files).
template<class TransferFunction>
bool WritesSwappedData(TransferFunction&) { return false; }
inline bool WritesSwappedData(StreamWriteTransferSwap&) { return true; }

// Whether the last field was found (only the read by field name can miss one).
template<class TransferFunction>
bool FoundLastField(TransferFunction&) { return true; }
// The answer concerns the field transferred last, so it has to be asked before another Transfer
// call.
inline bool FoundLastField(SafeReadTransfer& transfer) { return transfer.DidReadLastField(); }

// The largest of count 16-bit indices; eight at a time where SSE2 is there
// (loading a big mesh must not cost much more than copying its bytes).
UInt32 LargestIndex(const UInt8* bytes, UInt32 count)
{
    // A count of 0 returns 0, which a caller can't tell from a real index 0. ValidateLoadedData
    // therefore skips the call for empty sub-meshes.
    UInt16 largest = 0;
    UInt32 i = 0;
#if defined(__SSE2__)
    // SSE2 has a 16-bit maximum for signed lanes only. Flipping the top bit maps 0x0001 to -32767
    // and 0xFFFF to 32767, so signed order equals unsigned order. The starting value, the bias
    // itself, stands for unsigned 0.
    const __m128i bias = _mm_set1_epi16(SInt16(0x8000)); // unsigned order through the signed maximum
    __m128i best = bias;
    for (; i + 8 <= count; i += 8)
        best = _mm_max_epi16(best, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * size_t(i))), bias));
    alignas(16) UInt16 lanes[8];
    // The second flip turns the eight lane maxima back into plain indices before they are reduced
    // to one.
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(best, bias));
    for (UInt16 lane : lanes)
        largest = std::max(largest, lane);
#endif
    // Takes what the blocks of eight left over, or everything without SSE2: of 20 indices, the
    // vector loop covers 16 and this one 4.
    for (; i < count; ++i)
    {
        UInt16 index;
        std::memcpy(&index, bytes + 2 * size_t(i), 2);
        largest = std::max(largest, index);
    }
    return largest;
}

// The byte count comes from Element and the step from the iterator, so T and Element must describe
// the same channel layout. A channel the mesh does not have gives a null iterator and is skipped.
// An array shorter than the vertex count fills just its own length: 60 normals for 100 vertices
// write 60 entries.
template<class T, class Element>
void CopyIntoChannel(StrideIterator<T> out, const std::vector<Element>& values, UInt32 count)
{
    if (out.IsNull())
        return;
    for (UInt32 i = 0; i < std::min<UInt32>(count, UInt32(values.size())); ++i)
        std::memcpy(&out[i], &values[i], sizeof(Element));
}
}

// Reads the separate arrays into temporaries, gives the mesh a layout with the channels that were
// present, then copies the arrays in. Called from TransferMeshData for reads of version 5 or
// lower.
template<class TransferFunction>
void Mesh::TransferOlderVertexLayout(TransferFunction& transfer)
{
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv, uv1;
    std::vector<Vector4f> tangents;
    std::vector<StoredColor> colors;
    transfer.Transfer(vertices, "m_Vertices", 1);
    transfer.Transfer(uv, "m_UV", 1);
    transfer.Transfer(uv1, "m_UV1", 1);
    transfer.Transfer(tangents, "m_Tangents", 1);
    transfer.Transfer(normals, "m_Normals", 1);
    transfer.Transfer(colors, "m_Colors", 1);

    // The positions decide the vertex count; the other arrays are cut to it during the copy.
    const UInt32 count = UInt32(vertices.size());
    // A channel exists if its array held anything, so a record with positions and normals yields
    // just those two bits.
    UInt32 mask = 0;
    mask |= count > 0 ? 1u << kShaderChannelVertex : 0;
    mask |= !normals.empty() ? 1u << kShaderChannelNormal : 0;
    mask |= !colors.empty() ? 1u << kShaderChannelColor : 0;
    mask |= !uv.empty() ? 1u << kShaderChannelTexCoord0 : 0;
    mask |= !uv1.empty() ? 1u << kShaderChannelTexCoord1 : 0;
    mask |= !tangents.empty() ? 1u << kShaderChannelTangent : 0;
    if (GetVertexCount() != count || GetAvailableChannels() != mask)
        ResizeVerticesWithLayout(count, mask, mask, DefaultChannelFormats(), GetStreamsLayout());

    // The iterators must be fetched after the resize above, because they point into the vertex
    // storage it may replace.
    CopyIntoChannel(GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3), vertices, count);
    CopyIntoChannel(GetChannelIterator<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3), normals, count);
    CopyIntoChannel(GetChannelIterator<Vector2f>(kShaderChannelTexCoord0, kChannelFormatFloat, 2), uv, count);
    CopyIntoChannel(GetChannelIterator<Vector2f>(kShaderChannelTexCoord1, kChannelFormatFloat, 2), uv1, count);
    CopyIntoChannel(GetChannelIterator<Vector4f>(kShaderChannelTangent, kChannelFormatFloat, 4), tangents, count);
    CopyIntoChannel(GetChannelIterator<StoredColor>(kShaderChannelColor, kChannelFormatColor, 4), colors, count);
}

// Both branches transfer the same four fields in the same order, so the shape of the record does
// not depend on the branch. They differ in where the geometry lives: in the plain buffers, or in
// the compressed part.
template<class TransferFunction>
void Mesh::TransferMeshData(TransferFunction& transfer, bool rawBranch)
{
    SharedMeshData& shared = *m_Shared;
    CompressedMesh compressed;
    if (rawBranch)
    {
        // A write in the other byte order stores what a swapped read turns back.
        const bool swapForWrite = WritesSwappedData(transfer);
        // The swap happens in the mesh's own buffers, not in a copy. Between here and the matching
        // swaps below, the live index and vertex data are in the wrong order for this machine.
        if (swapForWrite)
        {
            SwapIndexBytes();
            shared.m_VertexData.SwapEndianData();
        }
        transfer.Transfer(shared.m_IndexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        // The index buffer travels as plain bytes, so a swapped read has to turn its 16-bit values
        // round itself.
        if (ReadsSwappedData(transfer))
            SwapIndexBytes();
        transfer.Transfer(shared.m_Skin, "m_Skin", 1);
        if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(5))
            TransferOlderVertexLayout(transfer);
        else
        {
            transfer.Transfer(shared.m_VertexData, "m_VertexData", 1);
            // One call serves two cases: a swapped read brings the vertex data into native order,
            // and a swapped write undoes the swap made before the transfer. Dropping it from the
            // write case would leave the mesh damaged after saving.
            if (ReadsSwappedData(transfer) || swapForWrite)
                shared.m_VertexData.SwapEndianData();
        }
        if (swapForWrite)
            SwapIndexBytes();
        transfer.Align();
        // On this branch the compressed part is a default-made placeholder on writes and is
        // dropped on reads. It is still transferred so that the fields after it stay in place.
        transfer.Transfer(compressed, "m_CompressedMesh", 1);
        return;
    }
    // These stay empty on a write, since the geometry goes into the compressed part. On a read
    // they take up whatever the record holds there and are thrown away.
    std::vector<UInt8> indices;
    std::vector<BoneInfluence> skin;
    VertexData vertices;
    transfer.Transfer(indices, "m_IndexBuffer", 1);
    transfer.Align();
    transfer.Transfer(skin, "m_Skin", 1);
    transfer.Transfer(vertices, "m_VertexData", 1);
    transfer.Align();
    if (transfer.IsWriting())
        compressed.Compress(*this, GetMeshCompressionSettings(m_MeshCompression));
    transfer.Transfer(compressed, "m_CompressedMesh", 1);
    // The order of the tests matters: a write never decompresses, and a field missing from the
    // record is not treated as a refusal. A failed decompression is just noted here;
    // TransferFields empties the mesh once the remaining fields have been read.
    if (transfer.IsReading() && FoundLastField(transfer) && !compressed.Decompress(*this))
        m_CompressedRecordRefused = true;
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    // The base class fields come first in the record, ahead of the mesh's own.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(8);
    // Holders of the shared data keep what they saw.
    UnshareMeshData();
    const bool swizzled = (m_MeshFlags & kColorsSwizzled) != 0;
    UnswizzleColors();
    if (!transfer.IsRemapPPtrTransfer())
    {
        // Cleared before each pass, so a refusal from an earlier read can't empty a mesh that now
        // loads well.
        m_CompressedRecordRefused = false;
        TransferFields(transfer);
    }
    if (swizzled)
        m_MeshFlags |= kColorsSwizzled;
}

template<class TransferFunction>
void Mesh::TransferFields(TransferFunction& transfer)
{
    // This reference is taken after Transfer has unshared the data. ResetToEmpty replaces the
    // shared object, so the reference must not be used after that call.
    SharedMeshData& shared = *m_Shared;
    transfer.Transfer(shared.m_SubMeshes, "m_SubMeshes", 1);
    transfer.Transfer(m_Shapes, "m_Shapes", 1);
    transfer.Transfer(shared.m_BindPose, "m_BindPose", 1);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    // Must precede the geometry, because on a read the value just loaded picks the branch in
    // TransferMeshData.
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();
    if (transfer.IsReading() && m_MeshCompression > kMaxMeshCompression)
    {
        ObjectLog(kObjectLogScriptWarning,
                  ObjectFormat("Mesh '%s' has compression level %d; it is read as level %d.", GetName(), int(m_MeshCompression),
                               kMaxMeshCompression),
                  GetInstanceID());
        m_MeshCompression = kMaxMeshCompression;
    }
    // Level 0 stores plain buffers. A copy takes the plain branch at every level, so duplicating a
    // compressed mesh neither loses precision nor spends time packing.
    TransferMeshData(transfer, m_MeshCompression == 0 || (transfer.GetFlags() & kPerformCopy) != 0);

    StoredBounds bounds{&m_LocalAABB};
    transfer.Transfer(bounds, "m_LocalAABB", 1);
    // The flags are stored as a signed number; the casts both ways keep the bit pattern.
    SInt32 usage = SInt32(m_MeshUsageFlags);
    transfer.Transfer(usage, "m_MeshUsageFlags", 1);
    m_MeshUsageFlags = UInt32(usage);
    // Baked physics meshes go to the physics module and are never kept;
    // a mesh written to a file carries the ones its usage flags ask for.
    std::vector<UInt8> bakedConvex, bakedTriangles;
    // A copy skips the cooking and carries two empty arrays instead.
    if (transfer.IsWriting() && !(transfer.GetFlags() & kPerformCopy))
        CookStoredCollisionMeshes(bakedConvex, bakedTriangles);
    transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh", 1);
    transfer.Align();
    transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh", 1);
    transfer.Align();
    if (!transfer.IsReading())
        return;
    LoadBakedCollisionMeshes(bakedConvex, bakedTriangles);
    // Refused packed data was reported by the decompression; the sub-meshes
    // read beside it would point at data the mesh does not have.
    if (m_CompressedRecordRefused)
    {
        ResetToEmpty();
        return;
    }
    // Validation runs last because it compares fields with one another: sub-meshes with indices,
    // indices with vertices, blend shapes with both.
    std::string problem;
    if (!ValidateLoadedData(problem))
    {
        ObjectLogError(ObjectFormat("%s: mesh '%s' is loaded empty.", problem.c_str(), GetName()), GetInstanceID());
        ResetToEmpty();
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Mesh)

bool Mesh::ValidateLoadedData(std::string& problem)
{
    // The first problem found is kept, and the later checks are skipped once the text is set.
    // TransferFields reports that text and empties the mesh.
    const SharedMeshData& shared = *m_Shared;
    const UInt32 vertexCount = GetVertexCount();
    if (shared.m_VertexData.ReadWasRejected())
        problem = "Vertex data does not match its channel layout";
    else if (!shared.m_Skin.empty() && shared.m_Skin.size() != vertexCount)
        problem = "Bone weights do not match the vertex count";
    for (size_t s = 0; s < shared.m_SubMeshes.size() && problem.empty(); ++s)
    {
        const SubMesh& record = shared.m_SubMeshes[s];
        // Computed in 64 bits so that large stored values can't wrap round to a small end. With
        // firstByte 12 and 6 indices of 2 bytes the end is 24, which needs a buffer of at least 24
        // bytes. An odd firstByte is refused because it would split an index.
        const UInt64 end = UInt64(record.firstByte) + 2 * UInt64(record.indexCount);
        if ((record.firstByte & 1) != 0 || end > shared.m_IndexBuffer.size())
            problem = "Sub-mesh range lies outside the index buffer";
        else if (record.indexCount != 0 && LargestIndex(shared.m_IndexBuffer.data() + record.firstByte, record.indexCount) >= vertexCount)
            problem = "Index refers to a vertex beyond the vertex count";
    }
    for (const BlendShapeVertex& delta : m_Shapes.vertices)
        if (problem.empty() && delta.index >= vertexCount)
            problem = "Blend-shape vertex refers to a vertex beyond the vertex count";
    // The sum is widened first, so a huge firstVertex can't wrap past the limit.
    for (const MeshBlendShape& shape : m_Shapes.shapes)
        if (problem.empty() && UInt64(shape.firstVertex) + shape.vertexCount > m_Shapes.vertices.size())
            problem = "Blend-shape frame lies outside the blend-shape vertices";
    // A channel's frames index two parallel arrays, so both must be long enough: frameIndex 2 with
    // frameCount 3 needs five shapes and five full weights. The signed fields are tested for
    // negative values before the sums.
    for (const MeshBlendShapeChannel& channel : m_Shapes.channels)
        if (problem.empty() && (channel.frameIndex < 0 || channel.frameCount < 0 ||
                                SInt64(channel.frameIndex) + channel.frameCount > SInt64(m_Shapes.shapes.size()) ||
                                SInt64(channel.frameIndex) + channel.frameCount > SInt64(m_Shapes.fullWeights.size())))
            problem = "Blend-shape channel lies outside the blend-shape frames";
    return problem.empty();
}

void Mesh::ResetToEmpty()
{
    // The new block is made before the old one is released, since its memory label is read from
    // the old one.
    SharedMeshData* fresh = KYVEX_NEW(SharedMeshData, m_Shared->GetMemoryLabel())(m_Shared->GetMemoryLabel());
    // An emptied mesh keeps one sub-mesh without indices instead of none.
    fresh->m_SubMeshes.resize(1);
    m_Shared->Release();
    m_Shared = fresh;
    m_Shapes.Clear();
    // Swapping with a temporary gives the memory back, which clear() would not promise.
    std::vector<UInt32>().swap(m_BoneNameHashes);
    m_LocalAABB = AABB::zero;
    ClearSkinCaches();
    m_MeshFlags |= kVerticesDirty | kIndicesDirty;
}
