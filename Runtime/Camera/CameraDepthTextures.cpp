/*
 * Draws a camera's depth and depth-normals textures and adds late objects to those made by the
 * deferred path. Camera::RenderDepthTextures works out which textures are needed, and each pass
 * then takes a pooled target, clears it, sets up the camera and draws the cull results. Drawing
 * has two steps: visible nodes or list records become DepthPassObject entries, one per material
 * slot, and these are sorted and drawn. Depth is drawn in batches with shadow-caster passes,
 * depth-normals one object at a time with a dedicated shader. Entries only point at nodes,
 * materials and shaders, so the cull results must stay unchanged until drawing ends. The camera
 * holds its targets until they are taken anew or ReleaseDepthTextures runs.
 */
#include "Runtime/Camera/CameraDepthTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/BatchedMeshRendering.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

// Turns the requested modes into the passes really drawn. In forward, a request of 0 becomes depth
// when screen-space shadows are collected. In deferred, depth is added if the path does not make
// it and removed if it does, and depth-normals is always removed, so a request for both ends as 0
// when the path makes its own depth.
uint32_t CalculateDepthPassModes(const DepthTextureModeInputs& inputs)
{
    uint32_t mode = inputs.mode;
    if (inputs.deferred && !inputs.deferredMakesDepth)
        mode |= kDepthTextureModeDepth;
    if (!inputs.deferred && inputs.collectsScreenSpaceShadows)
        mode |= kDepthTextureModeDepth;
    if (inputs.deferred && inputs.deferredMakesDepth)
        mode &= ~kDepthTextureModeDepth;
    if (inputs.deferred)
        mode &= ~kDepthTextureModeDepthNormals;
    return mode;
}

// Packs the sub-shader into bits 27 and up, the static batch into bits 19 to 26, depth into bits 9
// to 18 and five bits of the material ID into bits 4 to 8. Sub-shader 1, batch 2, depth 1.0 and
// material ID 6 give 0x0811FC30. Fields are cut to fit, so batch 256 looks like batch 0; the key
// only brings likely batch mates together, and SameDepthBatch makes the decision.
uint32_t DepthPassSortKey(int subShader, int staticBatchIndex, float depth, int materialInstanceID)
{
    uint32_t depthBits;
    // Copies the float's bits, as a pointer cast would break the aliasing rules. Sign, exponent
    // and the top mantissa bit survive the shift and mask, so -2.0 and -2.9 tie while -3.0
    // differs. For negative depths a larger magnitude gives a larger key, which sorts near objects
    // before far ones.
    std::memcpy(&depthBits, &depth, 4);
    const uint32_t batch = (uint32_t(staticBatchIndex) << 19) & 0x7FFFFFFu;
    return (uint32_t(subShader) << 27) | ((batch | (depthBits >> 13)) & 0x7FFFE00u) |
           (((uint32_t(materialInstanceID) >> 1) & 0x1Fu) << 4);
}

// Tells whether two objects can be drawn under one set-up. The fade counts because
// DrawDepthObjects sends it to the device once per batch, taken from the batch's first object.
bool SameDepthBatch(const DepthBatchState& a, const DepthBatchState& b)
{
    if (a.material != b.material || a.shader != b.shader || a.subShader != b.subShader || a.pass != b.pass ||
        a.propertiesHash != b.propertiesHash)
        return false;
    const auto signClass = [](float fade) { return fade == 0.0f ? 0 : (fade > 0.0f ? 1 : -1); };
    if (signClass(a.lodFade) != signClass(b.lodFade))
        return false;
    // Negative fades must be practically equal, while the others need only share a sixteenth. 0.50
    // and 0.55 both floor to step 8 and match, but 0.57 falls in step 9 and starts a new batch.
    if (a.lodFade < 0.0f)
        return std::fabs(a.lodFade - b.lodFade) <= 1e-6f;
    return std::floor(16.0f * a.lodFade) == std::floor(16.0f * b.lodFade);
}

