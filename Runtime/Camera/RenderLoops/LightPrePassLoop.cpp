/*
 * Draws a camera's objects in two geometry passes with the lighting between them. RenderNormals
 * writes normals, depth and stencil, and hands objects without a fitting sub-shader back as
 * leftovers. RenderLighting then gathers the lights into a light buffer, and RenderBasePass draws
 * the same objects again, reading that buffer as "_LightBuffer". LightPrePassLoop runs these steps
 * in order and passes a PrePassState along, which carries the camera target, the sort fence, the
 * collected shadow receivers and both intermediate textures. The sort runs on jobs, so the object
 * list may not be read until RenderNormals has waited on the fence.
 */
#include "Runtime/Camera/RenderLoops/LightPrePassLoop.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ObjectLightingConstants.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/DeferredPassState.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ObjectPassState.h"
#include "Runtime/Camera/RenderLoops/ParallelSort.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
// Index into a runtime shader's pathSubShader table, used when an object carries no sub-shader
// choice of its own.
constexpr int kPrePassPathGroup = 3;
// Type 6 passes are drawn into the normals target and the base-pass depth texture, type 7 passes
// in the second geometry pass. Passes of another type in the same sub-shader are skipped.
constexpr int kPassTypePrePassBase = 6, kPassTypePrePassFinal = 7;
// Temp texture slots of the RenderLoop. They must stay distinct, because each intermediate texture
// is registered under its own slot.
constexpr int kNormalsSlot = 7, kLightBufferSlot = 8, kBasePassDepthSlot = 6;
constexpr int kFakeLightBufferSize = 16;

// The values are passed to Camera::ExecuteCommandBuffers as they are, so renumbering one would run
// the buffers of a different event.
enum PrePassEvents : int
{
    kEventBeforeGBuffer = 4,
    kEventAfterGBuffer = 5,
    kEventBeforeLighting = 6,
    kEventAfterLighting = 7,
    kEventBeforeFinalPass = 8,
    kEventAfterFinalPass = 9,
};

Kyvex::Material* gPrePassLightMaterial = nullptr;

int32_t Property(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }

// A name that is not a built-in vector gives a negative index and the call does nothing.
void SetBuiltinVector(const char* name, const Vector4f& value)
{
    const int index = BuiltinVectorIndexOf(name);
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().Vector(index) = {value.x, value.y, value.z, value.w};
}

void SetGlobalTexture(const char* name, const Texture* texture)
{
    if (Quillform::PropertySheet* global = GetGlobalShaderState().properties)
        global->SetTexture(Property(name), texture);
}

// Gives the sub-shader to draw an object with, or a negative value if it cannot take this path.
// The three geometry walks all call it, so they agree on which objects take part.
int PrePassSubShader(const RenderObjectData& object)
{
    const Quillform::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    // kNoSubShaderChosen is both the bit mask of the choice and the value meaning that none was
    // made.
    int subShader = object.passField & kNoSubShaderChosen;
    if (subShader == kNoSubShaderChosen)
        subShader = runtime->pathSubShader[kPrePassPathGroup];
    // Guards the index for GetSubShader: with 2 sub-shaders, 0 and 1 pass, while 2 gives -1.
    return subShader < runtime->GetSubShaderCount() ? subShader : -1;
}

// The odd-negative-scale bit is kept beside the sub-shader index, so mirrored and unmirrored
// objects get different pass fields and do not share one set-up.
PassStateKey KeyOf(const RenderObjectData& object, int subShader)
{
    return ObjectPassStateKey(object, uint16_t(subShader) | (object.passField & kOddNegativeScaleBit));
}

// Either texture can stay null when no buffer could be had, so later steps have to test for it or
// supply a substitute.
struct PrePassState : DeferredPassState
{
    using DeferredPassState::DeferredPassState;
    RenderTexture* normals = nullptr;
    RenderTexture* lightBuffer = nullptr;
};

