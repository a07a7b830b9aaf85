// The kit's behaviour as its callers see it: statuses and handlers over a
// synthetic sequence, several targets and data sets, activation, pose, and the
// AR camera's life cycle.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <thread>

#include "Kits/Tracking/ARCamera.h"
#include "Kits/Tracking/ObjectTracker.h"
#include "Kits/Tracking/Tests/Support/SequenceRunner.h"

namespace tracking::testing
{
namespace
{
// The size most tests render at. The pose test and the one with two pages followed side by side
// use 640 x 480 instead, where a page covers more pixels.
const cv::Size kFrameSize(320, 240);

// One call of a status handler. The defaulted equality lets a test compare a whole log at once, so
// a missing, extra or reordered call fails it as surely as a wrong status.
struct Change
{
    int frame;
    int previous;
    int current;
    bool operator==(const Change&) const = default;
};

// gtest finds this by argument-dependent lookup and uses it to print the logs when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const Change& c)
{
    return out << "{frame " << c.frame << ": " << c.previous << "->" << c.current << "}";
}

// Shared ground for the tests. The usual order is ActiveDataSet, Watch if the changes matter,
// StartCamera with the rendered frames, then one Step per frame. Results are read from the
// trackable between steps or from the log that Watch returned.
class Tracking : public ::testing::Test
{
protected:
    void SetUp() override { m_Folder = MakeTempFolder("behaviour"); }
    void TearDown() override
    {
        // The camera was built on m_Tracker, so it goes before the tracker is reset. The folder
        // goes last, once no data set is in use.
        m_Camera.reset();
        m_Tracker.Reset();
        std::filesystem::remove_all(m_Folder);
    }

    // A loaded and active data set holding the given pages (seeds) under the given names.
    DataSet* ActiveDataSet(const std::string& base, const std::vector<std::pair<std::string, int>>& pages)
    {
        // Each seed stands for one page: MakePage gives the same seed's picture here and in the
        // rendered frames, which is how a test knows what should be found.
        std::vector<TargetRecord> records;
        for (const auto& [name, seed] : pages)
            records.push_back(MakeTargetRecord(name, MakePage(seed)));
        std::string error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns a pointer. The files stay in m_Folder until TearDown, so a test can load
        // them again by name.
        EXPECT_TRUE(WriteDataSetFiles(m_Folder + "/" + base + ".xml", records, &error)) << error;
        DataSet* dataSet = m_Tracker.CreateDataSet();
        EXPECT_TRUE(dataSet->Load(m_Folder + "/" + base + ".xml", kStorageAbsolute)) << dataSet->GetLastError();
        EXPECT_TRUE(m_Tracker.ActivateDataSet(dataSet));
        return dataSet;
    }

    // Plays the given frames from the start, one per Step. It may be called again within a test:
    // the camera is replaced, but m_Frame counts on, so frame numbers in the logs then no longer
    // equal indexes into `frames`.
    void StartCamera(std::vector<cv::Mat> frames)
    {
        std::vector<Image> images;
        for (const cv::Mat& f : frames)
            images.push_back(ToImage(f));
        // Without this the new camera would be constructed while the old one still existed, since
        // assignment destroys the old object only after make_unique has returned.
        // CameraDevice::Instance() names just one device.
        m_Camera.reset();
        m_Camera = std::make_unique<ARCamera>(m_Tracker);
        ASSERT_TRUE(m_Camera->Start(std::make_unique<MemoryFrameSource>(std::move(images)), FramePacing::kOnePerTick));
    }

    // Records every handler call with the number of the update it came in.
    std::vector<Change>& Watch(Trackable* trackable)
    {
        auto& changes = m_Logs.emplace_back();
        // Registering calls the handler at once, so a log starts with an entry carrying the
        // current m_Frame: -1 if no Step has run yet. The lambda keeps a reference to its log,
        // which therefore must not move when later Watch calls add others.
        trackable->RegisterStatusHandler([this, &changes](int previous, int current) {
            EXPECT_EQ(std::this_thread::get_id(), m_MainThread);
            changes.push_back({m_Frame, previous, current});
        });
        return changes;
    }

    void Step()
    {
        // Counted before the update so that handlers called from within it record its own number:
        // the first Step is 0 and shows frame 0 of the first camera.
        ++m_Frame;
        m_Camera->Update();
    }

