#pragma once
// The records a canvas's batch build passes from job to job, and the jobs.
// The extraction turns every element into one render item per material
// (sub-mesh k with material k) and lists its items by cell for the
// ordering, as one of its slices; then the ordering's slices find the
// overlaps (in their own cell lists and the earlier slices') and one pass
// puts the items into draw order; the merging walks them into batches and sub-batches, noting
// each sub-batch's run of draw places, from which the geometry job computes
// the items' vertices and indices straight into the canvas buffers, in
// parts side by side.
//
// Threading: a build's records belong to its jobs, which run one stage
// after another (the extraction blocks side by side, each in arrays of its
// own; the ordering's slices side by side, each writing records of its own,
// each job taking its slice by an atomic claim in the job data).
// Ownership: the arrays belong to the canvas's build scratch, which outlives
// the build. Items point at their elements without references of their
// own: the elements hold their meshes and stay as they are until the build
// is waited for, and only the geometry job reads the meshes (through the
// elements).
#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/UI/CanvasRenderData.h"

class SharedMeshData;

namespace UI
{
struct CanvasRenderElement;
struct CanvasBatchData;
struct CanvasItemKey;
class CanvasDepthGrid;

// The fields are grouped by the stages that read them, so that the later
// stages touch as few cache lines of each item as they can. The geometry's
// matrix and colours stay in the element, which the geometry job reads.
struct CanvasRenderItem
{
    // Read by every stage.
    int32_t materialID;            // 0: none
    uint32_t textureID;            // graphics texture ID; 0: none
    CanvasItemSubMesh subMesh;
    int32_t itemIndex;             // the element's index, then the place among its block's visible items
    uint8_t alphaTexture;
    uint8_t rectClipping;
    uint8_t isNestedCanvas;
    uint8_t isFlat;
    uint8_t cull;
    uint8_t visible;
    uint8_t gridPlace;             // CanvasGridPlace (CanvasItemOrdering.h); unknown until worked out
    uint8_t subMeshIndex;          // k: its element's sub-mesh and material
    Rectf clipRect;                // root canvas space
    MinMaxAABB canvasBounds;
    const CanvasRenderElement* element;  // the one it was made of
    // Read by the ordering besides.
    float rectMinNegMax[4];        // (minX, minY, -maxX, -maxY), root canvas space
    float rectMaxNegMin[4];        // (maxX, maxY, -minX, -minY)
    int32_t gridCells[4];          // x0, x1, y0, y1 of its depth-grid cells when it has cells
};
static_assert(std::is_trivially_copyable_v<CanvasRenderItem>, "items are copied as bytes between the jobs");

// What the merging and the geometry job read of an item, two to a cache
// line, so that the merging's one thread reads half a line per item from the
// lines other threads wrote instead of two lines. The clip rectangle (only
// when clipping is on) and, where the slices' folds cannot be joined, the
// bounds it reads from the element, whose they are (the bounds are folded
// by the slices that write the merge items: CanvasSliceBounds); the
// geometry takes the mesh from the element.
struct alignas(32) CanvasMergeItem
{
    const CanvasRenderElement* element;  // null for a nested-canvas placeholder
    int32_t materialID;
    uint32_t textureID;
    uint32_t vertexCount;          // its sub-mesh's
    uint32_t indexCount;
    uint8_t alphaTexture;
    uint8_t rectClipping;
    uint8_t isNestedCanvas;
    uint8_t subMeshIndex;          // of the element's sub-meshes
};
static_assert(sizeof(CanvasMergeItem) == 32, "two merge items to a cache line");

// The canvas bounds of the items of one ordering slice that the merging puts
// into sub-batches (not placeholders, at most 65535 vertices), folded in the
// slice's order as the merging's Min and Max fold them in draw order. The
// slices' bounds joined are the same bits as that fold unless a step of
// either depended on its operands' order: a NaN, or zeros of both signs at a
// minimum or maximum. A slice notes such a step, and the merging then folds
// the items' bounds in draw order instead.
struct CanvasSliceBounds
{
    MinMaxAABB bounds;
    uint32_t orderDependent;  // 1: fold the whole build in draw order
};

// The draw places the merging put into one sub-batch: their items' vertices
// and indices go one after another from the run's first vertex and index in
// the canvas buffers, the indices relative to the run's first vertex. Places
// in no run (nested-canvas placeholders, items no sub-batch can hold) have
// no geometry.
struct CanvasDrawRun
{
    int32_t firstPlace;   // in the draw order
    int32_t placeCount;
    int32_t firstVertex;  // in the canvas buffers
    int32_t firstIndex;
};

// Where the geometry of the first draw place of a geometry part and of the
// places after it goes: the vertices and indices of the places before it.
struct CanvasPartStart
{
    int32_t vertex;
    int32_t index;
};

// An item matches the first item of a sub-batch when it can be drawn in the
// same draw call: not a placeholder, the same material, texture,
// alpha-texture flag and clipping, and with clipping on a clip rectangle
// within 0.000001 of the first's.
bool ItemsMatch(const CanvasRenderItem& first, const CanvasRenderItem& item);

// An array that keeps its memory from one build to the next and only grows
// (its contents are not kept when it grows), so that a canvas rebuilt every
// frame allocates nothing once it reached its size. It starts on a cache
// line, so that arrays written on different threads share none.
template<class T>
class CanvasScratchArray
{
public:
    CanvasScratchArray() = default;
    CanvasScratchArray(const CanvasScratchArray&) = delete;
    CanvasScratchArray& operator=(const CanvasScratchArray&) = delete;
    ~CanvasScratchArray() { Free(); }