namespace
{
int32_t PropertyName(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }

// The result can be null, and the two passes treat that differently: AddDepthObject skips the
// slot, while AddDepthNormalsObject falls back to the default material.
Kyvex::Material* SlotMaterial(const BaseRenderer& renderer, int slot)
{
    return InstanceIDToObjectOfClass<Kyvex::Material>(renderer.GetMaterial(slot));
}

// View-space z of the centre of the world bounds, from the third row of the view matrix. The
// camera looks down -z, so objects ahead of it get negative values.
float ViewDepth(const Matrix4x4f& view, const VisibleNode& node)
{
    const Vector3f& c = node.transformInfo.worldAABB.m_Center;
    return view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
}

bool OddNegative(const VisibleNode& node)
{
    return (node.transformInfo.transformType & kTransformOddNegativeScale) != 0;
}

void SetGlobalTexture(GlobalShaderState& state, const char* name, RenderTexture* texture)
{
    if (state.properties != nullptr)
        state.properties->SetTexture(PropertyName(name), texture);
}

// Appends one object drawn with `shader`'s sub-shader, keyed for sorting.
void AppendDepthObject(dynamic_array<DepthPassObject>& objects, Kyvex::Material& material, Shader& shader,
                       int subShader, const VisibleNode& node, int slot, int staticBatchIndex, float depth)
{
    DepthPassObject object;
    object.sortKey = DepthPassSortKey(subShader, staticBatchIndex, depth, material.GetInstanceID());
    object.subShader = subShader;
    object.material = &material;
    // Keeps the node's address, so the array the node lives in must not grow or shrink before the
    // objects are drawn.
    object.node = &node;
    object.shader = &shader;
    object.materialIndex = slot;
    object.sortingKey = node.renderer->GetSortingKey();
    object.canvasDepth = uint16_t(node.renderer->GetCanvasDepth());
    objects.push_back(object);
}

// Appends one (object, material slot) when its material is opaque and its
// shader (or the replacement) has a shadow-caster pass in the chosen
// sub-shader.
void AddDepthObject(dynamic_array<DepthPassObject>& objects, Kyvex::Material* material, Shader* replacement, int tagID,
                    const VisibleNode& node, int slot, int staticBatchIndex, float depth)
{
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    // The queue comes from the object's own material even when a replacement shader will draw it,
    // so transparent objects stay out of the depth texture in both cases.
    if (shader == nullptr || material->GetEffectiveRenderQueue() > kLastOpaqueQueue)
        return;
    // Without a tag (tagID below 0) the value passed is -1 and the material is not asked. A
    // negative sub-shader index means nothing matches, and the object is left out.
    const int subShader =
        FindReplacementSubShader(*shader, replacement, tagID, tagID >= 0 ? material->GetTagValue(tagID) : -1);
    if (subShader < 0)
        return;
    Shader* drawing = replacement != nullptr ? replacement : shader;
    int passIndex = 0;
    if (drawing->GetShadowCasterPass(subShader, passIndex) == nullptr)
        return;
    // The object's own material goes along with the replacement shader, so that shader still draws
    // with the material's properties.
    AppendDepthObject(objects, *material, *drawing, subShader, node, slot, staticBatchIndex, depth);
}

// Draws the gathered objects with their shadow-caster passes in batches;
// with `flushPerObject` a renderer that is not statically batched is drawn
// on its own.
void DrawDepthObjects(const Matrix4x4f& view, dynamic_array<DepthPassObject>& objects, bool flushPerObject,
                      GlobalShaderState& state)
{
    GfxDevice& device = GetGfxDevice();
    // A stable sort keeps objects with equal keys in the order they were gathered, so the draw
    // order does not vary between frames with the same input.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const DepthPassObject& a, const DepthPassObject& b) { return a.sortKey < b.sortKey; });
    BatchRenderer batches(device);
    device.SetViewMatrix(view);
    static const int shadowBias = BuiltinVectorIndexOf("kyvex_LightShadowBias");
    if (shadowBias >= 0)
    {
        // The shadow-caster passes are reused here for the camera's own depth. A zero bias keeps a
        // value left from shadow rendering from shifting that depth.
        const float zero[4] = {0, 0, 0, 0};
        batches.SetBuiltinVector(shadowBias, zero);
    }
    DepthBatchState previous;
    bool first = true;
    const VertexChannelBindings* channels = nullptr;
    for (const DepthPassObject& object : objects)
    {
        BaseRenderer& renderer = *object.node->renderer;
        int passIndex = 0;
        // AddDepthObject kept only objects for which this lookup succeeded, which is why the pass
        // is dereferenced below without a test. Another source of entries would have to make the
        // same check.
        Quillform::Pass* pass = object.shader->GetShadowCasterPass(object.subShader, passIndex);
        const ShaderPropertyBlock* properties = renderer.GetCustomProperties();
        // The pass field is 0 for each object, because the shadow-caster pass follows from the
        // shader and sub-shader that are compared anyway. A renderer without a property block
        // hashes as 0.
        const DepthBatchState current{object.node->lodFade, object.material, object.shader, object.subShader, 0,
                                      properties != nullptr ? properties->GetHash() : 0};
        if (first || !SameDepthBatch(previous, current))
        {
            // Objects already collected must be drawn while their own material and fade are still
            // set, so the flush comes before any state change. The comparison state moves on only
            // here, so each object is measured against the first of its batch and small fade
            // differences cannot add up.
            batches.Flush();
            previous = current;
            first = false;
            SetupLODFade(device, state.keywords, object.node->lodFade);
            device.SetOddNegativeScale(OddNegative(*object.node));
            channels = object.material->SetPassWithShader(*pass, state, object.shader, passIndex);
        }
        else if (flushPerObject && renderer.GetStaticBatchMeshID() == 0)
            batches.Flush();
        // When setting the pass yields no channels, every object of that batch is skipped until
        // the next state change sets a pass again.
        if (channels != nullptr)
            batches.Add(renderer, object.node->transformInfo, renderer.GetSubsetIndex(object.materialIndex), *channels);
    }
    // Draws the last batch, which no later state change would flush.
    batches.Flush();
}

// The opaque objects of the cull results whose shader (or the replacement)
// has a shadow-caster pass, drawn with it in batches.
void RenderDepthObjects(const CullResults& cullResults, GlobalShaderState& state)
{
    // The view matrix is taken from the device, so the camera must have been set up before this
    // call. RenderDepthTexture does so with SetupRender.
    const Matrix4x4f view = GetGfxDevice().GetViewMatrix();
    dynamic_array<DepthPassObject> objects;
    objects.reserve(cullResults.visibleNodes.size() / 2);
    for (const VisibleNode& node : cullResults.visibleNodes)
    {
        BaseRenderer& renderer = *node.renderer;
        // A renderer that exists only for its shadow is not seen by the camera, so its depth would
        // hide things behind an invisible object.
        if (renderer.GetCastShadows() == kShadowsOnly)
            continue;
        const float depth = ViewDepth(view, node);
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
            AddDepthObject(objects, SlotMaterial(renderer, slot), cullResults.replacementShader,
                           cullResults.replacementTagID, node, slot, renderer.GetStaticBatchMeshID(), depth);
    }
    DrawDepthObjects(view, objects, false, state);
}

// Appends one (object, material slot) drawn with the depth-normals shader's
// sub-shader chosen by the material's tag value; an empty slot uses the
// default material.
void AddDepthNormalsObject(dynamic_array<DepthPassObject>& objects, Kyvex::Material* material, Shader& shader,
                           int tagID, const VisibleNode& node, int slot, int staticBatchIndex, float depth)
{
    if (material == nullptr)
        material = Kyvex::Material::GetDefaultMaterial();
    Shader* own = material != nullptr ? material->GetShader() : nullptr;
    if (own == nullptr)
        return;
    // The object's RenderType value picks the sub-shader of the depth-normals shader. An object
    // whose value has no counterpart there is left out of the texture.
    const int subShader = FindReplacementSubShader(*own, &shader, tagID, material->GetTagValue(tagID));
    if (subShader < 0)
        return;
    AppendDepthObject(objects, *material, shader, subShader, node, slot, staticBatchIndex, depth);
}

// Draws every gathered object one by one with every pass of its sub-shader.
void DrawDepthNormalsObjects(const Matrix4x4f& view, dynamic_array<DepthPassObject>& objects, Shader& shader,
                             GlobalShaderState& state)
{
    GfxDevice& device = GetGfxDevice();
    // The renderer's sorting key leads, then the packed key, and among full ties the higher canvas
    // depth is drawn first, so 5 comes before 2.
    std::stable_sort(objects.begin(), objects.end(), [](const DepthPassObject& a, const DepthPassObject& b) {
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.canvasDepth > b.canvasDepth;
    });
    device.SetViewMatrix(view);
    const Quillform::RuntimeShader* runtime = shader.GetRuntimeShader();
    for (const DepthPassObject& object : objects)
    {
        SetupLODFade(device, state.keywords, object.node->lodFade);
        device.SetOddNegativeScale(OddNegative(*object.node));
        const Quillform::SubShader& subShader = runtime->GetSubShader(object.subShader);
        for (int pass = 0; pass < subShader.GetPassCount(); ++pass)
        {
            // The pass is set again for each object, since nothing is batched here and each object
            // may bring another material. A null result skips this pass alone, and the object's
            // remaining passes are still tried.
            const VertexChannelBindings* channels =
                object.material->SetPassWithShader(*subShader.passes[size_t(pass)], state, &shader, pass);
            if (channels == nullptr)
                continue;
            SetWorldMatrixAndType(device, object.node->transformInfo.worldMatrix, object.node->transformInfo.transformType);
            object.node->renderer->Render(device, object.node->renderer->GetSubsetIndex(object.materialIndex), *channels);
        }
    }
}

// Every object of the cull results, drawn one by one with the depth-normals
// shader's sub-shader that matches its "RenderType".
void RenderDepthNormalsObjects(const CullResults& cullResults, Shader& shader, GlobalShaderState& state)
{
    const Matrix4x4f view = GetGfxDevice().GetViewMatrix();
    const int tagID = Quillform::GetShaderTagID("RenderType");
    dynamic_array<DepthPassObject> objects;
    objects.reserve(cullResults.visibleNodes.size() / 4);
    for (const VisibleNode& node : cullResults.visibleNodes)
    {
        BaseRenderer& renderer = *node.renderer;
        const float depth = ViewDepth(view, node);
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
            AddDepthNormalsObject(objects, SlotMaterial(renderer, slot), shader, tagID, node, slot,
                                  renderer.GetStaticBatchMeshID(), depth);
    }
    DrawDepthNormalsObjects(view, objects, shader, state);
}

// Swaps the target in the caller's pointer for a new one from the pool. The old one goes back
// first, so its contents are lost even when the request then fails and the pointer becomes null.
// Without a pool the pointer is left as it was and null is returned.
RenderTexture* TakeDepthTarget(RenderTexture*& held, int depthFormat, int colorFormat, const char* name)
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    if (held != nullptr)
        pool->ReleaseTempBuffer(held);
    held = pool->GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, kTempBufferReadWriteLinear, 1);
    if (held != nullptr)
    {
        held->SetName(name);
        held->SetFilterMode(0);
    }
    return held;
}
} // namespace

