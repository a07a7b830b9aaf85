#include "Runtime/UI/CanvasRenderItems.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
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

// What a sub-batch's items share but their clip rectangles, for render items
// and merge items alike: not a placeholder, the same material, texture,
// alpha-texture flag and clipping.
template<class Item>
bool DrawStatesMatch(const Item& first, const Item& item)
{
    return !item.isNestedCanvas && item.materialID == first.materialID && item.rectClipping == first.rectClipping &&
           item.textureID == first.textureID && item.alphaTexture == first.alphaTexture;
}
constexpr int32_t kMaxSubBatchVertices = 65535;  // indices are 16-bit, relative to the sub-batch

// Whether the merging puts an item into a sub-batch, whose geometry and
// bounds it then takes: a sub-mesh of more vertices than 16-bit indices
// reach cannot be drawn and is left out.
bool IsMerged(bool isNestedCanvas, uint32_t vertexCount)
{
    return !isNestedCanvas && vertexCount <= uint32_t(kMaxSubBatchVertices);
}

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

// A running fold of boxes by Min and Max, the running value first (as
// the merging's draw-order fold takes them), that also notes whether any
// step would have given other bits with its operands swapped. Without such
// a step no value met was NaN and no zeros of both signs met at a minimum or
// maximum, so every order of the same boxes (and every split into folds
// joined by this fold) gives the same bits.
class BoundsFold
{
public:
#if defined(__SSE2__)
    // lows: min x, y, z and max x; highs: min z and max x, y, z. The lanes
    // outside a fold's three are left out of its result and its note.
    void Add(const MinMaxAABB& box)
    {
        const __m128 lows = _mm_loadu_ps(&box.m_Min.x), highs = _mm_loadu_ps(&box.m_Min.z);
        const __m128 min = _mm_min_ps(m_Min, lows), max = _mm_max_ps(m_Max, highs);
        m_MinOrder = _mm_or_ps(m_MinOrder, _mm_xor_ps(min, _mm_min_ps(lows, m_Min)));
        m_MaxOrder = _mm_or_ps(m_MaxOrder, _mm_xor_ps(max, _mm_max_ps(highs, m_Max)));
        m_Min = min;
        m_Max = max;
    }
    CanvasSliceBounds Result() const
    {
        alignas(16) float min[4], max[4];
        _mm_store_ps(min, m_Min);
        _mm_store_ps(max, m_Max);
        const __m128i zero = _mm_setzero_si128();
        const int sameMin = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(m_MinOrder), zero)));
        const int sameMax = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(m_MaxOrder), zero)));
        const bool orderDependent = (sameMin & 0x7) != 0x7 || (sameMax & 0xE) != 0xE;
        return {MinMaxAABB(Vector3f(min[0], min[1], min[2]), Vector3f(max[1], max[2], max[3])), orderDependent};
    }

private:
    __m128 m_Min = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 m_Max = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 m_MinOrder = _mm_setzero_ps(), m_MaxOrder = _mm_setzero_ps();
#else
    void Add(const MinMaxAABB& box)
    {
        for (int c = 0; c < 3; ++c)
        {
            const float low = box.m_Min[c], high = box.m_Max[c];
            const float min = m_Box.m_Min[c] < low ? m_Box.m_Min[c] : low;
            const float max = m_Box.m_Max[c] > high ? m_Box.m_Max[c] : high;
            const float minSwapped = low < m_Box.m_Min[c] ? low : m_Box.m_Min[c];
            const float maxSwapped = high > m_Box.m_Max[c] ? high : m_Box.m_Max[c];
            m_Order |= (std::bit_cast<uint32_t>(min) ^ std::bit_cast<uint32_t>(minSwapped)) |
                       (std::bit_cast<uint32_t>(max) ^ std::bit_cast<uint32_t>(maxSwapped));
            m_Box.m_Min[c] = min;
            m_Box.m_Max[c] = max;
        }
    }
    CanvasSliceBounds Result() const { return {m_Box, m_Order != 0}; }

private:
    MinMaxAABB m_Box;
    uint32_t m_Order = 0;
#endif
};

// The merging's running state.
struct MergeState
{
    CanvasBatchJobData& data;
    CanvasBatchData& batches;
    int32_t vertices = 0;  // written so far, over all sub-batches
    int32_t indices = 0;
    uint32_t nextPart = 0;      // the first geometry part whose start is not noted yet
    int32_t nextPartPlace = 0;  // its first draw place; INT32_MAX once every start is noted
};

