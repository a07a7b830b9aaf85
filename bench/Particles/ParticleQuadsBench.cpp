// The renderer's quad generation: 100,000 billboards (each with its own
// rotation and size, limited to a share of the view) written into one
// chunk's memory as 52-byte vertices by the particle quad writer, against a
// plain loop that writes the same vertices directly from the same arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleQuads.h"
#include "Runtime/Particles/ParticleRenderArrays.h"

namespace
{
constexpr size_t kQuads = 100000;

struct QuadScene
{
    ParticleBuffer buffer;
    ParticleRenderArrays arrays;
    ParticleRenderCamera camera;
    std::vector<ParticleVertex> chunk = std::vector<ParticleVertex>(4 * kQuads);

    QuadScene()
    {
        buffer.SetSize(kQuads);
        arrays.count = kQuads;
        arrays.color.resize_initialized(kQuads, ColorRGBA32(255, 128, 0, 255));
        arrays.size.resize_uninitialized(kQuads);
        for (size_t i = 0; i < kQuads; ++i)
        {
            const float f = float(i);
            buffer.position[i] = Vector3f(std::sin(f) * 20.0f, std::cos(f * 0.7f) * 20.0f, -10.0f - float(i % 50));
            buffer.rotation[i] = f * 0.001f;
            arrays.size[i] = 0.5f + float(i % 7) * 0.25f;
        }
        camera.farPlaneWorldWidth = 800.0f;
        camera.farClip = 1000.0f;
    }
};

void BM_ParticleQuads(benchmark::State& state)
{
    QuadScene scene;
    const ParticleQuadWriter writer(ParticleQuadSettings(), scene.camera, Matrix4x4f(), 1, 1);
    for (auto _ : state)
    {
        writer.Write(scene.buffer, scene.arrays, 0, kQuads, scene.chunk.data());
        benchmark::DoNotOptimize(scene.chunk.data());
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = double(kQuads);
}
BENCHMARK(BM_ParticleQuads)->Unit(benchmark::kMicrosecond);

// The same vertices with the camera facts worked out by hand: identity view,
// so right and up are the x and y axes and the depth is z; the normals bend
// the corner offsets towards the camera as the writer's default does.
void BM_DirectQuadLoop(benchmark::State& state)
{
    QuadScene scene;
    const float slope = -scene.camera.farPlaneWorldWidth * 0.5f / scene.camera.farClip;
    const Vector3f right(1, 0, 0), up(0, 1, 0);
    const float bend = std::cos(90.0f * 0.017453292f) * 0.70710677f;
    const Vector3f facing = Vector3f(0, 0, 1) * std::sin(90.0f * 0.017453292f);
    const Vector2f uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (auto _ : state)
    {
        ParticleVertex* out = scene.chunk.data();
        for (size_t i = 0; i < kQuads; ++i, out += 4)
        {
            const Vector3f& p = scene.buffer.position[i];
            float size = scene.arrays.size[i];
            const float limit = slope * p.z;
            if (limit >= 0.0f && limit < size)
                size = limit;
            const float h = size * 0.5f, r = scene.buffer.rotation[i];
            const float s = h * std::sin(r), k = h * std::cos(r);
            const Vector3f a = right * (s - k) + up * (s + k);
            const Vector3f b = right * (s + k) + up * (k - s);
            const Vector3f offsets[4] = {a, b, -a, -b};
            const ColorRGBA32 color = scene.arrays.color[i];
            for (int c = 0; c < 4; ++c)
                out[c] = {p + offsets[c], offsets[c] * bend + facing, color, uvs[c],
                          Vector4f(uvs[c].x, uvs[c].y, 0.0f, 0.0f)};
        }
        benchmark::DoNotOptimize(scene.chunk.data());
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = double(kQuads);
}
BENCHMARK(BM_DirectQuadLoop)->Unit(benchmark::kMicrosecond);
} // namespace
