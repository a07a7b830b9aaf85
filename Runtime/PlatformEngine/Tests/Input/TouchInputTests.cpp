// The touch pool: what each frame publishes, finger IDs, the pool's limit,
// stale touches, view policies, the conversion to screen pixels and the
// acceleration queue.
#include <thread>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"
#include "Runtime/PlatformEngine/Tests/Input/TouchTestSupport.h"

using Finger = hostos::TouchPhase;

TEST(TouchRecordTest, HasTheManagedLayout)
{
    EXPECT_EQ(sizeof(KyvexEngine::Touch), 40u);
    EXPECT_EQ(offsetof(KyvexEngine::Touch, position), 4u);
    EXPECT_EQ(offsetof(KyvexEngine::Touch, rawPosition), 12u);
    EXPECT_EQ(offsetof(KyvexEngine::Touch, deltaPosition), 20u);
    EXPECT_EQ(offsetof(KyvexEngine::Touch, deltaTime), 28u);
    EXPECT_EQ(offsetof(KyvexEngine::Touch, tapCount), 32u);
    EXPECT_EQ(offsetof(KyvexEngine::Touch, phase), 36u);
}

TEST_F(TouchTest, ViewPointsBecomeScreenPixelsFromTheBottomLeft)
{
    float x = 0, y = 0;
    TouchPointToScreen(*view, 100, 200, x, y);
    EXPECT_FLOAT_EQ(x, 200.0f);
    EXPECT_FLOAT_EQ(y, 934.0f);
}

TEST_F(TouchTest, ATapBetweenFramesIsPublishedBeganThenEndedThenNothing)
{
    driver.touch(0, Finger::Began, {100, 200});
    driver.touch(0, Finger::Ended, {100, 200});
    UpdateTouchesForFrame();
    std::vector<KyvexEngine::Touch> touches = Snapshot();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_FLOAT_EQ(touches[0].position[0], 200.0f);
    EXPECT_EQ(touches[0].rawPosition[1], 200.0f);

    UpdateTouchesForFrame();
    touches = Snapshot();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchEnded);
    EXPECT_FLOAT_EQ(touches[0].position[1], 934.0f);
    EXPECT_EQ(touches[0].deltaPosition[0], 0.0f);
    EXPECT_EQ(touches[0].deltaPosition[1], 0.0f);

    UpdateTouchesForFrame();
    EXPECT_EQ(GetTouchCount(), 0u);
    KyvexEngine::Touch untouched{};
    untouched.fingerId = 77;
    EXPECT_FALSE(GetTouch(0, untouched));
    EXPECT_EQ(untouched.fingerId, 77);
}

TEST_F(TouchTest, MovementBeforeTheFrameIsInTheBeganDeltaAndHeldTouchesTurnStationary)
{
    driver.touch(0, Finger::Began, {100, 100});
    driver.touch(0, Finger::Moved, {110, 100});
    UpdateTouchesForFrame();
    KyvexEngine::Touch touch;
    ASSERT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchBegan);
    EXPECT_NEAR(touch.deltaPosition[0], 20.0f, 1e-3f);
    const float lastDelta = touch.deltaTime;
    EXPECT_GT(lastDelta, 0.0f);

    UpdateTouchesForFrame();
    ASSERT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchStationary);
    EXPECT_EQ(touch.deltaPosition[0], 0.0f);
    EXPECT_EQ(touch.deltaTime, lastDelta);
    EXPECT_EQ(GetActiveTouchCount(), 1u);

    driver.touch(0, Finger::Moved, {120, 100});
    UpdateTouchesForFrame();
    ASSERT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchMoved);
    EXPECT_NEAR(touch.deltaPosition[0], 20.0f, 1e-3f);
    LiftAll({0});
}

TEST_F(TouchTest, AFreedFingerIdIsReusedAndListedFirst)
{
    driver.touches({{1, Finger::Began, {10, 10}}, {2, Finger::Began, {50, 50}}});
    UpdateTouchesForFrame();
    driver.touch(1, Finger::Ended, {10, 10});
    UpdateTouchesForFrame();
    UpdateTouchesForFrame();
    ASSERT_EQ(GetTouchCount(), 1u);
    driver.touch(3, Finger::Began, {90, 90});
    UpdateTouchesForFrame();
    std::vector<KyvexEngine::Touch> touches = Snapshot();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    EXPECT_EQ(touches[0].position[0], 180.0f);
    EXPECT_EQ(touches[1].fingerId, 1);
    EXPECT_EQ(touches[1].phase, kTouchStationary);
    LiftAll({2, 3});
}

