/*
 * Draws a list of objects in forward rendering, one call per opaque or transparent list. Each
 * object first gets a light set and one entry per usable pass, and in opaque calls it may be
 * registered as a shadow receiver. Jobs then sort the entries while the main thread renders shadow
 * maps, clears and runs command buffers. After the sort fence, one walk over the entries applies
 * pass, light and lightmap state where it changes and hands the draws to a batch renderer. All
 * steps share one state object that lives for the call, and they depend on running in that order.
 */
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"

#include <cmath>
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ObjectPassState.h"
#include "Runtime/Camera/RenderLoops/ParallelSort.h"
#include "Runtime/Camera/RenderLoops/PassEntryOrder.h"
#include "Runtime/Camera/RenderLoops/RenderableWalk.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Camera/ForwardShadowMaps.h"
#include "Runtime/Camera/ObjectLightingConstants.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightSetup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Lightmap indices from this value up (0xFFFE and 0xFFFF) mean no lightmap. The test looks at the
// low 16 bits of an object's lightmapIndices.
constexpr uint16_t kFirstNoLightmap = 0xFFFE;
constexpr int kForwardPathGroup = 2, kVertexPathGroup = 0, kVertexLightmappedPathGroup = 1;
constexpr uint32_t kSoftVegetationOption = 1;

// Everything one call keeps: the objects, their light blocks, the entries.
struct ForwardState
{
    ForwardState(RenderLoop& renderLoop, RenderObjectDataList& list, bool opaqueList, bool leftoverList, bool first)
        : loop(renderLoop), objects(list), opaque(opaqueList), leftovers(leftoverList), firstOpaquePass(first)
    {
    }
    RenderLoop& loop;
    RenderObjectDataList& objects;
    bool opaque, leftovers, firstOpaquePass;
    ObjectLightBuffer lights;
    // Holds one offset into the light buffer per object, at the object's own index. Offsets are
    // kept instead of pointers because the buffer grows while objects are emitted.
    dynamic_array<uint32_t> lightOffsets;
    dynamic_array<ForwardPassEntry> entries;
    dynamic_array<uint8_t> vertexLitFallback;
    JobFence sortFence;
    // Null means that this call has no shadow work, so test it before use.
    std::unique_ptr<ForwardShadowMaps> shadows; // opaque calls of cameras that take forward shadows
    // Filled in together with shadows and 0 otherwise, so it has meaning just when shadows is set.
    float shadowDistance = 0.0f;

    const ObjectLightSet& BlockOf(uint32_t object) const { return GetObjectLightSet(lights, lightOffsets[object]); }
};

// The sub-shader an object draws with: the forward one, else the vertex-lit
// one (a fallback); -1 when the shader has neither.
int ChooseSubShader(const Quillform::RuntimeShader& runtime, bool lightmapped, bool& vertexLitFallback)
{
    vertexLitFallback = false;
    if (runtime.pathSubShader[kForwardPathGroup] >= 0)
        return runtime.pathSubShader[kForwardPathGroup];
    // A lightmapped object looks in group 1 and any other in group 0, with no second try in the
    // other group. An object left with -1 still gets a light set but no pass entries.
    const int vertexLit = runtime.pathSubShader[lightmapped ? kVertexLightmappedPathGroup : kVertexPathGroup];
    vertexLitFallback = vertexLit >= 0;
    return vertexLit;
}

// The object's lights: its ranked culled lights (node position i among the
// visible nodes) turned into its light set.
void AppendObjectLights(ForwardState& state, const RenderObjectData& object, ObjectLightSelection selection,
                        bool lightmapped, bool noPixelLights, bool vertexLit)
{
    const CullResults& cull = *state.loop.GetCullResults();
    // The node's index comes from pointer subtraction, so the object's visibleNode must point into
    // the visibleNodes array of these same cull results.
    const size_t node = size_t(object.visibleNode - cull.visibleNodes.data());
    const LightPair* pairs = nullptr;
    int count = 0;
    if (!cull.lightOffsets.empty())
    {
        // Offsets hold one more element than there are nodes, and a node's lights end where the
        // next node's begin. With offsets 0, 3, 5, node 1 has the pairs 3 and 4, a count of 2.
        // Without offsets the object is given no culled lights.
        pairs = cull.lightPairs.data() + cull.lightOffsets[node];
        count = int(cull.lightOffsets[node + 1] - cull.lightOffsets[node]);
    }
    // The selection is passed by value, so flags added for this object do not carry over to the
    // next one.
    if (lightmapped)
        selection.flags |= kObjectLightLightmapped;
    if (noPixelLights)
        selection.flags |= kObjectLightNoPixelLights;
    if (vertexLit)
        selection.flags |= kObjectLightVertexLit;
    ObjectLightTarget target;
    target.layer = uint32_t(object.visibleNode->renderer->GetLayer());
    target.worldBounds = object.visibleNode->transformInfo.worldAABB;
    target.renderer = object.visibleNode->renderer;
    state.lightOffsets.push_back(SelectObjectLights(state.lights, pairs, count, cull.lights, target, selection));
}

