/*
 * Lights a deferred frame one light at a time. PrepareActiveLights pairs the culled lights with a
 * cached shadow map or a shadow job, RenderDeferredLights draws the list and then the main light,
 * and ReleaseActiveLights gives the jobs back. For one light the shadow map comes first, then the
 * lighting target is bound, then the volume is marked in the stencil where possible, and last the
 * light is drawn as a mesh or a screen quad. The context carries the targets and the saved
 * matrices from light to light.
 */
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/Culling/CullResults.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightSetup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
constexpr float kQuadDepthScale = 1.001f;   // screen quads just beyond the near plane
constexpr float kLargeSphereHeight = 0.25f; // of the viewport: the finer sphere above
constexpr int kLightBufferSlot = 8;

// While set, these meshes replace the built-in ones; the pointer is kept, so the caller's object
// must outlive its use.
const LightVolumeMeshes* gTestMeshes = nullptr;

int32_t Property(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }

struct LightProperties
{
    int32_t pos = Property("_LightPos"), dir = Property("_LightDir"), color = Property("_LightColor");
    int32_t texture0 = Property("_LightTexture0"), textureB0 = Property("_LightTextureB0");
    int32_t asQuad = Property("_LightAsQuad"), shadowMap = Property("_ShadowMapTexture");
    int32_t srcBlend = Property("_SrcBlend"), dstBlend = Property("_DstBlend");
};
const LightProperties& Properties()
{
    // Built on the first call, so the property names are not registered during static
    // initialization.
    static const LightProperties properties;
    return properties;
}

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    const int index = BuiltinVectorIndexOf(name);
    // A name that is not a built-in vector is skipped without a message.
    if (index >= 0)
        device.GetBuiltinParamValues().Vector(index) = {value.x, value.y, value.z, value.w};
}

void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value)
{
    const int index = BuiltinMatrixIndexOf(name);
    if (index >= 0)
        device.GetBuiltinParamValues().Matrix(index) = value;
}

void SetGlobalFloat(GlobalShaderState& global, int32_t name, float value)
{
    if (global.properties != nullptr)
        global.properties->SetFloat(name, value);
}

// Returns null for a missing mesh after logging it once; VolumeMeshOf passes the null on and the
// light falls back to a screen quad.
Mesh* ResolveMesh(const char* name)
{
    Object* object = GetBuiltinResourceManager().GetResource(Mesh::kClassID, name);
    if (object == nullptr)
    {
        const std::string text = std::string("Light volume mesh \"") + name +
                                 "\" is missing: lights that need it are drawn as screen quads";
        LogMessageOnce(text.c_str(), kLogModeError, 0);
    }
    return static_cast<Mesh*>(object);
}

Matrix4x4f Inverse(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(matrix, inverse);
    return inverse;
}

// The cookie matrix of the light as the deferred light shaders read it.
Matrix4x4f DeferredLightMatrix(const Light& light)
{
    // The products below apply from right to left: first into light space, then the projection or
    // scale, and the shift by 0.5 last.
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    Matrix4x4f translate, scale;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (light.GetType())
    {
    case kLightDirectional:
    {
        // A cookie size of 0 counts as 1, which avoids a division by zero. With size 10 the scale
        // is 0.1, so light-space x from -5 to 5 lands on 0 to 1 after the shift.
        const float size = light.GetCookieSize() != 0.0f ? 1.0f / light.GetCookieSize() : 1.0f;
        scale.SetScale(Vector3f(size, size, 0.0f));
        return translate * scale * worldToLight;
    }
    case kLightSpot:
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0f, light.GetRange());
        // After the divide by w, a projected coordinate c becomes 0.5 - 0.5c, so -1 to 1 turns
        // into 1 to 0: the range a texture lookup needs, mirrored in x and y.
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        return translate * scale * projection * worldToLight;
    }
    default: return worldToLight;
    }
}

