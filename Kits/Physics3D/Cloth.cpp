/*
 * Moves cloth particles by storing two positions each and deriving velocity from their difference,
 * so a constraint that shifts a particle also changes its speed. Setters store the input for the
 * next step, and some wake the cloth. A step turns gravity and the frame's motion into one local
 * acceleration, then repeats integration followed by tethers, fabric phases, motion limits,
 * separation and collision. When the iterations are done the target pose becomes the current one,
 * and the constraint and sphere sets become the start of the next step's interpolation. Particle
 * positions stay in the frame of the cloth's pose throughout.
 */
#include "Kits/Physics3D/Cloth.h"

#include <algorithm>
#include <cmath>

#include "Kits/Physics3D/ClothMath.h"
#include "Kits/Physics3D/ClothScene.h"

namespace physics3d
{
using namespace clothmath;

namespace clothsolver
{
constexpr uint32_t kMaxSpheres = 32;
constexpr float kSleepAfter = 1.0f;  // seconds below the sleep velocity

// Compares exactly, without a tolerance, so handing in an identical set again counts as no change
// while the smallest difference counts as one.
bool SameSet(const std::vector<ClothSphere>& set, const ClothSphere* entries, uint32_t count)
{
    if (set.size() != count)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ClothSphere& a = set[i];
        const ClothSphere& b = entries[i];
        if (a.pos.x != b.pos.x || a.pos.y != b.pos.y || a.pos.z != b.pos.z || a.radius != b.radius)
            return false;
    }
    return true;
}

// Entry i of a set interpolated from its start over the step (t in (0, 1]).
ClothSphere Interpolated(const std::vector<ClothSphere>& start, const std::vector<ClothSphere>& end, size_t i, float t)
{
    // A set that was just added or resized has no matching start entries, so its end values apply
    // from the first iteration.
    if (start.size() != end.size())
        return end[i];
    // Equal radii are returned as they are: with two infinite radii the subtraction would give
    // NaN.
    const float radius = start[i].radius == end[i].radius ? end[i].radius
                                                          : start[i].radius + (end[i].radius - start[i].radius) * t;
    return {Lerp(start[i].pos, end[i].pos, t), radius};
}

// A collider sampled near a point: the sphere, or the capsule's tapered
// cross-section closest to the point.
struct Contact
{
    Vec3 centre;
    float radius;
};

// Projects the point on the axis and clamps to the ends, then blends centre and radius by the same
// t. With radii 1 and 3 and a point a quarter of the way along, the radius is 1.5. When both ends
// are the same sphere the axis has no length, t stays 0 and the result is that sphere.
Contact CapsuleAt(const ClothSphere& a, const ClothSphere& b, const Vec3& point)
{
    const Vec3 axis = b.pos - a.pos;
    const float lengthSquared = Dot(axis, axis);
    float t = lengthSquared > 0.0f ? Dot(point - a.pos, axis) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return {Lerp(a.pos, b.pos, t), a.radius + (b.radius - a.radius) * t};
}

// The first time in [0, 1] at which from + (to - from) t is at radius of
// the origin, for a segment that starts outside; false when it never is.
bool SweptHit(const Vec3& from, const Vec3& to, float radius, float& t)
{
    // Solves |from + d t| = radius as a quadratic with half the usual linear term. From (2,0,0) to
    // (-2,0,0) with radius 1: a = 16, b = -8, c = 3, the discriminant is 16 and t = (8 - 4) / 16 =
    // 0.25, which is the point (1,0,0).
    const Vec3 d = to - from;
    const float a = Dot(d, d);
    const float b = Dot(from, d);
    const float c = Dot(from, from) - radius * radius;
    if (c <= 0.0f || a <= 0.0f)
        return false;
    const float discriminant = b * b - a * c;
    if (discriminant < 0.0f)
        return false;
    // The smaller root is the entry point; the larger one would be where the segment leaves the
    // sphere.
    t = (-b - std::sqrt(discriminant)) / a;
    return t >= 0.0f && t <= 1.0f;
}
} // namespace clothsolver

// Values worked out once per step in simulate and shared by its iterations.
struct Cloth::Frame
{
    Vec3 acceleration;  // local frame
    Quat turn;          // applied to the particles at the start of the step
    Vec3 damping;       // velocity factors per iteration
    float h;            // seconds per iteration
};

