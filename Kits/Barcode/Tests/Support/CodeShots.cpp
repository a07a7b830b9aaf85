/*
 * Builds synthetic camera frames whose content depends only on the shot's fields, so a failing
 * case can be repeated from its seed. The code is drawn large and flat, turned, and warped by a
 * perspective transform onto a drawn page; blur and then noise cover the whole frame. The corners
 * keep one order throughout: top left, top right, bottom right, bottom left.
 */
#include "Kits/Barcode/Tests/Support/CodeShots.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>

#include "Kits/Barcode/CodeWriter.h"

namespace barcode::testing
{
namespace
{
// Counted in the code's size from here on, so the warped area is 4 modules wider and higher than
// the code itself.
constexpr int kQuietModules = 2;
constexpr int kCornerMargin = 6;     // pixels between the code's quiet zone and the frame's edge
constexpr int kSupersampling = 8;    // the code is drawn at this many pixels a module before it is warped
// Ink and paper stay short of pure black and white, leaving room for noise on both sides.
constexpr uint8_t kInk = 35, kPaper = 232;

// Where the code's corners land in the frame: the code centred on the
// origin, tilted about its horizontal axis, seen by a camera whose focal
// length is the frame's width from a distance that gives modulePixels at its
// middle.
std::array<cv::Point2f, 4> ProjectedCorners(cv::Size codeModules, const CodeShot& shot)
{
    // Focal length over distance is the scale at the code's middle: 640 / 3 puts it 213.3 modules
    // away, and without tilt 18 modules then span 54 pixels.
    const double focal = shot.frameSize.width;
    const double distance = focal / shot.modulePixels;  // in modules
    const double tilt = shot.tiltDegrees * CV_PI / 180;
    const double w = codeModules.width / 2.0, h = codeModules.height / 2.0;
    const cv::Point2d corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    std::array<cv::Point2f, 4> out;
    for (int i = 0; i < 4; ++i)
    {
        // The tilt shortens the height and changes the depth: the upper corners come nearer and
        // the lower ones recede. For 18 modules at 3 pixels and 20 degrees, half the width is
        // about 27.4 pixels at the top and 26.6 at the bottom.
        const double y = corners[i].y * std::cos(tilt), z = distance + corners[i].y * std::sin(tilt);
        out[size_t(i)] = cv::Point2f(float(focal * corners[i].x / z), float(focal * y / z));
    }
    return out;
}

// Moves the corners so that their box sits at the shot's corner of the frame.
void PlaceAtCorner(std::array<cv::Point2f, 4>& corners, const CodeShot& shot)
{
    const cv::Rect2f box = cv::boundingRect(std::vector<cv::Point2f>(corners.begin(), corners.end()));
    // The box's left edge when it touches the right margin: in a 640-pixel frame, a box 54 wide
    // starts at 580.
    const float right = float(shot.frameSize.width - kCornerMargin) - box.width;
    const float bottom = float(shot.frameSize.height - kCornerMargin) - box.height;
    cv::Point2f at(kCornerMargin, kCornerMargin);
    switch (shot.corner)
    {
    case Corner::kTopLeft: break;
    case Corner::kTopRight: at.x = right; break;
    case Corner::kBottomRight: at = {right, bottom}; break;
    case Corner::kBottomLeft: at.y = bottom; break;
    // Half the margin is added back because right and bottom had it subtracted once: (640 - 6 -
    // 54) / 2 + 3 = 293, which is exactly (640 - 54) / 2.
    case Corner::kMiddle: at = {right / 2 + kCornerMargin / 2.0f, bottom / 2 + kCornerMargin / 2.0f}; break;
    }
    // One shift for all four corners keeps the perspective shape intact.
    for (cv::Point2f& p : corners)
        p += at - box.tl();
}
}  // namespace

cv::Mat PrintedPage(cv::Size size, int seed)
{
    // Every random choice on the page comes from this one generator in sequence. Adding or
    // reordering a draw changes the page for every seed, including seeds that tests picked for
    // particular shots.
    cv::RNG rng(uint64_t(seed) * 7919 + 3);
    cv::Mat page(size, CV_8UC1);
    // Paper lit a little unevenly.
    for (int y = 0; y < size.height; ++y)
        page.row(y).setTo(cv::Scalar(kPaper - 18.0 * y / size.height));
    for (int i = 0; i < 3; ++i)
    {
        // A picture may reach past the right or bottom edge, so it is clipped to the frame before
        // it is used as a region of the page.
        const cv::Rect picture = cv::Rect(rng.uniform(0, size.width - 60), rng.uniform(0, size.height - 45),
                                          rng.uniform(60, 140), rng.uniform(45, 100)) &
                                 cv::Rect({}, size);
        // Noise at a sixth of the size, enlarged smoothly, gives soft blotches like a photograph
        // instead of single-pixel grain.
        cv::Mat texture(picture.height / 6 + 1, picture.width / 6 + 1, CV_8UC1);
        rng.fill(texture, cv::RNG::UNIFORM, 40, 200);
        cv::resize(texture, texture, picture.size(), 0, 0, cv::INTER_CUBIC);
        texture.copyTo(page(picture));
    }
    for (int line = 14; line < size.height; line += 18)
    {
        // Words are 2 to 6 copies of one letter. They start 40 to 89 pixels apart, so some run
        // into each other.
        for (int x = rng.uniform(4, 30); x < size.width; x += rng.uniform(40, 90))
            cv::putText(page, std::string(size_t(rng.uniform(2, 7)), char('a' + rng.uniform(0, 26))), {x, line},
                        cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(rng.uniform(20, 90)), 1, cv::LINE_AA);
    }
    return page;
}

cv::Mat ShootCode(const CodeShot& shot)
{
    CodeImage code;
    std::string error;
    if (!WriteCode(shot.format, shot.text, kSupersampling, kQuietModules, &code, &error))
        return {};
    cv::Mat drawn(code.height, code.width, CV_8UC1, code.pixels.data()), printed;
    // Maps the writer's 0 to 35 and 255 to 232.
    drawn.convertTo(printed, CV_8U, (kPaper - kInk) / 255.0, kInk);
    // The remainders 1, 2 and 3 pick entries 0, 1 and 2. Rotating from a clone keeps the source
    // apart from the destination.
    if (shot.quarterTurns % 4 != 0)
        cv::rotate(printed.clone(), printed, std::array{cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180,
                                                        cv::ROTATE_90_COUNTERCLOCKWISE}[size_t(shot.quarterTurns % 4 - 1)]);

    // Measured after the turn, since a quarter turn swaps the sides of a rectangular code.
    std::array<cv::Point2f, 4> corners =
        ProjectedCorners({printed.cols / kSupersampling, printed.rows / kSupersampling}, shot);
    PlaceAtCorner(corners, shot);
    // Must list the corners in the same order as ProjectedCorners, or the code would land twisted
    // or mirrored.
    const std::vector<cv::Point2f> source = {{0, 0}, {float(printed.cols), 0}, {float(printed.cols), float(printed.rows)},
                                             {0, float(printed.rows)}};
    const cv::Mat toFrame = cv::getPerspectiveTransform(source, std::vector<cv::Point2f>(corners.begin(), corners.end()));
    cv::Mat frame = PrintedPage(shot.frameSize, shot.seed), warped, mask;
    cv::warpPerspective(printed, warped, toFrame, shot.frameSize, cv::INTER_AREA);
    // The mask marks where the code and its quiet zone land, so the page stays visible around
    // them. Nearest-neighbour sampling keeps it at 0 or 255.
    cv::warpPerspective(cv::Mat(printed.size(), CV_8UC1, cv::Scalar(255)), mask, toFrame, shot.frameSize,
                        cv::INTER_NEAREST);
    warped.copyTo(frame, mask);

    // Blur comes before noise, as a lens softens the picture before the sensor adds its grain; the
    // other way round would smooth the noise away.
    if (shot.blurSigma > 0)
        cv::GaussianBlur(frame, frame, {0, 0}, shot.blurSigma);
    if (shot.noiseSigma > 0)
    {
        // Noise is negative as often as positive, so the sum is taken in signed 16 bits.
        // Converting back clamps it to 0..255.
        cv::Mat noise(frame.size(), CV_16SC1), wide;
        cv::RNG(uint64_t(shot.seed)).fill(noise, cv::RNG::NORMAL, 0, shot.noiseSigma);
        frame.convertTo(wide, CV_16SC1);
        wide += noise;
        wide.convertTo(frame, CV_8UC1);
    }
    return frame;
}

const char* NameOf(Corner corner)
{
    switch (corner)
    {
    case Corner::kTopLeft: return "top left";
    case Corner::kTopRight: return "top right";
    case Corner::kBottomRight: return "bottom right";
    case Corner::kBottomLeft: return "bottom left";
    case Corner::kMiddle: return "middle";
    }
    return "?";
}
}  // namespace barcode::testing