bool ReceivesShadows(const ForwardState& state, const RenderObjectData& object)
{
    const VisibleNode& node = *object.visibleNode;
    if (!node.renderer->GetReceiveShadows())
        return false;
    const Matrix4x4f& view = state.loop.GetWorldToCamera();
    // The camera looks along negative z in view space, so the negated third row of the view matrix
    // is its viewing direction in world space.
    const Vector3f viewDirection(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
    return IsWithinShadowDistance(node.transformInfo.worldAABB, state.loop.GetCameraPosition(), viewDirection,
                                  state.shadowDistance);
}

// The shadowed lights that fall on a receiving object: its main light, and
// its pixel lights when its additional-light pass takes shadows.
void AddShadowReceivers(ForwardState& state, const RenderObjectData& object, const ObjectLightSet& block,
                        const Quillform::SubShader& sub)
{
    if (!ReceivesShadows(state, object))
        return;
    const AABB& bounds = object.visibleNode->transformInfo.worldAABB;
    if (block.mainLight != nullptr && block.mainLight->light->GetShadowType() != 0)
        state.shadows->AddMainLightReceiver(bounds, *block.mainLight);
    if (!sub.forwardAddShadows)
        return;
    // A pixel light that is already the main shadowed light is left out here, so it is not
    // registered a second time as an additional one.
    const ShadowedLight* main = state.shadows->GetMainShadowedLight();
    for (int l = 0; l < block.pixelLightCount; ++l)
    {
        const CulledLight& light = *block.GetPixelLights()[l];
        if (light.light->GetShadowType() != 0 && light.shadowRelevant && (main == nullptr || main->light != &light))
            state.shadows->AddShadowReceiver(bounds, light);
    }
}

// Takes one object from sub-shader choice to pass entries. It must be called for indices 0, 1, 2
// and so on without gaps, because the light offset is appended at the end of its array but read
// back by object index.
void EmitObject(ForwardState& state, uint32_t index, const ObjectLightSelection& selection, uint32_t optionsMask,
                bool rgbm)
{
    RenderObjectData& object = state.objects[index];
    const bool lightmapped = (object.lightmapIndices & 0xFFFF) < kFirstNoLightmap;
    const Quillform::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    // The constant serves as both mask and marker: the masked bits hold a sub-shader index, and
    // all of them set means that none is chosen yet. An index already present is used as it is,
    // with fallback left false.
    int subShader = object.passField & kNoSubShaderChosen;
    bool fallback = false;
    if (runtime != nullptr && subShader == kNoSubShaderChosen)
    {
        subShader = ChooseSubShader(*runtime, lightmapped, fallback);
        // The choice is stored in the object because BuildKey later reads passField for the
        // draw-state key. The negative-scale bit shares the field and has to survive the write.
        if (subShader >= 0)
            object.passField = uint16_t(subShader) | (object.passField & kOddNegativeScaleBit);
    }
    state.vertexLitFallback.push_back(fallback ? 1 : 0);
    // The upper bound also covers an index that was stored in the object before this call.
    const bool usable = runtime != nullptr && subShader >= 0 && subShader < runtime->GetSubShaderCount();
    const Quillform::SubShader* sub = usable ? &runtime->GetSubShader(subShader) : nullptr;
    // Every object gets a light set so that object indices and sets stay aligned.
    const bool noPixelLights = sub == nullptr || fallback || !sub->hasForwardAdd;
    // Pixel lights are refused when no additional-light pass could draw them: without a
    // sub-shader, with a vertex-lit fallback, or when the sub-shader has no such pass.
    AppendObjectLights(state, object, selection, lightmapped, noPixelLights, fallback);
    if (sub == nullptr)
        return;
    // Fetched after this object's set was appended and used before the next append, as the buffer
    // may move when it grows.
    const ObjectLightSet& block = state.BlockOf(index);
    const bool hasAddLights = block.pixelLightCount > 0;
    if (state.shadows != nullptr && !fallback)
        AddShadowReceivers(state, object, block, *sub);
    AppendForwardPassEntries(*sub, index, optionsMask, lightmapped, rgbm, fallback, hasAddLights, state.entries);
}

void EmitEntries(ForwardState& state)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? &quality->GetCurrent() : nullptr;
    // Without quality settings the mask is 0, which drops passes that need soft vegetation.
    const uint32_t optionsMask = level != nullptr && level->softVegetation ? kSoftVegetationOption : 0;
    // RGBM lightmaps need 3 texture units and the device's RGBM capability,
    // which no device of this player reports.
    constexpr bool rgbm = false;
    Camera& camera = state.loop.GetCamera();
    ShadowMapService* service = GetShadowMapService();
    // Transparent calls leave shadows null, so their objects are drawn with the shadow keywords
    // off.
    if (state.opaque && service != nullptr && camera.ConsidersForwardShadows(*state.loop.GetCullResults()))
    {
        ForwardShadowContext context;
        context.device = &GetGfxDevice();
        context.keywords = &GetGlobalShaderState().keywords;
        context.service = service;
        context.cache = &camera.GetShadowMapCache();
        context.cullResults = state.loop.GetCullResults();
        context.worldToCamera = state.loop.GetWorldToCamera();
        float farDistance = 0.0f;
        // Has to come before the context copies the distance, and before the object loop below,
        // where ReceivesShadows compares bounds with it.
        camera.GetShadowDistanceAndFar(state.shadowDistance, farDistance);
        context.farClip = farDistance;
        context.shadowDistance = state.shadowDistance;
        context.fadeDistances[0] = context.fadeDistances[1] = state.shadowDistance;
        context.stereo = camera.IsStereoEnabled();
        // The callback holds a reference to the camera. It is stored with the shadow maps in the
        // call's state, so the camera must outlive the ForwardRenderLoop call.
        context.setupRender = [&camera](int flags) { camera.SetupRenderWithFlags(GetGlobalShaderState(), flags); };
        state.shadows = std::make_unique<ForwardShadowMaps>(context);
    }
    ObjectLightSelection selection;
    selection.flags = kObjectLightProbeBlending | kObjectLightSingleProbe;
    // Without quality settings no pixel lights are allowed.
    selection.maxPixelLights = level != nullptr ? level->pixelLightCount : 0;
    const RenderSettings* settings = GetRenderSettings();
    selection.ambient = settings != nullptr ? &settings->GetAmbientProbe() : nullptr;
    const size_t count = state.objects.size();
    state.lights.reserve(count * 160);
    state.lightOffsets.reserve(count);
    state.entries.reserve(count);
    state.vertexLitFallback.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        EmitObject(state, i, selection, optionsMask, rgbm);
}

