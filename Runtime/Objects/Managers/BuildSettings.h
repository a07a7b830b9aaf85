#pragma once
// BuildSettings: the scenes of the build, in build-index order, and the data
// file of each level: "mainData" for index 0, "level%d" numbered from 0 for
// the indices from 1 on.
// Threading: main thread only.

#include <string>
#include <vector>

#include "Runtime/Objects/Managers/GameManager.h"

class BuildSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 141;

    BuildSettings(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    int GetLevelCount() const { return int(m_Scenes.size()); }
    // The level's data file; empty for an index outside the list.
    std::string GetLevelPathName(int buildIndex) const;
    // The listed scene's file name without folder and extension; empty outside the list.
    std::string GetSceneName(int buildIndex) const;
    // The index of the first scene whose name equals `name`, ignoring ASCII
    // case, folder and extension; -1 when none does.
    int GetBuildIndexOfScene(const std::string& name) const;

    void SetScenes(const std::vector<std::string>& scenes) { m_Scenes = scenes; }

    static void RegisterClass();

private:
    std::vector<std::string> m_Scenes;  // scene paths as listed
};

// The manager of context slot 10 (null before it is loaded).
BuildSettings* GetBuildSettingsPtr();
