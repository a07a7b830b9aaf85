/*
 * Holds a light's settings and keeps the values derived from them in step: final color, spot cone
 * factors, light texture and kind, halo and flare. Setters for type, color, intensity, range, spot
 * angle and cookie store the value and run UpdateDerivedValues, which ends by syncing the effects.
 * A transform change on a linked light refreshes the cached matrix and position first, since the
 * effects read them. Halos and flares are reached through hook tables and tracked by handles,
 * where 0 means no halo and -1 no flare.
 */
#include "Runtime/Lighting/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Types/StoredBitField.h"
#include "Runtime/Lighting/LightEffects.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
constexpr UInt32 kHiddenInInspectorFlag = 0x800;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// The mask keeps the shift within 0 to 31, as shifting a 32-bit value further is undefined. Layer
// 5 gives 32.
uint32_t LayerBitOf(const Kyvex::GameObject& gameObject) { return 1u << (gameObject.GetLayer() & 31u); }

// The lens flare reference: kept as stored; flares are drawn elsewhere.
struct StoredFlareReference
{
    // A reference, so reading stored data writes straight into the light's own m_FlareInstanceID.
    int& instanceID;
    static const char* GetTypeString() { return "PPtr<Flare>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtrData(instanceID);
    }
};
} // namespace

template<class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(type, "m_Type", kHiddenInInspectorFlag);
    transfer.Transfer(resolution, "m_Resolution");
    transfer.Transfer(strength, "m_Strength");
    transfer.Transfer(bias, "m_Bias");
    transfer.Transfer(normalBias, "m_NormalBias");
}

// InitializeClass registers this under Light's class ID, which is what the unchecked cast relies
// on.
void OnLightTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Light*>(receiver)->TransformChanged();
}

bool Light::IsOnActiveGameObject() const
{
    const Kyvex::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActive();
}

Light::Light(MemLabelIdentifier label, int mode) : Behaviour(label, mode), m_ManagerNode(this)
{
    const LightCommandBufferHooks& hooks = GetLightCommandBufferHooks();
    // Without a create hook no command buffers are made here, so later uses test the pointer as
    // well as their own hook.
    if (hooks.create != nullptr)
        m_CommandBuffers = hooks.create();
}

Light::~Light()
{
    // Takes the node off whatever list it is in, so that no list keeps pointing at a destroyed
    // light.
    m_ManagerNode.RemoveFromList();
    RemoveHaloAndFlare();
    const LightCommandBufferHooks& hooks = GetLightCommandBufferHooks();
    if (m_CommandBuffers != nullptr && hooks.destroy != nullptr)
        hooks.destroy(m_CommandBuffers);
}

void Light::CleanupBeforeDestroy()
{
    Behaviour::CleanupBeforeDestroy();
    const LightCommandBufferHooks& hooks = GetLightCommandBufferHooks();
    // This only empties the command buffers; the destructor destroys the object that holds them.
    if (m_CommandBuffers != nullptr && hooks.removeAll != nullptr)
        hooks.removeAll(*m_CommandBuffers);
}

LightCommandBufferHooks& GetLightCommandBufferHooks()
{
    // One shared table, built on the first call and returned by mutable reference so that its
    // supplier can fill it in.
    static LightCommandBufferHooks hooks;
    return hooks;
}

LightEffectsHooks& GetLightEffectsHooks()
{
    static LightEffectsHooks hooks;
    return hooks;
}

void Light::RegisterClass() { RegisterClassAfterBase<Light, Behaviour>("Light", false); }

void Light::InitializeClass()
{
    // Data stored under m_IndirectIntensity is read into the field that Transfer names
    // m_BounceIntensity.
    RegisterFieldRename("Light", "m_IndirectIntensity", "m_BounceIntensity");
    RegisterMessageCallback(kClassID, kOnTransformChanged, OnLightTransformChanged, kMessageParameterInt);
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Type, "m_Type", kHiddenInInspectorFlag);
    StoredColorRGBAf color{m_Color, 0};
    transfer.Transfer(color, "m_Color", kHiddenInInspectorFlag);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kHiddenInInspectorFlag);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kHiddenInInspectorFlag);
    // Version 2 and older had no cookie size: it was twice the spot angle.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(2))
        m_CookieSize = 2.0f * m_SpotAngle;
    else
        transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kHiddenInInspectorFlag);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", 0x800001);
    // Brings the stream back to its alignment after the flags above, before the flare reference.
    transfer.Align();
    StoredFlareReference flare{m_FlareInstanceID};
    transfer.Transfer(flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    StoredBitField cullingMask{m_CullingMask};
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
    // Intensities stored before version 6 were half as bright (and in
    // linear space when the project renders linear).
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(5))
    {
        // The doubling comes before the gamma conversion. The curve is not linear, so the other
        // order would give a different brightness. A stored 0.5 is converted as 1.0.
        m_Intensity *= 2.0f;
        if (IsLinearColorSpace())
            m_Intensity = LinearToGamma(m_Intensity);
    }
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Light)

