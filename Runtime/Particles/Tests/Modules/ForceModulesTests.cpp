// The force, external-forces (wind zones) and velocity-limit modules.
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Particles/Modules/ForceModules.h"
#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/Tests/Modules/ModuleTestSupport.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
using namespace ModuleTests;

// Runs the modules' Update on small hand-filled particle buffers and compares the resulting
// velocities with values worked out by hand. Settings choose whether a system simulates in local
// or world space, the state supplies the emitter matrices, and the buffer carries seeds, ages and
// velocities in and the changed velocities out. The wind tests share one more piece of state, the
// registered IWindZones pointer: zones are gathered into the state by PrepareWindZones, read by
// Update and then released, in that order. The last test runs a complete ParticleSystem to show
// that its frames keep the same cycle.
constexpr float kStep = 0.02f;

struct ForceFixture
{
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    ForceModule force;

    // Particles start at rest, so after one Update on a fresh fixture the velocity is exactly
    // force times dt. They sit at 30% of their life with seeds 1000, 1001 and so on, which makes
    // two fixtures of equal size identical.
    explicit ForceFixture(size_t n = 4) { FillParticles(buffer, n, 30.0f); }
};

TEST(ForceModuleTest, ForceSpacesFollowTheEmitterWhereTheyDiffer)
{
    // A conversion is needed only where the force's space and the simulation's space differ. Local
    // x maps to world -z under this turn, so the inverse maps world x to local +z; that is why the
    // first and last cases have opposite signs.
    struct Case
    {
        const char* name;
        bool systemLocal, forceInWorld;
        Vector3f expected;  // velocity after one step of the force (1, 0, 0)
    } const cases[] = {
        // The emitter is turned 90 degrees about y: its x axis is world -z.
        {"local force, world system: turned with the emitter", false, false, Vector3f(0.0f, 0.0f, -kStep)},
        {"local force, local system: as it is", true, false, Vector3f(kStep, 0.0f, 0.0f)},
        {"world force, world system: as it is", false, true, Vector3f(kStep, 0.0f, 0.0f)},
        {"world force, local system: turned back", true, true, Vector3f(0.0f, 0.0f, kStep)},
    };
    for (const Case& c : cases)
    {
        ForceFixture f;
        f.settings.moveWithTransform = c.systemLocal;
        f.force.inWorldSpace = c.forceInWorld;
        // Only y and z are zeroed. The x curve keeps its default, which the expected values take
        // to be a constant 1.
        f.force.y.SetScalar(0.0f);
        f.force.z.SetScalar(0.0f);
        // The offset of 5 must not show in the result: a force is a direction, so only the
        // rotation of the matrix may act on it. Transforming it as a point would shift the
        // velocity by the emitter's position.
        PlaceEmitter(f.state, Vector3f(0.0f, 1.0f, 0.0f), 90.0f, Vector3f(5.0f, 0.0f, 0.0f));
        f.force.Update(f.settings, f.state, f.buffer, 0, 4, kStep);
        ExpectVectorNear(c.expected, f.buffer.velocity[2], 1e-6f, c.name);
    }
}

