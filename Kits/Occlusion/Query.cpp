/*
 * Works out which cells and static objects a camera sees, then lets later tests reuse that answer.
 * Query floods reachability through the gates, records it with the camera's planes in the
 * Visibility's buffer, and lists the visible objects of one job's slice; Merge joins the slices.
 * TestBox, TestSphere and TouchesReachedCells then read that buffer. BuildCasterRegion turns a
 * filled Visibility into shadow receivers, and has to run before CasterRegionAccepts or
 * CullStaticCasters use the same memory.
 */
#include "Kits/Occlusion/Query.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>
#include <xmmintrin.h>

namespace kocc
{
namespace
{
// -0.0f has just the sign bit set, so the and-not clears the sign in each lane and leaves the
// other bits.
inline __m128 AbsPS(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

// Lane i holds plane i's n . p + d. The aligned loads need the block on a 16-byte boundary, which
// PlaneBlock's alignas provides.
inline __m128 Distances(const PlaneBlock& block, const float p[3])
{
    __m128 result = _mm_mul_ps(_mm_load_ps(block.x), _mm_set1_ps(p[0]));
    result = _mm_add_ps(result, _mm_mul_ps(_mm_load_ps(block.y), _mm_set1_ps(p[1])));
    result = _mm_add_ps(result, _mm_mul_ps(_mm_load_ps(block.z), _mm_set1_ps(p[2])));
    return _mm_add_ps(result, _mm_load_ps(block.d));
}

// A box fails when even its corner furthest along a plane's normal is behind that plane; reach is
// how far that corner lies from the centre. For z >= 3 and a box at z = 2 with extent 1, the
// distance is -1 and the reach 1: the sum 0 is not below 0, so touching counts as meeting. A box
// outside can still pass if no single plane has it wholly behind.
bool BoxMeetsPlanes(const PlaneBlock* planes, int planeCount, const float center[3], const float extent[3])
{
    // Whole blocks only, hence counts in multiples of 4. With a count of 0 every box passes and
    // `planes` may be null.
    for (int b = 0; b < planeCount / 4; ++b)
    {
        const PlaneBlock& block = planes[b];
        __m128 reach = _mm_mul_ps(AbsPS(_mm_load_ps(block.x)), _mm_set1_ps(extent[0]));
        reach = _mm_add_ps(reach, _mm_mul_ps(AbsPS(_mm_load_ps(block.y)), _mm_set1_ps(extent[1])));
        reach = _mm_add_ps(reach, _mm_mul_ps(AbsPS(_mm_load_ps(block.z)), _mm_set1_ps(extent[2])));
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(Distances(block, center), reach), _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
}

bool BoxMeetsPlanes(const PlaneBlock* planes, int planeCount, const Box& box)
{
    return BoxMeetsPlanes(planes, planeCount, box.center, box.extent);
}

// Faces count as inside, so a point on a wall shared by two cells is in both, and ReachCells
// starts from the one with the lower index.
bool Contains(const Box& box, const float p[3])
{
    for (int a = 0; a < 3; ++a)
        if (std::fabs(p[a] - box.center[a]) > box.extent[a])
            return false;
    return true;
}

// Gate 37, for example, is bit 5 of word 1.
bool GateOpen(const uint32_t* gateStates, size_t gate)
{
    return gateStates == nullptr || (gateStates[gate / 32] & (1u << (gate % 32))) != 0;
}

// Shifting a 64-bit value by 64 is undefined, so a full set has its own case. Three cells give
// binary 111, none gives 0.
uint64_t AllCells(size_t count)
{
    return count >= 64 ? ~0ull : (1ull << count) - 1;
}

bool BoxesMeet(const Box& a, const float center[3], const float extent[3])
{
    for (int k = 0; k < 3; ++k)
        if (std::fabs(a.center[k] - center[k]) > a.extent[k] + extent[k])
            return false;
    return true;
}

// The work buffer's layout: this header, then as many receiver boxes as the
// rest of the buffer holds.
struct CasterRegion
{
    // Held by pointer while the rest is copied in, so the tome must outlive the region.
    const Tome* tome = nullptr;
    PlaneBlock planes[kMaxPlanes / 4];
    int planeCount = 0;
    bool directional = false;
    float direction[3] = {0, 0, 0};
    int receiverCount = 0;
};
static_assert(sizeof(CasterRegion) % alignof(Box) == 0, "the boxes follow the header aligned");

// Rounds down so that the last box ends inside the buffer. BuildCasterRegion asserts room for at
// least one, which AddReceiver needs when it grows the last box.
constexpr int kMaxReceivers = static_cast<int>((kCasterRegionBytes - sizeof(CasterRegion)) / sizeof(Box));

// Valid just for a region at the start of a full work buffer; a CasterRegion copied elsewhere has
// no boxes behind it.
Box* Receivers(CasterRegion& region)
{
    return reinterpret_cast<Box*>(reinterpret_cast<uint8_t*>(&region) + sizeof(CasterRegion));
}

const Box* Receivers(const CasterRegion& region)
{
    return reinterpret_cast<const Box*>(reinterpret_cast<const uint8_t*>(&region) + sizeof(CasterRegion));
}

// The two corners may be swapped on an axis: fabs here, and fmin and fmax below, put them in
// order.
void AddReceiver(CasterRegion& region, const float minimum[3], const float maximum[3])
{
    if (region.receiverCount < kMaxReceivers)
    {
        Box& box = *new (Receivers(region) + region.receiverCount++) Box;
        for (int k = 0; k < 3; ++k)
        {
            box.center[k] = 0.5f * (minimum[k] + maximum[k]);
            box.extent[k] = 0.5f * std::fabs(maximum[k] - minimum[k]);
        }
        return;
    }
    // Out of room: the last box grows to hold this one too.
    Box& last = Receivers(region)[kMaxReceivers - 1];
    // The union also covers the gap between the boxes, which can let extra casters through.
    // Joining 0..1 with 10..11 gives 0..11: centre 5.5, extent 5.5.
    for (int k = 0; k < 3; ++k)
    {
        const float low = std::fmin(last.center[k] - last.extent[k], std::fmin(minimum[k], maximum[k]));
        const float high = std::fmax(last.center[k] + last.extent[k], std::fmax(minimum[k], maximum[k]));
        last.center[k] = 0.5f * (low + high);
        last.extent[k] = 0.5f * (high - low);
    }
}

// Whether the box swept from where it is along `direction` (t >= 0) meets
// the receiver: the ray from the box's centre meets the receiver grown by
// the box's extents.
bool SweptBoxMeets(const Box& receiver, const float center[3], const float extent[3], const float direction[3])
{
    // The range of t during which the box overlaps the receiver on all axes so far. Starting at 0
    // leaves out what lies behind the box; infinity gives the sweep no end. Falling from y = 5
    // with extent 0.5 onto a floor at -1..0, the box overlaps for t = 4.5..6.5; from y = -4 the
    // range would be -4.5..-2.5, so it misses.
    float nearest = 0.0f, farthest = INFINITY;
    for (int k = 0; k < 3; ++k)
    {
        const float low = receiver.center[k] - receiver.extent[k] - extent[k];
        const float high = receiver.center[k] + receiver.extent[k] + extent[k];
        // With almost no movement on this axis the division could give infinity or NaN, so the box
        // must already overlap here.
        if (std::fabs(direction[k]) < 1e-12f)
        {
            if (center[k] < low || center[k] > high)
                return false;
            continue;
        }
        float a = (low - center[k]) / direction[k], b = (high - center[k]) / direction[k];
        if (a > b)
            std::swap(a, b);
        nearest = std::fmax(nearest, a);
        farthest = std::fmin(farthest, b);
        if (nearest > farthest)
            return false;
    }
    return true;
}
} // namespace

// Bit c of the result stands for cell c, so cell indices, those in the gates included, must stay
// below 64.
uint64_t ReachCells(const Tome& tome, const uint32_t* gateStates, const Camera& camera)
{
    int start = -1;
    for (size_t c = 0; c < tome.cells.size() && start == -1; ++c)
        if (Contains(tome.cells[c], camera.position))
            start = static_cast<int>(c);
    if (start == -1)
        return AllCells(tome.cells.size());
    uint64_t reached = 1ull << start;
    // A flood fill: gates in view and open pass reachability either way
    // until nothing changes (at most one pass per cell).
    for (bool grew = true; grew;)
    {
        grew = false;
        for (size_t g = 0; g < tome.gates.size(); ++g)
        {
            const Gate& gate = tome.gates[g];
            const uint64_t a = 1ull << gate.cells[0], b = 1ull << gate.cells[1];
            // A gate matters only while exactly one of its sides is reached. Testing this first
            // skips the plane test for the others and lets the loop end, since each gate that
            // passes adds a new cell.
            const bool towardB = (reached & a) != 0 && (reached & b) == 0;
            const bool towardA = (reached & b) != 0 && (reached & a) == 0;
            if ((!towardA && !towardB) || !GateOpen(gateStates, g) ||
                !BoxMeetsPlanes(camera.planes, camera.planeCount, gate.bounds))
                continue;
            reached |= a | b;
            grew = true;
        }
    }
    return reached;
}

// `job` must be in [0, jobCount), and the camera's planeCount at most kMaxPlanes, the room in the
// buffer.
int Query(const Tome& tome, const uint32_t* gateStates, const Camera& camera, int job, int jobCount,
          Visibility& visibility)
{
    // Cleared before the failure return, so a failed query leaves empty lists rather than the last
    // results; the buffer keeps its earlier view.
    visibility.objectCount = 0;
    visibility.cellCount = 0;
    visibility.tome = &tome;
    if ((tome.flags & kTomeFailQueries) != 0)
        return kStatusQueryFailed;
    OcclusionBuffer& buffer = visibility.buffer;
    buffer.planeCount = camera.planeCount;
    for (int b = 0; b < camera.planeCount / 4; ++b)
        buffer.planes[b] = camera.planes[b];
    // Every job computes the full reach, not a share of it, so each job's buffer can serve the box
    // tests by itself.
    buffer.reachedCells = ReachCells(tome, gateStates, camera);
    for (size_t c = 0; c < tome.cells.size(); ++c)
        if ((buffer.reachedCells & (1ull << c)) != 0)
            visibility.cells[visibility.cellCount++] = static_cast<int32_t>(c);
    const int64_t n = static_cast<int64_t>(tome.objects.size());
    // One job's end is the next one's start, so slices neither overlap nor leave gaps: 10 objects
    // over 3 jobs give 0..3, 3..6 and 6..10, ends excluded. The products are 64-bit so they don't
    // overflow an int.
    const int64_t first = n * job / jobCount, end = n * (job + 1) / jobCount;
    for (int64_t i = first; i < end; ++i)
    {
        const Object& object = tome.objects[static_cast<size_t>(i)];
        if ((object.cellMask == 0 || (object.cellMask & buffer.reachedCells) != 0) &&
            BoxMeetsPlanes(buffer.planes, buffer.planeCount, object.bounds))
            visibility.objects[visibility.objectCount++] = static_cast<int32_t>(i);
    }
    return kStatusOk;
}

// Appends in `other`'s order, so the merged list ascends only if slices are merged in job order.
// `into.objects` needs room for the combined list.
void Merge(Visibility& into, const Visibility& other, uint64_t* seen)
{
    for (int32_t k = 0; k < other.objectCount; ++k)
    {
        const int32_t i = other.objects[k];
        uint64_t& word = seen[i / 64];
        const uint64_t bit = 1ull << (i % 64);
        if ((word & bit) != 0)
            continue;
        word |= bit;
        into.objects[into.objectCount++] = i;
    }
    // Taken before the OR below; with the masks joined first, every cell of `other` would look
    // present and none would be appended.
    const uint64_t cellsBefore = into.buffer.reachedCells;
    for (int32_t k = 0; k < other.cellCount; ++k)
        if ((cellsBefore & (1ull << other.cells[k])) == 0)
            into.cells[into.cellCount++] = other.cells[k];
    into.buffer.reachedCells |= other.buffer.reachedCells;
}

bool TestBox(const OcclusionBuffer& buffer, const float center[3], const float extent[3])
{
    return BoxMeetsPlanes(buffer.planes, buffer.planeCount, center, extent);
}

// Tests the cube around the sphere, which may pass where the sphere alone would not: for a normal
// of (0.6, 0.8, 0) the reach is 1.4 radii.
bool TestSphere(const OcclusionBuffer& buffer, const float center[3], float radius)
{
    const float extent[3] = {radius, radius, radius};
    return BoxMeetsPlanes(buffer.planes, buffer.planeCount, center, extent);
}
bool TouchesReachedCells(const Tome& tome, const OcclusionBuffer& buffer, const float center[3],
                         const float extent[3])
{
    bool inAnyCell = false;
    for (size_t c = 0; c < tome.cells.size(); ++c)
    {
        if (!BoxesMeet(tome.cells[c], center, extent))
            continue;
        if ((buffer.reachedCells & (1ull << c)) != 0)
            return true;
        // No early answer here: a later cell that the box also touches may be a reached one.
        inAnyCell = true;
    }
    return !inAnyCell;
}

void BuildCasterRegion(void* memory, const Visibility& camera, const PlaneBlock* planes, int planeCount,
                       const float* direction, const float* receiverBoxes, int receiverCount)
{
    static_assert(sizeof(CasterRegion) + sizeof(Box) <= kCasterRegionBytes, "the region holds a receiver");
    // Constructing in place resets the counts, so one buffer can be rebuilt for light after light.
    // The memory must be aligned for CasterRegion.
    CasterRegion& region = *new (memory) CasterRegion;
    region.tome = camera.tome;
    // Planes past the limit are dropped, which can only accept more casters.
    region.planeCount = planeCount < 0 ? 0 : (planeCount > kMaxPlanes ? kMaxPlanes : planeCount);
    for (int b = 0; b < region.planeCount / 4; ++b)
        region.planes[b] = planes[b];
    region.directional = direction != nullptr;
    if (direction != nullptr)
        for (int k = 0; k < 3; ++k)
            region.direction[k] = direction[k];
    if (camera.tome != nullptr)
        for (int32_t k = 0; k < camera.objectCount; ++k)
        {
            // The indices are looked up in camera.tome, so the Visibility must still point at the
            // tome that filled it.
            const Box& box = camera.tome->objects[static_cast<size_t>(camera.objects[k])].bounds;
            const float minimum[3] = {box.center[0] - box.extent[0], box.center[1] - box.extent[1],
                                      box.center[2] - box.extent[2]};
            const float maximum[3] = {box.center[0] + box.extent[0], box.center[1] + box.extent[1],
                                      box.center[2] + box.extent[2]};
            AddReceiver(region, minimum, maximum);
        }
    for (int k = 0; k < receiverCount; ++k)
        AddReceiver(region, receiverBoxes + 6 * k, receiverBoxes + 6 * k + 3);
}

// A directional region with no receivers accepts nothing; without a direction the receivers are
// ignored.
bool CasterRegionAccepts(const void* memory, const float center[3], const float extent[3])
{
    const CasterRegion& region = *static_cast<const CasterRegion*>(memory);
    if (!BoxMeetsPlanes(region.planes, region.planeCount, center, extent))
        return false;
    if (!region.directional)
        return true;
    const Box* receivers = Receivers(region);
    for (int r = 0; r < region.receiverCount; ++r)
        if (SweptBoxMeets(receivers[r], center, extent, region.direction))
            return true;
    return false;
}

int CullStaticCasters(const void* memory, int first, int count, int32_t* out)
{
    const CasterRegion& region = *static_cast<const CasterRegion*>(memory);
    if (region.tome == nullptr)
        return 0;
    const int objects = static_cast<int>(region.tome->objects.size());
    int written = 0;
    // A negative `first` is clamped but the end is not moved: first = -2 and count = 5 test
    // objects 0, 1 and 2.
    for (int i = first < 0 ? 0 : first; i < first + count && i < objects; ++i)
    {
        const Box& box = region.tome->objects[static_cast<size_t>(i)].bounds;
        if (CasterRegionAccepts(memory, box.center, box.extent))
            out[written++] = i;
    }
    return written;
}
} // namespace kocc
