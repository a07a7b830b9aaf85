#pragma once
// The scene's render settings (class 104, a level manager in context slot
// 22): fog, the ambient colours and intensity with the ambient probe
// rendering uses, the skybox material, halo and flare strengths, the
// default spot cookie, the default reflection and the sun. On load it
// rebuilds the runtime ambient probe and writes the fog values and
// keywords; the render loops call SetupAmbient once per camera render and
// read the probe and colours directly.
//
// Its class start-up creates the light manager and the reflection-probe
// manager (which gets the default reflection at awake); its clean-up
// destroys them.
//
// Threading: main thread. Ownership: references only (textures, material,
// cubemaps, the sun light belong to the object model).
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Cubemap;
class GfxDevice;
class Light;
struct ShaderKeywordSet;
class Texture2D;
namespace Kyvex
{
class Material;
}

// m_AmbientMode.
enum AmbientMode
{
    kAmbientSkybox = 0,   // the stored probe when a skybox material resolves, else the sky colour alone
    kAmbientTrilight = 1, // sky, equator and ground colours
    kAmbientFlat = 3,     // the sky colour
    kAmbientCustom = 4,   // the stored probe
};

class RenderSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = 104;

    RenderSettings(MemLabelIdentifier label, int mode) : LevelGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Old field names, then the light manager.
    static void InitializeClass();
    static void CleanupClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    // Spot cookie fallback, the attenuation texture, ambient probe, fog and,
    // unless just loaded from a file, the lights' textures.
    void AwakeAfterLoad(int mode) override;

    // The ambient built-ins of the device: glstate_lightmodel_ambient and
    // the sky, equator and ground colours x intensity (linearised in linear
    // colour space).
    void SetupAmbient(GfxDevice& device) const;
    // The fog built-ins and the FOG_* keywords of `keywords` (the global set).
    void ApplyFog(GfxDevice& device, ShaderKeywordSet& keywords) const;
    // Stores the switch and applies it to the current device and global keywords.
    void SetUseFog(bool fog);
    bool GetUseFog() const { return m_Fog; }
    // 1 - exp(-(density x distance)^2), 0 with fog off.
    float CalculateFogFactor(float distance) const;

    // What UpdateAllLights brings up to date on each light.
    enum LightUpdate
    {
        kUpdateLightAll = 0, // light texture, halo, flare
        kUpdateLightHalo = 1,
        kUpdateLightFlare = 2,
    };
    // Every loaded light picks its light texture again and brings its halo
    // and flare up to date (the spot cookie, halo or flare settings changed).
    void UpdateAllLights(LightUpdate kind = kUpdateLightAll) const;
    // _HaloFalloff: the halo texture, else the built-in halo falloff.
    void ApplyHaloTexture() const;
    // Rebuilds the runtime probe from the mode, colours and stored probes.
    void UpdateAmbientProbe();
    // The probe renderers without light probes are lit with (27 floats).
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_RuntimeAmbientProbe; }
    ColorRGBAf GetScaledAmbientSkyColor() const;
    // The stored ambient colours (gamma space, before the intensity).
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const { return m_AmbientGroundColor; }

    Kyvex::Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Kyvex::Material* material);
    Texture2D* GetSpotCookie() const;
    // Both update every light.
    void SetSpotCookie(Texture2D* cookie);
    void SetHaloStrength(float strength); // clamped to 0..1
    // m_Sun, else the brightest directional light, else null.
    Light* GetSun() const;

    void SetAmbientMode(int mode) { m_AmbientMode = mode; }
    int GetAmbientMode() const { return m_AmbientMode; }
    void SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground);
    void SetAmbientIntensity(float intensity) { m_AmbientIntensity = intensity; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    void SetStoredAmbientProbes(const SphericalHarmonicsL2& linear, const SphericalHarmonicsL2& gamma);
    void SetFog(int mode, const ColorRGBAf& color, float density, float linearStart, float linearEnd);
    int GetFogMode() const { return m_FogMode; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    int GetReflectionBounces() const { return m_ReflectionBounces; }
    // Stored as given; CheckConsistency brings it into 1..5.
    void SetReflectionBounces(int bounces) { m_ReflectionBounces = bounces; }

private:
    ColorRGBAf m_AmbientSkyColor, m_AmbientEquatorColor, m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;        // stored, for linear colour space
    SphericalHarmonicsL2 m_AmbientProbeInGamma; // stored, for gamma colour space
    float m_AmbientIntensity = 1.0f;
    int m_AmbientMode = kAmbientSkybox;
    SphericalHarmonicsL2 m_RuntimeAmbientProbe;
    float m_HaloStrength = 0.5f, m_FlareStrength = 1.0f, m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int m_FogMode = 3; // 1 linear, 2 exponential, 3 exponential squared
    ColorRGBAf m_FogColor;
    float m_LinearFogStart = 0.0f, m_LinearFogEnd = 300.0f, m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie, m_HaloTexture;
    PPtr<Kyvex::Material> m_SkyboxMaterial;
    float m_ReflectionIntensity = 1.0f;
    int m_DefaultReflectionMode = 0, m_DefaultReflectionResolution = 128, m_ReflectionBounces = 1;
    PPtr<Cubemap> m_CustomReflection, m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
};

// The loaded scene's settings, or null.
RenderSettings* GetRenderSettings();
