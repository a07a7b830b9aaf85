// Camera capture on the synthetic cameras: preset and frame-rate-range
// choice, frame read-back and the picture's rotation; the video sampling
// record's frames decoded in place.
#include <gtest/gtest.h>

#include "Classes/Kyvex/CameraCapture.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/TextureCache.h"
#include "Kits/Media/MediaAuthorization.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"

namespace
{
// Opens one session at 640x480 and 30 frames per second before each test. The device is shared
// with the controller, so a test changes its accepted presets or active format and asks the
// controller again without a new init.
struct CaptureFixture : ::testing::Test
{
    std::shared_ptr<media::CaptureDevice> device = std::make_shared<media::CaptureDevice>("Test Camera", false);
    CameraCaptureController controller;
    void SetUp() override
    {
        // The status belongs to the process, not to the fixture, and another test below sets it to
        // denied, so it is put back before the session opens.
        media::SetMediaAuthorizationStatus(media::kMediaVideo, media::kAuthorizationNotDetermined);
        ASSERT_TRUE(controller.initCapture(device, 640, 480, 30));
    }
};

TEST_F(CaptureFixture, PresetFollowsRequestedWidthAmongAcceptedPresets)
{
    // The nearest width wins: 1000 is 280 away from 1280 but 360 from 640. 496 is 144 away from
    // both 352 and 640, which makes it the tie. With 640 refused, 700 is 348 away from 352 and 580
    // from 1280.
    struct Case
    {
        int width;
        std::set<std::string> accepted;  // empty: all
        std::string preset;
    } cases[] = {
        {1000, {}, media::kPreset1280x720},
        {496, {}, media::kPreset352x288},  // a tie keeps the smaller
        {10000, {}, media::kPreset1920x1080},
        {10000, {media::kPreset352x288, media::kPreset640x480}, media::kPreset640x480},
        // 640 refused: the best width stays 352, so 1280 is not closer to 700.
        {700, {media::kPreset352x288, media::kPreset1280x720}, media::kPreset352x288},
    };
    for (const Case& c : cases)
    {
        // A row with an empty set leaves the device as it is, and a narrowed set stays for the
        // rows after it. Rows that need the full set therefore have to come before the first one
        // that narrows it.
        if (!c.accepted.empty())
            device->acceptedPresets = c.accepted;
        EXPECT_EQ(controller.pickPresetFromWidth(c.width, 0), c.preset) << c.width;
    }
}

TEST_F(CaptureFixture, NoAcceptedPresetLogsAndTakesHigh)
{
    // Here the empty set really is the device's, unlike in the table above. The fallback is a
    // usable preset and a console line, not a failure.
    device->acceptedPresets.clear();
    ConsoleCapture console;
    EXPECT_EQ(controller.pickPresetFromWidth(640, 480), media::kPresetHigh);
    EXPECT_NE(console.Text().find("Cannot pick capture preset"), std::string::npos);
}

TEST_F(CaptureFixture, FrameRateRangeIsTheClosest)
{
    media::FrameRateRange range;
    // 15 lies inside 2 to 30, and the range comes back whole, not cut down to 15. Durations are
    // the reciprocals of rates, so the shortest frame (1/30 s) belongs to the highest rate and the
    // longest (1/2 s) to the lowest.
    device->activeFormat->frameRateRanges = {media::MakeFrameRateRange(2, 30)};
    ASSERT_TRUE(controller.pickFrameRateRange(15, &range));
    EXPECT_EQ(range.maxFrameRate, 30);
    EXPECT_DOUBLE_EQ(range.minFrameDuration, 1.0 / 30);
    EXPECT_DOUBLE_EQ(range.maxFrameDuration, 1.0 / 2);

    device->activeFormat->frameRateRanges = {media::MakeFrameRateRange(2, 30), media::MakeFrameRateRange(3, 60)};
    ASSERT_TRUE(controller.pickFrameRateRange(60, &range));
    EXPECT_EQ(range.maxFrameRate, 60);

    device->activeFormat->frameRateRanges.clear();
    ConsoleCapture console;
    EXPECT_FALSE(controller.pickFrameRateRange(30, &range));
    EXPECT_NE(console.Text().find("Cannot pick frame rate range"), std::string::npos);
    // A device with no active format at all must give the same answer as one whose format has no
    // ranges.
    device->activeFormat.reset();
    EXPECT_FALSE(controller.pickFrameRateRange(30, &range));
}

TEST(CameraCapture, InitSetsFrameDurationsOrTheOutputsMinimum)
{
    auto device = std::make_shared<media::CaptureDevice>("Test Camera", true);
    device->activeFormat->frameRateRanges = {media::MakeFrameRateRange(2, 30), media::MakeFrameRateRange(3, 60)};
    CameraCaptureController withRanges;
    ASSERT_TRUE(withRanges.initCapture(device, 640, 480, 60));
    // Both durations come from the range chosen for 60, which is 3 to 60. Had the first range been
    // taken, they would be 1/30 and 1/2.
    EXPECT_DOUBLE_EQ(device->activeVideoMinFrameDuration, 1.0 / 60);
    EXPECT_DOUBLE_EQ(device->activeVideoMaxFrameDuration, 1.0 / 3);
    EXPECT_EQ(withRanges.captureSession->sessionPreset(), media::kPreset640x480);
    // Setting the durations must not leave the device locked for configuration.
    EXPECT_FALSE(device->isLocked());

    // With no range to choose, the init still succeeds and the rate goes to the output's minimum
    // frame duration instead. The rate is cut to a whole number first: 24.9 becomes 24, not 25.
    device->activeFormat->frameRateRanges.clear();
    ConsoleCapture console;
    CameraCaptureController withoutRanges;
    ASSERT_TRUE(withoutRanges.initCapture(device, 640, 480, 24.9f));
    EXPECT_DOUBLE_EQ(withoutRanges.captureSession->outputMinFrameDuration, 1.0 / 24);
}

TEST(CameraCapture, RefusedCameraPermissionFailsTheInit)
{
    media::SetMediaAuthorizationStatus(media::kMediaVideo, media::kAuthorizationDenied);
    EXPECT_EQ(KyvexInitCameraCapture(0, 640, 480, 30, nullptr), nullptr);
    // Left at denied, the status would make later tests that open a camera without setting it get
    // null.
    media::SetMediaAuthorizationStatus(media::kMediaVideo, media::kAuthorizationNotDetermined);
}

TEST(CameraCapture, EntryFunctionsListOpenDeliverAndReadBottomRowFirst)
{
    std::vector<std::pair<std::string, int>> listed;
    // The callback is a plain function pointer, so the lambda cannot capture and the list travels
    // through the user data pointer.
    KyvexEnumVideoCaptureDevices(&listed, [](void* list, const char* name, int front) {
        static_cast<std::vector<std::pair<std::string, int>>*>(list)->emplace_back(name, front);
    });
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], std::make_pair(std::string("Back Camera"), 0));
    EXPECT_EQ(listed[1], std::make_pair(std::string("Front Camera"), 1));

    // Static because the capture-free callback below can reach no locals. They outlive the test,
    // so the count is set back to 0 for a repeated run.
    static int record, frames;
    static void* seenRecord;
    frames = 0;
    SetCapturedFrameCallback([](intptr_t, void* userData) { ++frames, seenRecord = userData; });
    // Each source row is now 640 * 4 + 64 = 2624 bytes, while a row of the output stays 2560. A
    // read-back that copied the frame as one block would drift by 64 bytes a row and fail the
    // pixel checks below.
    media::VideoCaptureDevices()[0]->rowPadding = 64;
    CameraCaptureController* controller = KyvexInitCameraCapture(0, 640, 480, 30, &record);
    ASSERT_NE(controller, nullptr);

    // Before the first frame: no size, nothing copied, nothing mirrored.
    std::vector<uint8_t> pixels(640 * 480 * 4, 0xee);
    // Starting from -1 shows that the zeros were written by the call.
    int width = -1, height = -1;
    KyvexCameraCaptureExtents(controller, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    KyvexCameraCaptureReadToMemory(controller, pixels.data(), 640, 480);
    EXPECT_EQ(pixels[0], 0xee);
    EXPECT_FALSE(KyvexCameraCaptureVerticallyMirrored(controller));

    EXPECT_FALSE(controller->captureSession->DeliverFrame());  // not started
    KyvexStartCameraCapture(controller);
    ASSERT_TRUE(controller->captureSession->DeliverFrame());
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(seenRecord, &record);
    KyvexCameraCaptureExtents(controller, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    KyvexCameraCaptureReadToMemory(controller, pixels.data(), 640, 480);
    // The pattern keeps the source row (mod 256) in red: row 0 out is row 479 in.
    EXPECT_EQ(pixels[2], 479 & 0xff);
    // Byte 2 of a four-byte pixel is red. The last output row holds source row 0, and output row 1
    // holds source row 478, which is 222 mod 256.
    EXPECT_EQ(pixels[640 * 4 * 479 + 2], 0);
    EXPECT_EQ(pixels[640 * 4 + 2], 478 & 0xff);
    EXPECT_EQ(pixels[640 * 4 - 1], 0xff);  // last pixel of row 0: alpha, no padding bytes

    ConsoleCapture console;
    // The frame needs 1228800 bytes and this buffer has 307200, so copying would run past its end.
    // A size mismatch must log the failed condition and leave the buffer as it was.
    std::vector<uint8_t> small(320 * 240 * 4, 0xee);
    KyvexCameraCaptureReadToMemory(controller, small.data(), 320, 240);
    EXPECT_EQ(small[2], 0xee);
    EXPECT_NE(console.Text().find("w == controller->_width && h == controller->_height"), std::string::npos);

    KyvexPauseCameraCapture(controller);
    EXPECT_FALSE(controller->captureSession->DeliverFrame());
    KyvexStopCameraCapture(controller);
    // The device list and the callback are shared by the whole process, so both are put back for
    // the tests that follow.
    media::VideoCaptureDevices()[0]->rowPadding = 0;
    SetCapturedFrameCallback(nullptr);
}

TEST(CameraCapture, RotationByCameraAndContentOrientation)
{
    // Orientations 1 and 2 give the same angle for both cameras; 3 and 4 give 0 and 180, swapped
    // between front and back.
    struct Case
    {
        int orientation, front, back;
    } cases[] = {{1, 90, 90}, {2, 270, 270}, {3, 180, 0}, {4, 0, 180}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CaptureVideoRotationDeg(true, c.orientation), c.front) << c.orientation;
        EXPECT_EQ(CaptureVideoRotationDeg(false, c.orientation), c.back) << c.orientation;
    }
    ConsoleCapture console;
    // 0 is outside 1 to 4: the answer is -1, which is no angle, and the console says so.
    EXPECT_EQ(CaptureVideoRotationDeg(true, 0), -1);
    EXPECT_NE(console.Text().find("bad orientation returned from KyvexCurrentOrientation()"), std::string::npos);

    static int orientation = 3;
    SetCaptureContentOrientationSource([] { return orientation; });
    // Index 1 is the front camera, so orientation 3 must give 180; the back camera would give 0.
    CameraCaptureController* front = KyvexInitCameraCapture(1, 640, 480, 30, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(KyvexCameraCaptureVideoRotationDeg(front), 180);
    KyvexStopCameraCapture(front);
    SetCaptureContentOrientationSource(nullptr);
}
// A frame decoded into the record's buffer becomes its (CPU Metal) texture
// by trading storage, not by a copy, while only the record holds the
// texture; one held elsewhere keeps its pixels and a new texture is made, as
// for a frame of another size.
TEST(VideoSampling, DecodedFramesTradeStorageWithAnUnsharedTextureOfTheirSize)
{
    GetHostRenderingState().api = apiMetal;
    GetHostRenderingState().metalDevice = std::make_shared<mtl::Device>();
    VideoSampling sampling;
    InitVideoSampling(&sampling);
    media::ImageBuffer* frame = DecodingFrame(&sampling);
    ASSERT_NE(frame, nullptr);
    // Refills the record's one buffer as a decoder would, with tightly packed rows: 2x2 gives 8
    // bytes a row and 16 in all. The sampled result is a texture address held in an integer, hence
    // the cast.
    auto decode = [&](int width, int height, uint8_t value) {
        frame->width = width;
        frame->height = height;
        frame->rowBytes = size_t(width) * 4;
        frame->bytes.assign(frame->rowBytes * height, value);
        uint64_t w = 0, h = 0;
        auto* texture = reinterpret_cast<mtl::Texture*>(SampleDecodedFrame(&sampling, &w, &h));
        EXPECT_EQ(w, uint64_t(width));
        EXPECT_EQ(h, uint64_t(height));
        return texture;
    };
    mtl::Texture* first = decode(2, 2, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bytes, std::vector<uint8_t>(16, 1));

    // Frames of the same size: one texture, whose storage is the decoded frame's.
    mtl::Texture* second = decode(2, 2, 2);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->bytes, std::vector<uint8_t>(16, 2));
    EXPECT_EQ(frame->bytes, std::vector<uint8_t>(16, 1)) << "the buffer holds the texture's old pixels";
    // Refilling 16 bytes with 16 keeps the vector's allocation, so this address is still the
    // buffer's when the frame is sampled. Finding it in the texture afterwards proves that the
    // storage moved.
    const uint8_t* storage = frame->bytes.data();
    frame->bytes.assign(16, 3);
    uint64_t w, h;
    SampleDecodedFrame(&sampling, &w, &h);
    EXPECT_EQ(first->bytes.data(), storage) << "no copy";

    // A texture held beyond the record is not written under its holder.
    mtl::TextureRef held = GetMetalTextureFromCVTextureCache(sampling.cvTextureCacheTexture);
    mtl::Texture* fourth = decode(2, 2, 4);
    EXPECT_NE(fourth, held.get());
    EXPECT_EQ(held->bytes, std::vector<uint8_t>(16, 3));
    EXPECT_EQ(fourth->bytes, std::vector<uint8_t>(16, 4));

    // 4x1 takes 16 bytes just like 2x2, so comparing byte counts would wrongly reuse the old
    // texture; width and height have to match.
    mtl::Texture* wider = decode(4, 1, 5);
    EXPECT_EQ(wider->width(), 4);
    EXPECT_EQ(wider->bytes, std::vector<uint8_t>(16, 5));
    EXPECT_EQ(sampling.cvImageBuffer, nullptr);

    ReleaseVideoSampling(&sampling);
    EXPECT_EQ(DecodingFrame(&sampling), nullptr) << "no cache";
    // The rendering state is global, so the API and the device are reset once the record has let
    // go of its textures.
    GetHostRenderingState().api = 0;
    GetHostRenderingState().metalDevice.reset();
}
}  // namespace