// Split mode: 0 every pixel, 1 only unlightmapped pixels, 2 both groups in two passes.
int SplitMode(const Light& light)
{
    if (light.GetType() == kLightArea)
        return 2;
    if (light.IsActuallyLightmapped())
        return light.GetLightmapping() == 1 ? 1 : 2;
    return 0;
}

// The light's shadow map for this draw, from the cache or rendered now.
struct LightShadows
{
    CachedShadowMap map;
    bool hasTexture = false;
    // True only for a map that was rendered for this light and not put into the camera's cache;
    // RenderDeferredLight then returns it to the pool.
    bool releaseAfter = false;
};

// Leaves `out` without a texture when shadows are off, when there is neither a job nor a cached
// map, or when rendering fails; the caller then switches the shadow keywords off. Needs
// context.savedView and context.savedProjection, which RenderDeferredLights fills in before its
// first light.
void SetupLightShadows(DeferredLightingContext& context, const ActiveLight& active, LightShadows& out)
{
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& global = GetGlobalShaderState();
    const CulledLight& culled = *active.light;
    const Light& light = *culled.light;
    ShadowMapService* service = GetShadowMapService();
    if (context.qualityShadows == 0 || service == nullptr || (active.job == nullptr && active.cached == nullptr))
        return;
    // Quality 1 caps the shadow type at 1, so a light of type 2 is drawn with type 1; higher
    // levels keep the light's own type.
    const int shadowType = context.qualityShadows == 1 ? std::min(light.GetShadowType(), 1) : light.GetShadowType();
    SetShadowKeywords(global.keywords, culled.lightType, shadowType, false, true);
    device.SetViewMatrix(context.savedView);
    SetStencilDisabled(device);
    if (active.cached != nullptr)
        out.map = *active.cached;
    else if (!service->RenderShadowMap(*active.job, out.map))
        out.map.texture = nullptr;
    if (out.map.texture == nullptr)
    {
        // The keywords were already set for a shadowed light above, so a failed map has to undo
        // them.
        SetShadowsOffKeywords(global.keywords);
        return;
    }
    out.hasTexture = true;
    if (culled.lightType == kLightPoint)
    {
        const Vector3f& p = light.GetWorldPosition();
        SetBuiltinVector(device, "_LightPositionRange", Vector4f(p.x, p.y, p.z, 1.0f / light.GetRange()));
    }
    // Holds 1 - strength, so strength 0.8 gives 0.2. RenderDeferredLight writes this vector again
    // for each pass, with the fade values added.
    SetBuiltinVector(device, "_LightShadowData", Vector4f(1.0f - light.GetShadows().strength, 0, 0, 0));
    if (culled.lightType != kLightPoint)
        SetBuiltinMatrix(device, "_World2Shadow", out.map.worldToShadow[0]);
    if (culled.lightType == kLightDirectional)
    {
        service->SetCascadeShaderState(out.map);
        // A newly rendered map is replaced by the screen-space mask when there is one. This
        // happens before the cache insert below, so an entry stored with a mask is not collected a
        // second time when it is found again.
        if (active.cached == nullptr)
            if (RenderTexture* mask = service->CollectScreenSpaceShadows(culled, out.map))
                out.map.texture = mask;
    }
    if (active.cached == nullptr)
    {
        // Maps stay in the cache for objects drawn after the deferred lights. A directional
        // light's map is kept only if screen-space shadows are supported; otherwise it is released
        // after this light.
        const bool keep = context.leftoversReceiveShadows &&
                          (culled.lightType != kLightDirectional || service->SupportsScreenSpaceShadows());
        if (keep)
            ShadowMapCache::Insert(context.camera->GetShadowMapCache(), out.map, &light);
        out.releaseAfter = !keep;
    }
    // Half a texel of the texture the shader will sample, which may be the mask by now: a width of
    // 1024 gives 0.5 / 1024, about 0.00049. The four vectors are the corners around a sample, and
    // the max guards against a zero size.
    const float e = 0.5f / float(std::max(1, out.map.texture->GetDataWidth()));
    const float g = 0.5f / float(std::max(1, out.map.texture->GetDataHeight()));
    SetBuiltinVector(device, "_ShadowOffsets0", Vector4f(-e, -g, 0, 0));
    SetBuiltinVector(device, "_ShadowOffsets1", Vector4f(e, -g, 0, 0));
    SetBuiltinVector(device, "_ShadowOffsets2", Vector4f(-e, g, 0, 0));
    SetBuiltinVector(device, "_ShadowOffsets3", Vector4f(e, g, 0, 0));
    context.material->SetTexture(Properties().shadowMap, out.map.texture);
    // Rendering the shadow map or collecting the mask may have left other matrices on the device,
    // and the light volume must be drawn with the camera's.
    device.SetViewMatrix(context.savedView);
    device.SetProjectionMatrix(context.savedProjection);
    SetCameraWorldClipPlanes(device);
}

