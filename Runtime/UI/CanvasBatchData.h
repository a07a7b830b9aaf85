#pragma once
// What a canvas keeps of its last batch build: the batches in draw order
// (consecutive sub-batches of one material; a placeholder batch stands for
// the next nested canvas), the sub-batches (one draw call each, with a
// property block for texture and clipping), the bounds of everything
// merged, the canvas's vertex and index buffers and the fences of the
// build's pending work.
//
// A build (ScheduleBuild) runs as a chain of jobs: the extraction of render
// items from the elements in up to 16 blocks side by side (two per worker),
// then their ordering, then the merging into batches (the batch fence), then
// one geometry job through the graphics device that computes the items'
// vertices and indices into the canvas buffers, in parts side by side (the
// geometry fence). The geometry job depends on the batch fence, so no job of
// the chain ever waits inside a worker. Without a job scheduler the chain
// runs at once on the calling thread.
//
// Threading: main thread. While a build is pending its jobs read the
// elements and write this record; nothing else may touch either until
// WaitForJobs. Ownership: the record owns its buffers (through the device),
// its sub-batches' property blocks and the memory builds reuse; the build's
// job data the jobs free themselves.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

class VertexDeclaration;

namespace UI
{
struct CanvasRenderElement;
struct CanvasBuildScratch;

struct CanvasBatch
{
    uint8_t isNestedCanvas = 0;  // stands for the next nested canvas; no sub-batches
    int32_t materialID = 0;
    int32_t firstSubBatch = 0;
    int32_t subBatchCount = 0;
};

struct CanvasSubBatch
{
    // Made when the record is first needed and reused by later builds; its
    // address stays while the canvas keeps its batch data.
    std::unique_ptr<ShaderPropertyBlock> properties;
    DrawBuffersRange drawRange;  // triangles from the canvas buffers
};

// The canvas vertex: 60 bytes, channels position, normal, colour, uv0, uv1
// and tangent (mask 159).
constexpr uint32_t kCanvasVertexChannels = 159;
constexpr int32_t kCanvasVertexSize = 60;

struct CanvasBatchData
{
    std::vector<CanvasBatch> batches;
    std::vector<CanvasSubBatch> subBatches;  // the first usedSubBatches are the last build's
    int32_t usedSubBatches = 0;
    MinMaxAABB bounds;                       // root canvas space; empty without merged items
    VertexBuffer* vertexBuffer = nullptr;    // created on first need, grown, never shrunk
    IndexBuffer* indexBuffer = nullptr;
    int32_t vertexStride = 0;                // bytes
    VertexDeclaration* vertexDeclaration = nullptr;
    JobFence batchFence;                     // the merging of the pending build
    GeometryJobFence geometryFence = 0;      // its geometry job; 0 none
    std::unique_ptr<CanvasBuildScratch> buildScratch;  // what builds reuse; made on first need

    CanvasBatchData();
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;
    ~CanvasBatchData();

    // Starts a build over the first elementCount elements (0 builds no
    // batches and so hides the canvas) with the canvas's vertex and index
    // totals and its alpha (0..1); returns at once. The previous build
    // must have been waited for.
    void ScheduleBuild(const CanvasRenderElement* elements, int32_t elementCount, int32_t vertexTotal,
                       int32_t indexTotal, float alpha);
    // Makes the vertex layout on first use and the buffers hold at least
    // the totals (nothing without a graphics device).
    void EnsureBuffers(int32_t vertexTotal, int32_t indexTotal);
    // Waits for the pending build's merging, then for its geometry job.
    void WaitForJobs();
    // Waits, then gives back the property blocks, the buffers, the lists
    // and the builds' memory; the layout is made again on next use.
    void Release();
    // The sub-batch record to fill next (made when all are in use). Jobs.
    CanvasSubBatch& NextSubBatch();
};
}
