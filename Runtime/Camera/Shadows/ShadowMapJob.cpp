/*
 * Prepares a light's shadow map in two stages. BeginShadowMap copies the light, camera, quality
 * and caster data into a job header, sizes the map, and then schedules ShadowMapJob, or runs it on
 * the spot when there is no job scheduler. The job turns the gathered casters into draw entries
 * with their shadow-caster passes and computes the matrices for the light's type. The header is
 * the only state the two stages share, and its job fence tells when the second one has ended.
 * Inside the first stage the order matters, since later steps read header fields that earlier ones
 * set.
 */
#include "Runtime/Camera/Shadows/ShadowMapJob.h"

#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The box counts as empty when its minimum is +infinity on all three axes or its maximum is
// -infinity on all three, which is how a box looks that has never enclosed a point. One infinite
// axis alone does not make it empty.
bool IsEmptyVisibleBox(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

// Takes the light's values once, so that the matrix code works from the header and not from the
// light. A light without a game object or transform gets the identity rotation and therefore
// shines along +Z.
void CopyLightPlacement(const Light& light, ShadowMapJobHeader& header)
{
    header.lightType = light.GetType();
    header.range = light.GetRange();
    header.shadowType = light.GetShadowType();
    header.bias = light.GetShadows().bias;
    header.normalBias = light.GetShadows().normalBias;
    header.spotAngle = light.GetSpotAngle();
    header.lightPosition = light.GetWorldPosition();
    const Kyvex::GameObject* gameObject = light.GetGameObject();
    const auto* transform = gameObject != nullptr ? static_cast<const Transform*>(gameObject->QueryTransform()) : nullptr;
    header.lightRotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    header.lightForward = RotateVectorByQuat(header.lightRotation, Vector3f(0.0f, 0.0f, 1.0f));
}

// Reads the light type, the orthographic flag and the camera near clip from the header, so
// CopyLightPlacement and CopyCameraForCascades must have run before it.
void StartCascades(const ShadowMapSettings& settings, ShadowMapJobHeader& header)
{
    const bool cascaded = header.lightType == kLightDirectional && !header.orthographic;
    // More than one cascade needs a directional light, a perspective camera and screen-space
    // shadows together. With a quality setting of 4 cascades but no screen-space shadows, the
    // count is still 1.
    const int count = cascaded && settings.screenSpaceShadows ? settings.qualityCascades : 1;
    header.splits = ComputeShadowCascadeSplits(count, header.cameraNearClip, header.cullInfo.shadowDistance,
                                               settings.cascade2Split, settings.cascade4Split);
    header.cascadeCount = header.splits.cascadeCount;
    // Every sphere starts with w at -infinity and keeps that value unless the cascade computation
    // fills it in.
    for (Vector4f& sphere : header.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
    // Matrices past the cascade count are zeroed, so that they never hold stale values; with 2
    // cascades these are entries 2 and 3.
    for (int c = header.cascadeCount; c < 4; ++c)
        for (float& element : header.worldToShadow[c].m_Data)
            element = 0.0f;
}

// The culled casters with their material slots, copied from the node lists
// (renderer, world bounds, LOD fade) so that the job reads only the header.
void GatherCasterSources(const CullResults& cullResults, const ShadowCasterCullResult& culled,
                         ShadowMapJobHeader& header)
{
    const SceneCullingParameters& parameters = cullResults.sceneCullParameters;
    // Counting first lets the source array be reserved in one step.
    size_t total = 0;
    for (const IndexList& list : culled.lists)
        total += size_t(list.size);
    header.casterSources.reserve(total);
    for (int l = 0; l < kCullingNodeGroupCount; ++l)
    {
        const SceneNodeList& nodes = parameters.nodeLists[l];
        const IndexList& list = culled.lists[l];
        for (int32_t k = 0; k < list.size; ++k)
        {
            // The culled list holds indices into the node list, where nodes and bounds are
            // parallel arrays under the same index.
            const int32_t index = list.indices[k];
            const SceneNode& node = nodes.nodes[index];
            ShadowCasterSource source;
            source.renderer = node.renderer;
            source.nodeListIndex = l;
            source.nodeIndex = index;
            source.bounds = nodes.bounds[index];
            source.lodFade = GetNodeLODFade(parameters, node);
            source.materialCount = node.renderer->GetMaterialCount();
            // The pairs of all casters lie in one flat array, and each caster remembers where its
            // own begin. Casters with 2, 3 and 1 slots get the offsets 0, 2 and 5.
            source.pairOffset = uint32_t(header.materialPairs.size());
            for (int slot = 0; slot < source.materialCount; ++slot)
            {
                ShadowMaterialPair pair;
                // A slot whose material does not resolve still gets a pair, with null pointers.
                // Leaving it out would shift the slots behind it, because pairs are found by
                // offset plus slot; AppendCasterPasses skips the null ones.
                pair.material = InstanceIDToObjectOfClass<Kyvex::Material>(node.renderer->GetMaterial(slot));
                pair.shader = pair.material != nullptr ? pair.material->GetShader() : nullptr;
                pair.subsetIndex = uint32_t(node.renderer->GetSubsetIndex(slot));
                header.materialPairs.push_back(pair);
            }
            header.casterSources.push_back(source);
        }
    }
}

// Without a camera the near clip falls back to the culling projection's near plane and the field
// of view to 60 degrees, while the projection and camera-to-world matrices keep the header's
// initial values.
void CopyCameraForCascades(const CullResults& cullResults, const ShadowMapSettings& settings,
                           ShadowMapJobHeader& header)
{
    const CameraShadowCullInfo& info = header.cullInfo;
    header.orthographic = cullResults.sceneCullParameters.isOrthographic;
    header.stableFit = settings.stableFit;
    header.nearPlaneOffset = settings.nearPlaneOffset;
    Camera* camera = info.camera;
    header.cameraNearClip = camera != nullptr ? camera->GetNear() : info.projNear;
    const float fieldOfView = camera != nullptr ? camera->GetFov() : 60.0f;
    header.sphereFactor = GetShadowSphereFactor(header.orthographic, fieldOfView).t;
    if (camera != nullptr)
    {
        header.implicitProjection = camera->GetProjectionMatrixWithNearFar(info.projNear, info.projFar);
        header.cameraToWorld = camera->GetCameraToWorldMatrix();
    }
}

// Returns false when no valid size comes out, which makes BeginShadowMap give up on the map. The
// cascade count must already be set, as it is one of the inputs.
bool SizeShadowMap(const CulledLight& visibleLight, const ShadowMapSettings& settings, ShadowMapJobHeader& header)
{
    ShadowMapSizeInputs inputs = settings.device;
    inputs.lightType = header.lightType;
    inputs.viewWidth = header.cullInfo.viewWidth;
    inputs.viewHeight = header.cullInfo.viewHeight;
    inputs.lightScreenWidth = visibleLight.screenRect.width;
    inputs.lightScreenHeight = visibleLight.screenRect.height;
    // Turns the stored shift back into a level: level 2 was stored as shift 1, and 3 - 1 gives 2
    // again.
    inputs.resolutionLevel = 3 - header.resolutionShift;
    inputs.cascadeCount = header.cascadeCount;
    const ShadowMapSize size = ComputeShadowMapSize(inputs);
    header.width = size.width;
    header.height = size.height;
    header.format = size.format;
    header.isCube = size.isCube;
    return size.valid;
}

// The shadow-caster passes of one caster's material slots, appended; the
// sub-shader follows the camera's replacement shader and tag.
void AppendCasterPasses(ShadowMapJobHeader& header, const ShadowCasterSource& source)
{
    Shader* replacement = header.cullInfo.replacementShader;
    const int tag = header.cullInfo.replacementTag;
    for (int slot = 0; slot < source.materialCount; ++slot)
    {
        const ShadowMaterialPair& pair = header.materialPairs[source.pairOffset + uint32_t(slot)];
        if (pair.material == nullptr || pair.shader == nullptr)
            continue;
        // The material's tag value matters only when a replacement shader is set together with a
        // tag; otherwise -1 is passed on.
        const int tagValue = replacement != nullptr && tag != -1 ? pair.material->GetTagValue(tag) : -1;
        const int subShader = FindReplacementSubShader(*pair.shader, replacement, tag, tagValue);
        // A negative index means that no sub-shader matches, so this slot casts no shadow while
        // the caster's other slots still can.
        if (subShader < 0)
            continue;
        // The index found above belongs to the replacement shader when there is one, so the pass
        // has to be looked up in that same shader.
        Shader* shader = replacement != nullptr ? replacement : pair.shader;
        int passIndex = 0;
        if (shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
            continue;
        ShadowCasterPass pass;
        pass.subsetIndex = pair.subsetIndex;
        pass.subShaderIndex = uint32_t(subShader);
        pass.shader = shader;
        pass.material = pair.material;
        header.passes.push_back(pass);
    }
}

// Runs after the job has collected the casters, because both the caster bounds and the caster list
// feed into it.
void ComputeDirectionalMatrices(ShadowMapJobHeader& header)
{
    const int count = header.cascadeCount;
    // Cascades share one map as tiles: 4 give a 2 by 2 grid, 2 stand side by side, and 1 fills the
    // map. A 2048 by 1024 map with 2 cascades has tiles of 1024 by 1024.
    header.cascadeColumns = count == 4 || count == 2 ? 2 : 1;
    header.cascadeRows = count == 4 ? 2 : 1;
    header.tileWidth = header.width / header.cascadeColumns;
    header.tileHeight = header.height / header.cascadeRows;
    DirectionalCascadeInputs in;
    in.lightRotation = header.lightRotation;
    in.splits = header.splits;
    in.width = header.width;
    in.height = header.height;
    in.shadowDistance = header.cullInfo.shadowDistance;
    in.projNear = header.cullInfo.projNear;
    in.projFar = header.cullInfo.projFar;
    in.stableFit = header.stableFit;
    in.sphereFactor = header.sphereFactor;
    in.implicitProjection = header.implicitProjection;
    in.cameraToWorld = header.cameraToWorld;
    in.shadowInvViewProj = header.cullInfo.shadowInvViewProj;
    in.casterBounds = header.casterBounds;
    in.visibleBounds = header.visibleBounds;
    in.nearPlaneOffset = header.nearPlaneOffset;
    // The cascades come before the masks, which are computed from them and from the number of
    // cascades done.
    header.cascadesDone = ComputeDirectionalCascades(in, header.cascades, header.worldToShadow, header.splitSpheres);

    // The mask computation takes plain arrays, so the bounds are copied out of the entries; index
    // i means the same caster in all three arrays.
    std::vector<AABB> bounds(header.casters.size());
    std::vector<int32_t> masks(header.casters.size());
    for (size_t i = 0; i < header.casters.size(); ++i)
        bounds[i] = header.casters[i].bounds;
    ComputeCasterCascadeMasks(bounds.data(), masks.data(), int(bounds.size()), header.cascades, header.cascadesDone,
                              header.lightRotation, header.lightForward, header.cullInfo, header.orthographic,
                              header.cameraNearClip, header.stableFit);
    // One cascade with a close fit leaves the masks as they were (1).
    if (count > 1 || header.stableFit)
        for (size_t i = 0; i < header.casters.size(); ++i)
            header.casters[i].cascadeMask = masks[i];
}
} // namespace

ShadowMapSettings GetShadowMapSettings(bool screenSpaceShadows)
{
    ShadowMapSettings settings;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings, or with a current index outside the level list, the quality fields
    // keep their defaults.
    if (quality != nullptr && quality->GetCurrentIndex() >= 0 && quality->GetCurrentIndex() < quality->GetLevelCount())
    {
        const QualitySetting& level = quality->GetCurrent();
        settings.qualityShadows = level.shadows;
        settings.qualityShadowResolution = level.shadowResolution;
        settings.stableFit = level.shadowProjection == 1;
        settings.qualityCascades = level.shadowCascades;
        settings.cascade2Split = level.shadowCascade2Split;
        settings.cascade4Split = level.shadowCascade4Split;
        settings.nearPlaneOffset = level.shadowNearPlaneOffset;
    }
    const GpuCaps& caps = GetGpuCaps();
    ShadowMapSizeInputs& device = settings.device;
    device.videoMemoryMB = caps.videoMemoryMB;
    // Without a graphics device there is no render-texture memory to ask about, and it counts as
    // 0.
    device.usedTextureBytes = IsGfxDevice() ? GetGfxDevice().GetRenderTextureMemory() : 0;
    device.maxRenderBufferSize = caps.maxRenderTextureSize;
    device.maxCubeMapSize = caps.maxCubeMapSize;
    device.hasRenderToCubemap = caps.hasRenderToCubemap;
    device.hasNativeShadowMap = caps.hasNativeShadowMap;
    device.prefersPackedPointShadows = caps.isGLES; // the OpenGL ES device keeps point shadows in RGBA8
    device.supportsRenderTextureFormat = caps.supportsRenderTextureFormat;
    settings.screenSpaceShadows = screenSpaceShadows;
    return settings;
}

// Returns null when there is nothing to draw: an empty visible box, no light, shadows switched
// off, no culling record for the light, no casters, or no valid map size. Otherwise the caller
// owns the returned header and must wait for its fence before reading what the job computes.
ShadowMapJobHeader* BeginShadowMap(CullResults& cullResults, const CulledLight& visibleLight,
                                   const MinMaxAABB& visibleBounds, const ShadowMapSettings& settings)
{
    const int32_t record = visibleLight.shadowCullIndex;
    if (IsEmptyVisibleBox(visibleBounds) || visibleLight.light == nullptr || settings.qualityShadows == 0 ||
        record < 0 || size_t(record) >= cullResults.shadowCasterResults.size())
        return nullptr;
    const Light& light = *visibleLight.light;
    auto* header = new ShadowMapJobHeader;
    // The cull results and the visible light are kept as pointers, so they have to outlive any use
    // of them through the header. The culling info below is a copy.
    header->cullResults = &cullResults;
    header->visibleLight = &visibleLight;
    header->cullInfo = cullResults.shadowCullInfo;
    header->visibleBounds = visibleBounds;
    // The shift counts steps down from level 3: level 3 gives 0 and level 0 gives 3.
    header->resolutionShift = 3 - GetLightShadowResolution(light.GetShadows().resolution, settings.qualityShadowResolution);
    CopyLightPlacement(light, *header);
    CopyCameraForCascades(cullResults, settings, *header);
    StartCascades(settings, *header);

    ShadowCasterCullResult& culled = cullResults.shadowCasterResults[size_t(record)];
    // The caster lists are read right after this, so their culling has to be finished first.
    FinishShadowCasterCulling(culled, cullResults.sceneCullParameters.nodeLists);
    GatherCasterSources(cullResults, culled, *header);
    // An empty caster list is tested first, so no size is computed for it. No job has been started
    // at this point, so the header can be released without waiting on the fence.
    if (header->casterSources.empty() || !SizeShadowMap(visibleLight, settings, *header))
    {
        header->Release();
        return nullptr;
    }
    if (IsJobSchedulerCreated())
        ScheduleJob(header->jobFence, ShadowMapJob, header);
    else
        ShadowMapJob(header);
    return header;
}

// Takes the header as an untyped pointer, as the job scheduler passes it. Everything it produces
// goes back into that header.
void ShadowMapJob(void* data)
{
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(data);
    const bool directional = header.lightType == kLightDirectional;
    for (size_t i = 0; i < header.casterSources.size(); ++i)
    {
        const ShadowCasterSource& source = header.casterSources[i];
        // A caster owns the passes from firstPass up to but not including endPass. If 5 passes
        // exist and this caster adds 2, its range is 5 to 7. A caster that adds none gets no
        // entry, so entries can be fewer than sources, and sourceIndex leads back to the source.
        const uint64_t firstPass = header.passes.size();
        AppendCasterPasses(header, source);
        if (header.passes.size() == firstPass)
            continue;
        ShadowCasterEntry entry;
        entry.bounds = source.bounds;
        entry.lodFade = source.lodFade;
        entry.sourceIndex = int32_t(i);
        entry.firstPass = firstPass;
        entry.endPass = header.passes.size();
        header.casters.push_back(entry);
        // Only casters that touch the culling planes' volume widen the bounds handed to the
        // cascade fit; the others keep their entry and are still considered for drawing.
        if (directional && IntersectAABBFrustum(source.bounds, header.cullInfo.cullPlanes))
        {
            header.casterBounds.Encapsulate(source.bounds.GetMin());
            header.casterBounds.Encapsulate(source.bounds.GetMax());
        }
    }
    if (header.casters.empty())
        return; // the map is drawn empty
    if (header.lightType == kLightSpot)
    {
        const SpotShadowMatrices spot =
            ComputeSpotShadowMatrices(header.lightPosition, header.lightRotation, header.spotAngle, header.range);
        header.spotView = spot.view;
        header.spotProjection = spot.projection;
        header.worldToShadow[0] = spot.worldToShadow;
    }
    else if (header.lightType == kLightPoint)
    {
        // A point light gets one view, projection and direction for each of the six cube faces,
        // and its worldToShadow matrices are not set here.
        const CubeShadowMatrices cube = ComputeCubeShadowMatrices(header.lightPosition, header.range);
        for (int face = 0; face < 6; ++face)
        {
            header.cubeViews[face] = cube.views[face];
            header.cubeProjections[face] = cube.projections[face];
            header.cubeFaceDirections[face] = cube.faceDirections[face];
        }
    }
    else if (directional)
        ComputeDirectionalMatrices(header);
}
