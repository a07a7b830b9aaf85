/*
 * Draws one list of a camera's objects with per-vertex lighting in three steps: emit, sort, draw.
 * Emission walks the objects in list order, settles the sub-shader of each, and appends one light
 * list per object and one entry per usable pass. Entries name their object by index, so sorting
 * them leaves the objects and light offsets where they are. Drawing walks the sorted entries, sets
 * up pass state only where the key differs from the previous entry's, and hands geometry to a
 * BatchRenderer, which is flushed before that state changes. Renderables and the camera's command
 * buffers are fitted around the entries.
 */
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ObjectLightingConstants.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ObjectPassState.h"
#include "Runtime/Camera/RenderLoops/PassEntryOrder.h"
#include "Runtime/Camera/RenderLoops/RenderableWalk.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightSetup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int kVertexPathGroup = 0, kVertexLightmappedPathGroup = 1;
constexpr uint32_t kSoftVegetationOption = 1;
constexpr size_t kVertexLightBytesPerObject = 28;

uint16_t StaticLightmapIndex(const RenderObjectData& object) { return uint16_t(object.lightmapIndices & 0xFFFF); }

// The vertex-lit loop's state steps of both orders: static lightmap index,
// static batches (ascending), material, pass.
int CompareStateTail(const RenderObjectData& a, const RenderObjectData& b, const VertexLitPassEntry& ea,
                     const VertexLitPassEntry& eb)
{
    using PassEntryOrder::Compare;
    // The first difference decides. Objects sharing a static lightmap come together, and the
    // dynamic index in the high half plays no part in the order.
    if (int c = Compare(StaticLightmapIndex(a), StaticLightmapIndex(b)))
        return c;
    if (int c = Compare(a.staticBatchIndex, b.staticBatchIndex))
        return c;
    if (int c = PassEntryOrder::CompareMaterials(a, b))
        return c;
    // Two passes of one object tie on all the steps above, so this one puts its pass 0 ahead of
    // its pass 1.
    return Compare(ea.GetPassIndex(), eb.GetPassIndex());
}

// The working state of one call. lightOffsets runs parallel to objects: entry i locates the light
// list of object i, whether or not that object emitted a pass.
struct VertexLitState
{
    VertexLitState(RenderLoop& l, RenderObjectDataList& o, bool opaqueList, bool first)
        : loop(l), objects(o), opaque(opaqueList), firstOpaquePass(first)
    {
    }
    RenderLoop& loop;
    RenderObjectDataList& objects;
    bool opaque, firstOpaquePass;
    ObjectLightBuffer lights;
    dynamic_array<uint32_t> lightOffsets;
    dynamic_array<VertexLitPassEntry> entries;

    // Resolved from an offset at each use, because appending further lists may move the buffer.
    // Hold the reference only once emission is over.
    const VertexLitLightList& LightsOf(uint32_t object) const { return GetVertexLitLights(lights, lightOffsets[object]); }
};

// The object's up-to-8 vertex lights from its node's ranked culled lights.
void AppendVertexLights(VertexLitState& state, const RenderObjectData& object)
{
    const CullResults* cull = state.loop.GetCullResults();
    const LightPair* pairs = nullptr;
    int count = 0;
    // Stands in when there are no cull results, so that the append below still has a light set to
    // refer to and yields a list from zero pairs.
    static const CulledLightSet kNoLights;
    if (cull != nullptr && !cull->lightOffsets.empty())
    {
        // The node's index is its distance from the start of visibleNodes, so the object must
        // point into that very array. Offsets hold one element more than there are nodes: with
        // offsets 0, 3, 5, node 1 owns pairs 3 and 4, a count of 2.
        const size_t node = size_t(object.visibleNode - cull->visibleNodes.data());
        pairs = cull->lightPairs.data() + cull->lightOffsets[node];
        count = int(cull->lightOffsets[node + 1] - cull->lightOffsets[node]);
    }
    state.lightOffsets.push_back(
        AppendVertexLitLights(state.lights, pairs, count, cull != nullptr ? cull->lights : kNoLights));
}

