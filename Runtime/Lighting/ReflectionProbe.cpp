/*
 * Gives a probe its stored settings, its place in the manager's list and the texture that
 * reflections read. Requests pass from the probe into the manager's numbered queues, and the
 * manager's processing hands back a render context, an own texture and a valid flag.
 * GetTextureInstanceID turns the mode and that state into one texture ID, on which the decode
 * values and the manager's entry both rest. A probe must be listed before its requests count, and
 * leaving the list releases the own texture and the borrowed context.
 */
#include "Runtime/Lighting/ReflectionProbe.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Types/StoredBitField.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// Hidden and never saved (the hide flags of engine-made objects).
constexpr unsigned kProbeObjectHideFlags = 61;
// The largest cube edge when no device has said what it takes.
constexpr int kFallbackMaxCubeSize = 16384;

// A reported size below 2 counts as unknown. This also keeps the upper bound at or above the lower
// bound of 2 in CheckConsistency, which std::clamp requires.
int MaxProbeResolution()
{
    const int deviceMax = GetGpuCaps().maxCubeMapSize;
    return deviceMax >= 2 ? deviceMax : kFallbackMaxCubeSize;
}
} // namespace

ReflectionProbe::~ReflectionProbe()
{
    // Destroyed while still listed (no deactivation came first): leave the list.
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->RemoveProbe(GetInstanceID());
    // Clearing the index first makes ReleaseTexture skip its manager update, so no entry is
    // refreshed for a probe that is being destroyed.
    m_Index = -1;
    ReleaseTexture();
}

void ReflectionProbe::RegisterClass() { RegisterClassAfterBase<ReflectionProbe, Behaviour>("ReflectionProbe", false); }

template<class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
    transfer.Transfer(m_Importance, "m_Importance");
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    StoredColorRGBAf background{m_BackGroundColor, 0};
    transfer.Transfer(background, "m_BackGroundColor");
    StoredBitField cullingMask{m_CullingMask};
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_BlendDistance, "m_BlendDistance");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    // The four bools above are stored back to back and padded once, after the run.
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    // Intensities stored before version 2 were linear.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        m_IntensityMultiplier = LinearToGamma(m_IntensityMultiplier);
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ReflectionProbe)

void ReflectionProbe::ResetToDefaults()
{
    // The values below match the member initializers in the header, so change both together. The
    // texture references and the realtime update state are left as they are.
    Behaviour::ResetToDefaults();
    m_Type = kReflectionProbeCube;
    m_Mode = kReflectionProbeBaked;
    m_RefreshMode = 0;
    m_TimeSlicingMode = 0;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10, 10, 10);
    m_BoxOffset = Vector3f(0, 0, 0);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_CullingMask = 0xFFFFFFFFu;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49 / 255.0f, 77 / 255.0f, 121 / 255.0f, 0);
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
}

void ReflectionProbe::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // A stored size beyond the device's largest cube map would overflow
    // the texture size arithmetic (6 faces of 65536 squared texels).
    m_Resolution = std::clamp(m_Resolution, 2, MaxProbeResolution());
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    // The negated test also catches NaN, which a plain std::max with the value first would let
    // through.
    if (!(m_NearClip > 0.01f))
        m_NearClip = 0.01f;
    m_ShadowDistance = std::max(m_ShadowDistance, 0.0f);
    // Must follow the near clip correction, since it builds on that value: near 0.3 with far 0.1
    // gives a far clip of 0.30001.
    m_FarClip = std::max(m_FarClip, m_NearClip + 0.00001f);
    m_IntensityMultiplier = std::max(m_IntensityMultiplier, 0.0f);
    m_BlendDistance = std::max(m_BlendDistance, 0.0f);
}

