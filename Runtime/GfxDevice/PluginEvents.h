#pragma once
// How GfxDevice::IssuePluginEvent reaches the native plug-ins: the player
// layer installs a sender that calls each loaded plug-in's render-event
// function between BeforePluginCall and AfterPluginCall.
// Threading: installed at start-up on the main thread.
using PluginRenderEventSender = void (*)(int eventID);
void SetPluginRenderEventSender(PluginRenderEventSender sender);
PluginRenderEventSender GetPluginRenderEventSender();
