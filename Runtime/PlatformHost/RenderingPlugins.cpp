/*
 * Keeps an append-only list of plug-in callbacks and passes the device's events on to them.
 * Registration stores the entry, runs its load callback and, if a device already exists, sends it
 * event 0. Render events arrive through IssuePluginRenderEvent, which InstallRenderingPluginEvents
 * sets as the sender.
 */
#include "Runtime/PlatformHost/RenderingPlugins.h"

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginEvents.h"

namespace
{
struct PluginEntry
{
    void* library = nullptr;
    RenderingPluginCallbacks callbacks;
};

// A function-local static is built on first use, so registration during another file's static
// initialisation still finds a constructed list.
std::vector<PluginEntry>& Plugins()
{
    static std::vector<PluginEntry> plugins;
    return plugins;
}
}  // namespace

void RegisterRenderingPlugin(void* libraryHandle, const RenderingPluginCallbacks& callbacks)
{
    Plugins().push_back({libraryHandle, callbacks});
    if (callbacks.load)
        callbacks.load(const_cast<PluginGraphicsInterface*>(&GetPluginGraphicsInterface()));
    // Without a device the entry still stays in the list and takes part in later render events.
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device || !callbacks.deviceEvent)
        return;
    // Only the thread owning the device may call into it; this device is
    // always owned by the main thread, so no context hand-over is needed.
    callbacks.deviceEvent(device->GetNativeGfxDevice(), device->GetRenderer(), 0);
}

void KyvexRegisterRenderingPluginCallbacks(void (*deviceEvent)(int deviceType, int eventType),
                                           void (*renderEvent)(int eventID))
{
    // A null argument leaves its std::function empty, which is what the later checks test; calling
    // an empty one would throw. The wrapper drops the native device pointer, which this signature
    // has no place for.
    RenderingPluginCallbacks callbacks;
    if (deviceEvent)
        callbacks.deviceEvent = [deviceEvent](void*, int deviceType, int eventType) { deviceEvent(deviceType, eventType); };
    if (renderEvent)
    {
        callbacks.renderEvent = renderEvent;
        RegisterPluginRenderEventCallback(renderEvent);
    }
    RegisterRenderingPlugin(nullptr, callbacks);
}

void IssuePluginRenderEvent(int eventID)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    for (const PluginEntry& entry : Plugins())
    {
        if (!entry.callbacks.renderEvent)
            continue;
        device.BeforePluginCall();
        entry.callbacks.renderEvent(eventID);
        device.AfterPluginCall();
    }
}

int GetRenderingPluginCount() { return int(Plugins().size()); }

int QueryPluginAudioEffects(int index, void** out)
{
    // The range tests come first, so the list is indexed only with a valid index.
    if (index < 0 || index >= GetRenderingPluginCount() || !Plugins()[index].callbacks.queryAudioEffects)
        return 0;
    return Plugins()[index].callbacks.queryAudioEffects(out);
}

void InstallRenderingPluginEvents() { SetPluginRenderEventSender(&IssuePluginRenderEvent); }
