#include "Kits/Tracking/Vision/TargetModel.h"

#include "Kits/Tracking/Vision/ContrastNormalization.h"

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace tracking
{
TargetModel BuildTargetModel(const TargetImage& image)
{
    TargetModel model;
    cv::Mat source(image.height, image.width, CV_8UC1, const_cast<std::uint8_t*>(image.pixels.data()));
    double scale = std::min(1.0, double(kModelMaxSide) / std::max(image.width, image.height));
    if (scale < 1.0)
        cv::resize(source, model.image, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        model.image = source.clone();

    // More features than a frame gets, so that the page is found at small
    // scales too; the pyramid covers the page seen from near and far.
    cv::Ptr<cv::ORB> orb = cv::ORB::create(1500, 1.2f, 12, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    std::vector<cv::KeyPoint> keypoints;
    orb->detectAndCompute(model.image, cv::noArray(), keypoints, model.descriptors);
    for (const cv::KeyPoint& k : keypoints)
        model.keypoints.push_back(k.pt);

    cv::buildPyramid(model.image, model.pyramid, kModelPyramidLevels - 1);
    ContrastNormalizer normalizer;
    for (cv::Mat& level : model.pyramid)
        level = normalizer.Apply(level).clone();
    cv::goodFeaturesToTrack(model.image, model.corners, kModelAlignmentCorners, 0.01, 8);
    return model;
}

std::vector<cv::Point2f> ModelCorners(const TargetModel& model)
{
    float w = float(model.image.cols), h = float(model.image.rows);
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}
}  // namespace tracking
