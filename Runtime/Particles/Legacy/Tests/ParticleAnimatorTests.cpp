#include <cmath>

#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Particles/Legacy/Tests/LegacyParticleTestSupport.h"

namespace
{
using ParticleAnimatorTest = LegacyParticleTest;

// One particle of a one-shot emitter, moving at `speed` along x.
EllipsoidParticleEmitter& OneParticle(EllipsoidParticleEmitter& emitter, float speed)
{
    emitter.m_OneShot = true;
    emitter.localVelocity = Vector3f(speed, 0, 0);
    return emitter;
}

TEST_F(ParticleAnimatorTest, DampingIsPerSecondWhateverTheFrameRate)
{
    for (float dt : {0.01f, 0.02f, 0.1f})
    {
        EllipsoidParticleEmitter& emitter = OneParticle(NewPointEmitter(1, 10, "ParticleAnimator"), 10);
        Get<ParticleAnimator>(*emitter.GetGameObject()).SetDamping(0.5f);
        const int frames = int(std::lround(1.0f / dt));
        for (int frame = 0; frame < frames; ++frame)
            UpdateLegacyParticles(dt);
        ASSERT_EQ(emitter.GetParticles().size(), 1u);
        EXPECT_NEAR(emitter.GetParticles()[0].velocity.x, 5.0f, 1e-3f) << "dt " << dt;
        emitter.GetGameObject()->SetActive(false);
    }
}

TEST_F(ParticleAnimatorTest, SizeGrowOneDoublesEverySecond)
{
    EllipsoidParticleEmitter& emitter = OneParticle(NewPointEmitter(1, 3, "ParticleAnimator"), 0);
    emitter.minSize = emitter.maxSize = 0.5f;
    Get<ParticleAnimator>(*emitter.GetGameObject()).sizeGrow = 1.0f;
    for (int frame = 0; frame < 50; ++frame)
        UpdateLegacyParticles(0.02f);
    ASSERT_EQ(emitter.GetParticles().size(), 1u);
    EXPECT_NEAR(emitter.GetParticles()[0].size, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(emitter.GetUpdateInfo().maxParticleSize, 0.5f * 8.0f) << "maxSize x 2^maxEnergy";
}

TEST_F(ParticleAnimatorTest, EnergyReachingZeroDiesThatFrameUnlessStopped)
{
    auto& animator = Get<ParticleAnimator>(NewGameObject("ParticleAnimator"));
    LegacyParticleUpdateInfo info;
    LegacyParticle particle{};
    particle.energy = 0.25f;
    particle.startEnergy = 1.0f;
    std::vector<LegacyParticle> particles{particle, particle};
    particles[1].energy = 1.0f;
    animator.UpdateAnimator(particles, info, 0.25f);
    ASSERT_EQ(particles.size(), 1u) << "exactly 0 left: dead";
    EXPECT_FLOAT_EQ(particles[0].energy, 0.75f) << "the moved particle is aged in the same pass";
    animator.stopSimulation = true;
    animator.UpdateAnimator(particles, info, 0.25f);
    EXPECT_FLOAT_EQ(particles[0].energy, 0.75f);
}

TEST_F(ParticleAnimatorTest, StoredDampingIsClampedToTheUnitRange)
{
    const std::pair<double, float> rows[] = {{1.5, 1.0f}, {-0.2, 0.0f}, {0.3, 0.3f}};
    for (auto [stored, expected] : rows)
    {
        auto& animator = Get<ParticleAnimator>(NewGameObject("ParticleAnimator"));
        StoredLegacyFields fields{{{"damping", stored}}, 1};
        SafeReadStored(fields, animator);
        EXPECT_FLOAT_EQ(animator.GetDamping(), expected) << stored;
    }
}

// The stored autodestruct flag, alone, as older data may hold it.
struct StoredAutodestruct
{
    bool autodestruct;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(autodestruct, "autodestruct");
    }
};

// Reading the flag again (a prefab revert, an undo) must not forget that the
// animator has already seen its particles, or it would never destroy itself.
TEST_F(ParticleAnimatorTest, ReadingAutodestructKeepsWhatTheAnimatorHasSeen)
{
    const struct
    {
        bool sawParticles;
        bool stored;
        int32_t expected;
    } rows[] = {{true, true, 2}, {false, true, 1}, {true, false, 0}};
    for (const auto& row : rows)
    {
        auto& animator = Get<ParticleAnimator>(NewGameObject("ParticleAnimator"));
        animator.SetAutodestruct(true);
        if (row.sawParticles)
        {
            LegacyParticleUpdateInfo info;
            LegacyParticle particle{};
            particle.startEnergy = particle.energy = 10.0f;
            std::vector<LegacyParticle> particles{particle};
            animator.UpdateAnimator(particles, info, 0.01f);
        }
        StoredAutodestruct stored{row.stored};
        SafeReadObject(StoredTypeTree(stored, "ParticleAnimator"), WriteStream(stored), animator);
        EXPECT_EQ(animator.GetAutodestructState(), row.expected) << row.sawParticles << " " << row.stored;
    }
}

TEST_F(ParticleAnimatorTest, TheDefaultColoursFadeInAndOut)
{
    auto& animator = Get<ParticleAnimator>(NewGameObject("ParticleAnimator"));
    const std::pair<float, int> rows[] = {{1.0f, 10}, {0.75f, 180}, {0.5f, 255}, {0.25f, 180}, {0.0001f, 10}};
    for (auto [lifeLeft, alpha] : rows)
    {
        LegacyParticleUpdateInfo info;
        LegacyParticle particle{};
        particle.startEnergy = 1.0f;
        particle.energy = lifeLeft + 0.001f;
        std::vector<LegacyParticle> particles{particle};
        animator.AnimateParticles(particles, info, 0.001f);
        ASSERT_EQ(particles.size(), 1u);
        EXPECT_NEAR(particles[0].color.a, alpha, 1) << "life left " << lifeLeft;
        EXPECT_EQ(particles[0].color.r, 255);
    }
}

TEST_F(ParticleAnimatorTest, AnAutodestructingOneShotIsGoneTheFrameAfterItsLastParticle)
{
    EllipsoidParticleEmitter& emitter = OneParticle(NewPointEmitter(10, 0.05f, "ParticleAnimator"), 0);
    Kyvex::GameObject& gameObject = *emitter.GetGameObject();
    Get<ParticleAnimator>(gameObject).SetAutodestruct(true);
    const int id = gameObject.GetInstanceID();
    std::vector<size_t> counts;
    for (int frame = 0; frame < 4; ++frame)
    {
        UpdateLegacyParticles(0.02f);
        RunDelayedCalls();
        counts.push_back(emitter.GetParticles().size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{10, 10, 10, 0}));
    ASSERT_NE(FindLoadedObject(id), nullptr) << "the last particle died this frame";
    UpdateLegacyParticles(0.02f);
    EXPECT_TRUE(emitter.GetParticles().empty()) << "no second burst";
    RunDelayedCalls();
    EXPECT_EQ(FindLoadedObject(id), nullptr);
}

TEST_F(ParticleAnimatorTest, WithoutDampingOrForcesParticlesKeepTheirVelocity)
{
    auto& animator = Get<ParticleAnimator>(NewGameObject("ParticleAnimator"));
    animator.SetDamping(1.0f);
    LegacyParticleUpdateInfo info;
    LegacyParticle particle{};
    particle.startEnergy = particle.energy = 10.0f;
    particle.velocity = Vector3f(3, -4, 1);
    std::vector<LegacyParticle> particles{particle};
    for (int frame = 0; frame < 50; ++frame)
        animator.AnimateParticles(particles, info, 0.02f);
    ASSERT_EQ(particles.size(), 1u);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_FLOAT_EQ(particles[0].velocity[axis], particle.velocity[axis]) << axis;
        EXPECT_NEAR(particles[0].position[axis], particle.velocity[axis], 1e-4f) << "one second in a straight line";
    }
}

