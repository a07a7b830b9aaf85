#pragma once
// How GfxDevice::IssuePluginEvent reaches the native plug-ins: the player
// layer installs a sender that calls each loaded plug-in's render-event
// function between BeforePluginCall and AfterPluginCall.
//
// Render-event callbacks that plug-ins hand out (for command buffers to call
// by address) are registered here; an address that was never registered is
// never called.
// Threading: installed and registered on the main thread.
#include <cstdint>

using PluginRenderEventSender = void (*)(int eventID);
void SetPluginRenderEventSender(PluginRenderEventSender sender);
PluginRenderEventSender GetPluginRenderEventSender();

using PluginRenderEventCallback = void (*)(int eventID);
void RegisterPluginRenderEventCallback(PluginRenderEventCallback callback);
// The registered callback at `address`, or null.
PluginRenderEventCallback FindPluginRenderEventCallback(uint64_t address);