// Works like RenderDepthObjects, but material, static batch and depth come ready from the records.
// The caller must have bound the target and set the device's view matrix.
void RenderDepthObjectsFromList(const RenderObjectDataList& list, Shader* replacement, int replacementTagID,
                                bool flushPerObject, GlobalShaderState& state)
{
    dynamic_array<DepthPassObject> objects;
    objects.reserve(list.size() / 2);
    for (const RenderObjectData& record : list)
    {
        const VisibleNode& node = *record.visibleNode;
        AddDepthObject(objects, record.material, replacement, replacementTagID, node,
                       record.materialIndex, record.staticBatchIndex, record.distance);
    }
    DrawDepthObjects(GetGfxDevice().GetViewMatrix(), objects, flushPerObject, state);
}

void RenderDepthNormalsObjectsFromList(const RenderObjectDataList& list, Shader& shader, GlobalShaderState& state)
{
    const int tagID = Quillform::GetShaderTagID("RenderType");
    dynamic_array<DepthPassObject> objects;
    objects.reserve(list.size() / 4);
    for (const RenderObjectData& record : list)
        AddDepthNormalsObject(objects, record.material, shader, tagID, *record.visibleNode, record.materialIndex,
                              record.staticBatchIndex, record.distance);
    DrawDepthNormalsObjects(GetGfxDevice().GetViewMatrix(), objects, shader, state);
}

