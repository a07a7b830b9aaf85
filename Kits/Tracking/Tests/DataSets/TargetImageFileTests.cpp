/*
 * Checks that picture files of any size become grey target images, shrunk if too large and refused
 * if too small or missing. One folder of generated pictures serves the whole test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "Kits/Tracking/DataSets/TargetImageFile.h"
#include "Kits/Tracking/Tests/Support/SyntheticScene.h"

namespace tracking::testing
{
namespace
{
TEST(TargetImageFile, PicturesBecomeGreyTargetsNoLargerThanTheStoredSize)
{
    std::string folder = MakeTempFolder("pictures");
    // cv::Mat takes rows before columns, so this is 400 wide and 300 high, and its colours are in
    // BGR order.
    cv::imwrite(folder + "/page.png", cv::Mat(300, 400, CV_8UC3, cv::Scalar(0, 0, 255)));  // red
    cv::imwrite(folder + "/poster.png", cv::Mat(1500, 3000, CV_8UC3, cv::Scalar(255, 255, 255)));
    cv::imwrite(folder + "/stamp.png", cv::Mat(10, 40, CV_8UC3, cv::Scalar(0)));

    TargetImage image;
    std::string error;
    ASSERT_TRUE(ReadTargetImage(folder + "/page.png", "page", &image, &error)) << error;
    EXPECT_EQ(image.name, "page");
    EXPECT_EQ(image.width, 400);
    EXPECT_EQ(image.height, 300);
    ASSERT_EQ(image.pixels.size(), 400u * 300);
    // Red weighs 0.299 in the usual grey conversion: 0.299 * 255 is about 76.
    EXPECT_NEAR(image.pixels[0], 76, 1);  // luminance of pure red

    ASSERT_TRUE(ReadTargetImage(folder + "/poster.png", "poster", &image, &error)) << error;
    // 3000 x 1500 is scaled by its longer side and keeps its 2:1 shape.
    EXPECT_EQ(image.width, kStoredImageMaxSide);
    EXPECT_EQ(image.height, kStoredImageMaxSide / 2);

    EXPECT_FALSE(ReadTargetImage(folder + "/stamp.png", "stamp", &image, &error));
    EXPECT_NE(error.find("smaller than"), std::string::npos);
    EXPECT_FALSE(ReadTargetImage(folder + "/none.png", "none", &image, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    std::filesystem::remove_all(folder);
}
}  // namespace
}  // namespace tracking::testing