// The light pre-pass light buffer, made by the first light of the frame.
void EnsureLightBuffer(DeferredLightingContext& context)
{
    // Later lights reuse the buffer. If the pool cannot supply one, the context stays unchanged
    // and the next light tries again.
    if (context.lightBuffer != nullptr)
        return;
    TempRenderTexturePool* pool = GetRenderTexturePool();
    if (pool == nullptr)
        return;
    const int format = context.hdr ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : kRTFormatARGB32;
    RenderTexture* buffer = pool->GetTempBuffer(-1, -1, 0, format, 0, kTempBufferReadWriteLinear, 1);
    if (buffer == nullptr)
        return;
    buffer->SetName("Light Buffer");
    buffer->SetFilterMode(0);
    buffer->Create();
    context.lightBuffer = buffer;
    context.lightingColor = buffer->GetColorSurface();
    context.lightingTexture = buffer;
    // Handed to the render loop under a fixed slot, since nothing in these functions releases it.
    context.loop->SetTempTexture(kLightBufferSlot, buffer);
    RenderSurfaceHandle color = context.lightingColor;
    RenderTexture* owner = buffer;
    RenderTexture::SetActiveMRT(1, &color, context.depth, &owner, 0, -1, 0);
    // Starts at black for HDR and at white otherwise. RenderDeferredLight picks the pre-pass
    // shader pass by the same flag, so start colour and pass belong together.
    const float clear[4] = {context.hdr ? 0.0f : 1.0f, context.hdr ? 0.0f : 1.0f, context.hdr ? 0.0f : 1.0f,
                            context.hdr ? 0.0f : 1.0f};
    GetGfxDevice().Clear(1, clear, 1.0f, 0);
}

// Binds the lighting colour surface with the scene depth unless exactly that pair is already
// active. The check on the target count forces a rebind when further colour targets are still
// attached, and each light calls this because its shadow work may have switched targets.
void MakeLightingTargetCurrent(const DeferredLightingContext& context)
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetActiveRenderColorSurface(0) == context.lightingColor &&
        device.GetActiveRenderDepthSurface() == context.depth && device.GetActiveRenderTargetCount() == 1)
        return;
    RenderSurfaceHandle color = context.lightingColor;
    RenderTexture* owner = context.lightingTexture;
    RenderTexture::SetActiveMRT(1, &color, context.depth, &owner, 0, -1, 0);
}
} // namespace

// Returns null when the shader has no active sub-shader or the pass index is out of range. No pass
// is set up then, so callers must not draw.
const VertexChannelBindings* ApplyActivePass(Kyvex::Material& material, int pass, GlobalShaderState& global)
{
    Shader* shader = material.GetShader();
    const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Quillform::SubShader* sub = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (sub == nullptr || pass < 0 || pass >= sub->GetPassCount())
        return nullptr;
    return material.SetPassWithShader(*sub->passes[size_t(pass)], global, shader, pass);
}