// Draws the type 6 passes into the normals target over the camera's own depth surface. Along the
// way it fills out.leftovers and the receiver bounds, which the light set-up needs afterwards.
void RenderNormals(PrePassState& state)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.loop.GetCamera();
    GlobalShaderState& global = GetGlobalShaderState();
    state.normals = TakeDeferredTarget(kRTFormatARGB32, kTempBufferReadWriteDefault, "Deferred NormalsSpec");
    // The wait comes before the null check on purpose: even without a normals target, later steps
    // walk the object list, which the sort jobs may still be reordering.
    SyncJobFence(state.sortFence);
    if (state.normals == nullptr)
        return;
    state.loop.SetTempTexture(kNormalsSlot, state.normals);
    RenderSurfaceHandle color = state.normals->GetColorSurface();
    RenderTexture::SetActiveMRT(1, &color, state.target.depth, &state.normals, 0, -1, 0);
    const float black[4] = {0, 0, 0, 0};
    // If the camera clears nothing, mask 1 clears just the colour, so depth and stencil already in
    // the camera's target survive. Otherwise mask 7 clears colour, depth and stencil.
    device.Clear(camera.GetClearFlags() == kCameraClearNothing ? 1u : 7u, black, 1.0f, 0);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    camera.ExecuteCommandBuffers(kEventBeforeGBuffer);

    BatchRenderer batches(device);
    batches.SetDynamicBatchingAllowed(false);
    state.out.leftovers.reserve(state.objects.size() / 16);
    // Glossy surfaces may read their reflection probes for the specular term.
    const ReflectionProbes* reflectionProbes = GetReflectionProbesPtr();
    const ReflectionProbeBlendRecord defaultReflections =
        reflectionProbes != nullptr ? reflectionProbes->GetDefaultBlendRecord() : ReflectionProbeBlendRecord();
    ReflectionProbeBlendRecord reflections, previousReflections;
    // Publishes the starting record first, so that previousReflections matches what is set before
    // the first object is compared with it.
    SetupObjectReflectionProbes(batches, previousReflections);
    PassStateRun run;
    int lastPass = -1;
    uint32_t lastReference = 0;
    const VertexChannelBindings* channels = nullptr;
    for (RenderObjectData& object : state.objects)
    {
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const bool within = IsWithinDeferredShadowDistance(object, state.viewDirection, state.shadowDistance);
        const bool receives = within && renderer.GetReceiveShadows();
        const int subShader = PrePassSubShader(object);
        if (subShader < 0)
        {
            // The receive flag goes along because leftovers can need shadows too; RenderLighting
            // later reads leftoversReceive from the same collector.
            state.receivers.HandBack(state.out.leftovers, object, receives);
            continue;
        }
        bool setUp = run.Begin(batches, global.keywords, KeyOf(object, subShader), object);
        GetReflectionProbeBlend(renderer, node.transformInfo.worldAABB, defaultReflections, reflections);
        UpdateObjectReflectionProbes(batches, reflections, previousReflections);
        const Quillform::SubShader& sub = object.shader->GetRuntimeShader()->GetSubShader(subShader);
        // The low 16 bits hold the lightmap index, and the two highest values mean no lightmap:
        // 0xFFFD still counts as lightmapped, 0xFFFE and 0xFFFF do not.
        const bool lightmapped = (object.lightmapIndices & 0xFFFF) < 0xFFFE;
        const uint32_t reference = GeometryStencilReference(lightmapped, within, renderer.GetLayer(), state.layers);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            Quillform::Pass& pass = *sub.passes[p];
            if (pass.GetLightMode() != kPassTypePrePassBase)
                continue;
            // The stencil reference is compared separately because it depends on the view's shadow
            // distance, which KeyOf is not given. With two matching passes per object, p
            // alternates, so each pass is set up anew and nothing merges across objects.
            if (setUp || p != lastPass || reference != lastReference)
            {
                // Draws collected so far belong to the old pass and stencil state, so they must go
                // out before either changes.
                batches.Flush();
                channels = object.material->SetPassWithShader(pass, global, object.shader, p);
                SetGeometryStencil(device, reference);
                lastPass = p;
                lastReference = reference;
                setUp = false;
            }
            if (receives)
                state.receivers.Add(node.transformInfo.worldAABB);
            // Null channels mean the pass could not be set. The value is kept between objects, so
            // those sharing the failed set-up are skipped as well.
            if (channels != nullptr)
                batches.Add(renderer, node.transformInfo, object.subMeshIndex, *channels);
        }
    }
    batches.Flush();
    camera.ExecuteCommandBuffers(kEventAfterGBuffer);
}

