#pragma once
// The legacy particle module: the classes of the legacy particle components
// (animator, ellipsoid emitter, renderer, world collider, mesh emitter and
// the abstract emitter), and at module start the player loop's legacy
// particle hook and the update run when a scene load completes.
void RegisterLegacyParticlesModule();
void RegisterLegacyParticlesModuleClasses();
void InitializeLegacyParticlesModule();
void CleanupLegacyParticlesModule();
