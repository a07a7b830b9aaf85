/*
 * Queues rays against a scene and runs them in one pass, one caller-owned record per ray. The
 * scene creates the query from a checked description, and raycast fills the queue. Then execute
 * drains it through Scene::raycast with a filter built on the caller's shader, and release ends
 * the query.
 */
#include "Kits/Physics3D/BatchQuery.h"

#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace
{
// Sorts candidate shapes with the batch's pre-filter shader.
class ShaderFilter : public QueryFilterCallback
{
public:
    explicit ShaderFilter(const BatchQueryDesc& desc) : m_Desc(desc) {}

    int32_t preFilter(const FilterData& queryData, const Shape& shape, const RigidActor&) override
    {
        if (!m_Desc.preFilterShader)
            return kQueryHitBlock;
        return m_Desc.preFilterShader(queryData, shape.getQueryFilterData(), m_Desc.filterShaderData,
                                      m_Desc.filterShaderDataSize);
    }
    int32_t postFilter(const FilterData&, const RaycastHit&) override { return kQueryHitBlock; }

private:
    const BatchQueryDesc& m_Desc;
};
} // namespace

BatchQuery* Scene::createBatchQuery(const BatchQueryDesc& desc) const
{
    // Past this check the result block is non-null and maxRaycasts at least 1, which raycast and
    // execute rely on without testing again.
    if (!desc.isValid())
    {
        PHYSICS3D_INVALID_PARAMETER("Scene::createBatchQuery: invalid description");
        return nullptr;
    }
    return new BatchQuery(*this, desc);
}

void BatchQuery::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, const FilterData& filterData,
                         void* userData)
{
    // This bound keeps execute inside the result block: with maxRaycasts 2, a third ray is refused
    // until execute empties the queue.
    if (m_Rays.size() >= m_Desc.maxRaycasts)
        return PHYSICS3D_INVALID_OPERATION("BatchQuery::raycast: the result block is full");
    m_Rays.push_back({origin, unitDirection, distance, filterData, userData});
}

uint32_t BatchQuery::execute()
{
    ShaderFilter filter(m_Desc);
    const uint32_t count = uint32_t(m_Rays.size());
    for (uint32_t i = 0; i < count; ++i)
    {
        const Ray& ray = m_Rays[i];
        QueryFilterData filterData;
        filterData.data = ray.filterData;
        filterData.flags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
        RaycastBuffer hits;
        m_Scene.raycast(ray.origin, ray.direction, ray.distance, hits, filterData, &filter);
        // Record i belongs to the i-th queued ray; a miss overwrites hasBlock too, so no hit from
        // an earlier batch lingers.
        RaycastQueryResult& result = m_Desc.raycastResults[i];
        result.hasBlock = hits.hasBlock;
        result.block = hits.block;
        result.userData = ray.userData;
    }
    m_Rays.clear();
    return count;
}

void BatchQuery::release()
{
    delete this;
}
} // namespace physics3d
