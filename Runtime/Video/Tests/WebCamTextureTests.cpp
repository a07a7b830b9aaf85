// The camera texture over a fake host capture: the camera list, the capture
// life cycle, frames and their sampling, pixel reads, and the host's
// rotation and mirroring.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
// Drives WebCamTexture through playing, pausing, stopping, frame delivery and pixel reads, and
// checks the texture's state against what the fake host, the device and the log recorded. A test
// usually makes a texture, calls Play so that the fake makes a controller, hands that controller a
// frame, then runs the static frame update or reads the pixels. The recorders collect from the
// start of a test, so a test clears them before a step it wants to measure alone. Pixels and At
// give the actual colour of one pixel, FramePixel the expected one.
class WebCamTextureTest : public VideoTest
{
protected:
    // The RGBA pixels of the texture's current frame, as scripts read them.
    std::vector<uint8_t> Pixels(WebCamTexture& texture)
    {
        // This call takes over the size of a frame not read yet, so it has to come before the
        // width and height size the vector. Otherwise a delivered frame that no update has shown
        // would be measured by the previous size.
        texture.GetImageBuffer();
        std::vector<uint8_t> rgba(size_t(texture.GetDataWidth()) * texture.GetDataHeight() * 4, 0xee);
        // The frame is already in the texture's buffer here, so this copies and converts it
        // without a second read from the host.
        EXPECT_TRUE(texture.GetPixels(kTexFormatRGBA32, rgba.data(), rgba.size()));
        return rgba;
    }
    // The row counts in buffer order, so row 0 is the bottom of the picture. With width 33, x 1
    // and row 8 the pixel starts at byte (8 * 33 + 1) * 4 = 1060.
    static std::vector<int> At(const std::vector<uint8_t>& rgba, int width, int x, int row)
    {
        const uint8_t* pixel = rgba.data() + (size_t(row) * width + x) * 4;
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
};

TEST_F(WebCamTextureTest, CamerasOfOneNameAreMadeUniqueInTheHostsOrder)
{
    // The second "Cam" is taken and becomes "Cam 1". The last one finds "Cam" taken, then "Cam 1"
    // taken too, and the next suffix goes onto that longer name, giving "Cam 1 2" and not "Cam 2".
    capture.devices = {{"Cam", false}, {"Cam", true}, {"Other", false}, {"Cam", false}};
    const std::vector<CameraDevice> devices = EnumerateCameraDevices();
    ASSERT_EQ(devices.size(), 4u);
    const char* const names[] = {"Cam", "Cam 1", "Other", "Cam 1 2"};
    const bool front[] = {false, true, false, false};
    for (size_t i = 0; i < devices.size(); ++i)
    {
        EXPECT_EQ(devices[i].name, names[i]) << i;
        EXPECT_EQ(devices[i].isFrontFacing, front[i]) << i;
    }
    // The lookup compares with the unique names, so a camera that shares its name can still be
    // chosen. An empty name takes the first camera and logs nothing.
    EXPECT_EQ(FindCameraDeviceIndex("Cam 1"), 1);
    EXPECT_EQ(FindCameraDeviceIndex(""), 0);
    EXPECT_TRUE(log.entries.empty());
    // Names are compared exactly, so a difference in case alone is a miss, which returns -1 and
    // logs.
    EXPECT_EQ(FindCameraDeviceIndex("cam"), -1);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Cannot find webcam device cam."});
}

// Without cameras the default name is the "none" text, which then is not
// found: the texture plays without a capture and never updates.
TEST_F(WebCamTextureTest, WithoutCamerasTheTexturePlaysWithoutACapture)
{
    capture.devices.clear();
    EXPECT_EQ(FindCameraDeviceIndex(""), -1);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"No available webcams are found. Either there is no webcam "
                                                    "connected, or they are all in use by other applications (like "
                                                    "Skype)."});
    // The direct lookup above has logged its message; clearing it leaves only what Play logs for
    // the comparison below.
    log.entries.clear();
    WebCamTexture& texture = NewWebCam();
    EXPECT_EQ(texture.GetDeviceName(), "no camera available.");
    texture.Play();
    // The message's own period follows the name's.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Cannot find webcam device no camera available.."});
    EXPECT_TRUE(capture.controllers.empty());
    // Play sets the playing state even when no camera was found, while Update returns early
    // without a capture. Both therefore hold on every pass.
    for (int frame = 0; frame < 3; ++frame)
    {
        BaseVideoTexture::UpdateVideoTextures();
        EXPECT_TRUE(texture.IsPlaying());
        EXPECT_FALSE(texture.DidUpdateThisFrame());
    }
    EXPECT_FALSE(texture.IsCaptureStarted());
}

