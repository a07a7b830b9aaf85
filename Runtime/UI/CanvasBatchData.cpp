#include "Runtime/UI/CanvasBatchData.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/UI/CanvasGeometry.h"
#include "Runtime/UI/CanvasItemOrdering.h"
#include "Runtime/UI/CanvasRenderItems.h"
#include "Runtime/UI/CanvasShaderProperties.h"

namespace UI
{
namespace
{
constexpr uint32_t kDynamicBufferUsage = 1;

uint8_t AlphaByte(float alpha)
{
    return uint8_t(std::floor(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// Blocks of at least kMinElementsPerBlock elements, two per worker: the
// workers take every stage in two even rounds. The main thread is not
// counted: in a frame it goes on with other work while they build.
int32_t BuildBlockCount(int32_t elementCount)
{
    const int32_t byElements =
        CalculateJobCountWithMinIndicesPerJob(elementCount, CanvasBatchJobData::kMinElementsPerBlock);
    return std::max(1, std::min(byElements, 2 * GetJobWorkerThreadCount()));
}

// The chain on the calling thread, for processes without a job scheduler.
void RunBuildHere(CanvasBatchJobData& data)
{
    for (uint32_t block = 0; block < data.blockCount; ++block)
        ExtractRenderItems(&data, block);
    CombineRenderItems(&data);
    for (uint32_t slice = 0; slice < data.blockCount; ++slice)
        FindItemOverlaps(&data, slice);
    SortAndBuildBatchesJob(&data);
}
} // namespace

const CanvasShaderProperties& GetCanvasShaderProperties()
{
    static const CanvasShaderProperties names{
        FastPropertyName::GetOrCreateIndex("_MainTex"), FastPropertyName::GetOrCreateIndex("_TextureSampleAdd"),
        FastPropertyName::GetOrCreateIndex("_UseClipRect"), FastPropertyName::GetOrCreateIndex("_ClipRect")};
    return names;
}

CanvasBatchData::CanvasBatchData() = default;
CanvasBatchData::~CanvasBatchData() { Release(); }

void CanvasBatchData::EnsureBuffers(int32_t vertexTotal, int32_t indexTotal)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    if (vertexDeclaration == nullptr)
    {
        ChannelInfo layout[kShaderChannelCount];
        vertexStride = int32_t(BuildSingleStreamChannelLayout(kCanvasVertexChannels, DefaultChannelFormats(), layout));
        vertexDeclaration =
            GetMeshVertexFormatManager().GetVertexFormat(layout)->GetVertexDeclaration(*device, kCanvasVertexChannels);
    }
    const uint64_t vertexBytes = uint64_t(std::max(vertexTotal, 0)) * kCanvasVertexSize;
    const uint64_t indexBytes = uint64_t(std::max(indexTotal, 0)) * sizeof(uint16_t);
    if (vertexBuffer == nullptr)
        vertexBuffer = device->CreateVertexBuffer();
    if (vertexBuffer && vertexBuffer->size < vertexBytes)
        device->UpdateVertexBuffer(vertexBuffer, kDynamicBufferUsage, 0, size_t(vertexBytes), nullptr, 0);
    if (indexBuffer == nullptr)
        indexBuffer = device->CreateIndexBuffer();
    if (indexBuffer && indexBuffer->size < indexBytes)
        device->UpdateIndexBuffer(indexBuffer, kDynamicBufferUsage, 0, size_t(indexBytes), nullptr, 0);
}

void CanvasBatchData::ScheduleBuild(const CanvasRenderElement* elements, int32_t elementCount, int32_t vertexTotal,
                                    int32_t indexTotal, float alpha)
{
    batches.clear();
    usedSubBatches = 0;
    bounds = MinMaxAABB();
    EnsureBuffers(vertexTotal, indexTotal);
    if (elementCount <= 0)
        return;
    GetCanvasShaderProperties();  // interned here, on the main thread, before any job reads them

    CanvasBatchJobData* data = NewCanvasBatchJobData();
    data->elements = elements;
    data->elementCount = elementCount;
    data->canvasAlpha = AlphaByte(alpha);
    data->linearColorSpace = GetActiveColorSpace() == kLinearColorSpace;
    const Texture2D* white = GetBuiltinWhiteTexture();
    data->untexturedTextureID = white ? uint32_t(white->GetTextureID()) : 0;
    data->batchData = this;
    if (!buildScratch)
        buildScratch = std::make_unique<CanvasBuildScratch>();
    data->scratch = buildScratch.get();
    data->blockCount = ConfigureJobBlockRangesWithJobCount(data->blocks, uint64_t(elementCount),
                                                           BuildBlockCount(elementCount));
    if (data->blockCount > 1)
        data->turn = buildScratch->lastTurn = (buildScratch->lastTurn + 1) % CanvasBuildScratch::kTurns;
    // No job of an earlier build uses the turn's grid any more.
    data->DepthGrid().BeginSlices(int32_t(data->blockCount));
    GfxDevice* device = GetGfxDeviceNoCheck();
    // The mapped sizes are 32-bit.
    constexpr int32_t kMaxMappedVertices = INT32_MAX / kCanvasVertexSize, kMaxMappedIndices = INT32_MAX / 2;
    const bool geometry = vertexTotal > 0 && indexTotal > 0 && vertexTotal <= kMaxMappedVertices &&
                          indexTotal <= kMaxMappedIndices && device && vertexBuffer && indexBuffer;
    data->geometryFollows = geometry;
    // Twice as many geometry parts as blocks: the threads that finish their
    // parts first take the rest, so that no thread runs two long parts
    // while the others wait.
    data->geometryParts = data->blockCount > 1 ? std::min(2 * data->blockCount, uint32_t(CanvasBatchJobData::kMaxBlocks)) : 1u;

    // From here on the jobs own `data`: without a geometry job the merging frees it.
    if (IsJobSchedulerCreated())
    {
        // The items and their cell lists, then the overlaps, each in
        // slices; then the draw order and the batches, run by the thread
        // that finishes the last slice (no hand-off to another job).
        JobFence extraction;
        const uint32_t blocks = data->blockCount;
        ScheduleJobForEach(extraction, ExtractRenderItems, data, blocks, CombineRenderItems);
        ScheduleJobForEachDepends(batchFence, FindItemOverlaps, data, blocks, extraction, SortAndBuildBatchesJob);
        ClearJobFence(extraction);
    }
    else
        RunBuildHere(*data);
    if (!geometry)
        return;

    auto* job = KYVEX_NEW(CanvasGeometryJob, kMemTempJobAlloc)();
    job->data = data;
    job->parts = data->geometryParts;
    GeometryJobData request;
    request.fence = device->CreateGeometryJobFence();
    request.output = &job->output;
    request.dependency = batchFence;
    request.vertexBuffer = vertexBuffer;
    request.vertexSize = int32_t(vertexTotal * kCanvasVertexSize);
    request.indexBuffer = indexBuffer;
    request.indexSize = int32_t(indexTotal * int32_t(sizeof(uint16_t)));
    device->ScheduleGeometryJobParts(WriteGeometryPart, FinishGeometryJob, request, job->parts);
    geometryFence = request.fence;
}

void CanvasBatchData::WaitForJobs()
{
    SyncJobFence(batchFence);
    if (geometryFence != 0)
    {
        if (GfxDevice* device = GetGfxDeviceNoCheck())
            device->WaitForGeometryJob(geometryFence);
        geometryFence = 0;
    }
}

CanvasSubBatch& CanvasBatchData::NextSubBatch()
{
    if (size_t(usedSubBatches) == subBatches.size())
    {
        subBatches.emplace_back();
        subBatches.back().properties = std::make_unique<ShaderPropertyBlock>();
    }
    return subBatches[size_t(usedSubBatches++)];
}

void CanvasBatchData::Release()
{
    WaitForJobs();
    std::vector<CanvasSubBatch>().swap(subBatches);
    std::vector<CanvasBatch>().swap(batches);
    buildScratch.reset();
    usedSubBatches = 0;
    if (GfxDevice* device = GetGfxDeviceNoCheck())
    {
        if (vertexBuffer)
            device->DeleteVertexBuffer(vertexBuffer);
        if (indexBuffer)
            device->DeleteIndexBuffer(indexBuffer);
    }
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    vertexDeclaration = nullptr;
    vertexStride = 0;
}
}
