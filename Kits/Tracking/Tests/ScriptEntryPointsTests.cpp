// The C entry points the managed layer calls: data sets by id, the AR camera
// over named camera frames stepped one per update, the camera device, frames
// for the video background and trackable states by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "Kits/Tracking/ScriptEntryPoints.h"
#include "Kits/Tracking/Tests/Support/SyntheticScene.h"
#include "Kits/Tracking/TrackingLog.h"
#include "Kits/Tracking/TrackingTypes.h"

namespace tracking::testing
{
namespace
{
// Every frame WriteFrames renders has this size; the pixel positions and intrinsics checked below
// rest on it.
const cv::Size kFrameSize(320, 240);

// The entry points take ids and names but no tracker, so data sets, camera and log handler are
// state shared by the whole process. TearDown has to undo all of it, or one test would leak into
// the next.
class ScriptEntryPoints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = MakeTempFolder("entry-points");
        // Messages of every level are kept, so a test can pin how many were logged as well as what
        // they say.
        SetLogHandler([this](LogLevel, const std::string& message) { m_Log.push_back(message); });
    }

    void TearDown() override
    {
        KyvexTrackingStopCamera();
        KyvexTrackingSetCameraFrames(nullptr);
        int ids[16];
        // The first argument 0 lists all data sets and 1 only the active ones. The result is the
        // full count even when the array is smaller, so tests must leave no more than 16 behind.
        const int count = KyvexTrackingGetDataSets(0, ids, 16);
        for (int i = 0; i < count; ++i)
        {
            // An active data set cannot be destroyed, so each one is deactivated first; for one
            // that is already inactive the 0 returned does not matter.
            KyvexTrackingDeactivateDataSet(ids[i]);
            KyvexTrackingDestroyDataSet(ids[i]);
        }
        SetLogHandler(nullptr);
        std::filesystem::remove_all(m_Folder);
    }

    // "<folder>/pages.xml" holding the page "cover" (seed 1).
    std::string WritePages()
    {
        std::string error;
        const std::string path = m_Folder + "/pages.xml";
        EXPECT_TRUE(WriteDataSetFiles(path, {MakeTargetRecord("cover", MakePage(1))}, &error)) << error;
        return path;
    }

    // Frames 0-1 show the background, 2-4 the page, 5 the background again.
    std::string WriteFrames()
    {
        const std::string frames = m_Folder + "/frames";
        std::filesystem::create_directory(frames);
        // The frames are drawn with these intrinsics, and the poses compared later are right only
        // if the camera assumes the same ones.
        const CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kFrameSize.width, kFrameSize.height);
        const cv::Mat background = MakeBackground(3, kFrameSize);
        for (int i = 0; i < 6; ++i)
        {
            std::vector<std::pair<cv::Mat, Placement>> pages;
            // The placement depends only on the frame number, so a test can call ModerateMotion
            // again to get the true pose.
            if (i >= 2 && i <= 4)
                pages.push_back({MakePage(1), ModerateMotion(i)});
            char name[32];
            // Zero padding makes the order of the names the order of the frames.
            std::snprintf(name, sizeof name, "/frame-%03d.png", i);
            cv::imwrite(frames + name, RenderFrame(background, pages, k, {}, i));
        }
        return frames;
    }

    // Uses EXPECT and not ASSERT because gtest's fatal checks cannot be used in a function that
    // returns a value.
    int ActivePages()
    {
        const int id = KyvexTrackingCreateDataSet();
        EXPECT_EQ(KyvexTrackingLoadDataSet(id, WritePages().c_str(), kStorageAbsolute), 1);
        EXPECT_EQ(KyvexTrackingActivateDataSet(id), 1);
        return id;
    }

    std::string m_Folder;
    std::vector<std::string> m_Log;
};

