// World matrices of 10,016 transforms (313 chains, 32 deep): after every root
// moved (each cache rebuilt once, top down) and with every cache valid,
// against a plain recursive parent-times-local product that keeps no cache.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
const int kChainCount = 313;
const int kChainDepth = 32;

// Transforms made and freed as the class registry and the destroy code
// make and free them, in memory of their own.
struct TransformDeleter
{
    void operator()(Transform* transform) const { DestroyAndFreeObject(transform); }
};

struct Forest
{
    // The order matters twice: a forward walk reaches a parent before its children, so its matrix
    // is ready for them, and main walks backwards to detach the leaves first.
    std::vector<std::unique_ptr<Transform, TransformDeleter>> transforms;  // parents before children
    // Borrowed pointers to the first transform of each chain; they are valid only while transforms
    // holds the owners.
    std::vector<Transform*> roots;
};

// Builds the forest on the first call and returns the same one afterwards, with a non-empty
// transforms list as the sign that it is built.
Forest& GetForest()
{
    static Forest forest;
    if (!forest.transforms.empty())
        return forest;
    for (int chain = 0; chain < kChainCount; ++chain)
    {
        Transform* parent = nullptr;
        for (int depth = 0; depth < kChainDepth; ++depth)
        {
            std::unique_ptr<Transform, TransformDeleter> transform(NewObject<Transform>(kMemBaseObject, 0));
            transform->SetLocalPosition(Vector3f(1, 0.5f, 0));
            transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f::yAxis, 0.1f));
            transform->SetLocalScale(Vector3f(1.01f, 1.01f, 1.01f));
            // Keeping the local values gives every link the same step, so scale compounds down the
            // chain: the deepest transform ends at 1.01 to the power 32, about 1.37.
            if (parent)
                transform->SetParent(parent, kLocalPositionStays);
            else
                forest.roots.push_back(transform.get());
            // Taken before the move below, which leaves the unique_ptr empty.
            parent = transform.get();
            forest.transforms.push_back(std::move(transform));
        }
    }
    return forest;
}

void MoveRoots(Forest& forest, float x)
{
    for (Transform* root : forest.roots)
        root->SetLocalPosition(Vector3f(x, 0, 0));
}

// Recurses up to the root, so a transform at depth d costs d products. One chain takes 0 + 1 + ...
// + 31 = 496 of them, and all 313 chains 155,248.
Matrix4x4f PlainWorldMatrix(const Transform& transform)
{
    Matrix4x4f local;
    local.SetTRS(transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale());
    return transform.GetParent() ? PlainWorldMatrix(*transform.GetParent()) * local : local;
}

void BM_WorldMatricesAfterRootMove(benchmark::State& state)
{
    Forest& forest = GetForest();
    float x = 0;
    Matrix4x4f world;
    for (auto _ : state)
    {
        // The growing x gives the roots a new position on each further pass of a run.
        MoveRoots(forest, x += 1.0f);
        for (const auto& transform : forest.transforms)
            benchmark::DoNotOptimize(transform->GetLocalToWorldMatrix(world));
    }
}
BENCHMARK(BM_WorldMatricesAfterRootMove);

void BM_WorldMatricesCached(benchmark::State& state)
{
    Forest& forest = GetForest();
    Matrix4x4f world;
    // Fills the caches before timing starts, so that the loop below measures only reads of valid
    // ones.
    for (const auto& transform : forest.transforms)
        transform->GetLocalToWorldMatrix(world);
    for (auto _ : state)
    {
        for (const auto& transform : forest.transforms)
            benchmark::DoNotOptimize(transform->GetLocalToWorldMatrix(world));
    }
}
BENCHMARK(BM_WorldMatricesCached);

// The same root move, then every world matrix by recursion without cache.
void BM_PlainRecursiveProduct(benchmark::State& state)
{
    Forest& forest = GetForest();
    float x = 0;
    for (auto _ : state)
    {
        MoveRoots(forest, x += 1.0f);
        for (const auto& transform : forest.transforms)
            benchmark::DoNotOptimize(PlainWorldMatrix(*transform));
    }
}
BENCHMARK(BM_PlainRecursiveProduct);
} // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Forest& forest = GetForest();
    // Every link is undone before clear frees anything, so no transform is destroyed while it
    // still has a parent or children.
    for (auto transform = forest.transforms.rbegin(); transform != forest.transforms.rend(); ++transform)
        (*transform)->SetParent(nullptr, kLocalPositionStays);
    // The forest is static and would otherwise free its transforms at exit, after the runtime has
    // stopped.
    forest.transforms.clear();
    StopTestRuntime();
    return 0;
}
