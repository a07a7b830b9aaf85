// The VR module with the null device: the configured kind from the project's
// settings and the stereo preference, the refusals without VR support, first
// level loads that switch to the configured kind, a requested
// switch applied by the player-loop hook (not while the host has paused the
// player), a new screen mode that reloads the device, and the device's
// destruction behind a graphics fence.
#include <gtest/gtest.h>

#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Storage/UserDefaults.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxVRHooks.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/PlatformEngine/Prefs/PlayerPrefs.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRModule.h"

namespace
{
// Must equal the text that WarnNotSupported logs, character for character, because the tests count
// exact matches.
constexpr const char* kNotSupported =
    "Virtual Reality is not supported in this project. Enable Virtual Reality Supported in Player Settings.";

// Does nothing; its address serves as a non-null value, so a test can see a hook slot being
// emptied.
void MarkHook()
{
}

// A screen of 320x240 whose mode changes always succeed.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 320; }
    int GetHeight() const override { return 240; }
    // Reports success without changing anything, so the size stays 320x240 whatever mode a test
    // requests.
    bool SetResolutionImmediate(int, int, bool, int) override { return true; }
};

// Runs each test on a freshly booted host device with its own settings object and an initialised
// VR module. The tests drive the module through the same global callbacks and player-loop hook
// that the engine uses.
class VRModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears any device and preferences from earlier tests, so the boot starts from the new
        // temporary home folder.
        hostos::Device::shutdown();
        hostos::UserDefaults::resetStandard();
        std::string error;
        ASSERT_TRUE(hostos::Device::boot(hostos::DeviceProfile(), m_Home.file("home"), error)) << error;
        GetManagerContext().SetManager(kPlayerSettingsSlot, &m_Settings);
        InitializeVRModule();
        // InitializeVRModule only registers callbacks; running this list calls RecreateVRDevice,
        // which makes the null device the tests start with.
        RunGlobalCallbacks(GlobalCallbacks::kBeforeGfxDeviceCreation);
    }

    void TearDown() override
    {
        // Must precede SetGfxDevice(nullptr): destroying the VR device waits on a fence of the
        // graphics device, which has to be installed still.
        CleanupVRModule();
        // The client and the settings are fixture members, so both global pointers are cleared
        // before the members are destroyed.
        SetGfxDevice(nullptr);
        GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
        hostos::UserDefaults::resetStandard();
        hostos::Device::shutdown();
    }

    // Fetches the current device on each call. A reference kept across RunHook37 can dangle,
    // because applying a switch deletes the old device.
    VRDevice& Device() { return static_cast<VRDevice&>(*GetIVRDevice()); }

    // A threaded graphics client without a worker: it counts its fences.
    GfxDeviceClient& UseGraphicsClient()
    {
        m_Client.reset(static_cast<GfxDeviceClient*>(
            CreateClientGfxDevice(kGfxRendererOpenGLES3x, kClientDeviceThreaded | kClientDeviceNoWorker)));
        SetGfxDevice(m_Client.get());
        return *m_Client;
    }

    // Runs what one player-loop frame would run for a pending switch, through the slot and not by
    // a direct call.
    void RunHook37() { GetPlayerLoopHooks().slots[kHookVRApplyDeviceChange](); }

    hostos_test::TempFolder m_Home;
    PlayerSettings m_Settings{kMemBaseObject, kCreateObjectDefault};
    std::unique_ptr<GfxDeviceClient> m_Client;
    LogCapture m_Log;
};

// Checks how support, the stereo setting and the stored preference combine into a device kind.
TEST_F(VRModuleTest, TheConfiguredKindFollowsTheSettingsAndThePreference)
{
    struct Case
    {
        bool supported, stereoscopic;
        int preference;  // -1: not set
        int kind;
    };
    // Stereo wins over VR support unless the preference is 0. With {true, true, 0} the name stays
    // "oculus", kind 3; with {false, true, -1} the missing preference counts as 1 and gives
    // "stereo", kind 1.
    const Case cases[] = {
        {false, false, -1, 0}, {true, false, -1, 3}, {false, true, -1, 1},
        {false, true, 0, 0},   {true, true, 1, 1},   {true, true, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.supported << c.stereoscopic << c.preference);
        // Removes the value left by the previous row, so that -1 really tests an unset preference.
        hostos::UserDefaults::standard().removeObject("Screenmanager Stereo 3D");
        if (c.preference >= 0)
            PlayerPrefs::SetInt("Screenmanager Stereo 3D", c.preference);
        m_Settings.virtualRealitySupported = c.supported;
        m_Settings.m_Stereoscopic3D = c.stereoscopic;
        EXPECT_EQ(c.kind, ConfiguredVRDeviceIndex());
    }
}

