// Culling renderer bounds. Camera::Cull of 100,000 renderers with the scene
// culled on the job scheduler (0 and 4 workers) against a serial loop of
// IntersectAABBFrustum over the same boxes (about one box in ten is
// visible). And scene culling itself (ScheduleSceneCulling, then waiting
// for it) of 10,000 and 100,000 nodes with layers, LOD masks and spherical
// layer distances, on 0 and 4 workers, against the plain loop of the same
// per-node tests (IsNodeVisible, the packed planes, the layer distance)
// over the same nodes. The 100,000 nodes as the static nodes of a one-cell
// tome, culled through the occlusion module on 4 workers, against the same
// scene culled by the frustum alone. And the shadow-caster culling of the
// same 100,000 renderers for one directional light (its jobs and their
// wait) on 0 and 4 workers, against the plain loop of the same per-node
// tests (visibility, the light's caster planes, the caster test).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Kits/Occlusion/Tome.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/UmbraModule.h"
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
        RegisterLightingClasses();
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
    const AABB* boxes = GetRendererScene().GetBounds();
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

// Nodes on eight layers (layers 1-3 limited to 300 units), half of them in
// LOD groups of which each camera shows one LOD in two, spread over a
// 2000-unit square in front of a 60-degree camera at the origin that looks
// along -z to 1000 units.
struct CullNodes
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<uint16_t> lodMasks;
    LODSelection selection;
    SceneCullingParameters parameters;
};

CullNodes& Nodes(int count)
{
    static BoxRenderer renderer(AABB::zero);
    static std::map<int, CullNodes> built;
    auto found = built.find(count);
    if (found != built.end())
        return found->second;
    CullNodes& result = built[count];
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_real_distribution<float> side(-1000.0f, 1000.0f), depth(-1000.0f, 200.0f), size(0.1f, 2.0f);
    result.lodMasks.resize(1024);
    for (uint16_t& mask : result.lodMasks)
        mask = static_cast<uint16_t>(1u << (random() % 2));
    for (int i = 0; i < count; ++i)
    {
        SceneNode node;
        node.renderer = &renderer;
        node.layer = random() % 8;
        if (random() % 2 == 0)
        {
            node.lodGroupIndex = static_cast<uint16_t>(random() % 1024);
            node.lodMask = 1u << (random() % 2);
        }
        result.nodes.push_back(node);
        result.bounds.emplace_back(Vector3f(side(random), side(random), depth(random)),
                                   Vector3f(size(random), size(random), size(random)));
    }
    result.selection = LODSelection{result.lodMasks.data(), nullptr, result.lodMasks.size()};
    SceneCullingParameters& parameters = result.parameters;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);
    SetCullingPlanes(parameters, planes, 6);
    parameters.cullingMask = 0xFFFFFFFFu;
    parameters.layerCullMode = kLayerCullSpherical;
    for (int layer = 1; layer <= 3; ++layer)
        parameters.layerCullDistances[layer] = 300.0f;
    parameters.lodSelections = &result.selection;
    parameters.lodSelectionCount = 1;
    parameters.nodeLists[kDynamicRenderers] =
        SceneNodeList{result.bounds.data(), result.nodes.data(), static_cast<uint64_t>(count)};
    return result;
}