// Starts the sort and returns before it need be finished. Until the fence is synced, entries must
// not be read, resized or moved, and the objects must stay unchanged, because the comparison reads
// them through a pointer.
void SortEntries(ForwardState& state)
{
    const bool coarse = UseCoarseDistanceOrder(state.loop.GetCamera().GetOpaqueSortMode());
    if (state.opaque)
        state.sortFence = ParallelSort(state.entries.data(), state.entries.size(), ForwardOpaqueOrder{&state.objects, coarse});
    else
        state.sortFence =
            ParallelSort(state.entries.data(), state.entries.size(), ForwardTransparentOrder{&state.objects, coarse});
}

// The same lights in the same order with the same fades.
bool SameForwardLights(const ObjectLightSet& a, const ObjectLightSet& b)
{
    // Holds for neighbouring entries of the same object, which share one light set.
    if (&a == &b)
        return true;
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount || a.vertexLightCount != b.vertexLightCount)
        return false;
    for (int i = 0; i < a.pixelLightCount + a.vertexLightCount; ++i)
        if (a.GetLights()[i] != b.GetLights()[i])
            return false;
    // Fades may differ by up to 0.000001: 0.5 and 0.5000005 still share a set-up, while 0.5 and
    // 0.50001 do not.
    return std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) <= 1e-6f &&
           std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) <= 1e-6f;
}

