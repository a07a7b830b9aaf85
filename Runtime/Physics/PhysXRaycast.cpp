/*
 * Answers the engine's ray queries from the physics scene. Single rays and all-hits queries go
 * straight to the physics manager. BatchIntersect instead makes one overlap query around all
 * segments, keeps the shapes found with their world boxes as candidates, and then tests each
 * segment against those boxes and, where they overlap, against the exact geometry. The candidates
 * point at live shapes and are used only within that one call. Creating the module also registers
 * it, and destroying it takes the registration back first.
 */
#include "Runtime/Physics/PhysXRaycast.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Kits/Physics3D/GeometryQuery.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Physics/CastFilter.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
std::unique_ptr<PhysXRaycast> gRaycast;

constexpr float kBoundsWidening = 1e-5f;
constexpr float kShortestSegment = 1e-6f;

Vector3f Widened(const Vector3f& extent)
{
    // Flat shapes and axis-aligned segments have boxes with no thickness on some axis; the
    // widening keeps rounding from losing an overlap there.
    return extent + Vector3f(kBoundsWidening, kBoundsWidening, kBoundsWidening);
}

// A shape's world box, a little wider than the shape.
AABB ShapeWorldBounds(const physics3d::Shape& shape)
{
    // The shape's local pose is relative to its actor, so the two are combined into a world pose
    // first.
    const physics3d::Pose pose = ComposePoses(shape.getActor()->getGlobalPose(), shape.getLocalPose());
    physics3d::Vec3 min, max;
    physics3d::GetGeometryWorldBounds(shape.getGeometry(), pose, 1.0f, min, max);
    // Turns corners into centre and half size: min 1 and max 5 on an axis give centre 3 and extent
    // 2, plus the widening.
    return AABB((FromKit(min) + FromKit(max)) * 0.5f, Widened((FromKit(max) - FromKit(min)) * 0.5f));
}

struct Candidate
{
    const physics3d::Shape* shape;
    AABB bounds;
};

// Every shape the layer mask and the trigger rule let through inside the box.
std::vector<Candidate> OverlapBoundsShapes(const physics3d::Scene& scene, const MinMaxAABB& bounds, uint32_t mask,
                                           bool staticOnly, bool hitTriggers)
{
    std::vector<Candidate> candidates;
    const AABB box = bounds.ToAABB();
    physics3d::Pose pose;
    pose.p = ToKit(box.m_Center);
    // The prefilter flag set below is what makes the overlap consult this filter, and with it the
    // layer mask and trigger rule.
    CastFilter filter(physics3d::kQueryHitTouch, int(mask), hitTriggers);
    physics3d::QueryFilterData filterData;
    filterData.flags = staticOnly ? physics3d::kQueryStatic | physics3d::kQueryPrefilter
                                  : physics3d::kQueryStatic | physics3d::kQueryDynamic | physics3d::kQueryPrefilter;
    std::vector<physics3d::Shape*> shapes;
    scene.overlapBox(ToKit(Widened(box.m_Extent)), pose, shapes, filterData, &filter);
    candidates.reserve(shapes.size());
    // World boxes are computed once here and reused for each segment in the batch.
    for (const physics3d::Shape* shape : shapes)
        candidates.push_back({shape, ShapeWorldBounds(*shape)});
    return candidates;
}

// The nearest hit of the segment on a candidate (triggers and hits at its
// start left out); false when it meets none.
bool IntersectSegmentWithShapes(const RaySegment& segment, const std::vector<Candidate>& candidates,
                                RaySegmentHit& out)
{
    const Vector3f delta = segment.to - segment.from;
    const float length = Magnitude(delta);
    // Needs a non-zero length; BatchIntersect has already skipped segments of 1e-6 or shorter.
    const Vector3f direction = delta / length;
    const Vector3f half = delta * 0.5f;
    // Absolute values are needed because a segment may run backwards: from x = 4 to x = 0 gives a
    // half of -2 but an extent of 2.
    const AABB segmentBox(segment.from + half, Widened(Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z))));
    // Starts at infinity so the first accepted hit always wins, and still being infinite at the
    // end means no hit.
    float nearest = INFINITY;
    for (const Candidate& candidate : candidates)
    {
        const auto* collider = static_cast<const Collider*>(candidate.shape->userData);
        // The cheap box test comes before the exact cast, so shapes far from this segment cost
        // little.
        if (!collider || collider->GetIsTrigger() || !IntersectAABBAABBInclusive(segmentBox, candidate.bounds))
            continue;
        const physics3d::Pose pose = ComposePoses(candidate.shape->getActor()->getGlobalPose(), candidate.shape->getLocalPose());
        physics3d::RaycastHit hit;
        // A distance of zero means the segment starts on or in the shape, and that shape is passed
        // over in favour of ones further along.
        if (!physics3d::RaycastGeometry(candidate.shape->getGeometry(), pose, ToKit(segment.from), ToKit(direction), length, hit) ||
            hit.distance <= 0.0f)
            continue;
        // Squared distances order hits the same way without a square root. On a tie the earlier
        // candidate stays.
        const float squared = SqrMagnitude(FromKit(hit.position) - segment.from);
        if (squared >= nearest)
            continue;
        nearest = squared;
        const Rigidbody* body = collider->GetAttachedRigidbody();
        out.point = FromKit(hit.position);
        out.normal = FromKit(hit.normal);
        out.colliderInstanceID = collider->GetInstanceID();
        // Without a Rigidbody the collider's own ID stands in, so the field is filled for every
        // hit.
        out.rigidbodyOrColliderInstanceID = body ? body->GetInstanceID() : collider->GetInstanceID();
    }
    return nearest != INFINITY;
}
} // namespace