TEST(ForceModuleTest, TwoConstantsGiveEachParticleOneValueForLifeWhateverTheOtherComponents)
{
    // The three components are put in different curve states on purpose: two constants, a two-key
    // curve, and a pair whose upper curve has five keys. Whichever evaluator this mix selects, x
    // must still depend on the seed alone and not on the age.
    ForceFixture f(64);
    MakeTwoScalars(f.force.x, -1.0f, 1.0f);
    MakeCurve(f.force.y, {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 4.0f)});
    MakeTwoCurves(f.force.z, {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)},
                  {Keyframe(0.0f, 1.0f), Keyframe(0.3f, 2.0f), Keyframe(0.6f, 0.0f), Keyframe(1.0f, 1.0f),
                   Keyframe(1.0f, 1.0f)});
    std::vector<float> first;
    // The extremes start at the opposite ends of the range, so the first value drawn replaces both
    // of them.
    float low = 1.0f, high = -1.0f;
    for (float age : {5.0f, 50.0f, 95.0f})
    {
        for (size_t i = 0; i < 64; ++i)
        {
            // Velocities accumulate over updates, so they are cleared for each age. With a dt of 1
            // the velocity read back is then the force itself.
            f.buffer.agePercent[i] = age;
            f.buffer.velocity[i] = Vector3f::zero;
        }
        f.force.Update(f.settings, f.state, f.buffer, 0, 64, 1.0f);
        for (size_t i = 0; i < 64; ++i)
        {
            const float x = f.buffer.velocity[i].x;
            // The first age fills the list, so the comparison below is trivially true there. At
            // ages 50 and 95 the list is full and the values are compared exactly with those of
            // age 5.
            if (first.size() < 64)
                first.push_back(x);
            EXPECT_EQ(first[i], x) << "particle " << i << " at age " << age;
            float r[3];
            ParticleCurves::DrawFactors(f.buffer.randomSeed[i], kForceRandomSalt, r);
            // The factor maps linearly onto the two constants: a factor of 0.25 gives -1 + 2 x
            // 0.25 = -0.5. Drawing it here with the same seed and salt pins down both the salt and
            // the use of r[0] for x.
            EXPECT_FLOAT_EQ(-1.0f + 2.0f * r[0], x);
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    EXPECT_GE(low, -1.0f);
    EXPECT_LE(high, 1.0f);
    EXPECT_LT(low, -0.5f) << "the values spread over the range";
    EXPECT_GT(high, 0.5f);
}

TEST(ForceModuleTest, EqualSeedsGiveEqualForcesUnlessRandomizedPerFrame)
{
    // Both buffers hold seeds 1000 to 1015, so equal results must come from the seeds and not from
    // any state held by one module.
    ForceFixture a(16), b(16);
    for (ForceFixture* f : {&a, &b})
    {
        MakeTwoScalars(f->force.x, 0.0f, 10.0f);
        MakeTwoScalars(f->force.y, -3.0f, 3.0f);
    }
    a.force.Update(a.settings, a.state, a.buffer, 0, 16, 1.0f);
    b.force.Update(b.settings, b.state, b.buffer, 0, 16, 1.0f);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(a.buffer.velocity[i], b.buffer.velocity[i]);
    // Neighbouring seeds, 1000 and 1001, must still give different forces.
    EXPECT_NE(a.buffer.velocity[0], a.buffer.velocity[1]);

    // Per frame: the module's own generator, three draws per particle.
    a.force.randomizePerFrame = true;
    // A default-constructed generator can match the module's own only if that one is still in its
    // starting state. This therefore also requires that the seeded update above drew nothing from
    // it.
    XorShiftRandom expected;
    for (size_t i = 0; i < 16; ++i)
        a.buffer.velocity[i] = Vector3f::zero;
    a.force.Update(a.settings, a.state, a.buffer, 0, 16, 1.0f);
    for (size_t i = 0; i < 16; ++i)
    {
        const float rx = expected.GetFloat();
        const float ry = expected.GetFloat();
        // The third draw belongs to z, which is not checked. It has to be consumed all the same,
        // or from the second particle on rx and ry would be read from the wrong places in the
        // sequence.
        expected.GetFloat();
        EXPECT_FLOAT_EQ(10.0f * rx, a.buffer.velocity[i].x);
        EXPECT_FLOAT_EQ(-3.0f + 6.0f * ry, a.buffer.velocity[i].y);
    }
    // After 16 x 3 = 48 draws both generators must stand at the same point, which also catches
    // extra draws made after the last particle.
    EXPECT_EQ(expected.w, a.force.random.w);
}

struct ClampFixture
{
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    ClampVelocityModule clamp;

    ClampFixture() { FillParticles(buffer, 2, 10.0f); }
};

TEST(ClampVelocityModuleTest, TheSpeedLosesItsExcessByDampenPerThirtiethOfASecond)
{
    // The expected speed is limit + excess x (1 - dampen)^(30 dt). With speed 5 and limit 2 the
    // excess is 3: a dampen of 0.5 leaves 1.5 after 1/30 s and 0.75 after 2/30 s, giving 3.5 and
    // 2.75. The result therefore does not depend on how a time span is cut into steps.
    struct Case
    {
        float dampen, dt, limit, expectedSpeed;
    } const cases[] = {
        {1.0f, 0.02f, 2.0f, 2.0f},        // all of the excess at once
        {0.5f, 1.0f / 30.0f, 2.0f, 3.5f}, // half of it in 1/30 s
        {0.5f, 2.0f / 30.0f, 2.0f, 2.75f},
        {0.0f, 0.02f, 2.0f, 5.0f},        // nothing
        {1.0f, 0.02f, 6.0f, 5.0f},        // below the limit
    };
    for (const Case& c : cases)
    {
        ClampFixture f;
        f.clamp.dampen = c.dampen;
        f.clamp.magnitude.SetScalar(c.limit);
        // A total of (3, 0, 4): 1 of it animated.
        f.buffer.velocity[0] = Vector3f(3.0f, 0.0f, 3.0f);
        // The limit applies to the sum of both velocities. The stored part alone has a length of
        // about 4.24, so measuring only that would give a different excess and fail the cases that
        // dampen partly.
        f.buffer.animatedVelocity[0] = Vector3f(0.0f, 0.0f, 1.0f);
        f.clamp.Update(f.settings, f.state, f.buffer, 0, 1, c.dt);
        const Vector3f total = f.buffer.velocity[0] + f.buffer.animatedVelocity[0];
        EXPECT_NEAR(c.expectedSpeed, Magnitude(total), 1e-5f) << "dampen " << c.dampen << " dt " << c.dt;
        // Damping shortens the total without turning it: (0.6, 0, 0.8) is the direction of (3, 0,
        // 4), so a speed of 3.5 means (2.1, 0, 2.8).
        ExpectVectorNear(Vector3f(0.6f, 0.0f, 0.8f) * c.expectedSpeed, total, 1e-5f);
    }
}

TEST(ClampVelocityModuleTest, SeparateAxesDampOnlyTheComponentsOverTheirLimitAndKeepSigns)
{
    ClampFixture f;
    f.clamp.separateAxis = true;
    f.clamp.x.SetScalar(1.0f);
    f.clamp.y.SetScalar(1.0f);
    f.clamp.z.SetScalar(2.0f);
    f.buffer.velocity[0] = Vector3f(3.0f, -0.5f, -4.0f);
    // The limits compare with absolute values: 3 drops to 1, -0.5 is within its limit of 1 and
    // stays, and -4 becomes -2 rather than +2. Dampen keeps its default, and the expected values
    // need the whole excess gone in this one step.
    f.clamp.Update(f.settings, f.state, f.buffer, 0, 1, 0.02f);
    ExpectVectorNear(Vector3f(1.0f, -0.5f, -2.0f), f.buffer.velocity[0], 1e-6f);

    // World-space limits on a local system turned 90 degrees about y: the
    // world x limit acts on the local z component.
    ClampFixture g;
    g.settings.moveWithTransform = true;
    g.clamp.separateAxis = true;
    g.clamp.inWorldSpace = true;
    g.clamp.x.SetScalar(1.0f);
    g.clamp.y.SetScalar(100.0f);
    g.clamp.z.SetScalar(100.0f);
    PlaceEmitter(g.state, Vector3f(0.0f, 1.0f, 0.0f), 90.0f);
    // In world axes this velocity is (-5, 0, -5), since local z points along world x and local x
    // along world -z. The x limit turns it into (-1, 0, -5), which is (5, 0, -1) back in local
    // axes.
    g.buffer.velocity[0] = Vector3f(5.0f, 0.0f, -5.0f);
    g.clamp.Update(g.settings, g.state, g.buffer, 0, 1, 0.02f);
    ExpectVectorNear(Vector3f(5.0f, 0.0f, -1.0f), g.buffer.velocity[0], 1e-5f);
}

TEST(ClampVelocityModuleTest, StoredLimitsReadBackNonNegativeAndDampenWithinOne)
{
    ClampVelocityModule clamp;
    clamp.dampen = 1.5f;
    clamp.x.SetScalar(-2.0f);
    // A NaN compares false with everything, so the order of operands in a clamp decides whether it
    // survives. The expected outcome is 0, the same as for a negative limit.
    clamp.y.SetScalar(std::numeric_limits<float>::quiet_NaN());
    clamp.z.SetScalar(3.0f);
    clamp.magnitude.SetScalar(-0.5f);
    clamp.CheckConsistency();
    EXPECT_EQ(1.0f, clamp.dampen);
    EXPECT_EQ(0.0f, clamp.x.scalar);
    EXPECT_EQ(0.0f, clamp.y.scalar);
    EXPECT_EQ(3.0f, clamp.z.scalar);
    EXPECT_EQ(0.0f, clamp.magnitude.scalar);
    // Reading through Evaluate and not just the scalar shows that the correction also reached the
    // precomputed form; changing the field alone could leave the old -0.5 in use.
    EXPECT_EQ(0.0f, clamp.magnitude.Evaluate(0.5f, 1.0f)) << "the fast forms follow the scalar";
    clamp.dampen = -1.0f;
    clamp.CheckConsistency();
    EXPECT_EQ(0.0f, clamp.dampen);
}

// A wind module holding a fixed list of zones.
class FakeWindZones : public IWindZones
{
public:
    // Zones are appended, so anything already in the output list is kept.
    void CollectWindZones(std::vector<WindZoneRecord>& out) override { out.insert(out.end(), zones.begin(), zones.end()); }
    std::vector<WindZoneRecord> zones;
};

// Mode 0 is used below for a directional zone and mode 1 for a spherical one. The pulse fields
// keep their defaults, and tests expecting a strength equal to the main value rely on those adding
// nothing.
WindZoneRecord Zone(int mode, const Vector3f& position, const Vector3f& forward, float radius, float main)
{
    WindZoneRecord zone;
    zone.mode = mode;
    zone.position = position;
    zone.forward = forward;
    zone.radius = radius;
    zone.windMain = main;
    return zone;
}

class ExternalForcesTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        SetIWindZones(&wind);
        FillParticles(buffer, 3);
        // Spherical zones are tested against this box and not against particle positions. The
        // tests set it by hand, so moving a particle does not enlarge it.
        state.bounds = MinMaxAABB(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture, so it must be cleared before
        // the fixture is destroyed or later tests would reach a dead object.
        SetIWindZones(nullptr);
        ParticleTest::TearDown();
    }
    // One full wind cycle: the zones are gathered into the state, applied to the whole buffer and
    // released. A test that wants to look at the gathered zones has to make these calls itself,
    // because the list is empty after this returns.
    void Step(float dt = 1.0f)
    {
        module.PrepareWindZones(settings, state);
        module.Update(settings, state, buffer, 0, buffer.GetParticleCount(), dt);
        ExternalForcesModule::ReleaseWindZones(state);
    }

    FakeWindZones wind;
    ExternalForcesModule module;
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
};

