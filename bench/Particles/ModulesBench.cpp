// The over-life modules on one particle system of 100,000 particles of all
// ages: one step of the velocity and force modules and one render-value
// pass of the colour and size modules, every one on curves, through the
// modules as the system calls them, against plain loops over the same
// arrays evaluating the same cubics, random factors and fixed-point
// gradient in the same run. (Part of the particle benchmarks, whose main
// starts the runtime.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/Modules/ForceModules.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace
{
constexpr size_t kParticles = 100000;
constexpr float kStep = 0.02f;

void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}

void MakeCurve(MinMaxCurve& c, std::initializer_list<Keyframe> keys)
{
    c.minMaxState = kMinMaxCurve;
    SetKeys(c.maxCurve, keys);
    // Set last, once state and keys are in place. The direct loops evaluate the polynomials
    // without any scale, so the scalar must stay 1.
    c.SetScalar(1.0f);
}

// A particle's value lies between the two curves, chosen by its random factor r as (1 - r) * low +
// r * high. With low -1, high 1 and r 0.25 that gives -0.5.
void MakeTwoCurves(MinMaxCurve& c, std::initializer_list<Keyframe> low, std::initializer_list<Keyframe> high)
{
    c.minMaxState = kMinMaxTwoCurves;
    SetKeys(c.minCurve, low);
    SetKeys(c.maxCurve, high);
    c.SetScalar(1.0f);
}

struct Modules
{
    VelocityModule velocity;
    ForceModule force;
    ColorModule color;
    SizeModule size;

    Modules()
    {
        // No curve here has more than three keys, so each fits the two segments that Cubic can
        // hold.
        MakeCurve(velocity.x, {Keyframe(0.0f, 0.0f), Keyframe(0.5f, 2.0f), Keyframe(1.0f, 1.0f)});
        MakeTwoCurves(velocity.y, {Keyframe(0.0f, -1.0f), Keyframe(1.0f, 0.0f)},
                      {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 2.0f)});
        MakeCurve(velocity.z, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, -1.0f)});
        MakeCurve(force.x, {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 3.0f)});
        MakeTwoCurves(force.y, {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)},
                      {Keyframe(0.0f, 2.0f), Keyframe(0.3f, 3.0f), Keyframe(1.0f, 2.0f)});
        MakeCurve(force.z, {Keyframe(0.0f, -1.0f), Keyframe(1.0f, 1.0f)});
        color.gradient.minMaxState = kGradientGradient;
        GradientNEW& g = color.gradient.maxGradient;
        g.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
        g.m_Keys[1] = ColorRGBA32(0, 255, 0, 255);
        g.m_Keys[2] = ColorRGBA32(0, 0, 255, 0);
        // Times cover the particle's life as 0 to 65535, so the middle colour key sits at about
        // 46% and the middle alpha key at about 61%. Colour and alpha therefore turn at different
        // ages.
        g.m_ColorTimes[0] = 0;
        g.m_ColorTimes[1] = 30000;
        g.m_ColorTimes[2] = 65535;
        g.m_NumColorKeys = 3;
        g.m_AlphaTimes[0] = 0;
        g.m_AlphaTimes[1] = 40000;
        g.m_AlphaTimes[2] = 65535;
        g.m_NumAlphaKeys = 3;
        MakeCurve(size.curve, {Keyframe(0.0f, 0.5f), Keyframe(0.6f, 1.5f), Keyframe(1.0f, 0.0f)});
    }
};

// The particles spread over their lives, as a steady system holds them.
void FillParticles(ParticleBuffer& buffer)
{
    buffer.SetSize(kParticles);
    for (size_t i = 0; i < kParticles; ++i)
    {
        buffer.position[i] = Vector3f::zero;
        buffer.velocity[i] = Vector3f::zAxis;
        buffer.animatedVelocity[i] = Vector3f::zero;
        buffer.rotation[i] = 0.0f;
        buffer.size[i] = 1.0f;
        buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
        // The product is cut to 32 bits. The multiplier is odd, so different indices still give
        // different seeds: 1 gives 2654435761 and 2 wraps to 1013904226.
        buffer.randomSeed[i] = uint32_t(i * 2654435761u);
        buffer.agePercent[i] = 100.0f * float(i) / float(kParticles);
        buffer.invStartLifetime[i] = 0.1f;
    }
}

