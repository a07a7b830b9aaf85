#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Kits/Tracking/Tests/Support/SyntheticScene.h"
#include "Kits/Tracking/Vision/DescriptorIndex.h"

namespace tracking::testing
{
namespace
{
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
                EXPECT_LT(matches[m].model.size(), matches[0].model.size() / 4) << count << " pages, page " << m;
            }
        }
    }
}
}  // namespace
}  // namespace tracking::testing
