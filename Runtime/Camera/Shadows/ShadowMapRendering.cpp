/*
 * Turns a light's prepared header into a depth texture and then into the state that receiving
 * shaders read. RenderShadowMap gets a temporary texture, waits for the job that filled the
 * header, and hands over to the point, directional or spot routine. Each routine binds and clears
 * the target, runs the light's "before" command buffers, loads one view's matrices and bias
 * vectors, and calls DrawShadowCasters for that view. The order matters because the caster passes
 * take their bias and light values from the device's built-in parameters, which must be loaded
 * before the draws. For directional lights, CollectScreenSpaceShadows can then resolve the map
 * into a screen mask, and SetCascadeShaderState loads the cascade lookup values.
 */
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
constexpr int kShadowMapDepth16 = 1;
constexpr int kShadowFilterPoint = 0, kShadowFilterBilinear = 1;
constexpr int kShadowTargetDiscard = 12; // earlier colour and depth contents are not kept
constexpr int kShadowSingleCascadeKeyword = 12;
constexpr uint32_t kShadowClearAll = 7;  // colour, depth, stencil

// One draw of one caster's pass.
struct ShadowCasterDraw
{
    // From ShadowCasterSortKey; its upper 32 bits also decide whether a draw may continue the
    // previous batch.
    uint64_t key = 0;
    // Index into the header's casters.
    uint64_t caster = 0;
    // Index into the header's passes, within the caster's firstPass to endPass range.
    uint64_t pass = 0;
};

// Projects the box centre with the camera's shadow matrix. The result only orders draws, so
// clamping centres outside the range to 0 or 1 costs nothing but sort precision.
float ShadowCasterDepth(const CameraShadowCullInfo& cullInfo, const Vector3f& centre)
{
    // The matrix is stored by columns, so elements 2, 6, 10, 14 form the z row and 3, 7, 11, 15
    // the w row.
    const float* m = cullInfo.shadowViewProj.m_Data;
    const float z = m[2] * centre.x + m[6] * centre.y + m[10] * centre.z + m[14];
    const float w = m[3] * centre.x + m[7] * centre.y + m[11] * centre.z + m[15];
    // A centre with w of 0 has no defined depth and sorts as nearest instead of dividing by zero.
    return w != 0.0f ? std::clamp(z / w, 0.0f, 1.0f) : 0.0f;
}

// Tells whether two draws can share one LOD fade set-up. Negative, zero and positive fades never
// mix, so a tiny positive fade does not join an unfaded draw even though both would quantize to 0.
bool SameShadowFade(float a, float b)
{
    const int classA = a < 0.0f ? -1 : (a > 0.0f ? 1 : 0), classB = b < 0.0f ? -1 : (b > 0.0f ? 1 : 0);
    if (classA != classB)
        return false;
    if (classA < 0)
        return std::fabs(a - b) <= 1e-6f;
    // Positive fades are compared in sixteenths: 0.50 and 0.55 both give 8 and match, while 0.57
    // gives 9 and needs its own set-up. Two zero fades also end here and match.
    return int(a * 16.0f) == int(b * 16.0f);
}

// Draws continue a batch on equal caster hashes without setting their own
// pass, so a material changed since its hashes were computed (a keyword or
// caster property set this frame, a sheet not yet built) must not sort with
// its stale hash.
void RefreshShadowCasterHash(Kyvex::Material& material)
{
    material.GetPropertySheet();
    if (material.AreStateHashesDirty())
        material.UpdateStateHashes();
}

// DrawShadowCasters sets up the passes of these renderers with a normal bias of 0.
bool IsLegacyEffectRenderer(const BaseRenderer& renderer)
{
    const uint8_t type = renderer.GetRendererType();
    return type >= 5 && type <= 8; // legacy particles, trails, lines, particle systems
}

// Colour and depth both start at 1, so a texel that no caster covers reads the same value whether
// the map's format stores depth or colour.
void ClearShadowTarget(GfxDevice& device)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.Clear(kShadowClearAll, white, 1.0f, 0);
}

// Runs the light's command buffers of one light event.
void RunLightEvent(const Light* light, int event, GlobalShaderState& passContext)
{
    const CommandBufferEventLists* lists = light != nullptr ? light->GetCommandBuffers() : nullptr;
    if (lists != nullptr)
        ExecuteCommandBuffers(*lists, event, passContext);
}