void BM_ModulePasses(benchmark::State& state)
{
    Modules modules;
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState runtime;
    ParticleBuffer buffer;
    FillParticles(buffer);
    std::vector<ColorRGBA32> colors(kParticles);
    std::vector<float> sizes(kParticles);
    for (auto _ : state)
    {
        modules.velocity.Update(settings, runtime, buffer, 0, kParticles);
        modules.force.Update(settings, runtime, buffer, 0, kParticles, kStep);
        // The colour and size passes work in place, so each iteration starts from fresh copies;
        // otherwise it would multiply the last result again. Both benchmarks time these copies.
        std::copy(buffer.color.begin(), buffer.color.end(), colors.begin());
        std::copy(buffer.size.begin(), buffer.size.end(), sizes.begin());
        modules.color.Update(buffer, colors.data(), 0, kParticles);
        modules.size.Evaluate(buffer, sizes.data(), 0, kParticles);
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(sizes.data());
        benchmark::DoNotOptimize(buffer.velocity.data());
    }
    state.counters["particles"] = double(kParticles);
}
BENCHMARK(BM_ModulePasses)->Unit(benchmark::kMicrosecond);

// A cubic pair split at `split`, as plain numbers.
struct Cubic
{
    float a0, b0, c0, d0, a1, b1, c1, d1, split;

    explicit Cubic(const TwoSegmentPolynomial& p)
        : a0(p.segment0.a), b0(p.segment0.b), c0(p.segment0.c), d0(p.segment0.d), a1(p.segment1.a),
          b1(p.segment1.b), c1(p.segment1.c), d1(p.segment1.d), split(p.split)
    {
    }
    float operator()(float t) const
    {
        // The second segment is evaluated from its own start: with a split of 0.5, t = 0.75 gives
        // x = 0.25. A t equal to the split stays in the first segment.
        if (t > split)
        {
            const float x = t - split;
            return ((a1 * x + b1) * x + c1) * x + d1;
        }
        return ((a0 * t + b0) * t + c0) * t + d0;
    }
};

// Three xorshift draws of a particle's seed plus a salt, as factors.
inline void Factors(uint32_t seed, float r[3])
{
    // Spreads one seed over the four state words, wrapping at 32 bits. The added 1 keeps seed 0
    // from giving an all-zero state, in which xorshift would return zeros forever.
    uint32_t x = seed, y = x * 1812433253u + 1u, z = y * 1812433253u + 1u, w = z * 1812433253u + 1u;
    for (int k = 0; k < 3; ++k)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // Keeps 23 bits, a range of 0 to 8388607 that a float represents exactly, before scaling
        // to a factor.
        r[k] = float(w & 0x7FFFFFu) * kRandomUnitScale;
    }
}

