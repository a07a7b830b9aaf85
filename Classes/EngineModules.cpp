/*
 * Fills the table of asset services and hands it over, then installs the scene loading services
 * and the component rules.
 */
#include "Classes/EngineModules.h"

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneLoadServices.h"
#include "Runtime/Player/GameObjects/ComponentRequirements.h"
#include "Runtime/Player/Startup/PlayerAssetServices.h"

void InstallEngineModules()
{
    PlayerAssetServices assets;
    assets.startBatchDelete = InitializeBatchDelete;
    assets.stopBatchDelete = ShutdownBatchDelete;
    // The lambda looks the manager up at each call, not at installation.
    assets.updatePreloading = [] { GetPreloadManager().UpdatePreloading(); };
    assets.destroyPreloadManager = DestroyPreloadManager;
    SetPlayerAssetServices(assets);
    InstallSceneLoadServices();
    InstallComponentRules();
}
