#pragma once
// The platform's engine-side services as a module of the player: at engine
// start-up its screen manager becomes the engine's screen manager; at
// clean-up it is destroyed. The host registers it before InitializeEngine.
// Threading: main thread.

void RegisterPlatformEngineModule();