Cloth::Cloth(const Pose& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags)
    : m_Fabric(&fabric), m_GlobalPose(pose), m_TargetPose(pose), m_Flags(flags)
{
    // Paired with the drop in the destructor, so the cloth holds its own reference to the fabric.
    fabric.acquire();
    m_Particles.assign(particles, particles + fabric.getNbParticles());
    // Equal current and previous positions mean the cloth starts at rest.
    m_Previous = m_Particles;
}

Cloth::~Cloth() { m_Fabric->drop(); }

void Cloth::release()
{
    // The scene has to let go of the cloth before the delete. The pointer is invalid to the caller
    // afterwards.
    if (m_Scene)
        m_Scene->removeActor(*this);
    delete this;
}

void Cloth::setParticles(const ClothParticle* current, const ClothParticle* previous)
{
    if (!current)
        return;
    m_Particles.assign(current, current + m_Particles.size());
    // The difference between current and previous is read as the movement of one solver iteration,
    // not of a whole step. Without previous positions the particles start at rest.
    m_Previous.assign(previous ? previous : current, (previous ? previous : current) + m_Particles.size());
    wakeUp();
}

void Cloth::setGlobalPose(const Pose& pose)
{
    // Both poses are set, otherwise the next step would carry the frame back to the old target.
    // Forgetting the frame velocity keeps the jump from being read as an acceleration.
    m_GlobalPose = m_TargetPose = pose;
    m_FrameVelocityKnown = false;
}

void Cloth::setTargetPose(const Pose& pose)
{
    // Compared with the current pose, not the last target, so repeating the pose of a resting
    // cloth leaves it asleep.
    const bool moved = pose.p.x != m_GlobalPose.p.x || pose.p.y != m_GlobalPose.p.y || pose.p.z != m_GlobalPose.p.z ||
                       pose.q.x != m_GlobalPose.q.x || pose.q.y != m_GlobalPose.q.y || pose.q.z != m_GlobalPose.q.z ||
                       pose.q.w != m_GlobalPose.q.w;
    m_TargetPose = pose;
    if (moved)
        wakeUp();
}

// Makes the sets that are stored now their own start, so call it after setting new ones. A set
// given after this call is again interpolated from the one stored here.
void Cloth::clearInterpolation()
{
    m_MotionStart = m_Motion;
    m_SeparationStart = m_Separation;
    m_SpheresStart = m_Spheres;
    m_FrameVelocityKnown = false;
}

// Returns whether the stored set changed, which the motion constraints use to decide on waking.
// The start set is left alone, so the next step moves from the old entries to the new ones.
bool Cloth::setConstraintSet(std::vector<ClothSphere>& set, const ClothSphere* constraints, uint32_t count)
{
    if (!constraints || count == 0)
    {
        const bool changed = !set.empty();
        set.clear();
        return changed;
    }
    if (count != m_Particles.size())
    {
        PHYSICS3D_INVALID_PARAMETER("Cloth: a constraint set needs one entry per particle");
        return false;
    }
    if (clothsolver::SameSet(set, constraints, count))
        return false;
    set.assign(constraints, constraints + count);
    return true;
}

void Cloth::setMotionConstraints(const ClothSphere* constraints, uint32_t count)
{
    if (setConstraintSet(m_Motion, constraints, count))
        wakeUp();
}

void Cloth::setSeparationConstraints(const ClothSphere* constraints, uint32_t count)
{
    setConstraintSet(m_Separation, constraints, count);
}

void Cloth::setCollisionSpheres(const ClothSphere* spheres, uint32_t count)
{
    if (count > clothsolver::kMaxSpheres || (count && !spheres))
    {
        PHYSICS3D_INVALID_PARAMETER("Cloth::setCollisionSpheres: at most 32 spheres");
        return;
    }
    // Capsules hold sphere indices, which a different count could leave out of range.
    if (count != m_Spheres.size())
        m_Capsules.clear();
    m_Spheres.assign(spheres, spheres + count);
}

bool Cloth::addCollisionCapsule(uint32_t first, uint32_t second)
{
    if (first >= m_Spheres.size() || second >= m_Spheres.size())
    {
        PHYSICS3D_INVALID_PARAMETER("Cloth::addCollisionCapsule: sphere index out of range");
        return false;
    }
    m_Capsules.push_back(first);
    m_Capsules.push_back(second);
    return true;
}

ClothStretchConfig Cloth::getStretchConfig(ClothPhaseType type) const
{
    return type >= kClothPhaseVertical && type <= kClothPhaseBending ? m_Stretch[type] : ClothStretchConfig();
}