TEST_F(ExternalForcesTest, ADirectionalZoneOnALocalSystemGoesThroughTheInverseEmitterMatrix)
{
    // The position lies far outside the bounds, which must not matter for a directional zone. The
    // forward vector has length 2 to show that it is used without being normalized.
    wind.zones = {Zone(0, Vector3f(50.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 2.0f), 0.0f, 1.5f)};
    module.multiplier = 2.0f;
    settings.moveWithTransform = true;
    PlaceEmitter(state, Vector3f(0.0f, 1.0f, 0.0f), 90.0f, Vector3f(3.0f, 0.0f, 0.0f));
    Step(0.5f);
    // World +z is the emitter's local -x; strength 1.5 x 2 over 0.5 s, forward of length 2.
    ExpectVectorNear(Vector3f(-3.0f, 0.0f, 0.0f), buffer.velocity[1], 1e-5f);
    EXPECT_EQ(0u, state.windZones.size()) << "released after the update";

    settings.moveWithTransform = false;
    // The first step's velocity would otherwise add to the second. Only this particle is cleared
    // because only this one is checked.
    buffer.velocity[1] = Vector3f::zero;
    Step(0.5f);
    ExpectVectorNear(Vector3f(0.0f, 0.0f, 3.0f), buffer.velocity[1], 1e-5f);
}

