#pragma once
// The projector component (class 119): projects its material onto the
// renderers its frustum touches (decals, blob shadows, cookies). While
// enabled it sits in the render manager's renderables at its material's
// render queue (2000 and no material both give 2501, after the opaque
// geometry); each render draws every visible renderer inside its frustum
// again with the material, the device's built-in matrices _Projector,
// _ProjectorDistance and _ProjectorClip mapping the renderer's vertices
// into projector space. Renderers on an ignored layer, and material slots
// whose shader sets IGNOREPROJECTOR "true", get no projection.
//
// Threading: main thread. Ownership: the material belongs to its asset; the
// render manager lists the projector without owning it.
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

namespace Kyvex
{
class Material;
}

class Projector : public Behaviour, public Renderable
{
public:
    static constexpr int kClassID = 119;
    static constexpr int kDefaultQueue = 2501;

    Projector(MemLabelIdentifier label, int mode) : Behaviour(label, mode) { ResetToDefaults(); }
    ~Projector() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void CheckConsistency() override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void RenderRenderable(const CullResults& cullResults, GlobalShaderState& passContext) override;

    Kyvex::Material* GetMaterial() const; // null when unset or no longer loaded
    void SetMaterial(Kyvex::Material* material);
    // The queue the projector enters the renderables at.
    int GetRenderQueue() const;
    // The projection (perspective or orthographic) of the settings.
    Matrix4x4f GetProjectionMatrix() const;

    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f; // degrees
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    uint32_t m_IgnoreLayers = 0; // bit n: layer n gets no projection

private:
    PPtr<Kyvex::Material> m_Material;
    bool m_InManager = false;
};
