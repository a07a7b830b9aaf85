// The colour modules: tints of the render colours over age and speed.
#include <vector>

#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/Tests/Modules/ModuleTestSupport.h"

namespace
{
using namespace ModuleTests;

// The channels differ, so a swapped channel would show, and the full alpha makes an alpha tint
// readable.
const ColorRGBA32 kStart(200, 100, 50, 255);

// n render colours of kStart for particles at `agePercent`.
struct ColorFixture
{
    ParticleBuffer buffer;
    std::vector<ColorRGBA32> colors;

    // The render colours lie outside the particle buffer: Update reads the particles from the
    // buffer and multiplies its tint into this array in place. A fixture is therefore good for one
    // Update per check, as a second would tint the result again.
    explicit ColorFixture(size_t n, float agePercent = 0.0f) : colors(n, kStart) { FillParticles(buffer, n, agePercent); }
};

// A gradient of two colour keys (times 0..65535) and opaque alpha.
GradientNEW TwoKeyGradient(ColorRGBA32 first, uint16_t firstTime, ColorRGBA32 last, uint16_t lastTime)
{
    GradientNEW g;
    g.m_Keys[0] = first;
    g.m_Keys[1] = last;
    g.m_ColorTimes[0] = firstTime;
    g.m_ColorTimes[1] = lastTime;
    g.m_NumColorKeys = 2;
    // The alpha of the colours passed in is overwritten with 255. A test that needs another alpha
    // has to set it on the keys after this call.
    g.m_Keys[0].a = g.m_Keys[1].a = 255;
    g.m_AlphaTimes[0] = 0;
    g.m_AlphaTimes[1] = 65535;
    g.m_NumAlphaKeys = 2;
    return g;
}

TEST(ColorModuleTest, WhiteLeavesColoursAndTransparentBlackZeroesThemInEveryState)
{
    // A tint channel c scales a colour by (c + 1) / 256, rounded down: 255 leaves the value as it
    // is, and 0 turns even 255 into 255 / 256 = 0.
    const ColorRGBA32 white(255, 255, 255, 255), black(0, 0, 0, 0);
    struct Case
    {
        const char* name;
        SInt16 state;
        ColorRGBA32 color;
        ColorRGBA32 expected;
    } const cases[] = {
        {"one colour white", kGradientColor, white, kStart},
        {"two colours white", kGradientTwoColors, white, kStart},
        {"gradient white", kGradientGradient, white, kStart},
        {"two gradients white", kGradientTwoGradients, white, kStart},
        {"one colour black", kGradientColor, black, black},
        {"two colours black", kGradientTwoColors, black, black},
        {"gradient black", kGradientGradient, black, black},
        {"two gradients black", kGradientTwoGradients, black, black},
    };
    for (const Case& c : cases)
    {
        ColorModule module;
        module.gradient.minMaxState = c.state;
        // Both colours and both gradients get the case's colour, so the result depends neither on
        // the random blend nor on the age, only on the state reading its own fields.
        module.gradient.minColor = module.gradient.maxColor = c.color;
        module.gradient.minGradient = module.gradient.maxGradient = TwoKeyGradient(c.color, 0, c.color, 65535);
        // The helper made the keys opaque, so the alpha of the case is put back here; without this
        // the black gradients would leave the alpha at 255.
        for (GradientNEW* g : {&module.gradient.minGradient, &module.gradient.maxGradient})
            g->m_Keys[0].a = g->m_Keys[1].a = c.color.a;
        ColorFixture f(8, 40.0f);
        module.Update(f.buffer, f.colors.data(), 0, 8);
        for (const ColorRGBA32& color : f.colors)
            EXPECT_EQ(c.expected, color) << c.name;
    }
}

TEST(ColorModuleTest, TwoColoursKeepOneColourPerParticleForLife)
{
    ColorModule module;
    module.gradient.minMaxState = kGradientTwoColors;
    module.gradient.minColor = ColorRGBA32(255, 0, 0, 255);
    module.gradient.maxColor = ColorRGBA32(0, 0, 255, 255);
    std::vector<ColorRGBA32> first;
    // The age changes and the particles are filled anew, but the seeds come out the same, so a
    // particle must get the same colour each time.
    for (float age : {1.0f, 50.0f, 99.0f})
    {
        ColorFixture f(16, age);
        // On white the tint comes through unchanged, so the output can be compared with the
        // blended colour itself.
        f.colors.assign(16, ColorRGBA32(255, 255, 255, 255));
        module.Update(f.buffer, f.colors.data(), 0, 16);
        for (size_t i = 0; i < 16; ++i)
        {
            // The same draw as in the module: the particle's seed and the colour salt give one
            // byte, which is the blend weight. Nothing in it depends on age.
            const uint32_t b = RandomByte(ParticleRandomDraw(f.buffer.randomSeed[i], kColorRandomSalt));
            const ColorRGBA32 expected = ColorRGBA32::FromPacked(
                LerpPackedColor(module.gradient.minColor.GetPacked(), module.gradient.maxColor.GetPacked(), b));
            EXPECT_EQ(expected, f.colors[i]);
            EXPECT_EQ(0, f.colors[i].g);
            // Red falls and blue rises by the same amount and both round down, so they add up to
            // 254 for weights from 1 to 255. A weight of 128 gives 127 and 127.
            EXPECT_EQ(255, f.colors[i].r + f.colors[i].b + 1) << "between red and blue";
        }
        if (first.empty())
            first = f.colors;
        EXPECT_EQ(first, f.colors) << "age " << age;
    }
    // Two particles must differ, or a single colour for all would pass the checks above.
    EXPECT_NE(first[0], first[1]);
}

TEST(ColorModuleTest, FewerThanTwoColourKeysTintByAlphaAndTheLastKeyHoldsToTheEnd)
{
    ColorModule module;
    module.gradient.minMaxState = kGradientGradient;
    GradientNEW& g = module.gradient.maxGradient;
    g = TwoKeyGradient(ColorRGBA32(255, 0, 0, 128), 0, ColorRGBA32(0, 255, 0, 128), 65535);
    // Needed although the colours above have alpha 128, since the helper sets it to 255.
    g.m_Keys[0].a = g.m_Keys[1].a = 128;
    g.m_NumColorKeys = 1;
    ColorFixture f(2, 30.0f);
    module.Update(f.buffer, f.colors.data(), 0, 2);
    // The colour channels stay at 200, 100 and 50 although the one key is red. Alpha becomes 255 *
    // 129 / 256, rounded down to 128.
    EXPECT_EQ(ColorRGBA32(200, 100, 50, (255 * 129) >> 8), f.colors[0]);

    // Black at 0 to white at half the life: white from there on.
    g = TwoKeyGradient(ColorRGBA32(0, 0, 0, 255), 0, ColorRGBA32(255, 255, 255, 255), 32768);
    // Half the life is key 32768, exactly the time of the last colour key, so 50 is the first age
    // that must give full white.
    for (float age : {50.0f, 75.0f, 100.0f})
    {
        ColorFixture late(1, age);
        module.Update(late.buffer, late.colors.data(), 0, 1);
        EXPECT_EQ(kStart, late.colors[0]) << "age " << age;
    }
    ColorFixture early(1, 0.0f);
    module.Update(early.buffer, early.colors.data(), 0, 1);
    // A black tint clears the colour only; the gradient's alpha of 255 keeps the particle opaque.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), early.colors[0]);
}

TEST(ColorBySpeedModuleTest, SpeedsOutsideTheRangeTakeTheGradientsEnds)
{
    ColorBySpeedModule module;
    // Speeds from 2 to 10 are spread over the gradient from 0 to 1, and those outside take its
    // ends: 1 gives the same black as 2, and 25 the same white as 10.
    module.range = Vector2f(2.0f, 10.0f);
    module.gradient.minMaxState = kGradientGradient;
    module.gradient.maxGradient = TwoKeyGradient(ColorRGBA32(0, 0, 0, 255), 0, ColorRGBA32(255, 255, 255, 255), 65535);
    struct Case
    {
        float speed;
        ColorRGBA32 expected;
    } const cases[] = {
        {0.0f, ColorRGBA32(0, 0, 0, 255)},
        {1.0f, ColorRGBA32(0, 0, 0, 255)},
        {2.0f, ColorRGBA32(0, 0, 0, 255)},
        {10.0f, kStart},
        {25.0f, kStart},
    };
    for (const Case& c : cases)
    {
        ColorFixture f(1);
        // The speed counts the animated velocity too.
        f.buffer.velocity[0] = Vector3f(0.0f, c.speed * 0.75f, 0.0f);
        // The speed is the length of the summed velocities. For speed 10 the first part alone
        // would be 7.5, about 0.69 along the gradient, which is grey instead of white.
        f.buffer.animatedVelocity[0] = Vector3f(0.0f, c.speed * 0.25f, 0.0f);
        module.Update(f.buffer, f.colors.data(), 0, 1);
        EXPECT_EQ(c.expected, f.colors[0]) << "speed " << c.speed;
    }
    ColorFixture middle(1);
    middle.buffer.velocity[0] = Vector3f(6.0f, 0.0f, 0.0f);
    module.Update(middle.buffer, middle.colors.data(), 0, 1);
    // (6 - 2) / (10 - 2) = 0.5 gives a tint of about 127, and 200 * 128 / 256 = 100. The margin of
    // 2 allows for rounding in the key and the blend.
    EXPECT_NEAR(100, middle.colors[0].r, 2);
}
} // namespace
