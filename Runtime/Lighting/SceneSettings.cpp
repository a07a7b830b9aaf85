/*
 * Moves a scene's precomputed occlusion data between storage and the occlusion module, and keeps
 * the renderer scene in step with it. A transfer carries the tome as raw bytes, then the renderer
 * and portal references; reading the bytes replaces the loaded tome. AwakeAfterLoad then requests
 * a rebuild of the renderer scene, and CleanupBeforeDestroy requests one if that scene still uses
 * this tome.
 */
#include "Runtime/Lighting/SceneSettings.h"

#include <vector>

#include "Runtime/Lighting/OcclusionPortal.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
// Whether the stored data held the field just transferred: a safe read of
// an older layout may lack it; every other transfer has it.
template<class TransferFunction>
bool FieldWasStored(const TransferFunction&)
{
    return true;
}

// Overload resolution prefers this non-template function for a SafeReadTransfer. It answers for
// the latest field only, so ask before transferring another one.
bool FieldWasStored(const SafeReadTransfer& transfer)
{
    return transfer.DidReadLastField();
}

// A renderer reference as stored. Renderers sit above this library, so the
// array of them is transferred through this element of the same layout.
struct StoredRendererReference
{
    SInt32 instanceID = 0;
};
} // namespace

template<>
struct SerializeTraits<StoredRendererReference>
{
    static const char* GetTypeString() { return "PPtr<Renderer>"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    static void Transfer(StoredRendererReference& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrData(data.instanceID);
    }
};

namespace
{
template<class TransferFunction>
void TransferRendererReferences(TransferFunction& transfer, dynamic_array<PPtr<Renderer>>& references,
                                const char* name)
{
    std::vector<StoredRendererReference> stored(references.size());
    for (size_t i = 0; i < references.size(); ++i)
        stored[i].instanceID = references[i].GetInstanceID();
    transfer.Transfer(stored, name);
    // A remap pass is not a read but may change the IDs in `stored`, so it must reach the copy
    // below; a plain write has nothing to bring back.
    if (!transfer.IsReading() && !transfer.IsRemapPPtrTransfer())
        return;
    if (transfer.IsReading() && !FieldWasStored(transfer))
        return;
    references.resize_initialized(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        references[i].SetInstanceID(stored[i].instanceID);
}
} // namespace

void SceneSettings::RegisterClass()
{
    RegisterClassAfterBase<SceneSettings, LevelGameManager>("SceneSettings", false);
}

template<class TransferFunction>
void SceneSettings::TransferOcclusionData(TransferFunction& transfer)
{
    dynamic_array<UInt8> bytes;
    IUmbra* umbra = GetIUmbra();
    // The tome's memory is its stored form: GetTomeSize bytes from its address. With no tome or no
    // module, an empty array is written.
    if (!transfer.IsReading() && m_Tome != nullptr && umbra != nullptr)
    {
        const UInt8* memory = reinterpret_cast<const UInt8*>(m_Tome);
        bytes.assign(memory, memory + umbra->GetTomeSize(m_Tome));
    }
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    // An empty stored array still counts as stored and so unloads the current tome; a field that
    // was not stored leaves it loaded.
    if (transfer.IsReading() && FieldWasStored(transfer))
        LoadOcclusionData(bytes);
}

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    TransferOcclusionData(transfer);
    TransferRendererReferences(transfer, m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SceneSettings)

void SceneSettings::SetUmbraTome(const Umbra::Tome* tome)
{
    // Without this return the tome would be unloaded while m_Tome went on pointing at it.
    if (tome == m_Tome)
        return;
    if (IUmbra* umbra = GetIUmbra())
        umbra->UnloadTome(m_Tome);
    m_Tome = tome;
}

void SceneSettings::LoadOcclusionData(const dynamic_array<UInt8>& bytes)
{
    IUmbra* umbra = GetIUmbra();
    SetUmbraTome(nullptr);
    if (!bytes.empty() && umbra != nullptr)
        m_Tome = umbra->LoadTome(bytes.data(), bytes.size());
}

void SceneSettings::CleanupBeforeDestroy()
{
    RendererScene& scene = GetRendererScene();
    // The comparison needs m_Tome, so it comes before SetUmbraTome(nullptr) clears it; the other
    // way round no rebuild would be requested.
    if (m_Tome != nullptr && scene.GetOcclusionData() == m_Tome)
        scene.RequestRebuild();
    SetUmbraTome(nullptr);
    LevelGameManager::CleanupBeforeDestroy();
}

void SceneSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    GetRendererScene().RequestRebuild();
}

SceneSettings* GetSceneSettings()
{
    Object* manager = GetManagerContext().GetManager(kSceneSettingsSlot);
    // The class ID check guards the static_cast: a manager of another class in the slot gives
    // null, as an empty slot does.
    return manager != nullptr && manager->GetClassID() == SceneSettings::kClassID ? static_cast<SceneSettings*>(manager)
                                                                                   : nullptr;
}