void ReflectionProbe::AwakeAfterLoad(int mode)
{
    // The base call comes first because it registers the probe, and RequestImmediateRender ignores
    // a probe that is not listed.
    Behaviour::AwakeAfterLoad(mode);
    if (m_RefreshMode != 2)
        RequestImmediateRender();
    if (m_Mode == kReflectionProbeRealtime && m_HDR && IsGfxDevice())
    {
        const int format = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
        // The range test must stay ahead of the lookup because it guards the array index. A format
        // outside the table counts as unsupported.
        if (format < 0 || format >= kRTFormatCount || !GetGpuCaps().supportsRenderTextureFormat[format])
        {
            WarningStringObject("HDR Render Texture not supported, disabling HDR on reflection probe.",
                                GetInstanceID());
            // From here on CreateRenderTexture picks the default non-HDR format for this probe.
            m_HDR = false;
        }
    }
}

void ReflectionProbe::AddToManager() { GetReflectionProbes().AddProbe(*this); }

void ReflectionProbe::RemoveFromManager()
{
    // The manager may be gone by the time a probe leaves; the rest of the cleanup runs regardless.
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->RemoveProbe(GetInstanceID());
    // Its queued requests are gone: a later enable may ask again.
    m_RenderScheduled = false;
    ReleaseTexture();
}

int ReflectionProbe::RequestRender(int timeSlicingMode)
{
    // A repeated call gets the ID of the request already queued, and nothing is queued twice.
    if (m_RenderScheduled)
        return m_RenderID;
    // A context still held from an earlier update goes back first, so the new request does not
    // start with it.
    DropRenderContext();
    // This path does not set m_RenderScheduled, so the early return above does not hold back a
    // later call on its account.
    if (timeSlicingMode == 2)
        RequestImmediateRender();
    else if (ReflectionProbes* probes = GetReflectionProbesPtr())
    {
        // The masks are 1, 2, 4, 8, 16 and 32, one bit per face. Together they make 63, the mask
        // that the other branch queues as a single request.
        if (timeSlicingMode == 1)
            for (int face = 0; face < 6; ++face)
                probes->QueueRequest(0, *this, 1 << face);
        else
            probes->QueueRequest(0, *this, 63);
        // These two follow the face requests in both slicing modes and carry the full mask once,
        // not once per face.
        probes->QueueRequest(1, *this, 63);
        probes->QueueRequest(2, *this, 63);
        // An unlisted probe stays unscheduled; otherwise later calls would return early although
        // it has no request waiting.
        m_RenderScheduled = probes->IsListed(this);
    }
    const TimeManager* time = GetTimeManagerPtr();
    // Calls that get this far within one frame share an ID, and without a time manager the ID is
    // 0.
    m_RenderID = time != nullptr ? time->GetFrameCount() : 0;
    return m_RenderID;
}

void ReflectionProbe::RequestImmediateRender()
{
    ReflectionProbes* probes = GetReflectionProbesPtr();
    // Awake and RequestRender call this without checking the mode, so baked and custom probes are
    // filtered out here.
    if (m_Mode == kReflectionProbeRealtime && probes != nullptr && probes->IsListed(this))
        probes->QueueRequest(3, *this, 63);
}

// The probe does not record the result. It becomes the own texture only through SetOwnTexture, so
// until then the caller has to keep track of it.
RenderTexture* ReflectionProbe::CreateRenderTexture(bool mipmaps) const
{
    auto* texture = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    if (texture == nullptr)
        return nullptr;
    // Defaults go in before the setters, which they would otherwise overwrite.
    texture->ResetToDefaults();
    texture->SetHideFlags(kProbeObjectHideFlags);
    texture->SetName(GetName());
    texture->SetWidth(m_Resolution);
    texture->SetHeight(m_Resolution);
    // Without a device the object is still made and sized, but it keeps its default colour format
    // and Create is not called.
    const bool device = IsGfxDevice();
    if (device)
        texture->SetColorFormat(m_HDR ? GetGfxDevice().GetDefaultHDRRenderTextureFormat()
                                      : GetGfxDevice().GetDefaultRenderTextureFormat());
    texture->SetDepthFormat(0);
    // Any type other than cube gets a flat 2D texture.
    texture->SetDimension(m_Type == kReflectionProbeCube ? kTexDimCube : kTexDim2D);
    // Only non-HDR textures in the linear colour space use sRGB conversion; HDR ones hold linear
    // values.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == kLinearColorSpace && !m_HDR);
    texture->SetMipMap(mipmaps);
    // Mip levels are not filled automatically, so the code that renders into the texture has to
    // write them.
    texture->SetGenerateMips(false);
    if (device)
        texture->Create();
    texture->AwakeAfterLoad(4);
    return texture;
}

