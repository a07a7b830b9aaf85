#pragma once
// The terrain physics module: the way the terrain module, which does not
// link physics, gets terrain colliders. It registers the TerrainCollider
// class and, from module initialisation to clean-up, the engine's
// ITerrainPhysics.
// Threading: main thread, at start-up and shutdown.

void RegisterTerrainPhysicsModuleClasses();
void CreateTerrainPhysicsModule();
void DestroyTerrainPhysicsModule();
// Declares the module and its class registration; called once by the host.
void RegisterTerrainPhysicsModule();