void EmitObject(VertexLitState& state, uint32_t index, const LightmapSettings& lightmaps, uint32_t optionsMask,
                bool rgbm)
{
    RenderObjectData& object = state.objects[index];
    const bool lightmapped = IsVertexLitLightmapped(lightmaps, StaticLightmapIndex(object));
    const Quillform::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    // Masks off the odd-scale bit, leaving the sub-shader index or the "none chosen" value. A
    // choice made earlier is kept.
    int subShader = object.passField & kNoSubShaderChosen;
    if (runtime != nullptr && subShader == kNoSubShaderChosen)
    {
        // The choice is written back because the draw-state key is built from passField. With
        // sub-shader 2, a field of 0xFFFF becomes 0x8002: the scale bit survives. A negative
        // result is not stored, and the object emits no entry.
        subShader = VertexLitSubShader(*runtime, lightmapped);
        if (subShader >= 0)
            object.passField = uint16_t(subShader) | (object.passField & kOddNegativeScaleBit);
    }
    // Every object gets a light list so that object indices and lists stay aligned.
    AppendVertexLights(state, object);
    // Past this point the object has a shader with runtime data, so the draw step can use
    // object.shader without a null test.
    if (runtime == nullptr || subShader < 0 || subShader >= runtime->GetSubShaderCount())
        return;
    const Quillform::SubShader& sub = runtime->GetSubShader(subShader);
    auto usable = [&](const Quillform::Pass& pass) {
        return IsVertexLitPassUsable(optionsMask, pass.needsSoftVegetation ? kSoftVegetationOption : 0,
                                     pass.GetLightMode(), lightmapped, rgbm);
    };
    // Counting stops at 2, since the multi-pass bit only needs to know whether there is more than
    // one usable pass.
    int usableCount = 0;
    for (int p = 0; p < sub.GetPassCount() && usableCount < 2; ++p)
        usableCount += usable(*sub.passes[p]) ? 1 : 0;
    bool first = true;
    for (int p = 0; p < sub.GetPassCount(); ++p)
    {
        if (!usable(*sub.passes[p]))
            continue;
        VertexLitPassEntry entry;
        entry.pass = sub.passes[p];
        entry.objectIndex = index;
        // The index is the pass's place in the sub-shader, not among the usable ones. If passes 1
        // and 2 of three are usable, the words are 0x30001 (index 1, first, multi) and 0x20002
        // (index 2, multi).
        entry.data = uint32_t(p) | (first ? kVertexLitFirstPassBit : 0) | (usableCount >= 2 ? kVertexLitMultiPassBit : 0);
        state.entries.push_back(entry);
        first = false;
    }
}

void EmitEntries(VertexLitState& state)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the mask is 0, which drops the passes that need soft vegetation.
    const uint32_t optionsMask = quality != nullptr && quality->GetSoftVegetation() ? kSoftVegetationOption : 0;
    // No device here has RGBM lightmap support.
    const bool rgbm = false && GetGpuCaps().maxTextureUnits >= 3;
    const LightmapSettings& lightmaps = GetLightmapSettings();
    const size_t count = state.objects.size();
    state.lights.reserve(count * kVertexLightBytesPerObject);
    state.lightOffsets.reserve(count);
    state.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        EmitObject(state, i, lightmaps, optionsMask, rgbm);
}

// The draw-state key with the object's vertex-light list.
struct VertexLitKey
{
    PassStateKey key;
    const VertexLitLightList* lights = nullptr;

    bool Equals(const VertexLitKey& other) const
    {
        // A key without lights equals nothing, itself included, so it forces a full set-up.
        if (PassStateKey::Differs(key, other.key) || lights == nullptr || other.lights == nullptr)
            return false;
        if (lights == other.lights)
            return true;
        // Lists are compared by content and order, because each object has its own list. Two
        // neighbours lit by the same ranked lights can then share one set-up.
        return lights->count == other.lights->count &&
               std::equal(lights->GetLights(), lights->GetLights() + lights->count, other.lights->GetLights());
    }
};

VertexLitKey BuildKey(const RenderObjectData& object, const VertexLitPassEntry& entry, const VertexLitLightList& lights)
{
    VertexLitKey key;
    key.key = ObjectPassStateKey(object, object.passField);
    key.key.pass = entry.pass;
    // The address stays valid for the whole draw step, as no list is appended after emission.
    key.key.lights = &lights;
    key.lights = &lights;
    return key;
}

