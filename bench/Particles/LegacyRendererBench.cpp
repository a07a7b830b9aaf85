// The legacy particle renderer's per-draw work for a full emitter (16,250
// particles scattered 1 to 100 in front of the camera, a few sharing a
// depth): sorting back to front, then writing the four camera-facing
// vertices of every particle. Three ways, each from the same unsorted copy:
// the exchange sort with the renderer's quad fill (the quadratic reference
// order), the renderer's own stable sort with its quad fill (the same
// order), and std::sort of the same keys with a plain fill loop. (Part of
// the particle benchmarks, whose main starts the runtime.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Particles/Legacy/ParticleRenderer.h"

namespace
{
constexpr size_t kParticles = 16250;

struct Scene
{
    std::vector<LegacyParticle> particles;
    LegacyQuadSettings settings;

    Scene()
    {
        XorShiftRandom random(11);
        particles.resize(kParticles);
        for (LegacyParticle& p : particles)
        {
            p = LegacyParticle{};
            // Depths on a 1/64 grid, so that equal keys occur.
            p.position = Vector3f(random.GetFloat() * 20 - 10, random.GetFloat() * 20 - 10,
                                  -1.0f - std::floor(random.GetFloat() * 99.0f * 64.0f) / 64.0f);
            p.size = 0.5f;
            p.rotation = random.GetFloat() * 6.28f;
            p.energy = p.startEnergy = 1.0f;
            p.color = ColorRGBA32(255, 128, 0, 255);
        }
        ComputeLegacySizeLimit(1000.0f, 1000.0f, false, 0.25f, settings.k0, settings.k1);
    }
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

void BM_LegacyExchangeSortAndFill(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::vector<LegacyParticleVertex> vertices(kParticles * 4);
    for (auto _ : state)
    {
        std::vector<LegacyParticle> particles = scene.particles;
        ExchangeSortLegacyParticlesByDepth(particles.data(), particles.size(), scene.settings.particleToCamera);
        BuildLegacyParticleQuads(scene.settings, particles.data(), particles.size(), vertices.data());
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_LegacyExchangeSortAndFill)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LegacySortAndFill(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::vector<LegacyParticleVertex> vertices(kParticles * 4);
    for (auto _ : state)
    {
        std::vector<LegacyParticle> particles = scene.particles;
        SortLegacyParticlesByDepth(particles.data(), particles.size(), scene.settings.particleToCamera);
        BuildLegacyParticleQuads(scene.settings, particles.data(), particles.size(), vertices.data());
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_LegacySortAndFill)->Unit(benchmark::kMicrosecond);

// The plain loops: std::sort of (depth, index), the particles permuted,
// then the facing corners written directly (camera at the origin looking
// down -z, so camera space is the particle space).
void BM_StdSortAndPlainFill(benchmark::State& state)
{
    const Scene& scene = GetScene();
    const float k1 = scene.settings.k1, k0 = scene.settings.k0;
    std::vector<LegacyParticleVertex> vertices(kParticles * 4);
    std::vector<std::pair<float, uint32_t>> keys(kParticles);
    for (auto _ : state)
    {
        std::vector<LegacyParticle> particles = scene.particles;
        for (size_t i = 0; i < kParticles; ++i)
            keys[i] = {particles[i].position.z, uint32_t(i)};
        std::sort(keys.begin(), keys.end());
        std::vector<LegacyParticle> sorted(kParticles);
        for (size_t i = 0; i < kParticles; ++i)
            sorted[i] = particles[keys[i].second];
        LegacyParticleVertex* out = vertices.data();
        for (const LegacyParticle& p : sorted)
        {
            const Vector3f& c = p.position;
            const float h = std::min(k1 * c.z + k0, p.size) * 0.5f;
            const float s = h * std::sin(p.rotation), co = h * std::cos(p.rotation);
            const Vector3f n(0, 0, 1);
            *out++ = {Vector3f(c.x - co + s, c.y + s + co, c.z), n, p.color, 0, 1};
            *out++ = {Vector3f(c.x + co + s, c.y + co - s, c.z), n, p.color, 1, 1};
            *out++ = {Vector3f(c.x + co - s, c.y - co - s, c.z), n, p.color, 1, 0};
            *out++ = {Vector3f(c.x - co - s, c.y - co + s, c.z), n, p.color, 0, 0};
        }
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_StdSortAndPlainFill)->Unit(benchmark::kMicrosecond);
} // namespace