TEST_F(WebCamTextureTest, PlayAsksTheNamedCameraForTheRequestedSizeAndRate)
{
    WebCamTexture& texture = NewWebCam("Front Camera", 640, 480, 29.9f);
    texture.Play();
    ASSERT_EQ(capture.controllers.size(), 1u);
    // The fake holds its controllers by unique_ptr and keeps stopped ones, so this reference stays
    // valid when more are made or this one is stopped.
    const CameraCaptureController& controller = *capture.Last();
    EXPECT_EQ(controller.deviceIndex, 1);
    EXPECT_EQ(controller.width, 640);
    EXPECT_EQ(controller.height, 480);
    EXPECT_EQ(controller.fps, 29);  // truncated
    EXPECT_TRUE(controller.running);
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_TRUE(texture.IsCaptureStarted());
    EXPECT_FALSE(texture.KeepsPixelBuffer());

    texture.Pause();
    EXPECT_FALSE(controller.running);
    EXPECT_FALSE(texture.IsPlaying());
    // The capture still exists after Pause, so this Play skips InitCapture and only calls the
    // host's start hook.
    texture.Play();
    EXPECT_EQ(capture.controllers.size(), 1u) << "a paused capture is resumed";
    EXPECT_TRUE(controller.running);
}

TEST_F(WebCamTextureTest, StopThenPlayMakesANewControllerWithTheSameRequests)
{
    WebCamTexture& texture = NewWebCam("Back Camera", 352, 288, 15);
    texture.Play();
    capture.DeliverFrame(*capture.Last(), 352, 288);
    // The read makes the texture allocate its pixel buffer; without it the null check after Stop
    // would prove nothing.
    Pixels(texture);
    texture.Stop();
    EXPECT_EQ(capture.stops.size(), 1u);
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_FALSE(texture.IsCaptureStarted());
    // With no capture GetImageBuffer returns the stored pointer as it is, so null here means that
    // Stop freed the buffer.
    EXPECT_EQ(texture.GetImageBuffer(), nullptr) << "the pixel buffer went with the capture";
    texture.Play();
    ASSERT_EQ(capture.controllers.size(), 2u);
    const CameraCaptureController& first = *capture.controllers[0];
    const CameraCaptureController& second = *capture.controllers[1];
    // The requests live in the texture and not in the capture, so they outlast Stop and reach the
    // second controller unchanged.
    EXPECT_EQ(std::vector<int>({second.deviceIndex, second.width, second.height, second.fps}),
              std::vector<int>({first.deviceIndex, first.width, first.height, first.fps}));
    EXPECT_TRUE(second.running);
    EXPECT_NE(second.record, nullptr);
}

// Row 0 of the read pixels is the picture's bottom row; the size is 16 x 16
// until the update that shows the first frame adopts the frame's (an odd one
// here), before any read.
TEST_F(WebCamTextureTest, PixelsAreReadBottomRowFirstAtTheFramesSize)
{
    WebCamTexture& texture = NewWebCam();
    texture.Play();
    EXPECT_EQ(texture.GetDataWidth(), 16);
    EXPECT_EQ(texture.GetDataHeight(), 16);
    // No pixels are read before the size checks below, so the new size can only come from the
    // update.
    capture.DeliverFrame(*capture.Last(), 33, 17);
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(texture.GetDataWidth(), 33);
    EXPECT_EQ(texture.GetDataHeight(), 17);
    const std::vector<uint8_t> rgba = Pixels(texture);
    EXPECT_EQ(texture.GetDataWidth(), 33);
    EXPECT_EQ(texture.GetDataHeight(), 17);
    ASSERT_EQ(rgba.size(), 33u * 17 * 4);
    // The frame is 17 rows high, so buffer row 0 is picture row 16, row 8 is the middle and maps
    // to itself, and row 16 is picture row 0. The columns include both edges, where a wrong row
    // length would show. The first delivered frame has number 0.
    for (int row : {0, 8, 16})
        for (int x : {0, 1, 32})
            EXPECT_EQ(At(rgba, 33, x, row), FramePixel(x, 16 - row, 0)) << x << "," << row;
    EXPECT_EQ(texture.GetMemoryUsage(), 33u * 17 * 4);
}

TEST_F(WebCamTextureTest, ASecondReadOfOneFrameCopiesWithoutAskingTheCamera)
{
    WebCamTexture& texture = NewWebCam();
    texture.Play();
    CameraCaptureController& controller = *capture.Last();
    capture.DeliverFrame(controller, 8, 4);
    const std::vector<uint8_t> first = Pixels(texture);
    const std::vector<uint8_t> second = Pixels(texture);
    // The first read sets the record's pixelsRead flag, and the second then returns the same
    // buffer without calling the host.
    EXPECT_EQ(capture.reads, 1);
    EXPECT_EQ(first, second);
    capture.DeliverFrame(controller, 8, 4);
    // Delivery resets the flag, so the host is asked again. In a frame 4 rows high, buffer row 0
    // is picture row 3, and the last argument is the second frame's number.
    EXPECT_EQ(At(Pixels(texture), 8, 3, 0), FramePixel(3, 3, 1)) << "the next frame is read";
    EXPECT_EQ(capture.reads, 2);
    // No update runs in this test, so here the read itself notices the new size, unlike in the
    // next test where the update does.
    capture.DeliverFrame(controller, 4, 2);
    Pixels(texture);
    EXPECT_EQ(texture.GetDataWidth(), 4) << "a frame of another size resizes the buffer";
    EXPECT_EQ(texture.GetDataHeight(), 2);
}

