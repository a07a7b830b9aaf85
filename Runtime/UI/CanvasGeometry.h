#pragma once
// The last job of a canvas's batch build: it writes the geometry of every
// draw record into the canvas's vertex and index buffers, which the device
// mapped for it, in root canvas space. Positions go through the record's
// matrix, normals and tangents through its 3x3 part divided by the length
// of its first column (so they stay unit length under uniform scale);
// colours are the mesh colour (white without one), converted to linear
// space when the player renders in linear space, times the record's colour.
// Indices are 16-bit, relative to the base vertex of their sub-batch.
//
// Threading: runs on a job worker (or at once without a scheduler) after
// the merging of its build, through its dependency on the batch fence; it
// never waits. Ownership: it frees the build's job data, the draw records'
// mesh references and its own job record, whatever the device handed it.
#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/UI/CanvasBatchData.h"

namespace UI
{
struct CanvasBatchJobData;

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
    bool linearColorSpace = false;
};

// The job function: `job` is the CanvasGeometryJob (its output).
void WriteGeometryJob(void* job);

// Colour byte c through the sRGB-to-linear curve, as 0..1.
float LinearFromGammaByte(uint8_t c);
// 0..1 (clamped; NaN gives 0) to a byte, rounded.
uint8_t ColorByteFromUnit(float value);
}
