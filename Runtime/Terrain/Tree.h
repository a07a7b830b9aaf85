#pragma once
// Tree (class 193): marks a game object as a tree and feeds the wind into
// the shader properties of its renderer just before a camera draws it
// ("OnWillRenderObject"). Without a wind asset the renderer's block gets the
// summed wind-zone force "_Wind" in the object's space; with a
// SpeedTreeWindAsset whose material asks for wind ("_WindQuality" not 0) it
// gets the full wind property set of the wind manager, computed once a
// frame by the owner tree of its LOD group and copied by the others.
//
// Threading: main thread (the message comes from the camera's render
// preparation). Ownership: the wind asset is a reference; the local wind is
// a block of the wind manager that this tree alone holds and releases on
// destruction.
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

class Renderer;
namespace Kyvex
{
class Material;
}
class SpeedTreeWindAsset;
struct SpeedTreeLocalWind;

// Whether a material asks for wind: its saved float "_WindQuality" exists
// and is not 0 (false for none).
bool MaterialAsksForWind(const Kyvex::Material* material);

class Tree : public Kyvex::Component
{
public:
    static constexpr int kClassID = 193;

    Tree(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Registers the "OnWillRenderObject" handler.
    static void InitializeClass();

    unsigned GetSupportedMessages() override;
    void WillDestroy() override;

    void OnWillRenderObject();

    PPtr<SpeedTreeWindAsset> GetWindAsset() const { return m_SpeedTreeWindAsset; }
    void SetWindAsset(PPtr<SpeedTreeWindAsset> asset) { m_SpeedTreeWindAsset = asset; }
    float GetLastWindTime() const { return m_LastWindTime; }
    const WindPhaseRecord& GetWindRecord() const { return m_WindRecord; }
    SpeedTreeLocalWind* GetLocalWind() const { return m_LocalWind; }

private:
    // The wind-zone vector "_Wind" for a renderer without a wind asset.
    void ApplyZoneWind(Renderer& renderer);
    // The wind-asset path; true when the renderer ends up under wind.
    bool ApplySpeedTreeWind(Renderer& renderer, SpeedTreeWindAsset& asset);
    // The tree that keeps the wind state of the renderer's LOD group.
    Tree& FindOwner(Renderer& renderer);

    PPtr<SpeedTreeWindAsset> m_SpeedTreeWindAsset;
    float m_LastWindTime = -1.0f; // time manager seconds of the last wind update; -1 none
    SpeedTreeLocalWind* m_LocalWind = nullptr;
    WindPhaseRecord m_WindRecord;
};