// May return null; RunLightEvent then does nothing.
const Light* ShadowedLight(const ShadowMapJobHeader& header)
{
    return header.visibleLight != nullptr ? header.visibleLight->light : nullptr;
}

// Hands the view's near and far distances to the caster shaders in y and z. Without a property
// sheet in the pass context the call has no effect.
void SetShadowProjectionParams(GlobalShaderState& passContext, float nearPlane, float farPlane)
{
    static const FastPropertyName name("_ShadowProjectionParams");
    const float value[4] = {0.0f, nearPlane, farPlane, 0.0f};
    if (passContext.properties != nullptr)
        passContext.properties->SetVector(name.index, value);
}

// Draws the six faces one after another, reusing view 0 for each. The casters' cascade masks are
// overwritten per face, so a face must be drawn before the next one is culled, and after the call
// the masks describe the last face only.
void RenderPointShadowMap(ShadowMapJobHeader& header, RenderTexture& texture, GlobalShaderState& passContext)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    static const int positionRange = BuiltinVectorIndexOf("_LightPositionRange");
    static const int lightPosition = BuiltinVectorIndexOf("_WorldSpaceLightPos0");
    const Vector3f& p = header.lightPosition;
    // The reciprocal of the range in w lets a shader scale a distance to 0..1 with one
    // multiplication; for a range of 10 it is 0.1.
    SetBuiltinVectorValue(values, positionRange, p.x, p.y, p.z, 1.0f / header.range);
    SetBuiltinVectorValue(values, lightPosition, p.x, p.y, p.z, 1.0f);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&texture, 0, face, kShadowTargetDiscard);
        ClearShadowTarget(device);
        if (face == 0)
            RunLightEvent(ShadowedLight(header), kLightEventBeforeShadowMap, passContext);
        // Set after the light event, so that matrices changed by a command buffer do not carry
        // over into the caster draws.
        device.SetProjectionMatrix(header.cubeProjections[face]);
        device.SetViewMatrix(header.cubeViews[face]);
        // Only the casters not wholly outside the face's side planes.
        Plane planes[6];
        // Only the first four planes are tested below, so a caster in front of the near plane or
        // beyond the far plane still gets drawn into the face.
        ExtractProjectionPlanes(header.cubeProjections[face] * header.cubeViews[face], planes);
        for (ShadowCasterEntry& caster : header.casters)
            caster.cascadeMask = IntersectAABBPlaneBounds(caster.bounds, planes, 4) ? 1 : 0;
        // The near value is capped at 0.01 and shrinks with small lights: a range of 10 gives 0.01
        // and 10.1, a range of 0.5 gives 0.005 and 0.505.
        SetShadowProjectionParams(passContext, std::min(0.01f * header.range, 0.01f), 1.01f * header.range);
        DrawShadowCasters(0, header.cullInfo, passContext, header);
    }
}

// Widens the normal bias under the same soft-shadow conditions that make ChooseCollectSubShader
// look for its larger filter, plus screen-space support, because a wider filter reaches further
// across a sloped surface. A bias of 0.4 becomes 1.0. Keep the two sets of conditions in step.
float DirectionalNormalBias(const ShadowMapJobHeader& header, bool screenSpaceCapable)
{
    const bool widened = header.shadowType == 2 && GetGpuCaps().shaderLevel >= 30 && screenSpaceCapable &&
                         SoftShadowsAvailable();
    return widened ? 2.5f * header.normalBias : header.normalBias;
}

