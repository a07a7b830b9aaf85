/*
 * Draws a camera's objects in stages: surface values go into G-buffers, reflections and lights are
 * accumulated from them, and without HDR a final pass writes the result to the camera target. With
 * HDR the camera's colour surface itself is the fourth buffer, so lighting lands there directly.
 * The geometry stage has to finish first, as it writes the stencil bits that lights test and
 * gathers the receiver bounds that shadow maps are fitted to. Objects without a usable deferred
 * sub-shader are handed back to the caller. The sort job and the pass stencil switch span several
 * functions and must be settled on either outcome of buffer creation.
 */
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ForwardShadowMaps.h"
#include "Runtime/Camera/ObjectLightingConstants.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/DeferredPassState.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ObjectPassState.h"
#include "Runtime/Camera/RenderLoops/ParallelSort.h"
#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
constexpr int kDeferredPathGroup = 4;
constexpr int kPassTypeDeferred = 10;
constexpr uint16_t kFirstNoLightmap = 0xFFFE;
constexpr int kGBufferSlot = 10, kDepthSlot = 5, kDepthNormalsSlot = 4;
constexpr int kRTFormatRGB10A2 = 8;

enum DeferredEvents : int
{
    kEventBeforeGBuffer = 4,
    kEventAfterGBuffer = 5,
    kEventBeforeLighting = 6,
    kEventAfterLighting = 7,
    kEventBeforeFinalPass = 8,
    kEventAfterFinalPass = 9,
};

// Gives -1, 0 or 1, so that the sort order can return on any non-zero result and fall through to
// its next criterion on a tie.
template<class T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int32_t Property(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }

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

// A full-target quad with one pass of the material (a blit without source).
void DrawFullTargetPass(Kyvex::Material& material, int pass)
{
    GfxDevice& device = GetGfxDevice();
    const VertexChannelBindings* channels = ApplyActivePass(material, pass, GetGlobalShaderState());
    // Without channel bindings the pass could not be applied, and the target keeps its content.
    if (channels == nullptr)
        return;
    // The full-screen projection is temporary; the camera's matrices come back when this goes out
    // of scope.
    SavedDeviceMatrices saved(device);
    LoadFullScreenOrthoMatrix(false, device);
    DrawQuadForBlit(device, channels, false, 1.0f, 1.0f);
}

// The low 16 bits hold the first lightmap index. 0xFFFE and 0xFFFF stand for no lightmap, so index
// 3 counts as lightmapped and 0xFFFE doesn't.
bool IsLightmapped(const RenderObjectData& object) { return (object.lightmapIndices & 0xFFFF) < kFirstNoLightmap; }

// Devices that can copy the depth buffer into a depth texture after drawing.
bool ResolvesDeferredDepth(int rendererType) { return rendererType == 11 || rendererType == 17; }

// What the G-buffer pass shares between its objects.
struct GBufferState : DeferredPassState
{
    using DeferredPassState::DeferredPassState;
    // Entry 3 stays null with HDR, where the camera's colour surface takes its place.
    RenderTexture* gbuffer[4] = {};
};

bool WithinShadowDistance(const GBufferState& state, const RenderObjectData& object)
{
    return IsWithinDeferredShadowDistance(object, state.viewDirection, state.shadowDistance);
}

// Buffers made before a failure already sit in the loop's temporary slots, so returning false
// needs no clean-up here; the caller then skips geometry and lighting.
bool CreateGBuffer(GBufferState& state)
{
    const GpuCaps& caps = GetGpuCaps();
    const int wide = caps.supportsRenderTextureFormat[kRTFormatRGB10A2] ? kRTFormatRGB10A2 : kRTFormatARGB32;
    const int formats[4] = {kRTFormatARGB32, kRTFormatARGB32, wide, wide};
    // The last two are linear because their values, the normals among them, must not go through an
    // sRGB conversion.
    const int modes[4] = {kTempBufferReadWriteDefault, kTempBufferReadWriteDefault, kTempBufferReadWriteLinear,
                          kTempBufferReadWriteLinear};
    const int count = state.hdr ? 3 : 4;
    for (int i = 0; i < count; ++i)
    {
        state.gbuffer[i] = TakeDeferredTarget(formats[i], modes[i], "Deferred GBuffer");
        if (state.gbuffer[i] == nullptr)
            return false;
        // Takes up slots 10 to 13; slot 14 right after them holds the reflections buffer.
        state.loop.SetTempTexture(kGBufferSlot + i, state.gbuffer[i]);
    }
    return true;
}

