#pragma once
// What the host UI tests share: a booted headless device with a running
// application and a key window holding an engine view, and an application
// controller that records the calls it receives (with the keyboard's
// rotation state at each call) in one trace with the views' layouts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/UI/AppControllerInterface.h"
#include "Classes/UI/Keyboard.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Kits/HostOS/Views/Window.h"
#include "Runtime/Platform/Device/DeviceInfo.h"

namespace ui_test
{
using Trace = std::vector<std::string>;

// A view that notes each layout in a trace.
class LayoutRecordingView : public hostos::View
{
public:
    LayoutRecordingView(const hostos::Rect& frame, Trace& trace) : hostos::View(frame), m_Trace(trace) {}
    void layoutSubviews() override { m_Trace.push_back("layout"); }

private:
    Trace& m_Trace;
};

inline std::string KeyboardRotationState()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard && keyboard->rotating() ? "keyboard rotating" : "keyboard still";
}

class RecordingAppController : public IAppController
{
public:
    Trace trace;
    std::shared_ptr<hostos::ViewController> root;
    std::shared_ptr<hostos::View> engine;

    hostos::ViewController* rootViewController() override { return root.get(); }
    hostos::View* engineView() override { return engine.get(); }
    void updateAppOrientation(hostos::InterfaceOrientation o) override
    {
        trace.push_back("updateAppOrientation " + std::to_string(int(o)));
    }
    void interfaceWillChangeOrientationTo(hostos::InterfaceOrientation o) override
    {
        trace.push_back("willChangeTo " + std::to_string(int(o)) + ", " + KeyboardRotationState());
    }
    void interfaceDidChangeOrientationFrom(hostos::InterfaceOrientation o) override
    {
        trace.push_back("didChangeFrom " + std::to_string(int(o)) + ", " + KeyboardRotationState());
    }
};

inline hostos::DeviceProfile Profile(const std::string& text)
{
    hostos::DeviceProfile profile;
    std::string error;
    EXPECT_TRUE(profile.parse(text, error)) << error;
    return profile;
}

// A device of `profileText`, its application, a key window the size of the
// main screen with the engine view in it, and the recording controller installed.
class HostUITest : public ::testing::Test
{
protected:
    explicit HostUITest(const std::string& profileText = "model = iPhone7,2\nscreen = 320x480@2\n")
        : driver(Profile(profileText), home.path())
    {
        ResetDeviceInfoCaches();
        driver.start(nullptr);
        window = std::make_shared<hostos::Window>(hostos::Screen::mainScreen()->bounds());
        app.engine = std::make_shared<LayoutRecordingView>(window->bounds(), app.trace);
        window->addSubview(app.engine);
        window->makeKeyAndVisible();
        SetAppController(&app);
    }
    ~HostUITest() override { SetAppController(nullptr); }

    hostos_test::TempFolder home;
    hostos::TestDriver driver;
    std::shared_ptr<hostos::Window> window;
    RecordingAppController app;
};
}