// Draws all cascades into one texture as a grid of tiles. The target is bound and cleared once for
// the whole grid: binding it again with the discard flag between cascades could lose the tiles
// already drawn.
void RenderDirectionalShadowMap(ShadowMapJobHeader& header, RenderTexture& texture, GlobalShaderState& passContext)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    static const int lightPosition = BuiltinVectorIndexOf("_WorldSpaceLightPos0");
    static const int lightShadowBias = BuiltinVectorIndexOf("kyvex_LightShadowBias");
    const Vector3f& f = header.lightForward;
    // A w of 0 marks the vector as a direction; the point and spot routines pass a position with w
    // of 1.
    SetBuiltinVectorValue(values, lightPosition, f.x, f.y, f.z, 0.0f);
    RenderTexture::SetActive(&texture, 0, -1, kShadowTargetDiscard);
    ClearShadowTarget(device);
    RunLightEvent(ShadowedLight(header), kLightEventBeforeShadowMap, passContext);
    const ShadowMapService* service = GetShadowMapService();
    const float normalBias = DirectionalNormalBias(header, service != nullptr && service->SupportsScreenSpaceShadows());
    for (int row = 0; row < header.cascadeRows; ++row)
        for (int column = 0; column < header.cascadeColumns; ++column)
        {
            // Tiles are numbered row by row: with two columns, row 1 and column 1 is cascade 3.
            const int c = row * header.cascadeColumns + column;
            const ShadowCascadeData& cascade = header.cascades[c];
            // The grid can have more tiles than there are finished cascades. A skipped tile keeps
            // its clear value and so holds no casters.
            if (c >= header.cascadesDone || !cascade.valid)
                continue;
            device.SetProjectionMatrix(cascade.projection);
            device.SetViewMatrix(cascade.view);
            // The bias is in the depth units the device draws with (its
            // clip-depth convention may differ from the matrix as set).
            const float p22 = device.GetDeviceProjectionMatrix().Get(2, 2);
            // The normal bias is given in texels and scaled here by the larger texel side, so each
            // cascade gets an offset that fits its own resolution. With a bias of 0.4 and texels
            // of 0.05 by 0.04 the offset is 0.02.
            SetBuiltinVectorValue(values, lightShadowBias, -header.bias * p22, 1.0f,
                                  normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY), 0.0f);
            SetShadowProjectionParams(passContext, cascade.orthoNear, cascade.orthoFar);
            const int x = column * header.tileWidth, y = row * header.tileHeight;
            // A single cascade keeps a one-texel border at the clear value.
            const int border = header.cascadeCount == 1 ? 1 : 0;
            // A single 1024 by 1024 tile is drawn at (1, 1) with a size of 1022 by 1022. Samples
            // clamped at the map's edge then read the cleared border instead of stretching an edge
            // caster outwards.
            device.SetViewport(
                RectInt{x + border, y + border, header.tileWidth - 2 * border, header.tileHeight - 2 * border});
            DrawShadowCasters(c, header.cullInfo, passContext, header);
        }
}

void RenderSpotShadowMap(ShadowMapJobHeader& header, RenderTexture& texture, GlobalShaderState& passContext)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    static const int lightPosition = BuiltinVectorIndexOf("_WorldSpaceLightPos0");
    static const int lightShadowBias = BuiltinVectorIndexOf("kyvex_LightShadowBias");
    const Vector3f& p = header.lightPosition;
    SetBuiltinVectorValue(values, lightPosition, p.x, p.y, p.z, 1.0f);
    RenderTexture::SetActive(&texture, 0, -1, kShadowTargetDiscard);
    ClearShadowTarget(device);
    RunLightEvent(ShadowedLight(header), kLightEventBeforeShadowMap, passContext);
    device.SetProjectionMatrix(header.spotProjection);
    device.SetViewMatrix(header.spotView);
    // Where clip depth runs from -1 to 1 the range is twice as long as 0 to 1, so the same offset
    // needs twice the value: 0.05 becomes 0.1.
    const float bias = GetGpuCaps().usesMinusOneToOneDepth ? header.bias * 2.0f : header.bias;
    // The zero in z means that spot casters are drawn without a normal bias.
    SetBuiltinVectorValue(values, lightShadowBias, bias, 0.0f, 0.0f, 0.0f);
    SetShadowProjectionParams(passContext, 0.04f * header.range, header.range);
    DrawShadowCasters(0, header.cullInfo, passContext, header);
}
} // namespace

namespace
{
constexpr unsigned kHideAndDontSave = 61;
constexpr uint32_t kShadowClearColor = 1;

// The material is created on first use and kept for later calls. While the shader cannot be found
// nothing is cached, so each call looks again, and callers must handle null.
Kyvex::Material* GetCollectShadowsMaterial()
{
    static Kyvex::Material* material = nullptr;
    if (material == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-PrePassCollectShadows") : nullptr;
        if (shader != nullptr)
            material = Kyvex::Material::CreateMaterial(*shader, kHideAndDontSave);
    }
    return material;
}

} // namespace