TEST_F(ParticleAnimatorTest, ShrinkingParticlesKeepTheEmittersSizeLimit)
{
    EllipsoidParticleEmitter& emitter = OneParticle(NewPointEmitter(1, 3, "ParticleAnimator"), 0);
    emitter.minSize = emitter.maxSize = 0.5f;
    Get<ParticleAnimator>(*emitter.GetGameObject()).sizeGrow = -0.5f;
    for (int frame = 0; frame < 50; ++frame)
        UpdateLegacyParticles(0.02f);
    ASSERT_EQ(emitter.GetParticles().size(), 1u);
    EXPECT_NEAR(emitter.GetParticles()[0].size, 0.25f, 1e-4f) << "half its size after a second";
    EXPECT_FLOAT_EQ(emitter.GetUpdateInfo().maxParticleSize, 0.5f);
}

TEST_F(ParticleAnimatorTest, ARotationAxisTurnsVelocitiesByItsLengthPerSecond)
{
    auto& animator = Get<ParticleAnimator>(NewGameObject("ParticleAnimator"));
    animator.SetDamping(1.0f);
    animator.worldRotationAxis = Vector3f(0, 0, 0.5f);
    LegacyParticleUpdateInfo info;
    info.useWorldSpace = true;
    LegacyParticle particle{};
    particle.startEnergy = particle.energy = 10.0f;
    particle.velocity = Vector3f(1, 0, 0);
    std::vector<LegacyParticle> particles{particle};
    for (int frame = 0; frame < 100; ++frame)
        animator.AnimateParticles(particles, info, 0.01f);
    ASSERT_EQ(particles.size(), 1u);
    const Vector3f v = particles[0].velocity;
    EXPECT_NEAR(std::atan2(v.y, v.x), 0.5f, 1e-3f) << "about L radians around +z, anticlockwise";
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_GT(std::hypot(v.x, v.y), 1.0f) << "first-order steps make the speed grow";
    EXPECT_LT(std::hypot(v.x, v.y), 1.01f);
}
} // namespace