// Lights are drawn with the built-in deferred material, and the resulting buffer comes back
// through the context. It leaves another render target bound, which is why RenderBasePass begins
// by binding the camera's target.
void RenderLighting(PrePassState& state, ActiveLights& lights, int qualityShadows, const Vector4f& fade)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.loop.GetCamera();
    GlobalShaderState& global = GetGlobalShaderState();
    GraphicsSettings* settings = GetGraphicsSettings();
    Kyvex::Material* material =
        settings != nullptr ? GetBuiltinShaderMaterial(settings->GetLegacyDeferred().m_Shader, gPrePassLightMaterial, 2)
                            : nullptr;
    if (material != nullptr)
    {
        LoadLightVolumeMeshes();
        if (GetGpuCaps().hasNativeDepthTexture && state.out.depthTexture != nullptr)
            SetGlobalTexture("_CameraDepthTexture", state.out.depthTexture);
        SetGlobalTexture("_CameraNormalsTexture", state.normals);
        // Light shapes must be filled even in a wireframe view, so the mode is switched off for
        // the lights and put back afterwards.
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(false);
        SetStencilDisabled(device);
        DeferredLightingContext context;
        context.camera = &camera;
        context.loop = &state.loop;
        context.material = material;
        context.prePass = true;
        context.hdr = state.hdr;
        context.qualityShadows = qualityShadows;
        context.layers = state.layers;
        context.shadowFade = fade;
        context.leftoversReceiveShadows = state.receivers.leftoversReceive;
        context.depth = state.target.depth;
        RenderDeferredLights(context, lights);
        state.lightBuffer = context.lightBuffer;
        device.SetWireframe(wireframe);
    }
    SetShadowsOffKeywords(global.keywords);
    // Keeps the fade's x and y but replaces z and w with 1 for the base pass.
    SetBuiltinVector("kyvex_LightmapFade", Vector4f(fade.x, fade.y, 1, 1));
    SetStencilDisabled(device);
    // Without a buffer from the lights, a small one is cleared to the value for no light: 0 in
    // each channel with HDR, 1 without. RenderBasePass picks black or white by the same rule if
    // this buffer is missing too.
    if (state.lightBuffer == nullptr && material != nullptr)
    {
        TempRenderTexturePool* pool = GetRenderTexturePool();
        state.lightBuffer = pool != nullptr ? pool->GetTempBuffer(kFakeLightBufferSize, kFakeLightBufferSize, 0,
                                                                  kRTFormatARGB32, 0, kTempBufferReadWriteDefault, 1)
                                            : nullptr;
        if (state.lightBuffer != nullptr)
        {
            state.lightBuffer->SetName("Fake Light Buffer");
            RenderTexture::SetActive(state.lightBuffer, 0, -1, 0);
            const float value = state.hdr ? 0.0f : 1.0f;
            const float clear[4] = {value, value, value, value};
            device.Clear(1, clear, 1.0f, 0);
        }
    }
    state.loop.SetTempTexture(kLightBufferSlot, state.lightBuffer);
    camera.ExecuteCommandBuffers(kEventAfterLighting);
}

// The ambient lighting the base pass adds to an object: its light-probe
// lighting when it uses probes and the scene has them, else the scene's
// ambient probe (lights come from the light buffer).
SphericalHarmonicsL2 ObjectAmbientSH(BaseRenderer& renderer, const AABB& worldBounds)
{
    const RenderSettings* settings = GetRenderSettings();
    const SphericalHarmonicsL2 ambient = settings != nullptr ? settings->GetAmbientProbe() : SphericalHarmonicsL2();
    SphericalHarmonicsL2 sh;
    GetProbeSH(renderer, worldBounds, ambient, RendererUsesLightProbes(renderer, true, 1u), sh);
    return sh;
}

