// 10,000 sprites of one quad (4 vertices, 6 indices) drawn as one run
// through SpriteRenderer::RenderMultiple into the device's dynamic batches
// (groups of 341), against a plain loop that writes the same vertex bytes
// (position by the world matrix, colour, uv) and index bytes into memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Sprites/Sprite.h"

namespace
{
constexpr int kSprites = 10000;
constexpr uint32_t kColor = 0xFF3366CCu;

struct SpriteScene
{
    SpriteScene()
    {
        // The classes are registered first, then the registry is initialized, and after that
        // objects are created by class ID. Keep this order when adding a class.
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Kyvex::Material::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererClasses();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        InitializeClassRegistry();
        sprite = static_cast<Sprite*>(Object::CreateByClassID(Sprite::kClassID, 0, kMemDefault));
        SpriteRenderData& data = sprite->GetRenderData();
        // The corners of a unit square, with each corner's position doubling as its uv.
        for (auto [x, y] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}})
            data.vertices.push_back({Vector3f(x, y, 0), Vector2f(x, y)});
        // Two triangles that share the diagonal from corner 0 to corner 2.
        data.indices = {0, 1, 2, 0, 2, 3};
        renderer = static_cast<SpriteRenderer*>(Object::CreateByClassID(SpriteRenderer::kClassID, 0, kMemDefault));
        renderer->SetSprite(sprite->GetInstanceID());
        renderer->SetColor(ColorRGBAf(0.8f, 0.4f, 0.2f, 1.0f));
        instances.resize(kSprites);
        for (int i = 0; i < kSprites; ++i)
        {
            // All instances share one renderer and so one sprite and colour; they differ in their
            // matrix alone.
            instances[size_t(i)].renderer = renderer;
            // Lays the sprites out in a 100 by 100 grid: sprite 1234 stands at x 34, y 12.
            instances[size_t(i)].worldMatrix.SetTranslate(Vector3f(float(i % 100), float(i / 100), 0));
        }
        for (int channel : {0, 2, 3})
            channels.Add(channel, channel);
    }

    TestGfxDevice device;
    Sprite* sprite = nullptr;
    SpriteRenderer* renderer = nullptr;
    std::vector<BatchInstance> instances;
    VertexChannelBindings channels;
};

SpriteScene& Scene()
{
    static SpriteScene scene;
    return scene;
}

void BM_SpriteRenderMultiple(benchmark::State& state)
{
    SpriteScene& scene = Scene();
    const BatchRun run{scene.instances.data(), uint32_t(scene.instances.size()), 1};
    for (auto _ : state)
    {
        scene.renderer->RenderMultiple(scene.device, run, scene.channels);
        // The device's lists of what was drawn are emptied each iteration, so they do not grow
        // with the iteration count. The clearing is inside the timed loop.
        scene.device.drawnRanges.clear();
        scene.device.drawnStreams.clear();
        scene.device.drawnIndexBuffers.clear();
        scene.device.DynamicVBOFrameHook();
    }
    // Counts sprites, so both benchmarks report sprites per second.
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteRenderMultiple)->Name("SpriteBatch/RenderMultiple")->Unit(benchmark::kMicrosecond);

void BM_SpritePlainLoop(benchmark::State& state)
{
    SpriteScene& scene = Scene();
    const SpriteRenderData& data = scene.sprite->GetRenderData();
    // A vertex is 24 bytes: 12 of position, 4 of colour, 8 of uv. The whole run comes to 960,000
    // bytes of vertices and 60,000 indices, allocated before timing starts.
    std::vector<uint8_t> vertices(size_t(kSprites) * 4 * 24);
    std::vector<uint16_t> indices(size_t(kSprites) * 6);
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        uint16_t* index = indices.data();
        uint16_t base = 0;
        for (int i = 0; i < kSprites; ++i)
        {
            // The batch restarts its vertex numbering every 341 sprites.
            if (i % 341 == 0)
                base = 0;
            // Read through the instance for each sprite, as the positions have to be transformed
            // one sprite at a time.
            const Matrix4x4f& m = scene.instances[size_t(i)].worldMatrix;
            for (const SpriteVertex& vertex : data.vertices)
            {
                const Vector3f p = m.MultiplyPoint3(vertex.pos);
                // The offsets 0, 12 and 16 and the step of 24 must agree with the buffer size
                // above, or the last sprites would run past its end.
                std::memcpy(out, &p, 12);
                std::memcpy(out + 12, &kColor, 4);
                std::memcpy(out + 16, &vertex.uv, 8);
                out += 24;
            }
            for (uint16_t v : data.indices)
                *index++ = uint16_t(v + base);
            // Each sprite's indices are moved past the vertices before it: the third sprite has
            // base 8 and writes 8, 9, 10, 8, 10, 11. The highest base in a group is 1360, so the
            // 16-bit sum does not overflow.
            base = uint16_t(base + 4);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        // Forces the stores to both arrays to be carried out, since nothing in the loop reads them
        // back.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpritePlainLoop)->Name("SpriteBatch/PlainLoop")->Unit(benchmark::kMicrosecond);
} // namespace
