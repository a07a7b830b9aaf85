// The camera side of culling: the culling parameters (planes, per-layer far
// distances) and the order of one cull, up to the scene-culling driver.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraLights.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCulling.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"

namespace
{
// Slots of the near and far planes in the six-plane array that CalculateCullingParameters fills.
// With an implicit view matrix it overwrites just these two and keeps the four side planes as
// extracted.
constexpr int kNearPlane = 4, kFarPlane = 5;

// The boxes and the nodes are parallel arrays that share one size. The list borrows their storage,
// so no renderer may be added to or removed from the source between this call and the end of the
// scene cull.
SceneNodeList NodeListOf(const IntermediateRenderers& renderers)
{
    return SceneNodeList{renderers.GetBoundingBoxes().data(), renderers.GetSceneNodes().data(), renderers.size()};
}

// A visible light that gets a caster-culling record.
bool CastsCulledShadows(const CulledLight& light)
{
    // Shadow type 0 means the light casts none. ScheduleShadowCasterCulls runs this test in two
    // separate passes, so the answer must not change between them.
    return light.shadowRelevant && light.light->GetShadowType() != 0;
}
} // namespace

// The ordinary cull passes no force flag, so for an inactive camera CustomCull returns early and
// leaves results.isValid as the caller had it.
void Camera::Cull(CullResults& results)
{
    CameraCullingInputs inputs;
    inputs.flags = kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    CustomCull(inputs, results);
}

// The lights that reach the visible nodes, then each node's ranked lights.
void Camera::CullCameraLights(CullResults& results)
{
    // Runs after CullScene, because the light culling reads the scene culling output together with
    // its fence, and the ranking walks the visible nodes.
    LightCullingCamera lightCamera;
    GetLightCullingCamera(*this, lightCamera);
    lightCamera.sceneCulling = &results.sceneCullingOutput;
    CullLights(lightCamera, results.lights, results.sceneCullingFence);
    results.hasMainLight = results.lights.hasMainLight ? 1 : 0;
    results.hasDirectionalShadows = results.lights.anyDirectionalShadows ? 1 : 0;
    const CulledLightSet& culled = results.lights;
    // Slot 0 holds directional lights, slot 1 on-screen and slot 2 off-screen local lights. With 1
    // directional light, 2 on-screen spots, 3 on-screen points and 1 off-screen point the counts
    // are 1, 5 and 1.
    results.lightCategoryCounts[0] = culled.directionalCount;
    results.lightCategoryCounts[1] = culled.onScreenSpotCount + culled.onScreenPointCount;
    results.lightCategoryCounts[2] = culled.offScreenSpotCount + culled.offScreenPointCount;
    PerRendererLightListInputs inputs;
    inputs.renderingPath = CalculateRenderingPath();
    inputs.hasProbeTetrahedra = GetLightmapSettings().HasLightProbeTetrahedra();
    inputs.hasProbePositions = GetLightmapSettings().HasLightProbePositions();
    // Entry i stands for visible node i and points at the transform info inside it, so
    // visibleNodes must not be resized while the light lists are built. The array itself is local,
    // and the wait at the end of the method keeps it alive until the scheduled work is done.
    dynamic_array<LightListRenderer> renderers;
    renderers.reserve(results.visibleNodes.size());
    for (const VisibleNode& node : results.visibleNodes)
        renderers.push_back({node.renderer, &node.transformInfo});
    // The results object can be used for more than one cull, so offsets and pairs from an earlier
    // one are dropped before new ones are scheduled.
    results.lightOffsets.clear();
    results.lightPairs.clear();
    SchedulePerRendererLightLists(results.perObjectLightsFence, inputs, renderers.data(), renderers.size(),
                                  results.lights, results.lightOffsets, results.lightPairs);
    // Readers of the lists follow the cull at once.
    if (results.perObjectLightsFence.HasGroup())
        SyncJobFence(results.perObjectLightsFence);
}

