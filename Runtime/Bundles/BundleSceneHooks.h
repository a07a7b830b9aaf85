#pragma once
// Lets scene loading find scenes inside loaded asset bundles and order a
// scene's preload list through the bundles it depends on (the registry's
// GetLevelPath and OrderPreloadSet). Call once at start-up, main thread.
void InstallBundleSceneHooks();
