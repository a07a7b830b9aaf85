// Culling 100,000 renderer bounds: Camera::Cull with the scene culled on the
// job scheduler (0 and 4 workers) against a serial loop of
// IntersectAABBFrustum over the same boxes. About one box in ten is visible.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr int kBoxCount = 100000;

// A renderer that is only a box.
class BoxRenderer : public BaseRenderer
{
public:
    explicit BoxRenderer(const AABB& box) : BaseRenderer(kRendererMesh)
    {
        m_TransformInfo.worldAABB = box;
        m_TransformInfo.localAABB = box;
    }
    void Render(GfxDevice&, int, const VertexChannelBindings&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int GetMaterial(int) const override { return 0; }
    void UpdateTransformInfo() override {}
};

struct CullScene
{
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    Camera* camera = nullptr;
};

// The object model with the camera classes, a camera at the origin looking
// down +z (field of view 60, far 1000) and the boxes in the renderer scene.
CullScene& Scene()
{
    static CullScene* scene = [] {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        RegisterCameraClasses();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
        auto* result = new CullScene;
        std::mt19937 random(3);
        std::uniform_real_distribution<float> side(-1000.0f, 1000.0f), depth(-200.0f, 1000.0f), size(0.1f, 2.0f);
        result->renderers.reserve(kBoxCount);
        for (int i = 0; i < kBoxCount; ++i)
            result->renderers.push_back(std::make_unique<BoxRenderer>(
                AABB(Vector3f(side(random), side(random), depth(random)),
                     Vector3f(size(random), size(random), size(random)))));
        for (auto& renderer : result->renderers)
            GetRendererScene().AddRenderer(*renderer);
        Kyvex::GameObject& holder = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        result->camera = static_cast<Camera*>(holder.QueryComponentOfClass(Camera::kClassID));
        result->camera->SetFarClipPlane(1000.0f);
        result->camera->SetOcclusionCulling(false);
        return result;
    }();
    return *scene;
}

void BM_CameraCull(benchmark::State& state)
{
    CullScene& scene = Scene();
    CreateJobScheduler(static_cast<int32_t>(state.range(0)));
    size_t visible = 0;
    for (auto _ : state)
    {
        CullResults results;
        scene.camera->Cull(results);
        visible = results.visibleNodes.size();
    }
    state.counters["visible"] = static_cast<double>(visible);
    DestroyJobScheduler();
}
BENCHMARK(BM_CameraCull)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SerialFrustumLoop(benchmark::State& state)
{
    CullScene& scene = Scene();
    Plane planes[6];
    ExtractProjectionPlanes(scene.camera->GetWorldToClipMatrix(), planes);
    const AABB* boxes = GetRendererScene().GetBoundingBoxes();
    std::vector<int> visible;
    visible.reserve(kBoxCount);
    for (auto _ : state)
    {
        visible.clear();
        for (int i = 0; i < kBoxCount; ++i)
            if (IntersectAABBFrustum(boxes[i], planes))
                visible.push_back(i);
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = static_cast<double>(visible.size());
}
BENCHMARK(BM_SerialFrustumLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