// Both matrices start as identity, so a query that writes zeros can be told from one that leaves
// its output alone.
TEST_F(VRModuleTest, TheNullKeepsEveryCallerOnItsSingleViewPath)
{
    VRDevice& device = Device();
    EXPECT_FALSE(device.IsEnabled());
    // Follows the overridden IsEnabled, so it is false although the stored enabled flag starts as
    // true.
    EXPECT_FALSE(device.IsStereoActive());
    EXPECT_EQ(0, device.GetDeviceKind());
    EXPECT_FALSE(device.BeginFrame());
    EXPECT_FALSE(VRDevicePacesFrames());
    VREyeMatrices eye;
    eye.view.SetIdentity();
    device.GetEyeMatrices(0, eye);
    // The null device zeroes the whole structure, which turns the identity's 1 into 0.
    EXPECT_EQ(0.0f, eye.view.Get(0, 0));
    Matrix4x4f view, projection;
    view.SetIdentity();
    device.GetCullingMatrices(view, projection);
    EXPECT_EQ(1.0f, view.Get(0, 0));  // untouched
}

TEST_F(VRModuleTest, WithoutSupportVRCannotBeTurnedOnNorAKindRequested)
{
    VRDevice& device = Device();
    // Turning VR off is accepted without support; only turning it on is refused. Starting from off
    // makes the refusal visible in the flag.
    SetVREnabled(device, false);
    ASSERT_FALSE(device.GetEnabledFlag());
    SetVREnabled(device, true);
    RequestVRDeviceType(3, false);
    // One warning comes from SetVREnabled and one from RequestVRDeviceType, which checks support
    // before it looks at the kind.
    EXPECT_EQ(2, std::count(m_Log.messages.begin(), m_Log.messages.end(), std::string(kNotSupported)));
    EXPECT_EQ(kObjectLogScriptWarning, m_Log.modes.back());
    EXPECT_FALSE(device.GetEnabledFlag());
    EXPECT_FALSE(IsVRDeviceSwitchPending());
}

TEST_F(VRModuleTest, FirstLevelLoadsSwitchToTheConfiguredKindOnlyWithVRSupport)
{
    GfxDeviceClient& client = UseGraphicsClient();
    struct Case
    {
        bool supported;
        int mode;
        bool switches;
    };
    // Only modes 2 and 4 compare the configured kind with the device's. With support that is 3
    // against 0, so a switch is requested; without it both are 0. Mode 5 is out of range and
    // ignored.
    const Case cases[] = {
        {false, 0, false}, {false, 1, false}, {false, 2, false}, {false, 3, false}, {false, 4, false},
        {false, 5, false}, {true, 0, false},  {true, 1, false},  {true, 2, true},   {true, 3, false},
        {true, 4, true},   {true, 5, false},
    };
    // Rows can share one fixture because the hook replaces the device after each switch, and the
    // new one starts enabled with kind 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "supported " << c.supported << ", mode " << c.mode);
        m_Settings.virtualRealitySupported = c.supported;
        IVRDevice* before = GetIVRDevice();
        OnSceneLoadStep(c.mode);
        EXPECT_EQ(c.switches, IsVRDeviceSwitchPending());
        // Asking for the headset turns the current device off first.
        EXPECT_EQ(!c.switches, Device().GetEnabledFlag());
        if (c.switches)
        {
            EXPECT_EQ(3, GetPendingVRDeviceKind());
        }
        // The load step only records the request; the same device stays installed until the hook
        // runs.
        EXPECT_EQ(before, GetIVRDevice());

        // Read just before the hook, so the difference counts only the fences of this switch.
        // Without a pending switch the hook returns early and inserts none.
        const int nextFence = client.GetNextCPUFence();
        RunHook37();
        EXPECT_FALSE(IsVRDeviceSwitchPending());
        ASSERT_NE(nullptr, GetIVRDevice());
        EXPECT_EQ(0, Device().GetDeviceKind());  // only the null device can be made
        EXPECT_TRUE(Device().GetEnabledFlag());
        // Re-creating the device waits for the graphics worker once.
        EXPECT_EQ(nextFence + (c.switches ? 1 : 0), client.GetNextCPUFence());
    }
    // The switch turns the device off, never on, through SetVREnabled, so even the rows without
    // support log no warning.
    EXPECT_TRUE(m_Log.messages.empty());
}