TEST_F(ScriptEntryPoints, DataSetsAreNamedByIdsThatDieWithThem)
{
    const std::string path = WritePages();
    EXPECT_EQ(KyvexTrackingDataSetExists(path.c_str(), kStorageAbsolute), 1);
    EXPECT_EQ(KyvexTrackingDataSetExists((m_Folder + "/none.xml").c_str(), kStorageAbsolute), 0);
    EXPECT_EQ(KyvexTrackingDataSetExists(nullptr, kStorageAbsolute), 0);

    const int first = KyvexTrackingCreateDataSet();
    const int second = KyvexTrackingCreateDataSet();
    EXPECT_GT(first, 0);
    // Ids are positive and grow, which leaves 0 and negative numbers free to mean no data set.
    EXPECT_GT(second, first);
    EXPECT_EQ(KyvexTrackingActivateDataSet(first), 0);  // not loaded yet
    EXPECT_EQ(KyvexTrackingLoadDataSet(first, path.c_str(), kStorageAbsolute), 1);
    EXPECT_EQ(KyvexTrackingLoadDataSet(second, nullptr, kStorageAbsolute), 0);
    EXPECT_EQ(KyvexTrackingActivateDataSet(first), 1);
    EXPECT_EQ(KyvexTrackingIsDataSetActive(first), 1);

    int ids[4] = {};
    // Ids are listed in the order of creation.
    EXPECT_EQ(KyvexTrackingGetDataSets(0, ids, 4), 2);
    EXPECT_EQ(ids[0], first);
    EXPECT_EQ(ids[1], second);
    EXPECT_EQ(KyvexTrackingGetDataSets(1, ids, 4), 1);
    EXPECT_EQ(ids[0], first);
    EXPECT_EQ(KyvexTrackingGetDataSets(0, ids, 1), 2);  // the count, whatever the room

    EXPECT_EQ(KyvexTrackingDestroyDataSet(first), 0);  // active
    EXPECT_EQ(KyvexTrackingDeactivateDataSet(first), 1);
    EXPECT_EQ(KyvexTrackingDestroyDataSet(first), 1);
    // A destroyed id, zero, a negative number and an id never handed out must all be answered with
    // 0 by every call.
    for (int gone : {first, 0, -1, second + 100})
    {
        EXPECT_EQ(KyvexTrackingLoadDataSet(gone, path.c_str(), kStorageAbsolute), 0) << gone;
        EXPECT_EQ(KyvexTrackingActivateDataSet(gone), 0) << gone;
        EXPECT_EQ(KyvexTrackingDeactivateDataSet(gone), 0) << gone;
        EXPECT_EQ(KyvexTrackingIsDataSetActive(gone), 0) << gone;
        EXPECT_EQ(KyvexTrackingDestroyDataSet(gone), 0) << gone;
    }
    // A null array with no room just asks for the count; only the second data set is left.
    EXPECT_EQ(KyvexTrackingGetDataSets(0, nullptr, 0), 1);
    EXPECT_GT(KyvexTrackingCreateDataSet(), second);  // ids are not reused
}

TEST_F(ScriptEntryPoints, WithoutCameraFramesNoCameraRuns)
{
    // The tracker is ready before there is any camera.
    EXPECT_EQ(KyvexTrackingIsReady(), 1);
    EXPECT_EQ(KyvexTrackingStartCamera(), 0);
    // Comparing the whole log also proves that nothing else was logged up to this point.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"AR camera: no camera frames were given"}));
    KyvexTrackingSetCameraFrames((m_Folder + "/missing.mp4").c_str());
    EXPECT_EQ(KyvexTrackingStartCamera(), 0);
    // The log grew from one message to two: each failed start explains itself once. The wording is
    // left open here.
    EXPECT_EQ(m_Log.size(), 2u);  // the frame source says why
    EXPECT_EQ(KyvexTrackingIsCameraRunning(), 0);
    EXPECT_EQ(KyvexTrackingUpdate(), 0);

    KyvexCameraIntrinsics k{};
    int width = 0, height = 0;
    // Without a running camera the device calls must all answer 0, and those with an output buffer
    // must cope with a null one.
    EXPECT_EQ(KyvexTrackingCameraSetFrameFormat(kPixelFormatRGB888, 1), 0);
    EXPECT_EQ(KyvexTrackingCameraIsFrameFormatEnabled(kPixelFormatRGB888), 0);
    EXPECT_EQ(KyvexTrackingCameraSetFocusMode(kFocusModeContinuousAuto), 0);
    EXPECT_EQ(KyvexTrackingCameraGetFocusMode(), 0);
    EXPECT_EQ(KyvexTrackingCameraGetIntrinsics(&k), 0);
    EXPECT_EQ(KyvexTrackingCameraGetImage(kPixelFormatRGB888, nullptr, 0, &width, &height), 0);
    EXPECT_EQ(KyvexTrackingCameraCopyFrameRgba(nullptr, 0, &width, &height), 0);
}

