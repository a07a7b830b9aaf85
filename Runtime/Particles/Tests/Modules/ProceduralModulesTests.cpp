// The closed-form paths of a procedural system: the velocity, force and
// rotation modules rebuild particles where a stepped run puts them, and the
// procedural bounds hold every particle without touching any.
#include <map>

#include "Runtime/Particles/Tests/Modules/ModuleTestSupport.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
using namespace ModuleTests;

class ProceduralModulesTest : public ParticleTest
{
protected:
    // A system moved by velocity, force and rotation on curves; `stepped`
    // adds an external-forces module without wind, which rules out the
    // closed form and changes nothing else.
    ParticleSystem& NewMovingSystem(bool stepped)
    {
        return NewPlainSystem(40.0f, 2.0f, 1.0f, [stepped](ParticleSystem& s) {
            s.GetSettings().randomSeed = 4242;
            VelocityModule& velocity = s.GetVelocityModule();
            velocity.enabled = true;
            MakeCurve(velocity.x, {Keyframe(0.0f, 0.0f), Keyframe(0.5f, 2.0f), Keyframe(1.0f, 1.0f)});
            MakeTwoScalars(velocity.y, -1.0f, 1.0f);
            velocity.z.SetScalar(-0.5f);
            ForceModule& force = s.GetForceModule();
            force.enabled = true;
            force.x.SetScalar(-1.0f);
            MakeTwoCurves(force.y, {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)},
                          {Keyframe(0.0f, 2.0f), Keyframe(1.0f, 3.0f)});
            MakeCurve(force.z, {Keyframe(0.0f, 1.0f), Keyframe(0.2f, 0.0f), Keyframe(0.4f, 2.0f),
                                Keyframe(0.7f, -1.0f), Keyframe(1.0f, 0.0f)});
            RotationModule& rotation = s.GetRotationModule();
            rotation.enabled = true;
            rotation.curve.SetScalar(1.5f);
            s.GetExternalForcesModule().enabled = stepped;
            // As a read of the stored system would decide.
            s.GetState().supportsProcedural = s.ComputeSupportsProcedural();
        });
    }
};

TEST_F(ProceduralModulesTest, TheClosedFormPutsParticlesWhereSteppingDoes)
{
    ParticleSystem& procedural = NewMovingSystem(false);
    ParticleSystem& stepped = NewMovingSystem(true);
    ASSERT_TRUE(procedural.IsProcedural());
    ASSERT_FALSE(stepped.IsProcedural());
    procedural.Simulate(1.5f, true);
    stepped.Simulate(1.5f, true);

    std::map<uint32_t, size_t> bySeed;
    const ParticleBuffer& a = procedural.GetParticles();
    const ParticleBuffer& b = stepped.GetParticles();
    for (size_t i = 0; i < b.GetParticleCount(); ++i)
        bySeed[b.randomSeed[i]] = i;
    ASSERT_GT(a.GetParticleCount(), 30u);
    size_t matched = 0;
    for (size_t i = 0; i < a.GetParticleCount(); ++i)
    {
        const auto found = bySeed.find(a.randomSeed[i]);
        if (found == bySeed.end())
            continue;  // one born or dying at the edge of a step in one run only
        const size_t j = found->second;
        ++matched;
        ExpectVectorNear(b.position[j], a.position[i], 0.06f, "position");
        ExpectVectorNear(b.velocity[j] + b.animatedVelocity[j], a.velocity[i] + a.animatedVelocity[i], 0.06f,
                         "velocity");
        EXPECT_NEAR(b.rotation[j], a.rotation[i], 0.03f);
    }
    EXPECT_GE(matched + 2, a.GetParticleCount());
}

TEST_F(ProceduralModulesTest, ProceduralBoundsHoldEverySteppedParticle)
{
    ParticleSystem& system = NewMovingSystem(false);
    ASSERT_TRUE(system.IsProcedural());
    bool checked = false;
    for (int frame = 0; frame < 150; ++frame)
    {
        Frame(system, 0.02f);
        const MinMaxAABB& bounds = system.GetState().bounds;
        const ParticleBuffer& particles = system.GetParticles();
        for (size_t i = 0; i < particles.GetParticleCount(); ++i)
        {
            const Vector3f& p = particles.position[i];
            for (int axis = 0; axis < 3; ++axis)
            {
                ASSERT_GE(p[axis], bounds.m_Min[axis]) << "frame " << frame << " axis " << axis;
                ASSERT_LE(p[axis], bounds.m_Max[axis]) << "frame " << frame << " axis " << axis;
            }
            checked = true;
        }
    }
    EXPECT_TRUE(checked);
    // The box is the closed form's, not the particles': wider than they reach.
    const MinMaxAABB& bounds = system.GetState().bounds;
    EXPECT_GT(bounds.m_Max.y - bounds.m_Min.y, 4.0f);
}
} // namespace