// The part of the draw-state key the forward loop compares beyond the
// batch renderer's: the pass and the light set-up.
struct ForwardKey
{
    PassStateKey key;
    const Quillform::Pass* pass = nullptr;
    const ObjectLightSet* lights = nullptr;
    bool receivesShadows = false;

    bool Equals(const ForwardKey& other) const
    {
        // A key without lights equals nothing, not even another empty key, so a default key forces
        // a full set-up.
        if (PassStateKey::Differs(key, other.key) || pass != other.pass || lights == nullptr || other.lights == nullptr)
            return false;
        return receivesShadows == other.receivesShadows && SameForwardLights(*lights, *other.lights);
    }
};

// Leaves receivesShadows false; the caller fills it in before comparing keys.
ForwardKey BuildKey(const RenderObjectData& object, const ForwardPassEntry& entry, const ObjectLightSet& block)
{
    ForwardKey key;
    key.key = ObjectPassStateKey(object, object.passField);
    key.key.pass = entry.pass;
    key.key.lights = &block;
    key.pass = entry.pass;
    key.lights = &block;
    return key;
}

void ApplyPass(const RenderObjectData& object, const ForwardPassEntry& entry, const VertexChannelBindings*& channels)
{
    // The pass is applied with the global shader state as it stands now, so light, shadow and
    // lightmap keywords must be written first. The channels stay valid for following entries with
    // an equal key; null means that the entry is not drawn.
    channels = object.material->SetPassWithShader(*entry.pass, GetGlobalShaderState(), object.shader, entry.GetPassIndex());
}

