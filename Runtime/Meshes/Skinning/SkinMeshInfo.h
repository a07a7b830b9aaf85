#pragma once
// SkinMeshInfo: one skinning of one skinned renderer, as handed to a job:
// where the mesh's first vertex stream is read and where the deformed copy
// goes, the skin weights and bone matrices, the active blend shapes and
// their weights. DeformSkinnedMesh turns the source stream into the
// destination stream: blend shapes first, then bones (or, for cloth
// without bones, one rotation-and-scale matrix applied to positions).
//
// Layout: the record begins with the device's GeometryJobOutput, so the
// record itself is the output a geometry job receives. AllocateSkinMeshInfo
// makes the record, its bone matrices and its blend weights as one block.
//
// Threading: prepared on the main thread; DeformSkinnedMesh and the release
// run on a job thread (or the main thread) once. The skin-matrix fence, when
// set, orders the deformation after the job that writes the matrices.
// Ownership: the block owns nothing but itself and, when set, one counted
// reference to the mesh data it reads (released with the block).
#include <cstdint>

#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GeometryJobs.h"

struct BlendShapeData;
class SharedMeshData;

struct SkinMeshInfo
{
    GeometryJobOutput mapped;               // written by the device when it maps the vertex buffer
    int bonesPerVertex = 0;                 // 1, 2 or 4
    const void* skinWeights = nullptr;      // per vertex, in the form for bonesPerVertex; null: no skinning
    int boneCount = 0;                      // skin matrices; 0: no skinning
    const uint8_t* sourceVertices = nullptr; // the mesh's first vertex stream
    uint8_t* destinationVertices = nullptr;
    int sourceStride = 0;                   // bytes
    int destinationStride = 0;              // bytes
    int normalOffset = 0;                   // bytes into a vertex
    int tangentOffset = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    int vertexCount = 0;
    Matrix4x4f* skinMatrices = nullptr;     // boneCount matrices, or the one cloth matrix, or null
    float* blendWeights = nullptr;          // blendShapeCount weights
    int blendShapeCount = 0;                // active channels (a prefix of the mesh's channels)
    const BlendShapeData* blendShapes = nullptr;
    JobFence skinMatrixFence;               // the bone-matrix job writing skinMatrices
    bool onGPU = false;
    VertexBuffer* gpuSkinBuffer = nullptr;  // the mesh's bone indices and weights for the device
    SharedMeshData* meshData = nullptr;     // counted reference held while a job reads the mesh
};

// Weights at or below this apply nothing (blend shapes; active channels).
constexpr float kBlendShapeWeightEpsilon = 0.0001f;

// One 64-byte aligned block: the zeroed record, boneCount matrices (one
// when both counts are 0, room for the cloth matrix), blendShapeCount floats.
SkinMeshInfo* AllocateSkinMeshInfo(int boneCount, int blendShapeCount);
// Null is ignored. Waits for the skin-matrix fence, drops the mesh data
// reference, frees the block.
void ReleaseSkinMeshInfo(SkinMeshInfo* info);
void DeformSkinnedMesh(SkinMeshInfo& info);
// The geometry-job function: the mapped vertex pointer (when the device
// mapped one) becomes the destination; deform; release.
void SkinGeometryJobCallback(void* info);

// Copies vertexCount x sourceStride bytes of the source into `buffer` and
// adds the active blend shapes. Frames, vertices and indices that lie
// outside the blend-shape data or the vertex count are skipped.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* buffer);

// Skins `source` (laid out as the info's source) into the destination with
// the bone matrices; false when the bones-per-vertex count is not 1, 2 or 4.
bool SkinVertices(const SkinMeshInfo& info, const uint8_t* source);