// Decides whether shadow casters are culled at all and, if so, gathers the camera state for it. It
// reads needsPerObjectLights and the replacement fields of the results, so CustomCull has to set
// those first. ScheduleShadowCasterCulls later looks at the same cullShadowCasters flag.
void Camera::PrepareShadowCulling(CullResults& results)
{
    SceneCullingParameters& parameters = results.sceneCullParameters;
    // The two terms tested below are the x and y factors in the row that yields clip-space z. An
    // oblique near plane makes them non-zero and so turns caster culling off, while an off-centre
    // frustum, whose terms sit in the z column, still passes.
    const Matrix4x4f& projection = GetProjectionMatrix();
    // Shadows only without a z-dependent shear of x or y.
    parameters.cullShadowCasters =
        (parameters.needsPerObjectLights && ShadowsSupported(true) && projection.Get(2, 0) == 0.0f &&
         projection.Get(2, 1) == 0.0f)
            ? 1
            : 0;
    // On this path shadowCullInfo keeps whatever it held, so it may be read only when
    // cullShadowCasters is set.
    if (!parameters.cullShadowCasters)
        return;
    CameraShadowCullSource source;
    source.camera = this;
    source.cameraToWorld = GetCameraToWorldMatrix();
    source.worldToCamera = GetWorldToCameraMatrix();
    source.projection = projection;
    source.implicitProjection = m_ProjectionImplicit;
    source.orthographic = m_Orthographic;
    source.fieldOfView = m_FieldOfView;
    source.aspect = m_Aspect;
    source.orthographicSize = m_OrthographicSize;
    source.nearClip = m_NearClip;
    source.farClip = m_FarClip;
    source.eyePos = source.cameraToWorld.GetPosition();
    const Rectf pixels = GetPixelRect();
    source.viewWidth = pixels.width;
    source.viewHeight = pixels.height;
    source.layerCullDistances = m_LayerCullDistances;
    source.layerCullSpherical = m_LayerCullSpherical;
    const QualitySettings* quality = GetQualitySettingsPtr();
    source.qualityShadowDistance = quality->GetShadowDistance();
    source.stableFit = quality->GetCurrent().shadowProjection == 1;
    source.replacementShader = results.replacementShader;
    source.replacementTag = results.replacementTagID;
    source.sceneCullParams = &parameters;
    PrepareCameraShadowCulling(source, results.shadowCullInfo);
}

// Gives each shadow-casting light a record and links the two both ways. If lights 0 and 2 of three
// cast shadows, count is 2, light 2 gets shadowCullIndex 1, and record 1 gets lightIndex 2.
void Camera::ScheduleShadowCasterCulls(CullResults& results)
{
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    if (!parameters.cullShadowCasters)
        return;
    dynamic_array<CulledLight>& lights = results.lights.lights;
    // The vertex-lit path draws no shadows: its directional lights keep
    // their records, but no caster is culled for them and the point and
    // spot lights get none.
    const bool vertexLit = parameters.renderingPath == 0;
    // Cutting the range at directionalCount relies on the directional lights standing first in the
    // array. With 2 directional lights among 10, the vertex-lit path considers entries 0 and 1
    // only.
    const int32_t considered =
        vertexLit ? std::min(results.lights.directionalCount, static_cast<int>(lights.size()))
                  : static_cast<int32_t>(lights.size());
    int32_t count = 0;
    for (int32_t i = 0; i < considered; ++i)
        count += CastsCulledShadows(lights[i]) ? 1 : 0;
    // The array gets its final size before its data pointer goes into the culling set below.
    // Resizing it afterwards would leave that pointer dangling.
    results.shadowCasterResults.resize_initialized(static_cast<size_t>(count));
    int32_t next = 0;
    for (int32_t i = 0; i < considered; ++i)
        if (CastsCulledShadows(lights[i]))
        {
            lights[i].shadowCullIndex = next;
            results.shadowCasterResults[next++].lightIndex = i;
        }
    // The set lives in the results rather than on the stack, since scheduled work may still use it
    // after this method returns. It points at other members of the same results object, which
    // therefore must not be moved or destroyed until that work is done.
    ShadowCasterCullingSet& set = results.shadowCasterCulling;
    set.info = &results.shadowCullInfo;
    set.lights = &results.lights;
    set.results = results.shadowCasterResults.data();
    set.count = count;
    set.sceneCullingFence = results.sceneCullingFence;
    set.cameraOutput = &results.sceneCullingOutput;
    if (!vertexLit)
        ScheduleShadowCasterCullingWithOcclusion(count, parameters, set);
}

