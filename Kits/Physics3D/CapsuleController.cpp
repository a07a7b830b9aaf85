/*
 * Moves an upright capsule by casting it against nearby shapes and sliding along what it meets. A
 * move collects its candidates once into a MoveState, pushes the capsule out of overlaps, then
 * runs the passes, which change only that working state. A pass goes through moveStraight, which
 * sweeps, advances the position and records the first hit on each candidate. If stepping up ends
 * somewhere not allowed, the state is rolled back and the passes run again without it. The
 * controller's position, flags and actor are written last, and the hit reports follow.
 */
#include "Kits/Physics3D/CapsuleController.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "BulletCollision/CollisionDispatch/btCollisionWorld.h"
#include "BulletCollision/CollisionShapes/btCapsuleShape.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/ClothMath.h"
#include "Kits/Physics3D/ControllerManager.h"
#include "Kits/Physics3D/GeometryQuery.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace controller
{
constexpr int kMaxSlideIterations = 10;
constexpr int kMaxRecoveryIterations = 4;
constexpr float kBackOff = 1e-4f;        // metres kept free along a sweep before what it hit
constexpr float kStepTolerance = 1e-3f;  // metres an obstacle may stand above the step offset
constexpr float kTangentCosine = 1e-3f;  // hits whose normal is this close to the motion's plane do not stop it

using namespace clothmath;
Vec3 ToFloat(const ExtendedVec3& v) { return {float(v.x), float(v.y), float(v.z)}; }

bool IsFiniteExtended(const ExtendedVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsPositive(float value)
{
    return IsFinite(value) && value > 0.0f;
}

// Closest sweep hit that opposes the motion: surfaces the capsule moves
// along or away from do not stop it.
struct OpposingHit : btCollisionWorld::ClosestConvexResultCallback
{
    OpposingHit(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        const btVector3 motion = (m_convexToWorld - m_convexFromWorld).normalized();
        // Returning the current closest fraction leaves the search as it was. Walking along x over
        // a floor with normal (0,1,0) gives a dot product of 0, so the floor is ignored; a wall
        // with normal (-1,0,0) gives -1 and goes on to the base class.
        if (normal.dot(motion) > -kTangentCosine)
            return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, true);
    }
};

// The deepest contact of the probe (object A) with one object, as the push that frees it.
struct DeepestContact : btCollisionWorld::ContactResultCallback
{
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        const float distance = point.getDistance();
        // Distances are negative in overlap and depth starts at 0, so points that merely touch or
        // lie apart are passed over and the most negative one wins. With the probe first, a
        // distance of -0.02 and a normal of (0,1,0) give a push of 0.02 upward.
        if (distance < depth)
        {
            depth = distance;
            // The normal on B points from B to A; flipped when A came second.
            push = point.m_normalWorldOnB * (wrap0->getCollisionObject() == probe ? -distance : distance);
        }
        return 0;
    }

    // Must be set before the test, as the sign of the push depends on it.
    const btCollisionObject* probe = nullptr;
    float depth = 0.0f;
    btVector3 push{0, 0, 0};
};
} // namespace controller

// A description left at its defaults fails, since radius and height start at 0 and material at
// null. The unsupported options must hold exactly their one accepted value.
bool CapsuleControllerDesc::isValid() const
{
    using controller::IsPositive;
    return IsFinite(Vec3{float(position.x), float(position.y), float(position.z)}) && upDirection.x == 0.0f &&
           upDirection.y == 1.0f && upDirection.z == 0.0f && IsFinite(slopeLimit) && slopeLimit >= 0.0f &&
           slopeLimit <= 1.0f && invisibleWallHeight == 0.0f && maxJumpHeight == 0.0f && IsPositive(contactOffset) &&
           IsFinite(stepOffset) && stepOffset >= 0.0f && IsPositive(density) && IsPositive(scaleCoeff) &&
           scaleCoeff <= 1.0f && IsFinite(volumeGrowth) && volumeGrowth >= 1.0f && nonWalkableMode == 0 && material &&
           IsPositive(radius) && IsPositive(height) && climbingMode == 1;
}