TEST_F(ExternalForcesTest, ASphericalZonePushesOutwardFadingToTheRadiusAndOnlyWhereItReachesTheBounds)
{
    settings.moveWithTransform = false;
    const float radius = 4.0f;
    buffer.position[0] = Vector3f(0.0f, 0.0f, 0.0f);  // at R/2 from the centre
    buffer.position[1] = Vector3f(2.0f, 0.0f, 0.0f);  // at the centre
    buffer.position[2] = Vector3f(-3.0f, 0.0f, 0.0f); // beyond the radius
    // The fade is 1 - (distance / radius)^2. Particle 0 is 2 away from the centre with a radius of
    // 4, so it gets 0.75 of strength 2, which is 1.5, along -x. Particle 2 is 5 away and gets
    // nothing.
    wind.zones = {Zone(1, Vector3f(2.0f, 0.0f, 0.0f), Vector3f::zero, radius, 2.0f)};
    Step(1.0f);
    ExpectVectorNear(Vector3f(-1.5f, 0.0f, 0.0f), buffer.velocity[0], 1e-6f, "three quarters, away from the centre");
    // At zero distance there is no vector to normalize. The zero tolerance also rejects a NaN from
    // a division by zero.
    ExpectVectorNear(Vector3f::zero, buffer.velocity[1], 0.0f, "no direction at the centre");
    ExpectVectorNear(Vector3f::zero, buffer.velocity[2], 0.0f, "nothing beyond the radius");

    // A sphere that misses the bounds touches no particle, even one inside it.
    FillParticles(buffer, 3);
    // The particle is 0.5 from the sphere's centre, well inside its radius of 2, but the nearest
    // face of the box is at x = 1, 9.5 away. The zone must be rejected as a whole.
    buffer.position[0] = Vector3f(10.0f, 0.0f, 0.0f);
    wind.zones = {Zone(1, Vector3f(10.5f, 0.0f, 0.0f), Vector3f::zero, 2.0f, 2.0f)};
    Step(1.0f);
    ExpectVectorNear(Vector3f::zero, buffer.velocity[0], 0.0f);
}

