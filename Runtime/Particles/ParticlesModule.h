#pragma once
// The particle-system module: the ParticleSystem class, the module object
// answering IParticleSystem, the two particle hooks of the player loop and
// the update after a scene load.

// Registers the class callbacks and the module's initialise and clean-up
// callbacks with the engine.
void RegisterParticleSystemModule();
void RegisterParticleSystemModuleClasses();
void InitializeParticlesModule();
void CleanupParticlesModule();
