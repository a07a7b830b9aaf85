#include "Runtime/Camera/CameraDepthTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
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
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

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

uint32_t DepthPassSortKey(int subShader, int staticBatchIndex, float depth, int materialInstanceID)
{
    uint32_t depthBits;
    std::memcpy(&depthBits, &depth, 4);
    const uint32_t batch = (uint32_t(staticBatchIndex) << 19) & 0x7FFFFFFu;
    return (uint32_t(subShader) << 27) | ((batch | (depthBits >> 13)) & 0x7FFFE00u) |
           (((uint32_t(materialInstanceID) >> 1) & 0x1Fu) << 4);
}

bool SameDepthBatch(const DepthBatchState& a, const DepthBatchState& b)
{
    if (a.material != b.material || a.shader != b.shader || a.subShader != b.subShader || a.pass != b.pass ||
        a.propertiesHash != b.propertiesHash)
        return false;
    const auto signClass = [](float fade) { return fade == 0.0f ? 0 : (fade > 0.0f ? 1 : -1); };
    if (signClass(a.lodFade) != signClass(b.lodFade))
        return false;
    if (a.lodFade < 0.0f)
        return std::fabs(a.lodFade - b.lodFade) <= 1e-6f;
    return std::floor(16.0f * a.lodFade) == std::floor(16.0f * b.lodFade);
}

namespace
{
int32_t PropertyName(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }

Kyvex::Material* SlotMaterial(const BaseRenderer& renderer, int slot)
{
    return InstanceIDToObjectOfClass<Kyvex::Material>(renderer.GetMaterial(slot));
}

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

// The depth-pass entry of one material slot of a node, drawn with
// `drawing`'s sub-shader `subShader`; `depth` is the node's view depth.
DepthPassObject MakeDepthPassObject(const VisibleNode& node, int slot, Kyvex::Material& material, Shader& drawing,
                                    int subShader, float depth)
{
    const BaseRenderer& renderer = *node.renderer;
    DepthPassObject object;
    object.sortKey = DepthPassSortKey(subShader, renderer.GetStaticBatchMeshID(), depth, material.GetInstanceID());
    object.subShader = subShader;
    object.material = &material;
    object.node = &node;
    object.shader = &drawing;
    object.materialIndex = slot;
    object.sortingKey = renderer.GetSortingKey();
    return object;
}

// The opaque objects whose shader (or the replacement) has a shadow-caster
// pass, drawn with it in batches.
void RenderDepthObjects(const CullResults& cullResults, GlobalShaderState& state)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    Shader* replacement = cullResults.replacementShader;
    const int tagID = cullResults.replacementTagID;
    dynamic_array<DepthPassObject> objects;
    objects.reserve(cullResults.visibleNodes.size() / 2);
    for (const VisibleNode& node : cullResults.visibleNodes)
    {
        BaseRenderer& renderer = *node.renderer;
        if (renderer.GetCastShadows() == kShadowsOnly)
            continue;
        const float depth = ViewDepth(view, node);
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            Kyvex::Material* material = SlotMaterial(renderer, slot);
            Shader* shader = material != nullptr ? material->GetShader() : nullptr;
            if (shader == nullptr || material->GetEffectiveRenderQueue() > kLastOpaqueQueue)
                continue;
            const int subShader = FindReplacementSubShader(*shader, replacement, tagID,
                                                           tagID >= 0 ? material->GetTagValue(tagID) : -1);
            if (subShader < 0)
                continue;
            Shader* drawing = replacement != nullptr ? replacement : shader;
            int passIndex = 0;
            if (drawing->GetShadowCasterPass(subShader, passIndex) == nullptr)
                continue;
            objects.push_back(MakeDepthPassObject(node, slot, *material, *drawing, subShader, depth));
        }
    }
    std::stable_sort(objects.begin(), objects.end(),
                     [](const DepthPassObject& a, const DepthPassObject& b) { return a.sortKey < b.sortKey; });

    BatchRenderer batches(device);
    device.SetViewMatrix(view);
    static const int shadowBias = BuiltinVectorIndex("kyvex_LightShadowBias");
    if (shadowBias >= 0)
    {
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
        Quillform::Pass* pass = object.shader->GetShadowCasterPass(object.subShader, passIndex);
        const ShaderPropertyBlock* properties = renderer.GetCustomProperties();
        const DepthBatchState current{object.node->lodFade, object.material, object.shader, object.subShader, 0,
                                      properties != nullptr ? properties->GetHash() : 0};
        if (first || !SameDepthBatch(previous, current))
        {
            batches.Flush();
            previous = current;
            first = false;
            SetupLODFade(device, state.keywords, object.node->lodFade);
            device.SetOddNegativeScale(OddNegative(*object.node));
            channels = object.material->SetPassWithShader(*pass, state, object.shader, passIndex);
        }
        if (channels != nullptr)
            batches.Add(renderer, object.node->transformInfo, renderer.GetSubsetIndex(object.materialIndex), *channels);
    }
    batches.Flush();
}

