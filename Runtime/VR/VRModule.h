#pragma once
// The VR module: creates the VR device when graphics initialisation starts,
// switches it when a different kind is requested (applied early in the next
// frame, never while the host has paused the player), forwards graphics
// start-up and shut-down to it, and destroys it at module clean-up. Only
// the null device exists in this build: a switch to any kind makes a new
// null device, so a project set up for a headset (whose configured kind is
// never the null device's) switches at every first-level load.
//
// Device kinds: 0 "none", 1 "stereo", 2 "split", 3 "oculus", 4 "morpheus".
// Threading: main thread.
class VRDevice;

// The kind the project's settings ask for: 3 ("oculus") with
// `virtualRealitySupported`, 1 ("stereo") with `m_Stereoscopic3D` unless the
// "Screenmanager Stereo 3D" preference is 0, else 0; always 0 while unit
// tests run.
int ConfiguredVRDeviceIndex();
// Turns the device on or off; refused (with a warning) without
// `virtualRealitySupported`.
void SetVREnabled(VRDevice& device, bool enable);
// Asks for a device of `kind` (0 to 4) unless it is the current kind and
// `force` is false; refused without `virtualRealitySupported`.
void RequestVRDeviceType(int kind, bool force);
// A scene-load step with the load mode (0 single, 1 additive, 2 first
// level; 3 and 4 are the device's own steps).
void OnSceneLoadStep(int mode);
// Player-loop hook: applies a pending switch.
void ApplyPendingVRDeviceType();
// Waits for the graphics device to pass a fence, empties the device's
// player-loop hooks and deletes the device.
void DestroyVRDevice();
// Start of graphics initialisation: a new null device.
void RecreateVRDevice();
bool IsVRDeviceSwitchPending();
int GetPendingVRDeviceKind();

// Module initialise: registers the device's creation (graphics start),
// start-up and shut-down forwarders, the scene-load step, the graphics
// device's hooks and player-loop hook 37. Clean-up destroys the device and
// takes all of them down again.
void InitializeVRModule();
void CleanupVRModule();
// Declares the module to the player's module lifecycle.
void RegisterVRModule();