TEST_F(VRModuleTest, ARequestedKindIsAppliedByTheNextFrameButNotWhileTheHostPaused)
{
    GfxDeviceClient& client = UseGraphicsClient();
    m_Settings.virtualRealitySupported = true;
    RequestVRDeviceType(0, false);  // the current kind
    EXPECT_FALSE(IsVRDeviceSwitchPending());
    // Kinds run from 0 to 4. Force overrides only the check against the current kind, not the
    // range check.
    RequestVRDeviceType(5, true);  // no such kind
    EXPECT_FALSE(IsVRDeviceSwitchPending());
    RequestVRDeviceType(3, false);
    ASSERT_TRUE(IsVRDeviceSwitchPending());
    EXPECT_EQ(3, GetPendingVRDeviceKind());

    IVRDevice* before = GetIVRDevice();
    StorePlayerPausedForQuit();  // paused by the host
    RunHook37();
    // The hook leaves the request pending while paused, so it is delayed and not lost.
    EXPECT_TRUE(IsVRDeviceSwitchPending());
    EXPECT_EQ(before, GetIVRDevice());

    ResetPlayerPauseState();
    const int nextFence = client.GetNextCPUFence();
    RunHook37();
    EXPECT_FALSE(IsVRDeviceSwitchPending());
    EXPECT_NE(nullptr, GetIVRDevice());
    // Kind 3 was requested, yet the device made reports 0. The pointer is not compared with the
    // old one, since a new device may reuse the freed address.
    EXPECT_EQ(0, GetIVRDevice()->GetDeviceKind());  // only the null device exists
    EXPECT_EQ(nextFence + 1, client.GetNextCPUFence());
}

TEST_F(VRModuleTest, ANewScreenModeReloadsTheDeviceOnlyWithVRSupport)
{
    GfxDeviceClient& client = UseGraphicsClient();
    for (bool supported : {false, true})
    {
        SCOPED_TRACE(supported);
        m_Settings.virtualRealitySupported = supported;
        // Each pass must show its own messages only.
        m_Log.messages.clear();
        FixedScreen screen;
        screen.RequestResolution(640, 480, 0, -1);
        ASSERT_TRUE(screen.ApplyPendingResolution());
        // The null device's own kind again, forced.
        EXPECT_EQ(supported, IsVRDeviceSwitchPending());
        // RequestVRDeviceType would warn without support, so an empty log shows that no reload was
        // even requested in that case.
        EXPECT_TRUE(m_Log.messages.empty());
        if (!supported)
            continue;
        EXPECT_EQ(0, GetPendingVRDeviceKind());
        // The next frame makes the device again, behind one graphics fence.
        const int nextFence = client.GetNextCPUFence();
        RunHook37();
        EXPECT_FALSE(IsVRDeviceSwitchPending());
        EXPECT_NE(nullptr, GetIVRDevice());
        EXPECT_EQ(nextFence + 1, client.GetNextCPUFence());
    }
}

TEST_F(VRModuleTest, DestroyingTheDeviceWaitsOnAFenceAndEmptiesItsHooks)
{
    GfxDeviceClient& client = UseGraphicsClient();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Fills the three slots that DestroyVRDevice is expected to empty.
    for (int slot : {kHookVRAfterLateUpdateA, kHookVRAfterLateUpdateB, kHookVREndOfFrame})
        hooks.slots[slot] = MarkHook;
    EXPECT_EQ(&ApplyPendingVRDeviceType, hooks.slots[kHookVRApplyDeviceChange]);
    const int nextFence = client.GetNextCPUFence();
    DestroyVRDevice();
    EXPECT_EQ(nextFence + 1, client.GetNextCPUFence());
    EXPECT_EQ(nullptr, GetIVRDevice());
    for (int slot : {kHookVRAfterLateUpdateA, kHookVRAfterLateUpdateB, kHookVREndOfFrame})
        EXPECT_EQ(nullptr, hooks.slots[slot]);
    // This slot belongs to the module, not to a device, so it survives and can still apply later
    // switches.
    EXPECT_EQ(&ApplyPendingVRDeviceType, hooks.slots[kHookVRApplyDeviceChange]);
    // Graphics initialisation makes a new one.
    RunGlobalCallbacks(GlobalCallbacks::kBeforeGfxDeviceCreation);
    EXPECT_NE(nullptr, GetIVRDevice());
}

// After clean-up the graphics callback must no longer create a device, which shows that
// RecreateVRDevice was unregistered.
TEST_F(VRModuleTest, CleanupTakesTheModuleDown)
{
    CleanupVRModule();
    EXPECT_EQ(nullptr, GetIVRDevice());
    EXPECT_EQ(nullptr, GetGfxVRHooks().beginFrame);
    EXPECT_EQ(0u, GetGfxVRHooks().onStartup.GetCount());
    RunGlobalCallbacks(GlobalCallbacks::kBeforeGfxDeviceCreation);
    EXPECT_EQ(nullptr, GetIVRDevice());
    // TearDown cleans up once more, so the module is registered again to give it a matching state.
    InitializeVRModule();  // for TearDown
}
}
