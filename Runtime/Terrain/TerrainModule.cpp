/*
 * Hands the lifecycle one function that registers the five terrain classes and declares the module
 * with the pair that creates and destroys its manager.
 */
#include "Runtime/Terrain/TerrainModule.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"

void RegisterTerrainClasses()
{
    RegisterClassCallbacks(TerrainData::kClassID, TerrainData::RegisterClass, nullptr, nullptr, nullptr);
    // Terrain and Tree also pass an InitializeClass callback; the other three classes leave that
    // slot null.
    RegisterClassCallbacks(Terrain::kClassID, Terrain::RegisterClass, Terrain::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(SpeedTreeWindAsset::kClassID, SpeedTreeWindAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(WindZone::kClassID, WindZone::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Tree::kClassID, Tree::RegisterClass, Tree::InitializeClass, nullptr, nullptr);
}

void RegisterTerrainModule()
{
    // The function itself is passed, so the lifecycle's class registration step decides when it
    // runs.
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterTerrainClasses);
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModuleTerrain, CreateTerrainManager, DestroyTerrainManager);
}
