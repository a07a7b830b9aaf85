#pragma once
// Batched raycasts: rays queued one by one and run together into a block of
// result records the caller owns, each candidate shape sorted by the
// caller's pre-filter shader (its query filter data against the ray's).
// Every ray keeps only its closest blocking hit.
// Ownership: the result block is the caller's and must hold maxRaycasts
// records while the query lives; the query is released with release().
// Threading: main thread, not during a simulate/fetchResults window.
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/SceneQuery.h"

namespace physics3d
{
class Scene;

// Answers a QueryHitType for a candidate shape.
using BatchQueryPreFilterShader = int32_t (*)(const FilterData& queryData, const FilterData& objectData,
                                              const void* constantBlock, uint32_t constantBlockSize);

struct RaycastQueryResult
{
    bool hasBlock = false;
    RaycastHit block;
    void* userData = nullptr;  // as the ray was queued with
};

struct BatchQueryDesc
{
    RaycastQueryResult* raycastResults = nullptr;  // maxRaycasts records, in queue order
    BatchQueryPreFilterShader preFilterShader = nullptr;  // null: every shape blocks
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    uint32_t maxRaycasts = 0;
    bool isValid() const { return raycastResults && maxRaycasts > 0; }
};

class BatchQuery : public KitObject
{
public:
    const BatchQueryDesc& getDesc() const { return m_Desc; }
    // Queues a ray; past maxRaycasts queued rays it is refused (reported).
    void raycast(const Vec3& origin, const Vec3& unitDirection, float distance, const FilterData& filterData,
                 void* userData = nullptr);
    uint32_t getNbQueued() const { return uint32_t(m_Rays.size()); }
    // Runs the queued rays into the result block in queue order and empties
    // the queue; answers how many ran.
    uint32_t execute();
    void release();

private:
    friend class Scene;
    BatchQuery(const Scene& scene, const BatchQueryDesc& desc) : m_Scene(scene), m_Desc(desc) {}
    ~BatchQuery() = default;

    struct Ray
    {
        Vec3 origin, direction;
        float distance;
        FilterData filterData;
        void* userData;
    };
    const Scene& m_Scene;
    BatchQueryDesc m_Desc;
    std::vector<Ray> m_Rays;
};
} // namespace physics3d
