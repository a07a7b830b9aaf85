#pragma once
// The reflection probe component (class 215): an axis-aligned box around its
// game object's position that gives the objects inside it a reflection
// cubemap. The texture is a baked cubemap asset (mode 0), a texture the
// engine renders at run time (mode 1, realtime) or a custom texture chosen
// by the user (mode 2). While enabled on an active game object it is in the
// reflection-probe manager's list, which the deferred reflections pass
// draws box by box.
//
// Realtime rendering is not here yet: a realtime probe always reports the
// built-in black cube, as one that has never finished a render does.
//
// Ownership: the textures belong to the object model; the probe keeps their
// instance IDs. Threading: main thread.
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/HDRDecodeValues.h"

class Texture;

// m_Mode: where the probe's texture comes from.
enum ReflectionProbeMode
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2,
};

// m_Type.
enum ReflectionProbeType
{
    kReflectionProbeCube = 0, // six faces around the position
    kReflectionProbeCard = 1, // orthographic capture along the forward axis
};

class ReflectionProbe : public Behaviour
{
public:
    static constexpr int kClassID = 215;

    ReflectionProbe(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    ~ReflectionProbe() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    // Resolution at least 2, near clip above 0.01, far clip beyond the near
    // clip, no negative shadow distance, intensity or blend distance.
    void CheckConsistency() override;

    // Joins the manager's probe list (an index comes with its next rebuild).
    void AddToManager() override;
    void RemoveFromManager() override;

    // The instance ID of the texture the mode selects; 0, with
    // "Unknown probe mode: %d", for a mode outside 0..2.
    int GetTextureInstanceID() const;
    // That texture's decode values scaled by m_IntensityMultiplier.
    HDRDecodeValues GetHDRDecodeValues() const;
    // The game object's world position plus m_BoxOffset (world axes,
    // neither rotated nor scaled).
    Vector3f GetWorldCenter() const;
    // |m_BoxSize| / 2 per axis; the transform's scale does not apply.
    Vector3f GetExtents() const;
    AABB GetWorldAABB() const { return AABB(GetWorldCenter(), GetExtents()); }
    // The game object's world position (without the box offset).
    Vector3f GetPosition() const;

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    int GetResolution() const { return m_Resolution; }
    void SetResolution(int resolution) { m_Resolution = resolution; }
    int GetImportance() const { return m_Importance; }
    void SetImportance(int importance) { m_Importance = importance; }
    Vector3f GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    Vector3f GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float clip) { m_NearClip = clip; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float clip) { m_FarClip = clip; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    void SetShadowDistance(float distance) { m_ShadowDistance = distance; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float intensity) { m_IntensityMultiplier = intensity; }
    float GetBlendDistance() const { return m_BlendDistance; }
    void SetBlendDistance(float distance) { m_BlendDistance = distance; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool on) { m_BoxProjection = on; }
    void SetBakedTexture(const Texture* texture);
    void SetCustomTexture(const Texture* texture);

    // Position in the manager's per-type lists, -1 when unindexed.
    int GetIndex() const { return m_Index; }
    void SetIndex(int index) { m_Index = index; }

private:
    int m_Type = kReflectionProbeCube;
    int m_Mode = kReflectionProbeBaked;
    int m_RefreshMode = 0;      // realtime: 0 on awake, 1 every frame, 2 only when asked
    int m_TimeSlicingMode = 0;  // realtime: 0 faces at once, 1 a face per frame, 2 all in one frame
    int m_Resolution = 128;     // texels per edge of the rendered texture
    int m_UpdateFrequency = 0;  // kept for the format
    int m_Importance = 1;       // higher wins in probe selection
    Vector3f m_BoxSize{10, 10, 10};  // full size of the influence box
    Vector3f m_BoxOffset{0, 0, 0};   // box centre from the position, world axes
    float m_NearClip = 0.3f, m_FarClip = 1000.0f; // probe camera planes
    float m_ShadowDistance = 100.0f;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor{49 / 255.0f, 77 / 255.0f, 121 / 255.0f, 0};
    float m_IntensityMultiplier = 1.0f;
    float m_BlendDistance = 1.0f; // how far the deferred pass grows the box for blending
    bool m_HDR = true;
    bool m_BoxProjection = false;
    bool m_RenderDynamicObjects = false; // kept for the format
    bool m_UseOcclusionCulling = true;
    PPtr<Texture> m_CustomBakedTexture;
    PPtr<Texture> m_BakedTexture;

    int m_Index = -1;
};

// The decode values of `texture` (none: the defaults) scaled by `intensity`.
HDRDecodeValues GetTextureHDRDecodeValues(const Texture* texture, float intensity);
