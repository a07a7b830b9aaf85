/*
 * Runs a camera's image filters as chains of full-screen passes and provides the blits that such
 * filters draw with. Filters are held in two lists, one for the opaque stage and one for the final
 * stage, and Prepare takes two temporary targets for them from the pool. DoRender is called per
 * stage, the opaque one first: it passes the image from filter to filter through alternating
 * textures, and the final stage gives the targets back. While a filter runs, g_FilterState tells
 * the blit helpers which chain they are in, so that a draw into the chain's destination can use
 * the scene's depth.
 */
#include "Runtime/Camera/Effects/ImageFilters.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
// The running chain: saved and restored around every stage so that a filter
// may run a chain of its own.
struct ImageFilterState
{
    // True from the lookup of a filter's target until its callback returns; GetBlitTargetSurfaces
    // lends out the source's depth only in that time.
    bool inFilter = false;
    // The texture the chain started from. It does not follow the ping-pong in DoRender, because
    // later filters still need the depth that belongs to the first source.
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};
ImageFilterState g_FilterState;
PPtr<Kyvex::Material> g_BlitCopyMaterial; // made on first use, by name through the script mapper

int32_t MainTexName()
{
    static const int32_t name = FastPropertyName::GetOrCreateIndex("_MainTex");
    return name;
}

// A missing behaviour or game object gives -1, which sorts such a filter before those with a
// component index.
int ComponentIndex(Behaviour* behaviour)
{
    Kyvex::GameObject* gameObject = behaviour != nullptr ? behaviour->GetGameObject() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(behaviour) : -1;
}

RenderTexture* GetImageEffectTemp(bool depth, bool hdr, int antiAliasing)
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int format = hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
    RenderTexture* texture =
        pool->GetTempBuffer(-1, -1, depth ? 2 : 0, format, 0, kTempBufferReadWriteDefault, antiAliasing);
    if (texture != nullptr)
    {
        // The blits derive their flip from the sign of the texel height, so a temporary starts out
        // with a known one.
        texture->SetVerticalTexelSizeSign(true);
        texture->SetName("ImageEffects Temp");
    }
    return texture;
}

void ReleaseTemp(RenderTexture* texture)
{
    // Null is accepted, so callers can pass targets that were not taken.
    if (texture != nullptr)
        if (TempRenderTexturePool* pool = GetRenderTexturePool())
            pool->ReleaseTempBuffer(texture);
}

// The surfaces a blit into `texture` draws into: a filter drawing into the
// chain's destination keeps testing against the scene depth of its source.
bool GetBlitTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    GfxDevice& device = GetGfxDevice();
    if (texture == nullptr)
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return true;
    }
    // The texture must exist on the device before its surfaces are read. On failure the outputs
    // stay untouched and callers must not use them.
    if (!texture->Create())
        return false;
    color = texture->GetColorSurface();
    depth = texture->GetDepthSurface();
    RenderTexture* source = g_FilterState.source;
    // The sizes must match for the two surfaces to be bound together. A 1920x1080 destination
    // borrows the depth of a 1920x1080 source, while a 960x540 one keeps its own.
    if (texture == g_FilterState.destination && g_FilterState.inFilter && source != nullptr &&
        source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight())
        depth = source->GetDepthSurface();
    return true;
}

// The camera being rendered when `texture` is its target texture.
Camera* CameraRenderingInto(const RenderTexture* texture)
{
    RenderManager* manager = texture != nullptr ? GetRenderManagerPtr() : nullptr;
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // A null texture, which stands for the back buffer, gives no camera here.
    return camera != nullptr && camera->IsRendering() && camera->GetTargetTexture() == texture ? camera : nullptr;
}

// A blit into the rendering camera's own target texture draws into the
// camera's pixel rect of it, as one into the back buffer does: the filters'
// result lands where the camera draws, not over the whole texture.
void SetBlitRenderTarget(RenderTexture* texture, int flags, int face)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    if (!GetBlitTargetSurfaces(texture, color, depth))
        return;
    RenderTexture* textures[1] = {texture};
    RenderTexture::SetActiveMRT(1, &color, depth, textures, 0, face, flags);
    if (const Camera* camera = CameraRenderingInto(texture))
        SetScreenViewport(GetGfxDevice(), camera->GetPixelRect());
}

int BlitTargetFlags()
{
    // Looks at the target that is active now, so it has to be called before the blit's own target
    // is set.
    const RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr && active->GetAntiAliasing() > 1 ? kActivateSetupFlag8 : 0;
}

