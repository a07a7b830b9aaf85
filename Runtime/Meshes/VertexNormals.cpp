/*
 * Sums raw face normals into the output channel in one pass over the triangles, then scales each
 * sum to length one in place, so the output doubles as the accumulator.
 */
#include "Runtime/Meshes/VertexNormals.h"

#include <cmath>

void ComputeVertexNormals(StrideIterator<Vector3f> positions, const UInt32* indices, UInt32 vertexCount,
                          size_t triangleCount, StrideIterator<Vector3f> normals)
{
    // Clearing comes first because the triangle pass only adds to what is there.
    for (UInt32 v = 0; v < vertexCount; ++v)
        normals[v] = Vector3f::zero;
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const UInt32 a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        // Corner order sets the sign: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the
        // last two gives (0,0,-1).
        const Vector3f n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    // Any non-zero sum is a direction, however small the triangles (a
    // millimetre model sums to about 1e-6).
    for (UInt32 v = 0; v < vertexCount; ++v)
    {
        // Testing the squared length against exact zero avoids dividing by zero.
        const float squared = SqrMagnitude(normals[v]);
        if (squared != 0.0f)
            normals[v] = normals[v] * (1.0f / std::sqrt(squared));
    }
}
