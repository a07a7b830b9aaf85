/*
 * Registers one plug-in before a device exists and one after it, then checks who receives the
 * device event and the render event.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/PlatformHost/RenderingPlugins.h"

namespace
{
std::vector<std::pair<int, int>> g_DeviceEvents;
std::vector<int> g_RenderEvents;
void OnDeviceEvent(int type, int event) { g_DeviceEvents.push_back({type, event}); }
void OnRenderEvent(int id) { g_RenderEvents.push_back(id); }
}  // namespace

TEST(RenderingPlugins, DeviceEventOnceWhenRegisteredAfterTheDevice)
{
    // The list never shrinks and is shared by the whole process, so counts and indices are taken
    // relative to this value.
    const int before = GetRenderingPluginCount();
    g_DeviceEvents.clear();
    KyvexRegisterRenderingPluginCallbacks(&OnDeviceEvent, &OnRenderEvent);
    EXPECT_TRUE(g_DeviceEvents.empty()) << "no device yet";

    TestGfxDevice device;
    // Both pointers are needed: registration looks up the current device, while the render event
    // uses the real one.
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    KyvexRegisterRenderingPluginCallbacks(&OnDeviceEvent, nullptr);
    ASSERT_EQ(g_DeviceEvents.size(), 1u);
    EXPECT_EQ(g_DeviceEvents[0], std::make_pair(device.GetRenderer(), 0));
    EXPECT_EQ(GetRenderingPluginCount(), before + 2);

    g_RenderEvents.clear();
    IssuePluginRenderEvent(42);
    EXPECT_EQ(g_RenderEvents, std::vector<int>{42}) << "only the entry with a render callback";
    void* effects = nullptr;
    EXPECT_EQ(QueryPluginAudioEffects(before, &effects), 0);
    // Only two entries were added, so before + 5 is past the end.
    EXPECT_EQ(QueryPluginAudioEffects(before + 5, &effects), 0);
    // The device is a local object, so both pointers are cleared before it goes out of scope.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
}
