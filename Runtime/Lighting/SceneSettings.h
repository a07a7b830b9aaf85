#pragma once
// The scene's precomputed occlusion culling (class 29, a level manager in
// manager-context slot 21): the tome loaded from the stored bytes
// (m_PVSData), the renderer each occlusion object stands for (by the
// object's user ID) and the portal each gate stands for (by its user ID
// minus the object count). Loading it asks the renderer scene to rebuild
// its node order against the tome at the next camera render; destroying it
// detaches the tome from the renderer scene before the tome is released.
//
// Threading: main thread. Ownership: the tome is this manager's, loaded and
// released through the occlusion module; the arrays hold references only.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"

namespace Umbra
{
class Tome;
}
class OcclusionPortal;
class Renderer;

class SceneSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = 29;

    SceneSettings(MemLabelIdentifier label, int mode) : LevelGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    // A scene without loaded occlusion data has nothing to keep.
    bool HasContent() const override { return m_Tome != nullptr; }

    const Umbra::Tome* GetUmbraTome() const { return m_Tome; }
    // Takes over `tome` (releasing the current one); for code that loads data itself.
    void SetUmbraTome(const Umbra::Tome* tome);
    // Releases the current tome and loads one from `bytes` (none for an empty array).
    void LoadOcclusionData(const dynamic_array<UInt8>& bytes);
    // The renderer of each occlusion object user ID.
    dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    const dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    // The portal of each gate user ID (minus the object count).
    dynamic_array<PPtr<OcclusionPortal>>& GetPVSPortalsArray() { return m_PVSPortalsArray; }
    const dynamic_array<PPtr<OcclusionPortal>>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

private:
    template<class TransferFunction>
    void TransferOcclusionData(TransferFunction& transfer);

    const Umbra::Tome* m_Tome = nullptr;
    dynamic_array<PPtr<Renderer>> m_PVSObjectsArray;
    dynamic_array<PPtr<OcclusionPortal>> m_PVSPortalsArray;
};

// The manager in slot 21, or null.
SceneSettings* GetSceneSettings();