void CreatePhysXRaycast()
{
    gRaycast = std::make_unique<PhysXRaycast>();
    SetIRaycast(gRaycast.get());
}

void DestroyPhysXRaycast()
{
    // Another module may have been registered since, and that one is left alone. Unregistering
    // comes before the reset so that the interface never points at a destroyed object.
    if (GetIRaycast() == gRaycast.get())
        SetIRaycast(nullptr);
    gRaycast.reset();
}

size_t PhysXRaycast::BatchIntersect(const dynamic_array<RaySegment>& segments, dynamic_array<RaySegmentHit>& hits,
                                    uint32_t mask, bool staticOnly, int queryTriggerInteraction) const
{
    physics3d::Scene* scene = GetPhysicsScene();
    if (!scene || segments.empty())
        return 0;
    const MinMaxAABB bounds = ComputeSegmentBounds(segments);
    // One infinite or NaN coordinate that reaches the bounds makes the shared box unusable, so the
    // whole batch gives no hits.
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(bounds.m_Min[axis]) || !std::isfinite(bounds.m_Max[axis]))
            return 0;
    // Without a manager there is no project setting to consult, so triggers are included unless
    // the value is 1.
    const bool hitTriggers = PhysicsManager::Exists() ? GetPhysicsManager().QueriesHitTriggers(queryTriggerInteraction)
                                                      : queryTriggerInteraction != 1;
    const std::vector<Candidate> candidates = OverlapBoundsShapes(*scene, bounds, mask, staticOnly, hitTriggers);
    // A plain array of boxes, in candidate order, because SegmentOverlapsAnyBox takes a pointer
    // and a count.
    std::vector<AABB> boxes;
    boxes.reserve(candidates.size());
    for (const Candidate& candidate : candidates)
        boxes.push_back(candidate.bounds);
    size_t written = 0;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const RaySegment& segment = segments[i];
        // Rejects segments that touch no candidate box before any per-shape work is done.
        if (!SegmentOverlapsAnyBox(segment, boxes.data(), unsigned(boxes.size())) ||
            Magnitude(segment.to - segment.from) <= kShortestSegment)
            continue;
        RaySegmentHit hit;
        // Misses add no entry, so the index ties a hit to its segment: if only the second of three
        // segments hits, the single entry has index 1.
        hit.index = int(i);
        if (!IntersectSegmentWithShapes(segment, candidates, hit))
            continue;
        // Hits are appended after whatever the caller's array already holds, so the return value
        // counts only the new ones.
        hits.push_back(hit);
        ++written;
    }
    return written;
}

bool PhysXRaycast::Raycast(const Ray& ray, uint32_t mask, int queryTriggerInteraction, RaycastHit& hit, float distance)
{
    return PhysicsManager::Exists() &&
           GetPhysicsManager().RaycastClosest(ray.origin, ray.direction, distance, int(mask), queryTriggerInteraction, hit);
}

void PhysXRaycast::RaycastAll(const Ray& ray, uint32_t mask, int queryTriggerInteraction, dynamic_array<RaycastHit>& hits,
                              float distance)
{
    if (!PhysicsManager::Exists())
        return;
    const std::vector<RaycastHit>& found =
        GetPhysicsManager().RaycastAll(ray.origin, ray.direction, distance, int(mask), queryTriggerInteraction);
    // Room is reserved for old and new entries together, since existing hits are kept.
    hits.reserve(hits.size() + found.size());
    for (const RaycastHit& hit : found)
        hits.push_back(hit);
}

Kyvex::GameObject* PhysXRaycast::GetHitObjectGameObject(const RaycastHit& hit) const
{
    if (!hit.collider)
        return nullptr;
    // A body can carry colliders on several game objects, so the body's object is preferred to the
    // collider's own.
    if (Rigidbody* body = hit.collider->GetAttachedRigidbody())
        return body->GetGameObject();
    return hit.collider->GetGameObject();
}
