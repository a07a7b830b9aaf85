// The mouse made from touches: buttons held by the first three active
// touches, the mean position, and the GUI events of the first two fingers.
#include <limits>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Runtime/PlatformEngine/Input/MouseEmulation.h"
#include "Runtime/PlatformEngine/Tests/Input/TouchTestSupport.h"

using Finger = hostos::TouchPhase;

namespace
{
std::vector<int64_t> QueuedTypes()
{
    std::vector<int64_t> types;
    const GUIEventManager& queue = GetGUIEventManager();
    for (size_t i = 0; i < queue.GetEventCount(); ++i)
        types.push_back(queue.GetEventAt(i).type);
    return types;
}
}

TEST_F(TouchTest, OneFingerPressesMouseZeroAndLiftingSendsTwoUps)
{
    const int mouse0 = KeyCodeFromName("mouse 0");
    driver.touch(0, Finger::Began, {100, 200});
    UpdateTouchesForFrame();
    EXPECT_TRUE(input->GetKeyDown(mouse0));
    EXPECT_TRUE(input->GetKey(mouse0));
    EXPECT_FLOAT_EQ(input->mousePosition.x, 200.0f);
    EXPECT_FLOAT_EQ(input->mousePosition.y, 934.0f);
    EXPECT_EQ(QueuedTypes(), (std::vector<int64_t>{InputEvent::kMouseMove, InputEvent::kMouseDown}));
    const InputEvent& down = GetGUIEventManager().GetEventAt(1);
    EXPECT_EQ(down.button, 0);
    EXPECT_GE(down.clickCount, 1);
    EXPECT_EQ(down.pressure, 1.0f);
    EXPECT_FLOAT_EQ(down.mousePosition[1], 1334.0f - 934.0f);  // the GUI's y points down
    input->ClearFrameState();
    GetGUIEventManager().Clear();

    driver.touch(0, Finger::Ended, {100, 200});
    UpdateTouchesForFrame();
    EXPECT_TRUE(input->GetKeyUp(mouse0));
    EXPECT_FALSE(input->GetKey(mouse0));
    ASSERT_EQ(QueuedTypes(), (std::vector<int64_t>{InputEvent::kMouseUp, InputEvent::kMouseUp}));
    const InputEvent& up = GetGUIEventManager().GetEventAt(0);
    EXPECT_FLOAT_EQ(up.mousePosition[0], 200.0f);
    const InputEvent& away = GetGUIEventManager().GetEventAt(1);
    EXPECT_EQ(away.mousePosition[0], std::numeric_limits<float>::max());
    EXPECT_EQ(away.mousePosition[1], std::numeric_limits<float>::max());
    EXPECT_EQ(away.button, 0);
    EXPECT_EQ(away.clickCount, 0);
    EXPECT_EQ(away.pressure, 0.0f);
    input->ClearFrameState();
    GetGUIEventManager().Clear();

    UpdateTouchesForFrame();
    EXPECT_TRUE(QueuedTypes().empty());
    EXPECT_FLOAT_EQ(input->mousePosition.x, 200.0f);
}

TEST_F(TouchTest, TwoFingersDragWithButtonOneAndAThirdHoldsMouseTwo)
{
    driver.touches({{1, Finger::Began, {50, 300}}, {2, Finger::Began, {150, 300}}});
    UpdateTouchesForFrame();
    EXPECT_TRUE(input->GetKey(KeyCodeFromName("mouse 0")));
    EXPECT_TRUE(input->GetKey(KeyCodeFromName("mouse 1")));
    EXPECT_FALSE(input->GetKey(KeyCodeFromName("mouse 2")));
    EXPECT_FLOAT_EQ(input->mousePosition.x, 200.0f);
    GetGUIEventManager().Clear();

    driver.touches({{1, Finger::Moved, {60, 300}}, {2, Finger::Moved, {160, 300}}});
    UpdateTouchesForFrame();
    ASSERT_EQ(QueuedTypes(), (std::vector<int64_t>{InputEvent::kMouseDrag}));
    EXPECT_EQ(GetGUIEventManager().GetEventAt(0).button, 1);
    EXPECT_FLOAT_EQ(input->mouseDelta.x, 20.0f);
    GetGUIEventManager().Clear();

    driver.touch(3, Finger::Began, {300, 300});
    UpdateTouchesForFrame();
    EXPECT_TRUE(input->GetKey(KeyCodeFromName("mouse 2")));
    for (size_t i = 0; i < GetGUIEventManager().GetEventCount(); ++i)
        EXPECT_LT(GetGUIEventManager().GetEventAt(i).button, 2);
    LiftAll({1, 2, 3});
    EXPECT_FALSE(input->GetKey(KeyCodeFromName("mouse 2")));
}

