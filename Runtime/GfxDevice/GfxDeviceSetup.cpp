/*
 * Turns the host's API number into a renderer, builds the matching device and publishes it in a
 * process-wide pointer. InitializeGfxDevice drives this, so the API and level setters must run
 * before it to affect the device it builds. A second, atomic pointer records a real device and its
 * owning thread; InitializeGfxDevice leaves that record alone, and while it is empty lookups fall
 * back to the current device.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <atomic>
#include <thread>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Platform/Device/DeviceInfo.h"

namespace {

// Host API numbers and renderer numbers are separate scales: 4 is Metal to the host but the null
// renderer here.
constexpr int kRendererNull = 4;
int g_HostRenderingAPI = 3;
int g_DeviceLevelOverride = 0;
GfxDevice* g_Device = nullptr;
std::atomic<GfxDevice*> g_RealDevice{nullptr};
std::atomic<std::thread::id> g_RealDeviceThread;
int g_ThreadingMode = 0;
int g_ThreadingOverride = 0;
bool g_Threaded = false;

CallbackArrayBase<GfxDeviceEventCallback> g_DeviceEventCallbacks;

int RendererOfHostAPI(int api)
{
  switch (api)
  {
  case 2: return kGfxRendererOpenGLES20;
  case 3: return kGfxRendererOpenGLES3x;
  case 4: return kGfxRendererMetal;
  default: return kRendererNull;
  }
}

}  // namespace

void SetGfxHostRenderingAPI(int api) { g_HostRenderingAPI = api; }
void SetGfxDeviceLevelOverride(int level) { g_DeviceLevelOverride = level; }
int GetGfxHostRenderingAPI() { return g_HostRenderingAPI; }

// Override 1 forces true even on one core and 2 forces false; at 0, 4 cores without either switch
// give true and 1 core gives false.
bool WantsThreadedGfxDevice(int processorCount)
{
  const bool humanAtControls = !HasCommandLineSwitch("batchmode") && !HasCommandLineSwitch("automated");
  return g_ThreadingOverride == 1 || (processorCount > 1 && humanAtControls && g_ThreadingOverride != 2);
}

bool WasGfxDeviceThreaded() { return g_Threaded; }

GfxThreadableDevice* CreateGfxDevice(int renderer)
{
  switch (renderer)
  {
  case kGfxRendererOpenGLES20:
  case kGfxRendererOpenGLES3x:
  case kGfxRendererOpenGLCore: return CreateGfxDeviceGLES(g_DeviceLevelOverride ? g_DeviceLevelOverride : kGfxLevelES31Ext);
  case kGfxRendererMetal: return CreateGfxDeviceMetal();
  default: return nullptr;
  }
}

bool InitializeGfxDevice()
{
  RunGlobalCallbacks(GlobalCallbacks::kBeforeGfxDeviceCreation);
  g_ThreadingOverride = 0;
  g_Threaded = WantsThreadedGfxDevice(GetProcessorCount());
  // The device is always created directly: the threaded flag only records
  // what a client would have been asked for.
  GfxDevice* device = CreateGfxDevice(RendererOfHostAPI(g_HostRenderingAPI));
  // An unknown API arrives here as null by way of kRendererNull. Any earlier current device stays
  // in place, but g_Threaded has already been updated.
  if (!device)
    return false;
  SetGfxDevice(device);
  g_ThreadingMode = 0;
  GetGpuCaps().UpdateRenderingPathSupport();
  // The colour space the player renders in depends on the device's sRGB reads
  // and writes (linear settings on a device without them render in gamma).
  ActiveColorSpaceHooks hooks = GetActiveColorSpaceHooks();
  // Evaluated at each query; testing IsGfxDevice first makes the answer false after
  // DestroyGfxDevice, whatever the caps still hold.
  hooks.deviceSupportsSRGB = [] { return IsGfxDevice() && GetGpuCaps().hasSRGBReadWrite; };
  SetActiveColorSpaceHooks(hooks);
  GetGfxVRHooks().onStartup.Invoke();
  return true;
}

bool IsGfxDevice() { return g_Device != nullptr; }
GfxDevice& GetGfxDevice() { return *g_Device; }
GfxDevice* GetGfxDeviceNoCheck() { return g_Device; }
void SetGfxDevice(GfxDevice* device) { g_Device = device; }

GfxDevice& GetRealGfxDevice()
{
  // One load, so the test and the dereference see the same pointer even if another thread changes
  // the record in between.
  GfxDevice* real = g_RealDevice.load();
  return real ? *real : *g_Device;
}

GfxDevice& GetThreadableGfxDevice() { return GetRealGfxDevice(); }

void SetRealGfxDevice(GfxDevice* device)
{
  g_RealDevice = device;
  g_RealDeviceThread = std::this_thread::get_id();
}

void SetRealGfxDeviceThreadOwnership() { g_RealDeviceThread = std::this_thread::get_id(); }

bool IsRealGfxDeviceThread()
{
  // With no real device recorded, every thread passes.
  return g_RealDevice.load() == nullptr || g_RealDeviceThread == std::this_thread::get_id();
}

void DestroyRealGfxDevice()
{
  // The record is emptied before the delete, so later lookups cannot pick up the dying device; a
  // second call deletes null, which does nothing.
  GfxDevice* real = g_RealDevice.exchange(nullptr);
  delete real;
}

void DestroyGfxDevice()
{
  // The hooks run while the device is still alive and reachable, and are skipped when there is
  // none.
  if (g_Device != nullptr)
    GetGfxVRHooks().onShutdown.Invoke();
  delete g_Device;
  g_Device = nullptr;
}

void SetGfxThreadingMode(int mode) { g_ThreadingMode = mode; }
int GetGfxThreadingMode() { return g_ThreadingMode; }

CallbackArrayBase<GfxDeviceEventCallback>& GetGfxDeviceEventCallbacks() { return g_DeviceEventCallbacks; }

const PluginGraphicsInterface& GetPluginGraphicsInterface()
{
  static const PluginGraphicsInterface kInterface = {
      [] { return kRendererNull; },
      [](GfxDeviceEventCallback callback) { g_DeviceEventCallbacks.Register(callback); },
      [](GfxDeviceEventCallback callback) { g_DeviceEventCallbacks.Unregister(callback); },
  };
  return kInterface;
}