// Second walk over the sorted list, drawing the type 7 passes into the camera's target. Objects
// without a sub-shader are just skipped, since RenderNormals has already handed them back.
void RenderBasePass(PrePassState& state)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.loop.GetCamera();
    GlobalShaderState& global = GetGlobalShaderState();
    MakeCameraTargetCurrent(state.target);
    camera.ClearNoSkybox(true);
    const Texture* lightBuffer = state.lightBuffer;
    if (lightBuffer == nullptr)
        lightBuffer = state.hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture();
    if (Quillform::PropertySheet* sheet = global.properties)
        sheet->SetTextureWithScaleOffset(Property("_LightBuffer"), lightBuffer, 1, 1, 0, 0);
    camera.ExecuteCommandBuffers(kEventBeforeFinalPass);
    SetLightmapDecodeValues(GetLightmapSettings());
    BatchRenderer batches(device);
    batches.SetDynamicBatchingAllowed(false);
    LightmapSTState lightmapST(batches);
    ObjectLightProbeSetup probes;
    // Publishes the initial coefficients, so the comparison in the loop is valid from the first
    // object on.
    SetupObjectLightProbes(batches, probes.sh);
    PassStateRun run;
    int lastPass = -1;
    const VertexChannelBindings* channels = nullptr;
    for (const RenderObjectData& object : state.objects)
    {
        const int subShader = PrePassSubShader(object);
        if (subShader < 0)
            continue;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        bool setUp = run.Begin(batches, global.keywords, KeyOf(object, subShader), object);
        lightmapST.Apply(renderer, object.staticBatchIndex != 0);
        const SphericalHarmonicsL2 sh = ObjectAmbientSH(renderer, node.transformInfo.worldAABB);
        // The 27 values are 9 coefficients for each of 3 colour channels. Neighbours with equal
        // lighting, such as objects using the scene's ambient probe, skip the update.
        if (!std::equal(sh.sh, sh.sh + 27, probes.sh))
        {
            std::copy(sh.sh, sh.sh + 27, probes.sh);
            SetupObjectLightProbes(batches, probes.sh);
        }
        const Quillform::SubShader& sub = object.shader->GetRuntimeShader()->GetSubShader(subShader);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            Quillform::Pass& pass = *sub.passes[p];
            if (pass.GetLightMode() != kPassTypePrePassFinal)
                continue;
            if (setUp || p != lastPass)
            {
                batches.Flush();
                // Comes before SetPassWithShader because it changes the global keywords that the
                // pass is then set with. Indices of 0x00020005 are split into 5 (low half) and 2
                // (high half).
                SetupObjectLightmaps(device, global.keywords, GetLightmapSettings(),
                                     uint16_t(object.lightmapIndices & 0xFFFF), uint16_t(object.lightmapIndices >> 16));
                channels = object.material->SetPassWithShader(pass, global, object.shader, p);
                lastPass = p;
                setUp = false;
            }
            if (channels != nullptr)
                batches.Add(renderer, node.transformInfo, object.subMeshIndex, *channels);
        }
    }
    batches.Flush();
    camera.ExecuteCommandBuffers(kEventAfterFinalPass);
}

} // namespace

// Draws the type 6 passes once more, unbatched, into a depth texture of their own. Call it after
// the sort fence has been waited on. It returns null without a buffer, and otherwise leaves the
// depth texture as the active target.
RenderTexture* RenderBasePassDepthTexture(RenderLoop& loop, RenderObjectDataList& objects)
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* depth = pool != nullptr ? pool->GetTempBuffer(-1, -1, 2, kRTFormatDepthTexture, 0,
                                                                 kTempBufferReadWriteLinear, 1)
                                           : nullptr;
    if (depth == nullptr)
        return nullptr;
    depth->SetName("Deferred BasePassDepth");
    depth->SetFilterMode(0);
    depth->Create();
    RenderTexture::SetActive(depth, 0, -1, 0);
    loop.SetTempTexture(kBasePassDepthSlot, depth);
    GfxDevice& device = GetGfxDevice();
    const float black[4] = {0, 0, 0, 0};
    device.Clear(7, black, 1.0f, 0);
    device.SetViewMatrix(loop.GetCamera().GetWorldToCameraMatrix());
    GlobalShaderState& global = GetGlobalShaderState();
    for (const RenderObjectData& object : objects)
    {
        const int subShader = PrePassSubShader(object);
        if (subShader < 0)
            continue;
        const VisibleNode& node = *object.visibleNode;
        ApplyObjectDrawState(device, global.keywords, object);
        const Quillform::SubShader& sub = object.shader->GetRuntimeShader()->GetSubShader(subShader);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            if (sub.passes[p]->GetLightMode() != kPassTypePrePassBase)
                continue;
            if (const VertexChannelBindings* channels =
                    object.material->SetPassWithShader(*sub.passes[p], global, object.shader, p))
            {
                SetWorldMatrixAndType(device, node.transformInfo.worldMatrix, node.transformInfo.transformType);
                node.renderer->Render(device, object.subMeshIndex, *channels);
            }
        }
    }
    return depth;
}