void BM_DirectModuleLoops(benchmark::State& state)
{
    Modules modules;
    ParticleBuffer buffer;
    FillParticles(buffer);
    std::vector<ColorRGBA32> colors(kParticles);
    std::vector<float> sizes(kParticles);
    const Cubic vx(modules.velocity.x.maxPolynomial), vyLow(modules.velocity.y.minPolynomial),
        vyHigh(modules.velocity.y.maxPolynomial), vz(modules.velocity.z.maxPolynomial);
    const Cubic fx(modules.force.x.maxPolynomial), fyLow(modules.force.y.minPolynomial),
        fyHigh(modules.force.y.maxPolynomial), fz(modules.force.z.maxPolynomial);
    const Cubic sizeCurve(modules.size.curve.maxPolynomial);
    OptimizedGradient g;
    BuildOptimizedGradient(modules.color.gradient.maxGradient, g);
    for (auto _ : state)
    {
        const float* age = buffer.agePercent.data();
        const uint32_t* seed = buffer.randomSeed.data();
        Vector3f* velocity = buffer.velocity.data();
        Vector3f* animated = buffer.animatedVelocity.data();
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float a = age[i] * 0.01f;
            float r[3];
            Factors(seed[i] + kVelocityRandomSalt, r);
            // Adds onto the previous iteration's value, but the ages do not change, so each
            // iteration does the same work. Only y has two curves, so only the second draw enters.
            animated[i] += Vector3f(vx(a), (1.0f - r[1]) * vyLow(a) + r[1] * vyHigh(a), vz(a));
        }
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float a = age[i] * 0.01f;
            float r[3];
            Factors(seed[i] + kForceRandomSalt, r);
            // Force changes velocity over time, hence the kStep factor that the pass above does
            // not have. The separate salt draws other factors from the same seed.
            velocity[i] += Vector3f(fx(a), (1.0f - r[1]) * fyLow(a) + r[1] * fyHigh(a), fz(a)) * kStep;
        }
        std::copy(buffer.color.begin(), buffer.color.end(), colors.begin());
        std::copy(buffer.size.begin(), buffer.size.end(), sizes.begin());
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float a = age[i] * 0.01f;
            // Rounds the age to the gradient's 16-bit scale, so half a life becomes 32768. The
            // clamp keeps k at or above times[0], so that the unsigned subtraction below cannot
            // wrap.
            const uint32_t k = std::clamp(uint32_t(a * 65535.0f + 0.5f), g.times[0], g.times[g.count - 1]);
            uint32_t j = 0;
            // Stops at the last pair, so j + 1 stays a valid index. With times 0, 30000 and 65535,
            // k = 30000 stays at j = 0 and k = 40000 moves to j = 1.
            while (j + 2 < g.count && g.times[j + 1] < k)
                ++j;
            // The stored reciprocal saves a division by the segment length; the blends below take
            // f as a weight in 256ths.
            const uint32_t f = (g.reciprocals[j] * (k - g.times[j])) >> 16;
            const uint32_t c0 = g.colors[j], c1 = g.colors[j + 1];
            // Blends two bytes in one multiply, with the empty byte above each as headroom.
            // Falling channels wrap, and the mask drops the stray bits: 255 to 0 at f = 128 gives
            // 127.
            const uint32_t rb = ((c0 & 0x00FF00FFu) + ((((c1 & 0x00FF00FFu) - (c0 & 0x00FF00FFu)) * f) >> 8)) &
                                0x00FF00FFu;
            // The other two bytes are shifted down before the subtraction, so the product with f
            // lands back in their places without another shift.
            const uint32_t ga =
                ((c0 & 0xFF00FF00u) + f * (((c1 >> 8) & 0x00FF00FFu) - ((c0 >> 8) & 0x00FF00FFu))) & 0xFF00FF00u;
            const uint32_t value = rb | ga;
            const uint32_t c = colors[i].GetPacked();
            uint32_t tinted = 0;
            // The added 1 makes 255 neutral: 255 * 256 >> 8 is 255, while a gradient value of 0
            // still gives 0.
            for (int shift = 0; shift < 32; shift += 8)
                tinted |= ((((c >> shift) & 0xFFu) * (((value >> shift) & 0xFFu) + 1u)) >> 8) << shift;
            colors[i] = ColorRGBA32::FromPacked(tinted);
        }
        // The lower bound of 0 keeps a cubic that dips below zero from producing negative sizes.
        for (size_t i = 0; i < kParticles; ++i)
            sizes[i] *= std::max(sizeCurve(age[i] * 0.01f), 0.0f);
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(sizes.data());
        benchmark::DoNotOptimize(buffer.velocity.data());
    }
    state.counters["particles"] = double(kParticles);
}
BENCHMARK(BM_DirectModuleLoops)->Unit(benchmark::kMicrosecond);
} // namespace
