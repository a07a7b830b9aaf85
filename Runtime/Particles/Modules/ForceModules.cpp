/*
 * Changes particle velocities by module forces, wind zones and speed limits, and can also add a
 * force's whole effect in closed form. The stepwise updates work on a range [from, to) of the
 * buffer and bring module vectors into the simulation space first. Forces and wind add
 * acceleration times dt to the stored velocity; the limits apply to stored plus animated velocity
 * and write back only the stored part. PrepareWindZones must run before
 * ExternalForcesModule::Update, which reads the zone list it leaves in the state.
 */
#include "Runtime/Particles/Modules/ForceModules.h"

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Player/ModuleInterfaces.h"

using namespace ParticleCurves;

namespace ForceModuleDetail
{
// Slower particles and nearer zone centres give no direction.
constexpr float kMinDirectionLength = 1e-5f;

// The matrix carrying a module's vectors into the simulation space; false
// when the spaces agree.
bool ModuleToSystem(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                    bool moduleInWorldSpace, Matrix4x4f& out)
{
    // A system that does not move with its transform simulates in world space, hence the negation.
    // Callers use the matrix only when this returns true.
    return GetModuleSpaceTransform(out, !settings.moveWithTransform, moduleInWorldSpace, state.localToWorld);
}

template<class Evaluator>
void ApplyForce(const Evaluator& force, ParticleBuffer& buffer, size_t from, size_t to, float dt,
                XorShiftRandom* perFrame, const Matrix4x4f* convert)
{
    const float* age = buffer.agePercent.data();
    const uint32_t* seed = buffer.randomSeed.data();
    Vector3f* velocity = buffer.velocity.data();
    for (size_t i = from; i < to; ++i)
    {
        float r[3];
        // The shared generator advances three times per particle, whatever the curves need, so
        // results depend on the order in which ranges are processed, and two ranges cannot run at
        // once with it.
        if (perFrame)
        {
            r[0] = perFrame->GetFloat();
            r[1] = perFrame->GetFloat();
            r[2] = perFrame->GetFloat();
        }
        else
        {
            // Factors drawn from the seed stay the same over a particle's life, so it follows one
            // path between the bounds.
            FactorsFor(force, seed[i], kForceRandomSalt, r);
        }
        Vector3f f = force(age[i] * 0.01f, r);
        if (convert)
            f = convert->MultiplyVector3(f);
        velocity[i] += f * dt;
    }
}

// The limit of each particle's speed.
template<class Evaluator>
void LimitSpeed(const Evaluator& limit, ParticleBuffer& buffer, size_t from, size_t to, float e)
{
    const float* age = buffer.agePercent.data();
    const uint32_t* seed = buffer.randomSeed.data();
    Vector3f* velocity = buffer.velocity.data();
    const Vector3f* animated = buffer.animatedVelocity.data();
    for (size_t i = from; i < to; ++i)
    {
        // A limit with one value takes factor 1, which selects the upper bound.
        const float r = limit.UsesRandom() ? ParticleRandomValue(seed[i], kClampVelocityRandomSalt) : 1.0f;
        const float l = limit(age[i] * 0.01f, r);
        const Vector3f u = velocity[i] + animated[i];
        const float s = Magnitude(u);
        const Vector3f n = s > kMinDirectionLength ? u / s : Vector3f::zero;
        // The excess over the limit shrinks by the share e: speed 10, limit 4 and e 0.5 give 4 x
        // 0.5 + 10 x 0.5 = 7.
        const float limited = s > l ? l * e + s * (1.0f - e) : s;
        // The animated velocity is added again wherever the total is formed, so it is taken off
        // here; the total then has the limited speed. Without a usable direction the total becomes
        // zero.
        velocity[i] = n * limited - animated[i];
    }
}

float LimitComponent(float c, float limit, float e)
{
    const float magnitude = std::fabs(c);
    if (!(magnitude > limit))
        return c;
    const float sign = c < 0.0f ? -1.0f : 1.0f;
    return sign * (limit * e + magnitude * (1.0f - e));
}

// The limit of each component of the total velocity, in the limit space.
template<class Evaluator>
void LimitAxes(const Evaluator& limits, ParticleBuffer& buffer, size_t from, size_t to, float e,
               const Matrix4x4f* toLimits, const Matrix4x4f& fromLimits)
{
    const float* age = buffer.agePercent.data();
    const uint32_t* seed = buffer.randomSeed.data();
    Vector3f* velocity = buffer.velocity.data();
    const Vector3f* animated = buffer.animatedVelocity.data();
    for (size_t i = from; i < to; ++i)
    {
        float r[3];
        FactorsFor(limits, seed[i], kClampVelocityRandomSalt, r);
        const Vector3f l = limits(age[i] * 0.01f, r);
        Vector3f u = velocity[i] + animated[i];
        // The components are limited along the axes of the limit space, so the velocity goes there
        // and back. `fromLimits` is read only when `toLimits` is given.
        if (toLimits)
            u = toLimits->MultiplyVector3(u);
        u = Vector3f(LimitComponent(u.x, l.x, e), LimitComponent(u.y, l.y, e), LimitComponent(u.z, l.z, e));
        if (toLimits)
            u = fromLimits.MultiplyVector3(u);
        velocity[i] = u - animated[i];
    }
}

// The wind strength of a zone at time t: the main wind with its pulse.
float WindStrength(const WindZoneRecord& zone, float t)
{
    const float phi = t * 3.1415927f * zone.windPulseFrequency;
    // Three cosines of unequal speed keep the pulse from repeating before forty turns of the
    // fastest. Their sum times 0.333 stays within about -1 to 1, so with main wind 2 and pulse
    // magnitude 0.5 the strength at t = 0 is about 3.
    const float pulse = (std::cos(phi) + std::cos(0.375f * phi) + std::cos(0.05f * phi)) * 0.333f;
    return zone.windMain * (zone.windPulseMagnitude * pulse + 1.0f);
}
} // namespace ForceModuleDetail