// Draws on top of textures that already have content, so nothing is cleared. A missing depth
// texture ends the call for depth-normals as well.
void AddLeftoversToDepthTextures(Camera& camera, const DeferredOutputs& textures, const RenderObjectDataList& list,
                                 Shader* replacement, int replacementTagID, bool leftoverCall, GlobalShaderState& state)
{
    if (textures.depthTexture == nullptr || list.empty())
        return;
    const uint32_t mode = camera.GetDepthTextureMode();
    const int setupFlags = leftoverCall ? 2 : 18;
    // The camera's own depth surface is bound behind the extra textures, so late objects are
    // depth-tested against what has already been drawn there.
    const RenderSurfaceHandle targetDepth = GetCameraTargetSurfaces(camera).depth;
    if (GetGpuCaps().hasNativeDepthTexture && !leftoverCall && (mode & kDepthTextureModeDepth) != 0)
    {
        RenderTexture* texture = textures.depthTexture;
        // A texture marked as produced is bound whole, with its own depth. Otherwise its colour
        // surface is paired with the camera's depth surface.
        if (textures.depthTextureProduced)
            RenderTexture::SetActive(texture, 0, -1, 0);
        else
        {
            RenderSurfaceHandle color = texture->GetColorSurface();
            RenderTexture::SetActiveMRT(1, &color, targetDepth, &texture, 0, -1, 0);
        }
        RenderDepthObjectsFromList(list, replacement, replacementTagID, false, state);
        // The draw above changed the render target, so the camera is set up again. The
        // depth-normals part below also reads its view matrix from the device.
        camera.SetupRenderWithFlags(state, setupFlags);
    }
    if (textures.depthNormalsTexture == nullptr || (mode & kDepthTextureModeDepthNormals) == 0)
        return;
    Shader* shader = Camera::GetDepthNormalsShader();
    if (shader == nullptr)
        return;
    RenderTexture* texture = textures.depthNormalsTexture;
    RenderSurfaceHandle color = texture->GetColorSurface();
    RenderTexture::SetActiveMRT(1, &color, targetDepth, &texture, 0, -1, 0);
    RenderDepthNormalsObjectsFromList(list, *shader, state);
    camera.SetupRenderWithFlags(state, setupFlags);
}

