/*
 * Checks the alignment of smooth pages by their whole appearance, on single rendered frames. Show
 * fills a Scene with the page's model, the frame and the true corners; Through turns a quad of
 * corners into the homography that AlignWholePage starts from and refines in place. The tests
 * cover which models are marked for this alignment, how closely and consistently wrong guesses are
 * pulled onto the page, and that a frame without the page is refused.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Kits/Tracking/Tests/Support/SyntheticScene.h"
#include "Kits/Tracking/Vision/WholePageAlignment.h"

namespace tracking::testing
{
namespace
{
// Shared by the tests that must align and the one that must not, so the same threshold has to
// accept the one and refuse the other.
constexpr double kMinCorrelation = 0.8;

struct Scene
{
    TargetModel model;
    FrameContext frame;
    std::array<cv::Point2f, 4> truth;
};

// The page at the placement in a 640x480 frame with noise and a lighting change.
void Show(Scene& scene, const cv::Mat& page, const Placement& placement, bool pageInFrame = true)
{
    scene.model = BuildTargetModel(MakeTargetRecord("page", page).image);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    std::vector<std::pair<cv::Mat, Placement>> shown;
    // Without the page the model and the true corners are still filled in, so a test can offer a
    // plausible guess for a page that isn't there.
    if (pageInFrame)
        shown.push_back({page, placement});
    cv::Mat bgr = RenderFrame(MakeBackground(3, {640, 480}), shown, k, {.noiseSigma = 4, .gain = 0.8, .offset = 15}, 1);
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    scene.frame.NewFrame(gray);
    scene.truth = TrueCorners(placement, k);
}

// Corners are paired by index, so the quad must keep the order of ModelCorners.
cv::Matx33d Through(const TargetModel& model, const std::array<cv::Point2f, 4>& quad)
{
    return cv::Matx33d(cv::getPerspectiveTransform(ModelCorners(model), std::vector<cv::Point2f>(quad.begin(), quad.end())));
}

TEST(WholePageAlignment, OnlyPagesWhoseAlignmentCornersCrowdAreAlignedWhole)
{
    const std::pair<const char*, cv::Mat> pages[] = {
        {"textured", MakePage(1)},
        {"texture in a corner, faint shapes elsewhere", MakeConcentratedPage(2)},
        {"washed out", LowContrast(MakePage(3), 90, 170)},
    };
    // These pages have enough spread-out detail, even when crowded or faint, and must not be
    // marked for whole-page alignment.
    for (const auto& [name, page] : pages)
        EXPECT_FALSE(BuildTargetModel(MakeTargetRecord("page", page).image).alignsWholePage) << name;
    TargetModel soft = BuildTargetModel(MakeTargetRecord("soft", MakeSoftPage(3, 12)).image);
    EXPECT_TRUE(soft.alignsWholePage);
    EXPECT_EQ(soft.grayPyramid.size(), size_t(kModelPyramidLevels));
}

TEST(WholePageAlignment, AGuessOffByATenthOfThePageLandsOnThePageWhateverTheGuess)
{
    // Shallow and strong blur, near and far, tilted: the guess is the true
    // page with its corners pushed apart, shifted or turned by a tenth of
    // its width. The smoother the page, the less its appearance fixes the
    // corners under the frame's noise, so the bound grows with the blur.
    struct Case
    {
        double sigma;
        Placement placement;
        double bound;  // pixels
    };
    const Case cases[] = {
        {8, {.tiltX = 30, .tiltY = -10, .roll = 15, .z = 0.45}, 0.75},
        {12, {.tiltX = 20, .tiltY = 20, .roll = -30, .z = 0.8}, 0.75},
        {15, {.tiltX = -45, .tiltY = 5, .x = 0.02, .z = 0.35}, 2.0},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        Show(scene, MakeSoftPage(3, c.sigma), c.placement);
        // A tenth of the top edge as seen in the frame, so the push scales with the page: an edge
        // of 200 px gives 20 px.
        const float reach = float(cv::norm(scene.truth[1] - scene.truth[0]) / 10);
        // Each row pushes the corners in the order top left, top right, bottom right, bottom left,
        // with y pointing down. In the last row each corner moves towards the next, which turns
        // the page clockwise.
        const std::array<std::array<cv::Point2f, 4>, 3> pushes = {{
            {{{-reach, -reach}, {reach, -reach}, {reach, reach}, {-reach, reach}}},  // larger
            {{{reach, -reach / 2}, {reach, -reach / 2}, {reach, -reach / 2}, {reach, -reach / 2}}},  // shifted
            {{{reach, 0}, {0, reach}, {-reach, 0}, {0, -reach}}},  // turned
        }};
        std::vector<cv::Matx33d> results;
        for (size_t p = 0; p < pushes.size(); ++p)
        {
            // Each push starts again from the true corners, not from the previous result, so the
            // three runs are independent.
            std::array<cv::Point2f, 4> guess = scene.truth;
            for (size_t i = 0; i < 4; ++i)
                guess[i] += pushes[p][i];
            cv::Matx33d homography = Through(scene.model, guess);
            ASSERT_TRUE(AlignWholePage(scene.model, scene.frame, kMinCorrelation, &homography))
                << "sigma " << c.sigma << ", push " << p;
            EXPECT_LT(CornerError(homography, scene.model, scene.truth), c.bound)
                << "sigma " << c.sigma << ", push " << p;
            results.push_back(homography);
        }
        // The results are also compared with each other, far more tightly than with the truth.
        // Noise may shift the best fit by up to the case's bound, but all guesses must reach that
        // same fit within 0.1 px; the first result serves as the reference.
        std::vector<cv::Point2f> first;
        cv::perspectiveTransform(ModelCorners(scene.model), first, cv::Mat(results[0]));
        for (size_t p = 1; p < results.size(); ++p)
        {
            EXPECT_LT(CornerError(results[p], scene.model, {first[0], first[1], first[2], first[3]}), 0.1)
                << "sigma " << c.sigma << ": push " << p << " settled elsewhere";
        }
    }
}

TEST(WholePageAlignment, WhereThePageIsNotShownNothingAligns)
{
    Scene scene;
    Placement placement{.tiltX = 20, .z = 0.45};
    Show(scene, MakeSoftPage(3, 12), placement, false);
    cv::Matx33d guess = Through(scene.model, scene.truth);
    // The guess is kept apart because the call works on the homography in place; on refusal the
    // caller's value must come back exactly unchanged.
    cv::Matx33d homography = guess;
    EXPECT_FALSE(AlignWholePage(scene.model, scene.frame, kMinCorrelation, &homography));
    EXPECT_EQ(homography, guess);
}
}  // namespace
}  // namespace tracking::testing
