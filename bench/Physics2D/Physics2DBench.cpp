// One step of pair finding for 1,000 boxes of which 100 move: through the
// broad phase (fat boxes, the move buffer, the tree queries and the sorted
// pair update) against a brute-force test of all pairs of the same fat
// boxes. Both keep the fat boxes by the same rule (grown by the margin,
// stretched by twice the motion, replaced only when the box leaves them) and
// report the pairs of overlapping fat boxes that involve a box whose fat box
// changed, so their pair sets are equal; that is checked first.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "Runtime/Physics2D/World/BroadPhase.h"

namespace
{
constexpr int kBoxCount = 1000;
constexpr int kMovingPerStep = 100;
constexpr float kHalfSize = 0.5f;

using Pair = std::pair<int, int>;

// Boxes drifting back and forth around fixed places in a 60 x 60 area; each
// step moves the next tenth of them.
struct Scene
{
    Scene()
    {
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> place(0.0f, 60.0f);
        std::uniform_real_distribution<float> speed(0.02f, 0.4f);
        for (int i = 0; i < kBoxCount; ++i)
        {
            bases.push_back(b2Vec2(place(random), place(random)));
            speeds.push_back(speed(random));
            centres.push_back(bases.back());
        }
    }

    b2AABB BoxOf(int i) const
    {
        b2AABB box;
        box.lowerBound = centres[i] - b2Vec2(kHalfSize, kHalfSize);
        box.upperBound = centres[i] + b2Vec2(kHalfSize, kHalfSize);
        return box;
    }

    // Moves this step's boxes; calls moved(index, displacement) for each.
    template <typename F>
    void Step(F moved)
    {
        const int first = (step % (kBoxCount / kMovingPerStep)) * kMovingPerStep;
        for (int i = first; i < first + kMovingPerStep; ++i)
        {
            const float phase = 0.05f * static_cast<float>(step) + static_cast<float>(i);
            const b2Vec2 target = bases[i] + b2Vec2(3.0f * std::sin(speeds[i] * phase), 2.0f * std::cos(phase));
            const b2Vec2 displacement = target - centres[i];
            centres[i] = target;
            moved(i, displacement);
        }
        ++step;
    }

    std::vector<b2Vec2> bases;
    std::vector<float> speeds;
    std::vector<b2Vec2> centres;
    int step = 0;
};

struct BroadPhasePairs
{
    BroadPhasePairs()
    {
        for (int i = 0; i < kBoxCount; ++i)
            proxies.push_back(broadPhase.CreateProxy(scene.BoxOf(i), reinterpret_cast<void*>(intptr_t(i))));
        Step(); // pairs of the creation
    }

    void AddPair(void* a, void* b)
    {
        const int i = static_cast<int>(reinterpret_cast<intptr_t>(a));
        const int j = static_cast<int>(reinterpret_cast<intptr_t>(b));
        pairs.emplace_back(std::min(i, j), std::max(i, j));
    }

    void Step()
    {
        pairs.clear();
        if (stepped)
            scene.Step([&](int i, const b2Vec2& d) { broadPhase.MoveProxy(proxies[i], scene.BoxOf(i), d); });
        stepped = true;
        broadPhase.UpdatePairs(this);
    }

    Scene scene;
    b2BroadPhase broadPhase;
    std::vector<int> proxies;
    std::vector<Pair> pairs;
    bool stepped = false;
};

struct BruteForcePairs
{
    BruteForcePairs() : fat(kBoxCount), moved(kBoxCount, 1)
    {
        const b2Vec2 margin(b2AabbExtension, b2AabbExtension);
        for (int i = 0; i < kBoxCount; ++i)
        {
            fat[i] = scene.BoxOf(i);
            fat[i].lowerBound -= margin;
            fat[i].upperBound += margin;
        }
        Step();
    }

    void Refatten(int i, const b2Vec2& displacement)
    {
        const b2AABB box = scene.BoxOf(i);
        if (fat[i].Contains(box))
            return;
        const b2Vec2 margin(b2AabbExtension, b2AabbExtension);
        b2AABB grown{box.lowerBound - margin, box.upperBound + margin};
        const b2Vec2 d = b2AabbMultiplier * displacement;
        (d.x < 0.0f ? grown.lowerBound.x : grown.upperBound.x) += d.x;
        (d.y < 0.0f ? grown.lowerBound.y : grown.upperBound.y) += d.y;
        fat[i] = grown;
        moved[i] = 1;
    }

    void Step()
    {
        pairs.clear();
        if (stepped)
            scene.Step([&](int i, const b2Vec2& d) { Refatten(i, d); });
        stepped = true;
        for (int i = 0; i < kBoxCount; ++i)
            for (int j = i + 1; j < kBoxCount; ++j)
                if ((moved[i] | moved[j]) && b2TestOverlap(fat[i], fat[j]))
                    pairs.emplace_back(i, j);
        std::fill(moved.begin(), moved.end(), 0);
    }

    Scene scene;
    std::vector<b2AABB> fat;
    std::vector<char> moved;
    std::vector<Pair> pairs;
    bool stepped = false;
};

// Whether both give the same pairs over the first 50 steps.
bool SamePairSets()
{
    BroadPhasePairs tree;
    BruteForcePairs brute;
    for (int step = 0; step < 50; ++step)
    {
        std::vector<Pair> a = tree.pairs, b = brute.pairs;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b || (step > 0 && a.empty()))
            return false;
        tree.Step();
        brute.Step();
    }
    return true;
}

template <typename Finder>
void RunSteps(benchmark::State& state)
{
    if (!SamePairSets())
    {
        state.SkipWithError("the broad phase and the brute-force test found different pairs");
        return;
    }
    Finder finder;
    size_t pairCount = 0;
    for (auto _ : state)
    {
        finder.Step();
        pairCount += finder.pairs.size();
        benchmark::DoNotOptimize(finder.pairs.data());
    }
    state.counters["pairs/step"] = benchmark::Counter(double(pairCount) / double(state.iterations()));
}

void BM_BroadPhasePairs(benchmark::State& state)
{
    RunSteps<BroadPhasePairs>(state);
}
BENCHMARK(BM_BroadPhasePairs)->UseRealTime();

void BM_BruteForcePairs(benchmark::State& state)
{
    RunSteps<BruteForcePairs>(state);
}
BENCHMARK(BM_BruteForcePairs)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
