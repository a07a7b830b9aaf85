#pragma once
// Lens flares: screen-space sprites drawn over a camera's image for bright
// sources. A Flare asset holds a texture atlas and the elements placed
// along the line from the source's screen position through the centre; a
// LensFlare component (or a light with a flare) registers a source with the
// one FlareManager, which keeps per camera the brightness of every source
// and fades it towards visible (inside the viewport and not occluded by a
// collider) or hidden. Cameras with an enabled FlareLayer draw flares after
// the scene.
//
// Threading: main thread. Ownership: the manager and its material (hide
// flags 61) live from first use to DestroyFlareManager.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class GfxDevice;
class Texture;
struct GlobalShaderState;
struct VertexChannelBindings;
namespace Kyvex
{
class Material;
}

struct FlareElement
{
    uint32_t m_ImageIndex = 0; // atlas cell
    float m_Position = 0.0f;   // 0 at the source, 1 at the screen centre
    float m_Size = 0.0f;
    ColorRGBAf m_Color;
    bool m_UseLightColor = false;
    bool m_Rotate = false;
    bool m_Zoom = false;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(FlareElement) == 32);

// Whether a viewport point is strictly inside (0, 1) x (0, 1): a source on
// the edge counts as outside.
bool IsFlareOnScreen(const Vector3f& viewport);

// An atlas cell in texture units.
struct FlareCell
{
    float uMin, vMin, uMax, vMax;
};
// The cell of `image` in atlas layout `layout` (0..5) with half-texel insets.
FlareCell GetFlareCell(int layout, uint32_t image, float hx, float hy);

// The flare asset (class 121).
class Flare : public NamedObject
{
public:
    static constexpr int kClassID = 121;
    static constexpr uint32_t kVertexStride = 24;

    Flare(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    void ResetToDefaults() override;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    std::vector<FlareElement>& GetElements() { return m_Elements; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool fog) { m_UseFog = fog; }

    // Four vertices per element into `out` for a source at view-space `p`:
    // quads around the points along the line through the screen centre.
    // `fog` is the fog amount at the source (0 without fog).
    void WriteVertices(const Vector3f& p, const ColorRGBAf& sourceColor, float brightness, float fog, bool linear,
                       uint8_t* out);
    // Reserves and draws the element quads with the channel bindings of the
    // flare material's pass.
    void Render(GfxDevice& device, const Vector3f& p, const ColorRGBAf& sourceColor,
                const VertexChannelBindings& bindings, float brightness);

private:
    void EnsureHalfTexel();

    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout = 0;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog = true;
    float m_HalfTexel[2] = {-1.0f, -1.0f}; // -1: not computed yet
};

struct FlareEntry
{
    ColorRGBAf color;
    Vector3f position;          // world position, or world direction when directional
    int32_t flare = 0;          // instance ID of the Flare
    uint32_t ignoreLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool inUse = true;
};

class FlareManager
{
public:
    FlareManager();
    ~FlareManager();

    int AddFlare();
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, const ColorRGBAf& color,
                     uint32_t ignoreLayers, float brightness, float fadeSpeed);
    void RemoveFlare(int handle);
    void AddCamera(const Camera& camera);
    void RemoveCamera(const Camera& camera);

    // Fades each source of `camera` towards its visibility over `deltaTime`
    // seconds; nothing for a camera without a flare layer.
    void UpdateVisibility(Camera& camera, float deltaTime);
    // Visibility for the frame's delta time, then the visible flares.
    void RenderFlares(Camera& camera, GfxDevice& device, GlobalShaderState& passContext);

    const std::vector<FlareEntry>& GetEntries() const { return m_Flares; }
    // -1 when the camera has no flare layer or the handle is unknown.
    float GetBrightness(const Camera& camera, int handle) const;
    Kyvex::Material* GetMaterial() const { return m_Material; }

private:
    std::map<const Camera*, std::vector<float>> m_Brightness;
    std::vector<FlareEntry> m_Flares;
    Kyvex::Material* m_Material = nullptr;
};

FlareManager& GetFlareManager();
// The manager when it exists, else null (never makes one).
FlareManager* GetFlareManagerPtr();
void DestroyFlareManager();

// The lens flare component (class 123).
class LensFlare : public Behaviour
{
public:
    static constexpr int kClassID = 123;

    LensFlare(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    void SetFlare(Flare* flare) { m_Flare = flare; }
    void SetBrightness(float brightness) { m_Brightness = brightness; }
    void SetFadeSpeed(float speed) { m_FadeSpeed = speed; }
    void SetDirectional(bool directional) { m_Directional = directional; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers = layers; }
    int GetHandle() const { return m_Handle; }

private:
    void PushSettings();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color{1, 1, 1, 0};
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    uint32_t m_IgnoreLayers = 6;
    int m_Handle = -1; // -1 while unregistered
    bool m_Directional = false;
};

// Its presence (enabled) on a camera's game object makes the camera draw flares.
class FlareLayer : public Behaviour
{
public:
    static constexpr int kClassID = 124;

    FlareLayer(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    void AddToManager() override;
    void RemoveFromManager() override;
};

// The camera render's flare step: flares when the camera's game object has
// an enabled flare layer.
void RenderCameraFlares(Camera& camera);