// --- Layers and stencil ------------------------------------------------------

LayerStencilMap BuildLayerStencilMap(uint32_t excludedLayers)
{
    // The four lowest excluded layers get stencil bits 3, 2, 1 and 0 in that order. With layers 5
    // and 9 excluded, layer 5 gets bit 3 and layer 9 bit 2. Further layers keep -1 and take no
    // part in the stencil exclusion.
    LayerStencilMap map;
    map.mask = excludedLayers;
    for (int layer = 0; layer < 32; ++layer)
    {
        map.bits[layer] = -1;
        if ((excludedLayers & (1u << layer)) != 0 && map.count < 4)
            map.bits[layer] = int8_t(3 - map.count++);
    }
    return map;
}

// Intersects the culling masks and inverts the result, which gives the layers that at least one
// light leaves out: one light without layer 5 and another without layer 9 give bits 5 and 9.
// Without a light manager the result is 0.
uint32_t GetLayersExcludedByLights()
{
    uint32_t included = 0xFFFFFFFFu;
    if (const LightManager* manager = GetLightManagerPtr())
        manager->ForEach([&](Light& light) {
            // A mask of 0 would empty the intersection and report every layer as excluded, using
            // up the few stencil bits.
            if (light.GetCullingMask() != 0)
                included &= light.GetCullingMask();
        });
    return ~included;
}

uint32_t GetLayerStencilBits(const LayerStencilMap& map, int layer)
{
    // Layers outside 0 to 31 and layers without a stencil bit both give 0, so they never exclude a
    // pixel.
    const int bit = layer >= 0 && layer < 32 ? map.bits[layer] : -1;
    return bit >= 0 ? 1u << bit : 0u;
}

uint32_t GetLightStencilExclusionBits(uint32_t lightCullingMask, const LayerStencilMap& map)
{
    if (lightCullingMask == 0xFFFFFFFFu)
        return 0;
    // Collects the stencil bits of the layers this light does not reach. If it leaves out layer 5
    // and that layer holds bit 3, the result is 0x08.
    uint32_t bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((lightCullingMask & (1u << layer)) == 0)
            bits |= GetLayerStencilBits(map, layer);
    return bits;
}

void SetStencil(GfxDevice& device, bool enabled, uint8_t compare, uint8_t passOp, uint8_t failOp, uint8_t depthFailOp,
                uint8_t readMask, uint8_t writeMask, int reference)
{
    // Front and back faces get the same settings; the volume marking depends on this, because it
    // draws both faces in one go.
    GfxStencilState state;
    state.stencilEnable = enabled;
    state.readMask = readMask;
    state.writeMask = writeMask;
    state.stencilFuncFront = state.stencilFuncBack = compare;
    state.stencilPassOpFront = state.stencilPassOpBack = passOp;
    state.stencilFailOpFront = state.stencilFailOpBack = failOp;
    state.stencilZFailOpFront = state.stencilZFailOpBack = depthFailOp;
    device.SetStencilState(device.CreateStencilState(state), reference);
}

void SetStencilDisabled(GfxDevice& device)
{
    SetStencil(device, false, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep, 255, 255, 0);
}

// Replaces the whole depth and raster state, so it has to follow ApplyActivePass, whose pass may
// bring its own.
void SetDepthAndCull(GfxDevice& device, uint8_t compare, bool write, int cull)
{
    GfxDepthState depth;
    depth.depthFunc = compare;
    depth.depthWrite = write;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = cull;
    device.SetRasterState(device.CreateRasterState(raster));
}

void SetColorWrites(GfxDevice& device, bool on)
{
    // Starts from a default blend state, so any blending set before is lost. Call it before
    // applying the pass whose blending must hold.
    GfxBlendState blend;
    blend.writeMaskAndFlags[0] = on ? 0xF : 0;
    device.SetBlendState(device.CreateBlendState(blend));
}