// A frame of another size, once shown, gives the texture its size, and the
// buffer of the old size is not read into: the next read is of the new frame.
TEST_F(WebCamTextureTest, AShownFrameOfAnotherSizeResizesBeforeTheRead)
{
    WebCamTexture& texture = NewWebCam();
    texture.Play();
    CameraCaptureController& controller = *capture.Last();
    capture.DeliverFrame(controller, 8, 4);
    BaseVideoTexture::UpdateVideoTextures();
    // This leaves an 8 x 4 buffer behind, which the update after the next delivery has to drop.
    Pixels(texture);
    capture.DeliverFrame(controller, 12, 6);
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(std::vector<int>({texture.GetDataWidth(), texture.GetDataHeight()}), std::vector<int>({12, 6}));
    EXPECT_EQ(texture.GetMemoryUsage(), 12u * 6 * 4);
    const std::vector<uint8_t> rgba = Pixels(texture);
    ASSERT_EQ(rgba.size(), 12u * 6 * 4);
    // Buffer row 5 of 6 is the top of the picture, so this is its top right pixel, taken from the
    // second frame.
    EXPECT_EQ(At(rgba, 12, 11, 5), FramePixel(11, 0, 1));
}

TEST_F(WebCamTextureTest, PixelReadsRefusedWhenNotRunningOrTooSmall)
{
    WebCamTexture& texture = NewWebCam();
    std::vector<uint8_t> rgba(16 * 16 * 4, 0xee);
    EXPECT_FALSE(texture.GetPixels(kTexFormatRGBA32, rgba.data(), rgba.size()));
    texture.Play();
    capture.DeliverFrame(*capture.Last(), 4, 4);
    // A 4 x 4 RGBA frame needs 64 bytes, and 63 are offered. The vector itself is larger; only the
    // stated length counts.
    EXPECT_FALSE(texture.GetPixels(kTexFormatRGBA32, rgba.data(), 4 * 4 * 4 - 1));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Cannot get pixels when webcam is not running",
                                                     "Buffer is too small to get image data"}));
    EXPECT_EQ(rgba[0], 0xee) << "nothing written";
    // Exactly 64 bytes are enough, and the refused call before has not spoiled the frame for this
    // one.
    EXPECT_TRUE(texture.GetPixels(kTexFormatRGBA32, rgba.data(), 4 * 4 * 4));
}

// Each new frame is marked once; the frame update clears the mark of every
// texture, playing or not, and binds the frame for sampling.
TEST_F(WebCamTextureTest, EachNewFrameIsMarkedForOneFrameAndBoundForSampling)
{
    WebCamTexture& texture = NewWebCam();
    WebCamTexture& other = NewWebCam("Front Camera");
    texture.Play();
    other.Play();
    CameraCaptureController& controller = *capture.controllers[0];
    capture.DeliverFrame(controller, 8, 8, 77);
    capture.DeliverFrame(*capture.controllers[1], 8, 8, 78);
    // The native texture is registered when the frame is delivered, so the ID names it before any
    // update has run.
    EXPECT_EQ(FindNativeTexture(texture.GetTextureID()), 77) << "the ID names the frame's texture";
    // Cleared so that the first two entries are those the update makes for the texture created
    // first.
    device.calls.clear();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture.DidUpdateThisFrame());
    EXPECT_TRUE(other.DidUpdateThisFrame());
    const int id = int(texture.GetTextureID());
    ASSERT_GE(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[0], "bind stage 2 unit 0 id " + std::to_string(id));
    EXPECT_EQ(device.calls[1], "params " + std::to_string(id));
    const RecordingVideoDevice::Params& params = device.params.front();
    // In order: 2D, bilinear, clamped, anisotropy level 1, no mipmaps and colour space 0, as
    // Update passes them.
    EXPECT_EQ(std::vector<int>({params.dimension, params.filter, params.wrap, params.aniso, params.hasMipMaps,
                                params.colorSpace}),
              std::vector<int>({2, 1, 1, 1, 0, 0}));
    EXPECT_EQ(params.mipBias, 0.0f);

    other.Pause();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture.DidUpdateThisFrame()) << "no new frame";
    EXPECT_FALSE(other.DidUpdateThisFrame()) << "cleared although not playing";
    // The texture keeps its ID while the native texture behind it changes from 77 to 79, so
    // whoever samples by ID gets the new frame.
    capture.DeliverFrame(controller, 8, 8, 79);
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture.DidUpdateThisFrame());
    EXPECT_EQ(FindNativeTexture(texture.GetTextureID()), 79);
}