    std::string m_Folder;
    ObjectTracker m_Tracker;
    std::unique_ptr<ARCamera> m_Camera;
    std::deque<std::vector<Change>> m_Logs;  // one per Watch; a deque keeps them in place
    std::thread::id m_MainThread = std::this_thread::get_id();
    int m_Frame = -1;  // number of the update in progress; -1 before the first
};

// A background-only frame, or the page of that seed at frame i of the moving path.
cv::Mat Frame(int i, int pageSeed, const cv::Mat& background)
{
    // The intrinsics depend only on the frame size, so tests that call RenderFrame themselves get
    // the same camera by asking for the same size.
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kFrameSize.width, kFrameSize.height);
    if (pageSeed < 0)
        return RenderFrame(background, {}, k, {}, i);
    return RenderFrame(background, {{MakePage(pageSeed), ModerateMotion(i)}}, k, {}, i);
}

// The page is shown in frames 5 to 24. It is detected (0 to 2) at 5, tracked (2 to 3) at 6 and
// lost (3 to 0) at 25, the first frame without it. No other update may call the handler.
TEST_F(Tracking, HandlersHearEachChangeAsPageComesAndGoesOnTheUpdatingThread)
{
    DataSet* dataSet = ActiveDataSet("pages", {{"cover", 1}});
    Trackable* cover = dataSet->GetTrackable(0);
    std::vector<Change>& changes = Watch(cover);
    EXPECT_EQ(changes, (std::vector<Change>{{-1, 0, 0}}));  // at once, with the current status

    cv::Mat background = MakeBackground(3, kFrameSize);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 30; ++i)
        frames.push_back(Frame(i, i >= 5 && i < 25 ? 1 : -1, background));
    StartCamera(frames);
    // Counts every update, not just those with a change: 30 steps must give 30 calls although the
    // status changes in only three of them.
    int updatedCallbacks = 0;
    m_Camera->RegisterTrackablesUpdatedCallback([&] {
        ++updatedCallbacks;
        // Runs after the status handlers of the same update.
        EXPECT_EQ(changes.back().frame <= m_Frame, true);
    });
    for (int i = 0; i < 30; ++i)
        Step();

    EXPECT_EQ(changes, (std::vector<Change>{{-1, 0, 0}, {5, 0, 2}, {6, 2, 3}, {25, 3, 0}}));
    EXPECT_EQ(updatedCallbacks, 30);

    // A handler registered while the page is tracked hears the tracked status at once.
    frames.assign(3, Frame(10, 1, background));
    // The second camera needs two steps, one to detect the page and one to track it. The late
    // handler is then told 0 to 3: its previous status is 0, whatever the page went through before
    // it registered. m_Frame is 31 by now.
    StartCamera(frames);
    Step();
    Step();
    std::vector<Change>& late = Watch(cover);
    EXPECT_EQ(late, (std::vector<Change>{{m_Frame, 0, 3}}));
}

// The id is good for one removal; the second attempt returns false. The page is then really found,
// so a handler that was still registered would raise the count to 2.
TEST_F(Tracking, UnregisteredHandlersHearNothingMore)
{
    DataSet* dataSet = ActiveDataSet("pages", {{"cover", 1}});
    Trackable* cover = dataSet->GetTrackable(0);
    int calls = 0;
    int id = cover->RegisterStatusHandler([&](int, int) { ++calls; });
    EXPECT_TRUE(cover->UnregisterStatusHandler(id));
    EXPECT_FALSE(cover->UnregisterStatusHandler(id));
    StartCamera({Frame(0, 1, MakeBackground(3, kFrameSize))});
    Step();
    EXPECT_TRUE(cover->IsFound());
    EXPECT_EQ(calls, 1);  // only the call at registration
}