// --- Active lights -----------------------------------------------------------

void PrepareActiveLights(CullResults& cullResults, const MinMaxAABB& receiverBounds, int qualityShadows,
                         Camera& camera, ActiveLights& out)
{
    // The entries point into cullResults.lights, so the cull results must stay alive and unchanged
    // until ReleaseActiveLights.
    const CulledLightSet& set = cullResults.lights;
    out.lights.clear();
    out.main = ActiveLight();
    ShadowMapService* service = GetShadowMapService();
    for (size_t i = 0; i < set.lights.size(); ++i)
    {
        const CulledLight& light = set.lights[i];
        if (light.offScreen)
            continue;
        ActiveLight active;
        active.light = &light;
        if (light.light->GetShadowType() != 0 && light.shadowRelevant)
        {
            // A cached map wins, and a job is started only when there is none. At quality 0 a
            // cached map may still be noted here, but SetupLightShadows ignores it.
            active.cached = ShadowMapCache::Find(camera.GetShadowMapCache(), light.light);
            if (active.cached == nullptr && service != nullptr && qualityShadows != 0)
                active.job = service->BeginShadowMap(cullResults, light, receiverBounds);
        }
        // The main light can only be the first entry. If that one is off screen it was skipped
        // above, and out.main.light stays null.
        if (i == 0 && set.hasMainLight)
            out.main = active;
        else
            out.lights.push_back(active);
    }
}

// Has to follow each PrepareActiveLights, because drawing the lights does not give their jobs
// back. The list is emptied and the jobs are nulled, so a second call does nothing.
void ReleaseActiveLights(ActiveLights& lights)
{
    ShadowMapService* service = GetShadowMapService();
    auto release = [&](ActiveLight& light) {
        if (light.job != nullptr && service != nullptr)
            service->ReleaseJob(light.job);
        light.job = nullptr;
    };
    for (ActiveLight& light : lights.lights)
        release(light);
    release(lights.main);
    lights.lights.clear();
    lights.main = ActiveLight();
}

// --- Volumes -----------------------------------------------------------------

const LightVolumeMeshes& LoadLightVolumeMeshes()
{
    if (gTestMeshes != nullptr)
        return *gTestMeshes;
    static LightVolumeMeshes meshes;
    static bool loaded = false;
    if (!loaded)
    {
        // Set before the lookups, so a missing mesh is not searched for again on later calls.
        loaded = true;
        meshes.icosahedron = ResolveMesh("icosahedron.fbx");
        meshes.icosphere = ResolveMesh("icosphere.fbx");
        meshes.pyramid = ResolveMesh("pyramid.fbx");
        meshes.cube = ResolveMesh("Cube.fbx");
    }
    return meshes;
}

void SetLightVolumeMeshesForTests(const LightVolumeMeshes* meshes) { gTestMeshes = meshes; }

void DrawScreenQuadWithRays(Camera& camera, const VertexChannelBindings& channels, float x0, float x1, float y0, float y1,
                            float depth)
{
    GfxDevice& device = GetGfxDevice();
    // The texture coordinates carry these camera-space corner points, which interpolate to a ray
    // per pixel. Their order must match xs and ys below: corner 1 is (x0, y1) in both.
    const Vector3f corners[4] = {camera.ViewportToCameraPoint(Vector3f(x0, y0, depth)),
                                 camera.ViewportToCameraPoint(Vector3f(x0, y1, depth)),
                                 camera.ViewportToCameraPoint(Vector3f(x1, y1, depth)),
                                 camera.ViewportToCameraPoint(Vector3f(x1, y0, depth))};
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
    // Puts the view and projection back when the function returns, since the quad itself is drawn
    // in a full-screen orthographic space.
    SavedViewProjection saved(device);
    LoadFullScreenOrthoMatrix(false, device);
    device.SetWorldMatrix(Matrix4x4f());
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateTexCoordAll(corners[i].x, corners[i].y, corners[i].z);
        device.ImmediateVertex(xs[i], ys[i], 0.1f);
    }
    device.ImmediateEnd();
}