void Camera::CullWithReplacement(Shader* replacementShader, const std::string& tag, CullResults& results)
{
    CameraCullingInputs inputs;
    inputs.replacementShader = replacementShader;
    // A tag ID of -1 stands for no tag. CustomCull also falls back to -1 when the replacement
    // shader is null, whatever tag was given.
    inputs.replacementTagID = tag.empty() ? -1 : Quillform::GetShaderTagID(tag.c_str());
    // The force flag lets the cull go on for a disabled camera or an inactive game object. The
    // other early exits of CustomCull still apply.
    inputs.flags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                   (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    CustomCull(inputs, results);
}

// Fills the planes, the LOD inputs and the per-layer far distances. A point p is inside a plane
// when Dot(normal, p) + distance is not negative.
void Camera::CalculateCullingParameters(SceneCullingParameters& parameters)
{
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    parameters.worldToClip = worldToClip;
    Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f position = cameraToWorld.GetPosition();
    parameters.cullingPosition = position;

    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    float farBase;
    if (m_ViewImplicit)
    {
        // Near and far at right angles to the view axis, through the clip distances.
        Vector3f z = cameraToWorld.GetAxis(2);
        const float length = Magnitude(z);
        z = length > 1e-5f ? z / length : Vector3f(0.0f, 0.0f, 0.0f);
        // The z axis points backwards, away from the view direction. For a camera at the origin
        // with z = (0, 0, 1), near 0.3 and far 1000, the point (0, 0, -10) gives 10 - 0.3 = 9.7
        // here and -10 + 1000 = 990 for the far plane, so it lies inside both.
        planes[kNearPlane] = Plane(-z, Dot(position, z) - m_NearClip);
        planes[kFarPlane] = Plane(z, -Dot(position, z) + m_FarClip);
        // This is the far plane's distance term without the clip distance. Adding a layer's own
        // distance to it gives a plane parallel to the far plane, and the other branch gets the
        // same quantity by subtraction.
        farBase = -Dot(position, z);
    }
    else
        farBase = planes[kFarPlane].distance - m_FarClip;

    parameters.isOrthographic = m_Orthographic;
    parameters.lodPosition = position;
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthographicSize = m_OrthographicSize;
    parameters.cameraPixelHeight = static_cast<int32_t>(GetPixelRect().height);
    SetCullingPlanes(parameters, planes, 6);
    parameters.cullingMask = m_CullingMask;

    if (m_LayerCullSpherical)
    {
        // Spherical mode stores the plain distances, with 0 left as 0. Planar mode stores plane
        // distance terms instead, so a reader has to check layerCullMode before using the array.
        std::copy(m_LayerCullDistances, m_LayerCullDistances + kLayerCount, parameters.layerCullDistances);
        parameters.layerCullMode = kLayerCullSpherical;
        return;
    }
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        const float distance = m_LayerCullDistances[layer];
        // A layer distance of 0 means the camera's far clip. With the camera at z = 100 looking
        // down -z, farBase is -100, and a layer distance of 50 stores -50. A point at z = 40,
        // which is 60 ahead, then gives 40 - 50 = -10 and is outside.
        parameters.layerCullDistances[layer] = farBase + (distance != 0.0f ? distance : m_FarClip);
    }
    parameters.layerCullMode = kLayerCullPlanar;
}

void Camera::ComputeLODs(CullResults& results)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    std::vector<LODGroupManager*> managers;
    CollectLODGroupManagers(*this, managers, 0);
    SceneCullingParameters& parameters = results.sceneCullParameters;
    results.lodSelections.resize_initialized(managers.size());
    for (size_t i = 0; i < managers.size(); ++i)
    {
        LODSelection& selection = results.lodSelections[i];
        // Entry i belongs to manager i, so a null manager still takes up a slot. Resetting it
        // first leaves that slot empty instead of holding a selection from an earlier cull.
        selection = LODSelection();
        if (managers[i] == nullptr)
            continue;
        const LODDataView view = managers[i]->GetLODDataForCamera(parameters, this, deltaTime);
        managers[i]->RemoveExpiredCameraData();
        selection = LODSelection{view.masks, view.fades, view.count};
    }
    // The parameters borrow this array, so lodSelections must not be resized again before the
    // scene cull has used it.
    parameters.lodSelections = results.lodSelections.data();
    parameters.lodSelectionCount = results.lodSelections.size();
}