using namespace ForceModuleDetail;

void ForceModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                         ParticleBuffer& buffer, size_t from, size_t to, float dt)
{
    Matrix4x4f m;
    const Matrix4x4f* convert = ModuleToSystem(settings, state, inWorldSpace, m) ? &m : nullptr;
    // Update is not const because per-frame randomness advances `random`.
    XorShiftRandom* perFrame = randomizePerFrame ? &random : nullptr;
    WithTripleEvaluator(x, y, z, [&](const auto& force) { ApplyForce(force, buffer, from, to, dt, perFrame, convert); });
}

// Adds the force's total effect since birth, not that of a step, so position and velocity must
// hold values without this force on entry; a second call would count it twice. The factors come
// from the seed with the same salt as in the stepwise update, and `randomizePerFrame` plays no
// part.
void ForceModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                   ParticleBuffer& buffer) const
{
    Matrix4x4f m;
    const bool convert = ModuleToSystem(settings, state, inWorldSpace, m);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    WithIntegratedBounds(curves, 3, [&](const auto* bounds) {
        const size_t count = buffer.GetParticleCount();
        for (size_t i = 0; i < count; ++i)
        {
            float r[3];
            DrawFactors(buffer.randomSeed[i], kForceRandomSalt, r);
            const float a = buffer.agePercent[i] * 0.01f;
            const float t = 1.0f / buffer.invStartLifetime[i];
            Vector3f dv(bounds[0].Integral(a, r[0]), bounds[1].Integral(a, r[1]), bounds[2].Integral(a, r[2]));
            Vector3f dp(bounds[0].DoubleIntegral(a, r[0]), bounds[1].DoubleIntegral(a, r[1]),
                        bounds[2].DoubleIntegral(a, r[2]));
            // The integrals run over normalized age, so velocity needs one factor of the lifetime
            // and position two. A constant force 2 at half of a 4 second life gives 1 x 4 = 4 and
            // 0.25 x 16 = 4, the same as 2 x 2 and 2 x 2² / 2.
            dv *= t;
            dp *= t * t;
            if (convert)
            {
                dv = m.MultiplyVector3(dv);
                dp = m.MultiplyVector3(dp);
            }
            buffer.position[i] += dp;
            buffer.velocity[i] += dv;
        }
    });
}

// Overwrites the box with the range of displacements the force can cause within `lifetime`, using
// the double integral that UpdateProcedural adds to positions. A constant force 2 over 3 seconds
// has an upper bound of 1 x 9.
void ForceModule::CalculateBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float lifetime) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    const float squared = lifetime * lifetime;
    WithIntegratedBounds(curves, 3, [&](const auto* bounds) {
        for (int c = 0; c < 3; ++c)
        {
            float minimum, maximum;
            bounds[c].DoubleIntegralRange(minimum, maximum);
            box.m_Min[c] = minimum * squared;
            box.m_Max[c] = maximum * squared;
        }
    });
    if (inWorldSpace)
        TurnBoxIntoLocalFrame(box, localToWorld);
}

