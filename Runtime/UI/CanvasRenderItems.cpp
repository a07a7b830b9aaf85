#include "Runtime/UI/CanvasRenderItems.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Atomic.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/UI/CanvasBatchData.h"
#include "Runtime/UI/CanvasGeometry.h"
#include "Runtime/UI/CanvasItemOrdering.h"
#include "Runtime/UI/CanvasRenderData.h"
#include "Runtime/UI/CanvasShaderProperties.h"

namespace UI
{
namespace
{
constexpr float kClipRectTolerance = 0.000001f;
constexpr int32_t kMaxSubBatchVertices = 65535;  // indices are 16-bit, relative to the sub-batch

bool ClipRectsMatch(const Rectf& a, const Rectf& b)
{
    return std::fabs(a.x - b.x) <= kClipRectTolerance && std::fabs(a.y - b.y) <= kClipRectTolerance &&
           std::fabs(a.width - b.width) <= kClipRectTolerance && std::fabs(a.height - b.height) <= kClipRectTolerance;
}

// Empty only when it is empty in both directions at once.
bool HasArea(const CanvasRenderItem& item)
{
    const float minX = item.rectMinNegMax[0], minY = item.rectMinNegMax[1];
    const float maxX = -item.rectMinNegMax[2], maxY = -item.rectMinNegMax[3];
    return !(minX >= maxX && minY >= maxY);
}

// Meshes lie apart from their elements and from each other: the
// extraction, which writes each visible item's geometry from its mesh,
// fetches the mesh records (up to the index list: the channel and stream
// records and the data pointers) a few elements ahead, and their vertex and
// index data closer ahead.
void PrefetchMeshData(const CanvasRenderElement* element, const CanvasRenderElement* end)
{
    constexpr int kMeshAhead = 8, kVerticesAhead = 4;
    if (element + kMeshAhead < end && element[kMeshAhead].sharedMesh)
    {
        const SharedMeshData* mesh = element[kMeshAhead].sharedMesh;
        const auto* recordEnd = reinterpret_cast<const char*>(&mesh->m_IndexBuffer + 1);
        for (const char* line = reinterpret_cast<const char*>(mesh); line < recordEnd; line += 64)
            __builtin_prefetch(line);
    }
    if (element + kVerticesAhead < end && element[kVerticesAhead].sharedMesh)
    {
        const SharedMeshData& mesh = *element[kVerticesAhead].sharedMesh;
        __builtin_prefetch(mesh.m_VertexData.GetDataPtr());
        __builtin_prefetch(mesh.m_IndexBuffer.data());
    }
}

// The item's vertices and indices into the block's next room, while its
// element and mesh are at hand; the room moves on by the sub-mesh's counts
// whether or not they could be written.
void WriteGeometryOf(CanvasRenderItem& item, const CanvasRenderElement& element, const CanvasBatchJobData& data,
                     CanvasVertex*& vertexOut, uint16_t*& indexOut)
{
    if (WriteItemGeometry(item, element, data.canvasAlpha, data.linearColorSpace, vertexOut, indexOut))
    {
        item.vertices = vertexOut;
        item.indices = indexOut;
    }
    vertexOut += item.subMesh.vertexCount;
    indexOut += item.subMesh.indexCount;
}

// The merging's running state.
struct MergeState
{
    CanvasBatchJobData& data;
    CanvasBatchData& batches;
    int32_t vertices = 0;  // written so far, over all sub-batches
    int32_t indices = 0;
    MinMaxAABB bounds;
};

// The items come in draw order from all over the blocks' arrays, which
// other threads wrote, and the records it writes were read by an earlier
// build's geometry job on other threads: the merging fetches what it reads
// of the item a few places ahead (its fields up to the index pointer), and
// that item's record for writing.
constexpr int32_t kMergeAhead = 6;

void PrefetchForMerging(const MergeState& state, int32_t ahead)
{
    if (ahead >= state.data.itemCount)
        return;
    constexpr size_t kReadBytes = offsetof(CanvasRenderItem, indices) + sizeof(CanvasRenderItem::indices);
    const auto* item = reinterpret_cast<const char*>(state.data.sortedItems[ahead]);
    __builtin_prefetch(item);
    __builtin_prefetch(item + kReadBytes / 2);  // no gap of a line between the fetches
    __builtin_prefetch(item + kReadBytes - 1);
    const auto* record = reinterpret_cast<const char*>(&state.data.drawRecords[ahead]);
    PrefetchForWriting(record);
    PrefetchForWriting(record + sizeof(CanvasDrawRecord) - 1);
}
static_assert(offsetof(CanvasRenderItem, indices) + sizeof(CanvasRenderItem::indices) <= 2 * 64,
              "three fetches cover what the merging reads of an item");

void AddDrawRecord(MergeState& state, const CanvasRenderItem& item, int32_t record, int32_t baseVertex)
{
    CanvasDrawRecord& out = state.data.drawRecords[record];
    out.vertexCount = int32_t(item.subMesh.vertexCount);
    out.indexCount = int32_t(item.subMesh.indexCount);
    out.vertices = item.vertices;
    out.indices = item.indices;
    out.baseVertex = baseVertex;
    out.bufferVertex = state.vertices;
    out.bufferIndex = state.indices;
    out.valid = 1;
    state.vertices += out.vertexCount;
    state.indices += out.indexCount;
}

// A record without geometry: a placeholder, or an item no sub-batch can hold.
void AddEmptyRecord(MergeState& state, int32_t record)
{
    CanvasDrawRecord& out = state.data.drawRecords[record];
    out.vertexCount = out.indexCount = out.baseVertex = 0;
    out.bufferVertex = out.bufferIndex = 0;
    out.vertices = nullptr;
    out.indices = nullptr;
    out.valid = 0;
}

void FillSubBatchProperties(ShaderPropertyBlock& block, const CanvasRenderItem& first)
{
    const CanvasShaderProperties& names = GetCanvasShaderProperties();
    const float sampleAdd = first.alphaTexture ? 1.0f : 0.0f;
    const float textureSampleAdd[4] = {sampleAdd, sampleAdd, sampleAdd, 0.0f};
    const Rectf& clip = first.clipRect;
    const float clipRect[4] = {clip.x, clip.y, clip.x + clip.width, clip.y + clip.height};
    block.SetTexture(names.mainTex, Quillform::kTexDim2D, first.textureID);
    block.SetVector(names.textureSampleAdd, textureSampleAdd);
    block.SetFloat(names.useClipRect, first.rectClipping ? 1.0f : 0.0f);
    block.SetVector(names.clipRect, clipRect);
    block.ComputeHash();
}

// One sub-batch from items[first] on; answers the items consumed.
int32_t BuildSubBatch(MergeState& state, int32_t first)
{
    CanvasRenderItem* const* items = state.data.sortedItems;
    const CanvasRenderItem& head = *items[first];
    CanvasSubBatch& subBatch = state.batches.NextSubBatch();
    FillSubBatchProperties(*subBatch.properties, head);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstIndexByte = uint32_t(2 * state.indices);
    range.baseVertex = uint32_t(state.vertices);
    const int32_t baseVertex = state.vertices, firstIndex = state.indices;
    int32_t item = first;
    for (; item < state.data.itemCount; ++item)
    {
        PrefetchForMerging(state, item + kMergeAhead);
        const int64_t held = state.vertices - baseVertex;
        CanvasRenderItem& next = *items[item];
        const bool fits = held + next.subMesh.vertexCount <= kMaxSubBatchVertices;
        if (!fits || (item != first && !ItemsMatch(head, next)))
            break;
        state.bounds.m_Min = Min(state.bounds.m_Min, next.canvasBounds.m_Min);
        state.bounds.m_Max = Max(state.bounds.m_Max, next.canvasBounds.m_Max);
        AddDrawRecord(state, next, item, baseVertex);
    }
    range.vertexCount = uint32_t(state.vertices - baseVertex);
    range.indexCount = uint32_t(state.indices - firstIndex);
    subBatch.drawRange = range;
    return item - first;
}

// One batch from items[first] on; answers the items consumed.
int32_t BuildBatch(MergeState& state, int32_t first)
{
    CanvasRenderItem* const* items = state.data.sortedItems;
    std::vector<CanvasBatch>& batches = state.batches.batches;
    batches.emplace_back();
    if (items[first]->isNestedCanvas)
    {
        batches.back().isNestedCanvas = 1;
        AddEmptyRecord(state, first);
        return 1;
    }
    const int32_t material = items[first]->materialID;
    batches.back().materialID = material;
    batches.back().firstSubBatch = state.batches.usedSubBatches;
    int32_t item = first, subBatches = 0;
    auto sameBatch = [&](int32_t i) {
        return i == first || (!items[i]->isNestedCanvas && items[i]->materialID == material);
    };
    while (item < state.data.itemCount && sameBatch(item))
    {
        // A sub-mesh of more vertices than 16-bit indices reach cannot be drawn: it is left out.
        if (items[item]->subMesh.vertexCount > uint32_t(kMaxSubBatchVertices))
        {
            AddEmptyRecord(state, item);
            ++item;
            continue;
        }
        item += BuildSubBatch(state, item);
        ++subBatches;
    }
    // The batch was appended first; sub-batches never append batches.
    batches[batches.size() - 1].subBatchCount = subBatches;
    return item - first;
}
} // namespace

template<class T>
T* CanvasScratchArray<T>::Reserve(size_t count)
{
    if (count > m_Capacity)
    {
        Free();
        m_Capacity = std::max(count, m_Capacity * 2);
        m_Data = static_cast<T*>(KYVEX_MALLOC(kMemDefault, sizeof(T) * m_Capacity));
    }
    return m_Data;
}

template<class T>
void CanvasScratchArray<T>::Free()
{
    if (m_Data)
        KYVEX_FREE(kMemDefault, m_Data);
    m_Data = nullptr;
    m_Capacity = 0;
}

template class CanvasScratchArray<CanvasRenderItem>;
template class CanvasScratchArray<CanvasRenderItem*>;
template class CanvasScratchArray<CanvasVertex>;
template class CanvasScratchArray<uint16_t>;
template class CanvasScratchArray<CanvasDrawRecord>;
template class CanvasScratchArray<CanvasItemKey>;

CanvasBuildScratch::CanvasBuildScratch()
{
    for (std::unique_ptr<CanvasDepthGrid>& grid : depthGrids)
        grid = std::make_unique<CanvasDepthGrid>();
}
CanvasBuildScratch::~CanvasBuildScratch() = default;

bool ItemsMatch(const CanvasRenderItem& first, const CanvasRenderItem& item)
{
    return !item.isNestedCanvas && item.materialID == first.materialID && item.rectClipping == first.rectClipping &&
           item.textureID == first.textureID && item.alphaTexture == first.alphaTexture &&
           (!first.rectClipping || ClipRectsMatch(first.clipRect, item.clipRect));
}

bool LoadedObjectCache::IsLoaded(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    if (instanceID != m_LastID)
    {
        InstanceIDMapLock lock;
        m_LastLoaded = FindLoadedObject(instanceID) != nullptr;
        m_LastID = instanceID;
    }
    return m_LastLoaded;
}

void MakeRenderItem(const CanvasRenderElement& element, int k, LoadedObjectCache& materials, CanvasRenderItem& item)
{
    const bool hasMaterial = k < element.materialCount;
    item.materialID = hasMaterial ? element.materialIDs[k] : 0;
    item.textureID = element.textureID;
    item.sharedMesh = element.sharedMesh;
    item.subMesh = hasMaterial ? element.subMeshes[k] : CanvasItemSubMesh();
    item.itemIndex = element.elementIndex;
    std::memcpy(item.rectMinNegMax, element.rectMinNegMax, sizeof(item.rectMinNegMax));
    std::memcpy(item.rectMaxNegMin, element.rectMaxNegMin, sizeof(item.rectMaxNegMin));
    item.canvasBounds = element.canvasBounds;
    item.clipRect = element.clipRect;
    item.alphaTexture = element.alphaTexture;
    item.rectClipping = element.rectClipping;
    item.isNestedCanvas = element.isNestedCanvas;
    item.isFlat = element.isFlat;
    item.cull = element.cull;
    item.visible = 1;
    item.gridPlace = kGridPlaceUnknown;
    item.vertices = nullptr;
    item.indices = nullptr;
    if (item.isNestedCanvas)
    {
        item.sharedMesh = nullptr;
        return;
    }
    item.visible = HasArea(item) && item.sharedMesh != nullptr && item.subMesh.vertexCount != 0 &&
                   item.subMesh.indexCount != 0 && !item.cull && materials.IsLoaded(item.materialID);
    if (!item.visible)
        item.sharedMesh = nullptr;
}

CanvasBatchJobData* NewCanvasBatchJobData() { return KYVEX_NEW(CanvasBatchJobData, kMemTempJobAlloc)(); }

void FreeCanvasBatchJobData(CanvasBatchJobData* data) { KYVEX_DELETE(data, kMemTempJobAlloc); }

void ExtractRenderItems(void* jobData, uint32_t block)
{
    CanvasBatchJobData& data = *static_cast<CanvasBatchJobData*>(jobData);
    const JobBlockRange& range = data.blocks[block];
    const CanvasRenderElement* first = data.elements + range.startIndex;
    const CanvasRenderElement* end = first + range.indexCount;
    // Room for every item, and for the vertices and indices of every item
    // that may turn out visible, which the block's geometry writing fills.
    size_t room = 0, vertexRoom = 0, indexRoom = 0;
    for (const CanvasRenderElement* element = first; element != end; ++element)
    {
        room += size_t(std::clamp(element->materialCount, 1, kMaxElementSubMeshes));
        if (element->isNestedCanvas)
            continue;
        for (int k = 0; k < std::min(element->materialCount, kMaxElementSubMeshes); ++k)
        {
            vertexRoom += element->subMeshes[k].vertexCount;
            indexRoom += element->subMeshes[k].indexCount;
        }
    }
    CanvasBuildScratch& scratch = *data.scratch;
    CanvasRenderItem* out = data.blockItemArrays[block] = scratch.blockItems[data.turn][block].Reserve(room);
    const bool geometry = data.geometryFollows && vertexRoom != 0;
    data.blockVertexArrays[block] = geometry ? scratch.blockVertices[data.turn][block].Reserve(vertexRoom) : nullptr;
    data.blockIndexArrays[block] = geometry ? scratch.blockIndices[data.turn][block].Reserve(indexRoom) : nullptr;
    CanvasVertex* vertexOut = data.blockVertexArrays[block];
    uint16_t* indexOut = data.blockIndexArrays[block];
    LoadedObjectCache materials;
    int32_t count = 0, vertices = 0, indices = 0;
    for (const CanvasRenderElement* element = first; element != end; ++element)
    {
        if (geometry)
            PrefetchMeshData(element, end);
        const int items = std::clamp(element->materialCount, 1, kMaxElementSubMeshes);
        for (int k = 0; k < items; ++k)
        {
            // An invisible item is overwritten by the next one.
            CanvasRenderItem& item = out[count];
            MakeRenderItem(*element, k, materials, item);
            if (!item.visible)
                continue;
            item.itemIndex = count;
            ResolveGridPlace(item);
            if (geometry && !item.isNestedCanvas)
                WriteGeometryOf(item, *element, data, vertexOut, indexOut);
            vertices += int32_t(item.subMesh.vertexCount);
            indices += int32_t(item.subMesh.indexCount);
            ++count;
        }
    }
    data.blockItems[block] = count;
    data.blockVertices[block] = vertices;
    data.blockIndices[block] = indices;
    // The block is the ordering's slice of its items, listed while they are at hand.
    data.DepthGrid().ListSliceCells(int32_t(block), out, count);
}

void CombineRenderItems(void* jobData)
{
    CanvasBatchJobData& data = *static_cast<CanvasBatchJobData*>(jobData);
    int32_t total = 0;
    for (uint32_t b = 0; b < data.blockCount; ++b)
    {
        total += data.blockItems[b];
        data.vertexTotal += data.blockVertices[b];
        data.indexTotal += data.blockIndices[b];
    }
    data.itemCount = total;
    // The items stay where their blocks wrote them; the ordering and the
    // merging use pointers, which the slices write.
    data.items = data.scratch->items[data.turn].Reserve(size_t(total));
    data.keys = data.scratch->keys[data.turn].Reserve(size_t(total));
    data.DepthGrid().NumberCells();
}

void PlaceItemCells(void* jobData, uint32_t slice)
{
    CanvasBatchJobData& data = *static_cast<CanvasBatchJobData*>(jobData);
    int32_t first = 0;
    for (uint32_t b = 0; b < slice; ++b)
        first += data.blockItems[b];
    for (int32_t i = 0; i < data.blockItems[slice]; ++i)
        data.items[first + i] = data.blockItemArrays[slice] + i;
    data.DepthGrid().PlaceSliceMembers(data.items, int32_t(slice));
}

void FindItemOverlaps(void* jobData, uint32_t slice)
{
    CanvasBatchJobData& data = *static_cast<CanvasBatchJobData*>(jobData);
    data.DepthGrid().FindPredecessors(data.items, int32_t(slice), data.keys);
}

namespace
{
void SortRenderItems(CanvasBatchJobData& data)
{
    data.DepthGrid().AssignKeys(data.keys);
    data.sortedItems = data.scratch->sortedItems.Reserve(size_t(data.itemCount));
    OrderRenderItemPointersByKeys(data.items, data.keys, data.itemCount, data.sortedItems);
    data.items = nullptr;
    data.keys = nullptr;
}

void BuildBatches(CanvasBatchJobData& data)
{
    data.drawRecords = data.scratch->drawRecords[data.turn].Reserve(size_t(data.itemCount));
    MergeState state{data, *data.batchData, 0, 0, MinMaxAABB()};
    for (int32_t item = 0; item < data.itemCount;)
        item += BuildBatch(state, item);
    data.batchData->bounds = state.bounds;
    data.sortedItems = nullptr;
    // Without a geometry job nothing else would free the build.
    if (!data.geometryFollows)
        FreeCanvasBatchJobData(&data);
}
} // namespace

void SortAndBuildBatchesJob(void* jobData)
{
    CanvasBatchJobData& data = *static_cast<CanvasBatchJobData*>(jobData);
    SortRenderItems(data);
    BuildBatches(data);
}
}