void PerformRendering(ForwardState& state)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.loop.GetCamera();
    GlobalShaderState& global = GetGlobalShaderState();
    SetShadowsOffKeywords(global.keywords);
    // Additional lights change the scissor, so the caller's setting is saved here, restored after
    // each scissored light and once more at the end.
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();
    SetShadowFadeCenterAndType(camera);
    if (state.shadows != nullptr && state.shadows->RenderShadowMaps())
    {
        // Rendering shadow maps replaces the render target, viewport and keywords, so the camera's
        // own are set again before anything is drawn into its target.
        camera.SetupRenderWithFlags(global, kRenderFlagSetupTargetAndViewport);
        SetShadowsOffKeywords(global.keywords);
    }
    const LightmapSettings& lightmaps = GetLightmapSettings();
    SetLightmapDecodeValues(lightmaps);

    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    if (state.firstOpaquePass)
        camera.ClearNoSkybox(false);
    else
        device.TargetHint();
    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient(device);
    camera.ExecuteCommandBuffers(state.opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);

    BatchRenderer batches(device);
    LightmapSTState lightmapST(batches);
    SetupObjectReflectionProbes(batches, ObjectProbeSetup());
    const ReflectionProbes* reflectionProbes = GetReflectionProbesPtr();
    const ReflectionProbeBlendRecord defaultReflections =
        reflectionProbes != nullptr ? reflectionProbes->GetDefaultBlendRecord() : ReflectionProbeBlendRecord();
    ReflectionProbeBlendRecord reflections, previousReflections; // all zero before the first renderer
    ObjectLightProbeSetup probes;
    // Sets the starting values once, so that the comparison in the loop begins from what is really
    // set.
    SetupObjectLightProbes(batches, probes.sh);
    // From here on the entries are in order and may be read. Syncing this late lets the jobs sort
    // during the shadow map, clear and command buffer work above.
    SyncJobFence(state.sortFence);

    RenderableWalk renderables(state.loop);
    ForwardKey previous;
    bool havePrevious = false;
    const VertexChannelBindings* channels = nullptr;

    for (const ForwardPassEntry& entry : state.entries)
    {
        const RenderObjectData& object = state.objects[entry.objectIndex];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const ObjectLightSet& block = state.BlockOf(entry.objectIndex);
        renderables.EnterQueue(batches, object.queue);
        const bool receives =
            state.shadows != nullptr && state.shadows->HasAnyShadowedLight() && ReceivesShadows(state, object);
        ForwardKey key = BuildKey(object, entry, block);
        key.receivesShadows = receives;
        const int passType = entry.GetPassType();
        const bool staticallyBatched = object.staticBatchIndex != 0;
        bool setUp = true;
        // Additional-light passes are excluded, since they change light state with each light and
        // so cannot share a set-up.
        if (passType != kPassForwardAdd && havePrevious && key.Equals(previous))
        {
            setUp = false;
            const bool severalPasses = (entry.data & kForwardMultiPassBit) != 0;
            // Even with equal state, the running batch ends here for leftovers and for objects
            // with several passes, unless they are statically batched, and for shaders that
            // disable batching. This draw is then not merged with those before it.
            if ((!staticallyBatched && (severalPasses || state.leftovers)) || object.shader->IsBatchingDisabled(node.lodFade))
                batches.Flush();
        }
        else
        {
            // Pending draws belong to the old state and must be issued before any of it changes.
            batches.Flush();
            previous = key;
            havePrevious = true;
            ApplyObjectDrawState(device, global.keywords, object);
        }
        lightmapST.Apply(renderer, staticallyBatched);
        GetReflectionProbeBlend(renderer, node.transformInfo.worldAABB, defaultReflections, reflections);
        UpdateObjectReflectionProbes(batches, reflections, previousReflections);
        static const ObjectLightProbeSetup kNoProbe;
        const float* sh = passType == kPassForwardBase ? block.sh.sh : kNoProbe.sh;
        // Light probe values are not part of the key, so they are checked for each entry and set
        // again just when one of the 27 floats differs. Passes other than the base pass use the
        // default values.
        if (!std::equal(sh, sh + 27, probes.sh))
        {
            std::copy(sh, sh + 27, probes.sh);
            SetupObjectLightProbes(batches, probes.sh);
        }

        if (passType == kPassForwardAdd)
        {
            // Each additional pixel light is a draw of its own.
            const int count = block.pixelLightCount;
            for (int l = 0; l < count; ++l)
            {
                const CulledLight& light = *block.GetPixelLights()[l];
                // Just the last pixel light is faded. With three lights and a last fade of 0.25,
                // the first two are drawn at 1 and the third at 0.25.
                const float fade = l + 1 == count ? block.lastPixelLightFade : 1.0f;
                WriteForwardAddLight(device, global.keywords, *light.light, fade);
                // A directional light reaches the whole screen, so it gets no scissor; other
                // lights are limited to their screen rectangle.
                const bool scissored = light.lightType != kLightDirectional;
                if (scissored)
                    ApplyLightScissor(device, light.screenRect, device.GetViewport());
                const ShadowedLight* shadowed = receives ? state.shadows->Find(&light) : nullptr;
                if (shadowed != nullptr && shadowed->texture != nullptr)
                {
                    // Shadow parameters and keywords must be in place before ApplyPass picks them
                    // up, and the keywords go off again after the draw so that the next light does
                    // not inherit them.
                    state.shadows->SetupShadowReceiverParams(*shadowed);
                    SetShadowKeywords(global.keywords, light.lightType, light.light->GetShadowType(),
                                      light.lightType == kLightDirectional, true);
                }
                ApplyPass(object, entry, channels);
                if (channels != nullptr)
                    batches.RenderSingle(renderer, node.transformInfo, object.subMeshIndex, *channels);
                if (shadowed != nullptr && shadowed->texture != nullptr)
                    SetShadowsOffKeywords(global.keywords);
                if (scissored)
                    RestoreLightScissor(device, scissorWasOn, savedScissor);
            }
            // The lights drawn here have overwritten the pass, light state and channels, so the
            // next entry has to do a full set-up.
            havePrevious = false;
            continue;
        }
        // Base passes get the object's full light set. Passes of type kPassAlways get zero vertex
        // lights, so none linger from an earlier draw. The remaining types come from vertex-lit
        // fallbacks, which asked for no pixel lights, so their light list is passed from its
        // start.
        if (setUp)
        {
            if (passType == kPassForwardBase)
            {
                WriteForwardBaseLights(device, global.keywords, block);
                const ShadowedLight* shadowed = receives ? state.shadows->Find(block.mainLight) : nullptr;
                // The main shadowed light is accepted even without a texture in its record; any
                // other light needs one.
                if (shadowed != nullptr && (shadowed == state.shadows->GetMainShadowedLight() || shadowed->texture != nullptr))
                {
                    state.shadows->SetupShadowReceiverParams(*shadowed);
                    const CulledLight& light = *block.mainLight;
                    SetShadowKeywords(global.keywords, light.lightType, light.light->GetShadowType(),
                                      shadowed == state.shadows->GetMainShadowedLight() ||
                                          light.lightType == kLightDirectional,
                                      true);
                }
            }
            else if (passType != kPassAlways)
            {
                device.SetWorldMatrix(Matrix4x4f());
                WriteVertexLights(device, global.keywords, block.vertexLightCount, block.GetLights());
            }
            else
                WriteVertexLights(device, global.keywords, 0, nullptr);
            // One field packs two 16-bit indices: 0x00030001 gives 1 from the low half and 3 from
            // the high half. This precedes ApplyPass because it also writes keywords.
            SetupObjectLightmaps(device, global.keywords, lightmaps, uint16_t(object.lightmapIndices & 0xFFFF),
                                 uint16_t(object.lightmapIndices >> 16));
            ApplyPass(object, entry, channels);
        }
        if (channels != nullptr)
            batches.Add(renderer, node.transformInfo, object.subMeshIndex, *channels);
        // The pass was applied while the shadow keywords were still on; they are cleared here so
        // that the next entry starts with shadows off.
        if (passType == kPassForwardBase)
            SetShadowsOffKeywords(global.keywords);
    }
    // The last batch is still pending when the loop ends and must be drawn before the keywords and
    // scissor are put back.
    batches.Flush();
    SetShadowsOffKeywords(global.keywords);
    RestoreLightScissor(device, scissorWasOn, savedScissor);
    // Draws the renderables that no entry's queue has reached, also when there are no entries. The
    // queue end is exclusive: for an end of 2501 the walk goes up to 2500.
    renderables.DrawUpTo(state.loop.GetQueueEnd() - 1);
    // Renderables may have changed the view matrix, so the camera's is set again for the command
    // buffers that follow.
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    camera.ExecuteCommandBuffers(state.opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
    if (state.shadows != nullptr)
        state.shadows->ReleaseShadowJobs();
}

