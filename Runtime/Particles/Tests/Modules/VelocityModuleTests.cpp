// The velocity module: velocity over age in the emitter's or world axes,
// its closed form and its procedural bounds.
#include <limits>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/Tests/Modules/ModuleTestSupport.h"

namespace
{
using namespace ModuleTests;

// Checks what the velocity module writes for particles at rest at the origin. Update puts the
// curve's value into animatedVelocity, turned between emitter and world axes where the two spaces
// differ, while UpdateProcedural also moves the position by the curve's integral. The fixture
// zeroes x and z and leaves y at its default, which the axis test takes to be 1.
// CalculateProceduralBounds needs no particles, just the curves, a matrix and a lifetime.
struct VelocityFixture
{
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    VelocityModule velocity;

    VelocityFixture()
    {
        FillParticles(buffer, 4, 25.0f);
        velocity.x.SetScalar(0.0f);
        velocity.z.SetScalar(0.0f);
    }
};

TEST(VelocityModuleTest, LocalAxesFollowTheEmitterAndWorldAxesStayWorldUp)
{
    // The emitter's y axis points along world -x, so a local velocity in a world system becomes
    // (-1, 0, 0). The inverse turn takes world y to local +x.
    struct Case
    {
        const char* name;
        bool systemLocal, inWorldSpace;
        Vector3f expected;  // animated velocity of (0, 1, 0) with the emitter turned 90 degrees about z
    } const cases[] = {
        {"local axes, world system", false, false, Vector3f(-1.0f, 0.0f, 0.0f)},
        {"world axes, local system", true, true, Vector3f(1.0f, 0.0f, 0.0f)},
        {"world axes, world system", false, true, Vector3f(0.0f, 1.0f, 0.0f)},
        {"local axes, local system", true, false, Vector3f(0.0f, 1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        VelocityFixture f;
        f.settings.moveWithTransform = c.systemLocal;
        f.velocity.inWorldSpace = c.inWorldSpace;
        // The offset of 7 must not appear in the result, because velocities are turned but not
        // moved.
        PlaceEmitter(f.state, Vector3f(0.0f, 0.0f, 1.0f), 90.0f, Vector3f(0.0f, 7.0f, 0.0f));
        f.velocity.Update(f.settings, f.state, f.buffer, 0, 4);
        ExpectVectorNear(c.expected, f.buffer.animatedVelocity[3], 1e-6f, c.name);
    }
}

TEST(VelocityModuleTest, EqualSeedsGiveEqualFactorsAndOtherSeedsOthers)
{
    VelocityFixture a, b;
    for (VelocityFixture* f : {&a, &b})
    {
        MakeTwoScalars(f->velocity.x, -2.0f, 2.0f);
        MakeTwoScalars(f->velocity.y, 0.0f, 1.0f);
        // Both curves are flat, at 0 and 3, so z is 3 x r[2] at every age and can be checked
        // without evaluating a curve.
        MakeTwoCurves(f->velocity.z, {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 0.0f)},
                      {Keyframe(0.0f, 3.0f), Keyframe(1.0f, 3.0f)});
    }
    // Only the last particle gets another seed, so the first three must match exactly and the
    // fourth must differ.
    b.buffer.randomSeed[3] = 77;
    a.velocity.Update(a.settings, a.state, a.buffer, 0, 4);
    b.velocity.Update(b.settings, b.state, b.buffer, 0, 4);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(a.buffer.animatedVelocity[i], b.buffer.animatedVelocity[i]);
    EXPECT_NE(a.buffer.animatedVelocity[3], b.buffer.animatedVelocity[3]);
    float r[3];
    ParticleCurves::DrawFactors(a.buffer.randomSeed[1], kVelocityRandomSalt, r);
    // Each component uses its own factor from one draw of three. For x, a factor of 0.25 gives -2
    // + 4 x 0.25 = -1.
    ExpectVectorNear(Vector3f(-2.0f + 4.0f * r[0], r[1], 3.0f * r[2]), a.buffer.animatedVelocity[1], 1e-6f);
}

TEST(VelocityModuleTest, TheClosedFormMovesByTheIntegralAndAddsTheVelocityAtTheAge)
{
    VelocityFixture f;
    // 1 + 2a over a 2 s life, at half of it: moved 2 x (0.5 + 0.25), now 2.
    MakeCurve(f.velocity.y, {Keyframe(0.0f, 1.0f, 2.0f, 2.0f), Keyframe(1.0f, 3.0f, 2.0f, 2.0f)});
    // The integral over the normalized age is scaled by the 2 s lifetime to give a distance,
    // whereas the velocity is the curve's value as it stands.
    f.buffer.agePercent[0] = 50.0f;
    f.velocity.UpdateProcedural(f.settings, f.state, f.buffer);
    ExpectVectorNear(Vector3f(0.0f, 1.5f, 0.0f), f.buffer.position[0], 1e-5f);
    ExpectVectorNear(Vector3f(0.0f, 2.0f, 0.0f), f.buffer.animatedVelocity[0], 1e-5f);
}

TEST(VelocityModuleTest, TheBoundsHoldEveryDisplacementFromBirth)
{
    VelocityModule velocity;
    velocity.x.SetScalar(2.0f);
    velocity.y.SetScalar(-1.0f);
    MakeTwoScalars(velocity.z, -3.0f, 4.0f);
    MinMaxAABB box;
    velocity.CalculateProceduralBounds(box, Matrix4x4f(), 5.0f);
    // The box holds the displacement over 5 s and always includes the birth point: x runs from 0
    // to 2 x 5 = 10, y from -5 to 0, and z from -3 x 5 = -15 to 4 x 5 = 20.
    ExpectVectorNear(Vector3f(0.0f, -5.0f, -15.0f), box.m_Min, 1e-5f);
    ExpectVectorNear(Vector3f(10.0f, 0.0f, 20.0f), box.m_Max, 1e-5f);

    // World axes on an emitter turned 90 degrees about z: world x is local -y.
    velocity.inWorldSpace = true;
    velocity.y.SetScalar(0.0f);
    velocity.z.SetScalar(0.0f);
    ParticleSystemRuntimeState state;
    // The emitter's position of 100 must stay out of the box, which is relative to the place of
    // birth.
    PlaceEmitter(state, Vector3f(0.0f, 0.0f, 1.0f), 90.0f, Vector3f(100.0f, 0.0f, 0.0f));
    // The same box is passed again and must be overwritten: if it were only extended, the earlier
    // z range of -15 to 20 would remain. The 10 units along world x become -10 on local y.
    velocity.CalculateProceduralBounds(box, state.localToWorld, 5.0f);
    ExpectVectorNear(Vector3f(0.0f, -10.0f, 0.0f), box.m_Min, 1e-5f);
    ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), box.m_Max, 1e-5f);
}
} // namespace
