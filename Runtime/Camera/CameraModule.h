#pragma once
// The cameras' part of the player: the Camera and GraphicsSettings classes
// (whose class hooks create and destroy the RenderManager), the player
// loop's renderer update, camera rendering and end-of-frame clearing of the
// scene's one-frame renderers, and the warm-up of the preloaded shader variants
// at graphics start-up. Registered by the host before engine start-up.
// Threading: main thread.

// The class registration alone (tests that build their own registry).
void RegisterCameraClasses();
// The probe camera's render, filter and copy services of realtime
// reflection probes (part of RegisterCameraModule; tests call it alone).
void InstallReflectionProbeRenderHooks();
// Lights' command-buffer lists: every light made afterwards owns a set of
// kLightEventCount (RegisterCameraModule calls it; tests call it alone).
void InstallLightCommandBufferHooks();
// The classes, the player-loop hooks and the start-up step.
void RegisterCameraModule();