void PerformRendering(VertexLitState& state)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.loop.GetCamera();
    GlobalShaderState& global = GetGlobalShaderState();
    const LightmapSettings& lightmaps = GetLightmapSettings();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    // Clearing comes before the command buffers and all drawing, and only in the camera's first
    // opaque pass. A later call would otherwise wipe what is already in the target.
    if (state.firstOpaquePass)
        camera.ClearNoSkybox(false);
    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient(device);
    camera.ExecuteCommandBuffers(state.opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);

    BatchRenderer batches(device);
    LightmapSTState lightmapST(batches);
    RenderableWalk renderables(state.loop);
    VertexLitKey previous;
    bool havePrevious = false;
    const VertexChannelBindings* channels = nullptr;
    for (const VertexLitPassEntry& entry : state.entries)
    {
        const RenderObjectData& object = state.objects[entry.objectIndex];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const VertexLitLightList& lights = state.LightsOf(entry.objectIndex);
        // Must precede the state comparison: on a later queue it draws what is pending, then the
        // Renderables up to that queue, so they land between the objects.
        renderables.EnterQueue(batches, object.queue);
        const VertexLitKey key = BuildKey(object, entry, lights);
        const bool staticallyBatched = object.staticBatchIndex != 0;
        bool setUp = true;
        if (havePrevious && key.Equals(previous))
        {
            setUp = false;
            // An equal key keeps the pass state but does not always allow merging. An object
            // outside static batches with several usable passes, or one whose shader disables
            // batching at this LOD fade, starts a new batch.
            const bool severalPasses = (entry.data & kVertexLitMultiPassBit) != 0;
            if ((!staticallyBatched && severalPasses) || object.shader->IsBatchingDisabled(node.lodFade))
                batches.Flush();
        }
        else
        {
            // The pending geometry belongs to the previous state, so it has to be drawn before any
            // of that state is replaced.
            batches.Flush();
            previous = key;
            havePrevious = true;
            ApplyObjectDrawState(device, global.keywords, object);
        }
        // The device's world matrix is reset to identity for each entry; the node's own transform
        // travels with the geometry in Add.
        device.SetWorldMatrix(Matrix4x4f());
        lightmapST.Apply(renderer, staticallyBatched);
        lightmapST.ApplyLightmapMatrix(renderer, staticallyBatched);
        if (setUp)
        {
            SetupObjectLightmaps(device, global.keywords, lightmaps, StaticLightmapIndex(object),
                                 uint16_t(object.lightmapIndices >> 16));
            WriteVertexLights(device, global.keywords, lights.count, lights.GetLights());
            // The bindings are kept for following entries with an equal key. A null result leaves
            // those entries undrawn, too.
            channels = object.material->SetPassWithShader(*entry.pass, global, object.shader, entry.GetPassIndex());
        }
        if (channels != nullptr)
            batches.Add(renderer, node.transformInfo, object.subMeshIndex, *channels);
    }
    // The last batch is still pending here and must go out before the view matrix is set again and
    // the remaining Renderables draw.
    batches.Flush();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    // Covers Renderables behind the last object, or all of the range when there are no entries.
    // The range end is exclusive: an end of 2501 draws up to queue 2500.
    renderables.DrawUpTo(state.loop.GetQueueEnd() - 1);
    camera.ExecuteCommandBuffers(state.opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
}
} // namespace

bool IsVertexLitPassUsable(uint32_t requiredOptionsMask, uint32_t passRequiredOptions, int passType, bool lightmapped,
                           bool rgbmLightmaps)
{
    // The first argument holds the options that are switched on. A pass requiring option 1 under a
    // mask of 0 gives 1 & 0 = 0, which is not 1, so it is rejected; a pass requiring nothing gets
    // through.
    if ((passRequiredOptions & requiredOptionsMask) != passRequiredOptions || passType > 3)
        return false;
    if (passType == 1 && lightmapped)
        return false;
    if ((passType == 2 || passType == 3) && !lightmapped)
        return false;
    // Picks one of the two lightmapped types, so that a shader offering both does not draw the
    // object twice. Types 0 and 1 are unaffected.
    return rgbmLightmaps ? passType != 2 : passType != 3;
}

int VertexLitSubShader(const Quillform::RuntimeShader& shader, bool lightmapped)
{
    const int unlightmapped = shader.pathSubShader[kVertexPathGroup];
    if (!lightmapped)
        return unlightmapped;
    const int own = shader.pathSubShader[kVertexLightmappedPathGroup];
    // The result can still be -1 when neither group has a sub-shader; EmitObject then skips the
    // object's passes.
    return own >= 0 ? own : unlightmapped;
}

bool IsVertexLitLightmapped(const LightmapSettings& settings, uint16_t staticIndex)
{
    const LightmapTextures& entry =
        staticIndex < settings.lightmaps.size() ? settings.lightmaps[staticIndex] : settings.fallback;
    return entry.lightmap != 0;
}

bool VertexLitOpaqueOrder::operator()(const VertexLitPassEntry& ea, const VertexLitPassEntry& eb) const
{
    return PassEntryOrder::OpaqueLess(*objects, coarseDistance, ea, eb, CompareStateTail);
}

bool VertexLitTransparentOrder::operator()(const VertexLitPassEntry& ea, const VertexLitPassEntry& eb) const
{
    return PassEntryOrder::TransparentLess(*objects, coarseDistance, ea, eb, CompareStateTail);
}

void VertexLitRenderLoop(RenderLoop& loop, RenderObjectDataList& objects, bool opaque, bool firstOpaquePass)
{
    VertexLitState state(loop, objects, opaque, firstOpaquePass);
    EmitEntries(state);
    const bool coarse = UseCoarseDistanceOrder(loop.GetCamera().GetOpaqueSortMode());
    if (opaque)
        std::sort(state.entries.begin(), state.entries.end(), VertexLitOpaqueOrder{&objects, coarse});
    else
        std::sort(state.entries.begin(), state.entries.end(), VertexLitTransparentOrder{&objects, coarse});
    PerformRendering(state);
}