// One thing a move may collide with, placed for the whole move.
struct CapsuleController::Candidate
{
    // Either this or other is set, not both; report and SurfaceNormal use that to tell the two
    // kinds apart.
    Shape* shape = nullptr;                      // null for a controller
    CapsuleController* other = nullptr;          // another controller
    // Owned here because the collision object keeps a plain pointer to it.
    std::unique_ptr<btCapsuleShape> otherShape;  // that controller's capsule
    btCollisionObject object;                    // the shape at its world pose
};

struct CapsuleController::SweepHit
{
    // Points into the move's candidate list, so a hit is valid only while that MoveState lives.
    // Null stands for no hit.
    const Candidate* candidate = nullptr;
    float distance = 0.0f;
    Vec3 point;
    Vec3 normal;
};

struct CapsuleController::PendingHit
{
    SweepHit hit;
    // Unit direction of the motion that made the touch, which after a slide differs from the
    // displacement asked for.
    Vec3 dir;
    float length;
};

struct CapsuleController::MoveState
{
    const ControllerFilters& filters;
    FilterData filterData;
    // Held by pointer so that a candidate's address stays the same as the list grows; hits refer
    // to candidates by address.
    std::vector<std::unique_ptr<Candidate>> candidates;
    std::vector<PendingHit> hits;  // the first hit of each candidate, in order
    // Working copy in single precision; the controller's own position is left alone until the move
    // is done.
    Vec3 position;
    uint32_t flags = 0;
};

CapsuleController::CapsuleController(ControllerManager& manager, const CapsuleControllerDesc& desc, RigidDynamic& actor)
    : userData(desc.userData),
      m_Manager(manager),
      m_Actor(&actor),
      m_Position(desc.position),
      m_Report(desc.reportCallback),
      m_Radius(desc.radius),
      m_Height(desc.height),
      m_ContactOffset(desc.contactOffset),
      m_StepOffset(desc.stepOffset),
      m_SlopeLimit(desc.slopeLimit),
      m_ScaleCoeff(desc.scaleCoeff),
      m_VolumeGrowth(desc.volumeGrowth)
{
    // The actor must already have its capsule shape, because later size changes go through this
    // pointer.
    actor.getShapes(&m_Shape, 1);
}

void CapsuleController::release()
{
    // The manager is told while the controller and its actor still exist. The delete comes last,
    // and no member may be touched after it.
    m_Manager.controllerReleased(*this);
    m_Actor->release();
    delete this;
}

bool CapsuleController::setPosition(const ExtendedVec3& position)
{
    if (!controller::IsFiniteExtended(position))
    {
        PHYSICS3D_INVALID_PARAMETER("CapsuleController::setPosition: not finite");
        return false;
    }
    // Nothing is tested at the new place. If it overlaps something, the recovery at the start of a
    // later move pushes the capsule out.
    m_Position = position;
    placeActor();
    return true;
}

bool CapsuleController::setRadius(float radius)
{
    return setSize(m_Radius, radius, "CapsuleController::setRadius: not positive");
}

bool CapsuleController::setHeight(float height)
{
    return setSize(m_Height, height, "CapsuleController::setHeight: not positive");
}

// The size argument refers to the radius or height member itself and is written only once the
// value has passed. The centre stays put, so raising the height from 1 to 1.4 lowers the foot by
// 0.2.
bool CapsuleController::setSize(float& size, float value, const char* refusal)
{
    if (!controller::IsPositive(value))
    {
        PHYSICS3D_INVALID_PARAMETER(refusal);
        return false;
    }
    size = value;
    applyGeometry();
    return true;
}

void CapsuleController::applyGeometry()
{
    // The actor's shape is scaled down while the sweeps use the full size: radius 0.5 and height 1
    // at scale 0.8 give a radius of 0.4 and a half height of 0.4.
    m_Shape->setGeometry(Geometry::Capsule(m_Radius * m_ScaleCoeff, m_Height * 0.5f * m_ScaleCoeff));
}

