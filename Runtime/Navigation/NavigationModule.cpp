/*
 * Ties navigation to engine start-up and scene loading. RegisterNavigationModule only stores
 * callbacks; the classes are registered when registerClasses runs, and the module's initialise
 * callback then puts OnNavigationSceneLoaded into beforeSceneAwake. From there each additive load
 * hands its mesh to the current settings object.
 */
#include "Runtime/Navigation/NavigationModule.h"

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshObsolete.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerLoading.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
// Empty because the navigation runtime is torn down by NavMeshSettings::CleanupClass, through the
// class registry.
void CleanupNavigationModule() {}
}  // namespace

void RegisterNavigationClasses()
{
    // A null argument means the class has no such hook. NavMeshSettings is the one class here with
    // a clean-up hook, since its hooks own the runtime manager.
    RegisterClassCallbacks(NavMeshAreas::kClassID, NavMeshAreas::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(NavMeshData::kClassID, NavMeshData::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(NavMeshObsolete::kClassID, NavMeshObsolete::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(NavMeshAgent::kClassID, NavMeshAgent::RegisterClass, NavMeshAgent::InitializeClass,
                           nullptr, nullptr);
    RegisterClassCallbacks(NavMeshSettings::kClassID, NavMeshSettings::RegisterClass,
                           NavMeshSettings::InitializeClass, nullptr, NavMeshSettings::CleanupClass);
    RegisterClassCallbacks(OffMeshLink::kClassID, OffMeshLink::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(NavMeshObstacle::kClassID, NavMeshObstacle::RegisterClass,
                           NavMeshObstacle::InitializeClass, nullptr, nullptr);
}

void RegisterNavigationSceneCallback()
{
    CallbackArrayWithArgs<int, ObjectAwakeQueue*, int>& list = GlobalCallbacks::Get().beforeSceneAwake;
    list.Unregister(OnNavigationSceneLoaded);
    list.Register(OnNavigationSceneLoaded);
}

void RegisterNavigationModule()
{
    ModuleLifecycleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    callbacks.registerClasses.Register(RegisterNavigationClasses);
    DeclareEngineModule(callbacks, kModuleNavigation, RegisterNavigationSceneCallback, CleanupNavigationModule);
}

void OnNavigationSceneLoaded(int sceneHandle, ObjectAwakeQueue* awakeQueue, int loadMode)
{
    const bool added = loadMode == kSceneLoadAdditive || loadMode == kSceneLoadAdditiveAsync;
    if (!added || !awakeQueue)
        return;
    Object* found = FindLoadedNavMeshSettings(*awakeQueue);
    NavMeshSettings* current = GetNavMeshSettings();
    // The found == current test matters: merging an object into itself would clear its mesh
    // reference and then destroy the current settings.
    if (!found || !current || found == current)
        return;
    current->MergeLoadedSettings(sceneHandle, *static_cast<NavMeshSettings*>(found));
    // Destroyed after the merge, which still reads its mesh reference. The new surface is recorded
    // in current, so cleaning up found does not unload it.
    DestroyObjectWithChecks(found);
}
