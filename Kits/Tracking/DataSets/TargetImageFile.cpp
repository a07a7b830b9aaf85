#include "Kits/Tracking/DataSets/TargetImageFile.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace tracking
{
bool ReadTargetImage(const std::string& path, const std::string& name, TargetImage* image, std::string* error)
{
    cv::Mat gray = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (gray.empty())
    {
        *error = "cannot read the picture '" + path + "'";
        return false;
    }
    double scale = std::min(1.0, double(kStoredImageMaxSide) / std::max(gray.cols, gray.rows));
    if (scale < 1.0)
        cv::resize(gray, gray, cv::Size(), scale, scale, cv::INTER_AREA);
    if (gray.cols < kMinImageSide || gray.rows < kMinImageSide)
    {
        *error = "the picture '" + path + "' is smaller than " + std::to_string(kMinImageSide) + " pixels a side";
        return false;
    }
    image->name = name;
    image->width = gray.cols;
    image->height = gray.rows;
    image->pixels.assign(gray.data, gray.data + gray.total());
    return true;
}
}  // namespace tracking
