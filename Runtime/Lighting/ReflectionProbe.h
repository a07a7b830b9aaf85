#pragma once
// The reflection probe component (class 215): an axis-aligned box around its
// game object's position that gives the objects inside it a reflection
// cubemap. The texture is a baked cubemap asset (mode 0), a texture the
// engine renders at run time (mode 1, realtime) or a custom texture chosen
// by the user (mode 2). While enabled on an active game object it is in the
// reflection-probe manager's list, which the deferred reflections pass
// draws box by box.
//
// A realtime probe asks the manager for renders (at awake unless its refresh
// mode is 2, every frame with refresh mode 1, or when RequestRender is
// called); until one has finished it reports the built-in black cube.
//
// Ownership: the baked and custom textures belong to the object model; the
// probe keeps their instance IDs. The own texture (the last finished
// realtime render) belongs to the probe and is destroyed when it leaves the
// manager; the render context belongs to the manager's pool and is only
// borrowed while an update is in flight. Threading: main thread.
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/HDRDecodeValues.h"

class RenderTexture;
class Texture;
struct ReflectionProbeRenderContext;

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
    // Registers (Behaviour), asks for a first render unless the refresh mode
    // is 2, and turns HDR off on a realtime probe when the device cannot
    // render into its HDR format.
    void AwakeAfterLoad(int mode) override;
    // Resolution at least 2, near clip above 0.01, far clip beyond the near
    // clip, no negative shadow distance, intensity or blend distance. The
    // resolution is also held to the device's largest cube map, so that no
    // texture size overflows.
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

    // Asks for a render of a realtime probe in `timeSlicingMode` (0 faces at
    // once, 1 a face per frame, 2 all within the next update); a probe whose
    // render is already queued is left alone. Returns the render ID: the
    // frame count when the request was accepted.
    int RequestRender(int timeSlicingMode);
    // A complete render within the next update (realtime probes in the
    // manager's list only).
    void RequestImmediateRender();
    // A new render texture in the probe's size and format, registered as an
    // object of its own (hidden, not saved), with or without mipmaps.
    RenderTexture* CreateRenderTexture(bool mipmaps) const;
    // Destroys the own texture and forgets the render context; a listed
    // probe's entry goes back to its texture without the render.
    void ReleaseTexture();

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
    int GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int mode) { m_RefreshMode = mode; }
    int GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int mode) { m_TimeSlicingMode = mode; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool on) { m_HDR = on; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    void SetBakedTexture(const Texture* texture);
    void SetCustomTexture(const Texture* texture);

    // Position in the manager's per-type lists, -1 when unindexed.
    int GetIndex() const { return m_Index; }
    void SetIndex(int index) { m_Index = index; }

    // Realtime update state, kept by the manager's request processing.
    bool IsRenderScheduled() const { return m_RenderScheduled; }
    void SetRenderScheduled(bool scheduled) { m_RenderScheduled = scheduled; }
    int GetRenderID() const { return m_RenderID; }
    // The own texture, null before the first finished render (or once the
    // object model has destroyed it).
    RenderTexture* GetOwnTexture() const;
    void SetOwnTexture(RenderTexture* texture);
    bool IsTextureValid() const { return m_TextureValid; }
    void SetTextureValid(bool valid) { m_TextureValid = valid; }
    ReflectionProbeRenderContext* GetRenderContext() const { return m_RenderContext; }
    void SetRenderContext(ReflectionProbeRenderContext* context) { m_RenderContext = context; }
    // Drops the borrowed context, handing it back to the pool.
    void DropRenderContext();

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
    bool m_RenderScheduled = false;
    bool m_TextureValid = false;
    int m_RenderID = -1;
    int m_OwnTexture = 0; // instance ID
    ReflectionProbeRenderContext* m_RenderContext = nullptr;
};

// The decode values of `texture` (none: the defaults) scaled by `intensity`.
HDRDecodeValues GetTextureHDRDecodeValues(const Texture* texture, float intensity);