// Every step checks all three targets, so a page reported under another's name fails twice: once
// for the target wrongly found and once for the one missed.
TEST_F(Tracking, SeveralTargetsInSeveralActiveDataSetsAreToldApart)
{
    DataSet* first = ActiveDataSet("first", {{"one", 1}, {"two", 2}});
    DataSet* second = ActiveDataSet("second", {{"three", 3}});
    Trackable* one = first->FindTrackable("one");
    Trackable* two = first->FindTrackable("two");
    Trackable* three = second->FindTrackable("three");

    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kFrameSize.width, kFrameSize.height);
    cv::Mat background = MakeBackground(4, kFrameSize);
    Placement left{.tiltX = 10, .x = -0.09, .z = 0.5};
    Placement right{.tiltY = -10, .x = 0.09, .z = 0.5};
    struct Shown
    {
        std::vector<std::pair<cv::Mat, Placement>> pages;
        bool one, two, three;
    };
    // Pages swap places as well as come and go. Between the third and fourth frames page three
    // moves from right to left, where page two was, and page one takes the right. Identity has to
    // come from the print, not from where a page was last seen.
    const Shown sequence[] = {
        {{{MakePage(1), ModerateMotion(0)}}, true, false, false},
        {{{MakePage(3), ModerateMotion(1)}}, false, false, true},
        {{{MakePage(2), left}, {MakePage(3), right}}, false, true, true},
        {{{MakePage(3), left}, {MakePage(1), right}}, true, false, true},
        {{}, false, false, false},
    };
    std::vector<cv::Mat> frames;
    for (const Shown& s : sequence)
        frames.push_back(RenderFrame(background, s.pages, k, {}, 0));
    StartCamera(frames);
    for (const Shown& s : sequence)
    {
        Step();
        EXPECT_EQ(one->IsFound(), s.one) << "frame " << m_Frame;
        EXPECT_EQ(two->IsFound(), s.two) << "frame " << m_Frame;
        EXPECT_EQ(three->IsFound(), s.three) << "frame " << m_Frame;
    }
}

// Page two appears at frame 6. With a search every fourth frame, one of any four consecutive
// frames has a search, so it must be found at 6, 7, 8 or 9.
TEST_F(Tracking, APageComingIntoViewWhileAnotherIsFollowedIsFoundWithinFourFrames)
{
    // While a page is followed, the others are searched for every fourth frame.
    DataSet* dataSet = ActiveDataSet("pages", {{"one", 1}, {"two", 2}});
    Trackable* one = dataSet->FindTrackable("one");
    Trackable* two = dataSet->FindTrackable("two");
    const cv::Size size(640, 480);  // two pages side by side, each well above the smallest detected
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(size.width, size.height);
    cv::Mat background = MakeBackground(4, size);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 12; ++i)
    {
        // Page one keeps moving slightly, from x = -0.11 to -0.099 over the sequence, so following
        // it takes real work.
        Placement left{.tiltX = 10, .x = -0.11 + 0.001 * i, .z = 0.5};
        Placement right{.tiltY = -10, .x = 0.11, .z = 0.5};
        std::vector<std::pair<cv::Mat, Placement>> pages = {{MakePage(1), left}};
        if (i >= 6)
            pages.push_back({MakePage(2), right});
        frames.push_back(RenderFrame(background, pages, k, {}, i));
    }
    StartCamera(frames);
    int firstSeen = -1;
    for (int i = 0; i < 12; ++i)
    {
        Step();
        // Page one has to stay tracked throughout, including the frames in which the search for
        // page two runs.
        EXPECT_EQ(one->GetStatus(), i == 0 ? kStatusDetected : kStatusTracked) << "frame " << i;
        if (two->IsFound() && firstSeen < 0)
            firstSeen = i;
    }
    // Also fails if page two was never found, as firstSeen is then still -1.
    EXPECT_GE(firstSeen, 6);
    EXPECT_LT(firstSeen, 10);
    EXPECT_TRUE(two->IsFound());
}

// The data set holds seeds 1 and 2, the frames show seeds 20 to 24. The page changes every 8
// frames and the background (seeds 10 to 13) every 10, so the changes mostly fall apart and pages
// meet more than one background.
TEST_F(Tracking, PagesOutsideTheDataSetAreNeverReported)
{
    // Other printed pages, near and far, over several backgrounds.
    std::vector<SequenceFrame> frames;
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kFrameSize.width, kFrameSize.height);
    for (int i = 0; i < 40; ++i)
    {
        cv::Mat background = MakeBackground(10 + i / 10, kFrameSize);
        Placement p = ModerateMotion(i, 0.2);
        SequenceFrame f;
        f.bgr = RenderFrame(background, {{MakePage(20 + i / 8), p}}, k, {.noiseSigma = 4}, i);
        frames.push_back(std::move(f));
    }
    SequenceScore score = RunSequence({MakePage(1), MakePage(2)}, frames);
    std::printf("[ false positives ] %d of %zu frames showing only other pages\n", score.falsePositives,
                frames.size());
    EXPECT_EQ(score.falsePositives, 0);
}

