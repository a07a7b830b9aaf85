// The host's sensor input: motion readings and accelerometer samples turned
// into the content orientation, the attitude correction, the accelerometer's
// rate, headings, and game controllers as joysticks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Classes/Input/ContentOrientation.h"
#include "Classes/Input/GameControllers.h"
#include "Classes/Input/LocationService.h"
#include "Classes/Input/MotionSensors.h"
#include "Kits/HostOS/Device/GameController.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
class HostInputTest : public ::testing::Test
{
protected:
    HostInputTest() : driver(hostos::DeviceProfile{}, home.path()) {}

    void SetUp() override
    {
        PlayerSettings::RegisterClass();
        InputManager::RegisterClass();
        BuildKeyNameMap();
        settings = Make<PlayerSettings>(kPlayerSettingsSlot);
        input = Make<InputManager>(kInputManagerSlot);
        SetContentOrientation(1);
        InitializeInputLayer();
    }
    void TearDown() override
    {
        ShutdownMotionSensors();
        hostos::gameControllerHardware().connected.clear();
        SetContentOrientation(0);
        for (int slot : {kPlayerSettingsSlot, kInputManagerSlot})
        {
            Object* manager = GetManagerContext().GetManager(slot);
            GetManagerContext().SetManager(slot, nullptr);
            DestroyObjectByInstanceID(manager->GetInstanceID());
        }
    }
    template<class T>
    T* Make(int slot)
    {
        T* manager = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        manager->ResetToDefaults();
        GetManagerContext().SetManager(slot, manager);
        return manager;
    }
    // Waits (up to a second) for the accelerometer queue's thread to hand over count samples.
    std::vector<AccelerationEvent> WaitForSamples(size_t count)
    {
        for (int i = 0; i < 1000 && GetAccelerationEvents().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return GetAccelerationEvents();
    }
    std::shared_ptr<hostos::GameController> Connect(bool extended)
    {
        auto controller = std::make_shared<hostos::GameController>(extended);
        hostos::gameControllerHardware().connected.push_back(controller);
        return controller;
    }
    // The per-frame order of the host: controllers poll at the end of the
    // touch step, the axes update, the frame's key changes are cleared.
    void Frame()
    {
        input->ClearFrameState();
        UpdateTouchesForFrame();
    }

    hostos_test::TempFolder home;
    hostos::TestDriver driver;
    PlayerSettings* settings = nullptr;
    InputManager* input = nullptr;
};
}

TEST_F(HostInputTest, AccelerometerSamplesAreTurnedIntoTheContentOrientation)
{
    StartMotionSensors();
    EXPECT_FLOAT_EQ(float(GetAccelerometerUpdateInterval()), 1.0f / 60.0f);
    // The view changes its orientation while samples arrive on the queue's thread.
    std::thread view([] {
        for (int i = 0; i < 100; ++i)
            SetContentOrientation(4);
    });
    view.join();
    driver.accelerometer(0.5, 0, -1, 10.0);
    const std::vector<AccelerationEvent> events = WaitForSamples(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].x, 0.0f);
    EXPECT_FLOAT_EQ(events[0].y, -0.5f);
    EXPECT_FLOAT_EQ(events[0].z, -1.0f);

    // Switching the gyroscope off and on keeps the accelerometer running.
    SetGyroscopeEnabled(false);
    SetGyroscopeEnabled(true);
    driver.accelerometer(0, 1, 0, 10.5);
    EXPECT_EQ(WaitForSamples(2).size(), 2u);
}

