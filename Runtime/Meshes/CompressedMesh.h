#pragma once
// CompressedMesh: a mesh's vertices, indices, normals, tangents, UVs,
// colours and bone weights in bit-packed vectors, written in place of the
// plain arrays when a mesh's compression level is not 0 and turned back into
// a mesh on load. It lives only for one transfer.
//
// Decompress treats the vectors as outside input: item counts must agree
// with the vertex count, every vector must hold its items, indices must name
// existing vertices and the bone-weight walk stops at the last vertex; a
// vector that breaks a rule refuses the whole record and leaves the mesh as
// it was.
// Threading: as the transfer that uses it.

#include "Runtime/Meshes/PackedBitVector.h"

class Mesh;

// Bits per value of one compression level; -1 means not compressed.
struct MeshCompressionSettings
{
    int vertexBits;
    int normalBits; // normals and tangents
    int uvBits;
    int colorBits;
};
constexpr int kMaxMeshCompression = 3;
// The row of a level 0-3 (higher levels read as 3).
const MeshCompressionSettings& GetMeshCompressionSettings(int level);

class CompressedMesh
{
public:
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedIntVector m_NormalSigns;
    PackedFloatVector m_Tangents;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_Weights;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    UInt32 m_UVInfo = 0; // 4 bits per UV set: bit 2 present, bits 0-1 dimension - 1

    void Compress(Mesh& mesh, const MeshCompressionSettings& settings);
    // False, with the error "Corrupt compressed mesh", when the record is
    // inconsistent; the mesh is then unchanged.
    bool Decompress(Mesh& mesh) const;
    bool IsValid() const;
    // IsValid plus the bounds that keep decompression inside the mesh.
    bool IsSafeToDecompress() const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }
};