// Deactivating leaves the status at 2 until the next Step reports the loss. After reactivation the
// page starts again as detected, not tracked: its earlier following is not resumed.
TEST_F(Tracking, DeactivatedDataSetLosesItsPagesAtTheNextUpdateAndFindsThemWhenActiveAgain)
{
    DataSet* dataSet = ActiveDataSet("pages", {{"cover", 1}});
    std::vector<Change>& changes = Watch(dataSet->GetTrackable(0));
    cv::Mat background = MakeBackground(3, kFrameSize);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(Frame(i, 1, background));
    StartCamera(frames);
    Step();
    ASSERT_TRUE(m_Tracker.DeactivateDataSet(dataSet));
    EXPECT_EQ(changes.back(), (Change{0, 0, 2}));  // no change outside an update
    Step();
    EXPECT_EQ(changes.back(), (Change{1, 2, 0}));
    ASSERT_TRUE(m_Tracker.ActivateDataSet(dataSet));
    Step();
    EXPECT_EQ(changes.back(), (Change{2, 0, 2}));
}

TEST_F(Tracking, AHandlerMayLoadAndActivateAnotherDataSetWhichCountsFromTheNextUpdate)
{
    DataSet* first = ActiveDataSet("first", {{"one", 1}});
    // Activated and deactivated at once: the point is only to leave second.xml on disk for the
    // handler to load. It holds the same page as the first data set.
    ASSERT_TRUE(m_Tracker.DeactivateDataSet(ActiveDataSet("second", {{"same page again", 1}})));
    DataSet* added = nullptr;
    // Registration calls this at once with the not-found status, so the test of `current` keeps
    // the loading for the update that finds the page. `added` keeps it from loading again on later
    // changes.
    first->GetTrackable(0)->RegisterStatusHandler([&](int, int current) {
        if (IsFoundStatus(current) && !added)
        {
            added = m_Tracker.CreateDataSet();
            ASSERT_TRUE(added->Load(m_Folder + "/second.xml", kStorageAbsolute));
            ASSERT_TRUE(m_Tracker.ActivateDataSet(added));
        }
    });
    cv::Mat background = MakeBackground(3, kFrameSize);
    StartCamera({Frame(0, 1, background), Frame(1, 1, background)});
    Step();
    ASSERT_NE(added, nullptr);
    // The data set was added in the middle of this update, with its page in view, yet must not be
    // searched for until the next one.
    EXPECT_FALSE(added->GetTrackable(0)->IsFound());
    Step();
    // Both targets show the same print, and one being found must not keep the other from it.
    EXPECT_TRUE(added->GetTrackable(0)->IsFound());
    EXPECT_TRUE(first->GetTrackable(0)->IsFound());
}

// Each frame jumps to an unrelated placement, so the pose has to be right at once, without help
// from the frame before.
TEST_F(Tracking, PoseMatchesThePagePlacement)
{
    DataSet* dataSet = ActiveDataSet("pages", {{"cover", 1}});
    Trackable* cover = dataSet->GetTrackable(0);
    const Placement placements[] = {{}, {.tiltX = 25, .x = 0.03, .z = 0.4}, {.tiltY = -20, .roll = 30, .y = -0.02, .z = 0.55}};
    // The camera's full working size: a small, square-on page leaves its tilt ill-determined.
    const cv::Size size(640, 480);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(size.width, size.height);
    std::vector<cv::Mat> frames;
    for (const Placement& p : placements)
        frames.push_back(RenderFrame(MakeBackground(5, size), {{MakePage(1), p}}, k, {}, 0));
    StartCamera(frames);
    for (const Placement& p : placements)
    {
        Step();
        ASSERT_TRUE(cover->IsFound());
        Pose truth = PoseOf(p);
        // Within 0.01, a centimetre as placements are in metres. The rotation is compared element
        // by element below; 0.05 there is roughly the sine of 3 degrees.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(cover->GetPose().translation[i], truth.translation[i], 0.01) << "frame " << m_Frame;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(cover->GetPose().rotation[i], truth.rotation[i], 0.05) << "frame " << m_Frame;
    }
}