// A full-target quad, v running down when the source is stored upside down;
// (uScale, vScale) the used part of a padded texture. The quad feeds the
// applied pass through its channel bindings; none: the pass did not apply.
void DrawBlitQuad(const VertexChannelBindings* channels, bool flip, float uScale, float vScale)
{
    if (channels != nullptr)
        DrawQuadForBlit(GetGfxDevice(), channels, flip, uScale, vScale);
}

const VertexChannelBindings* ApplyPass(Kyvex::Material& material, int pass)
{
    Shader* shader = material.GetShader();
    return material.SetPass(pass, GetGlobalShaderState(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
}

// Binds `source` as the material's "_MainTex" when the material has it.
bool BindMainTexture(Kyvex::Material& material, Texture* source)
{
    // The result tells the caller whether to clear the property after drawing; otherwise the
    // material would go on referring to a texture that may be temporary.
    if (source == nullptr || !material.HasProperty(MainTexName()))
        return false;
    material.SetTexture(MainTexName(), source);
    return true;
}
} // namespace

ImageFilters::~ImageFilters()
{
    // Covers a Prepare that was not followed by the final stage; after that stage both are null.
    ReleaseTemp(m_FirstTarget);
    ReleaseTemp(m_SecondTarget);
}

bool ImageFilters::CanRunFilters()
{
    return RenderTexture::IsEnabled() && GetGpuCaps().npotRenderTextureSupport > 0;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    // The list stays sorted by component index, so filters run in the order of the components on
    // the game object. The search goes backwards past larger indices and stops at an equal one:
    // with 1, 3, 5 in the list, a new 3 goes between the old 3 and 5, so filters of one component
    // keep the order in which they were added.
    dynamic_array<ImageFilter>& list = filter.opaque ? m_OpaqueFilters : m_RegularFilters;
    const int index = ComponentIndex(filter.behaviour);
    size_t position = list.size();
    while (position > 0 && ComponentIndex(list[position - 1].behaviour) > index)
        --position;
    list.insert(list.begin() + position, filter);
}

void ImageFilters::RemoveImageFilter(Behaviour* behaviour, ImageFilterCallback callback)
{
    for (dynamic_array<ImageFilter>* list : {&m_OpaqueFilters, &m_RegularFilters})
    {
        auto end = std::remove_if(list->begin(), list->end(), [&](const ImageFilter& filter) {
            return filter.behaviour == behaviour && filter.callback == callback;
        });
        // This can only shrink the list, so no uninitialised entry comes into it.
        list->resize_uninitialized(size_t(end - list->begin()));
    }
}

void ImageFilters::Prepare(bool usesIntermediateTarget, bool hdr, int antiAliasing)
{
    if (!HasFilters() && !usesIntermediateTarget)
        return;
    if (!CanRunFilters())
    {
        // Logged once per process, since the condition would otherwise be reported on each call.
        static bool reported = false;
        if (!reported)
            LogMessage("can't use image filters (npot-RT are not supported or RT are disabled completely)", 0,
                       __FILE__, __LINE__, kLogModeError, 0);
        reported = true;
        return;
    }
    // The second target receives the result of the opaque stage. When one of the opaque filters
    // converts to LDR, that result needs no HDR format, while the first target, the source of that
    // stage, keeps it.
    const bool opaqueToLDR = std::any_of(m_OpaqueFilters.begin(), m_OpaqueFilters.end(),
                                         [](const ImageFilter& filter) { return filter.transformsToLDR; });
    // Targets left from an earlier Prepare go back before new ones are taken, which lets the pool
    // hand them out again.
    ReleaseTemp(m_FirstTarget);
    ReleaseTemp(m_SecondTarget);
    m_FirstTarget = GetImageEffectTemp(true, hdr, antiAliasing);
    // Taken without depth: the scene's depth stays with the first target and is borrowed from
    // there.
    m_SecondTarget = GetImageEffectTemp(false, hdr && !opaqueToLDR, antiAliasing);
}

RenderTexture* ImageFilters::GetSourceTarget(bool usesIntermediateTarget, bool needsIntermediateTarget) const
{
    // Says where the image lies when the final stage starts. The test must stay the counterpart of
    // the one in DoRender that sends the opaque stage to m_SecondTarget. With one opaque and one
    // regular filter and both flags false the answer is the second target; with
    // needsIntermediateTarget alone set, the opaque stage writes to its destination and the answer
    // is the first.
    if (m_OpaqueFilters.empty() || (m_RegularFilters.empty() && !usesIntermediateTarget) ||
        (!usesIntermediateTarget && needsIntermediateTarget))
        return m_FirstTarget;
    return m_SecondTarget;
}

void ImageFilters::ReleaseTarget(RenderTexture* texture)
{
    // The member is cleared along with the release, so that the clean-up after the final stage
    // does not release the same texture twice.
    if (texture == m_FirstTarget)
        m_FirstTarget = nullptr;
    if (texture == m_SecondTarget)
        m_SecondTarget = nullptr;
    ReleaseTemp(texture);
}

RenderTexture* ImageFilters::ReplaceWithLDRTarget(RenderTexture* spare)
{
    // Null stays null; DoRender then takes a new temporary, already in the LDR format.
    if (spare == nullptr)
        return nullptr;
    RenderTexture* replacement = GetImageEffectTemp(false, false, 1);
    ReleaseTemp(spare);
    // A member that held the old texture follows to the replacement, so the final clean-up
    // releases the one still in use.
    if (spare == m_FirstTarget)
        m_FirstTarget = replacement;
    if (spare == m_SecondTarget)
        m_SecondTarget = replacement;
    return replacement;
}

void ImageFilters::DoRender(RenderTexture* destination, bool usesIntermediateTarget, bool opaqueStage,
                            bool needsIntermediateTarget, bool hdr)
{
    if (!CanRunFilters())
        return;
    // The answer when nothing gets drawn below: the target that was active on entry.
    m_FinalTarget = RenderTexture::GetActive();

    RenderTexture* source;
    RenderTexture* chainDestination = destination;
    if (opaqueStage)
    {
        source = m_FirstTarget;
        // When a later stage still reads the image, the opaque stage ends in the second target
        // instead of the caller's destination.
        if (usesIntermediateTarget || (!m_RegularFilters.empty() && !needsIntermediateTarget))
            chainDestination = m_SecondTarget;
    }
    else
        source = GetSourceTarget(usesIntermediateTarget, needsIntermediateTarget);

    const ImageFilterState saved = g_FilterState;
    g_FilterState = {false, source, chainDestination};

    // A copy: callbacks may add or remove filters.
    const dynamic_array<ImageFilter> filters(opaqueStage ? m_OpaqueFilters : m_RegularFilters);
    bool hdrNow = hdr;
    RenderTexture* spare = nullptr;
    RenderTexture* lastSource = nullptr;
    GfxDevice& device = GetGfxDevice();
    // Two textures are enough for a chain of any length. Four filters from source S with one
    // temporary T run S to T, T to S, S to T, then T to the destination.
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        RenderTexture* target = chainDestination;
        if (i + 1 < filters.size())
        {
            // Intermediate targets become LDR from the converting filter on. With HDR source S and
            // filters A, B, C where B converts, A draws S into a new HDR texture T; S is then
            // exchanged for an LDR texture that B draws into; T is released after B, and C draws
            // from the LDR texture into the destination.
            if (filter.transformsToLDR && hdrNow)
            {
                spare = ReplaceWithLDRTarget(spare);
                hdrNow = false;
            }
            if (spare == nullptr)
                spare = GetImageEffectTemp(false, hdrNow, 1);
            target = spare;
        }

        g_FilterState.inFilter = true;
        RenderSurfaceHandle color = nullptr, depth = nullptr;
        if (GetBlitTargetSurfaces(target, color, depth))
        {
            // The old contents of the target are given up before the filter draws. Depth borrowed
            // from the source is exempt, as it holds the scene depth that filters may still test
            // against.
            if (color != nullptr && !color->backBuffer)
                device.DiscardContents(color);
            const bool sourceDepth = source != nullptr && depth == source->GetDepthSurface();
            if (depth != nullptr && !depth->backBuffer && !sourceDepth)
                device.DiscardContents(depth);
            if (filter.callback != nullptr)
                filter.callback(filter.behaviour, source, target);
        }
        g_FilterState.inFilter = false;

        // The source becomes the next filter's target (ping-pong), except
        // after an HDR-to-LDR switch, which gives the HDR source back at once.
        RenderTexture* oldSource = source;
        source = target;
        if (i + 1 == filters.size())
        {
            lastSource = oldSource;
            break;
        }
        spare = oldSource;
        if (filter.transformsToLDR && hdr && !hdrNow)
        {
            // The old source is still HDR and must not serve as a target for the LDR part of the
            // chain; with no spare left, the next step takes a new texture.
            ReleaseTarget(oldSource);
            spare = nullptr;
        }
        else if (oldSource != nullptr)
            oldSource->SetVerticalTexelSizeSign(true);
    }

    bool blitted = false;
    // With no filter to move it, the image would stay in the intermediate target, so a plain copy
    // brings it to the destination.
    if (usesIntermediateTarget && !opaqueStage && filters.empty())
    {
        Blit(source, destination);
        blitted = true;
    }

    // Rendering after the filters keeps testing against the scene depth.
    RenderTexture* current = g_FilterState.destination;
    RenderTexture* chainSource = g_FilterState.source;
    if (chainSource != nullptr && chainSource->GetDepthSurface() != nullptr && current != nullptr)
    {
        const RenderSurfaceBase* active = device.GetActiveRenderDepthSurface();
        const RenderSurfaceBase* wanted = chainSource->GetDepthSurface();
        const int width = active != nullptr ? active->width : 0, height = active != nullptr ? active->height : 0;
        const int samples = active != nullptr ? active->samples : 1;
        // Colour and depth can be bound together only with equal size and sample count. Without an
        // active depth surface the width and height are 0, so nothing is rebound.
        if (active != wanted && width == wanted->width && height == wanted->height && samples == wanted->samples)
        {
            RenderSurfaceHandle color = device.GetActiveRenderColorSurface(0);
            RenderTexture* textures[1] = {current};
            RenderTexture::SetActiveMRT(1, &color, chainSource->GetDepthSurface(), textures, 0, -1, 0);
        }
    }

    // The caller's target remains the final one unless something was really drawn into the chain's
    // destination.
    if (!filters.empty() || blitted)
        m_FinalTarget = chainDestination;
    if (lastSource != nullptr)
        lastSource->SetVerticalTexelSizeSign(true);
    // Only temporaries taken inside the loop are released here. The two members live on after the
    // opaque stage, and the destinations hold the result.
    for (RenderTexture* leftover : {spare, lastSource})
        if (leftover != nullptr && leftover != m_FirstTarget && leftover != m_SecondTarget &&
            leftover != chainDestination && leftover != destination)
            ReleaseTemp(leftover);

    if (!opaqueStage)
    {
        // The second target goes back to the pool just below, so it must not remain as the final
        // target.
        if (m_SecondTarget != nullptr && m_SecondTarget == m_FinalTarget)
            m_FinalTarget = nullptr;
        ReleaseTemp(m_FirstTarget);
        ReleaseTemp(m_SecondTarget);
        m_FirstTarget = m_SecondTarget = nullptr;
    }
    // A chain may have been started from inside another chain's filter; the outer filter goes on
    // with its own source and destination.
    g_FilterState = saved;
}