TEST_F(TouchTest, The129thTouchFindsNoSlot)
{
    std::vector<hostos::TouchInput> fingers;
    for (int i = 0; i <= kMaxTouchCount; ++i)
        fingers.push_back({i, Finger::Began, {double(i % 300), 10}});
    ConsoleCapture console;
    driver.touches(fingers);
    UpdateTouchesForFrame();
    EXPECT_EQ(GetTouchCount(), uint32_t(kMaxTouchCount));
    // Logged as the engine's own error, with no source position.
    const size_t logged = console.Text().find("Out of free touches!");
    ASSERT_NE(logged, std::string::npos) << console.Text();
    EXPECT_EQ(console.Text().substr(console.Text().find("(Filename:", logged), 20), "(Filename:  Line: 0)");

    driver.touch(0, Finger::Ended, {0, 10});
    UpdateTouchesForFrame();
    UpdateTouchesForFrame();
    console.Clear();
    driver.touch(kMaxTouchCount, Finger::Moved, {5, 20});
    UpdateTouchesForFrame();
    EXPECT_EQ(console.Text().find("Out of free touches!"), std::string::npos);
    KyvexEngine::Touch first;
    ASSERT_TRUE(GetTouch(0, first));
    EXPECT_EQ(first.fingerId, 0);
    EXPECT_EQ(first.phase, kTouchMoved);
    ResetTouches();
}

TEST_F(TouchTest, AVanishedTouchIsCancelledAsStale)
{
    driver.touches({{1, Finger::Began, {10, 10}}, {2, Finger::Began, {50, 50}}});
    UpdateTouchesForFrame();
    driver.forgetTouch(2);
    ConsoleCapture console;
    driver.touch(1, Finger::Moved, {12, 10});
    const size_t logged = console.Text().find("Stale touch detected!");
    ASSERT_NE(logged, std::string::npos) << console.Text();
    EXPECT_EQ(console.Text().substr(console.Text().find("(Filename:", logged), 20), "(Filename:  Line: 0)");
    UpdateTouchesForFrame();
    std::vector<KyvexEngine::Touch> touches = Snapshot();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, kTouchMoved);
    EXPECT_EQ(touches[1].phase, kTouchCancelled);
    LiftAll({1});
}

TEST_F(TouchTest, IgnoredViewsAreNeverPublishedAndEngineSpaceViewsMeasureInTheEngineView)
{
    auto keyboard = std::make_shared<EngineTouchView>(hostos::makeRect(0, 400, 375, 267));
    auto banner = std::make_shared<EngineTouchView>(hostos::makeRect(0, 100, 375, 50));
    auto other = std::make_shared<EngineTouchView>(hostos::makeRect(0, 200, 375, 50));
    view->addSubview(keyboard);
    view->addSubview(banner);
    view->addSubview(other);
    SetViewTouchPolicy(keyboard.get(), 0);
    SetViewTouchPolicy(banner.get(), 1);
    static hostos::View* engineView = nullptr;
    engineView = view.get();
    SetEngineViewAccessor([] { return engineView; });

    driver.touches({{1, Finger::Began, {100, 500}}, {2, Finger::Began, {100, 125}},
                    {3, Finger::Began, {100, 225}}});
    UpdateTouchesForFrame();
    std::vector<KyvexEngine::Touch> touches = Snapshot();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].rawPosition[1], 125.0f);  // the engine view's space
    EXPECT_FLOAT_EQ(touches[0].position[1], 1334.0f * (1.0f - 125.0f / 667.0f));
    EXPECT_EQ(touches[1].rawPosition[1], 25.0f);  // its own view's space
    EXPECT_EQ(touches[1].position[1], 667.0f);

    ClearViewTouchPolicy(keyboard.get());
    SetViewTouchPolicy(banner.get(), 7);
    driver.touch(4, Finger::Began, {100, 500});
    driver.touch(2, Finger::Moved, {100, 130});
    UpdateTouchesForFrame();
    touches = Snapshot();
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].rawPosition[1], 30.0f);
    EXPECT_EQ(touches[2].rawPosition[1], 100.0f);
    SetEngineViewAccessor(nullptr);
    LiftAll({2, 3, 4});
}

TEST_F(TouchTest, TheAccelerationQueueHoldsOneFramesFirst120Samples)
{
    UpdateTouchesForFrame();
    QueueAccelerometerSample(0.1f, 0.2f, 0.3f, 10.0);
    QueueAccelerometerSample(0.2f, 0.2f, 0.3f, 10.5);
    std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].deltaTime, 0.5f);
    for (int i = 0; i < 130; ++i)
        QueueAccelerometerSample(float(i), 0, 0, 11.0 + i);
    events = GetAccelerationEvents();
    EXPECT_EQ(events.size(), size_t(kMaxAccelerationEvents));
    EXPECT_EQ(events.back().x, 117.0f);
    EXPECT_EQ(GetLastAcceleration().x, 129.0f);

    UpdateTouchesForFrame();
    std::thread sensorThread([] { QueueAccelerometerSample(1, 2, 3, 200.0); });
    sensorThread.join();
    events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].z, 3.0f);
}
