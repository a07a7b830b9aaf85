/*
 * Builds a plain triangle list from one sub-mesh. The caller's array is emptied first; a list is
 * then filtered straight into it, while a strip is expanded into a temporary list that passes the
 * same filter. The array stays empty for the other two results.
 */
#include "Runtime/Particles/ParticleMeshTriangles.h"

#include <vector>

#include "Runtime/Foundation/Geometry/TriangleStrips.h"
#include "Runtime/Meshes/Mesh.h"

namespace ParticleMeshTrianglesDetail
{
void AppendValidTriangles(const UInt16* indices, size_t count, UInt32 vertexCount, dynamic_array<UInt16>& out)
{
    // With 7 indices, i takes 0 and 3 and the seventh is left out.
    for (size_t i = 0; i + 3 <= count; i += 3)
    {
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
            continue;
        out.push_back(indices[i]);
        out.push_back(indices[i + 1]);
        out.push_back(indices[i + 2]);
    }
}
} // namespace ParticleMeshTrianglesDetail

SubMeshTriangles CopySubMeshTriangles(const Mesh& mesh, int subMesh, dynamic_array<UInt16>& out)
{
    out.clear();
    if (subMesh < 0 || UInt32(subMesh) >= mesh.GetSubMeshCount())
        return SubMeshTriangles::kNoIndices;
    const SubMesh& record = mesh.GetSubMesh(size_t(subMesh));
    const UInt16* indices = mesh.GetSubMeshIndices16(size_t(subMesh));
    if (indices == nullptr || record.indexCount == 0)
        return SubMeshTriangles::kNoIndices;
    const UInt32 vertexCount = mesh.GetVertexCount();
    if (record.topology == kPrimitiveTriangles)
    {
        ParticleMeshTrianglesDetail::AppendValidTriangles(indices, record.indexCount, vertexCount, out);
        // This result can come with an empty array, when the filter has dropped every triangle.
        return SubMeshTriangles::kList;
    }
    if (record.topology == kPrimitiveTriangleStrip)
    {
        std::vector<uint16_t> list;
        DestripifyToUInt16(indices, int(record.indexCount), list);
        ParticleMeshTrianglesDetail::AppendValidTriangles(list.data(), list.size(), vertexCount, out);
        return SubMeshTriangles::kList;
    }
    return SubMeshTriangles::kUnsupported;
}