void Light::ResetToDefaults()
{
    // The fields are set directly, not through the setters, so nothing derived is refreshed here;
    // AwakeAfterLoad does that through UpdateDerivedValues.
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    // Instance ID 0 stands for no texture, as it does in SetCookie.
    m_Cookie.SetInstanceID(0);
    m_DrawHalo = false;
    m_FlareInstanceID = 0;
    m_RenderMode = kLightRenderAuto;
    m_CullingMask = 0xFFFFFFFFu;
    m_Lightmapping = 4;
    m_BounceIntensity = 1.0f;
}

void Light::CheckConsistency()
{
    if (Texture* cookie = m_Cookie.Resolve())
    {
        const bool cube = cookie->GetClassID() == Cubemap::kClassID;
        // A point light needs a cubemap and the other types must not have one. A cubemap on a spot
        // light or a flat texture on a point light makes the two sides differ, and the cookie is
        // dropped.
        if (cube != (m_Type == kLightPoint))
            m_Cookie.SetInstanceID(0);
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie.SetInstanceID(0);
        }
    }
    m_Type = std::clamp(m_Type, 0, 3);
    // Only 1, 2 and 4 are accepted; 0, 3 or anything else becomes 4, the value ResetToDefaults
    // uses.
    if (m_Lightmapping != 1 && m_Lightmapping != 2 && m_Lightmapping != 4)
        m_Lightmapping = 4;
    m_Range = std::max(m_Range, 0.0f);
    // Half the angle then lies between 0.5 and 89.5 degrees, where neither the sine nor the cosine
    // that UpdateDerivedValues divides by is zero.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.bias = std::clamp(m_Shadows.bias, 0.0f, 10.0f);
    m_Shadows.normalBias = std::clamp(m_Shadows.normalBias, 0.0f, 3.0f);
}

void Light::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Must come before UpdateDerivedValues, whose halo and flare updates read the cached position
    // and matrix. With bit 0 of mode set, or on a disabled or inactive light, the cached transform
    // is left alone.
    if ((mode & 1) == 0 && GetEnabled() && IsOnActiveGameObject())
        UpdateTransformCache();
    m_VertexLightDirty = true;
    UpdateDerivedValues();
}

void Light::AddToManager()
{
    // The light may have moved while it was not linked, when TransformChanged skips the cache, so
    // the transform is read again before the halo and flare are placed.
    UpdateTransformCache();
    GetLightManager().Link(*this);
    SyncHalo();
    SyncFlare();
}

void Light::RemoveFromManager()
{
    // The manager can be null here; the effects are removed in either case.
    if (LightManager* manager = GetLightManagerPtr())
        manager->Unlink(*this);
    RemoveHaloAndFlare();
}

