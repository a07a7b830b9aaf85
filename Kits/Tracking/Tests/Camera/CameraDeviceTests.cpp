/*
 * Tests the camera device, both through an ARCamera and on its own with a clock the test controls.
 * The sources play frames from memory whose bytes are the frame's number, so one byte tells which
 * frame is shown. The cases go from the device's lifetime, formats and modes to pacing, empty or
 * malformed sources and the callbacks after an update. Each ARCamera is declared after the tracker
 * it refers to, so it is destroyed first, and its device is gone before the next test starts
 * another.
 */
#include <gtest/gtest.h>

#include "Kits/Tracking/ARCamera.h"
#include "Kits/Tracking/Camera/CameraDevice.h"
#include "Kits/Tracking/Tests/Support/SyntheticScene.h"

namespace tracking::testing
{
namespace
{
// Frame i is a 4 x 2 image whose every byte is i, so a frame tells its number.
std::vector<Image> NumberedFrames(int count)
{
    std::vector<Image> frames;
    // The number is kept in a byte, so frames can be told apart up to a count of 256. A frame
    // takes 4 x 2 x 3 = 24 bytes.
    for (int i = 0; i < count; ++i)
        frames.push_back(Image{4, 2, kPixelFormatRGB888, std::vector<std::uint8_t>(4 * 2 * 3, std::uint8_t(i))});
    return frames;
}

// Answers -1 when there is no frame, which no byte value can be mistaken for.
int FrameNumber(const CameraDevice& camera)
{
    return camera.CurrentFrame().pixels.empty() ? -1 : camera.CurrentFrame().pixels[0];
}

TEST(CameraDevice, ExistsOnlyWhileAnARCameraRunsAndOnlyOneRuns)
{
    ObjectTracker tracker;
    EXPECT_EQ(CameraDevice::Instance(), nullptr);
    ARCamera first(tracker), second(tracker);
    // A start without a source fails and must not take the single device's place, or the next
    // start would fail too.
    EXPECT_FALSE(first.Start(nullptr, FramePacing::kOnePerTick));
    ASSERT_TRUE(first.Start(std::make_unique<MemoryFrameSource>(NumberedFrames(1)), FramePacing::kOnePerTick));
    EXPECT_TRUE(first.IsEnabled());
    EXPECT_NE(CameraDevice::Instance(), nullptr);
    // Refused because the first camera still runs, although this source is a good one.
    EXPECT_FALSE(second.Start(std::make_unique<MemoryFrameSource>(NumberedFrames(1)), FramePacing::kOnePerTick));
    EXPECT_FALSE(second.IsEnabled());
    first.Stop();
    EXPECT_EQ(CameraDevice::Instance(), nullptr);
    EXPECT_TRUE(ARCamera::IsReady());
}

TEST(CameraDevice, CameraImageIsACopyInTheEnabledFormatOnly)
{
    ObjectTracker tracker;
    ARCamera ar(tracker);
    ASSERT_TRUE(ar.Start(std::make_unique<MemoryFrameSource>(NumberedFrames(3)), FramePacing::kOnePerTick));
    CameraDevice& camera = *CameraDevice::Instance();

    EXPECT_EQ(camera.GetCameraImage(kPixelFormatRGB888), nullptr);  // format not enabled
    EXPECT_TRUE(camera.SetFrameFormat(kPixelFormatRGB888, true));
    EXPECT_EQ(camera.GetCameraImage(kPixelFormatRGB888), nullptr);  // no frame yet
    EXPECT_FALSE(camera.SetFrameFormat(7, true));
    EXPECT_EQ(camera.GetCameraImage(7), nullptr);

    ar.Update();
    std::unique_ptr<Image> image = camera.GetCameraImage(kPixelFormatRGB888);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->format, kPixelFormatRGB888);
    EXPECT_EQ(image->pixels, std::vector<std::uint8_t>(24, 0));
    image->pixels[0] = 99;  // the caller's own bytes
    ar.Update();
    // Byte 0 was overwritten above, so byte 1 is the one that still tells the frame's number.
    EXPECT_EQ(image->pixels[1], 0);  // kept while the camera moves on
    // A fresh copy comes from the frame the device has moved on to, number 1.
    EXPECT_EQ(camera.GetCameraImage(kPixelFormatRGB888)->pixels[0], 1);

