/*
 * Stores a scene's ambient, fog, halo, flare, cookie and default-reflection settings and pushes
 * them to the shader state, the lights and the reflection-probe manager. The class start-up
 * creates the light and probe managers, so it has to run before an instance awakes. Loading goes
 * through Transfer, which upgrades old data, and AwakeAfterLoad then derives the runtime ambient
 * probe and hands everything on. Many setters just store values: the derived state follows when
 * UpdateAmbientProbe, SetupAmbient, ApplyFog or AwakeAfterLoad next runs.
 */
#include "Runtime/Lighting/RenderSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/StoredSphericalHarmonics.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
constexpr UInt32 kHiddenInInspectorFlag = 0x800;
constexpr int kTexture2DClassID = 28;
// The three IDs have to stay consecutive and in this order, as ApplyFog computes the keyword from
// the fog mode: mode 3 gives 20 + 3 - 1 = 22.
constexpr int kKeywordFogLinear = 20, kKeywordFogExp = 21, kKeywordFogExp2 = 22;

// Gamma-to-linear of rgb only in linear colour space; alpha unchanged.
ColorRGBAf Linearised(const ColorRGBAf& color)
{
    if (!IsLinearColorSpace())
        return color;
    return ColorRGBAf(GammaToLinear(color.r), GammaToLinear(color.g), GammaToLinear(color.b), color.a);
}

// Alpha is scaled too, so a colour of alpha 1 at intensity 0.5 reaches the ambient shader values
// with alpha 0.5. Callers that also linearise do so after scaling, which makes the intensity act
// on the gamma-space colour.
ColorRGBAf Scaled(const ColorRGBAf& color, float scale)
{
    return ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
}
} // namespace

void RenderSettings::RegisterClass() { RegisterClassAfterBase<RenderSettings, LevelGameManager>("RenderSettings", false); }

// Both managers must exist before any settings object awakes, because AwakeAfterLoad takes the
// probe manager by reference without a null check. The renames let data stored under the old field
// names reach the names Transfer asks for.
void RenderSettings::InitializeClass()
{
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterFieldRename("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    LightManager::Create();
    ReflectionProbes::CreateInstance();
}

void RenderSettings::CleanupClass()
{
    LightManager::Destroy();
    ReflectionProbes::DestroyInstance();
}

// Reads or writes the stored fields, then, on reading, upgrades older data. The colours and probes
// go through wrappers bound to the members, so a read lands in the members with no copy back. The
// runtime ambient probe isn't stored; AwakeAfterLoad recomputes it.
template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Fog, "m_Fog", kHiddenInInspectorFlag);
    // Pads after the bool, so that the fields behind it start aligned.
    transfer.Align();
    StoredColorRGBAf fogColor{m_FogColor, 0};
    transfer.Transfer(fogColor, "m_FogColor", kHiddenInInspectorFlag);
    transfer.Transfer(m_FogMode, "m_FogMode", kHiddenInInspectorFlag);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kHiddenInInspectorFlag);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kHiddenInInspectorFlag);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kHiddenInInspectorFlag);
    const bool reading = transfer.IsReading();
    if (reading && transfer.IsVersionSmallerOrEqual(1))
    {
        // One ambient colour before the three: all three, flat.
        StoredColorRGBAf ambient{m_AmbientSkyColor, 0};
        transfer.Transfer(ambient, "m_AmbientLight");
        // Has to follow the transfer above, which has just filled the sky colour through its
        // wrapper.
        m_AmbientEquatorColor = m_AmbientGroundColor = m_AmbientSkyColor;
        m_AmbientMode = kAmbientFlat;
    }
    StoredColorRGBAf sky{m_AmbientSkyColor, 0}, equator{m_AmbientEquatorColor, 0}, ground{m_AmbientGroundColor, 0};
    transfer.Transfer(sky, "m_AmbientSkyColor");
    transfer.Transfer(equator, "m_AmbientEquatorColor");
    transfer.Transfer(ground, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kHiddenInInspectorFlag);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", kHiddenInInspectorFlag);
    StoredSphericalHarmonics probe{m_AmbientProbe}, probeInGamma{m_AmbientProbeInGamma};
    transfer.Transfer(probe, "m_AmbientProbe");
    transfer.Transfer(probeInGamma, "m_AmbientProbeInGamma");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", kHiddenInInspectorFlag);
    transfer.Transfer(m_Sun, "m_Sun");
    // The upgrades below rewrite members, so they must not run while saving.
    if (!reading)
        return;
    // Data this old has a single ambient probe, which then serves both colour spaces.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_AmbientProbeInGamma = m_AmbientProbe;
    // Flat mode takes its colour from the sky member (see UpdateAmbientProbe), while data up to
    // version 4 holds it in the equator member. Version 1 data passes through here as well,
    // unharmed, since its three colours were made equal above.
    if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        // UpdateAmbientProbe applies the intensity in gamma space when the project is linear, so
        // an old linear factor is converted to keep the same brightness: about 0.21 becomes 0.5,
        // which GammaToLinear later turns back into 0.21. Trilight intensities are kept as stored.
        // The ambient mode must already be final here, including the version 1 change to flat.
        if (m_AmbientMode != kAmbientTrilight && IsLinearColorSpace())
            m_AmbientIntensity = LinearToGamma(m_AmbientIntensity);
        // Unlike the ambient intensity, this is converted in either colour space.
        m_ReflectionIntensity = LinearToGamma(m_ReflectionIntensity);
    }
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(RenderSettings)

