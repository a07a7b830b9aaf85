#pragma once
// The object classes the terrain benchmarks make (game objects, transforms,
// textures, terrain data), registered once for the process whichever
// benchmark runs first. Main thread.
void RegisterTerrainBenchClasses();