void Cloth::setStretchConfig(ClothPhaseType type, const ClothStretchConfig& config)
{
    if (type < kClothPhaseVertical || type > kClothPhaseBending)
    {
        PHYSICS3D_INVALID_PARAMETER("Cloth::setStretchConfig: unknown phase type");
        return;
    }
    m_Stretch[type] = config;
}

void Cloth::setClothFlag(ClothFlag flag, bool value)
{
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag));
}

void Cloth::setActorFlag(ActorFlag flag, bool value)
{
    m_ActorFlags = value ? uint8_t(m_ActorFlags | flag) : uint8_t(m_ActorFlags & ~flag);
}

void Cloth::setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights)
{
    // Every index is checked before anything is stored, so a refused call keeps the earlier
    // virtual particles. A group of 4, 5, 9, 0 means particles 4, 5 and 9 blended with weights[0].
    for (uint32_t i = 0; i < count * 4; ++i)
        if ((i % 4 == 3 && indices[i] >= weightCount) || (i % 4 != 3 && indices[i] >= m_Particles.size()))
        {
            PHYSICS3D_INVALID_PARAMETER("Cloth::setVirtualParticles: index out of range");
            return;
        }
    m_Virtual.assign(indices, indices + size_t(count) * 4);
    m_VirtualWeights.assign(weights, weights + weightCount);
}

void Cloth::setExternalAcceleration(const Vec3& acceleration)
{
    const bool changed = acceleration.x != m_ExternalAcceleration.x || acceleration.y != m_ExternalAcceleration.y ||
                         acceleration.z != m_ExternalAcceleration.z;
    m_ExternalAcceleration = acceleration;
    if (changed)
        wakeUp();
}

void Cloth::wakeUp()
{
    m_Sleeping = false;
    m_QuietTime = 0.0f;
}

ClothBounds Cloth::getWorldBounds(float inflation) const
{
    if (m_Particles.empty())
        return {m_GlobalPose.p, m_GlobalPose.p};
    // The box is gathered from rotated positions only; the pose's translation is added to the
    // centre at the end. Inflation scales about that centre: an extent of 0 to 2 with inflation
    // 1.5 becomes -0.5 to 2.5.
    Vec3 low = Rotate(m_GlobalPose.q, m_Particles[0].pos), high = low;
    for (const ClothParticle& particle : m_Particles)
    {
        const Vec3 p = Rotate(m_GlobalPose.q, particle.pos);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vec3 centre = (low + high) * 0.5f + m_GlobalPose.p;
    const Vec3 half = (high - low) * (0.5f * inflation);
    return {centre - half, centre + half};
}

// Needs a dt above zero, since the frame's velocity and acceleration divide by it. A sleeping
// cloth still follows its target pose, carrying its local particles along unchanged.
void Cloth::simulate(float dt, const Vec3& gravity)
{
    if (m_Sleeping || m_Particles.empty())
    {
        m_GlobalPose = m_TargetPose;
        return;
    }
    // The small subtraction keeps rounding from adding an iteration: 60 Hz times 1/60 s may come
    // out just above 1 and must still give 1. At 60 Hz a dt of 0.02 gives 1.2, so two iterations
    // of 0.01 s. collide and updateSleep repeat this formula and have to stay in line with it.
    const uint32_t iterations = std::max(1u, uint32_t(std::ceil(m_SolverFrequency * dt - 1e-3f)));
    Frame frame;
    frame.h = dt / float(iterations);
    m_StepDt = dt;
    const Vec3 frameVelocity = (m_TargetPose.p - m_GlobalPose.p) * (1.0f / dt);
    // Only a change of frame velocity pushes the particles; steady motion gives none. Going from 0
    // to 3 m/s over a step of 0.1 s is 30 m/s², felt as 30 the other way at scale 1. With no known
    // earlier velocity the acceleration is taken as zero.
    const Vec3 frameAcceleration = m_FrameVelocityKnown ? (frameVelocity - m_FrameVelocity) * (1.0f / dt) : Vec3{};
    m_FrameVelocity = frameVelocity;
    m_FrameVelocityKnown = true;
    Vec3 inertia = RotateInverse(m_TargetPose.q, frameAcceleration);
    inertia = {-inertia.x * m_LinearInertia.x, -inertia.y * m_LinearInertia.y, -inertia.z * m_LinearInertia.z};
    const Vec3 sceneGravity = (m_ActorFlags & kActorDisableGravity) ? Vec3{} : gravity;
    frame.acceleration = RotateInverse(m_TargetPose.q, sceneGravity + m_ExternalAcceleration) + inertia;
    // A world-fixed point at local x before the move sits at turn x after it.
    const Quat delta = Multiply(Conjugate(m_TargetPose.q), m_GlobalPose.q);
    // The three scales are averaged into one factor for the whole rotation, so (1, 0.5, 0) acts as
    // 0.5.
    const float angular = (m_AngularInertia.x + m_AngularInertia.y + m_AngularInertia.z) / 3.0f;
    frame.turn = ScaleRotation(delta, std::clamp(angular, 0.0f, 1.0f));
    const float sixtieths = frame.h * 60.0f;
    // Converts damping per 1/60 s to the iteration length. With d = 0.5 and h = 1/120 s each
    // iteration keeps about 0.707 of the velocity, and two of them keep 0.5.
    auto keep = [sixtieths](float d) { return std::pow(1.0f - std::clamp(d, 0.0f, 1.0f), sixtieths); };
    frame.damping = {keep(m_Damping.x), keep(m_Damping.y), keep(m_Damping.z)};
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        m_Particles[i].pos = Rotate(frame.turn, m_Particles[i].pos);
        // Previous positions turn with the current ones, so the velocity between them changes
        // direction but not length.
        m_Previous[i].pos = Rotate(frame.turn, m_Previous[i].pos);
    }
    for (uint32_t k = 0; k < iterations; ++k)
        iterate(frame, float(k + 1) / float(iterations));
    // These copies must wait until the iterations are over, because the interpolation reads the
    // start sets.
    m_GlobalPose = m_TargetPose;
    m_MotionStart = m_Motion;
    m_SeparationStart = m_Separation;
    m_SpheresStart = m_Spheres;
    updateSleep(dt);
}

