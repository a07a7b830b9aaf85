#pragma once
// Queries over a loaded tome: what one camera sees of its static objects,
// and box and sphere tests against the view those queries record.
//
// A camera's view is its culling planes (up to kMaxPlanes, packed four to a
// block: normals and distances, a point p is in front when n . p + d >= 0)
// and its position. The cell holding the position is reached first (the
// first such cell in tome order); a gate that is open and whose box meets
// the planes carries reachability from either of its cells to the other. A
// camera outside every cell reaches all cells. A static object is visible
// when its box meets the planes and it lies in a reached cell (or in none).
//
// Threading: a Visibility belongs to one query at a time; Query, TestBox and
// TestSphere read the tome and gate states only.
#include <cstdint>

#include "Kits/Occlusion/Tome.h"

namespace kocc
{
constexpr int kMaxPlanes = 12;

struct alignas(16) PlaneBlock
{
    float x[4];
    float y[4];
    float z[4];
    float d[4];
};

// The view a query recorded: what box and sphere tests are made against.
struct OcclusionBuffer
{
    PlaneBlock planes[kMaxPlanes / 4];
    int planeCount = 0;      // a multiple of 4 (lanes past the last plane repeat it)
    uint64_t reachedCells = 0;
};

// One query's result: the visible objects' indices, ascending within one
// query, and the reached cells.
struct Visibility
{
    const Tome* tome = nullptr; // the tome last queried
    int32_t* objects = nullptr; // room for the tome's object count
    int32_t objectCount = 0;
    bool ownsObjects = false;
    int32_t cells[kMaxCells] = {};
    int32_t cellCount = 0;
    OcclusionBuffer buffer;
};

struct Camera
{
    const PlaneBlock* planes = nullptr;
    int planeCount = 0; // a multiple of 4
    float position[3] = {0, 0, 0};
};

// Gate states: bit g of word g / 32 set = gate g open; null = all open.
uint64_t ReachCells(const Tome& tome, const uint32_t* gateStates, const Camera& camera);

// Job `job` of `jobCount`: objects [job N / jobCount, (job + 1) N / jobCount)
// into `visibility` (its list restarts at 0). Answers kStatusOk, or
// kStatusQueryFailed for a tome flagged to fail.
int Query(const Tome& tome, const uint32_t* gateStates, const Camera& camera, int job, int jobCount,
          Visibility& visibility);

// Appends `other`'s objects and cells to `into`, skipping those already in
// it (`seen`: one bit per object, already set for into's); ORs the reached cells.
void Merge(Visibility& into, const Visibility& other, uint64_t* seen);

bool TestBox(const OcclusionBuffer& buffer, const float center[3], const float extent[3]);
bool TestSphere(const OcclusionBuffer& buffer, const float center[3], float radius);

// Whether what a box holds (a light's reach) can meet what the view sees
// through the cells: the box touches a cell the view reached, or no cell
// at all (outside the cell structure only the planes decide).
bool TouchesReachedCells(const Tome& tome, const OcclusionBuffer& buffer, const float center[3],
                         const float extent[3]);

// Shadow casters for one light. The region is built once per light into a
// work buffer of kCasterRegionBytes: the light's caster planes, its
// direction (a directional light's; none for others) and the boxes that
// receive shadows in view (the view's static objects and the receiver
// boxes given). A caster box is accepted when it meets the planes and, for
// a directional light, the box swept along the light's direction meets a
// receiver. Receivers past the buffer's room are merged into its last box,
// so that the test never drops a caster it should keep.
constexpr size_t kCasterRegionBytes = 40960;

// receiverBoxes: `receiverCount` pairs of points, minimum then maximum.
// direction: null for lights without one.
void BuildCasterRegion(void* region, const Visibility& camera, const PlaneBlock* planes, int planeCount,
                       const float* direction, const float* receiverBoxes, int receiverCount);
bool CasterRegionAccepts(const void* region, const float center[3], const float extent[3]);
// The tome's objects [first, first + count) that the region accepts, their
// indices into `out` in order; answers how many were written.
int CullStaticCasters(const void* region, int first, int count, int32_t* out);
} // namespace kocc
