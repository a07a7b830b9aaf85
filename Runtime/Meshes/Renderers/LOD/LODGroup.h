#pragma once
// LODGroup (class 205): the levels of detail of one object, finest first,
// each listing the renderers drawn at that level and the relative screen
// height below which the next level takes over. This form keeps the stored
// description (and its serialized form, type version 2); registration with
// the LOD group manager and the renderers' LOD fields come with selection.
//
// Threading: main thread. Ownership: the object model owns the component;
// renderers are referenced, not owned.
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

class Renderer;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    float screenRelativeHeight = 0.0f; // object height / screen height where this level ends
    float fadeTransitionWidth = 0.0f;  // fraction of this level's height range that cross-fades
    std::vector<LODRenderer> renderers;

    static const char* GetTypeString() { return "LOD"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
        transfer.Transfer(renderers, "renderers");
    }
};

class LODGroup : public Kyvex::Component
{
public:
    static constexpr int kClassID = 205;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    int GetLODCount() const { return static_cast<int>(m_LODs.size()); }
    // 0 <= index < GetLODCount().
    LOD& GetLOD(int index) { return m_LODs[static_cast<size_t>(index)]; }
    const LOD& GetLOD(int index) const { return m_LODs[static_cast<size_t>(index)]; }
    void SetLODs(const std::vector<LOD>& lods) { m_LODs = lods; }

private:
    Vector3f m_LocalReferencePoint = Vector3f::zero; // group local space
    float m_Size = 1.0f;                             // local units
    int m_FadeMode = 0;
    bool m_AnimateCrossFading = false;
    std::vector<LOD> m_LODs;
    bool m_Enabled = true;
};