// The solvers run one after another on the same positions, so a later one can partly undo an
// earlier one. Motion limits therefore override the fabric's stretch, and collision has the last
// word.
void Cloth::iterate(const Frame& frame, float t)
{
    integrate(frame);
    applyTethers();
    applyPhases();
    applyMotionConstraints(t);
    applySeparation(t);
    collide(t);
    collideVirtual(t);
}

void Cloth::integrate(const Frame& frame)
{
    // Position change from the acceleration over one iteration, in the Verlet form a h².
    const Vec3 push = frame.acceleration * (frame.h * frame.h);
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        ClothParticle& particle = m_Particles[i];
        const Vec3 velocity = particle.pos - m_Previous[i].pos;
        // Stored before the weight check, so particles of zero inverse weight also start each
        // iteration with no leftover movement.
        m_Previous[i].pos = particle.pos;
        if (particle.invWeight == 0.0f)
            continue;
        particle.pos += Vec3{velocity.x * frame.damping.x, velocity.y * frame.damping.y, velocity.z * frame.damping.z};
        particle.pos += push;
    }
}

void Cloth::applyMotionConstraints(float t)
{
    for (size_t i = 0; i < m_Motion.size(); ++i)
    {
        const ClothSphere c = clothsolver::Interpolated(m_MotionStart, m_Motion, i, t);
        Vec3& x = m_Particles[i].pos;
        if (c.radius <= 0.0f)
        {
            // Inverse weight is not consulted here, so motion constraints can also drive particles
            // that the other forces leave fixed.
            x = c.pos;
            continue;
        }
        const Vec3 offset = x - c.pos;
        const float distance = Length(offset);
        if (distance > c.radius)
            x = c.pos + offset * (c.radius / distance);
    }
}

void Cloth::applyTethers()
{
    if (m_Tether.stiffness <= 0.0f)
        return;
    for (const ClothTether& tether : m_Fabric->getTethers())
    {
        Vec3& x = m_Particles[tether.particle].pos;
        const Vec3 toAnchor = m_Particles[tether.anchor].pos - x;
        const float distance = Length(toAnchor);
        // One-sided: a slack tether does nothing, and only the tethered particle moves, not the
        // anchor. Length 2 with stretch limit 1.1 allows 2.2; at distance 2.5 and stiffness 1 the
        // particle is pulled 0.3 towards the anchor.
        const float limit = tether.length * m_Tether.stretchLimit;
        if (distance > limit)
            x += toAnchor * (m_Tether.stiffness * (distance - limit) / distance);
    }
}

