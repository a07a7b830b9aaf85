#pragma once
// LoadSceneOperation: loads one scene (its data file and its shared-assets
// file) through the preload manager and activates it on the main thread.
//
// On the loading thread (Perform) it reads the shared-assets file's preload
// list (in the load order of the bundles it names, scripts first) and the
// whole file, then the scene file's objects with fresh instance
// IDs (global managers left out; for an additive load, level managers too
// except the lightmap and navigation settings); the scene's objects wait in
// the operation's awake queue, while assets that are integrated as soon as
// they are read (textures, meshes, animation clips) and everything the
// objects pulled in go to its integration queue.
// On the main thread (IntegrateTimeSliced) it integrates that queue within
// the frame budget; the step after the one that found everything integrated
// lets the operation complete, once its activation gate
// (SetAllowSceneActivation) is open. Activation (IntegrateMainThread): per
// load mode, the current scene is unloaded (replace), the level managers of
// the start-up are replaced (start-up level), the objects are registered and
// woken between global callback lists 5 and 6, and the after-load steps run
// (a replacing load ends with list 0).
//
// A scene file that cannot be read is reported and activates nothing: the
// scene that is loaded stays, with its level managers and its level number.
//
// Threading: Perform on the loading thread only, everything else on the main
// thread; the preload manager hands the operation over between the two.
// Ownership: see AsyncOperation. The scene record belongs to the scene
// manager and outlives the operation's activation.

#include <string>
#include <vector>

#include "Runtime/Assets/LoadOperation.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/Scene/SceneManager.h"

class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation(SceneRecord& record, const std::string& scenePath, int loadMode, bool mustCompleteNextFrame);

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }
    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }

    const SceneRecord& GetSceneRecord() const { return m_Record; }

private:
    // The shared-assets file's preload list, read on the loading thread.
    void ReadPreloadList();
    // The scene file's objects to load, and the positions of those that wait
    // in the awake queue.
    void ListSceneObjects(std::vector<SInt64>& localIDs, std::vector<size_t>& awakePositions);
    // The preload list and the whole shared-assets file, left to integration.
    void LoadSharedAssets(LoadProgress& progress);
    // The listed scene objects with fresh IDs, the awaited ones into the awake queue.
    void LoadSceneObjects(std::vector<SInt64>& localIDs, const std::vector<size_t>& awakePositions,
                          LoadProgress& progress);
    void CloseUnlessExternal(const std::string& path);

    // Registers the awake queue's objects and wakes them; with
    // collectManagers the level managers take their context slots first.
    void ActivateObjects(bool collectManagers);

    SceneRecord& m_Record;
    const std::string m_ScenePath;
    const std::string m_SharedAssetsPath;     // empty when the scene has none
    const int m_LoadMode;                     // SceneLoadMode
    std::vector<SInt32> m_PreloadInstanceIDs;  // from the shared-assets file's preload list
    ObjectAwakeQueue m_AwakeQueue;            // the scene's objects, woken at activation
    const bool m_MustCompleteNextFrame;
    bool m_SceneFileRead = false;             // written by Perform, read at activation
    bool m_ActivationDelayed = false;         // main thread only
    bool m_AllowSceneActivation = true;       // main thread only
};