TEST_F(ScriptEntryPoints, TheCameraStepsOneFramePerUpdateAndReportsThePage)
{
    // Activated before the camera starts, so the page is already being looked for in frame 0.
    const int pages = ActivePages();
    KyvexTrackingSetCameraFrames(WriteFrames().c_str());
    ASSERT_EQ(KyvexTrackingStartCamera(), 1);
    EXPECT_EQ(KyvexTrackingStartCamera(), 1);  // already running
    EXPECT_EQ(KyvexTrackingIsCameraRunning(), 1);

    KyvexTrackableState state{};
    std::vector<int> statuses;
    // Each update takes one frame, so i is also the number of the frame written by WriteFrames.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(KyvexTrackingUpdate(), 1) << i;
        // Returns 1 even while the page is out of view: the result says that the name is known,
        // the status whether the page is seen.
        EXPECT_EQ(KyvexTrackingGetTrackableState("cover", &state), 1);
        statuses.push_back(state.status);
        // Frame 3 is the first one tracked from an earlier frame instead of newly detected.
        if (i == 3)
        {
            // The pose the synthetic camera drew the page at.
            const Pose truth = PoseOf(ModerateMotion(i));
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(state.translation[c], truth.translation[c], 0.01) << c;
            for (int e = 0; e < 9; ++e)
                EXPECT_NEAR(state.rotation[e], truth.rotation[e], 0.05) << e;
        }
    }
    // The page is detected in frame 2, followed through 3 and 4, and must be given up at once in
    // 5, where only background is left.
    EXPECT_EQ(statuses, (std::vector<int>{0, 0, kStatusDetected, kStatusTracked, kStatusTracked, 0}));
    // The last state read was for a frame without the page, so the size is filled in whether or
    // not the page is found.
    EXPECT_FLOAT_EQ(state.width, kPageWidth);
    EXPECT_FLOAT_EQ(state.height, kPageHeight);
    EXPECT_EQ(KyvexTrackingUpdate(), 0);  // the frames ended

    // A name no active data set holds, and an inactive data set's.
    EXPECT_EQ(KyvexTrackingGetTrackableState("other", &state), 0);
    EXPECT_EQ(state.status, 0);
    EXPECT_EQ(KyvexTrackingGetTrackableState(nullptr, &state), 0);
    EXPECT_EQ(KyvexTrackingGetTrackableState("cover", nullptr), 0);
    // Names are looked up only among active data sets, so the page disappears although it is still
    // loaded.
    KyvexTrackingDeactivateDataSet(pages);
    EXPECT_EQ(KyvexTrackingGetTrackableState("cover", &state), 0);

    KyvexTrackingStopCamera();
    EXPECT_EQ(KyvexTrackingIsCameraRunning(), 0);
    EXPECT_EQ(KyvexTrackingUpdate(), 0);
}

