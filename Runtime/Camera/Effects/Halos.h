#pragma once
// Halos: soft glowing discs around points. The one HaloManager keeps a
// record per registered halo (Halo components; lights with a halo use the
// same handles) and draws them all as one triangle strip of camera-facing
// fans when the render loops reach its queue (3000) in the transparent
// geometry. HaloLayer is a camera component without effect: every camera
// whose culling mask holds a halo's layer draws it.
//
// Threading: main thread. Ownership: the manager lives from the render
// manager's class initialisation to its clean-up; the halo material is a
// process-wide object (hide flags 61) made on first need and kept.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Camera/Renderable.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"

class GfxDevice;
namespace Kyvex
{
class Material;
}

struct HaloEntry
{
    Vector3f position;       // world space
    ColorRGBA32 color;
    float size = 1.0f;       // world units, radius of the disc
    int32_t handle = 0;
    uint32_t layerMask = 1;  // 1 << the game object's layer
};
static_assert(sizeof(HaloEntry) == 28);

class HaloManager : public Renderable
{
public:
    static constexpr int kRenderQueue = 3000;
    // 21 vertices a halo keep one strip within 65,520 vertices.
    static constexpr size_t kMaxHalos = 3120;
    static constexpr size_t kVerticesPerHalo = 21;
    static constexpr uint32_t kVertexStride = 24; // position, packed colour, uv

    // 1 when empty, else the last record's handle + 1.
    int AddHalo();
    // The first record with `handle`; nothing when none has it.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask);
    void RemoveHalo(int handle);
    const std::vector<HaloEntry>& GetHalos() const { return m_Halos; }

    // For the render manager's current camera, with the halo material.
    void RenderRenderable(const CullResults& cullResults, GlobalShaderState& passContext) override;
    // Draws the halos a camera with `worldToCamera` and `cullingMask` sees
    // with pass 0 of `material`, in view space.
    void Draw(GfxDevice& device, Kyvex::Material& material, GlobalShaderState& passContext,
              const Matrix4x4f& worldToCamera, uint32_t cullingMask) const;

private:
    std::vector<HaloEntry> m_Halos; // registration order
};

// The strip of the first min(count, kMaxHalos) records into `out` (room for
// 21 vertices each): halos reaching the camera plane or off the mask are
// skipped; colours fade within two sizes of the camera and are linearised
// when `linear`. Returns the number of halos written.
size_t WriteHaloVertices(const HaloEntry* halos, size_t count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                         bool linear, uint8_t* out);

// Made and registered at queue 3000 by the render manager's class set-up.
void CreateHaloManager();
void DestroyHaloManager();
HaloManager* GetHaloManagerPtr();
// The halo material of "Hidden/Internal-Halo" (null while the shader is missing).
Kyvex::Material* GetHaloMaterial();

// The halo component (class 122).
class Halo : public Behaviour
{
public:
    static constexpr int kClassID = 122;

    Halo(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The transform-changed message handler.
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    int GetHandle() const { return m_Handle; }

private:
    void PushRecord();

    ColorRGBA32 m_Color{128, 128, 128, 255};
    float m_Size = 5.0f;
    int m_Handle = 0; // 0 while unregistered
};

// A camera component kept for the files that name it; it changes nothing.
class HaloLayer : public Behaviour
{
public:
    static constexpr int kClassID = 125;

    HaloLayer(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