void CapsuleController::placeActor()
{
    Pose pose;
    pose.p = controller::ToFloat(m_Position);
    m_Actor->setGlobalPose(pose);
}

bool CapsuleController::isWalkable(const Vec3& normal) const
{
    // For a unit normal, y is the cosine of the slope. With a limit of 0.707 a 45 degree slope
    // (0.7071) passes and a 50 degree one (0.643) does not.
    return normal.y >= m_SlopeLimit;
}

void CapsuleController::gatherCandidates(MoveState& state, const Vec3& displacement) const
{
    using namespace controller;
    // Sliding may turn the motion any way, never make it longer.
    const float reach = (Length(displacement) + m_Radius + m_ContactOffset + m_StepOffset) * m_VolumeGrowth;
    const Vec3 centre = state.position;
    // The cylinder's half length counts in y alone, as the capsule is upright. A displacement of
    // 0.2 with radius 0.3, contact offset 0.1, step 0.5 and growth 1.5 gives a reach of 1.65, and
    // a height of 1 makes the y extent 2.15.
    const Vec3 extents{reach, reach + m_Height * 0.5f, reach};
    Scene& scene = m_Manager.getScene();
    std::vector<RigidActor*> actors(scene.getNbActors(kActorTypeStatic | kActorTypeDynamic));
    scene.getActors(kActorTypeStatic | kActorTypeDynamic, actors.data(), uint32_t(actors.size()));
    for (RigidActor* actor : actors)
    {
        // Its own actor sits inside the capsule and would block every move.
        if (actor == m_Actor)
            continue;
        Vec3 min, max;
        actor->getWorldBounds(min, max);
        if (min.x > centre.x + extents.x || max.x < centre.x - extents.x || min.y > centre.y + extents.y ||
            max.y < centre.y - extents.y || min.z > centre.z + extents.z || max.z < centre.z - extents.z)
            continue;
        // Another controller is met as its full-size capsule, not as its actor's scaled shape, and
        // is subject to the controller filter instead of the query flags.
        if (CapsuleController* other = m_Manager.controllerOf(*actor))
            addControllerCandidate(state, *other);
        else
            addShapeCandidates(state, *actor);
    }
}

void CapsuleController::addControllerCandidate(MoveState& state, CapsuleController& other) const
{
    if (state.filters.cctFilterCallback && !state.filters.cctFilterCallback->filter(*this, other))
        return;
    auto candidate = std::make_unique<Candidate>();
    candidate->other = &other;
    candidate->otherShape = std::make_unique<btCapsuleShape>(other.m_Radius, other.m_Height);
    candidate->object.setCollisionShape(candidate->otherShape.get());
    candidate->object.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(controller::ToFloat(other.m_Position))));
    state.candidates.push_back(std::move(candidate));
}

void CapsuleController::addShapeCandidates(MoveState& state, RigidActor& actor) const
{
    const uint16_t kind = actor.getType() == kActorTypeStatic ? kQueryStatic : kQueryDynamic;
    if (!(state.filters.filterFlags & kind))
        return;
    std::vector<Shape*> shapes(actor.getNbShapes());
    actor.getShapes(shapes.data(), uint32_t(shapes.size()));
    const btTransform actorPose = ToBullet(actor.getGlobalPose());
    for (Shape* shape : shapes)
    {
        // Triggers and shapes left out of scene queries do not stop the capsule.
        if (!(shape->getFlags() & kShapeSceneQuery) || shape->isTrigger())
            continue;
        // Asked once per shape while gathering, so the verdict holds for every pass of the move,
        // including a second run without stepping.
        if (state.filters.filterCallback && (state.filters.filterFlags & kQueryPrefilter) &&
            state.filters.filterCallback->preFilter(state.filterData, *shape, actor) == kQueryHitNone)
            continue;
        auto candidate = std::make_unique<Candidate>();
        candidate->shape = shape;
        candidate->object.setCollisionShape(&shape->bulletShape());
        // Applied from right to left: the Bullet shape's offset, the shape's place on the actor,
        // then the actor's pose in the world.
        candidate->object.setWorldTransform(actorPose * ToBullet(shape->getLocalPose()) * shape->bulletOffset());
        state.candidates.push_back(std::move(candidate));
    }
}

