/*
 * Turns a picture into a target image in three steps: decode, convert to grey, shrink if needed.
 * The output is filled only after every check has passed, so a failure leaves *image as it was.
 */
#include "Kits/Tracking/DataSets/TargetImageFile.h"

#include <opencv2/imgproc.hpp>

#include "Kits/Media/AssetReader.h"

namespace tracking
{
bool ReadTargetImage(const std::string& path, const std::string& name, TargetImage* image, std::string* error)
{
    // Decoded by the media kit, as the camera's still frames are: the kit's
    // process then loads no image codec library of its own.
    std::shared_ptr<const media::ImageBuffer> bgra = media::AssetReader::ReadStillImage(path);
    if (!bgra || bgra->width <= 0 || bgra->height <= 0)
    {
        *error = "cannot read the picture '" + path + "'";
        return false;
    }
    // Wraps the decoded pixels without copying, so bgra must outlive colour; rowBytes allows for
    // padded rows.
    const cv::Mat colour(bgra->height, bgra->width, CV_8UC4, const_cast<uint8_t*>(bgra->bytes.data()), bgra->rowBytes);
    cv::Mat gray;
    cv::cvtColor(colour, gray, cv::COLOR_BGRA2GRAY);
    // Capped at 1 so small pictures are never enlarged; 4096 x 2048 gives 0.25 and becomes 1024 x
    // 512.
    double scale = std::min(1.0, double(kStoredImageMaxSide) / std::max(gray.cols, gray.rows));
    if (scale < 1.0)
        cv::resize(gray, gray, cv::Size(), scale, scale, cv::INTER_AREA);
    // Tested after scaling, since shrinking a long strip also narrows its short side.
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