// The merge items come in draw order from all over the array that other
// threads wrote: the merging fetches the merge item a few places ahead.
constexpr int32_t kMergeAhead = 24;

const CanvasMergeItem& MergeItemAt(const CanvasBatchJobData& data, int32_t position)
{
    return data.mergeItems[data.drawOrder[position]];
}

// ItemsMatch for two merge items, with clipping on by their elements' clip
// rectangles (an item's is its element's; neither is a placeholder then).
bool MergeItemsMatch(const CanvasMergeItem& head, const CanvasMergeItem& item)
{
    return DrawStatesMatch(head, item) &&
           (!head.rectClipping || ClipRectsMatch(head.element->clipRect, item.element->clipRect));
}

// Notes the starts of the geometry parts that begin at or before `place`.
void NotePartStarts(MergeState& state, int32_t place, int32_t vertices, int32_t indices)
{
    CanvasBatchJobData& data = state.data;
    while (state.nextPart < data.geometryParts && data.FirstPlaceOfPart(state.nextPart) <= place)
        data.partStarts[state.nextPart++] = CanvasPartStart{vertices, indices};
    state.nextPartPlace = state.nextPart < data.geometryParts ? data.FirstPlaceOfPart(state.nextPart) : INT32_MAX;
}

// Called once for every draw place, in order, with the vertices and indices
// of the places before it: notes where the geometry parts that begin at it
// start. Only a part's first place costs more than a compare.
inline void NotePlace(MergeState& state, int32_t place, int32_t vertices, int32_t indices)
{
    if (place >= state.nextPartPlace)
        NotePartStarts(state, place, vertices, indices);
}

// From the sub-batch's first merge item, which is not a placeholder.
void FillSubBatchProperties(ShaderPropertyBlock& block, const CanvasMergeItem& first, uint32_t untextured)
{
    const CanvasShaderProperties& names = GetCanvasShaderProperties();
    const float sampleAdd = first.alphaTexture ? 1.0f : 0.0f;
    const float textureSampleAdd[4] = {sampleAdd, sampleAdd, sampleAdd, 0.0f};
    const Rectf& clip = first.element->clipRect;
    const float clipRect[4] = {clip.x, clip.y, clip.x + clip.width, clip.y + clip.height};
    block.SetTexture(names.mainTex, Quillform::kTexDim2D, first.textureID != 0 ? first.textureID : untextured);
    block.SetVector(names.textureSampleAdd, textureSampleAdd);
    block.SetFloat(names.useClipRect, first.rectClipping ? 1.0f : 0.0f);
    block.SetVector(names.clipRect, clipRect);
    block.ComputeHash();
}

// One sub-batch from draw place `first` on; answers the items consumed.
int32_t BuildSubBatch(MergeState& state, int32_t first)
{
    const CanvasBatchJobData& data = state.data;
    const CanvasMergeItem* const mergeItems = data.mergeItems;
    const int32_t* const drawOrder = data.drawOrder;
    const int32_t count = data.itemCount;
    const CanvasMergeItem head = mergeItems[drawOrder[first]];
    CanvasSubBatch& subBatch = state.batches.NextSubBatch();
    FillSubBatchProperties(*subBatch.properties, head, data.untexturedTextureID);
    // The running totals stay in registers through the loop, not
    // in the state, whose stores each place's loads would wait for.
    const int32_t baseVertex = state.vertices, firstIndex = state.indices;
    int32_t vertices = baseVertex, indices = firstIndex;
    int32_t place = first;
    for (; place < count; ++place)
    {
        if (place + kMergeAhead < count)
            __builtin_prefetch(&mergeItems[drawOrder[place + kMergeAhead]]);
        const CanvasMergeItem& next = mergeItems[drawOrder[place]];
        const bool fits = int64_t(vertices - baseVertex) + next.vertexCount <= kMaxSubBatchVertices;
        if (!fits || (place != first && !MergeItemsMatch(head, next)))
            break;
        NotePlace(state, place, vertices, indices);
        vertices += int32_t(next.vertexCount);
        indices += int32_t(next.indexCount);
    }
    state.vertices = vertices;
    state.indices = indices;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstIndexByte = uint32_t(2 * firstIndex);
    range.baseVertex = uint32_t(baseVertex);
    range.vertexCount = uint32_t(vertices - baseVertex);
    range.indexCount = uint32_t(indices - firstIndex);
    subBatch.drawRange = range;
    state.data.drawRuns[state.data.drawRunCount++] = CanvasDrawRun{first, place - first, baseVertex, firstIndex};
    return place - first;
}

