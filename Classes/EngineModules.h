#pragma once
// Installs the services and modules that sit above the player core into the
// tables the core reaches them through (asset services, scene loading,
// component rules, the platform's screen manager). The entry point calls it
// once, before InitializeEngine.
void InstallEngineModules();
