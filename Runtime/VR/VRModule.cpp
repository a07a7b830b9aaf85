/*
 * Owns the single VR device and connects it to the engine. Initialisation registers callbacks that
 * create the device before graphics start-up and forward graphics and scene events to it. Switches
 * are made in two steps: a request or a scene load records a pending kind, and a player-loop hook
 * later replaces the device. Destruction waits for the graphics worker first, so all of these
 * paths go through DestroyVRDevice.
 */
#include "Runtime/VR/VRModule.h"

#include <iterator>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxVRHooks.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/PlatformEngine/Prefs/PlayerPrefs.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/VR/VRDevice.h"

namespace vr_module
{
// The index is the device kind, so "stereo" is 1 and "oculus" is 3. kMaxDeviceKind is the last
// valid index and must change with the list.
const char* const kDeviceKinds[] = {"none", "stereo", "split", "oculus", "morpheus"};
constexpr int kMaxDeviceKind = 4;
// A renderer on which a device switch must wait.
constexpr int kRendererBlockingSwitch = 4;

VRDevice* gDevice = nullptr;
bool gSwitchPending = false;
// Meaningful only while gSwitchPending is true; it keeps its old value after a switch.
int gPendingKind = 0;

bool VRSupported()
{
    // Missing settings count as no support.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->virtualRealitySupported;
}

void WarnNotSupported()
{
    ObjectLog(kObjectLogScriptWarning, "Virtual Reality is not supported in this project. Enable Virtual Reality "
                                       "Supported in Player Settings.");
}

void InstallDevice(VRDevice* device)
{
    // Keeps the module's pointer and the engine-wide interface pointer equal. It does not delete
    // the previous device; callers destroy that first.
    gDevice = device;
    SetIVRDevice(device);
}

void ForwardStartup()
{
    if (gDevice != nullptr)
        gDevice->OnStartup();
}

void ForwardShutdown()
{
    if (gDevice != nullptr)
        gDevice->OnShutdown();
}

void SceneLoadStep(int, ObjectAwakeQueue*, int mode)
{
    OnSceneLoadStep(mode);
}

// The graphics device's relay `Operation` forwarded to the device.
template<void (IVRDevice::*Operation)(int)>
void Relay(int value)
{
    // The operation is a template argument, so each instance is a plain function that fits a relay
    // slot. Without a device the value is dropped.
    if (gDevice != nullptr)
        (gDevice->*Operation)(value);
}

bool DeviceBeginsFrame()
{
    // Answers false without a device, so the graphics side needs no check of its own.
    return gDevice != nullptr && gDevice->BeginFrame();
}

bool DeviceHandlesUpload(uint32_t glTexture, RenderSurfaceBase& surface)
{
    return gDevice != nullptr && gDevice->TryHandleUpload(glTexture, surface);
}

}

void InitializeVRModule()
{
    using namespace vr_module;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Only registers the creation; no device exists until this callback list runs.
    callbacks.lists[GlobalCallbacks::kBeforeGfxDeviceCreation].Register(RecreateVRDevice);
    callbacks.lists[GlobalCallbacks::kInitializedEngineGraphics].Register(ForwardStartup);
    callbacks.lists[GlobalCallbacks::kPlayerQuit].Register(ForwardShutdown);
    callbacks.beforeSceneAwake.Register(SceneLoadStep);
    GfxVRHooks& gfx = GetGfxVRHooks();
    gfx.onStartup.Register(ForwardStartup);
    gfx.onShutdown.Register(ForwardShutdown);
    gfx.relay[0] = Relay<&IVRDevice::OnGfxRelayA>;
    gfx.relay[1] = Relay<&IVRDevice::OnGfxRelayB>;
    gfx.relay[2] = Relay<&IVRDevice::OnGfxRelayC>;
    gfx.beginFrame = DeviceBeginsFrame;
    gfx.tryHandleUpload = DeviceHandlesUpload;
    GetPlayerLoopHooks().slots[kHookVRApplyDeviceChange] = ApplyPendingVRDeviceType;
}

void CleanupVRModule()
{
    using namespace vr_module;
    // Comes first, while the module is still fully connected. The unregistrations below mirror
    // InitializeVRModule, so an entry added there needs its counterpart here.
    DestroyVRDevice();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.lists[GlobalCallbacks::kBeforeGfxDeviceCreation].Unregister(RecreateVRDevice);
    callbacks.lists[GlobalCallbacks::kInitializedEngineGraphics].Unregister(ForwardStartup);
    callbacks.lists[GlobalCallbacks::kPlayerQuit].Unregister(ForwardShutdown);
    callbacks.beforeSceneAwake.Unregister(SceneLoadStep);
    GfxVRHooks& gfx = GetGfxVRHooks();
    gfx.onStartup.Unregister(ForwardStartup);
    gfx.onShutdown.Unregister(ForwardShutdown);
    gfx.relay[0] = gfx.relay[1] = gfx.relay[2] = nullptr;
    gfx.beginFrame = nullptr;
    gfx.tryHandleUpload = nullptr;
    // Drops a request that was not yet applied, so it cannot carry over into a later
    // initialisation.
    gSwitchPending = false;
}

namespace vrm = vr_module;

