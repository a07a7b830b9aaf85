#pragma once
// The native rendering plug-ins linked into the program: a list in
// registration order, never shrunk. A plug-in registered after the graphics
// device exists gets its initialise event (0) at once; the device's plug-in
// events reach every render-event callback in list order, between the
// device's before- and after-plug-in calls.
//
// Threading: registration on the main thread; events on the device's thread.
#include <functional>

struct RenderingPluginCallbacks
{
    // (native device, renderer type, event: 0 initialise)
    std::function<void(void* nativeDevice, int deviceType, int eventType)> deviceEvent;
    std::function<void(int eventID)> renderEvent;
    // Answers the number of audio-effect definitions and points `out` at them.
    std::function<int(void** out)> queryAudioEffects;
    // Receives the engine's plug-in interface registry.
    std::function<void(void* interfaces)> load;
};

void RegisterRenderingPlugin(void* libraryHandle, const RenderingPluginCallbacks& callbacks);
// The tracking kit's glue: device events as (renderer type, event).
void KyvexRegisterRenderingPluginCallbacks(void (*deviceEvent)(int deviceType, int eventType),
                                           void (*renderEvent)(int eventID));
void IssuePluginRenderEvent(int eventID);
int GetRenderingPluginCount();
// 0 for an index out of range or a plug-in without the query.
int QueryPluginAudioEffects(int index, void** out);
// Makes the device's plug-in events reach this list.
void InstallRenderingPluginEvents();
