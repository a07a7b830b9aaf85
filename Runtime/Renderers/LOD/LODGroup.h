#pragma once
// LODGroup (class 205): the levels of detail of one object, finest first,
// each listing the renderers drawn at that level and the relative screen
// height below which the next level takes over. While its game object is
// active the group is registered with the LOD group manager (a record of
// its reference point, size and fade set-up) and writes the group index and
// LOD mask into its renderers' scene nodes. At most 8 LODs are kept (also
// when loading a longer list).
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

// The element of the older stored form (type version 1 and below).
struct LODStruct50
{
    float screenRelativeHeight = 0.0f;
    int fadeMode = 0;
    float fadeTransitionWidth = 0.0f;
    std::vector<LODRenderer> renderers;

    static const char* GetTypeString() { return "LODStruct50"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(fadeMode, "fadeMode");
        transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
        transfer.Transfer(renderers, "renderers");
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
    static constexpr int kMaximumLODs = 8;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    // Object-model operations.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // A group added to a game object starts with three empty levels that end
    // at 60 %, 30 % and 10 % of the screen height.
    void ResetUsingContext() override;
    void Deactivate(int mode) override;
    // A group destroyed while registered leaves the manager and its renderers.
    void CleanupBeforeDestroy() override;

    // Registration with the engine's LOD group manager.
    void Register();
    void Unregister();
    void RefreshRegistration();
    // -1 unregistered; 0 registered while disabled; >= 1 a live record.
    int GetGroupIndex() const { return m_GroupIndex; }
    void SetGroupIndex(int index);
    float GetWorldSpaceScale() const;
    void GetLODGroupIndexAndMask(const Renderer* renderer, int& groupIndex, uint32_t& mask) const;
    void RemoveFromCachedRenderers(Renderer& renderer);
    // The transform moved (bit kScaleChanged: the record is rebuilt).
    void TransformChanged(int changeMask);

    int GetFadeMode() const { return m_FadeMode; }
    void SetFadeMode(int mode) { m_FadeMode = mode; }
    bool GetAnimateCrossFading() const { return m_AnimateCrossFading; }
    void SetAnimateCrossFading(bool animate) { m_AnimateCrossFading = animate; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled)
    {
        m_Enabled = enabled;
        RefreshRegistration();
    }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }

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
    int m_GroupIndex = -1;
    bool m_Enabled = true;
    std::vector<Renderer*> m_CachedRenderers; // registered by this group

    void RegisterRenderers();
    void ClearCachedRenderers();
    Vector3f GetWorldReferencePoint() const;
};