// A drag's delta is measured on the same y-down axis as its position: the
// finger moving 20 points right and 40 down the screen moves the GUI mouse
// by (40, 80) pixels, and the event says so.
TEST_F(TouchTest, ADragDownTheScreenHasADownwardDelta)
{
    driver.touch(0, Finger::Began, {100, 200});
    UpdateTouchesForFrame();
    const float downY = GetGUIEventManager().GetEventAt(1).mousePosition[1];
    GetGUIEventManager().Clear();
    input->ClearFrameState();

    driver.touch(0, Finger::Moved, {120, 240});
    UpdateTouchesForFrame();
    ASSERT_EQ(QueuedTypes(), (std::vector<int64_t>{InputEvent::kMouseDrag}));
    const InputEvent& drag = GetGUIEventManager().GetEventAt(0);
    EXPECT_FLOAT_EQ(drag.mousePosition[1] - downY, 80.0f);
    EXPECT_FLOAT_EQ(drag.delta[0], 40.0f);
    EXPECT_FLOAT_EQ(drag.delta[1], 80.0f);
    LiftAll({0});
}

TEST_F(TouchTest, ASecondTapCarriesItsTapCount)
{
    // On a clock that stands still the second tap follows at once.
    hostos::RunLoop::setMainClock(std::make_shared<hostos::ManualClock>());
    driver.touch(5, Finger::Began, {20, 20});
    UpdateTouchesForFrame();
    LiftAll({5});
    GetGUIEventManager().Clear();
    driver.touch(5, Finger::Began, {22, 21});
    UpdateTouchesForFrame();
    hostos::RunLoop::setMainClock(std::make_shared<hostos::SteadyClock>());
    const GUIEventManager& queue = GetGUIEventManager();
    ASSERT_GT(queue.GetEventCount(), 0u);
    EXPECT_EQ(queue.GetEventAt(queue.GetEventCount() - 1).type, InputEvent::kMouseDown);
    EXPECT_EQ(queue.GetEventAt(queue.GetEventCount() - 1).clickCount, 2);
    LiftAll({5});
}

// Each tap begins and ends within one host tick, so its end is published a
// frame step after its start: the second tap begins in the step the first
// one ends. Scripts and the GUI still see two presses and two releases.
TEST_F(TouchTest, TwoTapsCloseTogetherAreTwoClicks)
{
    const int mouse0 = KeyCodeFromName("mouse 0");
    struct Step
    {
        bool tap;                    // a tap (begun and ended) before this step
        bool keyDown, keyUp, held;   // mouse 0 for scripts after the step
        std::vector<int64_t> events; // what the GUI gets
    };
    const int64_t move = InputEvent::kMouseMove, down = InputEvent::kMouseDown, up = InputEvent::kMouseUp;
    const Step steps[] = {
        {true, true, false, true, {move, down}},
        {true, true, true, true, {up, up, move, down}},
        {false, false, true, false, {move, up, up}},   // the mean leaves the first tap's place
    };
    int finger = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(finger);
        if (step.tap)
        {
            const hostos::Point at{100.0 + 10 * finger, 200};
            driver.touch(finger, Finger::Began, at);
            driver.touch(finger, Finger::Ended, at);
            ++finger;
        }
        UpdateTouchesForFrame();
        EXPECT_EQ(step.keyDown, input->GetKeyDown(mouse0));
        EXPECT_EQ(step.keyUp, input->GetKeyUp(mouse0));
        EXPECT_EQ(step.held, input->GetKey(mouse0));
        EXPECT_EQ(step.events, QueuedTypes());
        input->ClearFrameState();
        GetGUIEventManager().Clear();
    }
    // The first tap's release is at its own place, not the second one's.
    driver.touch(5, Finger::Began, {100, 200});
    driver.touch(5, Finger::Ended, {100, 200});
    UpdateTouchesForFrame();
    GetGUIEventManager().Clear();
    driver.touch(6, Finger::Began, {150, 200});
    UpdateTouchesForFrame();
    ASSERT_GE(GetGUIEventManager().GetEventCount(), 1u);
    EXPECT_FLOAT_EQ(GetGUIEventManager().GetEventAt(0).mousePosition[0], 200.0f);
    LiftAll({6});
}

TEST_F(TouchTest, WithoutMouseFromTouchesNoKeyChangesButTheMouseFollows)
{
    input->mouseFromTouches = false;
    driver.touch(0, Finger::Began, {30, 40});
    UpdateTouchesForFrame();
    for (int button = 0; button < 3; ++button)
        EXPECT_FALSE(input->GetKey(kMouseButtonKeyCode + button));
    EXPECT_FLOAT_EQ(input->mousePosition.x, 60.0f);
    EXPECT_EQ(QueuedTypes().back(), InputEvent::kMouseDown);
    LiftAll({0});
    EXPECT_FALSE(input->GetKeyUp(kMouseButtonKeyCode));
    EXPECT_FALSE(IsMousePresent());
}

TEST_F(TouchTest, TinyMovementQueuesNoMoveEvent)
{
    driver.touch(0, Finger::Began, {70, 70});
    UpdateTouchesForFrame();
    GetGUIEventManager().Clear();
    input->ClearFrameState();
    driver.touch(0, Finger::Moved, {70.0002, 70});  // 0.0004 pixels: squared well under the threshold
    UpdateTouchesForFrame();
    EXPECT_TRUE(QueuedTypes().empty());
    LiftAll({0});
}