int ChooseCollectSubShader(const Shader& shader, int shadowType)
{
    if (shadowType != 2 || !SoftShadowsAvailable() || GetGpuCaps().shaderLevel <= 29)
        return 0;
    static const int filter = Quillform::GetShaderTagID("ShadowmapFilter");
    static const int pcf = Quillform::GetShaderTagID("PCF_5x5");
    // A negative result, when no sub-shader carries the tag, falls back to sub-shader 0.
    return std::max(shader.GetSubShaderWithTagValue(filter, pcf), 0);
}

namespace
{
// The quad's corner rays: the far-plane point at each viewport corner, in
// view space with z pointing away from the camera.
Vector3f CollectCornerRay(Camera& camera, float u, float v)
{
    Matrix4x4f clipToWorld;
    Matrix4x4f::InvertFull(camera.GetWorldToClipMatrix(), clipToWorld);
    const float* m = clipToWorld.m_Data;
    // Viewport coordinates 0..1 become clip coordinates -1..1, so the corner (1, 0) becomes (1,
    // -1).
    const float x = 2.0f * u - 1.0f, y = 2.0f * v - 1.0f;
    // Multiplies the inverse matrix by (x, y, 1, 1). With z and w both 1, the third and fourth
    // columns are simply added; the division by w below then gives the world position.
    const float w = m[3] * x + m[7] * y + m[11] + m[15];
    const Vector3f world = Vector3f(m[0] * x + m[4] * y + m[8] + m[12], m[1] * x + m[5] * y + m[9] + m[13],
                                    m[2] * x + m[6] * y + m[10] + m[14]) /
                           (w != 0.0f ? w : 1.0f);
    Vector3f view = camera.GetWorldToCameraMatrix().MultiplyPoint3(world);
    // View space looks down negative z, so the sign change makes z a positive distance ahead of
    // the camera.
    view.z = -view.z;
    return view;
}
} // namespace