// A smeared page may be lost or only roughly placed, but a detected or tracked status must come
// with corners within 5 px of the truth and a fit that meets its own limits.
TEST_F(Tracking, SmearedFramesAreNeverReportedAsAConfidentPose)
{
    DataSet* dataSet = ActiveDataSet("pages", {{"cover", 1}});
    Trackable* cover = dataSet->GetTrackable(0);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kFrameSize.width, kFrameSize.height);
    cv::Mat background = MakeBackground(3, kFrameSize);
    auto smeared = [](int i) { return i >= 5 && i < 9; };
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 13; ++i)
    {
        // Frames 5 to 8 get blurs of 24, 28, 32 and 36; the rest get 0. The direction turns by 30
        // degrees a frame, so no two smeared frames in a row blur the same way.
        Effects effects{.motionBlur = smeared(i) ? 24.0 + 4 * (i - 5) : 0, .motionAngle = 30.0 * i};
        frames.push_back(RenderFrame(background, {{MakePage(1), ModerateMotion(i)}}, k, effects, i));
    }
    StartCamera(frames);
    int roughOrLost = 0;
    for (int i = 0; i < 13; ++i)
    {
        Step();
        const FitQuality& fit = cover->GetFitQuality();
        int status = cover->GetStatus();
        double error = CornerError(cover->GetImageCorners(), TrueCorners(ModerateMotion(i), k));
        if (status == kStatusDetected || status == kStatusTracked)
        {
            EXPECT_LE(error, 5.0) << "frame " << i;
            EXPECT_TRUE(fit.good) << "frame " << i;
            EXPECT_LE(fit.error, FitQuality::kMaxGoodError) << "frame " << i;
            EXPECT_GE(fit.alignedShare, FitQuality::kMinGoodAlignedShare) << "frame " << i;
        }
        else if (status == kStatusExtendedTracked)
        {
            EXPECT_FALSE(fit.good) << "frame " << i;  // the page is in full view: only a rough fit extends
        }
        // Any status but tracked counts here, and one such frame is enough. Outside the smear the
        // page must be tracked, except in frame 0, where it is first detected, and frame 9, the
        // first sharp one, where it may have to be detected anew.
        if (smeared(i))
            roughOrLost += status != kStatusTracked;
        else if (i > 0 && i != 9)
        {
            EXPECT_EQ(status, kStatusTracked) << "frame " << i;
        }
    }
    EXPECT_GT(roughOrLost, 0);  // the smear was strong enough to matter
}

TEST_F(Tracking, PagePartlyOutOfViewIsExtendedTracked)
{
    DataSet* dataSet = ActiveDataSet("pages", {{"cover", 1}});
    Trackable* cover = dataSet->GetTrackable(0);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kFrameSize.width, kFrameSize.height);
    cv::Mat background = MakeBackground(6, kFrameSize);
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 12; ++i)  // slides right until a third of it has left the view
        frames.push_back(RenderFrame(background, {{MakePage(1), Placement{.x = 0.018 * i, .z = 0.45}}}, k, {}, i));
    StartCamera(frames);
    std::vector<int> statuses;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        Step();
        statuses.push_back(cover->GetStatus());
    }
    // Only the ends of the slide are pinned down. The update at which tracked turns into extended
    // depends on the fit, so the statuses between are left open.
    EXPECT_EQ(statuses.front(), kStatusDetected);
    EXPECT_EQ(statuses[1], kStatusTracked);
    EXPECT_EQ(statuses.back(), kStatusExtendedTracked);
}