void RenderSettings::ResetToDefaults()
{
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    // With no skybox material assigned, this mode lights like flat mode with the sky colour.
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_SpotCookie.SetInstanceID(GetBuiltinResourceManager().GetResourceInstanceID(kTexture2DClassID, "Soft.psd"));
    m_HaloTexture.SetInstanceID(0);
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection.SetInstanceID(0);
}

// Brings values into the ranges the other methods expect. The fog setters don't clamp, so values
// set through them stay as given until this runs.
void RenderSettings::CheckConsistency()
{
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // An end before the start is moved just behind it: start 50 and end 10 give an end of 50.01.
    // Equal distances pass unchanged, and ApplyFog guards its division against them.
    if (m_LinearFogEnd < m_LinearFogStart)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

// Publishes the loaded values. The spot cookie is settled before the lights are refreshed, and the
// reflection goes to the probe manager last.
void RenderSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    static const FastPropertyName attenuation("_LightTextureB0");
    if (Quillform::PropertySheet* globals = GetGlobalShaderState().properties)
        if (const Texture2D* texture = GetBuiltinAttenuationTexture())
            globals->SetTexture(attenuation.index, texture);
    // Also catches the ID 0 that SetSpotCookie stores for null, so a cleared cookie turns back
    // into the built-in one at the next awake.
    if (m_SpotCookie.Resolve() == nullptr)
        m_SpotCookie.SetInstanceID(GetBuiltinResourceManager().GetResourceInstanceID(kTexture2DClassID, "Soft.psd"));
    UpdateAmbientProbe();
    // Fog values live in the device's parameter block, so without a device there is nothing to
    // write to.
    if (IsGfxDevice())
        ApplyFog(GetGfxDevice(), GetGlobalShaderState().keywords);
    ApplyHaloTexture();
    // Bit 0 of the mode skips the refresh of the lights.
    if ((mode & 1) == 0)
        UpdateAllLights();
    // Mode 0 takes the generated skybox cubemap, any other value the custom one. The instance ID
    // is passed without resolving it, as the manager falls back to the black cube when the texture
    // can't be found.
    const PPtr<Cubemap>& reflection = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection;
    GetReflectionProbes().SetDefaultReflection(reflection.GetInstanceID(), m_ReflectionIntensity);
}

// Refreshes the lights after a shared setting changed. kUpdateLightAll runs all three steps,
// kUpdateLightHalo just SyncHalo and kUpdateLightFlare just SyncFlare, which is why the two
// conditions below test for the opposite kind.
void RenderSettings::UpdateAllLights(LightUpdate kind) const
{
    std::vector<Object*> lights;
    Object::FindObjectsOfType(Light::kClassID, lights, false);
    for (Object* object : lights)
    {
        Light* light = static_cast<Light*>(object);
        if (kind == kUpdateLightAll)
            light->ChooseLightTexture();
        if (kind != kUpdateLightFlare)
            light->SyncHalo();
        if (kind != kUpdateLightHalo)
            light->SyncFlare();
    }
}

// Sets the global falloff texture, with the built-in halo when none is assigned or it doesn't
// resolve. If neither is available, the global keeps its earlier value.
void RenderSettings::ApplyHaloTexture() const
{
    static const FastPropertyName falloff("_HaloFalloff");
    Quillform::PropertySheet* globals = GetGlobalShaderState().properties;
    if (globals == nullptr)
        return;
    const Texture2D* texture = m_HaloTexture.Resolve();
    if (texture == nullptr)
        texture = GetBuiltinHaloTexture();
    if (texture != nullptr)
        globals->SetTexture(falloff.index, texture);
}