void Light::RemoveHaloAndFlare()
{
    const LightEffectsHooks& hooks = GetLightEffectsHooks();
    if (m_HaloHandle != 0 && hooks.removeHalo != nullptr)
        hooks.removeHalo(m_HaloHandle);
    // Resetting the handles makes a repeated call harmless: the destructor calls this again after
    // RemoveFromManager may have done so.
    m_HaloHandle = 0;
    if (m_FlareHandle != -1 && hooks.removeFlare != nullptr)
        hooks.removeFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::TransformChanged()
{
    m_VertexLightDirty = true;
    // An unlinked light is only marked dirty; AddToManager reads its transform later.
    if (!IsAddedToManager())
        return;
    UpdateTransformCache();
    UpdateDerivedValues();
}

// Brings the halo in line with the current state, whatever it was before: adds one if it is wanted
// and missing, updates it, or removes it. Callers can therefore run it after any change.
void Light::SyncHalo()
{
    const LightEffectsHooks& hooks = GetLightEffectsHooks();
    Kyvex::GameObject* gameObject = GetGameObject();
    if (m_DrawHalo && gameObject != nullptr && gameObject->IsActive() && GetEnabled() && hooks.addHalo != nullptr)
    {
        if (m_HaloHandle == 0)
            m_HaloHandle = hooks.addHalo();
        if (m_HaloHandle == 0)
            return; // the manager is full: the next update tries again
        const RenderSettings* settings = GetRenderSettings();
        // Without render settings the strength is 0.5. It scales the size directly, so a range of
        // 10 gives a halo of size 5, while the color uses the strength after gamma conversion.
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
        const float scale = m_Intensity * LinearToGamma(strength);
        const ColorRGBAf color(m_Color.r * scale, m_Color.g * scale, m_Color.b * scale, m_Color.a * scale);
        hooks.updateHalo(m_HaloHandle, m_WorldPosition, color.ToColorRGBA32(), strength * m_Range,
                         LayerBitOf(*gameObject));
        return;
    }
    if (m_HaloHandle != 0 && hooks.removeHalo != nullptr)
        hooks.removeHalo(m_HaloHandle);
    m_HaloHandle = 0;
}

void Light::SyncFlare()
{
    constexpr uint32_t kFlareIgnoreLayers = 6; // the ignore-raycast and transparent-effects layers
    const LightEffectsHooks& hooks = GetLightEffectsHooks();
    Kyvex::GameObject* gameObject = GetGameObject();
    // Asking the hook as well as testing the ID means that an ID which is not a flare counts as
    // having none, and an existing flare is then removed below.
    const bool hasFlare = hooks.isFlare != nullptr && m_FlareInstanceID != 0 && hooks.isFlare(m_FlareInstanceID);
    if (hasFlare && gameObject != nullptr && gameObject->IsActive() && GetEnabled())
    {
        const bool infinite = m_Type == kLightDirectional;
        // A directional light has no useful position, so its forward direction is passed in that
        // place and the infinite flag tells the two apart.
        const Vector3f position = infinite ? GetWorldForward() : m_WorldPosition;
        if (m_FlareHandle == -1)
            m_FlareHandle = hooks.addFlare();
        // No flare could be added. The handle stays -1, so the next sync tries again.
        if (m_FlareHandle == -1)
            return;
        const RenderSettings* settings = GetRenderSettings();
        const ColorRGBAf color(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity,
                               m_Color.a * m_Intensity);
        hooks.updateFlare(m_FlareHandle, m_FlareInstanceID, position, infinite, color, LayerBitOf(*gameObject),
                          kFlareIgnoreLayers, settings != nullptr ? settings->GetFlareStrength() : 1.0f,
                          settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f);
        return;
    }
    if (m_FlareHandle != -1 && hooks.removeFlare != nullptr)
        hooks.removeFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::SetDrawHalo(bool draw)
{
    m_DrawHalo = draw;
    SyncHalo();
}

void Light::SetFlare(int flareInstanceID)
{
    // Nothing but the flare depends on this ID, so the full UpdateDerivedValues is not needed.
    m_FlareInstanceID = flareInstanceID;
    SyncFlare();
}

// Fills the cache from the cached transform and m_FinalColor, so UpdateTransformCache and
// UpdateDerivedValues must have run for the current settings.
void Light::RefreshVertexLightCache()
{
    VertexLightCache& cache = m_VertexLight;
    const Vector3f forward = GetWorldForward();
    switch (m_Type)
    {
    case kLightSpot:
        // A w of 1 marks a position; the directional case stores a direction with w 0.
        cache.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        cache.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        // Falls with the square of the range: range 5 gives 1 and range 10 gives 0.25. Multiplied
        // by the squared distance it reaches 25 at the edge of the range, whatever the range is.
        cache.quadAttenuation = 25.0f / (m_Range * m_Range);
        cache.spotAngle = m_SpotAngle;
        break;
    case kLightDirectional:
        cache.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        cache.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        cache.quadAttenuation = 0.0f;
        // Directional and point lights have no cone, and -1 cannot be mistaken for a real angle.
        cache.spotAngle = -1.0f;
        break;
    case kLightPoint:
        cache.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        cache.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        cache.quadAttenuation = 25.0f / (m_Range * m_Range);
        cache.spotAngle = -1.0f;
        break;
    case kLightArea:
        // An area light keeps the position, direction and attenuation from before; only color,
        // range and type below are refreshed.
        break;
    default:
        ErrorStringObject("Unsupported light type", GetInstanceID());
        break;
    }
    cache.color = m_FinalColor;
    cache.range = m_Range;
    cache.type = m_Type;
}

void Light::UpdateTransformCache()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    // Without a transform the last cached matrix and position stay in use.
    if (transform == nullptr)
        return;
    // Leaving scale out keeps the rotation rows at unit length, so GetWorldForward need not
    // normalize.
    m_WorldToLocal = transform->GetWorldToLocalMatrixNoScale();
    m_WorldPosition = transform->GetPosition();
}

Vector3f Light::GetWorldForward() const
{
    // The rows of the world-to-local rotation are the local axes in world space.
    return Vector3f(m_WorldToLocal.Get(2, 0), m_WorldToLocal.Get(2, 1), m_WorldToLocal.Get(2, 2));
}

void Light::UpdateDerivedValues()
{
    // Intensity is multiplied in before the conversion to linear, so it acts in gamma space, which
    // is also why Transfer converts old intensities to gamma. Alpha is scaled but not converted.
    m_FinalColor = ColorRGBAf(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity,
                              m_Color.a * m_Intensity);
    if (IsLinearColorSpace())
    {
        m_FinalColor.r = GammaToLinear(m_FinalColor.r);
        m_FinalColor.g = GammaToLinear(m_FinalColor.g);
        m_FinalColor.b = GammaToLinear(m_FinalColor.b);
    }
    // A spot angle of 90 degrees has a half angle of 45, giving a cotangent of 1 and an inverse
    // cosine of about 1.414.
    const float half = m_SpotAngle * 0.5f * kDegreesToRadians;
    m_CotanHalfSpotAngle = std::cos(half) / std::sin(half);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(half);
    // The vertex-light cache copies the final color, range and angle, so it is out of date after
    // any change that leads here.
    m_VertexLightDirty = true;
    ChooseLightTexture();
    SyncHalo();
    SyncFlare();
}

void Light::ChooseLightTexture()
{
    // The cookie is resolved rather than judged by its ID, so an ID whose texture cannot be found
    // counts as no cookie and the fallbacks below apply.
    const int cookie = m_Cookie.Resolve() != nullptr ? m_Cookie.GetInstanceID() : 0;
    switch (m_Type)
    {
    case kLightPoint:
    {
        const Texture* attenuation = GetBuiltinAttenuationTexture();
        // The light's own cookie wins over the built-in attenuation texture; 0 is left when
        // neither exists.
        m_LightTexture = cookie != 0 ? cookie : (attenuation != nullptr ? attenuation->GetInstanceID() : 0);
        m_LightMatrixMode = 1;
        m_LightKind = cookie != 0 ? kLightKindPointCookie : kLightKindPoint;
        break;
    }
    case kLightDirectional:
        m_LightTexture = cookie;
        m_LightMatrixMode = cookie != 0 ? 2 : 3;
        m_LightKind = cookie != 0 ? kLightKindDirectionalCookie : kLightKindDirectional;
        break;
    case kLightSpot:
    {
        const RenderSettings* settings = GetRenderSettings();
        // The shared spot cookie is looked up only for an enabled light on an active object;
        // otherwise a spot light without its own cookie gets texture 0.
        const Texture* spotCookie =
            settings != nullptr && GetEnabled() && IsOnActiveGameObject() ? settings->GetSpotCookie() : nullptr;
        m_LightTexture = cookie != 0 ? cookie : (spotCookie != nullptr ? spotCookie->GetInstanceID() : 0);
        m_LightMatrixMode = 0;
        // Unlike point and directional lights, a spot light has the same kind with and without its
        // own cookie.
        m_LightKind = kLightKindSpot;
        break;
    }
    default: // area lights keep what they had
        break;
    }
}

void Light::SetType(int type)
{
    m_Type = type;
    UpdateDerivedValues();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdateDerivedValues();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    UpdateDerivedValues();
}

void Light::SetRange(float range)
{
    m_Range = range;
    UpdateDerivedValues(); // halo size, vertex-light attenuation
}

void Light::SetSpotAngle(float degrees)
{
    m_SpotAngle = degrees;
    UpdateDerivedValues();
}

Texture* Light::GetCookie() const { return m_Cookie.Resolve(); }

void Light::SetCookie(Texture* cookie)
{
    // Only the instance ID is kept, so the light does not own the texture; null clears the cookie.
    m_Cookie.SetInstanceID(cookie != nullptr ? cookie->GetInstanceID() : 0);
    UpdateDerivedValues();
}

bool Light::HasValidShape() const
{
    // Directional and area lights have no minimum and pass whatever their range is. A spot light
    // needs both range and angle to be at least 0.001.
    if (m_Type == kLightPoint)
        return m_Range >= 1e-8f;
    if (m_Type == kLightSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    return true;
}

int Light::ResolveShadowResolution() const
{
    // Anything but -1 is the light's own choice and is returned as it is; -1 defers to the current
    // quality level.
    if (m_Shadows.resolution != -1)
        return m_Shadows.resolution;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The index is checked against the level count before GetCurrent is used; without a valid
    // level the result is 0.
    const bool hasLevel = quality != nullptr && quality->GetCurrentIndex() >= 0 &&
                          quality->GetCurrentIndex() < quality->GetLevelCount();
    return hasLevel ? quality->GetCurrent().shadowResolution : 0;
}

float Light::GetBrightness() const
{
    // The weights add up to 1, so a white light of intensity 2 has brightness 2. The stored color
    // is used, not m_FinalColor, so the result does not depend on the project's color space.
    return m_Intensity * (0.3f * m_Color.r + 0.59f * m_Color.g + 0.11f * m_Color.b);
}