    // Room for count elements (contents undefined).
    T* Reserve(size_t count);
    void Free();

private:
    T* m_Data = nullptr;
    size_t m_Capacity = 0;
};

constexpr int kMaxCanvasBatchBlocks = 16;

// Which job thread ran each block of a build stage, a scheduler thread
// index per block, modulo 256 (written by the thread that takes the block,
// read by the other takers of the stage: relaxed, as only a preference
// hangs on it).
struct CanvasBuildRunners
{
    std::atomic<uint8_t> thread[kMaxCanvasBatchBlocks] = {};
};

// The memory a canvas's builds reuse, owned by its batch data. While a build
// runs its jobs own it, each array touched by one job at a time.
struct CanvasBuildScratch
{
    CanvasBuildScratch();
    ~CanvasBuildScratch();

    // The arrays one stage writes and stages on other threads read come in
    // four turns, which builds of several blocks take one after the other: a
    // build then writes lines that the readers of three builds before it
    // last held, mostly gone from their cores' caches by then (each write to
    // a line another core still holds first waits for its copy to go; with
    // two turns many still were, and the extraction and merging of a 10,000
    // element canvas took a fifth to a third longer on 4 workers). Builds of
    // one block take turn 0 (one thread does most of the work, and the rest
    // of the memory stays in the caches).
    static constexpr int kTurns = 4;
    CanvasScratchArray<CanvasRenderItem> blockItems[kTurns][kMaxCanvasBatchBlocks];
    CanvasScratchArray<CanvasItemKey> keys[kTurns];
    CanvasScratchArray<CanvasMergeItem> mergeItems[kTurns];
    CanvasScratchArray<int32_t> drawOrder[kTurns];
    CanvasScratchArray<CanvasDrawRun> drawRuns[kTurns];
    std::unique_ptr<CanvasDepthGrid> depthGrids[kTurns];  // the ordering's cell lists and overlaps
    int32_t lastTurn = 0;  // main thread: the turn of the last build of several blocks
    // The job thread (its scheduler index) that last ran each extraction
    // block and each geometry part, kept from one build to the next: a job
    // of those stages takes, while one is left, a block or part its own
    // thread ran last time, whose inputs (the elements, their meshes) and
    // outputs may still be in that core's caches, else the first one left.
    CanvasBuildRunners blockRunners;
    CanvasBuildRunners partRunners;
};

// One build: what the jobs share. Made by the batch data's ScheduleBuild,
// freed by the geometry job, or, when no geometry job follows, by the merging.
struct CanvasBatchJobData
{
    static constexpr int kMaxBlocks = kMaxCanvasBatchBlocks;
    static constexpr int kMinElementsPerBlock = 1024;