void Cloth::applyPhases()
{
    for (const ClothFabric::Phase& phase : m_Fabric->getPhases())
    {
        const ClothStretchConfig& config = m_Stretch[phase.type];
        if (config.stiffness <= 0.0f)
            continue;
        for (const ClothDistanceConstraint& c : phase.constraints)
        {
            ClothParticle& a = m_Particles[c.first];
            ClothParticle& b = m_Particles[c.second];
            const float weights = a.invWeight + b.invWeight;
            const Vec3 delta = b.pos - a.pos;
            const float distance = Length(delta);
            // Two fixed ends cannot share a correction, and coincident ends give no direction for
            // one.
            if (weights == 0.0f || distance < 1e-9f)
                continue;
            // The compression limit must not exceed the stretch limit, as std::clamp requires
            // ordered bounds.
            const float limited = std::clamp(distance, c.restLength * config.compressionLimit,
                                             c.restLength * config.stretchLimit);
            // The part beyond the limits is corrected at full stiffness, the part between limit
            // and rest length at the multiplied one. Rest 1, distance 1.5, stretch limit 1.1,
            // stiffness 1 and multiplier 0.5 give 0.4 + 0.05 = 0.45, leaving the ends 1.05 apart.
            const float error = (distance - limited) * config.stiffness +
                                (limited - c.restLength) * config.stiffness * config.stiffnessMultiplier;
            const Vec3 correction = delta * (error / (distance * weights));
            a.pos += correction * a.invWeight;
            b.pos -= correction * b.invWeight;
        }
    }
}

void Cloth::applySeparation(float t)
{
    for (size_t i = 0; i < m_Separation.size(); ++i)
    {
        const ClothSphere c = clothsolver::Interpolated(m_SeparationStart, m_Separation, i, t);
        Vec3& x = m_Particles[i].pos;
        const Vec3 offset = x - c.pos;
        const float distance = Length(offset);
        // A particle exactly at the centre has no direction to be pushed in and is left where it
        // is.
        if (m_Particles[i].invWeight != 0.0f && distance < c.radius && distance > 0.0f)
            x = c.pos + offset * (c.radius / distance);
    }
}

// Spheres used by a capsule are listed on their own too: two spheres and one capsule over them
// give (0,0), (1,1) and (0,1).
std::vector<std::pair<uint32_t, uint32_t>> Cloth::colliderShapes() const
{
    std::vector<std::pair<uint32_t, uint32_t>> shapes;
    for (uint32_t s = 0; s < m_Spheres.size(); ++s)
        shapes.push_back({s, s});
    for (size_t c = 0; c + 1 < m_Capsules.size(); c += 2)
        shapes.push_back({m_Capsules[c], m_Capsules[c + 1]});
    return shapes;
}

std::vector<ClothSphere> Cloth::spheresAt(float t) const
{
    std::vector<ClothSphere> spheres(m_Spheres.size());
    for (size_t s = 0; s < spheres.size(); ++s)
        spheres[s] = clothsolver::Interpolated(m_SpheresStart, m_Spheres, s, t);
    return spheres;
}

void Cloth::collide(float t)
{
    if (m_Spheres.empty())
        return;
    const bool swept = m_Flags & kClothSweptContact;
    // The share of the step one iteration covers, so that before holds the colliders as they were
    // when this iteration began. With three iterations, the second has t = 2/3 and looks back to
    // 1/3.
    const float step = 1.0f / std::max(1.0f, std::ceil(m_SolverFrequency * m_StepDt - 1e-3f));
    const std::vector<ClothSphere> now = spheresAt(t), before = spheresAt(std::max(0.0f, t - step));
    const auto shapes = colliderShapes();
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        if (m_Particles[i].invWeight == 0.0f)
            continue;
        Vec3& x = m_Particles[i].pos;
        const Vec3 start = m_Previous[i].pos;
        for (const auto& [first, second] : shapes)
        {
            const clothsolver::Contact at = clothsolver::CapsuleAt(now[first], now[second], x);
            if (swept)
            {
                const clothsolver::Contact was = clothsolver::CapsuleAt(before[first], before[second], start);
                float hit = 0.0f;
                // Both ends are taken relative to the collider, so its own movement counts in the
                // sweep. This catches a particle that passes right through in one iteration. The
                // hit offset is then applied at the collider's present centre.
                if (clothsolver::SweptHit(start - was.centre, x - at.centre, at.radius, hit))
                    x = at.centre + Lerp(start - was.centre, x - at.centre, hit);
            }
            // Sampled again because the sweep may have moved the particle nearer to another part
            // of the capsule.
            const clothsolver::Contact near = clothsolver::CapsuleAt(now[first], now[second], x);
            const Vec3 offset = x - near.centre;
            const float distance = Length(offset);
            if (distance >= near.radius || distance <= 0.0f)
                continue;
            const Vec3 normal = offset * (1.0f / distance);
            x = near.centre + normal * near.radius;
            const Vec3 moved = x - start;
            const Vec3 tangent = moved - normal * Dot(moved, normal);
            // Friction takes back part of the sliding since the iteration began: 0.02 of slide at
            // friction 0.25 leaves 0.015. The next velocity comes from these positions, so it is
            // slowed as well.
            x -= tangent * std::clamp(m_Friction, 0.0f, 1.0f);
        }
    }
}

