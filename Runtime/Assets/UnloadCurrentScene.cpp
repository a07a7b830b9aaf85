/*
 * Tears down the current scene in a fixed order and prints the time taken. Game objects and level
 * managers pass through the same two steps: their instance IDs are gathered first, then
 * DestroyEach looks each one up again at its turn. IDs are used instead of pointers because
 * destroying one object can take others with it.
 */
#include "Runtime/Assets/UnloadCurrentScene.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerLoading.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
// A game object without a transform counts as a root, and so does every game object while no
// getParent service is installed.
bool IsRoot(Kyvex::GameObject& gameObject)
{
    Kyvex::Component* transform = gameObject.QueryTransform();
    const HierarchyServices& hierarchy = GetHierarchyServices();
    return !transform || !hierarchy.getParent || !hierarchy.getParent(*transform);
}

// The game objects to destroy, roots first.
std::vector<int> CollectDoomedGameObjects()
{
    std::vector<int> ids;
    Object::FindInstanceIDsOfType(kClassID_GameObject, ids, true);
    std::vector<int> doomed;
    for (int instanceID : ids)
    {
        Object* object = FindLoadedObject(instanceID);
        if (object && !(object->GetHideFlags() & kHideFlagDontDestroyOnLoad) && !object->IsPersistent())
            doomed.push_back(instanceID);
    }
    // Every ID here was found loaded a moment ago and nothing is destroyed in between, so the
    // lookup can be dereferenced. The order within each group is kept: child A, root B, child C,
    // root D becomes B, D, A, C.
    std::stable_partition(doomed.begin(), doomed.end(), [](int instanceID) {
        return IsRoot(static_cast<Kyvex::GameObject&>(*FindLoadedObject(instanceID)));
    });
    return doomed;
}

// Destroys what is still alive: a child goes with its root before its own turn.
void DestroyEach(const std::vector<int>& instanceIDs)
{
    for (int instanceID : instanceIDs)
        DestroyObjectWithChecks(FindLoadedObject(instanceID));
}
}

void UnloadCurrentScene()
{
    const auto start = std::chrono::steady_clock::now();
    // Video textures stop taking frames before the scene that shows them goes.
    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    // Each loaded record's handle reaches the scene-dropped callbacks.
    GetSceneManager().ReleaseLoadedScenes();
    DestroyEach(CollectDoomedGameObjects());
    // Gathered only after the game objects are gone, so the list reflects what their destruction
    // left.
    std::vector<int> levelManagers;
    CollectLevelManagerIDs(levelManagers);
    DestroyEach(levelManagers);
    RunGlobalCallbacks(GlobalCallbacks::kSceneUnloaded);
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ConsolePrintf("UnloadTime: %f ms\n", elapsed);
}
