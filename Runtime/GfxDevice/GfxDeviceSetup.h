#pragma once
// Creating the graphics device at start-up and reaching it from everywhere.
// The host shell chooses the rendering API (2 OpenGL ES 2, 3 OpenGL ES 3,
// 4 Metal) and calls InitializeGfxDevice once during its graphics start-up;
// from then on GetGfxDevice never returns null. The device is always created
// directly: no threaded client stands in front of it here, so the current
// device is the real device, owned by the main thread.
//
// Also here: the graphics interface native plug-ins get (the renderer query
// and up to 32 device-event callbacks).
//
// Threading: InitializeGfxDevice and SetGfxDevice run on the main thread
// before any other thread renders; afterwards the current device is only
// read. The real-device record may be read from any thread.
#include <cstdint>

#include "Runtime/Foundation/Init/CallbackArray.h"

class GfxDevice;
class GfxThreadableDevice;

// The host shell's rendering API (default 3). Values no device takes make
// InitializeGfxDevice fail.
void SetGfxHostRenderingAPI(int api);
int GetGfxHostRenderingAPI();

// Test hook: the OpenGL ES device is created at this context level
// (GfxDeviceLevelGL, 3 for OpenGL ES 3.1) instead of the one the host's
// API gives, which never reaches 3.1; 0 (the default) clears it.
void SetGfxDeviceLevelOverride(int level);

// Creates the device for the host's API and makes it current; false (and no
// device) when no device takes the API or the device's start-up fails.
bool InitializeGfxDevice();
// 8, 11, 17: the OpenGL ES device; 16: the Metal device (over the host's
// Metal kit device); else null.
GfxThreadableDevice* CreateGfxDevice(int renderer);

bool IsGfxDevice();
GfxDevice& GetGfxDevice();
GfxDevice* GetGfxDeviceNoCheck();
void SetGfxDevice(GfxDevice* device);
GfxDevice& GetRealGfxDevice();
GfxDevice& GetThreadableGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
bool IsRealGfxDeviceThread();
void DestroyRealGfxDevice();
// Destroys the current device (engine shutdown, tests) and clears the record.
void DestroyGfxDevice();

// 0 none, 1 threaded client, 2 non-threaded client.
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();
// Whether a threaded client would be wanted: more than one core and a human
// at the controls (neither "batchmode" nor "automated" on the command line).
bool WantsThreadedGfxDevice(int processorCount);
// What the last InitializeGfxDevice computed.
bool WasGfxDeviceThreaded();

// The plug-in graphics interface, registered under the identifier below.
using GfxDeviceEventCallback = void (*)(int eventType);
struct PluginGraphicsInterface
{
  int (*getRenderer)();
  void (*registerDeviceEventCallback)(GfxDeviceEventCallback callback);
  void (*unregisterDeviceEventCallback)(GfxDeviceEventCallback callback);
};
constexpr uint64_t kPluginGraphicsInterfaceGUIDHigh = 0x7CBA0A9CA4DDB544ull;
constexpr uint64_t kPluginGraphicsInterfaceGUIDLow = 0x8C5AD4926EB17B11ull;
const PluginGraphicsInterface& GetPluginGraphicsInterface();
// The plug-ins' device-event callbacks (32 slots).
CallbackArrayBase<GfxDeviceEventCallback>& GetGfxDeviceEventCallbacks();