// Runs one whole cull: callbacks, parameters, occlusion, node lists, LODs, scene, then lights and
// shadow casters. Each stage reads what earlier ones wrote into the results, so the order is part
// of the contract.
void Camera::CustomCull(const CameraCullingInputs& inputs, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr)
    {
        MessageData data;
        gameObject->SendMessage(kOnPreCull, data);
    }
    if (const auto fireOnPreCull = GetRenderManagerHooks().fireOnPreCull)
        fireOnPreCull(*this);
    // Read after the pre-cull message and hook, so a script that disables the camera there stops
    // this cull, unless the force flag is set.
    const bool active = gameObject != nullptr && gameObject->IsActive() && GetEnabled();
    if (!active && (inputs.flags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;
    // No path between here and the end of the method returns early. A new exit added in between
    // must clear the flag, or each later cull of this camera would be refused as recursive.
    m_IsCulling = true;

    // Occlusion culling when the camera asks for it and the scene has data.
    SceneCullingParameters& parameters = results.sceneCullParameters;
    RendererScene& scene = GetRendererScene();
    const Umbra::Tome* occlusionData =
        (inputs.flags & kCullFlagOcclusionCull) != 0 && GetIUmbra() != nullptr ? scene.GetOcclusionData() : nullptr;
    SceneCullingOutput& output = results.sceneCullingOutput;
    PrepareOcclusionVisibility(results, occlusionData);
    // The terrain cull below takes these parameters and tests the culling mask, so both have to be
    // filled first.
    CalculateCullingParameters(parameters);
    ITerrainManager* terrains = GetITerrainManager();
    if (terrains != nullptr && parameters.cullingMask != 0)
        terrains->CullAllTerrains(*this, parameters);
    const int path = CalculateRenderingPath();
    parameters.extra64 = inputs.extra64;
    parameters.extra32 = inputs.extra32;
    parameters.sceneCullingValue = m_SceneCullingValue;
    parameters.needsPerObjectLights = (inputs.flags & kCullFlagNeedsLighting) != 0 ? 1 : 0;
    parameters.renderForward = path == 1 ? 1 : 0;
    // Path 0 is the one ScheduleShadowCasterCulls treats as vertex-lit, and path 1 also sets
    // renderForward.
    parameters.renderingPath = path;
    parameters.lightmapsEnabled = GetLightmapSettings().lightmaps.empty() ? 0 : 1;
    parameters.occlusionData = occlusionData;
    parameters.occlusionGateStates = occlusionData != nullptr ? scene.GetGateStates() : nullptr;
    parameters.occlusionQueryFlags = 0;
    parameters.occlusionQueryParameter = 0.0f;
    for (uint8_t& culled : parameters.occlusionCulled)
        culled = output.occlusionEnabled;
    parameters.output = &output;
    if (output.occlusionEnabled)
        ScheduleOcclusionVisibility(results.occlusionCullingFence, parameters, output);
    // The scripts' culling groups, against the occlusion query when there is one.
    GetCullingGroupManager().CullForCamera(parameters, GetInstanceID(), output, results.occlusionCullingFence);

    // Pending renderer changes and dirty bounds are brought up to date before the node lists take
    // their pointers. In the other order the scene would be culled against old boxes.
    Renderer::UpdateAllRenderers(false);
    scene.UpdateDirtyBounds();
    // The scene's static nodes (those of the occlusion data), its dynamic
    // ones, the one-frame renderers and the terrains' trees.
    const int staticCount = scene.GetStaticNodeCount();
    parameters.nodeLists[kStaticRenderers] =
        SceneNodeList{scene.GetBounds(), scene.GetNodes(), static_cast<uint64_t>(staticCount)};
    parameters.nodeLists[kDynamicRenderers] = SceneNodeList{scene.GetDynamicBounds(), scene.GetDynamicNodes(),
                                                            static_cast<uint64_t>(scene.GetDynamicNodeCount())};
    parameters.nodeLists[kSceneIntermediateRenderers] = NodeListOf(scene.GetIntermediateRenderers());
    parameters.nodeLists[kCameraIntermediateRenderers] = NodeListOf(m_IntermediateRenderers);
    results.terrainNodes.clear();
    results.terrainBounds.clear();
    if (terrains != nullptr)
        terrains->CollectTreeRenderers(*this, results.terrainNodes, results.terrainBounds);
    // The smaller of the two sizes keeps every index valid in both arrays: 12 nodes with 10 boxes
    // give a list of 10.
    parameters.nodeLists[kTerrainRenderers] =
        SceneNodeList{results.terrainBounds.data(), results.terrainNodes.data(),
                      static_cast<uint64_t>(std::min(results.terrainNodes.size(), results.terrainBounds.size()))};
    AllocateVisibleIndexLists(results);
    ComputeLODs(results);

    results.replacementShader = inputs.replacementShader;
    results.replacementTagID = inputs.replacementShader != nullptr ? inputs.replacementTagID : -1;
    PrepareShadowCulling(results);

    CullScene(*this, parameters, results);
    if ((inputs.flags & kCullFlagNeedsLighting) != 0)
    {
        // CullCameraLights fills the light array in which ScheduleShadowCasterCulls then stores
        // its record indices, so the two calls cannot be swapped.
        CullCameraLights(results);
        ScheduleShadowCasterCulls(results);
    }
    // Set only when a cull runs to its end. The early returns above do not clear it, so a caller
    // that reuses a results object has to reset it to tell the cases apart.
    results.isValid = true;
    m_IsCulling = false;
}