    EXPECT_TRUE(camera.SetFrameFormat(kPixelFormatRGB888, false));
    EXPECT_EQ(camera.GetCameraImage(kPixelFormatRGB888), nullptr);
}

TEST(CameraDevice, FocusModesAreAcceptedAndThereIsNoTorch)
{
    ObjectTracker tracker;
    ARCamera ar(tracker);
    ASSERT_TRUE(ar.Start(std::make_unique<MemoryFrameSource>(NumberedFrames(1)), FramePacing::kOnePerTick));
    CameraDevice& camera = *CameraDevice::Instance();
    EXPECT_EQ(camera.GetFocusMode(), kFocusModeNormal);
    // The loop ends on the macro mode, which is why that mode is expected after the two refusals
    // below.
    for (int mode = kFocusModeNormal; mode <= kFocusModeMacro; ++mode)
        EXPECT_TRUE(camera.SetFocusMode(mode)) << mode;
    EXPECT_FALSE(camera.SetFocusMode(-1));
    EXPECT_FALSE(camera.SetFocusMode(5));
    EXPECT_EQ(camera.GetFocusMode(), kFocusModeMacro);  // a refused mode changes nothing

    // Nothing lights, but the mode asked for is kept.
    EXPECT_FALSE(camera.GetFlashTorchMode());
    EXPECT_FALSE(camera.SetFlashTorchMode(true));
    EXPECT_TRUE(camera.GetFlashTorchMode());
    EXPECT_FALSE(camera.SetFlashTorchMode(false));
    EXPECT_FALSE(camera.GetFlashTorchMode());
}

TEST(CameraDevice, IntrinsicsFollowTheFrameSize)
{
    // Both focal lengths equal the width in pixels and the principal point is the middle: 640 x
    // 480 gives 640, 640 and 320, 240.
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    EXPECT_EQ(k.width, 640);
    EXPECT_EQ(k.height, 480);
    EXPECT_FLOAT_EQ(k.fx, 640);
    EXPECT_FLOAT_EQ(k.fy, 640);
    EXPECT_FLOAT_EQ(k.cx, 320);
    EXPECT_FLOAT_EQ(k.cy, 240);

    ObjectTracker tracker;
    ARCamera ar(tracker);
    ASSERT_TRUE(ar.Start(std::make_unique<MemoryFrameSource>(NumberedFrames(1)), FramePacing::kOnePerTick));
    EXPECT_EQ(CameraDevice::Instance()->GetIntrinsics().width, 0);  // before the first frame
    ar.Update();
    // The numbered frames are 4 pixels wide, so the middle lies at 2.
    EXPECT_FLOAT_EQ(CameraDevice::Instance()->GetIntrinsics().cx, 2);
}

TEST(CameraDevice, OnePerTickTakesEveryFrameInOrderThenHoldsTheLast)
{
    // The clock stands still at 1000, so frames can only move on because of the updates, not
    // because time passes.
    CameraDevice camera(std::make_unique<MemoryFrameSource>(NumberedFrames(3)), FramePacing::kOnePerTick,
                        [] { return 1000.0; });
    std::vector<int> seen;
    for (int update = 0; update < 5; ++update)
    {
        // Also true for updates 3 and 4, where the held last frame is handed on for tracking
        // again.
        EXPECT_TRUE(camera.AdvanceFrame()) << "update " << update;
        seen.push_back(FrameNumber(camera));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2, 2}));
    EXPECT_TRUE(camera.HasEnded());
    EXPECT_EQ(camera.GetFrameCount(), 3);  // the held frame is not read again
}

TEST(CameraDevice, EmptySourceHasNoFrameToHold)
{
    CameraDevice camera(std::make_unique<MemoryFrameSource>(NumberedFrames(0)), FramePacing::kOnePerTick, {});
    // Without a first frame there is nothing to hold, so the answer is false from the start, and
    // asking again does not change it.
    EXPECT_FALSE(camera.AdvanceFrame());
    EXPECT_FALSE(camera.AdvanceFrame());
    EXPECT_TRUE(camera.HasEnded());
    EXPECT_EQ(FrameNumber(camera), -1);
}