// Draws one full-screen quad that samples the map and writes the mask. When it returns null the
// map has not been released here and stays with the caller; when it returns a mask for a camera
// without stereo, the map is already back in the pool and must not be used again.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const Light& light, RenderTexture* shadowMap, int shadowType,
                                         GlobalShaderState& passContext)
{
    Kyvex::Material* material = GetCollectShadowsMaterial();
    TempRenderTexturePool* pool = GetRenderTexturePool();
    if (material == nullptr || pool == nullptr)
        return nullptr;
    SetShadowKeywords(passContext.keywords, kLightDirectional, shadowType, false, false);
    RenderTexture* mask = pool->GetTempBuffer(-1, -1, 0, 0, 0, kTempBufferReadWriteLinear, 1);
    if (mask == nullptr)
        return nullptr;
    mask->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(mask, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    const float clearColor[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    device.Clear(kShadowClearColor, clearColor, 1.0f, 0);
    Matrix4x4f ortho;
    // With this projection and an identity view, the quad's corners are plain viewport coordinates
    // from 0 to 1, and its depth of 0.1 lies well inside the range.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    static const FastPropertyName shadowMapTexture("_ShadowMapTexture");
    material->SetTexture(shadowMapTexture.index, shadowMap);
    RunLightEvent(&light, kLightEventBeforeScreenspaceMask, passContext);
    Shader* shader = material->GetShader();
    // The pass is set after the light event so that command buffers cannot replace its state
    // before the quad is drawn. If it cannot be set, the quad is skipped and the mask keeps its
    // clear colour.
    if (const VertexChannelBindings* channels =
            material->SetPass(0, passContext, shader != nullptr ? ChooseCollectSubShader(*shader, shadowType) : 0))
    {
        device.ImmediateBegin(kPrimitiveQuads, channels);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
            // The ray travels in the normal channel, so the rasterizer interpolates it and every
            // pixel receives its own far-plane point.
            const Vector3f ray = CollectCornerRay(camera, corner[0], corner[1]);
            device.ImmediateNormal(ray.x, ray.y, ray.z);
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    if (!camera.IsStereoEnabled())
        pool->ReleaseTempBuffer(shadowMap);
    // Replaces the keywords used for the collect pass before the "after" event runs and the caller
    // goes on.
    SetShadowKeywords(passContext.keywords, kLightDirectional, shadowType, true, true);
    RunLightEvent(&light, kLightEventAfterScreenspaceMask, passContext);
    return mask;
}

// State sits above mesh and mesh above depth, so sorting groups draws that can share a pass first.
// For a one-sided draw with hash 1, mesh 2 and depth 0.5 the depth bits are 8191 and the key is
// 0x100021FFF. Changing the layout also means changing the batch test in DrawShadowCasters, which
// shifts the key right by 32.
uint64_t ShadowCasterSortKey(bool twoSided, uint32_t stateHash, uint32_t meshID, float depth)
{
    const uint64_t depthBits = uint64_t(std::clamp(depth, 0.0f, 1.0f) * 16383.0f) & 0x3FFFu;
    return (twoSided ? 1ull << 63 : 0ull) | (uint64_t(stateHash & 0x7FFFFFFFu) << 32) |
           (uint64_t(meshID & 0xFFFFu) << 16) | depthBits;
}

// Works in two steps: collect and sort one draw per caster pass, then walk the sorted list,
// setting a pass only when state changes and queueing the rest into the running batch. The
// projection, viewport, target and bias vectors must already be set by the caller.
void DrawShadowCasters(int cascadeIndex, const CameraShadowCullInfo& cullInfo, GlobalShaderState& passContext,
                       const ShadowMapJobHeader& header)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix(), savedWorld = device.GetWorldMatrix();
    std::vector<ShadowCasterDraw> draws;
    for (size_t i = 0; i < header.casters.size(); ++i)
    {
        const ShadowCasterEntry& caster = header.casters[i];
        if ((caster.cascadeMask & (1 << cascadeIndex)) == 0)
            continue;
        const BaseRenderer& renderer = *header.casterSources[size_t(caster.sourceIndex)].renderer;
        const bool twoSided = renderer.GetCastShadows() == 2;
        const uint32_t mesh = uint32_t(renderer.GetStaticBatchMeshID());
        const float depth = ShadowCasterDepth(cullInfo, caster.bounds.m_Center);
        for (uint64_t p = caster.firstPass; p < caster.endPass; ++p)
        {
            Kyvex::Material& material = *header.passes[p].material;
            // The hash must be brought up to date before it goes into the key on the next line.
            RefreshShadowCasterHash(material);
            draws.push_back({ShadowCasterSortKey(twoSided, material.GetShadowCasterHash(), mesh, depth), i, p});
        }
    }
    device.GetFrameStats().AddShadowCasters(uint32_t(draws.size()));
    // Draws with equal keys may come out in any order, as the sort is not stable.
    std::sort(draws.begin(), draws.end(),
              [](const ShadowCasterDraw& a, const ShadowCasterDraw& b) { return a.key < b.key; });
    if (!draws.empty())
    {
        static const int lightShadowBias = BuiltinVectorIndexOf("kyvex_LightShadowBias");
        device.SetUserDepthBias(1.0f, 1.0f);
        device.SetLODFade(0.0f);
        BatchRenderer batches(device);
        int cullMode = -1;
        const ShadowCasterDraw* previous = nullptr;
        uint32_t previousProperties = 0;
        float previousFade = 0.0f;
        const VertexChannelBindings* channels = nullptr;
        for (const ShadowCasterDraw& draw : draws)
        {
            const ShadowCasterEntry& caster = header.casters[draw.caster];
            const ShadowCasterPass& pass = header.passes[draw.pass];
            BaseRenderer& renderer = *header.casterSources[size_t(caster.sourceIndex)].renderer;
            // The returned box is not used. The call is there to bring the renderer's transform
            // info up to date before it is handed to the batch below.
            if (renderer.IsTransformInfoDirty())
            {
                AABB refreshed;
                renderer.GetWorldAABB(refreshed);
            }
            const ShaderPropertyBlock* block = renderer.GetCustomProperties();
            const uint32_t properties = block != nullptr ? block->GetHash() : 0;
            // A draw joins the batch only if two-sidedness, material hash, custom property hash
            // and fade all match the draw before it. The mesh is left out because it lies in the
            // key's lower half. Requiring channels makes a draw that follows a failed pass set-up
            // try its own set-up rather than inherit the failure.
            const bool continues = previous != nullptr && channels != nullptr &&
                                   (draw.key >> 32) == (previous->key >> 32) && properties == previousProperties &&
                                   SameShadowFade(caster.lodFade, previousFade);
            if (continues)
            {
                // The pass state is still reused here, but the queued draws are sent first so that
                // this one is not merged with them.
                if (pass.shader->IsBatchingDisabled(caster.lodFade))
                    batches.Flush();
            }
            else
            {
                // Queued draws must go out before the fade, cull mode or pass changes, otherwise
                // they would be drawn with the next draw's state.
                batches.Flush();
                SetupLODFade(device, passContext.keywords, caster.lodFade);
                // A value of 0 turns culling off for two-sided casters and -1 leaves the pass's
                // own mode. Since two-sidedness is the key's top bit, one-sided draws all come
                // first and the mode changes at most once in this loop.
                const int wanted = renderer.GetCastShadows() == 2 ? 0 : -1;
                if (wanted != cullMode)
                {
                    device.SetForceCullMode(wanted);
                    cullMode = wanted;
                }
                BuiltinVector& bias = device.GetBuiltinParamValues().Vector(lightShadowBias);
                // Saved and put back around the pass set-up, because this vector belongs to the
                // whole view and later casters still need its normal bias.
                const float normalBias = bias.z;
                if (IsLegacyEffectRenderer(renderer))
                    bias.z = 0.0f;
                int passIndex = 0;
                Quillform::Pass* casterPass = pass.shader->GetShadowCasterPass(int(pass.subShaderIndex), passIndex);
                channels = casterPass != nullptr
                               ? pass.material->SetPassWithShader(*casterPass, passContext, pass.shader, passIndex)
                               : nullptr;
                bias.z = normalBias;
            }
            previous = &draw;
            previousProperties = properties;
            previousFade = caster.lodFade;
            // Without channels the pass could not be set, so the draw is dropped.
            if (channels != nullptr)
                batches.Add(renderer, renderer.GetTransformInfo(), int(pass.subsetIndex), *channels);
        }
        // The last batch is still queued at this point and must be sent before the depth bias and
        // cull mode are reset.
        batches.Flush();
        device.SetUserDepthBias(0.0f, 0.0f);
        if (cullMode != -1)
            device.SetForceCullMode(-1);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// The early returns leave before the fence is waited on, so a null result does not mean that the
// job has finished.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, GlobalShaderState& passContext)
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(header.width, header.height, kShadowMapDepth16, header.format,
                                              header.isCube ? kTempBufferCube : 0, kTempBufferReadWriteLinear, 1)
                        : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Shadowmap");
    const ShadowMapService* service = GetShadowMapService();
    // Bilinear filtering is used only for the depth-comparison format, where the hardware blends
    // comparison results; blending the raw distances of other formats would give a depth that
    // belongs to no caster.
    const bool compared = header.format == kShadowMapFormatShadowMap &&
                          (header.shadowType == 2 || (service != nullptr && service->SupportsScreenSpaceShadows()));
    texture->SetFilterMode(compared ? kShadowFilterBilinear : kShadowFilterPoint);
    texture->ApplySettings();
    // A pooled texture may already have its device surface, so it is created only when needed.
    if (!texture->IsCreated() && !texture->Create())
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }
    header.shadowMap = texture;
    // Casters, matrices and cascades are valid only after this wait. The size, format, cube flag
    // and shadow type are read above it, so the job must not write those.
    if (header.jobFence.HasGroup())
        SyncJobFence(header.jobFence);

    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    const bool backface = device.GetUserBackfaceMode();
    // Otherwise a camera drawn in wireframe would get shadows made of lines only.
    device.SetWireframe(false);
    device.SetUserBackfaceMode(header.lightType == kLightPoint);
    if (header.lightType == kLightPoint)
        RenderPointShadowMap(header, *texture, passContext);
    else if (header.lightType == kLightDirectional)
        RenderDirectionalShadowMap(header, *texture, passContext);
    else
        RenderSpotShadowMap(header, *texture, passContext);
    device.SetUserBackfaceMode(backface);
    // This event runs with the caller's back-face mode restored but with wireframe still off.
    RunLightEvent(ShadowedLight(header), kLightEventAfterShadowMap, passContext);
    device.SetWireframe(wireframe);
    return texture;
}

// Loads the values for four cascades whatever the count, so callers must fill all entries. The
// first matrix is not loaded here; it only serves as the reference for the scales.
void SetCascadeShaderState(GfxDevice& device, const Matrix4x4f (&worldToShadow)[4], int cascadeCount,
                           const float (&splitDistances)[5], const Vector4f (&splitSpheres)[4],
                           ShaderKeywordSet& keywords)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    static const int world2Shadow[3] = {BuiltinMatrixIndexOf("_World2Shadow1"), BuiltinMatrixIndexOf("_World2Shadow2"),
                                        BuiltinMatrixIndexOf("_World2Shadow3")};
    static const int splitsNear = BuiltinVectorIndexOf("_LightSplitsNear");
    static const int splitsFar = BuiltinVectorIndexOf("_LightSplitsFar");
    static const int spheres[4] = {
        BuiltinVectorIndexOf("kyvex_ShadowSplitSpheres0"), BuiltinVectorIndexOf("kyvex_ShadowSplitSpheres1"),
        BuiltinVectorIndexOf("kyvex_ShadowSplitSpheres2"), BuiltinVectorIndexOf("kyvex_ShadowSplitSpheres3")};
    static const int sqRadii = BuiltinVectorIndexOf("kyvex_ShadowSplitSqRadii");
    static const int scales = BuiltinVectorIndexOf("kyvex_ShadowCascadeScales");
    // Parameter 0 takes matrix 1 and so on. A negative index means that the name is not a built-in
    // matrix, and it is skipped.
    for (int i = 0; i < 3; ++i)
        if (world2Shadow[i] >= 0)
            values.Matrix(world2Shadow[i]) = worldToShadow[i + 1];
    const float* d = splitDistances;
    // Five distances bound four cascades, each far value being the next near value: 0, 10, 20, 40,
    // 80 gives near (0, 10, 20, 40) and far (10, 20, 40, 80).
    SetBuiltinVectorValue(values, splitsNear, d[0], d[1], d[2], d[3]);
    SetBuiltinVectorValue(values, splitsFar, d[1], d[2], d[3], d[4]);
    for (int i = 0; i < 4; ++i)
        SetBuiltinVectorValue(values, spheres[i], splitSpheres[i].x, splitSpheres[i].y, splitSpheres[i].z,
                              splitSpheres[i].w);
    // The w components are copied unchanged, so the caller must pass radii that are already
    // squared.
    SetBuiltinVectorValue(values, sqRadii, splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w);
    float lengths[4];
    for (int i = 0; i < 4; ++i)
    {
        const Matrix4x4f& m = worldToShadow[i];
        // Measures how far one world unit along x moves in shadow space. The small addition keeps
        // the divisions below finite for a matrix whose first column is zero.
        lengths[i] = Magnitude(Vector3f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0))) + 1e-6f;
    }
    // Scales are relative to the first cascade: lengths of 0.1 and 0.05 give the second cascade a
    // scale of 2.
    SetBuiltinVectorValue(values, scales, 1.0f, lengths[0] / lengths[1], lengths[0] / lengths[2],
                          lengths[0] / lengths[3]);
    // Both cases write the keyword, so the state of an earlier light does not linger.
    if (cascadeCount < 2)
        keywords.Enable(kShadowSingleCascadeKeyword);
    else
        keywords.Disable(kShadowSingleCascadeKeyword);
}

bool SoftShadowsAvailable()
{
    if (GetGpuCaps().isES2)
        return false;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The index is checked before GetCurrent is called, because the current level is read only
    // when it exists.
    if (quality == nullptr || quality->GetCurrentIndex() < 0 || quality->GetCurrentIndex() >= quality->GetLevelCount())
        return false;
    return quality->GetCurrent().shadows > 1 && quality->GetShadowDistance() > 0.0f;
}