bool CapsuleController::sweep(MoveState& state, const Vec3& motion, SweepHit& hit) const
{
    using namespace controller;
    const float length = controller::Length(motion);
    // Grown by the contact offset, so the sweep stops while that skin is still free around the
    // real capsule.
    btCapsuleShape capsule(m_Radius + m_ContactOffset, m_Height);
    const btTransform from(btQuaternion::getIdentity(), ToBullet(state.position));
    const btTransform to(btQuaternion::getIdentity(), ToBullet(state.position + motion));
    float best = 1.0f;
    for (const auto& candidate : state.candidates)
    {
        controller::OpposingHit result(from.getOrigin(), to.getOrigin());
        // Starting from the best fraction so far makes the cast look only for something nearer.
        result.m_closestHitFraction = best;
        btCollisionWorld::objectQuerySingle(&capsule, from, to, &candidate->object, candidate->object.getCollisionShape(),
                                            candidate->object.getWorldTransform(), result, 0.0f);
        // Bullet's hasHit only checks that the fraction is below 1, which is already true once an
        // earlier candidate was hit. The comparison with best is what shows that this candidate
        // gave a nearer hit.
        if (!result.hasHit() || result.m_closestHitFraction >= best)
            continue;
        SweepHit found{candidate.get(), result.m_closestHitFraction * length, FromBullet(result.m_hitPointWorld),
                       FromBullet(result.m_hitNormalWorld.normalized())};
        // The filter is asked only about a hit nearer than the best so far. A refusal leaves best
        // unchanged, so a candidate farther along can still stop the capsule.
        if (candidate->shape && state.filters.filterCallback && (state.filters.filterFlags & kQueryPostfilter))
        {
            RaycastHit query;
            query.shape = candidate->shape;
            query.actor = candidate->shape->getActor();
            query.position = found.point;
            query.normal = found.normal;
            query.distance = found.distance;
            if (state.filters.filterCallback->postFilter(state.filterData, query) == kQueryHitNone)
                continue;
        }
        best = result.m_closestHitFraction;
        hit = found;
    }
    return best < 1.0f;
}

void CapsuleController::remember(MoveState& state, const SweepHit& hit, const Vec3& motion) const
{
    using namespace controller;
    // One report per candidate: later touches, as when sliding along the same wall, are dropped,
    // and the direction and length of the first are kept.
    for (const PendingHit& pending : state.hits)
        if (pending.hit.candidate == hit.candidate)
            return;
    const float length = Length(motion);
    state.hits.push_back({hit, motion * (1.0f / length), length});
}

float CapsuleController::moveStraight(MoveState& state, const Vec3& motion, uint32_t flag, SweepHit* touched) const
{
    using namespace controller;
    const float length = Length(motion);
    // A zero motion has no direction, and the code below divides by its length.
    if (length <= 0.0f)
        return 0.0f;
    SweepHit hit;
    if (!sweep(state, motion, hit))
    {
        state.position += motion;
        return length;
    }
    // Stops 0.1 mm short of the hit, clamped so that the capsule does not move backward: a hit at
    // 0.3 gives 0.2999, one at 0.00005 gives 0.
    const float travel = std::max(hit.distance - kBackOff, 0.0f);
    state.position += motion * (travel / length);
    // A flag of 0 leaves the answer unchanged, but the hit is still remembered and reported.
    state.flags |= flag;
    remember(state, hit, motion);
    if (touched)
        *touched = hit;
    return travel;
}

