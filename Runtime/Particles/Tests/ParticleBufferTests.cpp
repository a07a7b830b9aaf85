/*
 * Checks a particle store that keeps one array per attribute, some of them optional, and must keep
 * them all in step as particles are added, copied, swapped or appended. Most tests number the
 * particles, run one operation and look for the numbers in their new slots. The rest cover the two
 * alternating collision event lists, the layout in memory the caller provides, and the count of
 * leading particles whose animated velocity is known to be zero, which drops when an unknown value
 * enters that part.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
// Particles numbered by their position's x (and their seed), so moves show.
void FillNumbered(ParticleBuffer& buffer, size_t count)
{
    // The arrays are written by index below, so the size has to be set first. Optional arrays are
    // left alone; a test that wants them switches them on itself.
    buffer.SetSize(count);
    for (size_t i = 0; i < count; ++i)
    {
        buffer.position[i] = Vector3f(float(i), 0.0f, 0.0f);
        buffer.velocity[i] = buffer.animatedVelocity[i] = Vector3f::zero;
        buffer.rotation[i] = buffer.size[i] = buffer.agePercent[i] = buffer.invStartLifetime[i] = float(i);
        buffer.color[i] = ColorRGBA32(uint8_t(i), 0, 0, 255);
        buffer.randomSeed[i] = uint32_t(i);
    }
}

TEST(ParticleBufferTest, ANewBufferHoldsNothingAndCountsItsMemoryAsParticles)
{
    ParticleBuffer buffer;
    EXPECT_EQ(0u, buffer.GetParticleCount());
    // Generic because the arrays differ in element type. One accumulator and one event list stand
    // for their pairs.
    auto check = [](const auto& array, const char* name) {
        EXPECT_TRUE(array.empty()) << name;
        EXPECT_EQ(kMemParticles, array.get_memory_label()) << name;
    };
    check(buffer.position, "position");
    check(buffer.axisOfRotation, "axisOfRotation");
    check(buffer.rotation, "rotation");
    check(buffer.angularVelocity, "angularVelocity");
    check(buffer.size, "size");
    check(buffer.color, "color");
    check(buffer.randomSeed, "randomSeed");
    check(buffer.agePercent, "agePercent");
    check(buffer.invStartLifetime, "invStartLifetime");
    check(buffer.emitAccumulator[1], "emitAccumulator");
    check(buffer.collisionEvents[0], "collisionEvents");
}

TEST(ParticleBufferTest, OptionalArraysStartFilledForTheParticlesAlive)
{
    ParticleBuffer buffer;
    FillNumbered(buffer, 3);
    // Switched on only after three particles exist, so the call itself must size the arrays and
    // fill in the defaults: an axis of +y and no spin.
    buffer.SetUsesAxisOfRotation();
    buffer.SetUsesAngularVelocity();
    ASSERT_EQ(3u, buffer.axisOfRotation.size());
    ASSERT_EQ(3u, buffer.angularVelocity.size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), buffer.axisOfRotation[i]);
        EXPECT_EQ(0.0f, buffer.angularVelocity[i]);
    }
    // Once on, they follow the count.
    buffer.SetSize(5);
    EXPECT_EQ(5u, buffer.axisOfRotation.size());
    EXPECT_EQ(5u, buffer.angularVelocity.size());
}

TEST(ParticleBufferTest, MoreAccumulatorsZeroFillOnlyTheNewOnes)
{
    ParticleBuffer buffer;
    FillNumbered(buffer, 2);
    buffer.SetNumEmitAccumulators(1);
    buffer.emitAccumulator[0][0] = 0.5f;
    buffer.emitAccumulator[0][1] = 0.25f;
    // Raising the number from 1 to 2 must add the second array without resetting the first, whose
    // fractions are emission still owed.
    buffer.SetNumEmitAccumulators(2);
    EXPECT_EQ(2, buffer.numEmitAccumulators);
    EXPECT_EQ(0.5f, buffer.emitAccumulator[0][0]);
    EXPECT_EQ(0.25f, buffer.emitAccumulator[0][1]);
    EXPECT_EQ(std::vector<float>({0.0f, 0.0f}),
              std::vector<float>(buffer.emitAccumulator[1].begin(), buffer.emitAccumulator[1].end()));
    // A request above the maximum is cut down to it, not refused.
    buffer.SetNumEmitAccumulators(7);
    EXPECT_EQ(ParticleBuffer::kMaxEmitAccumulators, buffer.numEmitAccumulators);
}

TEST(ParticleBufferTest, CopyAndSwapMoveEveryPresentArray)
{
    ParticleBuffer buffer;
    FillNumbered(buffer, 3);
    buffer.SetUsesAngularVelocity();
    buffer.angularVelocity[2] = 7.0f;
    // The destination comes first: x goes from 0, 1, 2 to 2, 1, 2, and the swap below then gives
    // 1, 2, 2. The spin of 7 travels with particle 2 into slot 0 and on to slot 1.
    buffer.CopyParticle(0, 2);
    EXPECT_EQ(2.0f, buffer.position[0].x);
    EXPECT_EQ(2u, buffer.randomSeed[0]);
    EXPECT_EQ(7.0f, buffer.angularVelocity[0]);
    buffer.SwapParticles(0, 1);
    EXPECT_EQ(1.0f, buffer.position[0].x);
    EXPECT_EQ(2.0f, buffer.position[1].x);
    EXPECT_EQ(7.0f, buffer.angularVelocity[1]);
    EXPECT_EQ(2, buffer.color[1].r);
}

TEST(ParticleBufferTest, CopyFromAppendsAnotherBuffersParticlesAtAnIndex)
{
    ParticleBuffer main, staging;
    FillNumbered(main, 2);
    FillNumbered(staging, 2);
    staging.position[1] = Vector3f(9.0f, 0.0f, 0.0f);
    for (ParticleBuffer* buffer : {&main, &staging})
    {
        buffer->SetUsesAxisOfRotation();
        buffer->SetNumEmitAccumulators(1);
    }
    staging.axisOfRotation[1] = Vector3f::zAxis;
    staging.emitAccumulator[0][1] = 0.75f;
    // The room is made before the copy: staging's two particles land in slots 2 and 3, so its
    // particle 1 is read back at 2 + 1 = 3, while main's own particle 1 stays as it was.
    main.SetSize(4);
    main.CopyFrom(staging, 2, true, true);
    EXPECT_EQ(9.0f, main.position[3].x);
    EXPECT_EQ(1.0f, main.position[1].x);
    EXPECT_EQ(Vector3f::zAxis, main.axisOfRotation[3]);
    EXPECT_EQ(0.75f, main.emitAccumulator[0][3]);
}

TEST(ParticleBufferTest, CollisionEventListsAlternateAndAreFreedWhenSwitchedOff)
{
    ParticleBuffer buffer;
    buffer.SetUsesCollisionEvents(true);
    // Body 10 comes twice and out of order, so the sort has to bring its two events together
    // without dropping one.
    for (int body : {30, 10, 20, 10})
    {
        ParticleCollisionEvent event;
        event.bodyInstanceID = body;
        event.colliderInstanceID = body + 1;
        buffer.AddCollisionEvent(event);
    }
    buffer.SortCollisionEvents();
    std::vector<int> bodies;
    for (const ParticleCollisionEvent& event : buffer.GetCurrentCollisionEvents())
        bodies.push_back(event.bodyInstanceID);
    EXPECT_EQ(std::vector<int>({10, 10, 20, 30}), bodies);

    // A swap makes the other list current and empties it, while the list just filled stays
    // readable until the next swap. So list 0 still holds its four events after the first swap and
    // loses them after the second, when it becomes current again.
    buffer.SwapCollisionEventLists();
    EXPECT_EQ(1, buffer.currentCollisionEventList);
    EXPECT_TRUE(buffer.GetCurrentCollisionEvents().empty());
    EXPECT_EQ(4u, buffer.collisionEvents[0].size());
    buffer.SwapCollisionEventLists();
    EXPECT_TRUE(buffer.collisionEvents[0].empty());
    EXPECT_TRUE(buffer.collisionEvents[1].empty());

    buffer.AddCollisionEvent(ParticleCollisionEvent());
    buffer.SetUsesCollisionEvents(false);
    EXPECT_TRUE(buffer.GetCurrentCollisionEvents().empty());
    // A capacity of zero shows that the memory was given back; clearing alone would leave it
    // allocated.
    EXPECT_EQ(0u, buffer.GetCurrentCollisionEvents().capacity());
}

TEST(ParticleBufferTest, ExternalMemoryIsLaidOutArrayAfterArray)
{
    constexpr size_t kStride = 4;
    ParticleBuffer buffer;
    // The optional arrays are chosen before the memory is attached, since the layout has to
    // reserve a place for each of them.
    buffer.SetUsesAngularVelocity();
    buffer.SetUsesAxisOfRotation();
    buffer.SetNumEmitAccumulators(2);
    alignas(16) unsigned char block[kStride * ParticleBuffer::kMaxBytesPerParticle] = {};
    buffer.AttachExternalMemory(block, kStride);
    EXPECT_EQ(kStride, buffer.GetParticleCount());

    // position, velocity, animatedVelocity, rotation, angularVelocity, size,
    // color, randomSeed, agePercent, invStartLifetime, axisOfRotation, the
    // two accumulators: every byte of the largest particle.
    const size_t offsets[] = {0, 12, 24, 36, 40, 44, 48, 52, 56, 60, 64, 76, 80};
    const void* arrays[] = {buffer.position.data(),   buffer.velocity.data(),         buffer.animatedVelocity.data(),
                            buffer.rotation.data(),   buffer.angularVelocity.data(),  buffer.size.data(),
                            buffer.color.data(),      buffer.randomSeed.data(),       buffer.agePercent.data(),
                            buffer.invStartLifetime.data(), buffer.axisOfRotation.data(),
                            buffer.emitAccumulator[0].data(), buffer.emitAccumulator[1].data()};
    // An offset is the bytes per particle of the arrays before it, times the stride. Rotation
    // follows three vectors of 12 bytes, so it starts at 36 * 4 = 144.
    for (size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(static_cast<const void*>(block + offsets[i] * kStride), arrays[i]) << i;
    // The buffer never frees what it views.
    buffer.position[3] = Vector3f(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(3.0f, reinterpret_cast<const Vector3f*>(block)[3].z);
}
// The known-zero animated velocities: what each operation leaves known, and
// that a clear writes every particle that is not known to be zero.
TEST(ParticleBufferTest, TheZeroAnimatedVelocitiesAreKnownThroughMovesAndGrowth)
{
    ParticleBuffer buffer;
    FillNumbered(buffer, 6);
    for (size_t i = 0; i < 6; ++i)
        buffer.animatedVelocity[i] = Vector3f(1.0f, 2.0f, 3.0f);
    // The question is about the first n particles, not particle n. For none of them the answer is
    // yes even here, where nothing has been cleared.
    EXPECT_FALSE(buffer.IsAnimatedVelocityZero(1));
    EXPECT_TRUE(buffer.IsAnimatedVelocityZero(0));
    // The end is exclusive: clearing 0 to 4 makes four particles known and leaves the fifth
    // unknown.
    buffer.ClearAnimatedVelocity(0, 4);
    EXPECT_TRUE(buffer.IsAnimatedVelocityZero(4));
    EXPECT_FALSE(buffer.IsAnimatedVelocityZero(5));
    // A later clear starting inside the known part extends it.
    buffer.ClearAnimatedVelocity(2, 6);
    EXPECT_TRUE(buffer.IsAnimatedVelocityZero(6));
    // Reads the values themselves, since the count alone could claim zeros that were never
    // written: particles 4 and 5 still held (1, 2, 3) before the second clear.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Vector3f::zero, buffer.animatedVelocity[i]) << i;

    struct Case
    {
        const char* what;
        void (*change)(ParticleBuffer&);
        size_t knownAfter;  // the largest count still known to be zero
    } const cases[] = {
        {"moves inside the known part", [](ParticleBuffer& b) { b.CopyParticle(1, 5); b.SwapParticles(0, 4); }, 6},
        {"shrinking", [](ParticleBuffer& b) { b.SetSize(3); }, 3},
        {"growing leaves the new ones unknown", [](ParticleBuffer& b) { b.SetSize(8); }, 6},
        {"a new particle moved into a known slot", [](ParticleBuffer& b) { b.SetSize(8); b.CopyParticle(2, 7); }, 2},
        {"a swap with a new particle", [](ParticleBuffer& b) { b.SetSize(8); b.SwapParticles(7, 4); }, 4},
        {"a write marked from index 3", [](ParticleBuffer& b) { b.MarkAnimatedVelocityWritten(3); }, 3},
        {"another buffer's particles copied in at 5",
         [](ParticleBuffer& b) {
             ParticleBuffer other;
             // These velocities are zero too, but were written directly and not through a clear,
             // so the buffer cannot know it. Copied in at 5, they cut the known part from 6 to 5.
             FillNumbered(other, 2);
             b.SetSize(7);
             b.CopyFrom(other, 5, false, false);
         },
         5},
        {"external memory", [](ParticleBuffer& b) {
             // Static because the buffer goes on viewing the block after this function returns.
             // Its bytes start as zero, yet nothing counts as known: attached memory is not
             // inspected.
             static unsigned char block[4 * ParticleBuffer::kMaxBytesPerParticle];
             b.AttachExternalMemory(block, 4);
         }, 0},
    };
    for (const Case& c : cases)
    {
        ParticleBuffer b;
        FillNumbered(b, 6);
        // Each case starts with all six known, so a lower number afterwards is the doing of the
        // change alone.
        b.ClearAnimatedVelocity(0, 6);
        c.change(b);
        EXPECT_TRUE(b.IsAnimatedVelocityZero(c.knownAfter)) << c.what;
        // Together the two checks pin the exact count. After shrinking to 3, asking about 4 goes
        // past the last particle and must answer no.
        EXPECT_FALSE(b.IsAnimatedVelocityZero(c.knownAfter + 1)) << c.what;
    }
}
} // namespace
