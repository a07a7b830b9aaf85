#pragma once
// Vector kernels that transform vertex data on the CPU: mesh vertices into
// world space for dynamic batching (the strided family), sprite vertices
// with their colour (the sprite family), and skinning with one, two or four
// bone influences (the skin family). Each family is a set of specialised
// members, one per channel combination, so the inner loop has no branches.
//
// Matrices are column-major 4x4 floats (C0..C3, C3 the translation). The
// results are bit-exact for the operation order each member documents:
//   P1 (position only, sprites):   p' = (fma(C0, x, C3) + C1 * y) + C2 * z
//   P2 (members with normals):     p' = fma(C2, z, fma(C1, y, fma(C0, x, C3)))
//   P3 (skinning):                 p' = fma(C2, z, fma(C1, y, C0 * x)) + C3
//   D  (normals, tangent xyz):     d' = fma(C2, dz, fma(C1, dy, C0 * dx))
// Directions are not renormalised; a tangent's w is copied. The hardware
// fused multiply-add is used where the CPU has it, the correctly rounded
// software one elsewhere (same bits); SetMatrixKernelsHardwareFMA chooses
// for these kernels and the matrix kernels alike.
//
// Every member processes at least one vertex (the end test follows the
// first vertex): callers never pass an empty range. Output streams are
// packed and nothing is written past the last output vertex.
// Threading: pure functions; no allocation.
#include <cstdint>

// --- Strided transform ------------------------------------------------------
// Per vertex the destination receives, packed: the position (12 bytes,
// read at the position source), for members with normals the normal (12
// bytes, read right after the position), then E extra bytes copied from the
// extra source, then for members with tangents the tangent (16 bytes, from
// the tangent source). All three sources advance by the stride; the position
// source ends exactly at `positionsEnd`.
using TransformVerticesStridedFunc = void (*)(const uint8_t* positions, const uint8_t* positionsEnd,
                                              const uint8_t* extra, const float* matrix, uint8_t* destination,
                                              uint32_t stride, const uint8_t* tangents);

constexpr int kStridedChannelSetCount = 3; // position; position, normal; position, normal, tangent
constexpr int kStridedExtraSteps = 6;      // E = 0, 4, ..., 20 bytes
constexpr int kTransformVerticesStridedMemberCount = kStridedChannelSetCount * kStridedExtraSteps;

// The member at `index` = 6 x channel set + E / 4 (0..17).
TransformVerticesStridedFunc TransformVerticesStridedNEON(int index);
// Output bytes per vertex of a member.
uint32_t TransformVerticesStridedOutputSize(int index);

// --- Sprites ----------------------------------------------------------------
// Sources are 20-byte records (position, texture coordinate); the loop runs
// while the source is below its end. Outputs: 24 bytes (position, colour,
// uv), 36 (position, normal = -C2, colour, uv) or 52 (the 36-byte record and
// the tangent (C0.x, C0.y, C0.z, -1)).
using TransformSpriteVerticesFunc = void (*)(const uint8_t* source, const uint8_t* sourceEnd, const float* matrix,
                                             uint8_t* destination, uint32_t color);

enum SpriteVertexMember : int
{
  kSpriteVertexColorUV = 0,
  kSpriteVertexNormal = 1,
  kSpriteVertexNormalTangent = 2,
};
TransformSpriteVerticesFunc TransformSpriteVerticesNEON(SpriteVertexMember member);

// --- Skinning ---------------------------------------------------------------
struct BoneInfluence
{
  float weight[4];
  int32_t boneIndex[4];
};
struct BoneInfluence2
{
  float weight[2];
  int32_t boneIndex[2];
};
static_assert(sizeof(BoneInfluence) == 32 && sizeof(BoneInfluence2) == 16, "skin records are stored packed");

// Bone matrix k lies at bones + 16 k floats; indices must be below the bone
// count. Weights enter the blend unchanged (not normalised). The one-bone
// record is the int32 index alone. The destination has the source's layout:
// 12 (position), 24 (position, normal) or 40 (position, normal, tangent)
// bytes per vertex.
using SkinVerticesFunc = void (*)(const float* bones, const uint8_t* source, const uint8_t* sourceEnd,
                                  const void* influences, uint8_t* destination);

enum SkinChannels : int
{
  kSkinPosition = 0,
  kSkinPositionNormal = 1,
  kSkinPositionNormalTangent = 2,
};
// bonesPerVertex 1, 2 or 4; null for any other count.
SkinVerticesFunc SkinVerticesNEON(int bonesPerVertex, SkinChannels channels);

// --- Skinning of interleaved vertices ---------------------------------------
// The same arithmetic over a mesh's own vertex stream: the source and the
// destination step by their strides, the position lies at offset 0, the
// normal and the tangent at their offsets. Per vertex the destination first
// receives the source vertex (min of the two strides), then the skinned xyz
// of each channel; the tangent's w and every byte outside the skinned
// channels keep the source's value. Accesses never reach past a vertex (12
// bytes per channel), so exact-size buffers are safe. A count of 0 does
// nothing. Source and destination may be the same buffer.
struct SkinStridedLayout
{
  uint32_t vertexCount = 0;
  uint32_t sourceStride = 0;      // bytes
  uint32_t destinationStride = 0; // bytes
  uint32_t normalOffset = 0;      // bytes into a vertex; read with normals
  uint32_t tangentOffset = 0;     // bytes into a vertex; read with tangents
};
using SkinVerticesStridedFunc = void (*)(const float* bones, const uint8_t* source, const void* influences,
                                         uint8_t* destination, const SkinStridedLayout& layout);
// bonesPerVertex 1, 2 or 4; null for any other count.
SkinVerticesStridedFunc SkinVerticesStrided(int bonesPerVertex, SkinChannels channels);
