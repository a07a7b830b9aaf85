#include "Kits/Tracking/Vision/TargetModel.h"

#include "Kits/Tracking/Vision/ContrastNormalization.h"

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace tracking
{
namespace
{
constexpr double kMinCornerStrength = 0.002;  // of the page's strongest corner; weaker is print noise
// Smallest eigenvalue (cornerMinEigenVal of the 8-bit image, 3 x 3) of a
// low-contrast page's corners: a camera's noise moves weaker ones more than
// the alignment allows, and on such a page they would be most of them, so
// the few that align would be too small a share for a good fit.
constexpr double kMinLowContrastCornerStrength = 1e-5;
constexpr double kCellQuality = 0.05;         // of the cell's strongest corner
constexpr double kMinCornerDistance = 6;      // pixels

// minStrength: an eigenvalue below which no corner is kept, whatever the page's strongest.
std::vector<cv::Point2f> SpreadCorners(const cv::Mat& image, double minStrength, float* coverage)
{
    cv::Mat strength;
    cv::cornerMinEigenVal(image, strength, 3, 3);
    double strongest = 0;
    cv::minMaxLoc(strength, nullptr, &strongest);
    const int perCell = (kModelAlignmentCorners + kModelGridColumns * kModelGridRows - 1) /
                        (kModelGridColumns * kModelGridRows);
    std::vector<cv::Point2f> corners;
    int covered = 0;
    for (int row = 0; row < kModelGridRows; ++row)
    {
        for (int column = 0; column < kModelGridColumns; ++column)
        {
            cv::Rect cell(column * image.cols / kModelGridColumns, row * image.rows / kModelGridRows, 0, 0);
            cell.width = (column + 1) * image.cols / kModelGridColumns - cell.x;
            cell.height = (row + 1) * image.rows / kModelGridRows - cell.y;
            std::vector<cv::Point2f> found;
            cv::goodFeaturesToTrack(image(cell), found, perCell, kCellQuality, kMinCornerDistance);
            size_t before = corners.size();
            for (const cv::Point2f& p : found)
            {
                cv::Point2f at = p + cv::Point2f(cell.tl());
                if (strength.at<float>(cv::Point(at)) >= std::max(kMinCornerStrength * strongest, minStrength))
                    corners.push_back(at);
            }
            covered += corners.size() > before;
        }
    }
    *coverage = float(covered) / float(kModelGridColumns * kModelGridRows);
    return corners;
}

// Share of the page inside the convex hull of the points.
float HullShare(const std::vector<cv::Point2f>& points, cv::Size page)
{
    if (points.size() < 3)
        return 0;
    std::vector<cv::Point2f> hull;
    cv::convexHull(points, hull);
    return float(cv::contourArea(hull) / double(page.area()));
}
}  // namespace

TargetModel BuildTargetModel(const TargetImage& image)
{
    TargetModel model;
    cv::Mat source(image.height, image.width, CV_8UC1, const_cast<std::uint8_t*>(image.pixels.data()));
    // Scaled down to the working size, but a long thin page keeps its short
    // side at the smallest the kit takes, where feature detection still works.
    double scale = std::min(1.0, std::max(double(kModelMaxSide) / std::max(image.width, image.height),
                                          double(kMinImageSide) / std::min(image.width, image.height)));
    if (scale < 1.0)
        cv::resize(source, model.image, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        model.image = source.clone();

    // More features than a frame gets, so that the page is found at small
    // scales too; the pyramid covers the page seen from near and far. A page
    // with too little contrast for the detector's threshold is described
    // from its contrast-stretched image instead.
    cv::Ptr<cv::ORB> orb = cv::ORB::create(kModelFeatures, 1.2f, 12, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    std::vector<cv::KeyPoint> keypoints;
    orb->detectAndCompute(model.image, cv::noArray(), keypoints, model.descriptors);
    if (keypoints.size() < size_t(kMinGreyFeatures))
    {
        ContrastStretcher stretcher;
        orb->detectAndCompute(stretcher.Apply(model.image), cv::noArray(), keypoints, model.descriptors);
        model.featureImage = FeatureImage::kStretched;
    }
    for (const cv::KeyPoint& k : keypoints)
        model.keypoints.push_back(k.pt);

    cv::buildPyramid(model.image, model.pyramid, kModelPyramidLevels - 1);
    ContrastNormalizer normalizer;
    for (cv::Mat& level : model.pyramid)
        level = normalizer.Apply(level).clone();
    const bool lowContrast = model.featureImage == FeatureImage::kStretched;
    model.corners = SpreadCorners(model.image, lowContrast ? kMinLowContrastCornerStrength : 0.0, &model.coverage);
    model.alignsWholePage = HullShare(model.corners, model.image.size()) < kMinCornerSpread;
    if (model.alignsWholePage)
        cv::buildPyramid(model.image, model.grayPyramid, kModelPyramidLevels - 1);
    return model;
}

std::vector<cv::Point2f> ModelCorners(const TargetModel& model)
{
    float w = float(model.image.cols), h = float(model.image.rows);
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}
}  // namespace tracking