// The first `count` buffers become the render targets, all sharing the camera's depth surface. A
// count of 3 leaves out the lighting buffer, which is how the HDR path keeps the camera's colour
// away from the black clear.
void MakeGBufferCurrent(const GBufferState& state, int count)
{
    RenderSurfaceHandle colors[4];
    RenderTexture* owners[4];
    for (int i = 0; i < count; ++i)
    {
        const bool camera = i == 3 && state.hdr;
        colors[i] = camera ? state.target.color : state.gbuffer[i]->GetColorSurface();
        owners[i] = camera ? state.target.texture : state.gbuffer[i];
    }
    RenderTexture::SetActiveMRT(count, colors, state.target.depth, owners, 0, -1, 0);
}

void RenderGBuffer(GBufferState& state)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.loop.GetCamera();
    GlobalShaderState& global = GetGlobalShaderState();
    if (state.hdr)
    {
        // The HDR camera target gets its own background first, because geometry and lights then
        // draw straight into it.
        MakeCameraTargetCurrent(state.target);
        camera.ClearNoSkybox(true);
    }
    MakeGBufferCurrent(state, state.hdr ? 3 : 4);
    const float black[4] = {0, 0, 0, 0};
    // The value 7 clears colour, depth and stencil, and stencil 0 is what marks a pixel as
    // background. A camera that clears nothing has only these colour buffers wiped and keeps its
    // earlier depth and stencil.
    device.Clear(camera.GetClearFlags() == kCameraClearNothing ? 1u : 7u, black, 1.0f, 0);
    // Only now does the camera's colour join as the fourth target, after the black clear.
    if (state.hdr)
        MakeGBufferCurrent(state, 4);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    camera.ExecuteCommandBuffers(kEventBeforeGBuffer);

    SetLightmapDecodeValues(GetLightmapSettings());
    BatchRenderer batches(device);
    LightmapSTState lightmapST(batches);
    ObjectLightProbeSetup probes;
    ObjectProbeSetup reflections;
    // Objects see black cubemaps here, since reflections are added in a pass of their own; real
    // probes would count them twice.
    for (ReflectionProbeSetup& probe : reflections.probes)
        probe.cubemap = GetBuiltinBlackCubeTextureID();
    SetupObjectReflectionProbes(batches, reflections);
    // The list is still being sorted by jobs up to this point and must not be read earlier.
    SyncJobFence(state.sortFence);

    PassStateRun run;
    // These remember the pass and stencil reference on the device, so neighbouring objects that
    // agree on them can share a batch.
    int lastPass = -1;
    uint32_t lastReference = 0;
    const VertexChannelBindings* channels = nullptr;
    for (RenderObjectData& object : state.objects)
    {
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const Quillform::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
        // kNoSubShaderChosen serves both as the mask of the sub-shader bits and as the value
        // meaning none was picked; in that case the shader's own choice for the deferred path is
        // used, or -1 without a shader.
        int subShader = object.passField & kNoSubShaderChosen;
        if (subShader == kNoSubShaderChosen)
            subShader = runtime != nullptr ? runtime->pathSubShader[kDeferredPathGroup] : -1;
        const bool within = WithinShadowDistance(state, object);
        // Receivers beyond the shadow distance are left out, so that they don't stretch the bounds
        // shadow maps are fitted to.
        const bool receives = within && renderer.GetReceiveShadows();
        if (runtime == nullptr || subShader < 0 || subShader >= runtime->GetSubShaderCount())
        {
            state.receivers.HandBack(state.out.leftovers, object, receives);
            continue;
        }
        // The mirrored-scale bit is part of the key because a mirrored object needs the opposite
        // winding and can't share state with an unmirrored one.
        const PassStateKey key =
            ObjectPassStateKey(object, uint16_t(subShader) | (object.passField & kOddNegativeScaleBit));
        bool setUp = run.Begin(batches, global.keywords, key, object);
        // A shader that forbids batching gets its object separated from those queued before it.
        // When the state has changed, the set-up below flushes anyway.
        if (!setUp && object.shader->IsBatchingDisabled(node.lodFade))
            batches.Flush();
        lightmapST.Apply(renderer, object.staticBatchIndex != 0);
        const Quillform::SubShader& sub = runtime->GetSubShader(subShader);
        const uint32_t reference =
            GeometryStencilReference(IsLightmapped(object), within, renderer.GetLayer(), state.layers);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            Quillform::Pass& pass = *sub.passes[p];
            if (pass.GetLightMode() != kPassTypeDeferred)
                continue;
            // The stencil reference is device state, not object data, so two objects with equal
            // materials still need a break when, say, one lies beyond the shadow distance: 192
            // against 224.
            if (setUp || p != lastPass || reference != lastReference)
            {
                // Queued objects have to be drawn before the state they were queued under is
                // replaced.
                batches.Flush();
                SetupObjectLightmaps(device, global.keywords, GetLightmapSettings(),
                                     uint16_t(object.lightmapIndices & 0xFFFF), uint16_t(object.lightmapIndices >> 16));
                channels = object.material->SetPassWithShader(pass, global, object.shader, p);
                // The passes' own stencil state is off during this stage, so this call alone
                // decides what is written.
                SetGeometryStencil(device, reference);
                lastPass = p;
                lastReference = reference;
                setUp = false;
            }
            if (receives)
                state.receivers.Add(node.transformInfo.worldAABB);
            if (channels != nullptr)
                batches.Add(renderer, node.transformInfo, object.subMeshIndex, *channels);
        }
    }
    // The last batch is still queued, and the command buffers after it expect finished buffers.
    batches.Flush();
    camera.ExecuteCommandBuffers(kEventAfterGBuffer);
}