// Gives null when the shader is missing or unsupported, and callers then skip the depth-normals
// pass rather than draw with something else.
Shader* Camera::GetDepthNormalsShader()
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

void Camera::RenderDepthTextures(CullResults& cullResults, GlobalShaderState& state)
{
    static const int softParticles = GetOrCreateShaderKeyword("SOFTPARTICLES_ON");
    // Turned off before any early return, so soft particles cannot stay enabled from another
    // camera when this one gets no depth texture.
    state.keywords.Disable(softParticles);
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Soft particles need both the quality setting and a perspective camera.
    const bool soft = !m_Orthographic && quality != nullptr && quality->GetCurrent().softParticles;
    const int path = CalculateRenderingPath();
    DepthTextureModeInputs inputs;
    inputs.mode = m_DepthTextureMode;
    inputs.deferred = path == 2 || path == 3;
    const GpuCaps& caps = GetGpuCaps();
    inputs.deferredMakesDepth =
        caps.hasNativeDepthTexture && DeferredPathMakesDepthTexture(path, GetGfxDevice().GetRenderer());
    // In deferred the keyword is set here, because the depth mode may be removed below when the
    // path makes its own texture. In forward it is set further down, once the depth pass is
    // certain to be tried.
    if (soft && inputs.deferred)
        state.keywords.Enable(softParticles);
    inputs.collectsScreenSpaceShadows = !inputs.deferred && CanCollectScreenSpaceShadows(cullResults);
    const uint32_t mode = CalculateDepthPassModes(inputs);
    // Without support for the depth format neither texture is drawn, even if only depth-normals
    // was asked for.
    if (mode == 0 || !caps.supportsRenderTextureFormat[kRTFormatDepthTexture] || !IsValidToRender())
        return;
    if (!RenderTexture::IsEnabled())
        return;
    if ((mode & kDepthTextureModeDepth) != 0)
    {
        if (soft)
            state.keywords.Enable(softParticles);
        RenderDepthTexture(cullResults, state);
    }
    if ((mode & kDepthTextureModeDepthNormals) != 0)
        RenderDepthNormalsTexture(cullResults, state);
}

