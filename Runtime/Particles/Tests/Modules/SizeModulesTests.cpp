// The size modules: render-size factors over age and speed.
#include <vector>

#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/Tests/Modules/ModuleTestSupport.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
using namespace ModuleTests;

// Checks that the size modules multiply their factor into a caller's array of sizes and leave the
// stored particle sizes alone. Evaluate takes a begin and end index and touches just that range.
// The speed variant first maps speed through its range to a curve time, so CheckConsistency has to
// run after a range is set to keep the range from having zero width. The last test chains size and
// colour modules through EvaluateRenderData.
TEST(SizeModuleTest, NegativeFactorsGiveSizeZero)
{
    ParticleBuffer buffer;
    FillParticles(buffer, 3, 20.0f);
    std::vector<float> sizes(3, 2.0f);
    SizeModule module;
    module.curve.SetScalar(-1.0f);
    module.Evaluate(buffer, sizes.data(), 0, 3);
    EXPECT_EQ(std::vector<float>(3, 0.0f), sizes);

    MakeTwoScalars(module.curve, 1.0f, 3.0f);
    sizes.assign(3, 2.0f);
    module.Evaluate(buffer, sizes.data(), 1, 3);
    EXPECT_EQ(2.0f, sizes[0]) << "outside the range";
    // The factor is drawn from the seed with the size module's own salt: a draw of 0.5 gives a
    // factor of 1 + 2 x 0.5 = 2 and so a size of 4.
    const float r = ParticleRandomValue(buffer.randomSeed[2], kSizeRandomSalt);
    EXPECT_FLOAT_EQ(2.0f * (1.0f + 2.0f * r), sizes[2]);
}

TEST(SizeBySpeedModuleTest, TheCurveIsReadAtTheSpeedWithinTheRange)
{
    SizeBySpeedModule module;
    MakeCurve(module.curve, {Keyframe(0.0f, 0.25f), Keyframe(1.0f, 0.75f)});
    struct Case
    {
        Vector2f range;
        float speed;
        float expected;
    } const cases[] = {
        {Vector2f(5.0f, 5.0f), 5.0f, 0.75f},  // read as (4.999, 5): speed 5 is the end
        {Vector2f(1.0f, 2.0f), 0.0f, 0.25f},  // at rest below the range: the start
        {Vector2f(1.0f, 2.0f), 9.0f, 0.75f},
    };
    for (const Case& c : cases)
    {
        module.range = c.range;
        // With equal ends the mapping would divide by zero. Lowering x to 4.999 puts a speed of 5
        // at curve time 1, the end of the curve.
        module.CheckConsistency();
        ParticleBuffer buffer;
        FillParticles(buffer, 1);
        buffer.velocity[0] = Vector3f(c.speed, 0.0f, 0.0f);
        // Starting from 1, the result is the bare factor.
        float size = 1.0f;
        module.Evaluate(buffer, &size, 0, 1);
        EXPECT_FLOAT_EQ(c.expected, size) << "speed " << c.speed;
    }
    module.range = Vector2f(5.0f, 5.0f);
    module.CheckConsistency();
    EXPECT_FLOAT_EQ(4.999f, module.range.x);
    EXPECT_EQ(5.0f, module.range.y);
}

using RenderModulesTest = ParticleTest;

TEST_F(RenderModulesTest, RenderValuesComeFromTheEnabledModulesAndTheStoredOnesStay)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 1.0f, [](ParticleSystem& s) {
        s.GetInitialModule().startSize.SetScalar(2.0f);
        s.GetSizeModule().enabled = true;
        s.GetSizeModule().curve.SetScalar(0.5f);
        s.GetSizeBySpeedModule().enabled = true;
        s.GetSizeBySpeedModule().curve.SetScalar(3.0f);
        s.GetColorModule().enabled = true;
        s.GetColorModule().gradient.maxColor = ColorRGBA32(127, 255, 255, 255);
        s.GetColorBySpeedModule().enabled = true;
        s.GetColorBySpeedModule().gradient.maxColor = ColorRGBA32(255, 255, 255, 63);
    });
    ParticleBuffer& buffer = system.GetParticles();
    // The particles are made by hand and no frame is run, so the buffer holds just what Start
    // writes, including the start size of 2.
    const size_t first = system.ReserveNewParticles(buffer, 2);
    system.GetInitialModule().Start(system.GetSettings(), buffer, Matrix4x4f(), first, 0.0f);
    ParticleRenderArrays arrays;
    arrays.count = 2;
    // The arrays start at zero, so a size of 3 can only appear if EvaluateRenderData first copies
    // in the stored values instead of multiplying what is there.
    arrays.color.resize_initialized(2, ColorRGBA32(0, 0, 0, 0));
    arrays.size.resize_initialized(2, 0.0f);
    system.EvaluateRenderData(buffer, arrays, 0, 2);
    // Both size factors apply to the start size: 2 x 0.5 x 3 = 3. The colours multiply in the same
    // way, red coming from one gradient and alpha from the other.
    EXPECT_FLOAT_EQ(3.0f, arrays.size[1]);
    EXPECT_EQ(ColorRGBA32(127, 255, 255, 63), arrays.color[1]);
    EXPECT_EQ(2.0f, buffer.size[1]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), buffer.color[1]);
}
} // namespace