// The forward loop's state steps of both orders: lightmaps, static batches
// (descending), shader, material, pass.
int CompareStateTail(const RenderObjectData& a, const RenderObjectData& b, const ForwardPassEntry& ea,
                     const ForwardPassEntry& eb)
{
    using PassEntryOrder::Compare;
    if (int c = Compare(a.lightmapIndices, b.lightmapIndices))
        return c;
    // The swapped arguments give descending order: a static batch index of 7 comes before 0, so
    // statically batched objects precede unbatched ones.
    if (int c = Compare(b.staticBatchIndex, a.staticBatchIndex))
        return c;
    // Shaders are ordered by instance ID, not by address, so the order does not depend on memory
    // layout. The pointer test skips the lookup for equal shaders.
    if (a.shader != b.shader)
        if (int c = Compare(PassEntryOrder::InstanceIDOf(a.shader), PassEntryOrder::InstanceIDOf(b.shader)))
            return c;
    if (int c = PassEntryOrder::CompareMaterials(a, b))
        return c;
    // Pass index comes last, so when all else is equal two objects with two passes line up as both
    // first passes, then both second passes, and each pair can share state.
    return Compare(ea.GetPassIndex(), eb.GetPassIndex());
}
} // namespace

void AppendForwardPassEntries(const Quillform::SubShader& sub, uint32_t objectIndex, uint32_t optionsMask,
                              bool lightmapped, bool rgbm, bool vertexLitFallback, bool hasAdditionalPixelLights,
                              dynamic_array<ForwardPassEntry>& entries)
{
    const auto usable = [&](const Quillform::Pass& pass) {
        return IsForwardPassUsable(optionsMask, pass.needsSoftVegetation ? kSoftVegetationOption : 0,
                                   pass.GetLightMode(), lightmapped, rgbm, vertexLitFallback, hasAdditionalPixelLights);
    };
    int usableCount = 0;
    // Stops at two because the entries just record whether there is more than one usable pass.
    for (int p = 0; p < sub.GetPassCount() && usableCount < 2; ++p)
        if (usable(*sub.passes[p]))
            ++usableCount;
    bool first = true;
    for (int p = 0; p < sub.GetPassCount(); ++p)
    {
        Quillform::Pass* pass = sub.passes[p];
        if (!usable(*pass))
            continue;
        ForwardPassEntry entry;
        entry.pass = pass;
        entry.objectIndex = objectIndex;
        // The pass index takes the low bits and must stay below the type shift. If passes 1 and 3
        // are usable, the entry for 1 gets the first-pass and multi-pass bits, and the entry for 3
        // just the multi-pass bit.
        entry.data = uint32_t(p) | uint32_t(pass->GetLightMode()) << kForwardPassTypeShift |
                     (first ? kForwardFirstPassBit : 0) | (usableCount >= 2 ? kForwardMultiPassBit : 0);
        entries.push_back(entry);
        first = false;
    }
}