void Camera::RenderDepthTexture(CullResults& cullResults, GlobalShaderState& state)
{
    RenderTexture* texture = TakeDepthTarget(m_DepthTexture, 2, kRTFormatDepthTexture, "Camera DepthTexture");
    if (texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture, 0, -1, 0);
    const float white[4] = {1, 1, 1, 1};
    // Pixels that no object covers keep the value 1 in colour and in depth.
    device.Clear(7, white, 1.0f, 0);
    // Has to come after the target is bound and before the draw, which takes its view matrix from
    // the device.
    SetupRender(state, GetMatrices(), 0);
    ExecuteCommandBuffers(kCameraEventBeforeDepthTexture);
    RenderDepthObjects(cullResults, state);
    // Drawing leaves the winding of the last batch on the device, so it is reset before command
    // buffers or later passes draw.
    device.SetOddNegativeScale(false);
    // The global is set before the after-event command buffers run, so they can already sample the
    // finished texture.
    SetGlobalTexture(state, "_CameraDepthTexture", texture);
    ExecuteCommandBuffers(kCameraEventAfterDepthTexture);
}

void Camera::RenderDepthNormalsTexture(CullResults& cullResults, GlobalShaderState& state)
{
    // Checked before a target is taken, so a missing shader leaves both the pool and the texture
    // held so far untouched.
    Shader* shader = GetDepthNormalsShader();
    if (shader == nullptr)
        return;
    RenderTexture* texture = TakeDepthTarget(m_DepthNormalsTexture, 1, kRTFormatARGB32, "Camera DepthNormalsTexture");
    if (texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture, 0, -1, 0);
    const float encodedFar[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    device.Clear(7, encodedFar, 1.0f, 0);
    SetupRender(state, GetMatrices(), 0);
    ExecuteCommandBuffers(kCameraEventBeforeDepthNormalsTexture);
    RenderDepthNormalsObjects(cullResults, *shader, state);
    device.SetOddNegativeScale(false);
    SetGlobalTexture(state, "_CameraDepthNormalsTexture", texture);
    ExecuteCommandBuffers(kCameraEventAfterDepthNormalsTexture);
}

// Gives both textures back to the pool and clears the pointers. Null entries are skipped, so a
// second call does nothing. The pointers are cleared even when the pool is gone, so the camera
// never holds on to a stale texture.
void Camera::ReleaseDepthTextures()
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    for (RenderTexture** texture : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        if (*texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(*texture);
        *texture = nullptr;
    }
}