Mesh* VolumeMeshOf(const CulledLight& light)
{
    const LightVolumeMeshes& meshes = LoadLightVolumeMeshes();
    if (light.lightType == kLightSpot)
        return meshes.pyramid;
    // A point light that covers more than a quarter of the viewport height gets the finer sphere,
    // where coarse facets would show more.
    if (light.lightType == kLightPoint)
        return light.screenRect.height > kLargeSphereHeight ? meshes.icosphere : meshes.icosahedron;
    return nullptr;
}

void DrawLightVolume(Camera& camera, const CulledLight& culled, bool asQuad, const VertexChannelBindings& channels)
{
    const Light& light = *culled.light;
    Mesh* mesh = asQuad ? nullptr : VolumeMeshOf(culled);
    Vector3f scale(light.GetRange(), light.GetRange(), light.GetRange());
    if (culled.lightType == kLightSpot)
    {
        // The pyramid's half width at full range is range times the tangent of the half angle,
        // written as a division by the cotangent: range 10 and cotangent 2 give 5. The lower limit
        // avoids a division by zero at a half angle of 90 degrees.
        const float side = light.GetRange() / std::max(light.GetCotanHalfSpotAngle(), 1e-6f);
        scale = Vector3f(side, side, light.GetRange());
    }
    if (mesh == nullptr)
    {
        // Directional and area lights, lights drawn as quads, and volumes
        // whose mesh is missing cover their screen rectangle.
        const Rectf& r = culled.lightType == kLightDirectional || culled.screenRect.width <= 0.0f
                             ? Rectf(0.0f, 0.0f, 1.0f, 1.0f)
                             : culled.screenRect;
        // The depth affects only the rays in the texture coordinates; the quad's own vertices have
        // a fixed depth.
        DrawScreenQuadWithRays(camera, channels, r.x, r.x + r.width, r.y, r.y + r.height,
                               camera.GetNear() * kQuadDepthScale);
        return;
    }
    Matrix4x4f scaling;
    scaling.SetScale(scale);
    GfxDevice& device = GetGfxDevice();
    // The scaling is applied first, in light space, and the inverse matrix then places the scaled
    // mesh in the world.
    device.SetWorldMatrix(Inverse(light.GetWorldToLocalMatrix()) * scaling);
    DrawMeshWithChannels(device, channels, *mesh, 0);
}

// Draws both faces and inverts the mark bit on each depth failure. A surface inside the volume
// fails only the far face and ends up marked; one in front of the volume fails both and is flipped
// back; one behind it fails neither. The states are changed even when null is returned, so the
// caller must turn colour writes back on.
const VertexChannelBindings* MarkLightVolumeStencil(GfxDevice& device, GlobalShaderState& global,
                                                    uint32_t exclusionBits, uint32_t referenceBits)
{
    Kyvex::Material* material = Kyvex::Material::GetDefaultMaterial();
    const VertexChannelBindings* channels = material != nullptr ? ApplyActivePass(*material, 0, global) : nullptr;
    SetColorWrites(device, false);
    SetDepthAndCull(device, kCompareLessEqual, false, kCullOff);
    // Only a pixel whose whole stencil value equals the reference is left unmarked. One that
    // carries just some of the excluded layer bits can still be marked, and the lighting draw's
    // own test rejects it.
    SetStencil(device, true, exclusionBits != 0 ? kCompareNotEqual : kCompareAlways, kStencilKeep, kStencilKeep,
               kStencilInvert, 255, kStencilVolumeMark, int(exclusionBits | referenceBits));
    return channels;
}