// The pointer is cleared so that a later RenderLighting does not pick up the destroyed material.
void DestroyLightPrePassMaterial()
{
    if (gPrePassLightMaterial != nullptr)
        DestroyObjectByInstanceID(gPrePassLightMaterial->GetInstanceID());
    gPrePassLightMaterial = nullptr;
}

void LightPrePassLoop(RenderLoop& loop, RenderObjectDataList& objects, DeferredOutputs& out)
{
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    PrePassState state(loop, objects, out);
    // From here until RenderNormals syncs the fence, the list belongs to the sort jobs and must
    // not be read or resized.
    state.sortFence = ParallelSort(objects.data(), objects.size(),
                                   GBufferOrder{UseCoarseDistanceOrder(camera.GetOpaqueSortMode()), true});
    state.hdr = camera.GetUsingHDR();
    const Vector4f fade = SetupDeferredFrameValues(camera);
    SetBuiltinVector("kyvex_LightmapFade", fade);
    state.ReadCamera(camera);

    RenderNormals(state);
    // The bounds are complete only after RenderNormals, so the lights cannot be prepared earlier.
    // Without cull results the light list stays as constructed.
    const MinMaxAABB receivers = state.receivers.Padded();
    ActiveLights lights;
    const int qualityShadows = DeferredQualityShadows();
    if (CullResults* cull = loop.GetCullResults())
        PrepareActiveLights(*cull, receivers, qualityShadows, camera, lights);
    // This renderer type gets its depth texture by drawing the geometry again; the others resolve
    // it from the camera's target further down.
    const bool basePassDepth = device.GetRenderer() == 8;
    if (basePassDepth)
    {
        out.depthTexture = RenderBasePassDepthTexture(loop, objects);
        out.depthTextureProduced = out.depthTexture != nullptr;
    }
    if (NeedsLeftoverDepth(camera, lights))
    {
        // On renderer type 8 the base-pass depth texture holds the depth.
        CameraTargetSurfaces depthTarget = state.target;
        if (basePassDepth && out.depthTexture != nullptr)
            depthTarget = {out.depthTexture->GetColorSurface(), out.depthTexture->GetDepthSurface(), out.depthTexture};
        RenderLeftoverDepth(out.leftovers, depthTarget, (camera.GetDepthTextureMode() & 1) != 0);
        MakeCameraTargetCurrent(state.target);
    }
    // Resolved after the leftovers' depth, so that the depth texture holds them too.
    if (!basePassDepth)
        ResolveDeferredDepthTexture(loop, state.target, out);

    RenderLighting(state, lights, qualityShadows, fade);
    // Unlike RenderNormals, the base pass sets no stencil state itself, so the passes' own stencil
    // is enabled before it.
    Quillform::SetPassStencilEnabled(true);
    RenderBasePass(state);
    // Bit 2 of the depth texture mode asks for combined depth and normals. Combining may change
    // the bound target, so the camera's is bound again.
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        out.depthNormalsTexture = CombineDepthNormalsTexture(loop);
        MakeCameraTargetCurrent(state.target);
    }
    // Puts the camera's view matrix back for whatever is drawn after this loop, as the steps above
    // may have replaced it.
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    ReleaseActiveLights(lights);
}
