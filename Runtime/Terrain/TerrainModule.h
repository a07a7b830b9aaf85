#pragma once
// The terrain module's start-up: registers the terrain classes (TerrainData,
// Terrain, then the wind asset, the wind zone and the tree) with the
// player's class registration and declares the
// module, whose initialise step creates the terrain manager and installs it
// as the ITerrainManager, and whose clean-up destroys it.
// Threading: main thread, during the host's module set-up.

// Registers the classes and declares the module.
void RegisterTerrainModule();
// The class registrations alone (for tests and tools with their own start-up).
void RegisterTerrainClasses();
