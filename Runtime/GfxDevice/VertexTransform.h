#pragma once
// CPU vertex transforms for geometry drawn from the dynamic vertex buffer:
// TransformVertices writes mesh vertices in world space (dynamic batching),
// TransformSpriteVertices writes sprite vertices with their colour. Both pick
// the matching member of the vector kernels (Kernels/VertexKernels.h) when
// the layout allows and otherwise run a scalar loop that writes the same
// records.
//
// Threading: pure functions; any thread. No allocation.
#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// Bit of TransformVertices' flags: normals by the inverse transpose of the
// matrix's upper 3x3 (objects with non-uniform scale).
constexpr uint32_t kTransformVerticesInverseTransposeNormals = 0x10;

// Per vertex one packed record: position = matrix x (x, y, z, 1) from the
// first 3 floats of the source vertex; when normalOffset >= 0 the normal
// (3 floats, not renormalised); when there is an extra source, extraBytes
// copied from it (it advances by extraStride); when tangentOffset >= 0 the
// tangent's xyz by the upper 3x3 and its w copied. The source advances by
// sourceStride. A vertex count of 0 writes nothing.
void TransformVertices(uint8_t* output, const Matrix4x4f& matrix, size_t vertexCount, const uint8_t* source,
                       int normalOffset, int tangentOffset, uint32_t sourceStride, const uint8_t* extraSource,
                       uint32_t extraStride, uint32_t extraBytes, uint32_t flags);

// Bytes per output record of TransformVertices for these channels.
uint32_t TransformVerticesOutputSize(bool normal, bool tangent, uint32_t extraBytes);

// Sources are 20-byte records (position, uv), sourceBytes = 20 x count.
// Records of 24 bytes (position, colour, uv), 36 with the normal flag
// (normal = -third matrix column before the colour) or 52 with both flags
// (the tangent = first column's xyz, w -1, at the end). A tangent without a
// normal gives the 24-byte form. No vertices: nothing written.
void TransformSpriteVertices(uint8_t* output, const Matrix4x4f& matrix, size_t sourceBytes, const uint8_t* source,
                             uint32_t color, bool normal, bool tangent);
