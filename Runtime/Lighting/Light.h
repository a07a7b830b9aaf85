#pragma once
// The light component (class 108): a spot, directional, point or area light
// on a game object. It keeps its stored description (type, colour,
// intensity, range, spot angle, shadow settings, cookie, render mode,
// culling mask, lightmapping mode) and a few values derived from it and its
// transform: the final colour (colour x intensity, linearised in linear
// colour space), the spot cone terms, the light texture, the light-matrix
// mode and the light kind (the index of its light-type shader keyword).
// While enabled on an active game object it is linked into the light
// manager, which light culling walks, and registers its halo (when it draws
// one) and its lens flare (when it has one). It also caches what the
// fixed-function vertex lights need of it, rebuilt lazily after a change.
// It owns its command-buffer lists (LightCommandBuffers.h), made with it and
// emptied when it is cleaned up before destruction.
//
// Derived values are recomputed after loading, when the transform changes
// and when the render settings ask; the light has no per-frame update.
//
// Ownership: the cookie belongs to the texture system. Threading: main thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Lighting/LightCommandBuffers.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/PPtr.h"

class Texture;

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

// The shader keyword of a light: its built-in keyword index (0-4).
enum LightKind
{
    kLightKindSpot = 0,
    kLightKindDirectional = 1,
    kLightKindDirectionalCookie = 2,
    kLightKindPoint = 3,
    kLightKindPointCookie = 4,
};

// m_RenderMode.
enum LightRenderMode
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,   // always per pixel
    kLightRenderNotImportant = 2 // never per pixel
};

struct ShadowSettings
{
    int type = 0;            // 0 none, 1 hard, 2 soft
    int resolution = -1;     // 0-3; -1: the quality level's
    float strength = 1.0f;   // 0..1
    float bias = 0.05f;      // 0..10
    float normalBias = 0.4f; // 0..3

    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// What a fixed-function vertex light needs of a light, in world space.
struct VertexLightCache
{
    Vector4f position{0, 0, 0, 1};      // w 1; a directional light's direction with w 0
    Vector4f spotDirection{0, 0, 1, 1}; // spot lights' world +Z with w 0
    ColorRGBAf color{0, 0, 0, 1};       // the final colour
    float range = 0.0f;
    float quadAttenuation = 0.0f;       // 25 / range^2; 0 for directional lights
    float spotAngle = -1.0f;            // degrees; -1 for lights that are not spots
    int type = kLightDirectional;       // the type it was built for
};

class Light : public Behaviour
{
public:
    static constexpr int kClassID = 108;

    Light(MemLabelIdentifier label, int mode);
    ~Light() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The transform message handler and the old name of the bounce intensity.
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    // Gives up every command buffer of the light's lists.
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Stored settings ----------------------------------------------------
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; } // full cone, degrees
    void SetSpotAngle(float degrees);
    float GetCookieSize() const { return m_CookieSize; }
    const ShadowSettings& GetShadows() const { return m_Shadows; }
    void SetShadows(const ShadowSettings& shadows) { m_Shadows = shadows; }
    int GetShadowType() const { return m_Shadows.type; }
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    int GetLightmapping() const { return m_Lightmapping; }
    void SetLightmappingForTests(int mode) { m_Lightmapping = mode; }
    bool IsActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped) { m_ActuallyLightmapped = lightmapped; }
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float intensity) { m_BounceIntensity = intensity; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw);
    int GetFlareInstanceID() const { return m_FlareInstanceID; }
    void SetFlare(int flareInstanceID);
    int GetHaloHandle() const { return m_HaloHandle; }   // 0: none
    int GetFlareHandle() const { return m_FlareHandle; } // -1: none

    // --- Derived values -----------------------------------------------------
    // Final colour, spot cone terms, then the light texture.
    void UpdateDerivedValues();
    // Light texture, light-matrix mode and kind from the type and the cookie.
    void ChooseLightTexture();
    // World-to-local (no scale) matrix and world position from the transform.
    void UpdateTransformCache();
    // Registers, updates or removes the halo: one exists while the light
    // draws a halo, is enabled and its game object is active.
    void SyncHalo();
    // The same for the lens flare, while the flare reference names a flare.
    void SyncFlare();
    // Rebuilds the vertex-light cache from the derived values (the caller
    // clears the dirty flag). An unknown type logs "Unsupported light type"
    // and keeps position, direction and attenuation.
    void RefreshVertexLightCache();
    bool IsVertexLightCacheDirty() const { return m_VertexLightDirty; }
    void ClearVertexLightCacheDirty() { m_VertexLightDirty = false; }
    const VertexLightCache& GetVertexLightCache() const { return m_VertexLight; }

    // r, g, b: colour x intensity (linear in linear colour space); a: intensity x alpha.
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The world direction of the light's local +Z axis (where it shines).
    Vector3f GetWorldForward() const;
    int GetLightKind() const { return m_LightKind; }
    int GetLightMatrixMode() const { return m_LightMatrixMode; } // 0 spot, 1 point, 2/3 directional with/without cookie
    int GetLightTextureInstanceID() const { return m_LightTexture; }

    // Point lights need a range of at least 1e-8; spot lights range and
    // angle of at least 0.001; the others are always valid.
    bool HasValidShape() const;
    // The stored shadow resolution, or the quality level's when -1.
    int ResolveShadowResolution() const;
    // 2 for an area light, else the lightmapping mode.
    int LightmapModeForGI() const { return m_Type == kLightArea ? 2 : m_Lightmapping; }
    // intensity x (0.3 r + 0.59 g + 0.11 b) of the stored colour.
    float GetBrightness() const;

    ListNode<Light>& GetManagerNode() { return m_ManagerNode; }
    // One list per LightEvent; null when no camera module made them.
    CommandBufferEventLists* GetCommandBuffers() const { return m_CommandBuffers; }

private:
    void TransformChanged();
    void RemoveHaloAndFlare();
    bool IsOnActiveGameObject() const;
    friend void OnLightTransformChanged(Object*, int, struct MessageData&);

    // Stored.
    int m_Type = kLightPoint;
    ColorRGBAf m_Color{1, 1, 1, 1};
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    int m_FlareInstanceID = 0; // PPtr<Flare>
    int m_RenderMode = kLightRenderAuto;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int m_Lightmapping = 4; // 4 realtime, 2 baked, 1 mixed
    float m_BounceIntensity = 1.0f;

    // Derived.
    ColorRGBAf m_FinalColor{1, 1, 1, 1};
    float m_CotanHalfSpotAngle = 0.0f, m_InvCosHalfSpotAngle = 0.0f;
    Matrix4x4f m_WorldToLocal;
    Vector3f m_WorldPosition;
    int m_LightTexture = 0; // instance ID, 0 none
    int m_LightMatrixMode = 3;
    int m_LightKind = kLightKindDirectional;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;
    VertexLightCache m_VertexLight;
    bool m_VertexLightDirty = true;
    ListNode<Light> m_ManagerNode;
    CommandBufferEventLists* m_CommandBuffers = nullptr; // owned; from GetLightCommandBufferHooks
};