// A phone held still gives the same picture again and again, or nearly
// (sensor noise): the page stays found, with no change after it is tracked.
TEST_F(Tracking, APageHeldStillStaysTracked)
{
    struct Case
    {
        const char* name;
        double noiseSigma;  // grey levels; 0: every frame the same picture
    };
    const Case cases[] = {{"identical frames", 0}, {"sensor noise", 2.0}};
    cv::Mat background = MakeBackground(3, kFrameSize);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kFrameSize.width, kFrameSize.height);
    Placement held = ModerateMotion(10);
    for (const Case& c : cases)
    {
        // Removes the previous case's data set, so that one target alone answers for the page in
        // each case.
        m_Tracker.Reset();
        DataSet* dataSet = ActiveDataSet(std::string("still-") + (c.noiseSigma > 0 ? "noisy" : "same"), {{"cover", 1}});
        std::vector<Change>& changes = Watch(dataSet->GetTrackable(0));
        std::vector<cv::Mat> frames;
        // The last argument varies the noise from frame to frame. Without noise it stays 0, which
        // makes all 60 pictures identical.
        for (int i = 0; i < 60; ++i)
            frames.push_back(RenderFrame(background, {{MakePage(1), held}}, k, {.noiseSigma = c.noiseSigma},
                                         c.noiseSigma > 0 ? i : 0));
        StartCamera(frames);
        // m_Frame runs on from case to case. The first case logs -1, 0 and 1; the second, after 60
        // steps, logs 59, 60 and 61.
        const int first = m_Frame + 1;
        for (int i = 0; i < 60; ++i)
            Step();
        EXPECT_EQ(changes, (std::vector<Change>{{first - 1, 0, 0}, {first, 0, 2}, {first + 1, 2, 3}})) << c.name;
        EXPECT_EQ(dataSet->GetTrackable(0)->GetStatus(), kStatusTracked) << c.name;
    }
}

// A camera whose film ended goes on showing its last frame, and the kit goes
// on tracking it: the page in view stays found, a data set activated later
// finds its page in it. Only stopping the camera loses every page.
TEST_F(Tracking, AtTheEndOfItsFramesTheCameraKeepsTrackingTheLastAndOnlyStopLosesThePages)
{
    DataSet* dataSet = ActiveDataSet("pages", {{"cover", 1}});
    std::vector<Change>& changes = Watch(dataSet->GetTrackable(0));
    cv::Mat background = MakeBackground(3, kFrameSize);
    // Two frames for twelve steps. Steps 0 and 1 use them up, and all later ones work on the
    // second picture.
    StartCamera({Frame(0, 1, background), Frame(1, 1, background)});
    for (int i = 0; i < 10; ++i)
        Step();  // frames 2 to 9 are the second one, held
    EXPECT_TRUE(CameraDevice::Instance()->HasEnded());
    EXPECT_EQ(changes, (std::vector<Change>{{-1, 0, 0}, {0, 0, 2}, {1, 2, 3}}));

    ASSERT_TRUE(m_Tracker.DeactivateDataSet(dataSet));
    Step();
    EXPECT_EQ(changes.back(), (Change{10, 3, 0}));
    ASSERT_TRUE(m_Tracker.ActivateDataSet(dataSet));
    Step();
    // Detected again at update 11, long after the film ended, so the held picture is still
    // searched and not merely shown.
    EXPECT_EQ(changes.back(), (Change{11, 0, 2}));

    // Stopping reports the loss before it returns, with no Step, so the entry still carries number
    // 11. Deactivating a data set, by contrast, waits for the next update.
    m_Camera->Stop();
    EXPECT_EQ(changes.back(), (Change{11, 2, 0}));
    EXPECT_FALSE(m_Camera->IsEnabled());
    EXPECT_EQ(CameraDevice::Instance(), nullptr);
}
}  // namespace
}  // namespace tracking::testing

namespace tracking::testing
{
namespace
{
// Degenerate sizes come first, given as rows then columns: 1 x 1, 3 x 700, 40 x 30, 32 x 32 and 33
// x 500. The ordinary frame at the end must be found at once, which shows that nothing left from
// the odd ones gets in its way.
TEST_F(Tracking, OddFrameSizesFindNothingAndDoNotStopTheKit)
{
    DataSet* dataSet = ActiveDataSet("pages", {{"cover", 1}});
    cv::Mat background = MakeBackground(3, kFrameSize);
    std::vector<cv::Mat> frames = {cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(9)), cv::Mat(3, 700, CV_8UC3),
                                   cv::Mat(40, 30, CV_8UC3, cv::Scalar::all(200)), cv::Mat(32, 32, CV_8UC3, cv::Scalar::all(90)),
                                   cv::Mat(33, 500, CV_8UC3, cv::Scalar::all(50)), Frame(0, 1, background)};
    StartCamera(frames);
    // Leaves out the last frame, the only one with a page, which is checked after the loop.
    for (size_t i = 0; i + 1 < frames.size(); ++i)
    {
        Step();
        EXPECT_FALSE(dataSet->GetTrackable(0)->IsFound()) << i;
    }
    Step();
    EXPECT_TRUE(dataSet->GetTrackable(0)->IsFound());
}
}  // namespace
}  // namespace tracking::testing