int ConfiguredVRDeviceIndex()
{
    if (IsRunningUnitTests())
        return 0;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    std::string name = settings != nullptr && settings->virtualRealitySupported ? "oculus" : "none";
    // The stereo setting overrides VR support, and an unset preference counts as 1. Only a stored
    // 0 leaves the name chosen above.
    if (settings != nullptr && settings->m_Stereoscopic3D && PlayerPrefs::GetInt("Screenmanager Stereo 3D", 1) != 0)
        name = "stereo";
    if (name.empty())
        return 0;
    for (int kind = 0; kind <= vrm::kMaxDeviceKind; ++kind)
        if (name == vrm::kDeviceKinds[kind])
            return kind;
    return 0;
}

void SetVREnabled(VRDevice& device, bool enable)
{
    // Only turning on needs support; turning off always gets past this check.
    if (!vrm::VRSupported() && enable)
    {
        vrm::WarnNotSupported();
        return;
    }
    if (enable == device.GetEnabledFlag())
        return;
    // The flag is stored before the notification because OnEnabledChanged reads it to decide
    // whether to reset the input.
    device.SetEnabledFlag(enable);
    device.OnEnabledChanged();
}

void RequestVRDeviceType(int kind, bool force)
{
    if (!vrm::VRSupported())
    {
        vrm::WarnNotSupported();
        return;
    }
    const int current = vrm::gDevice != nullptr ? vrm::gDevice->GetDeviceKind() : 0;
    // Out-of-range kinds are dropped silently, even when forced. With kind 0 installed, a request
    // for 0 is ignored unless forced, while 3 is recorded. A later request replaces an earlier
    // pending one.
    if (kind < 0 || kind > vrm::kMaxDeviceKind || (kind == current && !force))
        return;
    vrm::gSwitchPending = true;
    vrm::gPendingKind = kind;
}

void OnSceneLoadStep(int mode)
{
    VRDevice* device = vrm::gDevice;
    // Modes 0 to 4 pass, but mode 1 then does nothing in the switch.
    if (device == nullptr || mode < 0 || mode >= 5)
        return;
    switch (mode)
    {
    case 0:
        device->OnLoadMode0();
        return;
    case 3:
        device->OnLoadMode3();
        return;
    case 2:
    case 4:
    {
        // A configured kind other than the device's asks for a switch, which
        // the next frame applies (in this build by making the null device again).
        const int configured = ConfiguredVRDeviceIndex();
        if (configured != device->GetDeviceKind())
        {
            // Resets the old device's input if it was on. The request is written directly, not
            // through RequestVRDeviceType, so a stereo kind can be asked for without VR support
            // and without a warning.
            SetVREnabled(*device, false);
            vrm::gSwitchPending = true;
            vrm::gPendingKind = configured;
        }
        else if (vrm::VRSupported() && !device->IsEnabled())
            SetVREnabled(*device, true);
        else
            device->OnLoadModeOther();
        return;
    }
    default:
        return;
    }
}

void ApplyPendingVRDeviceType()
{
    // Returning here keeps the request pending, so the hook tries again the next time it runs.
    if (!vrm::gSwitchPending || GetPlayerPause() == kPlayerPausedByHost ||
        (IsGfxDevice() && GetGfxDevice().GetRenderer() == vrm::kRendererBlockingSwitch))
        return;
    if (vrm::gDevice != nullptr)
    {
        // The old device resets its input and gets its shutdown call while it is still installed.
        vrm::gDevice->OnLoadMode3();
        vrm::gDevice->OnShutdown();
    }
    DestroyVRDevice();
    vrm::InstallDevice(new VRDeviceNull());
    // Start-up is called here because the new device arrives after the engine's own start-up
    // callbacks may have run.
    vrm::gDevice->OnStartup();
    vrm::gDevice->OnLoadModeOther();
    vrm::gSwitchPending = false;
}

void DestroyVRDevice()
{
    if (vrm::gDevice != nullptr)
    {
        PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        // These slots may hold functions that rely on the device, so they are emptied before it is
        // deleted. The slot that applies switches is left alone.
        for (int slot : {kHookVRAfterLateUpdateA, kHookVRAfterLateUpdateB, kHookVREndOfFrame})
            hooks.slots[slot] = nullptr;
        // The graphics worker may still use the device.
        if (IsGfxDevice())
        {
            GfxDevice& gfx = GetGfxDevice();
            // Blocks until the worker has passed this fence, so commands queued earlier are
            // finished before the delete.
            gfx.WaitOnCPUFence(gfx.InsertCPUFence());
        }
        delete vrm::gDevice;
    }
    // Also runs when there was no device, so calling this twice is harmless.
    vrm::InstallDevice(nullptr);
}

void RecreateVRDevice()
{
    // Makes a repeated graphics initialisation replace the device instead of leaking the old one.
    DestroyVRDevice();
    vrm::InstallDevice(new VRDeviceNull());
}

bool IsVRDeviceSwitchPending()
{
    return vrm::gSwitchPending;
}

int GetPendingVRDeviceKind()
{
    return vrm::gPendingKind;
}

void RegisterVRModule()
{
    // Hands the engine the pair of functions that start and stop the module.
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModuleVR, InitializeVRModule, CleanupVRModule);
}
