#pragma once
// Scene queries: what a raycast or an overlap looks for and what it finds.
// A query's filter callback may sort each candidate shape before the exact
// test (pre-filter) and each hit after it (post-filter) into none (dropped),
// touch (reported, does not stop the ray) or block (the ray ends there).
// Without a callback every hit blocks.
// Threading: the callbacks run inside the query, on the calling thread.
#include <cstdint>

#include "Kits/Physics3D/Physics3DTypes.h"

namespace physics3d
{
class RigidActor;
class Shape;

enum QueryFlag : uint16_t
{
    kQueryStatic = 1,
    kQueryDynamic = 2,
    kQueryPrefilter = 4,
    kQueryPostfilter = 8,
};

enum QueryHitType : int32_t
{
    kQueryHitNone = 0,
    kQueryHitTouch = 1,
    kQueryHitBlock = 2,
};

struct QueryFilterData
{
    FilterData data;
    uint16_t flags = kQueryStatic | kQueryDynamic;
};

struct RaycastHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    uint32_t faceIndex = 0;  // triangle of a mesh; 0 for primitives
    Vec3 position;           // world
    Vec3 normal;             // world, unit
    float distance = 0.0f;   // metres along the ray
    float u = 0.0f, v = 0.0f;
};

class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() = default;
    virtual int32_t preFilter(const FilterData& queryData, const Shape& shape, const RigidActor& actor) = 0;
    virtual int32_t postFilter(const FilterData& queryData, const RaycastHit& hit) = 0;
};

// Where a raycast puts its results: the closest blocking hit, and the
// touching hits nearer than it (closest first) in the touch buffer. When
// the buffer is full and another touch comes, processTouches receives the
// full buffer: answering true empties it and the query goes on, false (the
// plain buffer's answer) keeps the buffer and drops the further touches.
// The touches of the last, partial batch stay in the buffer; then
// finalizeQuery is called.
struct RaycastBuffer
{
    virtual ~RaycastBuffer() = default;
    virtual bool processTouches(const RaycastHit* buffer, uint32_t count) { return false; }
    virtual void finalizeQuery() {}

    RaycastHit* touches = nullptr;
    uint32_t maxTouches = 0;
    uint32_t nbTouches = 0;
    bool hasBlock = false;
    RaycastHit block;
};
} // namespace physics3d
