#pragma once
// The query filter of the physics manager's raycasts and overlaps: a shape
// counts (as `hitType`: block for closest-hit queries, touch for all-hits
// ones) when its layer (word0 AND 31) is in the layer mask, it is not a
// trigger (unless triggers are hit), its collider does not ignore the
// query's, and its actor is not the ignored one; a hit at distance 0 or
// less (a ray starting inside the shape) does not count.
// Threading: runs inside the query, on its thread.
#include <cstdint>

#include "Kits/Physics3D/SceneQuery.h"

class CastFilter : public physics3d::QueryFilterCallback
{
public:
    CastFilter(int32_t hitType, int layerMask, bool hitTriggers, const physics3d::RigidActor* ignored = nullptr)
        : m_HitType(hitType), m_IgnoredActor(ignored), m_LayerMask(layerMask), m_HitTriggers(hitTriggers)
    {
    }
    int32_t preFilter(const physics3d::FilterData& queryData, const physics3d::Shape& shape,
                      const physics3d::RigidActor& actor) override;
    int32_t postFilter(const physics3d::FilterData& queryData, const physics3d::RaycastHit& hit) override;

private:
    int32_t m_HitType;
    const physics3d::RigidActor* m_IgnoredActor;
    int m_LayerMask;
    bool m_HitTriggers;
};