RenderTexture* ReflectionProbe::GetOwnTexture() const { return InstanceIDToObjectOfClass<RenderTexture>(m_OwnTexture); }

// Only the ID is replaced: a texture set earlier is not destroyed here.
void ReflectionProbe::SetOwnTexture(RenderTexture* texture) { m_OwnTexture = texture != nullptr ? texture->GetInstanceID() : 0; }

void ReflectionProbe::DropRenderContext()
{
    // The context goes back to the pool at once: a probe that leaves
    // mid-update would otherwise keep it out of use for ever.
    if (m_RenderContext != nullptr)
        m_RenderContext->isFree = true;
    m_RenderContext = nullptr;
}

void ReflectionProbe::ReleaseTexture()
{
    if (RenderTexture* own = GetOwnTexture())
        DeleteSingleObject(own);
    // The ID and the valid flag are cleared before the lookup below, so a realtime probe's entry
    // falls back to the black cube and not to the texture just deleted.
    m_OwnTexture = 0;
    m_TextureValid = false;
    DropRenderContext();
    ReflectionProbes* probes = GetReflectionProbesPtr();
    // An index of -1 means the manager has no indexed entry to refresh.
    if (probes != nullptr && m_Index != -1)
    {
        PPtr<Texture> texture;
        texture.SetInstanceID(GetTextureInstanceID());
        probes->UpdateProbeTexture(*this, texture.Resolve());
    }
}

int ReflectionProbe::GetTextureInstanceID() const
{
    switch (m_Mode)
    {
    case kReflectionProbeBaked: return m_BakedTexture.GetInstanceID();
    case kReflectionProbeRealtime:
    {
        // Both tests are needed: the flag tells that a render finished, and the lookup catches a
        // texture destroyed since then.
        if (m_TextureValid && GetOwnTexture() != nullptr)
            return m_OwnTexture;
        // No realtime render has finished yet: the black cube.
        const Cubemap* black = GetBuiltinBlackCubeTexture();
        return black != nullptr ? black->GetInstanceID() : 0;
    }
    case kReflectionProbeCustom: return m_CustomBakedTexture.GetInstanceID();
    default:
        ErrorStringObject("Unknown probe mode: " + std::to_string(m_Mode), GetInstanceID());
        return 0;
    }
}

HDRDecodeValues ReflectionProbe::GetHDRDecodeValues() const
{
    PPtr<Texture> texture;
    texture.SetInstanceID(GetTextureInstanceID());
    return GetTextureHDRDecodeValues(texture.Resolve(), m_IntensityMultiplier);
}

Vector3f ReflectionProbe::GetPosition() const
{
    const Kyvex::GameObject* gameObject = GetGameObject();
    const auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Vector3f ReflectionProbe::GetWorldCenter() const { return GetPosition() + m_BoxOffset; }

Vector3f ReflectionProbe::GetExtents() const
{
    // The absolute value keeps extents non-negative for a negative size: (-10, 4, 6) gives (5, 2,
    // 3).
    return Vector3f(std::fabs(m_BoxSize.x), std::fabs(m_BoxSize.y), std::fabs(m_BoxSize.z)) * 0.5f;
}

void ReflectionProbe::SetBakedTexture(const Texture* texture)
{
    m_BakedTexture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
}

void ReflectionProbe::SetCustomTexture(const Texture* texture)
{
    m_CustomBakedTexture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
}

HDRDecodeValues GetTextureHDRDecodeValues(const Texture* texture, float intensity)
{
    // Without a texture the intensity plays no part in the result.
    if (texture == nullptr)
        return GetHDRDecodeValues(0, 0);
    return GetHDRDecodeValuesWithIntensity(texture->GetUsageMode(), texture->GetActiveTextureColorSpace(), intensity);
}