void BM_SceneCulling(benchmark::State& state)
{
    CullNodes& cull = Nodes(static_cast<int>(state.range(0)));
    CreateJobScheduler(static_cast<int32_t>(state.range(1)));
    std::vector<int32_t> indices(cull.nodes.size());
    SceneCullingOutput output;
    for (auto _ : state)
    {
        output.lists[kDynamicRenderers] = IndexList(indices.data(), 0, static_cast<int32_t>(indices.size()));
        JobFence fence;
        ScheduleSceneCulling(fence, JobFence(), cull.parameters, output);
        SyncJobFence(fence);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["visible"] = static_cast<double>(output.lists[kDynamicRenderers].size);
    DestroyJobScheduler();
}
BENCHMARK(BM_SceneCulling)->Args({10000, 0})->Args({10000, 4})->Args({100000, 0})->Args({100000, 4})
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same nodes as the static nodes of a one-cell tome: the occlusion
// query fills the static list, then the list is tested for layer, LOD and
// distance (against BM_SceneCulling of the same scene, frustum only).
void BM_OcclusionSceneCulling(benchmark::State& state)
{
    CullNodes& cull = Nodes(static_cast<int>(state.range(0)));
    UmbraModule module;
    SetIUmbra(&module);
    kocc::TomeDescription description;
    kocc::Box everything;
    for (int a = 0; a < 3; ++a)
        everything.extent[a] = 5000.0f;
    description.cells.push_back(everything);
    for (size_t i = 0; i < cull.bounds.size(); ++i)
    {
        kocc::Object object;
        object.userID = static_cast<int32_t>(i);
        for (int a = 0; a < 3; ++a)
        {
            object.bounds.center[a] = cull.bounds[i].m_Center[a];
            object.bounds.extent[a] = cull.bounds[i].m_Extent[a];
        }
        object.cellMask = 1;
        description.objects.push_back(object);
    }
    const std::vector<uint8_t> bytes = kocc::BuildTome(description);
    const Umbra::Tome* tome = module.LoadTome(bytes.data(), bytes.size());
    SceneCullingParameters parameters = cull.parameters;
    parameters.nodeLists[kStaticRenderers] = parameters.nodeLists[kDynamicRenderers];
    parameters.nodeLists[kDynamicRenderers] = SceneNodeList();
    parameters.occlusionData = tome;
    CreateJobScheduler(static_cast<int32_t>(state.range(1)));
    std::vector<int32_t> indices(cull.nodes.size());
    SceneCullingOutput output;
    for (auto _ : state)
    {
        output.lists[kStaticRenderers] = IndexList(indices.data(), 0, static_cast<int32_t>(indices.size()));
        output.visibility = module.CreateVisibility(tome, indices.data(), kMemTempAlloc);
        output.occlusionEnabled = 1;
        parameters.output = &output;
        JobFence occlusion, culling;
        ScheduleOcclusionVisibility(occlusion, parameters, output);
        ScheduleSceneCulling(culling, occlusion, parameters, output);
        SyncJobFence(culling);
        if (occlusion.HasGroup())
            SyncJobFence(occlusion);
        module.DestroyVisibility(output.visibility, 0, kMemTempAlloc);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["visible"] = static_cast<double>(output.lists[kStaticRenderers].size);
    DestroyJobScheduler();
    module.UnloadTome(tome);
    SetIUmbra(nullptr);
}
BENCHMARK(BM_OcclusionSceneCulling)->Args({100000, 4})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainCullingLoop(benchmark::State& state)
{
    CullNodes& cull = Nodes(static_cast<int>(state.range(0)));
    const SceneCullingParameters& parameters = cull.parameters;
    std::vector<int32_t> indices(cull.nodes.size());
    int32_t visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(cull.nodes.size()); ++i)
            if (IsNodeVisible(cull.nodes[size_t(i)], parameters) &&
                IntersectAABBPackedPlanes(cull.bounds[size_t(i)], parameters.packedPlanes, parameters.packedPlaneCount) &&
                IsNodeWithinLayerCullDistance(cull.nodes[size_t(i)], cull.bounds[size_t(i)], parameters))
                indices[size_t(visible++)] = i;
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["visible"] = static_cast<double>(visible);
}
BENCHMARK(BM_PlainCullingLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The bench camera's shadow record (shadow distance 150, close fit), its
// parameters over the renderer scene's nodes, and one directional light
// shining down and forward, set up once.
struct ShadowCull
{
    SceneCullingParameters parameters;
    CameraShadowCullInfo info;
    CulledLightSet lights;
    ShadowCasterCullResult planes; // the light's private parameters, for the plain loop
};

ShadowCull& Shadows()
{
    static ShadowCull* shadows = [] {
        CullScene& scene = Scene();
        auto* result = new ShadowCull;
        Camera& camera = *scene.camera;
        CameraShadowCullSource source;
        source.cameraToWorld = camera.GetCameraToWorldMatrix();
        source.worldToCamera = camera.GetWorldToCameraMatrix();
        source.projection = camera.GetProjectionMatrix();
        source.fieldOfView = camera.GetFov();
        source.aspect = camera.GetAspect();
        source.nearClip = camera.GetNear();
        source.farClip = 1000.0f;
        source.eyePos = source.cameraToWorld.GetPosition();
        source.viewWidth = source.viewHeight = 512.0f;
        source.qualityShadowDistance = 150.0f;
        source.stableFit = false;
        source.sceneCullParams = &result->parameters;
        PrepareCameraShadowCulling(source, result->info);
        const RendererScene& rendererScene = GetRendererScene();
        result->parameters.nodeLists[kDynamicRenderers] =
            SceneNodeList{rendererScene.GetDynamicBounds(), rendererScene.GetDynamicNodes(),
                          static_cast<uint64_t>(rendererScene.GetDynamicNodeCount())};
        result->parameters.cullingMask = 0xFFFFFFFFu;
        result->parameters.cullShadowCasters = 1;
        Kyvex::GameObject& holder = CreateGameObject("Sun", "Transform", "Light", nullptr);
        static_cast<Transform*>(holder.QueryTransform())
            ->SetRotation(Quaternionf(0.3826834f, 0.0f, 0.0f, 0.9238795f)); // 45 degrees about x
        Light& sun = *holder.QueryComponent<Light>();
        sun.SetType(kLightDirectional);
        sun.UpdateTransformCache();
        CulledLight culled;
        culled.light = &sun;
        culled.lightType = kLightDirectional;
        result->lights.lights.push_back(culled);
        SetupLightShadowCullParams(culled, result->info, result->parameters, result->planes);
        return result;
    }();
    return *shadows;
}

void BM_ShadowCasterCulling(benchmark::State& state)
{
    ShadowCull& shadows = Shadows();
    CreateJobScheduler(static_cast<int32_t>(state.range(0)));
    ShadowCasterCullResult result;
    result.lightIndex = 0;
    ShadowCasterCullingSet set;
    set.info = &shadows.info;
    set.lights = &shadows.lights;
    set.results = &result;
    set.count = 1;
    int32_t casters = 0;
    for (auto _ : state)
    {
        ScheduleShadowCasterCullingWithOcclusion(1, shadows.parameters, set);
        if (result.fence.HasGroup())
            SyncJobFence(result.fence);
        casters = result.lists[kDynamicRenderers].size;
        benchmark::DoNotOptimize(result.lists[kDynamicRenderers].indices);
    }
    ReleaseShadowCasterCullResult(result);
    state.counters["casters"] = static_cast<double>(casters);
    DestroyJobScheduler();
}
BENCHMARK(BM_ShadowCasterCulling)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainShadowCasterLoop(benchmark::State& state)
{
    ShadowCull& shadows = Shadows();
    const SceneCullingParameters& parameters = shadows.planes.parameters;
    const SceneNodeList& list = parameters.nodeLists[kDynamicRenderers];
    std::vector<int32_t> indices(list.count);
    int32_t casters = 0;
    for (auto _ : state)
    {
        casters = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(list.count); ++i)
            if (IsNodeVisible(list.nodes[i], parameters) &&
                IntersectAABBPackedPlanes(list.bounds[i], parameters.packedPlanes, parameters.packedPlaneCount) &&
                IsShadowCasterCandidate(shadows.planes.casterContext, list.nodes[i], list.bounds[i]))
                indices[size_t(casters++)] = i;
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["casters"] = static_cast<double>(casters);
}
BENCHMARK(BM_PlainShadowCasterLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