Kyvex::Material* ImageFilters::GetBlitCopyMaterial()
{
    if (Kyvex::Material* material = g_BlitCopyMaterial)
        return material;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    if (shader == nullptr)
    {
        // Nothing is cached in this case, so a later call looks for the shader again.
        LogMessage("Unable to use Blit. Shader is not yet initialized!", 0, __FILE__, __LINE__, kLogModeError, 0);
        return nullptr;
    }
    Kyvex::Material* material = Kyvex::Material::CreateMaterial(*shader, Kyvex::Material::kSharedMaterialHideFlags);
    g_BlitCopyMaterial = material;
    return material;
}

// The material was made here, so it goes here too (unless something
// destroyed it already).
void ImageFilters::ForgetBlitCopyMaterial()
{
    if (Kyvex::Material* material = g_BlitCopyMaterial)
        DestroyObjectByInstanceID(material->GetInstanceID());
    g_BlitCopyMaterial = PPtr<Kyvex::Material>();
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination)
{
    // Only a null source with a real destination takes the pixel grab below. With both null the
    // material is still drawn, just without a main texture.
    if (source != nullptr || destination == nullptr)
    {
        if (Kyvex::Material* material = GetBlitCopyMaterial())
            BlitWithMaterial(source, destination, *material, -1, true, -1);
        return;
    }
    // The whole destination is the fallback; a current camera narrows the area to its own render
    // rectangle.
    Rectf rect(0.0f, 0.0f, float(destination->GetGLWidth()), float(destination->GetGLHeight()));
    if (RenderManager* manager = GetRenderManagerPtr())
        if (Camera* camera = manager->GetCurrentCamera())
            rect = camera->GetRenderRectangle();
    const RectInt pixels = AdjustScreenRectForDevice(GetGfxDevice(), RoundRectToInt(rect));
    destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
}