// One of the camera's depth targets drawn: `texture` cleared (colour to
// `clearColor`, depth and stencil), the camera's matrices set,
// `drawObjects` between the two camera events, then the texture bound as
// the global texture `name`.
template<class DrawObjects>
void RenderCameraDepthTarget(Camera& camera, GlobalShaderState& state, RenderTexture& texture,
                             const float (&clearColor)[4], int beforeEvent, int afterEvent, const char* name,
                             DrawObjects drawObjects)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(&texture, 0, -1, 0);
    device.Clear(7, clearColor, 1.0f, 0);
    camera.SetupRender(state, camera.GetMatrices(), 0);
    camera.ExecuteCommandBuffers(beforeEvent);
    drawObjects();
    device.SetOddNegativeScale(false);
    SetGlobalTexture(state, name, &texture);
    camera.ExecuteCommandBuffers(afterEvent);
}

// Every object, drawn one by one with the depth-normals shader's sub-shader
// that matches its "RenderType".
void RenderDepthNormalsObjects(const CullResults& cullResults, Shader& shader, GlobalShaderState& state)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    const int tagID = Quillform::GetShaderTagID("RenderType");
    dynamic_array<DepthPassObject> objects;
    objects.reserve(cullResults.visibleNodes.size() / 4);
    for (const VisibleNode& node : cullResults.visibleNodes)
    {
        BaseRenderer& renderer = *node.renderer;
        const float depth = ViewDepth(view, node);
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            Kyvex::Material* material = SlotMaterial(renderer, slot);
            if (material == nullptr)
                material = Kyvex::Material::GetDefaultMaterial();
            Shader* own = material != nullptr ? material->GetShader() : nullptr;
            if (own == nullptr)
                continue;
            const int subShader = FindReplacementSubShader(*own, &shader, tagID, material->GetTagValue(tagID));
            if (subShader < 0)
                continue;
            DepthPassObject object = MakeDepthPassObject(node, slot, *material, shader, subShader, depth);
            object.canvasDepth = uint16_t(renderer.GetCanvasDepth());
            objects.push_back(object);
        }
    }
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
            const VertexChannelBindings* channels =
                object.material->SetPassWithShader(*subShader.passes[size_t(pass)], state, &shader, pass);
            if (channels == nullptr)
                continue;
            SetWorldMatrixAndType(device, object.node->transformInfo.worldMatrix, object.node->transformInfo.transformType);
            object.node->renderer->Render(device, object.node->renderer->GetSubsetIndex(object.materialIndex), *channels);
        }
    }
}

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

Shader* Camera::GetDepthNormalsShader()
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

void Camera::RenderDepthTextures(CullResults& cullResults, GlobalShaderState& state)
{
    static const int softParticles = GetOrCreateShaderKeyword("SOFTPARTICLES_ON");
    state.keywords.Disable(softParticles);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool soft = !m_Orthographic && quality != nullptr && quality->GetCurrent().softParticles;
    const int path = CalculateRenderingPath();
    DepthTextureModeInputs inputs;
    inputs.mode = m_DepthTextureMode;
    inputs.deferred = path == 2 || path == 3;
    const GpuCaps& caps = GetGpuCaps();
    inputs.deferredMakesDepth = caps.hasNativeDepthTexture;
    if (soft && inputs.deferred)
        state.keywords.Enable(softParticles);
    inputs.collectsScreenSpaceShadows = !inputs.deferred && CanCollectScreenSpaceShadows(cullResults);
    const uint32_t mode = CalculateDepthPassModes(inputs);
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
    const float white[4] = {1, 1, 1, 1};
    RenderCameraDepthTarget(*this, state, *texture, white, kCameraEventBeforeDepthTexture,
                            kCameraEventAfterDepthTexture, "_CameraDepthTexture",
                            [&] { RenderDepthObjects(cullResults, state); });
}

void Camera::RenderDepthNormalsTexture(CullResults& cullResults, GlobalShaderState& state)
{
    Shader* shader = GetDepthNormalsShader();
    if (shader == nullptr)
        return;
    RenderTexture* texture = TakeDepthTarget(m_DepthNormalsTexture, 1, kRTFormatARGB32, "Camera DepthNormalsTexture");
    if (texture == nullptr)
        return;
    const float encodedFar[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    RenderCameraDepthTarget(*this, state, *texture, encodedFar, kCameraEventBeforeDepthNormalsTexture,
                            kCameraEventAfterDepthNormalsTexture, "_CameraDepthNormalsTexture",
                            [&] { RenderDepthNormalsObjects(cullResults, *shader, state); });
}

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
