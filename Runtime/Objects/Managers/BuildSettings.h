#pragma once
// BuildSettings: what the data was built as. The scenes of the build in
// build-index order and the data file of each level ("mainData" for index 0,
// "level%d" numbered from 0 for the indices from 1 on), the native plug-ins
// to preload, sixteen one-byte flags fixed at build time, the engine version
// that built the data (text and numeric form), the layout hashes of the
// runtime classes and scripts the data was built against (asset bundles are
// checked against them) and the graphics APIs to try, in preference order.
// Read once from "mainData"; after AwakeAfterLoad it does not change.
// Threading: main thread only (readers need no lock once it is awake).

#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Objects/Managers/GameManager.h"

class BuildSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 141;
    static constexpr int kSerializedVersion = 2;
    static constexpr const char* kDefaultVersion = "1.6.0";

    BuildSettings(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int mode) override;
    KYVEX_DECLARE_OBJECT_TRANSFERS

    int GetLevelCount() const { return int(m_Scenes.size()); }
    // The level's data file; empty for an index outside the level files.
    std::string GetLevelPathName(int buildIndex) const;
    // The listed scene's file name without folder and extension; empty outside the list.
    std::string GetSceneName(int buildIndex) const;
    // The index of the first scene whose name equals `name`, ignoring ASCII
    // case, folder and extension; -1 when none does.
    int GetSceneIndexByName(const std::string& name) const;

    // The stored layout hash of a runtime class or script; the zero hash when absent.
    Hash128 GetRuntimeClassHash(int classID) const;
    Hash128 GetScriptHash(const Hash128& script) const;

    // Filled by the data; set directly only by tests and tools (the level
    // files follow as on awake).
    void SetScenes(const std::vector<std::string>& scenes);

    static void RegisterClass();

    std::vector<std::string> m_Scenes;            // scene paths as listed
    std::vector<std::string> m_PreloadedPlugins;  // kept; nothing acts on it
    std::map<int, Hash128> m_RuntimeClassHashes;  // class ID -> layout hash
    std::map<Hash128, Hash128> m_ScriptHashes;    // script hash -> layout hash

    // The sixteen build flags, in their stored order (one byte each).
    bool hasRenderTexture = true;       // render textures and camera HDR allowed
    bool reservedFlag2 = false;         // the flags named reserved* are read and kept
    bool reservedFlag3 = false;
    bool reservedFlag4 = false;
    bool reservedFlag5 = false;
    bool isEmbedded = false;
    bool reservedFlag7 = false;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool reservedFlag11 = false;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;      // the player loop sends mouse events to scripts
    bool reservedFlag15 = false;
    bool hasClusterRendering = false;

    std::string m_Version = kDefaultVersion;  // version text of the engine that built the data
    std::string m_ReservedText;                // kept; nothing acts on it
    int m_NumericVersion;                      // GetNumericVersion(m_Version), refreshed on awake
    dynamic_array<int> m_GraphicsAPIs;         // API identifiers, most preferred first

private:
    void RebuildLevelFileNames();

    std::vector<std::string> m_LevelFileNames;  // rebuilt from m_Scenes on awake
};

// The manager of context slot 10 (null before it is loaded).
BuildSettings* GetBuildSettingsPtr();
