#pragma once
// What the graphics device asks of the VR device, which lives in a module
// above the graphics layer: the VR module fills the hooks when it starts and
// empties them when it stops. Empty hooks leave every path as it is without
// a VR device: the relays do nothing, the threaded client waits for its own
// last present, and surfaces allocate their own storage.
//
// The two callback arrays run when the device has been created and before
// it is destroyed (InitializeGfxDevice, DestroyGfxDevice).
// Threading: filled and emptied on the main thread while no frame renders;
// the relays run where the real device runs.
#include <cstdint>

#include "Runtime/Foundation/Init/CallbackArray.h"

struct RenderSurfaceBase;

struct GfxVRHooks
{
  // GfxDevice::VRDeviceRelayA, B and C forward here.
  void (*relay[3])(int value) = {};
  // True when the VR device paces frames itself.
  bool (*beginFrame)() = nullptr;
  // True when the VR device supplied the storage of a surface created with
  // kSurfaceCreateVRDevice (its GL texture name).
  bool (*tryHandleUpload)(uint32_t glTexture, RenderSurfaceBase& surface) = nullptr;
  CallbackArray onStartup;
  CallbackArray onShutdown;
};
GfxVRHooks& GetGfxVRHooks();

// The hooks' answers, neutral while they are empty.
void ForwardGfxVRRelay(int index, int value);
bool VRDevicePacesFrames();
bool VRDeviceSuppliesStorage(uint32_t glTexture, RenderSurfaceBase& surface);
