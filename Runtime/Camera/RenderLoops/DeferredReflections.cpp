/*
 * Builds the camera's reflections in a buffer of their own and then blends that buffer into the
 * lighting target. The default reflection overwrites the whole buffer first; the probes' boxes are
 * then alpha-blended over it, so a later probe covers an earlier one. Probe draws depend on the
 * depth and stencil that the geometry pass left in the camera's depth surface. Values for a draw
 * travel through the global property sheet and the device's built-in vectors, so each draw sets
 * them before it applies its pass. Composing reuses the material that rendering cached and does
 * nothing without it.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ObjectLightingConstants.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
constexpr int kReflectionsSlot = 14;
constexpr int kRTFormatHalf = 2, kRTFormatRGB10A2 = 8;
constexpr int kEventBeforeReflections = 21, kEventAfterReflections = 22;
constexpr float kQuadDepthScale = 1.001f;   // screen quads just beyond the near plane
// A box that reaches 99.9 % of the far distance already counts as crossing: with a far plane at
// 1000, from 999 on.
constexpr float kFarCrossingScale = 0.999f;
constexpr float kMinimumBlendDistance = 0.001f; // shaders divide by it
// Blend factors: one, zero, source alpha, one minus source alpha, destination colour.
constexpr float kBlendOne = 1, kBlendZero = 0, kBlendSrcAlpha = 5, kBlendOneMinusSrcAlpha = 10, kBlendDstColor = 2;

Kyvex::Material* gReflectionsMaterial = nullptr;

int32_t Property(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    const int index = BuiltinVectorIndexOf(name);
    // Names missing from the built-in table give a negative index and are ignored.
    if (index >= 0)
        device.GetBuiltinParamValues().Vector(index) = {value.x, value.y, value.z, value.w};
}

void SetGlobalFloat(const char* name, float value)
{
    if (Quillform::PropertySheet* global = GetGlobalShaderState().properties)
        global->SetFloat(Property(name), value);
}

void SetBlend(Kyvex::Material& material, float source, float destination)
{
    material.SetFloat(Property("_SrcBlend"), source);
    material.SetFloat(Property("_DstBlend"), destination);
}

Vector4f ToVector(const HDRDecodeValues& values) { return Vector4f(values[0], values[1], values[2], values[3]); }

// The first probe slot's values: cubemap, decode values, box and position.
void SetProbeValues(GfxDevice& device, int textureInstanceID, const HDRDecodeValues& decode, const Vector3f& boxMin,
                    const Vector3f& boxMax, const Vector4f& position, float blendDistance)
{
    static const int cube = BuiltinTexEnvIndexOf("kyvex_SpecCube0");
    PPtr<Texture> texture;
    texture.SetInstanceID(textureInstanceID);
    // A texture that doesn't resolve is bound as ID 0, so the cubemap of the previous probe can't
    // stay in the slot.
    const Texture* resolved = texture.Resolve();
    BindBuiltinTexture(device, cube, resolved != nullptr ? resolved->GetTextureID() : TextureID(0), kTexDimCube);
    SetBuiltinVector(device, "kyvex_SpecCube0_HDR", ToVector(decode));
    SetBuiltinVector(device, "kyvex_SpecCube0_BoxMin", Vector4f(boxMin.x, boxMin.y, boxMin.z, 1));
    SetBuiltinVector(device, "kyvex_SpecCube0_BoxMax", Vector4f(boxMax.x, boxMax.y, boxMax.z, 1));
    SetBuiltinVector(device, "kyvex_SpecCube0_ProbePosition", position);
    // The blend distance rides in w of the second probe's position; the second slot carries
    // nothing else here.
    SetBuiltinVector(device, "kyvex_SpecCube1_ProbePosition", Vector4f(0, 0, 0, blendDistance));
}

void DrawWholeViewport(Camera& camera, const VertexChannelBindings& channels)
{
    DrawScreenQuadWithRays(camera, channels, 0, 1, 0, 1, camera.GetNear() * kQuadDepthScale);
}

// The default reflection everywhere, unbounded.
void DrawSkyReflection(Camera& camera, Kyvex::Material& material)
{
    GfxDevice& device = GetGfxDevice();
    const float infinity = std::numeric_limits<float>::infinity();
    const ReflectionProbes* probes = GetReflectionProbesPtr();
    SetProbeValues(device, probes != nullptr ? probes->GetDefaultTextureInstanceID() : 0,
                   probes != nullptr ? probes->GetDefaultHDRDecodeValues() : GetTextureHDRDecodeValues(nullptr, 1),
                   Vector3f(-infinity, -infinity, -infinity), Vector3f(infinity, infinity, infinity),
                   Vector4f(0, 0, 0, 0), 1.0f);
    SetGlobalFloat("_LightAsQuad", 1.0f);
    // One and zero overwrite the target, so nothing beneath the default reflection shows through.
    // The factors are material properties and have to be in place before the pass is applied.
    SetBlend(material, kBlendOne, kBlendZero);
    if (const VertexChannelBindings* channels = ApplyActivePass(material, 0, GetGlobalShaderState()))
    {
        // Set after the pass is applied, so these states win over the ones the pass brings.
        // Without depth or stencil test the quad reaches every pixel, background included.
        SetDepthAndCull(device, kCompareAlways, false, kCullOff);
        SetStencilDisabled(device);
        DrawWholeViewport(camera, *channels);
    }
}

// One probe's box grown by its blend distance, over the geometry it covers.
void DrawProbe(Camera& camera, Kyvex::Material& material, const ReflectionProbe& probe, Mesh* cube)
{
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& global = GetGlobalShaderState();
    const float blend = probe.GetBlendDistance();
    const Vector3f center = probe.GetWorldCenter(), extents = probe.GetExtents();
    // Only the drawn volume grows. The shader still gets the original box, so the blend happens in
    // the shell outside it: half size 4 with blend distance 1 draws out to 5 and keeps 4 as the
    // box limit.
    const Vector3f grown = extents + Vector3f(blend, blend, blend);
    const Vector3f position = probe.GetPosition();
    SetProbeValues(device, probe.GetTextureInstanceID(), probe.GetHDRDecodeValues(), center - extents,
                   center + extents, Vector4f(position.x, position.y, position.z, probe.GetBoxProjection() ? 1.0f : 0.0f),
                   std::max(blend, kMinimumBlendDistance));

    // Which clip planes the grown box may cross, by its bounding sphere.
    Vector3f cameraPosition;
    Quaternionf rotation;
    camera.GetWorldPose(cameraPosition, rotation);
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    const Vector3f viewDirection(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
    // The sphere reaches the box's corners, so the test can report a crossing that the box itself
    // just misses, but it doesn't overlook one. A grown half size of (5, 3, 5) gives a radius of
    // about 7.68; with the centre 10 ahead and near at 0.3, 10 - 7.68 = 2.32 lies beyond the
    // plane, while a centre 7 ahead gives -0.68 and counts as crossing.
    const float radius = Magnitude(grown);
    const float distance = Dot(center - cameraPosition, viewDirection);
    const bool crossesNear = distance - radius <= camera.GetNear() * kQuadDepthScale;
    const bool crossesFar = distance + radius >= camera.GetFar() * kFarCrossingScale;
    // With both planes crossed neither the front nor the back faces are sure to survive clipping,
    // so the probe covers the viewport instead. A missing cube mesh takes the same way out.
    const bool asQuad = (crossesNear && crossesFar) || cube == nullptr;
    SetGlobalFloat("_LightAsQuad", asQuad ? 1.0f : 0.0f);

    Matrix4x4f world;
    world.SetTranslate(center);
    Matrix4x4f scale;
    // Twice the half size is the full edge length, which takes a cube mesh with edges of length 1
    // centred on its origin.
    scale.SetScale(grown * 2.0f);
    world = world * scale;
    // Marking counts faces that lie behind the geometry. Geometry inside the box hides only the
    // back face, so bit 4 is inverted once and stays set; geometry in front hides both faces and
    // the bit flips back; geometry behind hides none. A face clipped by the near or far plane
    // would break the count, so such boxes aren't marked.
    const bool marked = !asQuad && !crossesNear && !crossesFar;
    if (marked)
    {
        if (const VertexChannelBindings* channels = MarkLightVolumeStencil(device, global, 0, kStencilGeometry))
        {
            device.SetWorldMatrix(world);
            DrawMeshWithChannels(device, *channels, *cube, 0);
        }
        // Marking switched colour writes off; they come back on before the visible draw.
        SetColorWrites(device, true);
    }
    const VertexChannelBindings* channels = ApplyActivePass(material, 0, global);
    if (channels == nullptr)
        return;
    constexpr uint8_t kMarkedMask = kStencilGeometry | kStencilVolumeMark;
    // The marked test needs bits 7 and 4 together, 128 + 16 = 144: a stencil of 208 masks to 144
    // and passes, an unmarked 192 masks to 128 and fails. Zeroing through write mask 16 wipes only
    // the mark, so the next probe starts from a clean bit and the geometry bits survive.
    if (marked)
        SetStencil(device, true, kCompareEqual, kStencilZero, kStencilZero, kStencilZero, kMarkedMask, kStencilVolumeMark,
                   kMarkedMask);
    else
        SetStencil(device, true, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep, kStencilGeometry, 255,
                   kStencilGeometry);
    // The near plane may cut the front faces away, so the back faces are drawn, and pass where
    // they lie behind the stored geometry. A box that crosses only the far plane keeps the depth
    // and cull state of the pass.
    if (!asQuad && crossesNear)
        SetDepthAndCull(device, kCompareGreater, false, kCullFront);
    if (asQuad)
    {
        DrawWholeViewport(camera, *channels);
        return;
    }
    device.SetWorldMatrix(world);
    DrawMeshWithChannels(device, *channels, *cube, 0);
}

// Half floats are used only for HDR and only where supported; the last choice, ARGB32, is returned
// without a support test.
int ReflectionsFormat(bool hdr)
{
    const GpuCaps& caps = GetGpuCaps();
    if (hdr && caps.supportsRenderTextureFormat[kRTFormatHalf])
        return kRTFormatHalf;
    return caps.supportsRenderTextureFormat[kRTFormatRGB10A2] ? kRTFormatRGB10A2 : kRTFormatARGB32;
}
} // namespace

bool ReflectionProbeDrawOrder::operator()(const ReflectionProbe* a, const ReflectionProbe* b) const
{
    // Later means on top: importance 2 is drawn after importance 1. At equal importance half size
    // (5, 5, 5), squared length 75, goes before (2, 2, 2) with 12, so a small probe isn't buried
    // under a large one around it.
    if (a->GetImportance() != b->GetImportance())
        return a->GetImportance() < b->GetImportance();
    return SqrMagnitude(a->GetExtents()) > SqrMagnitude(b->GetExtents());
}

RenderTexture* RenderDeferredReflections(RenderLoop& loop, bool hdr, RenderSurfaceHandle cameraDepth)
{
    GraphicsSettings* settings = GetGraphicsSettings();
    Kyvex::Material* material =
        settings != nullptr ? GetBuiltinShaderMaterial(settings->GetDeferredReflections().m_Shader, gReflectionsMaterial, 1)
                            : nullptr;
    if (material == nullptr)
    {
        LogMessageOnce("Failed to create deferred reflections materials", kLogModeError, 0);
        return nullptr;
    }
    RenderTexture* buffer = TakeDeferredTarget(ReflectionsFormat(hdr), kTempBufferReadWriteLinear, "Deferred Reflections");
    if (buffer == nullptr)
        return nullptr;
    loop.SetTempTexture(kReflectionsSlot, buffer);
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();
    RenderSurfaceHandle color = buffer->GetColorSurface();
    // The camera's depth surface is attached for its stencil bits and depth, which the probe draws
    // test.
    RenderTexture::SetActiveMRT(1, &color, cameraDepth, &buffer, 0, -1, 0);
    const float black[4] = {0, 0, 0, 0};
    // Clears colour only; losing depth or stencil here would break the probes and the lights that
    // follow.
    device.Clear(1, black, 1.0f, 0);
    camera.ExecuteCommandBuffers(kEventBeforeReflections);

    DrawSkyReflection(camera, *material);
    if (const ReflectionProbes* manager = GetReflectionProbesPtr())
    {
        std::vector<const ReflectionProbe*> probes(manager->GetProbes().begin(), manager->GetProbes().end());
        // The sort works on a copy of the manager's list, and being stable it keeps the manager's
        // order for probes that tie, so their overlap doesn't change from frame to frame.
        std::stable_sort(probes.begin(), probes.end(), ReflectionProbeDrawOrder());
        SetBlend(*material, kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
        Mesh* cube = LoadLightVolumeMeshes().cube;
        for (const ReflectionProbe* probe : probes)
            DrawProbe(camera, *material, *probe, cube);
    }
    SetStencilDisabled(device);
    camera.ExecuteCommandBuffers(kEventAfterReflections);
    return buffer;
}

void ComposeDeferredReflections(RenderLoop& loop, bool hdr, RenderTexture* reflections,
                                const DeferredLightingContext& lighting)
{
    Kyvex::Material* material = gReflectionsMaterial;
    // Pass 1 does the composing, so a material with a single pass leaves the lighting target as it
    // was.
    if (reflections == nullptr || material == nullptr || material->GetPassCount() <= 1)
        return;
    // HDR targets add the two colours. Otherwise the target is multiplied by the source, which
    // amounts to adding light when both are stored as negative exponents: 2^-1 times 2^-2 is 2^-3.
    if (hdr)
        SetBlend(*material, kBlendOne, kBlendOne);
    else
        SetBlend(*material, kBlendDstColor, kBlendZero);
    if (Quillform::PropertySheet* global = GetGlobalShaderState().properties)
        global->SetTexture(Property("_CameraReflectionsTexture"), reflections);
    SetGlobalFloat("_LightAsQuad", 1.0f);
    RenderSurfaceHandle color = lighting.lightingColor;
    RenderTexture* owner = lighting.lightingTexture;
    RenderTexture::SetActiveMRT(1, &color, lighting.depth, &owner, 0, -1, 0);
    Camera& camera = loop.GetCamera();
    if (const VertexChannelBindings* channels = ApplyActivePass(*material, 1, GetGlobalShaderState()))
        DrawWholeViewport(camera, *channels);
}

void DestroyDeferredReflectionsMaterial()
{
    if (gReflectionsMaterial != nullptr)
        DestroyObjectByInstanceID(gReflectionsMaterial->GetInstanceID());
    // Clearing the pointer lets the next render create a new material instead of using a destroyed
    // one.
    gReflectionsMaterial = nullptr;
}