void CapsuleController::slideSideways(MoveState& state, Vec3 motion) const
{
    using namespace controller;
    // Each round moves as far as it can and turns what is left along the surface. The limit ends
    // the back and forth between walls of a tight corner, and any motion still left is dropped.
    for (int iteration = 0; iteration < kMaxSlideIterations; ++iteration)
    {
        const float length = Length(motion);
        if (length < 1e-6f)
            return;
        SweepHit hit;
        const float travel = moveStraight(state, motion, kControllerCollisionSides, &hit);
        if (travel >= length)
            return;
        // Sideways, whatever stops the capsule acts as an upright wall: it
        // rises over obstacles and ramps by the up pass alone.
        Vec3 normal{hit.normal.x, 0.0f, hit.normal.z};
        const float flat = Length(normal);
        // A surface facing straight up or down has no sideways direction to slide along.
        if (flat < 1e-6f)
            return;
        normal = normal * (1.0f / flat);
        const Vec3 remaining = motion * (1.0f - travel / length);
        // Removes the part going into the wall: (1,0,1) left over against the normal (-1,0,0)
        // becomes (0,0,1).
        motion = remaining - normal * Dot(remaining, normal);
    }
}

// The normal of the surface under a downward hit: a capsule resting on an
// edge touches it along a tilted normal, but stands on the face beside it.
Vec3 CapsuleController::SurfaceNormal(const SweepHit& hit, const Vec3& centre)
{
    using namespace controller;
    // Controllers have no shape to cast a ray at, so the touch normal has to do.
    const Shape* shape = hit.candidate->shape;
    if (!shape)
        return hit.normal;
    // Steps 1 mm from the touch toward the capsule's axis, to land on the face and not on its
    // edge. For a step whose top begins at x = 1, touched there by a capsule centred at x = 1.2,
    // the ray goes down at x = 1.001 and finds the level top.
    Vec3 inward{centre.x - hit.point.x, 0.0f, centre.z - hit.point.z};
    const float length = Length(inward);
    if (length > 1e-6f)
        inward = inward * (1e-3f / length);
    const Pose pose = FromBullet(ToBullet(shape->getActor()->getGlobalPose()) * ToBullet(shape->getLocalPose()));
    RaycastHit surface;
    // Starts 5 cm above the touch; with its length of 10 cm the ray ends 5 cm below it. If it
    // finds nothing, the touch normal is used.
    const Vec3 origin = hit.point + inward + Vec3{0.0f, 0.05f, 0.0f};
    if (RaycastGeometry(shape->getGeometry(), pose, origin, {0.0f, -1.0f, 0.0f}, 0.1f, surface) && surface.distance > 0.0f)
        return surface.normal;
    return hit.normal;
}

bool CapsuleController::runPasses(MoveState& state, const Vec3& displacement, float stepUp) const
{
    using namespace controller;
    const float startY = state.position.y;
    const float up = std::max(displacement.y, 0.0f);
    // The up flag is given only when the displacement itself rises, so a low ceiling met by the
    // step alone is not reported as a collision above.
    const float travelledUp = moveStraight(state, {0.0f, up + stepUp, 0.0f}, up > 0.0f ? kControllerCollisionUp : 0u, nullptr);
    // The height gained for stepping alone, which the down pass must give back. With no upward
    // displacement and a step of 0.5, a ceiling that stops the capsule after 0.3 makes this 0.3,
    // not 0.5.
    const float stepTaken = std::min(stepUp, std::max(travelledUp - up, 0.0f));
    slideSideways(state, {displacement.x, 0.0f, displacement.z});
    const float down = std::min(displacement.y, 0.0f) - stepTaken;
    SweepHit ground;
    // Stays null when the down pass hits nothing or has no distance to go, which is tested below.
    ground.candidate = nullptr;
    moveStraight(state, {0.0f, down, 0.0f}, kControllerCollisionDown, &ground);
    // Accepted without further checks when no step was asked for, no ground was met, or the
    // capsule ended no higher than it began.
    if (stepUp <= 0.0f || !ground.candidate || state.position.y <= startY + kBackOff)
        return true;
    // Stepped higher than the step offset (onto an edge) or onto a surface
    // too steep to walk: not allowed.
    const float foot = startY - m_Height * 0.5f - m_Radius - m_ContactOffset;
    // Measures the touch from the bottom of the skin, where the floor was. With a step offset of
    // 0.5, an obstacle 0.5005 high is within the tolerance and one 0.502 high is refused. On false
    // the state keeps the refused position, so the caller must restore it.
    return ground.point.y - foot <= m_StepOffset + kStepTolerance && isWalkable(SurfaceNormal(ground, state.position));
}