TEST_F(ScriptEntryPoints, FramesReachTheBackgroundAlwaysAndCallersOnlyInAnEnabledFormat)
{
    KyvexTrackingSetCameraFrames(WriteFrames().c_str());
    ASSERT_EQ(KyvexTrackingStartCamera(), 1);
    int width = 0, height = 0;
    // The camera runs, but a frame exists only after the first update.
    EXPECT_EQ(KyvexTrackingCameraCopyFrameRgba(nullptr, 0, &width, &height), 0);  // before the first frame
    ASSERT_EQ(KyvexTrackingUpdate(), 1);

    KyvexCameraIntrinsics k{};
    ASSERT_EQ(KyvexTrackingCameraGetIntrinsics(&k), 1);
    EXPECT_EQ(k.width, kFrameSize.width);
    EXPECT_EQ(k.height, kFrameSize.height);
    // The focal length in pixels equals the frame width, 320, and the centre lies at half of it,
    // 160.
    EXPECT_FLOAT_EQ(k.fx, float(kFrameSize.width));
    EXPECT_FLOAT_EQ(k.cx, kFrameSize.width / 2.0f);

    // The background's copy: RGBA, top row first.
    const int count = KyvexTrackingCameraCopyFrameRgba(nullptr, 0, &width, &height);
    ASSERT_EQ(count, kFrameSize.area());
    EXPECT_EQ(width, kFrameSize.width);
    EXPECT_EQ(height, kFrameSize.height);
    // Filled with 7 so that an untouched buffer can be told from a written one.
    std::vector<uint8_t> rgba(size_t(count) * 4, 7);
    EXPECT_EQ(KyvexTrackingCameraCopyFrameRgba(rgba.data(), count - 1, &width, &height), count);
    EXPECT_EQ(rgba[0], 7);  // too small: nothing copied
    EXPECT_EQ(KyvexTrackingCameraCopyFrameRgba(rgba.data(), count, &width, &height), count);
    const cv::Mat frame = cv::imread(m_Folder + "/frames/frame-000.png");  // BGR, top row first
    // Points near three corners and the centre would expose an image that is upside down, mirrored
    // or read with the wrong row length.
    for (cv::Point p : {cv::Point(0, 0), cv::Point(319, 0), cv::Point(5, 239), cv::Point(160, 120)})
    {
        const cv::Vec3b bgr = frame.at<cv::Vec3b>(p);
        // Four bytes per pixel, row by row: point (5, 239) starts at (239 * 320 + 5) * 4 = 305940.
        const uint8_t* out = &rgba[(size_t(p.y) * kFrameSize.width + p.x) * 4];
        EXPECT_EQ(out[0], bgr[2]) << p;
        EXPECT_EQ(out[1], bgr[1]) << p;
        EXPECT_EQ(out[2], bgr[0]) << p;
        EXPECT_EQ(out[3], 255) << p;
    }

    // Callers' images: only in an enabled format, RGB, top row first.
    EXPECT_EQ(KyvexTrackingCameraGetImage(kPixelFormatRGB888, nullptr, 0, &width, &height), 0);
    EXPECT_EQ(KyvexTrackingCameraSetFrameFormat(kPixelFormatRGB888, 1), 1);
    EXPECT_EQ(KyvexTrackingCameraIsFrameFormatEnabled(kPixelFormatRGB888), 1);
    EXPECT_EQ(KyvexTrackingCameraSetFrameFormat(5, 1), 0);
    // Enabling the format works for the current frame without another update. This count is in
    // bytes, 76800 * 3 = 230400, unlike the pixel count of the RGBA copy.
    const int bytes = KyvexTrackingCameraGetImage(kPixelFormatRGB888, nullptr, 0, &width, &height);
    ASSERT_EQ(bytes, kFrameSize.area() * 3);
    std::vector<uint8_t> rgb(static_cast<size_t>(bytes));
    EXPECT_EQ(KyvexTrackingCameraGetImage(kPixelFormatRGB888, rgb.data(), bytes, &width, &height), bytes);
    EXPECT_EQ(rgb[0], frame.at<cv::Vec3b>(0, 0)[2]);
    EXPECT_EQ(rgb[2], frame.at<cv::Vec3b>(0, 0)[0]);

    EXPECT_EQ(KyvexTrackingCameraSetFocusMode(kFocusModeContinuousAuto), 1);
    EXPECT_EQ(KyvexTrackingCameraGetFocusMode(), kFocusModeContinuousAuto);
    EXPECT_EQ(KyvexTrackingCameraSetFlashTorchMode(1), 0);  // no torch
    // The requested mode is remembered and reads back as 1 even though the call above reported 0.
    EXPECT_EQ(KyvexTrackingCameraGetFlashTorchMode(), 1);
}
}  // namespace
}  // namespace tracking::testing
