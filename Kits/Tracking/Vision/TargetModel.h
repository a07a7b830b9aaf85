#pragma once
// What the tracker knows of one target page: its grey image scaled to a
// working size, and the ORB features found on it. Built once when a data set
// loads; read-only afterwards, so trackers of several frames may share it.
// Model coordinates are pixels of the working image (x right, y down).

#include <opencv2/core.hpp>

#include <string>

#include "Kits/Tracking/DataSets/DataSetData.h"
#include "Kits/Tracking/Vision/ContrastNormalization.h"

namespace tracking
{
struct TargetModel
{
    cv::Mat image;                       // 8-bit grey, longer side <= kModelMaxSide pixels unless
                                         // that would take the shorter below kMinImageSide
    std::vector<cv::Point2f> keypoints;  // model coordinates of the features
    cv::Mat descriptors;                 // one ORB descriptor (32 bytes) per keypoint row
    // What the features were detected on: the grey image, or for a
    // low-contrast page (fewer than kMinGreyFeatures there) the image
    // contrast-stretched; a frame is searched for the page on the same.
    FeatureImage featureImage = FeatureImage::kGrey;
    std::vector<cv::Mat> pyramid;        // contrast-normalised image, halved per level
    std::vector<cv::Point2f> corners;    // corners for sub-pixel alignment, model coordinates, spread over the page
    float coverage = 0;                  // 0..1, share of the page's grid cells holding alignment corners
    // Pages whose alignment corners span less than kMinCornerSpread of the
    // page are also aligned by their whole appearance (WholePageAlignment):
    // the corners alone leave the far parts of the page loose.
    bool alignsWholePage = false;
    std::vector<cv::Mat> grayPyramid;    // grey image, halved per level; built only when alignsWholePage

    cv::Size Size() const { return image.size(); }
};

constexpr int kModelMaxSide = 640;  // pixels; larger target images are scaled down
constexpr int kModelPyramidLevels = 4;
constexpr int kModelFeatures = 1500;   // asked of the detector: more than a frame gets
constexpr int kMinGreyFeatures = 150;  // fewer on the grey image marks a low-contrast page
constexpr int kModelAlignmentCorners = 200;
// Alignment corners are picked cell by cell on a grid over the page, each
// cell's against its own strongest, so that a page whose texture crowds into
// one region still has points near every textured part and its far corners
// are measured, not extrapolated.
constexpr int kModelGridColumns = 8;
constexpr int kModelGridRows = 6;
constexpr float kMinModelCoverage = 0.5f;  // below this the data set warns at load
constexpr float kMinCornerSpread = 0.5f;   // share of the page inside the alignment corners' convex hull

TargetModel BuildTargetModel(const TargetImage& image);

// The model's four corners: top-left, top-right, bottom-right, bottom-left.
std::vector<cv::Point2f> ModelCorners(const TargetModel& model);
}  // namespace tracking
