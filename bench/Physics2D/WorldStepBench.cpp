// The 2D world's step over whole scenes, 600 steps of 1/60 s with 8 velocity
// and 3 position iterations: 1,000 mixed boxes and circles falling into 25
// bins, and the 100-row pyramid of 5,050 boxes. Each run reports the median
// and the largest step time. The bins' run also counts the heap allocations
// of its steps once warmed up (the first 120 steps), through the malloc
// interposer below: there must be none, since the world's per-object memory
// comes from its block allocator and its per-step memory from its stack
// allocator.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/World.h"

// Steps a 2D physics scene through a fixed loop and times each step on its own, while replacements
// for the C allocation functions can count heap use. The replacements forward to glibc's own entry
// points and count only while a shared flag is up. RunSteps takes a scene builder as its template
// argument, and the builders fill a Scene through its two body-adding helpers. The flag goes up
// partway through the loop and comes down before teardown, so neither building nor destroying a
// scene is counted.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* memory, size_t size);
extern "C" void __libc_free(void* memory);

namespace
{
// Both atomics are constant-initialized, so allocations made before main can already use them.
std::atomic<bool> s_countAllocations{false};
std::atomic<long> s_allocations{0};

// Runs inside the replaced malloc, calloc and realloc, so it must not allocate, or it would call
// itself again.
void CountAllocation()
{
    if (s_countAllocations.load(std::memory_order_relaxed))
        s_allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" void* malloc(size_t size)
{
    CountAllocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    CountAllocation();
    return __libc_calloc(count, size);
}

// Counts one per call, even when the block shrinks or stays in place.
extern "C" void* realloc(void* memory, size_t size)
{
    CountAllocation();
    return __libc_realloc(memory, size);
}

// Blocks handed out above come from glibc's allocator and must go back to it; releases are not
// counted.
extern "C" void free(void* memory)
{
    __libc_free(memory);
}

namespace
{
constexpr int kSteps = 600;
constexpr float kDt = 1.0f / 60.0f;

// Hands a body a fixed mass, as the engine's rigid body does.
struct FixedMass : b2BodyOwner
{
    explicit FixedMass(float massIn) : mass(massIn) {}
    float GetBodyMass() const override { return mass; }
    void UpdateConstraints(bool) override {}
    float mass;
};

struct Scene
{
    Scene() : world(std::make_unique<b2World>(b2Vec2(0.0f, -10.0f)))
    {
        // The settings' default rotation limit (2 pi per step).
        b2MaxRotation = 6.2831855f;
        // The square is a separate global, so it must be set again whenever the limit changes.
        b2MaxRotationSquared = b2MaxRotation * b2MaxRotation;
    }

    b2Body* AddStatic(const b2Shape& shape, b2Vec2 position)
    {
        b2BodyDef def;
        def.position = position;
        b2Body* body = world->CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.friction = 0.6f;
        body->CreateFixture(&fixture);
        return body;
    }

    b2Body* AddDynamic(const b2Shape& shape, b2Vec2 position, float angle = 0.0f)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = position;
        def.angle = angle;
        def.owner = &owner;
        b2Body* body = world->CreateBody(&def);
        body->ResetMassData();
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1.0f;
        fixture.friction = 0.6f;
        body->CreateFixture(&fixture);
        return body;
    }

    // The definition of each dynamic body points at this one owner. Declared before the world, it
    // is destroyed after it.
    FixedMass owner{1.0f};
    std::unique_ptr<b2World> world;
};

// Takes half extents: Box(0.4f, 0.3f) is 0.8 wide and 0.6 high. The corners run counter-clockwise
// from the lower left.
b2PolygonShape Box(float hx, float hy)
{
    const b2Vec2 corners[] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    b2PolygonShape box;
    box.Set(corners, 4);
    return box;
}

void BuildBins(Scene& scene)
{
    const b2PolygonShape ground = Box(200.0f, 0.5f);
    scene.AddStatic(ground, b2Vec2(0.0f, -0.5f));
    b2EdgeShape wall;
    wall.Set(b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 30.0f));
    const b2PolygonShape box = Box(0.4f, 0.3f);
    b2CircleShape circle;
    circle.m_radius = 0.35f;
    for (int bin = 0; bin < 25; ++bin)
    {
        // Bins start 12 apart and are 5 wide: the first spans -150 to -145, the last 138 to 143,
        // all within the ground's -200 to 200.
        const float left = -150.0f + 12.0f * bin;
        scene.AddStatic(wall, b2Vec2(left, 0.0f));
        scene.AddStatic(wall, b2Vec2(left + 5.0f, 0.0f));
        for (int i = 0; i < 40; ++i)
        {
            // Four bodies a row, ten rows, with i % 3 shifting them sideways so that columns do
            // not line up. For i = 11 the place is left + 3.7 and height 2.8.
            const b2Vec2 position(left + 0.8f + 0.9f * (i % 4) + 0.1f * (i % 3), 1.0f + 0.9f * (i / 4));
            // Gives 14 circles and 26 boxes a bin, so 350 and 650 in all.
            if (i % 3 == 0)
                scene.AddDynamic(circle, position);
            else
                scene.AddDynamic(box, position, 0.1f * (i % 5));
        }
    }
}

void BuildPyramid(Scene& scene)
{
    const b2PolygonShape ground = Box(100.0f, 0.5f);
    scene.AddStatic(ground, b2Vec2(0.0f, -0.5f));
    const b2PolygonShape box = Box(0.5f, 0.5f);
    const int rows = 100;
    // Each row has one box fewer and is centred on x = 0: row 0 runs from -51.975 to 51.975, and
    // row 99 is a single box at height 101.5. Boxes start 0.02 apart vertically.
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < rows - row; ++i)
            scene.AddDynamic(box, b2Vec2((i - 0.5f * (rows - row - 1)) * 1.05f, 0.52f + row * 1.02f));
}

template <void (*Build)(Scene&)>
void RunSteps(benchmark::State& state, bool countAllocations)
{
    std::vector<double> times;
    long allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Scene scene;
        Build(scene);
        times.clear();
        times.reserve(kSteps); // the timing itself allocates nothing while counted
        s_allocations = 0;
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
        {
            // Raised before step 120 runs, so steps 120 to 599 are counted, 480 in all.
            if (countAllocations && step == 120)
                s_countAllocations = true;
            const auto start = std::chrono::steady_clock::now();
            scene.world->Step(kDt, 8, 3);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        // Lowered before the benchmark library is called again, so its own allocations stay out of
        // the count.
        s_countAllocations = false;
        allocations = s_allocations;
        state.PauseTiming();
        // Destroys the world while timing is paused; left to the end of the scope, it would fall
        // into the measured time.
        scene.world.reset();
        state.ResumeTiming();
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    // With 600 samples this is index 300, the upper of the two middle values.
    state.counters["median_us"] = sorted[sorted.size() / 2];
    state.counters["max_us"] = sorted.back();
    if (countAllocations)
    {
        state.counters["heap_allocations"] = static_cast<double>(allocations);
        if (allocations != 0)
            state.SkipWithError("the warmed-up steps allocated from the heap");
    }
}

void BM_WorldStep1000MixedBodies(benchmark::State& state)
{
    RunSteps<BuildBins>(state, true);
}
// One iteration is the whole 600-step run, so the reported time covers all steps in milliseconds,
// while the counters are microseconds for single steps.
BENCHMARK(BM_WorldStep1000MixedBodies)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WorldStepPyramid100Rows(benchmark::State& state)
{
    RunSteps<BuildPyramid>(state, false);
}
BENCHMARK(BM_WorldStepPyramid100Rows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace
