/*
 * Loads the description of a build and answers queries about its scenes, level files and layout
 * hashes. Transfer moves the stored fields; AwakeAfterLoad must follow it, because the level file
 * names and the numeric version are derived from those fields and are not transferred themselves.
 * SetScenes replaces the scene list and rebuilds the names at once. The lookups change nothing and
 * report a miss through their return value: an empty string, -1 or a zero hash.
 */
#include "Runtime/Objects/Managers/BuildSettings.h"

#include <strings.h>

#include "Runtime/Foundation/Strings/NumericVersion.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectLog.h"

namespace
{
// The stored value of `key`, or the zero hash.
template<class Key>
Hash128 FindHash(const std::map<Key, Hash128>& hashes, const Key& key)
{
    // Unlike operator[], find adds no entry on a miss. A stored zero hash and an absent key look
    // the same to the caller.
    auto found = hashes.find(key);
    return found == hashes.end() ? Hash128() : found->second;
}
}

// Takes the number from kDefaultVersion, which m_Version also starts with, so the two agree before
// any data is loaded.
BuildSettings::BuildSettings(MemLabelIdentifier label, int mode)
    : GlobalGameManager(label, mode), m_NumericVersion(GetNumericVersion(kDefaultVersion)), m_GraphicsAPIs(label)
{
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    transfer.Transfer(m_Scenes, "scenes");
    transfer.Transfer(m_PreloadedPlugins, "preloadedPlugins");
    transfer.Transfer(hasRenderTexture, "hasRenderTexture");
    transfer.Transfer(reservedFlag2, "reservedFlag2");
    transfer.Transfer(reservedFlag3, "reservedFlag3");
    transfer.Transfer(reservedFlag4, "reservedFlag4");
    transfer.Transfer(reservedFlag5, "reservedFlag5");
    transfer.Transfer(isEmbedded, "isEmbedded");
    transfer.Transfer(reservedFlag7, "reservedFlag7");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(reservedFlag11, "reservedFlag11");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(reservedFlag15, "reservedFlag15");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    // Closes the run of one-byte flags before the string that follows.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_ReservedText, "reservedText");
    transfer.Transfer(m_RuntimeClassHashes, "runtimeClassHashes");
    transfer.Transfer(m_ScriptHashes, "scriptHashes");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(BuildSettings)

void BuildSettings::AwakeAfterLoad(int mode)
{
    RebuildLevelFileNames();
    m_NumericVersion = GetNumericVersion(m_Version);
}

void BuildSettings::SetScenes(const std::vector<std::string>& scenes)
{
    m_Scenes = scenes;
    RebuildLevelFileNames();
}

void BuildSettings::RebuildLevelFileNames()
{
    // Guarantees at least one scene, so the write to element 0 below is valid.
    if (m_Scenes.empty())
        m_Scenes.push_back(std::string()); // a build without scenes plays "mainData" as one unnamed scene
    m_LevelFileNames.resize(m_Scenes.size());
    m_LevelFileNames[0] = "mainData";
    // Three scenes give "mainData", "level0" and "level1".
    for (size_t i = 1; i < m_LevelFileNames.size(); ++i)
        m_LevelFileNames[i] = ObjectFormat("level%d", int(i) - 1);
}

std::string BuildSettings::GetLevelPathName(int buildIndex) const
{
    if (buildIndex < 0 || buildIndex >= int(m_LevelFileNames.size()))
        return std::string();
    return m_LevelFileNames[buildIndex];
}

std::string BuildSettings::GetSceneName(int buildIndex) const
{
    if (buildIndex < 0 || buildIndex >= GetLevelCount())
        return std::string();
    const std::string& path = m_Scenes[buildIndex];
    size_t start = path.find_last_of('/');
    start = start == std::string::npos ? 0 : start + 1;
    size_t dot = path.find_last_of('.');
    // A dot before the file name belongs to a folder: "a.b/Main" has start 4 and dot 1, so the
    // name runs to the end and stays "Main". Only the last extension goes: "Boss.v2.unity" gives
    // "Boss.v2".
    size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
    return path.substr(start, end - start);
}

int BuildSettings::GetSceneIndexByName(const std::string& name) const
{
    for (int index = 0; index < GetLevelCount(); ++index)
    {
        // Only the stored path is shortened: "main" finds "Scenes/Main.unity", but "Main.unity"
        // does not.
        if (strcasecmp(GetSceneName(index).c_str(), name.c_str()) == 0)
            return index;
    }
    return -1;
}

Hash128 BuildSettings::GetRuntimeClassHash(int classID) const { return FindHash(m_RuntimeClassHashes, classID); }

Hash128 BuildSettings::GetScriptHash(const Hash128& script) const { return FindHash(m_ScriptHashes, script); }

void BuildSettings::RegisterClass()
{
    RegisterClassAfterBase<BuildSettings, GlobalGameManager>("BuildSettings", false);
}

BuildSettings* GetBuildSettingsPtr()
{
    // The cast checks no type, so the slot must hold a BuildSettings; null stays null.
    return static_cast<BuildSettings*>(GetManagerContext().GetManager(kBuildSettingsSlot));
}
