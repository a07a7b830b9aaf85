#pragma once
// The terrain module's start-up: registers the terrain classes with the
// player's module life cycle so that stored terrain data can be loaded.
// Threading: main thread, during the host's module set-up.

// Registers TerrainData (156) when the player registers its classes.
void RegisterTerrainModule();
// The class registrations alone (for tests and tools with their own start-up).
void RegisterTerrainClasses();