Texture* SetupLightCookie(const CulledLight& light, Kyvex::Material& material)
{
    Texture* cookie = light.light->GetCookie();
    if (cookie == nullptr)
        if (const RenderSettings* settings = GetRenderSettings())
            cookie = settings->GetSpotCookie();
    // Also set when null, so that the previous light's cookie does not stay on the shared
    // material.
    material.SetTexture(Properties().texture0, cookie);
    return cookie;
}

// --- One light ---------------------------------------------------------------

void RenderDeferredLight(DeferredLightingContext& context, const ActiveLight& active)
{
    // The order matters: the shadow set-up may change target, matrices and stencil, so target,
    // marking and final draw come after it, and the shadow map and the cookie's mip bias are given
    // back only after the last pass.
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& global = GetGlobalShaderState();
    const CulledLight& culled = *active.light;
    const Light& light = *culled.light;
    Kyvex::Material& material = *context.material;
    const LightProperties& names = Properties();
    const int split = SplitMode(light);
    const bool localLight = culled.lightType == kLightPoint || culled.lightType == kLightSpot;

    // Light set-up.
    ApplyLightKeyword(light, global.keywords);
    // A volume whose mesh is missing is drawn as a quad and never marked.
    const bool asQuad = culled.lightType == kLightDirectional || (culled.intersectsNear && culled.intersectsFar) ||
                        VolumeMeshOf(culled) == nullptr;
    // A volume cut by both the near and the far plane has no complete side left to draw, so it
    // becomes a quad as well. The shader learns of the choice through this property.
    SetGlobalFloat(global, names.asQuad, asQuad ? 1.0f : 0.0f);
    const Vector3f& position = light.GetWorldPosition();
    const float range = light.GetRange();
    // The fourth component is 1 / range², so range 10 gives 0.01; _LightPositionRange in
    // SetupLightShadows holds 1 / range instead.
    material.SetColor(names.pos, ColorRGBAf(position.x, position.y, position.z, 1.0f / (range * range)));
    const Vector3f forward = light.GetWorldForward();
    material.SetColor(names.dir, ColorRGBAf(forward.x, forward.y, forward.z, 0.0f));
    material.SetColor(names.color, light.GetFinalColor());
    material.SetTexture(names.textureB0, GetBuiltinAttenuationTexture());
    Texture* cookie = SetupLightCookie(culled, material);
    const float savedMipBias = cookie != nullptr ? cookie->GetMipBias() : 0.0f;
    // The bias sits on the cookie texture itself, which other users may share, so it is saved
    // above and restored at the end. A strongly negative value selects finer mip levels.
    if (cookie != nullptr)
        cookie->SetMipBias(-8.0f);
    SetBuiltinMatrix(device, "_LightMatrix0", DeferredLightMatrix(light));

    LightShadows shadows;
    SetupLightShadows(context, active, shadows);
    // Covers the early returns in SetupLightShadows, which would otherwise leave the previous
    // light's shadow keywords on.
    if (!shadows.hasTexture)
        SetShadowsOffKeywords(global.keywords);

    if (context.prePass)
        EnsureLightBuffer(context);
    if (context.lightingColor != nullptr || context.lightingTexture != nullptr)
        MakeLightingTargetCurrent(context);

    // Stencil marking of a volume that lies wholly between the clip planes.
    const uint32_t exclusion = GetLightStencilExclusionBits(culled.cullingMask, context.layers);
    bool marked = false;
    // Marking needs both faces of the volume unclipped. The lighting draw wipes the mark, so it
    // serves a single pass, and split lights go without it.
    if (!asQuad && !culled.intersectsNear && !culled.intersectsFar && split == 0 && localLight)
    {
        if (const VertexChannelBindings* channels =
                MarkLightVolumeStencil(device, global, exclusion, kStencilGeometry | kStencilNotLightmapped))
            DrawLightVolume(*context.camera, culled, false, *channels);
        SetColorWrites(device, true);
        marked = true;
    }

    const int passCount = split == 2 ? 2 : 1;
    for (int i = 0; i < passCount; ++i)
    {
        const bool unlightmappedOnly = split == 1 || (split == 2 && i == 0);
        const Vector4f& f = context.shadowFade;
        const float strength = 1.0f - light.GetShadows().strength;
        // The first pass puts the z and w fade values into the shadow data. The second moves them
        // to kyvex_LightmapFade and leaves zeros in the shadow data.
        if (split == 0 || i == 0)
        {
            SetBuiltinVector(device, "kyvex_LightmapFade", Vector4f(f.x, f.y, 0, 0));
            SetBuiltinVector(device, "_LightShadowData", Vector4f(strength, f.y, f.z, f.w));
        }
        else
        {
            SetBuiltinVector(device, "kyvex_LightmapFade", f);
            SetBuiltinVector(device, "_LightShadowData", Vector4f(strength, f.y, 0, 0));
        }
        const VertexChannelBindings* channels;
        if (context.prePass)
            channels = ApplyActivePass(material, context.hdr ? 1 : 0, global);
        else
        {
            // The blend factors are material properties, so they have to be written before the
            // pass is applied.
            material.SetFloat(names.srcBlend, context.hdr ? 1.0f : 2.0f);
            material.SetFloat(names.dstBlend, context.hdr ? 1.0f : 0.0f);
            channels = ApplyActivePass(material, 0, global);
        }
        const uint32_t reference = unlightmappedOnly ? kStencilGeometry | kStencilNotLightmapped : kStencilGeometry;
        // Excluded layer bits are read but are not part of the reference, so a pixel that carries
        // one of them fails the equal test.
        uint32_t readMask = (split == 1 ? kStencilGeometry | kStencilNotLightmapped : kStencilGeometry) | exclusion;
        // The mark is zeroed on every outcome, and the write mask limits this to the mark bit. The
        // next light thus starts without old marks, while the geometry and layer bits stay.
        if (marked)
            SetStencil(device, true, kCompareEqual, kStencilZero, kStencilZero, kStencilZero,
                       uint8_t(readMask | kStencilVolumeMark), kStencilVolumeMark,
                       int(reference | kStencilVolumeMark));
        else
            SetStencil(device, true, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep, uint8_t(readMask), 255,
                       int(reference));
        // When the near plane cuts the volume, its front faces may be missing, so the back faces
        // are drawn and light the surfaces in front of them. Otherwise the front faces are drawn
        // and light what lies behind them.
        if (!asQuad && culled.intersectsNear && !culled.intersectsFar && localLight)
            SetDepthAndCull(device, kCompareGreater, false, kCullFront);
        else
            SetDepthAndCull(device, kCompareLessEqual, false, kCullBack);
        // Without channels only the draw is skipped, so the clean-up below still runs.
        if (channels != nullptr)
            DrawLightVolume(*context.camera, culled, asQuad, *channels);
    }

    if (shadows.releaseAfter)
        if (TempRenderTexturePool* pool = GetRenderTexturePool())
            pool->ReleaseTempBuffer(shadows.map.texture);
    if (cookie != nullptr)
        cookie->SetMipBias(savedMipBias);
}

void RenderDeferredLights(DeferredLightingContext& context, const ActiveLights& lights)
{
    constexpr int kCameraEventBeforeLighting = 6;
    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices saved(device);
    // SetupLightShadows puts these two matrices back for each light, so they must be taken before
    // the loop, while the device still holds the camera's.
    context.savedView = device.GetViewMatrix();
    context.savedProjection = device.GetProjectionMatrix();
    device.SetWorldMatrix(Matrix4x4f());
    context.camera->ExecuteCommandBuffers(kCameraEventBeforeLighting);
    for (const ActiveLight& light : lights.lights)
        RenderDeferredLight(context, light);
    if (lights.main.light != nullptr)
        RenderDeferredLight(context, lights.main);
}