void RenderSettings::SetSpotCookie(Texture2D* cookie)
{
    m_SpotCookie.SetInstanceID(cookie != nullptr ? cookie->GetInstanceID() : 0);
    UpdateAllLights();
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = std::clamp(strength, 0.0f, 1.0f);
    UpdateAllLights(kUpdateLightHalo);
}

// Rebuilds the runtime probe from zero out of the mode, the colours and the intensity. Call it
// after changing any of these, as SetAmbientColors, SetStoredAmbientProbes and SetSkyboxMaterial
// don't.
void RenderSettings::UpdateAmbientProbe()
{
    const float intensity = m_AmbientIntensity;
    const bool linear = IsLinearColorSpace();
    m_RuntimeAmbientProbe.SetZero();
    // Skybox mode without a resolvable material falls through to the colour path below, where it
    // counts as flat.
    const bool skybox = m_AmbientMode == kAmbientSkybox && m_SkyboxMaterial.Resolve() != nullptr;
    if (m_AmbientMode == kAmbientCustom || skybox)
    {
        // The intensity is a gamma-space value, so 0.5 weights the probe by roughly 0.21 in linear
        // space and by 0.5 in gamma space.
        const float scale = linear ? GammaToLinear(intensity) : intensity;
        m_RuntimeAmbientProbe.AddWeighted(linear ? m_AmbientProbe : m_AmbientProbeInGamma, scale);
        return;
    }
    const ColorRGBAf sky = Linearised(Scaled(m_AmbientSkyColor, intensity));
    const bool flat = m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat;
    const ColorRGBAf equator = flat ? sky : Linearised(Scaled(m_AmbientEquatorColor, intensity));
    const ColorRGBAf ground = flat ? sky : Linearised(Scaled(m_AmbientGroundColor, intensity));
    // The equator colour lights all directions, and the two lights from above and below add what
    // sky and ground differ from it. For one channel with equator 0.1 and sky 0.3 the upper light
    // gets 0.2; a darker ground gives a negative light that takes brightness away. In flat mode
    // both differences are zero and the uniform part remains.
    m_RuntimeAmbientProbe.AddAmbientLight(equator);
    m_RuntimeAmbientProbe.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(sky.r - equator.r, sky.g - equator.g,
                                                                            sky.b - equator.b, 0.0f));
    m_RuntimeAmbientProbe.AddDirectionalLight(Vector3f(0, -1, 0), ColorRGBAf(ground.r - equator.r,
                                                                             ground.g - equator.g,
                                                                             ground.b - equator.b, 0.0f));
}

// Writes the ambient colours as shader vectors, apart from the probe: the mode isn't looked at, so
// all three colours are written even in flat or skybox mode.
void RenderSettings::SetupAmbient(GfxDevice& device) const
{
    static const int lightModel = BuiltinVectorIndexOf("glstate_lightmodel_ambient");
    static const int skyIndex = BuiltinVectorIndexOf("kyvex_AmbientSky");
    static const int equatorIndex = BuiltinVectorIndexOf("kyvex_AmbientEquator");
    static const int groundIndex = BuiltinVectorIndexOf("kyvex_AmbientGround");
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The extra scale applies after linearising, so the light-model value is exactly half of the
    // final sky colour, alpha included.
    const auto write = [&](int index, const ColorRGBAf& color, float scale) {
        const ColorRGBAf c = Linearised(Scaled(color, m_AmbientIntensity));
        SetBuiltinVectorValue(values, index, c.r * scale, c.g * scale, c.b * scale, c.a * scale);
    };
    write(lightModel, m_AmbientSkyColor, 0.5f);
    write(skyIndex, m_AmbientSkyColor, 1.0f);
    write(equatorIndex, m_AmbientEquatorColor, 1.0f);
    write(groundIndex, m_AmbientGroundColor, 1.0f);
}

