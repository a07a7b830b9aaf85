/*
 * Steps legacy emitters by fixed amounts of time and checks what they hold afterwards: capacity,
 * births per frame, bursts, frozen states, stored fields and random streams. The fixture tests
 * make an emitter with NewPointEmitter, advance it with UpdateLegacyParticles and read the result
 * from GetParticles. Emitters draw from shared random generators, so tests that compare drawn
 * values switch off earlier emitters and restart the generators; without either step the sequence
 * would shift.
 */
#include <cstring>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Particles/Legacy/Tests/LegacyParticleTestSupport.h"

namespace
{
using LegacyEmitterTest = LegacyParticleTest;

// Continuous emission multiplies rate by lifetime, while a one-shot ignores the lifetime: 10 with
// 0 seconds still gives 10. At the ceiling the continuous case holds one more, 16251 against
// 16250.
TEST(LegacyEmitterCapacity, TargetsRoundTheLifetimeRateUp)
{
    struct Row
    {
        float maxEmission, maxEnergy;
        bool oneShot;
        uint32_t expected;
    };
    const Row rows[] = {
        {50, 0.5f, false, 26},     // a whole product gets one more
        {50, 0.49f, false, 25},    // 24.5 rounded up
        {10, 0.0f, true, 10},      // one-shot: the burst
        {10.4f, 3.0f, true, 10},
        {20000, 1.0f, true, 16250},
        {20000, 1.0f, false, 16251},
        {-5, 1.0f, false, 0},      // negative counts as none
        {-5, 1.0f, true, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LegacyEmitterCapacityTarget(row.maxEmission, row.maxEnergy, row.oneShot), row.expected)
            << row.maxEmission << " x " << row.maxEnergy << (row.oneShot ? " one-shot" : "");
}

TEST_F(LegacyEmitterTest, TheCapacityCapsTheRate)
{
    // Rate 50 for 0.5 s gives a capacity of 25 + 1 = 26, while the single step of 1 s would emit
    // 50, so the buffer has to stop the emission at 26.
    EllipsoidParticleEmitter& emitter = NewPointEmitter(50, 0.5f);
    UpdateLegacyParticles(1.0f);
    EXPECT_EQ(emitter.GetParticles().capacity(), 26u);
    EXPECT_EQ(emitter.GetParticles().size(), 26u);
}

TEST_F(LegacyEmitterTest, ARateOf50At100FramesASecondAlternates)
{
    // 0.01 s at rate 50 adds half a particle per frame, so the carried fraction yields one birth
    // every second frame. The 3 s lifetime outlasts the 1 s run, so the change in size counts
    // births alone.
    EllipsoidParticleEmitter& emitter = NewPointEmitter(50, 3);
    size_t before = 0;
    int previous = -1;
    for (int frame = 0; frame < 100; ++frame)
    {
        UpdateLegacyParticles(0.01f);
        const int born = int(emitter.GetParticles().size() - before);
        before = emitter.GetParticles().size();
        ASSERT_TRUE(born == 0 || born == 1) << "frame " << frame;
        EXPECT_NE(born, previous) << "frame " << frame;
        previous = born;
    }
    EXPECT_EQ(emitter.GetParticles().size(), 50u);
}

TEST_F(LegacyEmitterTest, APausedFrameChangesNothing)
{
    EllipsoidParticleEmitter& emitter = NewPointEmitter(50, 3, "ParticleAnimator");
    emitter.rndVelocity = Vector3f(1, 1, 1);
    for (int frame = 0; frame < 5; ++frame)
        UpdateLegacyParticles(0.02f);
    const std::vector<LegacyParticle> before = emitter.GetParticles();
    const float accumulator = emitter.GetEmissionAccumulator();
    // At rate 50 this step would add 0.0045 to the accumulator; the exact comparisons below show
    // that it is treated as no time at all.
    UpdateLegacyParticles(0.00009f);
    ASSERT_EQ(emitter.GetParticles().size(), before.size());
    EXPECT_EQ(std::memcmp(emitter.GetParticles().data(), before.data(), before.size() * sizeof(LegacyParticle)), 0);
    EXPECT_EQ(emitter.GetEmissionAccumulator(), accumulator);
}

TEST_F(LegacyEmitterTest, AOneShotBurstsOnlyWhenEmpty)
{
    EllipsoidParticleEmitter& emitter = NewPointEmitter(10, 0.05f, "ParticleAnimator");
    emitter.m_OneShot = true;
    std::vector<size_t> counts;
    for (int frame = 0; frame < 5; ++frame)
    {
        // Energy runs 0.05, 0.03, 0.01, then -0.01 in the fourth frame. That frame ends with 0
        // particles instead of a new burst, because the emitter was not yet empty when it came to
        // emit.
        UpdateLegacyParticles(0.02f);
        counts.push_back(emitter.GetParticles().size());
    }
    // Born with 0.05 s left after their first frame: they live through two
    // more frames, die in the third, and the next frame bursts again.
    EXPECT_EQ(counts, (std::vector<size_t>{10, 10, 10, 0, 10}));
}

TEST_F(LegacyEmitterTest, AnInactiveOrDisabledEmitterKeepsItsParticlesFrozen)
{
    const std::function<void(EllipsoidParticleEmitter&)> freezes[] = {
        [](EllipsoidParticleEmitter& emitter) { emitter.GetGameObject()->SetActive(false); },
        [](EllipsoidParticleEmitter& emitter) { emitter.m_Enabled = false; },
    };
    for (const auto& freeze : freezes)
    {
        EllipsoidParticleEmitter& emitter = NewPointEmitter(50, 3, "ParticleAnimator");
        // A steady velocity makes any further update show up as a moved position.
        emitter.localVelocity = Vector3f(0, 1, 0);
        for (int frame = 0; frame < 3; ++frame)
            UpdateLegacyParticles(0.02f);
        freeze(emitter);
        const std::vector<LegacyParticle> before = emitter.GetParticles();
        ASSERT_FALSE(before.empty());
        for (int frame = 0; frame < 3; ++frame)
            UpdateLegacyParticles(0.02f);
        ASSERT_EQ(emitter.GetParticles().size(), before.size());
        EXPECT_EQ(std::memcmp(emitter.GetParticles().data(), before.data(), before.size() * sizeof(LegacyParticle)),
                  0);
    }
}

TEST_F(LegacyEmitterTest, AVersion1VelocityScaleIsFortyTimesSmaller)
{
    for (int version : {1, 2})
    {
        // The stored 2.0 becomes 2.0 / 40 = 0.05 under version 1 and stays 2.0 under version 2, so
        // both sides of the version check are covered.
        EllipsoidParticleEmitter& emitter = NewPointEmitter(50, 3);
        StoredLegacyFields stored{{{"emitterVelocityScale", 2.0}}, version};
        SafeReadStored(stored, emitter);
        EXPECT_FLOAT_EQ(emitter.emitterVelocityScale, version == 1 ? 0.05f : 2.0f) << "version " << version;
    }
}

TEST_F(LegacyEmitterTest, AMovingEmitterGivesItsParticlesAShareOfItsSpeed)
{
    EllipsoidParticleEmitter& emitter = NewPointEmitter(100, 3);
    Transform& transform = TransformOf(*emitter.GetGameObject());
    UpdateLegacyParticles(0.02f);
    const size_t first = emitter.GetParticles().size();
    transform.SetPosition(Vector3f(1, 0, 0));
    UpdateLegacyParticles(0.02f);
    ASSERT_GT(emitter.GetParticles().size(), first);
    for (size_t i = 0; i < first; ++i)
        EXPECT_EQ(emitter.GetParticles()[i].velocity, Vector3f(0, 0, 0));
    for (size_t i = first; i < emitter.GetParticles().size(); ++i)
    {
        const LegacyParticle& p = emitter.GetParticles()[i];
        // 1 unit in 0.02 s is 50 units per second, and 2.5 is 0.05 of that. The upper position
        // bound of 1.05 is the end of the path plus one frame of travel, 2.5 * 0.02 = 0.05.
        EXPECT_NEAR(p.velocity.x, 2.5f, 1e-4f);
        // Spread along the frame's path.
        EXPECT_GE(p.position.x, 0.0f);
        EXPECT_LE(p.position.x, 1.05f);
    }
}

TEST_F(LegacyEmitterTest, EmittersUpdateInTheOrderTheyJoined)
{
    EllipsoidParticleEmitter& a = NewPointEmitter(50, 3);
    EllipsoidParticleEmitter& b = NewPointEmitter(50, 3);
    a.rndVelocity = b.rndVelocity = Vector3f(1, 1, 1);
    UpdateLegacyParticles(0.04f);
    ASSERT_EQ(a.GetParticles().size(), 2u);
    ASSERT_EQ(b.GetParticles().size(), 2u);
    // a drew first from the shared generator: a fresh run of one emitter
    // gives a's values.
    const LegacyParticle firstOfA = a.GetParticles()[0];
    // Both earlier emitters are switched off so that c draws first after the reseed; a and b
    // joined before it and would otherwise draw ahead of it.
    b.GetGameObject()->SetActive(false);
    a.GetGameObject()->SetActive(false);
    ReseedLegacyRandom(kLegacyEllipsoidRandom);
    ReseedLegacyRandom(kLegacyEmissionRateRandom);
    EllipsoidParticleEmitter& c = NewPointEmitter(50, 3);
    c.rndVelocity = Vector3f(1, 1, 1);
    UpdateLegacyParticles(0.04f);
    ASSERT_EQ(c.GetParticles().size(), 2u);
    EXPECT_EQ(c.GetParticles()[0].velocity, firstOfA.velocity);
}

TEST_F(LegacyEmitterTest, TheGeneratorsReplayAfterASceneLoad)
{
    auto run = [this]() {
        EllipsoidParticleEmitter& emitter = NewPointEmitter(50, 3, "ParticleAnimator");
        emitter.m_Ellipsoid = Vector3f(1, 2, 3);
        emitter.rndVelocity = Vector3f(1, 1, 1);
        // A minimum below the maximum makes the rate random too, so the replay covers the emission
        // rate as well as position, velocity and force.
        emitter.minEmission = 20;
        Get<ParticleAnimator>(*emitter.GetGameObject()).rndForce = Vector3f(1, 1, 1);
        for (int frame = 0; frame < 10; ++frame)
            UpdateLegacyParticles(0.02f);
        std::vector<LegacyParticle> particles = emitter.GetParticles();
        // Switched off so that this emitter draws nothing during later runs.
        emitter.GetGameObject()->SetActive(false);
        return particles;
    };
    const std::vector<LegacyParticle> first = run();
    ASSERT_FALSE(first.empty());
    run(); // moves every generator on
    // The scene callback restarts the generators; without it the third run would carry on from the
    // state the second one left.
    GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterSceneActivated].Invoke();
    const std::vector<LegacyParticle> replay = run();
    ASSERT_EQ(replay.size(), first.size());
    EXPECT_EQ(std::memcmp(replay.data(), first.data(), first.size() * sizeof(LegacyParticle)), 0);
}
} // namespace
