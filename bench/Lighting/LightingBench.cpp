// Light culling: the local-light visibility step (ScheduleLocalLightCulling,
// then waiting for it) of 512 spot and point lights around a camera's view,
// on 4 workers, against the same step with no job scheduler (the serial
// loop over the same lights).
// Light probes: lookups of points that move a little from one lookup to the
// next, from the cell found last (FindProbeCell), against trying every
// cell of the grid in order until one holds the point.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/Tests/Support/ProbeGrid.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr int kLightCount = 512;

struct LightScene
{
    LightCullingCamera camera;
    CameraLightLists lists;
};

// The object model with the lighting classes, a perspective camera at the
// origin looking down -z and 512 lights, most of them in its view.
LightScene& Scene()
{
    static LightScene* scene = [] {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        RegisterLightingClasses();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
        auto* result = new LightScene;
        LightCullingCamera& camera = result->camera;
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
        Matrix4x4f view;
        view.SetIdentity(); // the camera looks down -z from the origin
        camera.worldToClip = projection * view;
        ExtractProjectionPlanes(camera.worldToClip, camera.planes);
        camera.forward = Vector3f(0, 0, -1);
        std::mt19937 random(512);
        std::uniform_real_distribution<float> across(-60.0f, 60.0f), depth(-120.0f, -2.0f), reach(1.0f, 8.0f);
        for (int i = 0; i < kLightCount; ++i)
        {
            Kyvex::GameObject& gameObject = CreateGameObject("light", "Transform", "Light", nullptr);
            auto* transform = static_cast<Transform*>(gameObject.QueryTransform());
            transform->SetPosition(Vector3f(across(random), across(random), depth(random)));
            Light* light = gameObject.QueryComponent<Light>();
            light->SetType(i % 2 == 0 ? kLightSpot : kLightPoint);
            light->SetRange(reach(random));
            light->SetSpotAngle(45.0f);
        }
        CollectCameraLights(camera, result->lists);
        return result;
    }();
    return *scene;
}

void CullLocalLights(benchmark::State& state)
{
    LightScene& scene = Scene();
    LocalLightCullingOutput out;
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleLocalLightCulling(fence, JobFence(), scene.camera, scene.lists, out);
        if (fence.HasGroup())
            SyncJobFence(fence);
        benchmark::DoNotOptimize(out.visible.data());
    }
    state.counters["visible"] = double(out.visible.size());
    state.counters["jobs"] = double(out.jobCount);
}

void BM_LocalLightCullingJobs(benchmark::State& state)
{
    CreateJobScheduler(4);
    CullLocalLights(state);
    DestroyJobScheduler();
}
BENCHMARK(BM_LocalLightCullingJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LocalLightCullingSerial(benchmark::State& state) { CullLocalLights(state); }
BENCHMARK(BM_LocalLightCullingSerial)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- Probe lookups ----------------------------------------------------------

struct ProbeScene
{
    LightProbeData data;
    std::vector<Vector3f> path; // a walk through the grid in small steps
};

ProbeScene& Probes()
{
    static ProbeScene* scene = [] {
        auto* result = new ProbeScene;
        result->data = MakeProbeGrid(8, 8, 8, 1.0f); // 2,058 inner and 588 outer cells
        std::mt19937 random(2000);
        std::uniform_real_distribution<float> step(-0.05f, 0.05f);
        Vector3f p(3.5f, 3.5f, 3.5f);
        for (int i = 0; i < 4096; ++i)
        {
            p += Vector3f(step(random), step(random), step(random));
            p = Vector3f(std::clamp(p.x, 0.1f, 6.9f), std::clamp(p.y, 0.1f, 6.9f), std::clamp(p.z, 0.1f, 6.9f));
            result->path.push_back(p);
        }
        return result;
    }();
    return *scene;
}

void BM_ProbeLookupFromCachedCell(benchmark::State& state)
{
    ProbeScene& scene = Probes();
    int cell = -1;
    size_t i = 0;
    for (auto _ : state)
    {
        ProbeCellWeights weights;
        FindProbeCell(scene.data.tetrahedralization, scene.data.positions, scene.path[i++ & 4095], cell, weights);
        benchmark::DoNotOptimize(weights);
    }
    state.counters["cells"] = double(scene.data.tetrahedralization.tetrahedra.size());
}
BENCHMARK(BM_ProbeLookupFromCachedCell);

void BM_ProbeLookupSearchingEveryCell(benchmark::State& state)
{
    ProbeScene& scene = Probes();
    const int cells = int(scene.data.tetrahedralization.tetrahedra.size());
    size_t i = 0;
    for (auto _ : state)
    {
        const Vector3f& p = scene.path[i++ & 4095];
        ProbeCellWeights weights;
        for (int cell = 0; cell < cells; ++cell)
        {
            ComputeCellWeights(scene.data.tetrahedralization, scene.data.positions, p, cell, weights);
            const float* w = weights.weights;
            if (w[0] >= 0 && w[1] >= 0 && w[2] >= 0 && w[3] >= 0)
                break;
        }
        benchmark::DoNotOptimize(weights);
    }
}
BENCHMARK(BM_ProbeLookupSearchingEveryCell);
} // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopTestRuntime();
    return 0;
}
