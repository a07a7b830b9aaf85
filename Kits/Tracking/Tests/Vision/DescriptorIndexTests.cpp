/*
 * Checks that an index over several target models gives a frame's matches to the page really in
 * view. Page images become models through BuildTargetModel, and the index is built from pointers
 * to them. Match takes a FrameContext that has been given the grey frame and returns one set of
 * correspondences per model, in the order passed to Build. FitDetection then decides whether a set
 * amounts to a page.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Kits/Tracking/Tests/Support/SyntheticScene.h"
#include "Kits/Tracking/Vision/DescriptorIndex.h"

namespace tracking::testing
{
namespace
{
// Runs with page 1 alone and then among six, so that adding pages must not cost the first its
// matches.
TEST(DescriptorIndex, MatchesGoToThePageInViewAmongOneOrMany)
{
    std::vector<TargetModel> models;
    for (int seed = 1; seed <= 6; ++seed)
        models.push_back(BuildTargetModel(MakeTargetRecord("page", MakePage(seed)).image));
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    cv::Mat frame, gray;
    frame = RenderFrame(MakeBackground(3, {640, 480}), {{MakePage(1), Placement{.tiltX = 15}}}, k, {}, 0);
    cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);

    for (size_t count : {size_t(1), models.size()})
    {
        // The models are complete before any address is taken; a later push_back could move them
        // and leave these pointers dangling.
        std::vector<const TargetModel*> indexed;
        for (size_t m = 0; m < count; ++m)
            indexed.push_back(&models[m]);
        DescriptorIndex index;
        index.Build(indexed);
        FrameContext context;
        context.NewFrame(gray);
        std::vector<Correspondences> matches = index.Match(context);
        ASSERT_EQ(matches.size(), count);
        Detection detection;
        EXPECT_TRUE(FitDetection(models[0], gray.size(), matches[0], &detection)) << count;
        for (size_t m = 0; m < count; ++m)
        {
            if (m != 0)
            {
                // Integer division: with 103 matches for the shown page, each other page may have
                // at most 24.
                EXPECT_LT(matches[m].model.size(), matches[0].model.size() / 4) << count << " pages, page " << m;
            }
        }
    }
}

TEST(DescriptorIndex, ALowContrastPageIsMatchedOnStretchedFeaturesBesideOrdinaryPages)
{
    // Two ordinary pages and a dim photograph whose grey levels span 60 of
    // 256: it is described on its contrast-stretched image, and found on the
    // frame's; the ordinary pages are still found on the frame's grey image.
    const cv::Mat pages[] = {MakePage(1), MakePage(2), LowContrast(MakePhotograph(4, 0), 30, 90)};
    std::vector<TargetModel> models;
    for (const cv::Mat& page : pages)
        models.push_back(BuildTargetModel(MakeTargetRecord("page", page).image));
    EXPECT_EQ(models[0].featureImage, FeatureImage::kGrey);
    EXPECT_EQ(models[1].featureImage, FeatureImage::kGrey);
    // ASSERT, as the rest says nothing about stretched features unless this model uses them.
    ASSERT_EQ(models[2].featureImage, FeatureImage::kStretched);
    DescriptorIndex index;
    index.Build({&models[0], &models[1], &models[2]});

    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    // One round shows a page described on grey, the other the page described on the stretched
    // image, both through the same index.
    for (size_t shown : {size_t(0), size_t(2)})
    {
        cv::Mat frame = RenderFrame(MakeBackground(3, {640, 480}), {{pages[shown], Placement{.tiltX = 15}}}, k,
                                    {.noiseSigma = 4}, 0);
        cv::Mat gray;
        cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
        FrameContext context;
        context.NewFrame(gray);
        std::vector<Correspondences> matches = index.Match(context);
        ASSERT_EQ(matches.size(), models.size());
        Detection detection;
        EXPECT_TRUE(FitDetection(models[shown], gray.size(), matches[shown], &detection)) << "page " << shown;
        for (size_t m = 0; m < models.size(); ++m)
        {
            if (m != shown)
            {
                // Stricter than a count of matches: stray ones are allowed, but they must not fit
                // as a page.
                EXPECT_FALSE(FitDetection(models[m], gray.size(), matches[m], &detection))
                    << "page " << m << " with page " << shown << " shown";
            }
        }
    }
}
}  // namespace
}  // namespace tracking::testing
