#pragma once
// A booted device whose key window holds an engine view of 375 x 667 points
// on a 750 x 1334-pixel screen; the view hands its touches to the engine's
// touch input. Each test gets an input manager in slot 1, an empty GUI event
// queue and a fresh touch pool.

#include <gtest/gtest.h>

#include <memory>

#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Views/View.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Kits/HostOS/Views/Window.h"
#include "Kits/HostOS/Device/Screen.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/Input/InputManager.h"

// Forwards its touch callbacks to the engine, as the engine view does.
struct EngineTouchView : hostos::View
{
    using hostos::View::View;
    void touchesBegan(const hostos::TouchSet& t, const hostos::Event& e) override { OnTouchesBegan(t, e); }
    void touchesMoved(const hostos::TouchSet& t, const hostos::Event& e) override { OnTouchesMoved(t, e); }
    void touchesEnded(const hostos::TouchSet& t, const hostos::Event& e) override { OnTouchesEnded(t, e); }
    void touchesCancelled(const hostos::TouchSet& t, const hostos::Event& e) override { OnTouchesCancelled(t, e); }
};

inline hostos::DeviceProfile PhoneProfile()
{
    hostos::DeviceProfile profile;
    profile.screens[0].points = {375, 667};
    profile.screens[0].scale = 2;
    profile.screens[0].modes = {{750, 1334}};
    return profile;
}

class TouchTest : public ::testing::Test
{
protected:
    TouchTest() : driver(PhoneProfile(), home.path()) {}

    void SetUp() override
    {
        driver.start(nullptr);
        controller = std::make_shared<hostos::ViewController>();
        window = std::make_unique<hostos::Window>(hostos::Screen::mainScreen()->bounds());
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        view = std::make_shared<EngineTouchView>(hostos::makeRect(0, 0, 375, 667));
        controller->view().addSubview(view);

        RegisterScreenManagerIPhone();
        ResetScreenState();
        InitScreenManager();
        SetScreenSize(750, 1334);

        InputManager::RegisterClass();
        BuildKeyNameMap();
        input = static_cast<InputManager*>(Object::CreateByClassID(InputManager::kClassID, 0, kMemBaseObject));
        GetManagerContext().SetManager(kInputManagerSlot, input);
        InitializeInputLayer();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        ResetTouches();
        GetGUIEventManager().Clear();
        GetManagerContext().SetManager(kInputManagerSlot, nullptr);
        DestroyObjectByInstanceID(input->GetInstanceID());
        ReleaseScreenManager();
        ResetScreenState();
    }

    // The published touches of the last frame step.
    std::vector<KyvexEngine::Touch> Snapshot()
    {
        std::vector<KyvexEngine::Touch> touches(GetTouchCount());
        for (uint32_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetTouch(i, touches[i]));
        return touches;
    }
    // Ends every finger this test still holds and lets the mouse see it.
    void LiftAll(std::initializer_list<int> fingers)
    {
        for (int finger : fingers)
            driver.touch(finger, hostos::TouchPhase::Ended, {1, 1});
        for (int frame = 0; frame < 2; ++frame)
        {
            UpdateTouchesForFrame();
            input->ClearFrameState();
        }
        GetGUIEventManager().Clear();
    }

    hostos_test::TempFolder home;
    hostos::TestDriver driver;
    std::shared_ptr<hostos::ViewController> controller;
    std::unique_ptr<hostos::Window> window;
    std::shared_ptr<EngineTouchView> view;
    InputManager* input = nullptr;
};
