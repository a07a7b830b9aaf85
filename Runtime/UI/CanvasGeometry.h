#pragma once
// The geometry of a canvas's batch build, in root canvas space. The last
// job of the build, the geometry job, computes each drawn item's vertices
// and indices in draw order straight into the canvas's buffers, which the
// device mapped for it, in parts side by side (so this work runs on the
// workers): positions through the element's matrix, normals and tangents
// through its 3x3 part divided by the length of its first column (so they
// stay unit length under uniform scale), colours the mesh colour (white
// without one), converted to linear space when the player renders in linear
// space, times the element's colour and alphas; indices 16-bit, relative to
// the base vertex of their sub-batch.
//
// Threading: the geometry job runs on a job worker (or at once without a
// scheduler) after the merging of its build, through its dependency on the
// batch fence; it never waits. It reads the elements and their meshes, which
// stay as they are until the build is waited for. Ownership: the geometry
// job frees the build's job data and its own job record, whatever the
// device handed it. Its parts run side by side, each over draw places of
// its own and their own ranges of the buffers.
#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/UI/CanvasBatchData.h"

class SharedMeshData;

namespace UI
{
struct CanvasBatchJobData;
struct CanvasMeshView;
struct CanvasRenderElement;

// One vertex of the canvas buffers (the layout of kCanvasVertexChannels).
struct CanvasVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];  // R, G, B, A
    float uv0[2];
    float uv1[2];
    float tangent[4];
};
static_assert(sizeof(CanvasVertex) == kCanvasVertexSize, "the canvas vertex layout is 60 bytes");

// What the device runs: it fills `output` (the first member, so that the
// job receives the record through it) with the mapped write pointers.
struct CanvasGeometryJob
{
    GeometryJobOutput output;
    CanvasBatchJobData* data = nullptr;
    uint32_t parts = 1;  // the job data's geometry parts, placed side by side
};

// The job's parts: `job` is the CanvasGeometryJob (its output). Each call
// takes a part (TakeBuildBlock, whatever its part index) and places the
// geometry of the part's draw places where the merging's runs put it in the
// buffers; the finish frees the build and the job record after all.
void WriteGeometryPart(void* job, uint32_t part);
void FinishGeometryJob(void* job);

// Where the geometry finds the mesh's data (CanvasMeshView).
CanvasMeshView ViewCanvasMesh(const SharedMeshData& mesh);

// Colour byte c through the sRGB-to-linear curve, as 0..1.
float LinearFromGammaByte(uint8_t c);
// 0..1 (clamped; NaN gives 0) to a byte, rounded.
inline uint8_t ColorByteFromUnit(float value)
{
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}
}