void ExternalForcesModule::PrepareWindZones(const ParticleSystemSettings&, ParticleSystemRuntimeState& state) const
{
    // Clearing comes first, so without a wind interface no zones of an earlier frame remain.
    state.windZones.clear();
    IWindZones* wind = GetIWindZones();
    if (!wind)
        return;
    std::vector<WindZoneRecord> zones;
    wind->CollectWindZones(zones);
    const TimeManager* time = GetTimeManagerPtr();
    // One time is read for the whole list, so the zones pulse in step, and the strengths are fixed
    // here for the updates that follow.
    const float t = time ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    state.windZones.reserve(zones.size());
    for (const WindZoneRecord& zone : zones)
        state.windZones.push_back(ParticleWindZone{zone.position, zone.forward, zone.mode, zone.radius,
                                                   WindStrength(zone, t)});
}

void ExternalForcesModule::ReleaseWindZones(ParticleSystemRuntimeState& state)
{
    state.windZones.clear();
    // clear() alone keeps the capacity; this asks for the memory to be given back.
    state.windZones.shrink_to_fit();
}

void ExternalForcesModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                  ParticleBuffer& buffer, size_t from, size_t to, float dt) const
{
    const bool local = settings.moveWithTransform;
    const AABB bounds = state.bounds.ToAABB();
    const Vector3f* position = buffer.position.data();
    Vector3f* velocity = buffer.velocity.data();
    for (const ParticleWindZone& zone : state.windZones)
    {
        const float e = zone.strength * multiplier;
        // Mode 0 blows in one direction with equal force everywhere, mode 1 radially from a
        // centre; other modes have no effect.
        if (zone.mode == 0)
        {
            const Vector3f d = local ? state.worldToLocal.MultiplyVector3(zone.direction) : zone.direction;
            const Vector3f push = d * (e * dt);
            for (size_t i = from; i < to; ++i)
                velocity[i] += push;
        }
        else if (zone.mode == 1)
        {
            const Vector3f c = local ? state.worldToLocal.MultiplyPoint3(zone.position) : zone.position;
            const float radius = zone.radius;
            // A zone that misses the system's bounds is skipped before the particle loop. The
            // centre has to be in the simulation space by now, as it is compared with both the
            // bounds and the positions.
            if (!IntersectAABBSphere(bounds, Sphere(c, radius)))
                continue;
            // Outward from the centre, as radial wind blows everywhere else.
            for (size_t i = from; i < to; ++i)
            {
                const Vector3f v = position[i] - c;
                const float s = Magnitude(v);
                const Vector3f n = s > kMinDirectionLength ? v / s : Vector3f::zero;
                const float q = ClampOrLow(s / radius, 0.0f, 1.0f);
                // The push falls off with the square of the distance: at half the radius 0.75 of
                // it is left, at the radius and beyond nothing.
                velocity[i] += n * (e * (1.0f - q * q) * dt);
            }
        }
    }
}

void ClampVelocityModule::CheckConsistency()
{
    // Update raises 1 - dampen to a fractional power, which would be NaN for a dampen above 1.
    dampen = ClampOrLow(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* limit : {&x, &y, &z, &magnitude})
        limit->SetScalar(NonNegativeOrZero(limit->scalar));
}

void ClampVelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                 ParticleBuffer& buffer, size_t from, size_t to, float dt) const
{
    // `dampen` is the share removed per 1/30 second, converted here to the length of the step.
    // With 0.5, a step of 1/60 gives about 0.293, and two of them leave 0.707 x 0.707 = 0.5 of the
    // excess, as one step of 1/30 does.
    const float e = 1.0f - std::pow(1.0f - dampen, 30.0f * dt);
    if (!separateAxis)
    {
        WithCurveEvaluator(magnitude, [&](const auto& limit) { LimitSpeed(limit, buffer, from, to, e); });
        return;
    }
    Matrix4x4f toLimits, fromLimits;
    // The matrix from module to simulation space comes first and its inverse second; swapped, the
    // limits would act along the wrong axes.
    const bool convert = GetModuleSpaceTransforms(fromLimits, toLimits, !settings.moveWithTransform, inWorldSpace,
                                                  state.localToWorld);
    WithTripleEvaluator(x, y, z, [&](const auto& limits) {
        LimitAxes(limits, buffer, from, to, e, convert ? &toLimits : nullptr, fromLimits);
    });
}
