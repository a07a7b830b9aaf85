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

// Every pixel of the test pattern carries its column, its row from the top
// and the frame number, modulo 256 (a row of 300 pixels wraps).
TEST(CaptureDevice, ThePatternEncodesColumnRowAndFrameNumber)
{
    media::CaptureDevice device("Back Camera", false);
    device.rowPadding = 12;
    for (int frameNumber = 0; frameNumber < 3; ++frameNumber)
    {
        std::shared_ptr<const media::ImageBuffer> frame = device.CaptureFrame(300, 17);
        ASSERT_EQ(frame->rowBytes, 300u * 4 + 12);
        for (int y : {0, 9, 16})
            for (int x : {0, 32, 255, 256, 299})
            {
                const uint8_t* pixel = frame->bytes.data() + frame->rowBytes * y + x * 4;
                EXPECT_EQ(pixel[0], x & 0xff) << x << "," << y;
                EXPECT_EQ(pixel[1], frameNumber) << x << "," << y;
                EXPECT_EQ(pixel[2], y) << x << "," << y;
                EXPECT_EQ(pixel[3], 0xff) << x << "," << y;
            }
    }
}
}  // namespace