void CapsuleController::recoverFromOverlaps(MoveState& state) const
{
    using namespace controller;
    // Without the contact offset: something inside the skin is not an overlap, and pushing it out
    // would lift a capsule resting on the ground.
    btCapsuleShape capsule(m_Radius, m_Height);
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    // A push out of one object can lead into another, so all candidates are tested again until a
    // round pushes nothing. Overlap left after the last round is accepted.
    for (int iteration = 0; iteration < controller::kMaxRecoveryIterations; ++iteration)
    {
        bool pushed = false;
        for (const auto& candidate : state.candidates)
        {
            // Placed anew for each candidate, because the previous one may have moved the
            // position.
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(state.position)));
            controller::DeepestContact contact;
            contact.probe = &probe;
            m_Manager.probeWorld().contactPairTest(&probe, &candidate->object, contact);
            if (contact.depth >= 0.0f)
                continue;
            state.position += FromBullet(contact.push);
            pushed = true;
        }
        if (!pushed)
            return;
    }
}

uint32_t CapsuleController::move(const Vec3& displacement, float minDistance, float elapsedTime,
                                 const ControllerFilters& filters)
{
    if (!IsFinite(displacement))
    {
        PHYSICS3D_INVALID_PARAMETER("CapsuleController::move: displacement not finite");
        return 0;
    }
    m_LastElapsedTime = elapsedTime;
    // Returning here keeps the flags of the previous move. With a minDistance of 0 even a zero
    // displacement goes on, so overlaps are still resolved.
    if (controller::Length(displacement) < minDistance)
        return 0;
    MoveState state{filters, filters.filterData ? *filters.filterData : FilterData(), {}, {}, controller::ToFloat(m_Position)};
    gatherCandidates(state, displacement);
    recoverFromOverlaps(state);
    // Taken after the recovery, so that a second run does not start inside an obstacle again.
    const Vec3 start = state.position;
    // A purely vertical move gets no step height; otherwise a standing capsule would be lifted and
    // set down on each move.
    const bool sideways = displacement.x != 0.0f || displacement.z != 0.0f;
    if (!runPasses(state, displacement, sideways ? m_StepOffset : 0.0f))
    {
        // Position, hits and flags all go back, or touches from the refused step would be
        // reported. The candidates are kept, as their poses have not changed.
        state.position = start;
        state.hits.clear();
        state.flags = 0;
        // The answer can be ignored: with no step height the passes are always accepted.
        runPasses(state, displacement, 0.0f);
    }
    m_Position = {state.position.x, state.position.y, state.position.z};
    m_CollisionFlags = state.flags;
    // Placed before the reports, so that callbacks find the controller and its actor at the new
    // position.
    placeActor();
    if (m_Report)
        for (const PendingHit& pending : state.hits)
            report(pending);
    return m_CollisionFlags;
}

void CapsuleController::report(const PendingHit& pending)
{
    const Candidate& candidate = *pending.hit.candidate;
    // Fills the part both kinds of report share, through their common base.
    auto fill = [&](ControllerHit& hit) {
        hit.controller = this;
        hit.worldPos = {pending.hit.point.x, pending.hit.point.y, pending.hit.point.z};
        hit.worldNormal = pending.hit.normal;
        hit.dir = pending.dir;
        hit.length = pending.length;
    };
    if (candidate.other)
    {
        ControllersHit hit;
        fill(hit);
        hit.other = candidate.other;
        m_Report->onControllerHit(hit);
        return;
    }
    ControllerShapeHit hit;
    fill(hit);
    hit.shape = candidate.shape;
    hit.actor = candidate.shape->getActor();
    m_Report->onShapeHit(hit);
}
} // namespace physics3d