TEST_F(ExternalForcesTest, StrengthCarriesThePulseAndUnknownModesAreIgnored)
{
    WindZoneRecord zone = Zone(0, Vector3f::zero, Vector3f(0.0f, 1.0f, 0.0f), 0.0f, 2.0f);
    zone.windPulseMagnitude = 0.5f;
    zone.windPulseFrequency = 0.25f;
    WindZoneRecord odd = zone;
    odd.mode = 7;
    wind.zones = {zone, odd};
    module.PrepareWindZones(settings, state);
    // Both zones are gathered, so the unknown mode is skipped when the forces are applied and not
    // while collecting.
    ASSERT_EQ(2u, state.windZones.size());
    // No frame runs between PrepareWindZones and this read, so both use the same time. At t = 0
    // the three cosines sum to 3, the pulse is 0.999 and the strength 2 x (0.5 x 0.999 + 1) =
    // 2.999.
    const float t = float(timeManager->GetTimeSinceLevelLoad());
    const float phi = t * 3.1415927f * 0.25f;
    const float pulse = (std::cos(phi) + std::cos(0.375f * phi) + std::cos(0.05f * phi)) * 0.333f;
    EXPECT_FLOAT_EQ(2.0f * (0.5f * pulse + 1.0f), state.windZones[0].strength);
    module.Update(settings, state, buffer, 0, 3, 1.0f);
    // With a unit forward vector and a dt of 1 the velocity equals the strength. Treating mode 7
    // as directional would double it.
    EXPECT_FLOAT_EQ(state.windZones[0].strength, buffer.velocity[0].y) << "the mode-7 zone adds nothing";
    ExternalForcesModule::ReleaseWindZones(state);
}

TEST_F(ExternalForcesTest, ASystemWithTheModuleIsBlownInItsFrames)
{
    wind.zones = {Zone(0, Vector3f::zero, Vector3f(1.0f, 0.0f, 0.0f), 0.0f, 10.0f)};
    ParticleSystem& system = NewPlainSystem(100.0f, 5.0f, 0.0f, [](ParticleSystem& s) {
        s.GetExternalForcesModule().enabled = true;
        s.GetSettings().moveWithTransform = false;
    });
    for (int frame = 0; frame < 10; ++frame)
        Frame(system, 0.02f);
    ParticleBuffer& particles = system.GetParticles();
    // Without enough particles the loop below would pass without checking anything.
    ASSERT_GT(particles.GetParticleCount(), 5u);
    for (size_t i = 0; i < particles.GetParticleCount(); ++i)
        EXPECT_GT(particles.velocity[i].x, 0.0f);
    // The system must release the zones itself at the end of its update, as Step does for the
    // module alone.
    EXPECT_EQ(0u, system.GetState().windZones.size());
    EXPECT_FALSE(system.ComputeSupportsProcedural());
}
} // namespace