// Both materials are created on first use and kept between frames until
// DestroyDeferredShadingMaterials.
Kyvex::Material* gDeferredMaterial = nullptr;
Kyvex::Material* gCombineMaterial = nullptr;

} // namespace

// Explicit keys and the queue come first, as they must hold whatever it costs. After them state
// changes are saved by grouping equal lightmaps, static batches and materials, and exact distance
// only settles what remains.
bool GBufferOrder::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    if (int c = Compare(a.sortingKey, b.sortingKey))
        return c < 0;
    if (int c = Compare(a.queue, b.queue))
        return c < 0;
    if (coarseDistance)
    {
        uint32_t ka, kb;
        // The top byte of a float holds its sign and seven exponent bits, so each bucket spans a
        // factor of four: -2 and -7 both give 0xC0, -10 gives 0xC1. Objects in one bucket are then
        // grouped by state instead of exact distance. For negative values the smaller magnitude
        // goes first, as in the exact test below.
        std::memcpy(&ka, &a.distance, 4);
        std::memcpy(&kb, &b.distance, 4);
        if (int c = Compare(ka >> 24, kb >> 24))
            return c < 0;
    }
    if (int c = Compare(a.lightmapIndices, b.lightmapIndices))
        return c < 0;
    // The operands are swapped, so higher static batch indices go first and objects without a
    // batch, index 0, go last.
    if (int c = Compare(b.staticBatchIndex, a.staticBatchIndex))
        return c < 0;
    if (a.material != b.material)
        if (int c = Compare(a.material != nullptr ? a.material->GetInstanceID() : 0,
                            b.material != nullptr ? b.material->GetInstanceID() : 0))
            return c < 0;
    if (int c = Compare(b.distance, a.distance))
        return c < 0;
    // Takes part only when the flag is set; the deferred shading loop passes false.
    return canvasDepth && b.canvasDepth < a.canvasDepth;
}

