// The engine's camera texture on the host's capture of the synthetic
// cameras: names made unique, frames read bottom row first with their
// encoded column, row and frame number, the host's rotation, and a new
// capture after a stop.
#include <gtest/gtest.h>

#include "Classes/Kyvex/CameraCapture.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/Media/MediaAuthorization.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Video/CameraCaptureHooks.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
// Each test swaps process-wide state (the device list, the main run loop's clock, the camera
// hooks) for its own, and TearDown restores or clears it, so these tests cannot share a process
// with others running at the same time. The manual clock moves only in NextFrame, which keeps the
// frame count exact.
class WebCamCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        media::SetMediaAuthorizationStatus(media::kMediaVideo, media::kAuthorizationNotDetermined);
        hostos::RunLoop::setMainClock(clock);
        m_Devices = media::VideoCaptureDevices();
        // Two devices of one name, the second front facing, so that the enumeration has to tell
        // them apart.
        media::VideoCaptureDevices() = {std::make_shared<media::CaptureDevice>("Camera", false),
                                        std::make_shared<media::CaptureDevice>("Camera", true)};
        InstallCameraCapture();
        texture = NewObject<WebCamTexture>(kMemBaseObject, 0);
        Object::AssignNewInstanceID(texture);
        texture->ResetToDefaults();
    }
    void TearDown() override
    {
        // Deleted while the camera hooks are still installed; the next line replaces them with
        // empty ones.
        DeleteSingleObject(texture);
        SetCameraCaptureHooks(CameraCaptureHooks());
        SetCapturedFrameCallback(nullptr);
        media::VideoCaptureDevices() = m_Devices;
        hostos::RunLoop::setMainClock(std::make_shared<hostos::SteadyClock>());
    }
    // One frame period of the capture on the main run loop.
    void NextFrame()
    {
        // The clock moves first so that a frame is due, the run loop then delivers it, and the
        // texture update picks it up. Updating before the loop ran would show the frame a period
        // late.
        clock->advance(1.0 / 30);
        hostos::RunLoop::main().runOnce();
        BaseVideoTexture::UpdateVideoTextures();
    }
    std::vector<uint8_t> Pixels()
    {
        texture->GetImageBuffer();
        std::vector<uint8_t> rgba(size_t(texture->GetDataWidth()) * texture->GetDataHeight() * 4);
        EXPECT_TRUE(texture->GetPixels(kTexFormatRGBA32, rgba.data(), rgba.size()));
        return rgba;
    }

    std::shared_ptr<hostos::ManualClock> clock = std::make_shared<hostos::ManualClock>();
    WebCamTexture* texture = nullptr;
    ConsoleCapture console;  // the texture cache has no display context here

private:
    std::vector<std::shared_ptr<media::CaptureDevice>> m_Devices;
};

TEST_F(WebCamCapture, TheSecondCameraOfANameFeedsTheTextureItsFrames)
{
    const std::vector<CameraDevice> devices = EnumerateCameraDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "Camera");
    EXPECT_EQ(devices[1].name, "Camera 1");
    EXPECT_TRUE(devices[1].isFrontFacing);

    texture->SetDeviceName("Camera 1");
    texture->SetRequestedWidth(352);
    texture->SetRequestedHeight(288);
    texture->SetRequestedFPS(30);
    texture->Play();
    ASSERT_TRUE(texture->IsCaptureStarted());
    EXPECT_FALSE(texture->DidUpdateThisFrame());
    NextFrame();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    NextFrame();
    const std::vector<uint8_t> rgba = Pixels();
    ASSERT_EQ(texture->GetDataWidth(), 352);
    ASSERT_EQ(texture->GetDataHeight(), 288);
    // Row 0 is the picture's bottom row (287 from the top); the second frame.
    for (int row : {0, 100, 287})
        for (int x : {0, 200, 351})
        {
            // Four bytes a pixel: row 100, x 200 starts at byte (100 * 352 + 200) * 4 = 141600 and
            // holds 187, 1, 200, 255. Larger values wrap: row 0 gives 287 & 0xff = 31, and x 351
            // gives 95.
            const uint8_t* pixel = rgba.data() + (size_t(row) * 352 + x) * 4;
            EXPECT_EQ(std::vector<int>(pixel, pixel + 4),
                      (std::vector<int>{(287 - row) & 0xff, 1, x & 0xff, 0xff}))
                << x << "," << row;
        }
    EXPECT_EQ(texture->GetVideoRotationAngle(), 90) << "portrait";
    EXPECT_FALSE(texture->IsVideoVerticallyMirrored());

    texture->Stop();
    NextFrame();
    EXPECT_FALSE(texture->DidUpdateThisFrame());
    texture->Play();
    NextFrame();
    EXPECT_TRUE(texture->DidUpdateThisFrame()) << "a new capture of the same camera";
    // Byte 1 is the first pixel's green, the frame number counted from 0. Frames 0 and 1 came
    // before the stop and the stopped period used up no number, so the new capture goes on at 2.
    EXPECT_EQ(Pixels()[1], 2) << "the camera's third frame";
}
} // namespace