// One batch from draw place `first` on; answers the items consumed.
int32_t BuildBatch(MergeState& state, int32_t first)
{
    std::vector<CanvasBatch>& batches = state.batches.batches;
    batches.emplace_back();
    if (MergeItemAt(state.data, first).isNestedCanvas)
    {
        batches.back().isNestedCanvas = 1;
        NotePlace(state, first, state.vertices, state.indices);
        return 1;
    }
    const int32_t material = MergeItemAt(state.data, first).materialID;
    batches.back().materialID = material;
    batches.back().firstSubBatch = state.batches.usedSubBatches;
    int32_t item = first, subBatches = 0;
    auto sameBatch = [&](int32_t i) {
        const CanvasMergeItem& candidate = MergeItemAt(state.data, i);
        return i == first || (!candidate.isNestedCanvas && candidate.materialID == material);
    };
    while (item < state.data.itemCount && sameBatch(item))
    {
        if (!IsMerged(false, MergeItemAt(state.data, item).vertexCount))
        {
            NotePlace(state, item, state.vertices, state.indices);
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
        constexpr size_t kLine = 64;
        m_Data = static_cast<T*>(KYVEX_MALLOC_ALIGNED(kMemDefault, sizeof(T) * m_Capacity, std::max(kLine, alignof(T))));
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
template class CanvasScratchArray<CanvasDrawRun>;
template class CanvasScratchArray<CanvasItemKey>;
template class CanvasScratchArray<CanvasMergeItem>;
template class CanvasScratchArray<int32_t>;

CanvasBuildScratch::CanvasBuildScratch()
{
    for (std::unique_ptr<CanvasDepthGrid>& grid : depthGrids)
        grid = std::make_unique<CanvasDepthGrid>();
}
CanvasBuildScratch::~CanvasBuildScratch() = default;

bool ItemsMatch(const CanvasRenderItem& first, const CanvasRenderItem& item)
{
    return DrawStatesMatch(first, item) && (!first.rectClipping || ClipRectsMatch(first.clipRect, item.clipRect));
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
    item.subMeshIndex = uint8_t(k);
    item.element = &element;
    if (item.isNestedCanvas)
        return;
    item.visible = HasArea(item) && element.sharedMesh != nullptr && item.subMesh.vertexCount != 0 &&
                   item.subMesh.indexCount != 0 && !item.cull && materials.IsLoaded(item.materialID);
}

CanvasBatchJobData* NewCanvasBatchJobData() { return KYVEX_NEW(CanvasBatchJobData, kMemTempJobAlloc)(); }

void FreeCanvasBatchJobData(CanvasBatchJobData* data) { KYVEX_DELETE(data, kMemTempJobAlloc); }

void ExtractRenderItems(void* jobData, uint32_t)
{
    CanvasBatchJobData& data = *static_cast<CanvasBatchJobData*>(jobData);
    const uint32_t block = TakeBuildBlock(data.scratch->blockRunners, data.blockCount, data.extractedBlocks, true);
    if (block == data.blockCount)
        return;
    const JobBlockRange& range = data.blocks[block];
    const CanvasRenderElement* first = data.elements + range.startIndex;
    const CanvasRenderElement* end = first + range.indexCount;
    size_t room = 0;
    for (const CanvasRenderElement* element = first; element != end; ++element)
        room += size_t(std::clamp(element->materialCount, 1, kMaxElementSubMeshes));
    CanvasRenderItem* out = data.blockItemArrays[block] = data.scratch->blockItems[data.turn][block].Reserve(room);
    LoadedObjectCache materials;
    int32_t count = 0, vertices = 0, indices = 0;
    for (const CanvasRenderElement* element = first; element != end; ++element)
    {
        const int items = std::clamp(element->materialCount, 1, kMaxElementSubMeshes);
        for (int k = 0; k < items; ++k)
        {
            // An invisible item is overwritten by the next one.
            CanvasRenderItem& item = out[count];
            MakeRenderItem(*element, k, materials, item);
            if (!item.visible)
                continue;
            item.itemIndex = count;
            ResolveGridPlace(item, *element);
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
    // The items stay where their blocks wrote them.
    data.keys = data.scratch->keys[data.turn].Reserve(size_t(total));
    data.mergeItems = data.scratch->mergeItems[data.turn].Reserve(size_t(total));
    data.DepthGrid().JoinSlices();
}

namespace
{
uint8_t CurrentJobThread()
{
    return uint8_t(IsJobSchedulerCreated() ? GetJobScheduler().CurrentThreadIndex() : 0);
}
} // namespace

uint32_t TakeBuildBlock(CanvasBuildRunners& runners, uint32_t count, std::atomic<uint32_t>& taken,
                        bool recordRunner)
{
    const uint8_t thread = CurrentJobThread();
    for (const bool ownOnly : {true, false})
        for (uint32_t block = 0; block < count; ++block)
        {
            const uint32_t bit = 1u << block;
            if ((ownOnly && runners.thread[block].load(std::memory_order_relaxed) != thread) ||
                (taken.load(std::memory_order_relaxed) & bit))
                continue;
            if (!(taken.fetch_or(bit, std::memory_order_relaxed) & bit))
            {
                if (recordRunner)
                    runners.thread[block].store(thread, std::memory_order_relaxed);
                return block;
            }
        }
    return count;
}

namespace
{
// The merge items' lines were last read on other cores: each write waits
// for its line to come over, and writes one after another let only a few
// come at a time, so the slices ask for them well ahead.
constexpr int32_t kMergeItemsAhead = 40;
} // namespace

void FindItemOverlaps(void* jobData, uint32_t)
{
    CanvasBatchJobData& data = *static_cast<CanvasBatchJobData*>(jobData);
    const uint32_t slice = TakeBuildBlock(data.scratch->blockRunners, data.blockCount, data.searchedSlices, false);
    if (slice == data.blockCount)
        return;
    data.DepthGrid().ClaimSliceEdges(int32_t(slice));
    int32_t first = 0;
    for (uint32_t b = 0; b < slice; ++b)
        first += data.blockItems[b];
    const int32_t count = data.blockItems[slice];
    BoundsFold bounds;
    for (int32_t i = 0; i < count; ++i)
    {
        const CanvasRenderItem& item = data.blockItemArrays[slice][i];
        if (i + kMergeItemsAhead < count)
            __builtin_prefetch(&data.mergeItems[first + i + kMergeItemsAhead], 1);
        const bool placeholder = item.isNestedCanvas;
        data.mergeItems[first + i] = CanvasMergeItem{placeholder ? nullptr : item.element,
                                                     item.materialID,
                                                     item.textureID,
                                                     item.subMesh.vertexCount,
                                                     item.subMesh.indexCount,
                                                     item.alphaTexture,
                                                     item.rectClipping,
                                                     item.isNestedCanvas,
                                                     item.subMeshIndex};
        if (IsMerged(placeholder, item.subMesh.vertexCount))
            bounds.Add(item.canvasBounds);
    }
    data.sliceBounds[slice] = bounds.Result();
    data.DepthGrid().FindPredecessors(int32_t(slice), data.keys);
}

namespace
{
void SortRenderItems(CanvasBatchJobData& data)
{
    data.DepthGrid().AssignKeys(data.keys);
    data.drawOrder = data.scratch->drawOrder[data.turn].Reserve(size_t(data.itemCount));
    OrderItemIndicesByKeys(data.keys, data.itemCount, data.drawOrder);
    data.keys = nullptr;
}

// The merged items' bounds: the slices' folds joined, or, when a step of
// one depended on the order, the merged items' bounds folded in draw order.
MinMaxAABB MergedBounds(const CanvasBatchJobData& data)
{
    BoundsFold joined;
    bool orderDependent = false;
    for (uint32_t slice = 0; slice < data.blockCount; ++slice)
    {
        joined.Add(data.sliceBounds[slice].bounds);
        orderDependent |= data.sliceBounds[slice].orderDependent != 0;
    }
    const CanvasSliceBounds result = joined.Result();
    if (!orderDependent && !result.orderDependent)
        return result.bounds;
    MinMaxAABB bounds;
    for (int32_t place = 0; place < data.itemCount; ++place)
    {
        // An item's bounds are its element's.
        const CanvasMergeItem& item = MergeItemAt(data, place);
        if (!IsMerged(item.isNestedCanvas, item.vertexCount))
            continue;
        bounds.m_Min = Min(bounds.m_Min, item.element->canvasBounds.m_Min);
        bounds.m_Max = Max(bounds.m_Max, item.element->canvasBounds.m_Max);
    }
    return bounds;
}

void BuildBatches(CanvasBatchJobData& data)
{
    data.drawRuns = data.scratch->drawRuns[data.turn].Reserve(size_t(data.itemCount));
    data.drawRunCount = 0;
    MergeState state{data, *data.batchData, 0, 0};
    for (int32_t item = 0; item < data.itemCount;)
        item += BuildBatch(state, item);
    data.batchData->bounds = MergedBounds(data);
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