// Writes the fog vectors and selects at most one fog keyword. Disabled fog counts as mode 0, which
// pushes the distances far out, zeroes the density and leaves the three keywords off.
void RenderSettings::ApplyFog(GfxDevice& device, ShaderKeywordSet& keywords) const
{
    static const int startIndex = BuiltinVectorIndexOf("kyvex_FogStart");
    static const int endIndex = BuiltinVectorIndexOf("kyvex_FogEnd");
    static const int densityIndex = BuiltinVectorIndexOf("kyvex_FogDensity");
    static const int paramsIndex = BuiltinVectorIndexOf("kyvex_FogParams");
    static const int colorIndex = BuiltinVectorIndexOf("kyvex_FogColor");
    const int mode = m_Fog ? m_FogMode : 0;
    const float s = mode != 0 ? m_LinearFogStart : 10000.0f;
    const float e = mode != 0 ? m_LinearFogEnd : 20000.0f;
    const float d = mode != 0 ? m_FogDensity : 0.0f;
    float z = 0.0f, w = 0.0f;
    // Gives z and w such that distance * z + w falls from 1 at the start to 0 at the end: for 0 to
    // 300, z is -1/300 and w is 1, so distance 150 yields 0.5. Nearly equal distances would divide
    // by about zero, so both stay 0 then.
    if (mode == 1 && std::fabs(e - s) > 0.0001f)
    {
        z = -1.0f / (e - s);
        w = e / (e - s);
    }
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    SetBuiltinVectorValue(values, startIndex, s, s, s, s);
    SetBuiltinVectorValue(values, endIndex, e, e, e, e);
    SetBuiltinVectorValue(values, densityIndex, d, d, d, d);
    SetBuiltinVectorValue(values, paramsIndex, d * 1.2011224f, d * 1.442695f, z, w);
    const ColorRGBAf fog = Linearised(m_FogColor);
    SetBuiltinVectorValue(values, colorIndex, fog.r, fog.g, fog.b, fog.a);
    // Clears the earlier mode's keyword first, since a change of mode would otherwise leave two
    // enabled.
    keywords.Disable(kKeywordFogLinear);
    keywords.Disable(kKeywordFogExp);
    keywords.Disable(kKeywordFogExp2);
    if (mode >= 1 && mode <= 3)
        keywords.Enable(kKeywordFogLinear + mode - 1);
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    if (IsGfxDevice())
        ApplyFog(GetGfxDevice(), GetGlobalShaderState().keywords);
}

// Returns the fogged share, 0 for none, by the squared exponential whatever the fog mode: density
// 0.01 at distance 100 gives 1 - exp(-1), about 0.63.
float RenderSettings::CalculateFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float x = m_FogDensity * distance;
    return 1.0f - std::exp(-(x * x));
}

// Stays in gamma space even in a linear project, unlike the values SetupAmbient writes.
ColorRGBAf RenderSettings::GetScaledAmbientSkyColor() const { return Scaled(m_AmbientSkyColor, m_AmbientIntensity); }

Kyvex::Material* RenderSettings::GetSkyboxMaterial() const { return m_SkyboxMaterial.Resolve(); }

void RenderSettings::SetSkyboxMaterial(Kyvex::Material* material)
{
    m_SkyboxMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
}

Texture2D* RenderSettings::GetSpotCookie() const { return m_SpotCookie.Resolve(); }

// An assigned sun that resolves wins; otherwise the light manager picks a directional light.
// Callers must expect null, for instance outside the light manager's lifetime.
Light* RenderSettings::GetSun() const
{
    if (Light* sun = m_Sun.Resolve())
        return sun;
    const LightManager* manager = GetLightManagerPtr();
    return manager != nullptr ? manager->FindBrightestDirectional(false) : nullptr;
}

void RenderSettings::SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground)
{
    m_AmbientSkyColor = sky;
    m_AmbientEquatorColor = equator;
    m_AmbientGroundColor = ground;
}

void RenderSettings::SetStoredAmbientProbes(const SphericalHarmonicsL2& linear, const SphericalHarmonicsL2& gamma)
{
    m_AmbientProbe = linear;
    m_AmbientProbeInGamma = gamma;
}

// Stores the values without applying them; ApplyFog has to follow for the device to see them.
void RenderSettings::SetFog(int mode, const ColorRGBAf& color, float density, float linearStart, float linearEnd)
{
    m_Fog = mode != 0;
    // Mode 0 turns fog off but keeps the last real mode, so SetUseFog(true) returns to it.
    if (mode != 0)
        m_FogMode = mode;
    m_FogColor = color;
    m_FogDensity = density;
    m_LinearFogStart = linearStart;
    m_LinearFogEnd = linearEnd;
}

RenderSettings* GetRenderSettings()
{
    return static_cast<RenderSettings*>(GetManagerContext().GetManager(kRenderSettingsSlot));
}