void ImageFilters::BlitWithMaterial(Texture* source, RenderTexture* destination, Kyvex::Material& material,
                                    int pass, bool setTarget, int face)
{
    const int flags = BlitTargetFlags();
    // A multisampled active target leads to a new activation even when the caller asked to keep
    // the current target.
    if (flags != 0 || setTarget)
        SetBlitRenderTarget(destination, flags, face);

    float uScale = 1.0f, vScale = 1.0f;
    bool flip = false;
    const bool mainTexSet = BindMainTexture(material, source);
    if (source != nullptr)
    {
        flip = source->GetTexelSizeY() < 0.0f;
        if (source->GetUsageMode() == 6)
        {
            // With 300 texels of data in a texture 512 wide, uScale is 300 / 512 = 0.586, so the
            // quad does not sample the padding.
            uScale = float(source->GetDataWidth()) / float(source->GetGLWidth());
            vScale = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }

    GfxDevice& device = GetGfxDevice();
    {
        // The inner block sets how long the full-screen projection lasts: the saved matrices
        // return at its end, after the last pass.
        SavedDeviceMatrices savedMatrices(device);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        const int passCount = material.GetPassCount();
        if (pass == -1)
        {
            // -1 draws the passes in order, one over the other, into the same target; other values
            // must lie in 0..passCount - 1.
            for (int i = 0; i < passCount; ++i)
                DrawBlitQuad(ApplyPass(material, i), flip, uScale, vScale);
        }
        else if (pass < 0 || pass >= passCount)
        {
            char message[512];
            std::snprintf(message, sizeof(message), "Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d",
                          pass, material.GetName(), passCount);
            LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, material.GetInstanceID());
        }
        else
            DrawBlitQuad(ApplyPass(material, pass), flip, uScale, vScale);
    }
    if (mainTexSet)
        material.SetTexture(MainTexName(), nullptr);
}