    // Totals of the visible items (placeholders included in the count).
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    int32_t itemCount = 0;
    // The combined list is the blocks' items in order, each block's where it wrote them.
    CanvasItemKey* keys = nullptr;            // the ordering's, one per item of the combined list
    CanvasMergeItem* mergeItems = nullptr;    // one per item of the combined list
    int32_t* drawOrder = nullptr;             // the combined list's indices in draw order
    // The merging's sub-batches as runs of draw places, and where each
    // geometry part's places go; the geometry job's parts, their first
    // places spread evenly over the draw order.
    CanvasDrawRun* drawRuns = nullptr;
    int32_t drawRunCount = 0;
    CanvasPartStart partStarts[kMaxBlocks] = {};
    CanvasSliceBounds sliceBounds[kMaxBlocks] = {};  // written by the ordering slices
    uint32_t geometryParts = 1;
    int32_t FirstPlaceOfPart(uint32_t part) const { return int32_t(int64_t(itemCount) * part / geometryParts); }

    // The inputs: the elements (read-only while the build runs), the
    // canvas's alpha byte, the colour space, and the texture an element
    // without one draws with (the built-in white one: an untextured image
    // shows its plain colour, not whatever texture was bound before).
    const CanvasRenderElement* elements = nullptr;
    int32_t elementCount = 0;
    uint8_t canvasAlpha = 255;
    bool linearColorSpace = false;
    uint32_t untexturedTextureID = 0;
    // False: nothing follows the merging, which then frees the build.
    bool geometryFollows = false;
    CanvasBatchData* batchData = nullptr;
    CanvasBuildScratch* scratch = nullptr;
    int32_t turn = 0;  // of the scratch's arrays in turns
    CanvasDepthGrid& DepthGrid() const { return *scratch->depthGrids[turn]; }

    // The extraction blocks: their items, counts and sums.
    JobBlockRange blocks[kMaxBlocks] = {};
    uint32_t blockCount = 0;
    CanvasRenderItem* blockItemArrays[kMaxBlocks] = {};
    int32_t blockItems[kMaxBlocks] = {};
    int32_t blockVertices[kMaxBlocks] = {};
    int32_t blockIndices[kMaxBlocks] = {};
    // The blocks (or ordering slices, one per block, or geometry parts) the
    // jobs of each stage have taken, a bit per block: a job takes one its
    // own thread ran before while one is left (the slice stages: the
    // block's extraction), else any (see TakeBuildBlock).
    std::atomic<uint32_t> extractedBlocks{0};
    std::atomic<uint32_t> searchedSlices{0};
    std::atomic<uint32_t> writtenParts{0};
};

// The block of a stage of `count` blocks that the calling job takes: the
// first one left that `runners` gives to the calling thread, else the
// first one left; `count` when none is (more jobs than blocks). With
// `recordRunner` the block's runner becomes the calling thread. As many
// jobs as blocks, each taking one, so every block runs exactly once, on
// whichever thread.
uint32_t TakeBuildBlock(CanvasBuildRunners& runners, uint32_t count, std::atomic<uint32_t>& taken,
                        bool recordRunner);

// Job data in temporary job memory.
CanvasBatchJobData* NewCanvasBatchJobData();
void FreeCanvasBatchJobData(CanvasBatchJobData* data);

// Whether material instance IDs name loaded objects: asks the instance-ID
// map (under its lock, from any thread) once per run of equal IDs.
class LoadedObjectCache
{
public:
    bool IsLoaded(int32_t instanceID);

private:
    int32_t m_LastID = 0;
    bool m_LastLoaded = false;
};

// Fills `item` as item number k of the element: a copy of its fields,
// visible when it can be drawn (a nested canvas's item always is).
void MakeRenderItem(const CanvasRenderElement& element, int k, LoadedObjectCache& materials, CanvasRenderItem& item);

// The stages of a build, each a job function over the job data.
// The items of the block the job takes (TakeBuildBlock, whatever its job
// index), listed by cell as the ordering slice of the same number (the job
// data's depth grid begun with as many slices as blocks).
void ExtractRenderItems(void* jobData, uint32_t);
// The blocks' totals, and where each slice's items begin. Then
// FindItemOverlaps once per slice (which also writes the slice's items'
// merge items and folds their bounds), then
// SortAndBuildBatchesJob; the slices' jobs take their blocks with
// TakeBuildBlock, whatever their job index.
void CombineRenderItems(void* jobData);
void FindItemOverlaps(void* jobData, uint32_t slice);
// The draw order, then the merging into batches, in one job: the merging
// walks the items in the order the sort left on the same thread.
void SortAndBuildBatchesJob(void* jobData);
}