bool IsWithinDeferredShadowDistance(const RenderObjectData& object, const Vector3f& viewDirection, float shadowDistance)
{
    const Vector3f& e = object.visibleNode->transformInfo.worldAABB.m_Extent;
    const Vector3f& d = viewDirection;
    // Half the box's length along the view direction, so depth minus this is its nearest point.
    // Half size (3, 1, 3) seen along z gives 3: at depth 52 and shadow distance 50 the box starts
    // at 49 and counts as within.
    const float extent = std::fabs(e.x * d.x) + std::fabs(e.y * d.y) + std::fabs(e.z * d.z);
    return object.depth - extent <= shadowDistance;
}

RenderTexture* TakeDeferredTarget(int format, int readWrite, const char* name)
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(-1, -1, 0, format, 0, readWrite, 1) : nullptr;
    // A missing pool and a failed request end the same way, and logging once keeps a failure that
    // repeats every frame from flooding the log.
    if (texture == nullptr)
    {
        const std::string text = "Failed to create RenderTexture with format " + std::to_string(format);
        LogMessageOnce(text.c_str(), kLogModeError, 0);
        return nullptr;
    }
    texture->SetName(name);
    texture->SetFilterMode(0);
    texture->Create();
    return texture;
}

uint32_t GeometryStencilReference(bool lightmapped, bool withinShadowDistance, int layer, const LayerStencilMap& layers)
{
    // A plain object within the shadow distance gets 128 + 64 = 192, a lightmapped one beyond it
    // 128 + 32 = 160; the bit of an excluded layer is added to that.
    return kStencilGeometry | (lightmapped ? 0 : kStencilNotLightmapped) |
           (withinShadowDistance ? 0 : kStencilBeyondShadowDistance) | GetLayerStencilBits(layers, layer);
}

void SetGeometryStencil(GfxDevice& device, uint32_t reference)
{
    // Replacing only where the depth test passes leaves each pixel with the value of its
    // front-most surface. Write mask 239 is 255 - 16, which spares the bit used for marking light
    // volumes.
    SetStencil(device, true, kCompareAlways, kStencilReplace, kStencilKeep, kStencilKeep, 255, kGeometryStencilWriteMask,
               int(reference | device.GetGlobalStencilRefBits()));
}