bool IsForwardPassUsable(uint32_t requiredOptionsMask, uint32_t passRequiredOptions, int passType, bool lightmapped,
                         bool rgbmLightmaps, bool vertexLitFallback, bool hasAdditionalPixelLights)
{
    // Every option the pass needs must be in the mask. A pass needing 1 fails against mask 0,
    // while a pass needing nothing passes against any mask.
    if ((passRequiredOptions & requiredOptionsMask) != passRequiredOptions)
        return false;
    if (vertexLitFallback)
    {
        switch (passType)
        {
        case kPassAlways: return true;
        case kPassVertex: return !lightmapped;
        case kPassVertexLM: return lightmapped && !rgbmLightmaps;
        case kPassVertexLMRGBM: return lightmapped && rgbmLightmaps;
        default: return false;
        }
    }
    // Vertex-lit types are refused here, so they reach the draw loop just through the fallback
    // branch above.
    return passType == kPassAlways || passType == kPassForwardBase ||
           (passType == kPassForwardAdd && hasAdditionalPixelLights);
}

bool ForwardOpaqueOrder::operator()(const ForwardPassEntry& ea, const ForwardPassEntry& eb) const
{
    return PassEntryOrder::OpaqueLess(*objects, coarseDistance, ea, eb, CompareStateTail);
}

bool ForwardTransparentOrder::operator()(const ForwardPassEntry& ea, const ForwardPassEntry& eb) const
{
    return PassEntryOrder::TransparentLess(*objects, coarseDistance, ea, eb, CompareStateTail);
}

bool UseCoarseDistanceOrder(int opaqueSortMode)
{
    // Mode 1 forces coarse ordering, mode 0 uses it except on GLES devices, and any other mode
    // turns it off.
    return opaqueSortMode == 1 || (opaqueSortMode == 0 && !GetGpuCaps().isGLES);
}

void SetShadowFadeCenterAndType(Camera& camera)
{
    float farClip = 0.0f;
    ShadowFadeInputs inputs;
    camera.GetShadowDistanceAndFar(inputs.shadowDistance, farClip);
    Quaternionf rotation;
    camera.GetWorldPose(inputs.cameraPosition, rotation);
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    inputs.viewDirection = Vector3f(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
    inputs.fieldOfView = camera.GetFov();
    inputs.orthographic = camera.GetOrthographic();
    // Without quality settings stableFit keeps its default.
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        inputs.stableFit = quality->GetCurrent().shadowProjection == 1;
    float radius = 0.0f;
    const Vector4f value = GetShadowFadeCenterAndType(inputs, radius);
    static const int index = BuiltinVectorIndexOf("kyvex_ShadowFadeCenterAndType");
    // The index is looked up once and kept. A negative index means the name has no built-in slot,
    // and the value is then dropped.
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().Vector(index) = {value.x, value.y, value.z, value.w};
}

void ForwardRenderLoop(RenderLoop& loop, RenderObjectDataList& objects, bool opaque, bool leftovers,
                       bool firstOpaquePass)
{
    ForwardState state(loop, objects, opaque, leftovers, firstOpaquePass);
    // Must come first: emitting collects the shadow receivers that PrepareShadowMaps works from
    // and the entries that are sorted. PerformRendering waits for the sort, so its jobs are done
    // before this local state is destroyed.
    EmitEntries(state);
    if (state.shadows != nullptr)
        state.shadows->PrepareShadowMaps();
    SortEntries(state);
    PerformRendering(state);
}