void Cloth::collideVirtual(float t)
{
    if (m_Spheres.empty() || m_Virtual.empty())
        return;
    const std::vector<ClothSphere> now = spheresAt(t);
    const auto shapes = colliderShapes();
    for (size_t v = 0; v + 3 < m_Virtual.size(); v += 4)
    {
        ClothParticle* corner[3] = {&m_Particles[m_Virtual[v]], &m_Particles[m_Virtual[v + 1]],
                                    &m_Particles[m_Virtual[v + 2]]};
        const Vec3 w = m_VirtualWeights[m_Virtual[v + 3]];
        const float weight[3] = {w.x, w.y, w.z};
        float share = 0.0f;
        // Says how far the weighted point moves for a unit push spread over the corners. It is
        // zero when no corner with weight can move.
        for (int k = 0; k < 3; ++k)
            share += weight[k] * weight[k] * corner[k]->invWeight;
        if (share <= 0.0f)
            continue;
        for (const auto& [first, second] : shapes)
        {
            const Vec3 point = corner[0]->pos * weight[0] + corner[1]->pos * weight[1] + corner[2]->pos * weight[2];
            const clothsolver::Contact near = clothsolver::CapsuleAt(now[first], now[second], point);
            const Vec3 offset = point - near.centre;
            const float distance = Length(offset);
            if (distance >= near.radius || distance <= 0.0f)
                continue;
            // Dividing by share makes the point itself move by the full depth. With weights of
            // 1/3, inverse weights of 1 and a depth of 0.03, share is 1/3 and each corner moves
            // 0.03; with one corner fixed the other two move 0.045.
            const Vec3 push = offset * ((near.radius - distance) / (distance * share));
            for (int k = 0; k < 3; ++k)
                corner[k]->pos += push * (weight[k] * corner[k]->invWeight);
        }
    }
}

void Cloth::updateSleep(float dt)
{
    const float h = dt / std::max(1.0f, std::ceil(m_SolverFrequency * dt - 1e-3f));
    float fastest = 0.0f;
    // Measures the last iteration's movement after all constraints, hence the division by the
    // iteration length and not by dt.
    for (size_t i = 0; i < m_Particles.size(); ++i)
        fastest = std::max(fastest, Length(m_Particles[i].pos - m_Previous[i].pos) / h);
    // The comparison is strict, so a sleep velocity of 0 never lets the cloth fall asleep by
    // itself. One faster step restarts the count.
    m_QuietTime = fastest < m_SleepVelocity ? m_QuietTime + dt : 0.0f;
    if (m_QuietTime >= clothsolver::kSleepAfter)
        m_Sleeping = true;
}

Cloth* CreateCloth(Physics&, const Pose& globalPose, ClothFabric& fabric, const ClothParticle* particles,
                   uint32_t flags)
{
    if (!IsValid(globalPose) || !particles)
    {
        PHYSICS3D_INVALID_PARAMETER("CreateCloth: invalid pose or no particles");
        return nullptr;
    }
    // The array must hold as many entries as the fabric has particles. Finiteness is tested
    // separately because NaN would pass the negative check.
    for (uint32_t i = 0; i < fabric.getNbParticles(); ++i)
        if (!IsFinite(particles[i].pos) || !IsFinite(particles[i].invWeight) || particles[i].invWeight < 0.0f)
        {
            PHYSICS3D_INVALID_PARAMETER("CreateCloth: a particle is not valid");
            return nullptr;
        }
    // The destructor is private, so the caller ends the cloth's life with release.
    return new Cloth(globalPose, fabric, particles, flags);
}
} // namespace physics3d
