#include "Kits/Barcode/CodePlaces.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace barcode
{
namespace
{
constexpr int kLevels = 3;             // the frame and two halvings
constexpr int kMinLevelSide = 32;      // pixels; a smaller level holds no findable code
constexpr int kDarkBlock = 15;         // pixels, the neighbourhood a dark pixel is judged against
constexpr double kDarkMargin = 10;     // grey levels below the neighbourhood's mean
// Level pixels. A code of the least size (8 modules across) at 3 pixels a
// module spans some 20 pixels of the frame; smaller blobs there are text.
// In the halvings the same code spans less, and text is mostly opened away.
constexpr float kMinBlobSide = 18;
constexpr float kMinHalvedBlobSide = 12;
constexpr float kMaxBlobShare = 0.9f;  // of the level's shorter side
constexpr float kMaxAspect = 5;        // rectangular DataMatrix codes reach about 1:4.5
constexpr double kMinFill = 0.4;       // share of the bounding rotated rectangle the blob covers
constexpr float kSamePlace = 0.1f;     // centres closer than this share of the side are one place
constexpr float kSameSide = 0.2f;      // and sides closer than this share
constexpr double kPlacesPerPixel = 48.0 / (640 * 480);

// How one mask of module pixels becomes blobs: a closing that joins a
// code's modules, then an opening that removes anything thinner than a code.
struct BlobKernels
{
    int close, open;  // pixels, square kernels
};
constexpr BlobKernels kDarkKernels{5, 9};
constexpr BlobKernels kEdgeKernels{3, 13};

cv::Mat Square(int side)
{
    return cv::getStructuringElement(cv::MORPH_RECT, {side, side});
}

bool IsSamePlace(const CodePlace& a, const CodePlace& b)
{
    const float side = std::max({a.extent.width, a.extent.height, b.extent.width, b.extent.height});
    return cv::norm(a.centre - b.centre) < kSamePlace * side &&
           std::abs(a.extent.width - b.extent.width) < kSameSide * side &&
           std::abs(a.extent.height - b.extent.height) < kSameSide * side;
}

void AddBlobs(const cv::Mat& modules, BlobKernels kernels, float scale, float minSide, std::vector<CodePlace>* places)
{
    cv::Mat blobs;
    cv::morphologyEx(modules, blobs, cv::MORPH_CLOSE, Square(kernels.close));
    cv::morphologyEx(blobs, blobs, cv::MORPH_OPEN, Square(kernels.open));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(blobs, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const float maxSide = kMaxBlobShare * float(std::min(modules.cols, modules.rows));
    for (const std::vector<cv::Point>& contour : contours)
    {
        cv::RotatedRect box = cv::minAreaRect(contour);
        float shorter = std::min(box.size.width, box.size.height);
        float longer = std::max(box.size.width, box.size.height);
        if (shorter < minSide || longer > maxSide || longer > kMaxAspect * shorter)
            continue;
        double fill = cv::contourArea(contour) / (double(shorter) * longer);
        if (fill < kMinFill)
            continue;
        const cv::Rect2f upright = box.boundingRect2f();
        CodePlace place{box.center * scale, upright.size() * scale, float(std::min(fill, 1.0)) * shorter / longer};
        if (std::none_of(places->begin(), places->end(), [&](const CodePlace& p) { return IsSamePlace(p, place); }))
            places->push_back(place);
    }
}
}  // namespace

int MaxCodePlaces(cv::Size frameSize)
{
    return std::max(1, int(std::lround(kPlacesPerPixel * frameSize.area())));
}

std::vector<CodePlace> FindCodePlaces(const cv::Mat& gray)
{
    std::vector<CodePlace> places;
    cv::Mat level = gray, dark, edges;
    float scale = 1;
    for (int i = 0; i < kLevels; ++i)
    {
        if (i > 0)
        {
            cv::pyrDown(level, level);
            scale *= 2;
        }
        if (std::min(level.cols, level.rows) < kMinLevelSide)
            break;
        cv::adaptiveThreshold(level, dark, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, kDarkBlock,
                              kDarkMargin);
        const float minSide = i == 0 ? kMinBlobSide : kMinHalvedBlobSide;
        AddBlobs(dark, kDarkKernels, scale, minSide, &places);
        cv::morphologyEx(level, edges, cv::MORPH_GRADIENT, Square(3));
        cv::threshold(edges, edges, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        AddBlobs(edges, kEdgeKernels, scale, minSide, &places);
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const CodePlace& a, const CodePlace& b) { return a.score > b.score; });
    const size_t most = size_t(MaxCodePlaces(gray.size()));
    if (places.size() > most)
        places.resize(most);
    return places;
}
}  // namespace barcode
