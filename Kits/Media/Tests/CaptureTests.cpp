// Synthetic capture sessions deliver frames of the preset's size on the main
// run loop at the device's frame duration, and only while running.
#include <gtest/gtest.h>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/Media/Capture.h"

namespace
{
TEST(CaptureSession, FramesArriveOnTheMainRunLoopWhileRunning)
{
    auto clock = std::make_shared<hostos::ManualClock>();
    hostos::RunLoop::setMainClock(clock);
    auto device = std::make_shared<media::CaptureDevice>("Back Camera", false);
    device->activeVideoMinFrameDuration = 0.1;
    media::CaptureSession session;
    ASSERT_TRUE(session.addInput(device));
    EXPECT_FALSE(session.addInput(device));  // one input
    int frames = 0, width = 0, height = 0;
    session.addOutput([&](std::shared_ptr<const media::ImageBuffer> frame) {
        ++frames, width = frame->width, height = frame->height;
    });
    EXPECT_FALSE(session.canSetSessionPreset("AVCaptureSessionPresetPhoto"));
    session.setSessionPreset(media::kPreset352x288);
    session.startRunning();
    for (int i = 0; i < 3; ++i)
    {
        clock->advance(0.1);
        hostos::RunLoop::main().runOnce();
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 288);
    session.stopRunning();
    clock->advance(1);
    hostos::RunLoop::main().runOnce();
    EXPECT_EQ(frames, 3);
    hostos::RunLoop::setMainClock(std::make_shared<hostos::SteadyClock>());
}
}  // namespace