TEST_F(HostInputTest, WithoutAFrequencyTheAccelerometerNeverStarts)
{
    settings->accelerometerFrequency = 0;
    StartMotionSensors();
    EXPECT_EQ(GetAccelerometerUpdateInterval(), 0.0);
    driver.accelerometer(1, 1, 1, 20.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(GetAccelerationEvents().empty());
}

TEST_F(HostInputTest, PollingWithoutAMotionManagerHandsZerosAndTheCorrection)
{
    struct Case { int orientation; float x, y, z, w; } cases[] = {
        {1, 0, 0, 0, 1}, {2, 0, 0, 1, 0}, {3, 0, 0, 0.70710677f, -0.70710677f}, {4, 0, 0, -0.70710677f, -0.70710677f},
    };
    SetGravity(1, 2, 3);
    for (const Case& c : cases)
    {
        SetContentOrientation(c.orientation);
        PollMotionSensors();
        float x, y, z, w;
        GetAttitude(x, y, z, w);
        EXPECT_FLOAT_EQ(x, c.x) << c.orientation;
        EXPECT_FLOAT_EQ(z, c.z) << c.orientation;
        EXPECT_FLOAT_EQ(w, c.w) << c.orientation;
        EXPECT_EQ(GetGravity().x, 0.0f);
        EXPECT_EQ(GetGyroRotationRateUnbiased().y, 0.0f);
    }
}

TEST_F(HostInputTest, RunningSensorsAreTurnedAndTheAttitudeCorrected)
{
    EnableHostFeatures();
    hostos::motionHardware().deviceMotion.gravity = {0.25, 0.5, -1};
    hostos::motionHardware().deviceMotion.attitude = {0, 0, 0, 1};
    hostos::motionHardware().gyro.rotationRate = {1, 0, 0};
    StartMotionSensors();
    SetContentOrientation(3);
    PollMotionSensors();
    EXPECT_FLOAT_EQ(GetGravity().x, -0.5f);
    EXPECT_FLOAT_EQ(GetGravity().y, 0.25f);
    EXPECT_FLOAT_EQ(GetGravity().z, -1.0f);
    EXPECT_FLOAT_EQ(GetGyroRotationRate().y, 1.0f);
    float x, y, z, w;
    GetAttitude(x, y, z, w);
    EXPECT_FLOAT_EQ(z, 0.70710677f);
    EXPECT_FLOAT_EQ(w, -0.70710677f);
    hostos::motionHardware() = hostos::MotionHardware();
}

TEST_F(HostInputTest, HeadingsFollowTheContentOrientation)
{
    struct Case { int orientation; double heading; float stored; } cases[] = {
        {4, 10, 280}, {2, 350, 170}, {1, 10, 10}, {3, 300, 30},
    };
    LocationServiceDelegate delegate;
    for (const Case& c : cases)
    {
        SetContentOrientation(c.orientation);
        hostos::Heading heading;
        heading.magneticHeading = heading.trueHeading = c.heading;
        heading.x = 1;
        heading.timestamp = 5;
        delegate.didUpdateHeading(heading);
        EXPECT_FLOAT_EQ(GetLastHeading().magneticHeading, c.stored) << c.orientation;
        EXPECT_FLOAT_EQ(GetLastHeading().trueHeading, c.stored) << c.orientation;
    }
    EXPECT_EQ(GetHeadingStatus(), 2);
    hostos::Location fixes[2];
    fixes[1].latitude = 52.5;
    fixes[1].timestamp = 1.5e9;
    delegate.didUpdateLocations(fixes, 2);
    EXPECT_FLOAT_EQ(GetLastLocation().latitude, 52.5f);
    EXPECT_EQ(GetLastLocation().timestamp, 1.5e9);
    delegate.didFailWithError();
    EXPECT_EQ(GetLocationStatus(), 3);
    EXPECT_EQ(GetHeadingStatus(), 3);
    EXPECT_FALSE(delegate.shouldDisplayHeadingCalibration());
}

TEST_F(HostInputTest, ControllersAreJoysticksOfTheInputManager)
{
    SetGameControllerPoll(PollGameControllers);
    hostos::gameControllerHardware().frameworkInstalled = true;
    LoadGameControllerFramework();
    auto first = Connect(true);
    auto second = Connect(false);
    first->extendedGamepad()->buttonA = {true, 1.0f};
    first->extendedGamepad()->leftThumbstick.yAxis.value = 1.0f;
    second->gamepad()->dpad.yAxis.value = -1.0f;
    Frame();
    EXPECT_TRUE(input->GetKey(KeyCodeFromName("joystick 1 button 14")));
    EXPECT_EQ(input->GetJoystickAxis(1, 14), 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(1, 1), -1.0f);
    EXPECT_EQ(input->GetJoystickAxis(2, 1), 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(2, 2), 0.0f);  // a standard pad has no right stick
    // The any-joystick key is held while either controller holds the button;
    // the second controller, which does not, does not release it.
    const int anyA = KeyCodeFromName("joystick button 14");
    EXPECT_TRUE(input->GetKey(anyA));
    EXPECT_TRUE(input->GetKeyDown(anyA));
    EXPECT_FALSE(input->GetKeyUp(anyA));
    Frame();
    EXPECT_TRUE(input->GetKey(anyA));
    EXPECT_FALSE(input->GetKeyDown(anyA));
    EXPECT_FALSE(input->GetKeyUp(anyA));
    first->extendedGamepad()->buttonA = {false, 0.0f};
    Frame();
    EXPECT_FALSE(input->GetKey(anyA));
    EXPECT_TRUE(input->GetKeyUp(anyA));

    // The pause button reads pressed for exactly one frame.
    first->pressPause();
    Frame();
    EXPECT_TRUE(input->GetKeyDown(KeyCodeFromName("joystick 1 button 0")));
    Frame();
    EXPECT_FALSE(input->GetKey(KeyCodeFromName("joystick 1 button 0")));
    EXPECT_TRUE(input->GetKeyUp(KeyCodeFromName("joystick 1 button 0")));
    SetGameControllerPoll(nullptr);
}

TEST_F(HostInputTest, ControllersPastTheEleventhFireNoKeys)
{
    SetGameControllerPoll(PollGameControllers);
    hostos::gameControllerHardware().frameworkInstalled = true;
    LoadGameControllerFramework();
    std::vector<std::shared_ptr<hostos::GameController>> pads;
    for (int i = 0; i < 12; ++i)
        pads.push_back(Connect(true));
    pads[4]->pressPause();  // a fifth controller has no pause flag
    pads[11]->extendedGamepad()->buttonA = {true, 1.0f};
    Frame();
    EXPECT_FALSE(input->GetKey(KeyCodeFromName("joystick 5 button 0")));
    EXPECT_FALSE(input->GetKey(0));
    input->ProcessInput(0.02f);
    for (const char* name : {"Fire1", "Fire2", "Jump", "Horizontal", "Submit", "Cancel"})
        EXPECT_FALSE(input->GetButtonDown(name)) << name;
    EXPECT_EQ(input->GetAxisRaw("Jump"), 0.0f);
    SetGameControllerPoll(nullptr);
}