void ImageFilters::BlitMultiTap(Texture* source, RenderTexture* destination, Kyvex::Material& material,
                                int tapCount, const BlitTap* taps, int face)
{
    // At least one tap is allowed whatever the device reports, and at most kMaxBlitTaps; each tap
    // uses a texture coordinate set of its own.
    const int tapLimit = std::min(kMaxBlitTaps, std::max(1, GetGpuCaps().maxTextureCoords));
    // Checked before the target changes, so a rejected call leaves the device and the material as
    // they were.
    if (tapCount < 0 || tapCount > tapLimit || (tapCount > 0 && taps == nullptr))
    {
        char message[256];
        std::snprintf(message, sizeof(message), "Graphics.BlitMultiTap: %d offsets, at most %d are supported",
                      tapCount, tapLimit);
        LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, material.GetInstanceID());
        return;
    }
    SetBlitRenderTarget(destination, BlitTargetFlags(), face);

    const bool mainTexSet = BindMainTexture(material, source);
    bool flip = false;
    // Without a source the texel size stays 0, and each tap falls on the plain corner coordinate.
    float texelX = 0.0f, texelY = 0.0f;
    if (source != nullptr)
    {
        flip = source->GetTexelSizeY() < 0.0f;
        texelX = 1.0f / float(source->GetGLWidth());
        texelY = 1.0f / float(source->GetGLHeight());
    }
    // Without taps the offsets are zero.
    const BlitTap first = tapCount > 0 ? taps[0] : BlitTap();
    static const int32_t blurOffsets = FastPropertyName::GetOrCreateIndex("_BlurOffsets");

    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices savedMatrices(device);
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    const float vLow = flip ? 1.0f : 0.0f, vHigh = flip ? 0.0f : 1.0f;
    // Each row is u, v, x, y. For a flipped source v runs from 1 at the bottom to 0 at the top.
    const float corners[4][4] = {{0, vLow, 0, 0}, {0, vHigh, 0, 1}, {1, vHigh, 1, 1}, {1, vLow, 1, 0}};
    const int passCount = material.GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        // Set before the pass is applied, so that the pass sees it. It carries the first tap's
        // offset in texels, with w = 1 telling the shader that the source is flipped.
        material.SetColor(blurOffsets, ColorRGBAf(first.x, first.y, 0.0f, flip ? 1.0f : 0.0f));
        const VertexChannelBindings* channels = ApplyPass(material, pass);
        if (channels == nullptr)
            continue;
        device.ImmediateBegin(kPrimitiveQuads, channels);
        for (const float(&corner)[4] : corners)
        {
            const float u = corner[0], v = corner[1];
            // Offsets are given in texels: x = 2 on a source 256 wide shifts u by 2 / 256 =
            // 0.0078. With a flipped source v runs the other way, so y is negated to keep the
            // tap's direction on screen. The coordinates must come before the vertex that uses
            // them.
            for (int tap = 0; tap < tapCount; ++tap)
                device.ImmediateTexCoord(tap, taps[tap].x * texelX + u, (flip ? -taps[tap].y : taps[tap].y) * texelY + v,
                                         0.0f);
            device.ImmediateVertex(corner[2], corner[3], 0.1f);
        }
        device.ImmediateEnd();
    }
    if (mainTexSet)
        material.SetTexture(MainTexName(), nullptr);
}