TEST(CameraDevice, RealTimeShowsTheFrameThatIsDueAndSkipsLateOnes)
{
    // The clock starts at 50, not 0, so the test would fail if frames were timed by the clock's
    // own value instead of the time since the start.
    double now = 50.0;
    CameraDevice camera(std::make_unique<MemoryFrameSource>(NumberedFrames(10), 10.0), FramePacing::kRealTime,
                        [&] { return now; });
    struct Step
    {
        double time;   // seconds after start
        bool due;      // a frame is due to be tracked: a new one, or the held last one
        int frame;     // the frame shown
    };
    // Past the source's end the last frame is held and due at the source's rate.
    const Step steps[] = {{0.0, true, 0},   {0.05, false, 0}, {0.1, true, 1},   {0.12, false, 1},
                          {0.55, true, 5},  {0.95, true, 9},  {1.02, true, 9},  {1.05, false, 9},
                          {5.0, true, 9},   {5.01, false, 9}};
    // At 10 frames a second the due frame is the time x 10, rounded down: 0.55 gives frame 5 and
    // passes over 2 to 4. Past the end the same slots go on: 1.02 falls in slot 10 and is due,
    // 1.05 is still in slot 10 and is not, and 5.0 opens slot 50.
    for (const Step& s : steps)
    {
        // The camera's clock reads this variable by reference, so assigning it is what moves time.
        now = 50.0 + s.time;
        EXPECT_EQ(camera.AdvanceFrame(), s.due) << "at " << s.time;
        EXPECT_EQ(FrameNumber(camera), s.frame) << "at " << s.time;
    }
    EXPECT_TRUE(camera.HasEnded());
    // Only frames 0, 1, 5 and 9 were shown, but the ones passed over were read and count as well.
    EXPECT_EQ(camera.GetFrameCount(), 10);
}

TEST(CameraDevice, MalformedFrameFromASourceEndsItAndTheLastGoodFrameIsHeld)
{
    std::vector<Image> frames = NumberedFrames(2);
    // A 4 x 2 RGB frame needs 24 bytes, so one with 5 does not match its own size.
    frames[1].pixels.resize(5);
    CameraDevice camera(std::make_unique<MemoryFrameSource>(frames), FramePacing::kOnePerTick, {});
    EXPECT_TRUE(camera.AdvanceFrame());
    // True because frame 0 is held and due again, not because the bad frame was taken; the count
    // below stays at 1.
    EXPECT_TRUE(camera.AdvanceFrame());
    EXPECT_TRUE(camera.HasEnded());
    EXPECT_EQ(FrameNumber(camera), 0);
    EXPECT_EQ(camera.GetFrameCount(), 1);
}
}  // namespace
}  // namespace tracking::testing

namespace tracking::testing
{
namespace
{
// Callbacks run in the order they were registered. One added during an update has to wait, so the
// list being run through is not extended under way.
TEST(ARCamera, TrackablesUpdatedCallbacksRunAfterEachUpdateWhileRunningUntilRemoved)
{
    ObjectTracker tracker;
    ARCamera ar(tracker);
    std::vector<std::string> calls;
    // The size is 1 only right after the very first push, so the second callback is registered
    // once and not at each update.
    int first = ar.RegisterTrackablesUpdatedCallback([&] {
        calls.push_back("first");
        // Added from inside a callback: runs from the next update on.
        if (calls.size() == 1)
            ar.RegisterTrackablesUpdatedCallback([&] { calls.push_back("added"); });
    });
    ar.Update();  // not running: nothing
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(ar.Start(std::make_unique<MemoryFrameSource>(NumberedFrames(1)), FramePacing::kOnePerTick));
    ar.Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    ar.Update();  // the source has ended; the kit still updates
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
    // An id can be removed once; the second try finds nothing and answers false.
    EXPECT_TRUE(ar.UnregisterTrackablesUpdatedCallback(first));
    EXPECT_FALSE(ar.UnregisterTrackablesUpdatedCallback(first));
    ar.Update();
    EXPECT_EQ(calls.back(), "added");
    // One call in the first update, two in the second and one in the third make 4.
    EXPECT_EQ(calls.size(), 4u);
}
}  // namespace
}  // namespace tracking::testing