TEST_F(WebCamTextureTest, RotationAndMirroringComeFromTheHostOnceTheCaptureExists)
{
    WebCamTexture& texture = NewWebCam();
    EXPECT_EQ(texture.GetVideoRotationAngle(), 0);
    EXPECT_FALSE(texture.IsVideoVerticallyMirrored());
    // Each getter logs once and returns its default while there is no capture.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].text, "Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0");
    EXPECT_EQ(log.entries[1].text,
              "Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false");
    for (const LogRecorder::Entry& entry : log.entries)
        EXPECT_EQ(entry.instanceID, texture.GetInstanceID());
    log.entries.clear();
    texture.Play();
    CameraCaptureController& controller = *capture.Last();
    // The getters ask the host on every call and store nothing, so a change in the controller
    // shows at once, without a new frame or an update.
    for (int rotation : {0, 90, 180, 270})
    {
        controller.rotation = rotation;
        controller.mirrored = rotation == 180;
        EXPECT_EQ(texture.GetVideoRotationAngle(), rotation);
        EXPECT_EQ(texture.IsVideoVerticallyMirrored(), rotation == 180);
    }
    texture.Pause();
    controller.rotation = 90;
    EXPECT_EQ(texture.GetVideoRotationAngle(), 90) << "a paused capture answers too";
    EXPECT_TRUE(log.entries.empty());
}

// A controller that cannot be made leaves no record behind (a leak under
// the address sanitizer otherwise) and the host is never handed a null
// controller, however often Play is tried.
TEST_F(WebCamTextureTest, AFailedCaptureLeavesNoRecordAndNeverReachesTheHost)
{
    capture.refuseCreate = true;
    WebCamTexture& texture = NewWebCam();
    // A failed attempt leaves the capture not started, so each Play goes through InitCapture again
    // and is refused again.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        texture.Play();
        // InitCapture calls Stop on failure, which clears the playing state, but Play sets it
        // after InitCapture has returned.
        EXPECT_TRUE(texture.IsPlaying());
        EXPECT_FALSE(texture.IsCaptureStarted());
        BaseVideoTexture::UpdateVideoTextures();
        EXPECT_EQ(texture.GetVideoRotationAngle(), 0);
        EXPECT_FALSE(texture.IsVideoVerticallyMirrored());
        std::vector<uint8_t> rgba(16 * 16 * 4);
        EXPECT_FALSE(texture.GetPixels(kTexFormatRGBA32, rgba.data(), rgba.size()));
        // Neither Pause nor Stop calls its hook without a started capture, which the two checks
        // after the loop confirm.
        texture.Pause();
        texture.Stop();
    }
    EXPECT_EQ(capture.callsWithoutController, 0);
    EXPECT_TRUE(capture.stops.empty());
}

TEST_F(WebCamTextureTest, DestroyingARunningTextureStopsItsCaptureOnce)
{
    WebCamTexture& texture = NewWebCam();
    texture.Play();
    capture.DeliverFrame(*capture.Last(), 8, 8, 91);
    Pixels(texture);
    // The ID is copied now because the texture reference must not be used after Destroy.
    const TextureID id = texture.GetTextureID();
    Destroy(texture);
    // Both CleanupBeforeDestroy and the destructor call Stop; the second call finds no capture and
    // does not reach the host.
    EXPECT_EQ(capture.stops.size(), 1u);
    EXPECT_EQ(capture.Last()->record, nullptr);
    EXPECT_EQ(FindNativeTexture(id), 0) << "the device no longer names the host's texture";
}

TEST_F(WebCamTextureTest, TheBroadcastsStopAndPauseEveryTextureInCreationOrder)
{
    WebCamTexture& first = NewWebCam("Front Camera");
    WebCamTexture& second = NewWebCam("Back Camera");
    // The textures are played in the reverse of their creation order, so the order of the stops
    // tells the two apart: creation order gives 1, 0 and play order would give 0, 1.
    second.Play();
    first.Play();
    BaseVideoTexture::PauseVideoTextures();
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());
    EXPECT_TRUE(first.IsCaptureStarted()) << "pausing keeps the capture";
    BaseVideoTexture::StopVideoTextures();
    EXPECT_FALSE(first.IsCaptureStarted());
    EXPECT_FALSE(second.IsCaptureStarted());
    EXPECT_EQ(capture.stops, (std::vector<int>{1, 0})) << "the front camera's texture was made first";
}
} // namespace
