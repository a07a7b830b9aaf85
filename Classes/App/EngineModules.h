#pragma once
// Installs the services and modules that sit above the player core into the
// tables the core reaches them through (asset services, scene loading,
// component rules, the platform's screen manager, the host's connections
// behind downloads). The entry point calls it
// once, before InitializeEngine.
void InstallEngineModules();

// The host's input step before every frame: nothing while the player is
// paused; else the motion sensors are read, then the touches advance (which
// ends with the mouse made from them and the game-controller poll).
void UpdateInputForFrame();
