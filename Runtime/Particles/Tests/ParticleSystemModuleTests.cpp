// What the modules share: keeping stored speed ranges open, and mapping
// speeds onto curve times.
#include <cmath>
#include <limits>

#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/Modules/RotationModules.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/Tests/Modules/ModuleTestSupport.h"

namespace
{
const float kMax = std::numeric_limits<float>::max();
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An open range stays as it is. Otherwise one end is set from the other: the stored 2, 1 becomes
// 0.999, 1 when the lower end moves, and 2, 2.001 when the upper end does.
TEST(SpeedRangeTest, NarrowRangesOpenByOneThousandthAtTheEndThatMoves)
{
    struct Case
    {
        Vector2f stored;
        bool moveLower;
        Vector2f expected;
    } const cases[] = {
        {Vector2f(5.0f, 5.0f), true, Vector2f(4.999f, 5.0f)},   // colour and size by speed
        {Vector2f(5.0f, 5.0f), false, Vector2f(5.0f, 5.001f)},  // rotation by speed
        {Vector2f(2.0f, 1.0f), true, Vector2f(0.999f, 1.0f)},
        {Vector2f(2.0f, 1.0f), false, Vector2f(2.0f, 2.001f)},
        {Vector2f(0.0f, 1.0f), true, Vector2f(0.0f, 1.0f)},
        {Vector2f(-3.0f, 7.0f), false, Vector2f(-3.0f, 7.0f)},
    };
    for (const Case& c : cases)
    {
        Vector2f range = c.stored;
        KeepSpeedRangeOpen(range, c.moveLower);
        EXPECT_FLOAT_EQ(c.expected.x, range.x) << c.stored.x << ", " << c.stored.y;
        EXPECT_FLOAT_EQ(c.expected.y, range.y) << c.stored.x << ", " << c.stored.y;
    }
    // The modules differ in which end they keep: colour holds the upper end and moves the lower,
    // rotation the reverse.
    ColorBySpeedModule color;
    RotationBySpeedModule rotation;
    color.range = rotation.range = Vector2f(5.0f, 5.0f);
    color.CheckConsistency();
    rotation.CheckConsistency();
    EXPECT_FLOAT_EQ(4.999f, color.range.x);
    EXPECT_EQ(5.0f, color.range.y);
    EXPECT_EQ(5.0f, rotation.range.x);
    EXPECT_FLOAT_EQ(5.001f, rotation.range.y);
}

// At 1e30 neighbouring floats lie about 7.6e22 apart, so a step of 0.001 is lost in rounding and a
// wider one is needed. At the largest float the upper end has no room to move up, so the lower one
// has to give way even when moveLower is false.
TEST(SpeedRangeTest, HugeNonFiniteAndSubPrecisionRangesGiveFiniteCurveTimes)
{
    const Vector2f ranges[] = {
        Vector2f(16384.0f, 16384.0f), Vector2f(1e30f, 1e30f),   Vector2f(-1e30f, -1e30f), Vector2f(kMax, kMax),
        Vector2f(-kMax, -kMax),       Vector2f(kNaN, 1.0f),     Vector2f(2.0f, kNaN),     Vector2f(-kInf, kInf),
        Vector2f(kNaN, kNaN),         Vector2f(1e-30f, 1e-30f), Vector2f(kMax, -kMax),
    };
    const float speeds[] = {0.0f, 1.0f, 16384.0f, 1e30f, kMax, kInf, kNaN};
    for (bool moveLower : {true, false})
        for (Vector2f range : ranges)
        {
            const Vector2f stored = range;
            KeepSpeedRangeOpen(range, moveLower);
            ASSERT_TRUE(std::isfinite(range.x) && std::isfinite(range.y)) << stored.x << ", " << stored.y;
            EXPECT_LT(range.x, range.y) << stored.x << ", " << stored.y;
            // Taken only after the range has been opened, since a linear map onto 0 to 1 needs a
            // width other than zero.
            const SpeedMapping mapping = SpeedRangeToScaleOffset(range);
            EXPECT_TRUE(std::isfinite(mapping.scale) && std::isfinite(mapping.offset)) << stored.x << ", " << stored.y;
            for (float speed : speeds)
            {
                const float t = ParticleCurves::SpeedParameter(mapping, Vector3f(speed, 0.0f, 0.0f), Vector3f::zero);
                // Both comparisons are false for NaN, so this also fails if a NaN or infinite
                // speed leaks into the curve time.
                EXPECT_TRUE(t >= 0.0f && t <= 1.0f) << "speed " << speed << " in " << stored.x << ", " << stored.y;
            }
        }
}

TEST(SpeedRangeTest, ModulesOnAStoredHugeRangeGiveDefinedValues)
{
    ParticleBuffer buffer;
    ModuleTests::FillParticles(buffer, 3);
    // Squaring 3e38 overflows a float, which makes the length infinite although both components
    // are finite.
    buffer.velocity[1] = Vector3f(3e38f, 3e38f, 0.0f);  // an infinite speed
    buffer.velocity[2] = Vector3f(kNaN, 0.0f, 0.0f);
    SizeBySpeedModule size;
    size.range = Vector2f(1e30f, 1e30f);
    // The range was written straight into the field with equal ends, so it has to be opened before
    // Evaluate uses it.
    size.CheckConsistency();
    // The curve runs from 1 to 2 and the sizes start at 1, so each result tells which end was
    // read: 1 for the start, 2 for the end.
    ModuleTests::MakeCurve(size.curve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 2.0f)});
    float sizes[3] = {1.0f, 1.0f, 1.0f};
    size.Evaluate(buffer, sizes, 0, 3);
    // An ordinary speed lies far below a range at 1e30 and is held at the start of the curve.
    EXPECT_FLOAT_EQ(1.0f, sizes[0]);
    EXPECT_FLOAT_EQ(2.0f, sizes[1]);
    EXPECT_FLOAT_EQ(1.0f, sizes[2]) << "a NaN speed reads the start";
}
} // namespace
