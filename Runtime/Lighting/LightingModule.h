#pragma once
// The lighting classes (Light, RenderSettings, Skybox, ReflectionProbe) registered with the object
// model through the module registration hook, so that the player does not
// depend on this library directly.
// Threading: start-up, main thread.

// The class callbacks of the lighting classes (tests call it directly).
void RegisterLightingClasses();
// Hooks RegisterLightingClasses into the module start-up, and the renderer
// scene's frame steps into the player loop.
void RegisterLightingModule();
