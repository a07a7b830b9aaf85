// The rotation modules: angular velocity over age and speed, and the
// closed-form turn of procedural particles.
#include "Runtime/Particles/Modules/RotationModules.h"
#include "Runtime/Particles/Tests/Modules/ModuleTestSupport.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
using namespace ModuleTests;

// Checks that the modules add their rate in rad/s to the buffer's angular velocities, and that the
// closed form writes the rotation directly from age and lifetime. The angular velocity array is
// optional: until SetUsesAngularVelocity is called, Update has nowhere to write and must leave the
// buffer alone. In a full system both modules add into the same array within a step, and the
// rotation is advanced from their sum.
TEST(RotationModuleTest, WithoutAngularVelocitiesOnlyTheClosedFormTurns)
{
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    FillParticles(buffer, 2, 50.0f);
    RotationModule rotation;
    rotation.curve.SetScalar(2.0f);
    rotation.Update(settings, state, buffer, 0, 2);
    EXPECT_TRUE(buffer.angularVelocity.empty());
    EXPECT_EQ(0.0f, buffer.rotation[0]);

    // Half of a 2 s life at 2 rad/s.
    rotation.UpdateProcedural(state, buffer);
    EXPECT_FLOAT_EQ(2.0f, buffer.rotation[0]);
    EXPECT_FLOAT_EQ(2.0f, buffer.rotation[1]);

    // The same call that did nothing above now has an array to add to, and the entries are
    // expected to start at zero.
    buffer.SetUsesAngularVelocity();
    rotation.Update(settings, state, buffer, 0, 2);
    EXPECT_EQ(2.0f, buffer.angularVelocity[1]);
}

TEST(RotationBySpeedModuleTest, TheCurveIsReadAtTheSpeedWithinTheRange)
{
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    FillParticles(buffer, 3);
    buffer.SetUsesAngularVelocity();
    buffer.velocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    buffer.velocity[1] = Vector3f(0.0f, 5.0f, 0.0f);
    buffer.velocity[2] = Vector3f(40.0f, 0.0f, 0.0f);
    RotationBySpeedModule module;
    module.range = Vector2f(0.0f, 10.0f);
    MakeCurve(module.curve, {Keyframe(0.0f, 0.0f, 4.0f, 4.0f), Keyframe(1.0f, 4.0f, 4.0f, 4.0f)});
    module.Update(settings, state, buffer, 0, 3);
    EXPECT_FLOAT_EQ(0.0f, buffer.angularVelocity[0]);
    EXPECT_FLOAT_EQ(2.0f, buffer.angularVelocity[1]);
    EXPECT_FLOAT_EQ(4.0f, buffer.angularVelocity[2]);
}

using RotationSystemTest = ParticleTest;

TEST_F(RotationSystemTest, BothModulesAddOnlyThisStepsContributions)
{
    ParticleSystem& system = NewPlainSystem(50.0f, 5.0f, 1.0f, [](ParticleSystem& s) {
        s.GetRotationModule().enabled = true;
        s.GetRotationModule().curve.SetScalar(2.0f);
        s.GetRotationBySpeedModule().enabled = true;
        s.GetRotationBySpeedModule().curve.SetScalar(3.0f);
    });
    for (int frame = 0; frame < 20; ++frame)
        Frame(system, 0.02f);
    const ParticleBuffer& particles = system.GetParticles();
    ASSERT_GT(particles.GetParticleCount(), 5u);
    ASSERT_TRUE(particles.usesAngularVelocity);
    // The sum is 2 + 3. If contributions were carried over from step to step, the oldest particles
    // would be near 5 x 20 = 100 after the run.
    for (size_t i = 0; i < particles.GetParticleCount(); ++i)
        EXPECT_FLOAT_EQ(5.0f, particles.angularVelocity[i]);
    // The run lasts 0.4 s, so 0.3 s of turning at 5 rad/s, or 1.5 rad, is a lower bound that
    // leaves room for the time of birth.
    EXPECT_GT(particles.rotation[0], 5.0f * 0.3f) << "the oldest has turned for most of the run";
}
} // namespace
