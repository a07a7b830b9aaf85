// Built with -ffp-contract=off, as the kernels: the scalar loop's products
// are rounded as written.
#include "Runtime/GfxDevice/VertexTransform.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Kernels/VertexKernels.h"

namespace
{

// Together with the multiple-of-four test below, this admits extras of 0, 4, 8, 12, 16 or 20
// bytes.
constexpr uint32_t kMaxKernelExtraBytes = 20;
constexpr int kKernelNormalOffset = 12; // the kernels read the normal right after the position

// d' = fma(C2, dz, fma(C1, dy, C0 x dx)) over the columns of a 3x3 given as
// three column pointers.
void TransformDirection(const float* const columns[3], const float* v, float* out)
{
  // Only the first product is rounded by itself; each fma rounds once. Regrouping the terms could
  // change the last bits of the result.
  for (int r = 0; r < 3; ++r)
    out[r] = std::fma(columns[2][r], v[2], std::fma(columns[1][r], v[1], columns[0][r] * v[0]));
}

// Handles every layout and flag the kernels do not take. Output is packed without gaps as
// position, normal, extra bytes, tangent, and absent parts take no room. The memcpy calls let both
// buffers have any alignment.
void ScalarTransform(uint8_t* output, const Matrix4x4f& matrix, size_t vertexCount, const uint8_t* source,
                     int normalOffset, int tangentOffset, uint32_t sourceStride, const uint8_t* extraSource,
                     uint32_t extraStride, uint32_t extraBytes, uint32_t flags)
{
  const float* m = matrix.m_Data;
  const float* const basis[3] = {m, m + 4, m + 8};
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a scale
  // of (2, 1, 1) multiplies a normal's x by 0.5. Results are not normalized again.
  Matrix3x3f normalMatrix(matrix);
  if (flags & kTransformVerticesInverseTransposeNormals)
    normalMatrix.InvertTranspose();
  const float* n = normalMatrix.m_Data;
  const float* const normalBasis[3] = {n, n + 3, n + 6};
  for (size_t i = 0; i < vertexCount; ++i, source += sourceStride)
  {
    float in[4], out[4];
    std::memcpy(in, source, 12);
    // The translation is the innermost addend and w is taken as 1, so in[3] is never read here.
    for (int r = 0; r < 3; ++r)
      out[r] = std::fma(m[8 + r], in[2], std::fma(m[4 + r], in[1], std::fma(m[r], in[0], m[12 + r])));
    std::memcpy(output, out, 12);
    output += 12;
    if (normalOffset >= 0)
    {
      std::memcpy(in, source + normalOffset, 12);
      TransformDirection(normalBasis, in, out);
      std::memcpy(output, out, 12);
      output += 12;
    }
    if (extraSource != nullptr)
    {
      // Indexed by vertex because the extra stream has its own stride, while `source` advances in
      // the loop header.
      std::memcpy(output, extraSource + i * extraStride, extraBytes);
      output += extraBytes;
    }
    if (tangentOffset >= 0)
    {
      std::memcpy(in, source + tangentOffset, 16);
      TransformDirection(basis, in, out);
      // Tangents turn with the plain basis even when normals use the inverse transpose, and w
      // passes through unchanged.
      out[3] = in[3];
      std::memcpy(output, out, 16);
      output += 16;
    }
  }
}

} // namespace

uint32_t TransformVerticesOutputSize(bool normal, bool tangent, uint32_t extraBytes)
{
  // With a normal, a tangent and 8 extra bytes: 12 + 12 + 8 + 16 = 48 bytes per vertex.
  return 12 + (normal ? 12 : 0) + extraBytes + (tangent ? 16 : 0);
}

void TransformVertices(uint8_t* output, const Matrix4x4f& matrix, size_t vertexCount, const uint8_t* source,
                       int normalOffset, int tangentOffset, uint32_t sourceStride, const uint8_t* extraSource,
                       uint32_t extraStride, uint32_t extraBytes, uint32_t flags)
{
  if (vertexCount == 0)
    return;
  // Done before the kernel choice, which would otherwise count bytes that have no source.
  if (extraSource == nullptr)
    extraBytes = 0;
  const bool normal = normalOffset >= 0;
  const bool tangent = tangentOffset >= 0;
  // The kernels get one stride for both streams and no separate normal matrix, so differing
  // strides or any flag take the scalar path. A tangent without a normal does too, as no channel
  // set below stands for it.
  const bool kernelFits = flags == 0 && extraBytes <= kMaxKernelExtraBytes && extraBytes % 4 == 0 &&
                          (extraSource == nullptr || extraStride == sourceStride) && (!tangent || normal) &&
                          (!normal || normalOffset == kKernelNormalOffset);
  if (!kernelFits)
  {
    ScalarTransform(output, matrix, vertexCount, source, normalOffset, tangentOffset, sourceStride, extraSource,
                    extraStride, extraBytes, flags);
    return;
  }
  const int channelSet = tangent ? 2 : normal ? 1 : 0;
  // The table index is grouped by channel set, then by extra words: a normal with 8 extra bytes
  // selects kStridedExtraSteps + 2.
  const TransformVerticesStridedFunc member =
      TransformVerticesStridedNEON(kStridedExtraSteps * channelSet + static_cast<int>(extraBytes / 4));
  member(source, source + vertexCount * sourceStride, extraSource, matrix.m_Data, output, sourceStride,
         tangent ? source + tangentOffset : nullptr);
}

void TransformSpriteVertices(uint8_t* output, const Matrix4x4f& matrix, size_t sourceBytes, const uint8_t* source,
                             uint32_t color, bool normal, bool tangent)
{
  // A sprite vertex is 20 bytes, so less than one whole vertex writes nothing.
  if (sourceBytes < 20)
    return;
  // Without a normal, `tangent` has no effect.
  const SpriteVertexMember member = !normal ? kSpriteVertexColorUV : tangent ? kSpriteVertexNormalTangent
                                                                             : kSpriteVertexNormal;
  // The end is rounded down to whole vertices: 50 bytes give 40, two vertices, and the last 10 are
  // left out.
  TransformSpriteVerticesNEON(member)(source, source + sourceBytes / 20 * 20, matrix.m_Data, output, color);
}