Vector4f SetupDeferredFrameValues(Camera& camera)
{
    float shadowDistance = 0.0f, farClip = 0.0f;
    camera.GetShadowDistanceAndFar(shadowDistance, farClip);
    SetShadowFadeCenterAndType(camera);
    // Without render settings the ambient value set earlier stays in force.
    if (const RenderSettings* settings = GetRenderSettings())
    {
        float ambient[4];
        const ColorRGBAf sky = settings->GetScaledAmbientSkyColor();
        ambient[0] = sky.r, ambient[1] = sky.g, ambient[2] = sky.b, ambient[3] = sky.a;
        // The colour is stored in gamma space, so it needs converting only when shading works in
        // linear space.
        if (GetActiveColorSpace() == kLinearColorSpace)
            GammaToLinearRGB(ambient);
        SetBuiltinVector("kyvex_Ambient", Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
    }
    return ComputeShadowFadeParams(farClip, 1.0f, shadowDistance, shadowDistance);
}

CameraTargetSurfaces GetCameraTargetSurfaces(Camera& camera)
{
    CameraTargetSurfaces target;
    GfxDevice& device = GetGfxDevice();
    target.texture = camera.GetCurrentTarget();
    // A target that isn't created yet gets one attempt. If that fails, or there is no target, the
    // back buffer is used and the null texture tells callers so.
    if (target.texture != nullptr && (target.texture->IsCreated() || target.texture->Create()))
    {
        target.color = target.texture->GetColorSurface();
        target.depth = target.texture->GetDepthSurface();
        return target;
    }
    target.texture = nullptr;
    target.color = device.GetBackBufferColorSurface();
    target.depth = device.GetBackBufferDepthSurface();
    return target;
}

void MakeCameraTargetCurrent(const CameraTargetSurfaces& target)
{
    RenderSurfaceHandle color = target.color;
    RenderTexture* owner = target.texture;
    RenderTexture::SetActiveMRT(1, &color, target.depth, &owner, 0, -1, 0);
}

void RenderLeftoverDepth(const RenderObjectDataList& leftovers, const CameraTargetSurfaces& target,
                         bool cameraWantsDepthTexture)
{
    if (leftovers.empty())
        return;
    constexpr int kForwardPathGroup = 2;
    RenderObjectDataList drawn;
    // A depth texture has to show every leftover. Otherwise depth is needed only for shadows that
    // the forward path will receive, so objects that don't receive them or have no forward
    // sub-shader are skipped.
    if (cameraWantsDepthTexture)
        drawn = leftovers;
    else
        for (const RenderObjectData& object : leftovers)
        {
            const Quillform::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
            if (object.visibleNode->renderer->GetReceiveShadows() && runtime != nullptr &&
                runtime->pathSubShader[kForwardPathGroup] >= 0)
                drawn.push_back(object);
        }
    if (drawn.empty())
        return;
    MakeCameraTargetCurrent(target);
    RenderDepthObjectsFromList(drawn, nullptr, -1, false, GetGlobalShaderState());
}

bool NeedsLeftoverDepth(const Camera& camera, const ActiveLights& lights)
{
    if (!GetGpuCaps().hasNativeDepthTexture)
        return false;
    const ActiveLight& main = lights.main;
    // The main light counts as shadowed whether its map comes from a job of this frame or from the
    // cache.
    const bool shadowedSun = main.light != nullptr && main.light->lightType == kLightDirectional &&
                             (main.job != nullptr || main.cached != nullptr);
    return shadowedSun || (camera.GetDepthTextureMode() & kDepthTextureModeDepth) != 0;
}

bool DeferredPathMakesDepthTexture(int renderingPath, int rendererType)
{
    constexpr int kLightPrePassPath = 2;
    return ResolvesDeferredDepth(rendererType) || (renderingPath == kLightPrePassPath && rendererType == 8);
}

void ResolveDeferredDepthTexture(RenderLoop& loop, const CameraTargetSurfaces& target, DeferredOutputs& out)
{
    GfxDevice& device = GetGfxDevice();
    if (!ResolvesDeferredDepth(device.GetRenderer()))
        return;
    TempRenderTexturePool* pool = GetRenderTexturePool();
    // The copy takes over the depth format of the camera's texture; the back buffer has no texture
    // to ask, so a fixed format is used.
    const int depthFormat = target.texture != nullptr ? target.texture->GetDepthFormat() : 2;
    RenderTexture* depth = pool != nullptr ? pool->GetTempBuffer(-1, -1, depthFormat, kRTFormatDepthTexture, 0,
                                                                 kTempBufferReadWriteLinear, 1)
                                           : nullptr;
    // On failure the outputs stay untouched, so the caller can tell from them that no depth
    // texture was produced.
    if (depth == nullptr)
        return;
    depth->SetName("Deferred Depth");
    depth->SetFilterMode(0);
    depth->Create();
    loop.SetTempTexture(kDepthSlot, depth);
    // This copies the depth as it stands now, so any leftover depth has to be drawn before.
    device.ResolveDepthIntoTexture(depth->GetColorSurface(), depth->GetDepthSurface());
    out.depthTexture = depth;
    out.depthTextureProduced = true;
}

RenderTexture* CombineDepthNormalsTexture(RenderLoop& loop)
{
    Kyvex::Material*& material = gCombineMaterial;
    if (material == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
        // Nothing is cached when the shader isn't found, so the next call looks for it again.
        if (shader == nullptr)
            return nullptr;
        material = Kyvex::Material::CreateMaterial(*shader, Kyvex::Material::kSharedMaterialHideFlags);
    }
    TempRenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(-1, -1, 0, kRTFormatARGB32, 0, kTempBufferReadWriteLinear, 1) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Camera DepthNormals");
    texture->SetFilterMode(0);
    // The texture stays the active target on return; the shading loop binds the camera's target
    // again afterwards.
    RenderTexture::SetActive(texture, 0, -1, 0);
    const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    GetGfxDevice().Clear(1, clear, 1.0f, 0);
    DrawFullTargetPass(*material, 0);
    loop.SetTempTexture(kDepthNormalsSlot, texture);
    SetGlobalTexture("_CameraDepthNormalsTexture", texture);
    return texture;
}

void DestroyDeferredShadingMaterials()
{
    DestroyDeferredReflectionsMaterial();
    // Going through the addresses of the pointers lets the loop reset the globals themselves, so
    // the next frame creates new materials.
    for (Kyvex::Material** cache : {&gDeferredMaterial, &gCombineMaterial})
    {
        if (*cache != nullptr)
            DestroyObjectByInstanceID((*cache)->GetInstanceID());
        *cache = nullptr;
    }
}

void DeferredShadingLoop(RenderLoop& loop, RenderObjectDataList& objects, DeferredOutputs& out)
{
    GraphicsSettings* settings = GetGraphicsSettings();
    Kyvex::Material* material =
        settings != nullptr ? GetBuiltinShaderMaterial(settings->GetDeferred().m_Shader, gDeferredMaterial, 2) : nullptr;
    // No job has started and no device state has changed yet, so leaving here needs no clean-up.
    if (material == nullptr)
        return;
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& global = GetGlobalShaderState();
    GBufferState state(loop, objects, out);
    // The sort starts first so that it can run beside the set-up below. Until its fence is synced,
    // `objects` belongs to the jobs.
    state.sortFence = ParallelSort(objects.data(), objects.size(),
                                   GBufferOrder{UseCoarseDistanceOrder(camera.GetOpaqueSortMode()), false});
    // Room for one leftover in sixteen objects, 100 for 1600; the list still grows when more are
    // handed back.
    out.leftovers.reserve(objects.size() / 16);
    state.hdr = camera.GetUsingHDR();
    const Vector4f fade = SetupDeferredFrameValues(camera);
    state.ReadCamera(camera);
    // Geometry passes get 1 in z and w; the complete fade values replace these before lighting.
    SetBuiltinVector("kyvex_LightmapFade", Vector4f(fade.x, fade.y, 1, 1));

    const bool gbuffer = CreateGBuffer(state);
    // Either branch syncs the sort fence, since the jobs must not outlive this call's use of the
    // list.
    if (gbuffer)
        RenderGBuffer(state);
    else
        SyncJobFence(state.sortFence);

    // Complete only after the geometry pass, which also adds the leftovers that receive shadows,
    // so shadow jobs can't be set up any earlier.
    const MinMaxAABB receivers = state.receivers.Padded();
    ActiveLights lights;
    const int qualityShadows = DeferredQualityShadows();
    if (CullResults* cull = loop.GetCullResults())
        PrepareActiveLights(*cull, receivers, qualityShadows, camera, lights);

    if (gbuffer)
    {
        // Leftovers are coloured later by the forward loop, but shadows and depth textures are
        // made from depth before that and would miss them.
        if (NeedsLeftoverDepth(camera, lights))
        {
            RenderLeftoverDepth(out.leftovers, state.target, (camera.GetDepthTextureMode() & kDepthTextureModeDepth) != 0);
            if (state.hdr)
                MakeCameraTargetCurrent(state.target);
        }
        ResolveDeferredDepthTexture(loop, state.target, out);
        if (GetGpuCaps().hasNativeDepthTexture && out.depthTexture != nullptr)
            SetGlobalTexture("_CameraDepthTexture", out.depthTexture);
        for (int i = 0; i < 4; ++i)
        {
            const std::string name = "_CameraGBufferTexture" + std::to_string(i);
            // With HDR the fourth buffer is the target being drawn into and can't be sampled at
            // the same time, so its name is cleared instead of keeping an older texture.
            SetGlobalTexture(name.c_str(), i == 3 && state.hdr ? nullptr : state.gbuffer[i]);
        }

        DeferredLightingContext context;
        context.camera = &camera;
        context.loop = &loop;
        context.hdr = state.hdr;
        context.qualityShadows = qualityShadows;
        context.layers = state.layers;
        context.shadowFade = fade;
        context.leftoversReceiveShadows = state.receivers.leftoversReceive;
        // Lights accumulate where the geometry pass already wrote its fourth output, so they add
        // to that light instead of replacing it.
        context.lightingColor = state.hdr ? state.target.color : state.gbuffer[3]->GetColorSurface();
        context.lightingTexture = state.hdr ? state.target.texture : state.gbuffer[3];
        context.depth = state.target.depth;
        context.material = material;

        // Rendering reflections binds a buffer of its own; composing binds the lighting target
        // again before drawing into it.
        RenderTexture* reflections = RenderDeferredReflections(loop, state.hdr, state.target.depth);
        ComposeDeferredReflections(loop, state.hdr, reflections, context);

        SetBuiltinVector("kyvex_LightmapFade", fade);
        // Lighting.
        LoadLightVolumeMeshes();
        SetGlobalTexture("_CameraNormalsTexture", state.gbuffer[2]);
        const bool wireframe = device.GetWireframe();
        // Light volumes and quads have to fill their pixels; as wireframes they would light only
        // their edges. The setting is put back afterwards.
        device.SetWireframe(false);
        RenderDeferredLights(context, lights);
        // The last light may leave its shadow keywords on, which would pick wrong shader variants
        // for whatever is drawn next.
        SetShadowsOffKeywords(global.keywords);
        SetStencilDisabled(device);
        camera.ExecuteCommandBuffers(kEventAfterLighting);
        device.SetWireframe(wireframe);
    }
    // Undoes the switch made in ReadCamera. It stands outside the G-buffer branch because
    // ReadCamera has run even when the buffers could not be made.
    Quillform::SetPassStencilEnabled(true);

    if (state.hdr)
    {
        // There is no final pass with HDR, as the camera target already holds the lit image, but
        // command buffers attached to its events still have to run.
        camera.ExecuteCommandBuffers(kEventBeforeFinalPass);
        camera.ExecuteCommandBuffers(kEventAfterFinalPass);
    }
    else if (gbuffer)
    {
        MakeCameraTargetCurrent(state.target);
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(false);
        if (global.properties != nullptr)
            global.properties->SetFloat(Property("_StencilNonBackground"), 128.0f);
        // Geometry and lights went to separate buffers, so the camera's colour gets its background
        // only now, before the final pass draws over it.
        camera.ClearNoSkybox(true);
        SetGlobalTexture("_LightBuffer", state.gbuffer[3]);
        camera.ExecuteCommandBuffers(kEventBeforeFinalPass);
        DrawFullTargetPass(*material, 1);
        camera.ExecuteCommandBuffers(kEventAfterFinalPass);
        device.SetWireframe(wireframe);
    }
    // The combined texture is made from buffers bound above, so it is possible only when they
    // exist.
    if (gbuffer && (camera.GetDepthTextureMode() & 2) != 0)
        out.depthNormalsTexture = CombineDepthNormalsTexture(loop);
    // Earlier steps may have left another target bound; whatever draws next for this camera
    // expects its target and view matrix.
    MakeCameraTargetCurrent(state.target);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    // Mirrored objects may have left the winding flipped.
    SetWorldTransformSign(device, false);
    // Comes last because the lights' shadow maps are in use until lighting is done, and runs
    // without a G-buffer too, since jobs may have started all the same.
    ReleaseActiveLights(lights);
}
