/*
 * Draws printed pages and cluttered backgrounds from seeds, and composes them into camera frames
 * whose true page corners are known. A Placement passes through one rotation helper into both the
 * pose and the projected corners, and the renderer warps each page onto those same corners, so
 * picture and ground truth cannot drift apart. Motion functions turn a frame number into a
 * Placement without stored state, so frames can be made in any sequence. The corner error
 * functions then compare a tracker's result with the truth. Apart from the temporary folder's
 * name, randomness comes from generators seeded by the caller's number.
 */
#include "Kits/Tracking/Tests/Support/SyntheticScene.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <iterator>
#include <random>

namespace tracking::testing
{
// One generator feeds every shape in turn, so adding, removing or moving a single draw changes
// whatever is drawn after it, for every seed.
cv::Mat MakePage(int seed)
{
    cv::RNG rng(seed);
    cv::Mat page(300, 400, CV_8UC1, cv::Scalar(235));
    for (int i = 0; i < 40; ++i)
    {
        cv::Point a(rng.uniform(0, 400), rng.uniform(0, 300));
        // Corner b may fall up to 79 pixels right and 59 below a, hence off the page; OpenCV clips
        // what it draws at the image edge.
        cv::Point b(a.x + rng.uniform(10, 80), a.y + rng.uniform(10, 60));
        // Shades stop at 199 on paper of 235, so a shape differs from bare paper by at least 36
        // levels.
        int shade = rng.uniform(0, 200);
        switch (i % 4)
        {
        case 0: cv::rectangle(page, a, b, cv::Scalar(shade), cv::FILLED); break;
        case 1: cv::circle(page, a, rng.uniform(5, 30), cv::Scalar(shade), cv::FILLED); break;
        case 2: cv::line(page, a, b, cv::Scalar(shade), rng.uniform(1, 4)); break;
        default:
            cv::putText(page, std::to_string(rng.uniform(100, 99999)), a, cv::FONT_HERSHEY_SIMPLEX,
                        rng.uniform(0.5, 1.2), cv::Scalar(shade), 2);
        }
    }
    // Drawn after the shapes so that none of them breaks the frame around the page.
    cv::rectangle(page, {0, 0}, {399, 299}, cv::Scalar(40), 3);
    return page;
}

cv::Mat MakeConcentratedPage(int seed)
{
    cv::RNG rng(seed);
    cv::Mat page(300, 400, CV_8UC1, cv::Scalar(225));
    for (int i = 0; i < 40; ++i)  // faint shapes over the whole page
    {
        // The fill lies between 205 and 244 on paper of 225, at most 20 levels from it.
        cv::Point a(rng.uniform(0, 400), rng.uniform(0, 300));
        cv::rectangle(page, a, a + cv::Point(rng.uniform(10, 60), rng.uniform(10, 40)),
                      cv::Scalar(rng.uniform(205, 245)), cv::FILLED);
    }
    // The offset makes the patch a different drawing from MakePage(seed). It is shrunk from 400 x
    // 300 to 133 x 100, a third each way, with area averaging so that thin lines fade instead of
    // aliasing.
    cv::Mat patch = MakePage(seed + 500);
    cv::resize(patch, patch, {133, 100}, 0, 0, cv::INTER_AREA);
    patch.copyTo(page(cv::Rect(10, 10, patch.cols, patch.rows)));
    cv::rectangle(page, {0, 0}, {399, 299}, cv::Scalar(40), 3);
    return page;
}

cv::Mat MakeSoftPage(int seed, double sigma)
{
    cv::Mat sharp;
    // Enlarged 1.4 times each way, which keeps the 4:3 shape of the physical page, 0.20 by 0.15 m.
    cv::resize(MakePage(seed), sharp, {560, 420}, 0, 0, cv::INTER_LINEAR);
    cv::Mat page;
    // With an empty kernel size OpenCV derives the size from sigma, so sigma must be above 0 here.
    cv::GaussianBlur(sharp, page, {0, 0}, sigma);
    const cv::Rect subject(24, 150, 90, 80);
    // Copied back from the unblurred page at the same place, which has to follow the blur or the
    // subject would be softened too.
    sharp(subject).copyTo(page(subject));
    cv::line(page, {subject.x + subject.width / 2, subject.y}, {300, 40}, cv::Scalar(30), 2, cv::LINE_AA);
    return page;
}

namespace
{
// Noise summed over octaves from cells of `coarsest` pixels down to 2, each
// octave half the amplitude of the one above it; 0..1, as a float image.
cv::Mat OctaveNoise(cv::RNG& rng, cv::Size size, int coarsest)
{
    cv::Mat sum(size, CV_32F, cv::Scalar(0));
    float amplitude = 1, total = 0;
    // From 64 this runs six octaves, 64 down to 2, with weights 1 to 1/32; dividing by their sum,
    // about 1.97, restores the range of one octave. A coarsest below 2 would run none and leave
    // total at 0.
    for (int cell = coarsest; cell >= 2; cell /= 2, amplitude *= 0.5f)
    {
        // Two spare cells keep the enlarged grid at least as large as the crop taken from it: a
        // height of 420 at cell 64 gives 8 rows, or 512 pixels.
        cv::Mat grid(size.height / cell + 2, size.width / cell + 2, CV_32F), smooth;
        rng.fill(grid, cv::RNG::UNIFORM, 0.0f, 1.0f);
        cv::resize(grid, smooth, {grid.cols * cell, grid.rows * cell}, 0, 0, cv::INTER_CUBIC);
        sum += smooth(cv::Rect({0, 0}, size)) * amplitude;
        total += amplitude;
    }
    return sum / total;
}
}  // namespace

cv::Mat MakePhotograph(int seed, double sigma)
{
    // Widened to 64 bits before multiplying, so that a large seed does not overflow int.
    cv::RNG rng(uint64_t(seed) * 104729 + 17);
    const cv::Size size(560, 420);
    cv::Mat texture = OctaveNoise(rng, size, 64);
    cv::Mat photo(size, CV_32F);
    const int horizon = rng.uniform(120, 200);
    // Two ridges, the far one lighter; fields below them.
    std::vector<int> far(size_t(size.width)), near(size_t(size.width));
    double phase = rng.uniform(0.0, 6.28), phase2 = rng.uniform(0.0, 6.28);
    for (int x = 0; x < size.width; ++x)
    {
        // Rows count downward, so subtracting lifts the ridge. The noise in the texture's top row
        // roughens the far outline, while the near one stays smooth.
        far[size_t(x)] = horizon - int(40 * std::sin(x / 90.0 + phase) + 25 * std::sin(x / 31.0 + phase2) +
                                       12 * texture.at<float>(0, x) * 4);
        near[size_t(x)] = horizon + 30 - int(30 * std::sin(x / 140.0 + phase2) + 10 * std::sin(x / 17.0 + phase));
    }
    for (int y = 0; y < size.height; ++y)
    {
        for (int x = 0; x < size.width; ++x)
        {
            const float t = texture.at<float>(y, x);
            float grey;
            // The order of these tests decides what hides what: where the far outline dips below
            // the near one, sky runs straight down to the fields and the far ridge vanishes in
            // that column.
            if (y < far[size_t(x)])
                grey = 190 + 30 * float(y) / horizon + 50 * (t - 0.5f);  // sky and clouds
            else if (y < near[size_t(x)])
                grey = 120 + 90 * (t - 0.5f);  // the far ridge
            else
                grey = 85 + 130 * (t - 0.5f) + 20 * std::sin(y * 0.35f + 6 * t);  // fields in rows
            photo.at<float>(y, x) = grey;
        }
    }
    // A few trees and rocks standing on the fields.
    for (int i = 0; i < 6; ++i)
    {
        const cv::Point at(rng.uniform(20, size.width - 20), rng.uniform(horizon + 40, size.height - 10));
        cv::ellipse(photo, at, {rng.uniform(6, 22), rng.uniform(10, 34)}, rng.uniform(0, 30), 0, 360,
                    cv::Scalar(rng.uniform(30, 70)), cv::FILLED, cv::LINE_AA);
    }
    // Sigma 0 must skip the call, since OpenCV cannot derive a kernel size from it.
    if (sigma > 0)
        cv::GaussianBlur(photo, photo, {0, 0}, sigma);
    cv::Mat page;
    // Shading and blur stay in float until here, so rounding happens once; values beyond 0..255
    // clip instead of wrapping.
    photo.convertTo(page, CV_8U);
    return page;
}

cv::Mat MakeLeaflet(int seed)
{
    cv::RNG rng(uint64_t(seed) * 7919 + 3);
    cv::Mat page(300, 400, CV_8UC1, cv::Scalar(245));
    static const char* const words[] = {"city", "garden", "river", "museum", "open", "daily", "tickets", "route",
                                        "north", "harbour", "market", "spring", "guide", "old", "town", "walks"};
    auto word = [&] { return std::string(words[rng.uniform(0, int(std::size(words)))]); };
    // The text's baseline, not its top; the picture and the side column are placed relative to it.
    const int headline = rng.uniform(34, 46);
    cv::putText(page, word() + " " + word(), {14, headline}, cv::FONT_HERSHEY_DUPLEX, 1.2, cv::Scalar(20), 2,
                cv::LINE_AA);
    // The picture: fine texture under a few soft shapes, as a printed photograph.
    const cv::Rect picture(rng.uniform(12, 30), headline + 14, rng.uniform(170, 210), rng.uniform(120, 150));
    cv::Mat texture(picture.size(), CV_8UC1), shapes(picture.size(), CV_8UC1, cv::Scalar(rng.uniform(90, 170)));
    // The image is unsigned, so the negative half of the noise becomes 0 and the mean rises to
    // about 16; the 20 subtracted further down roughly takes that back.
    rng.fill(texture, cv::RNG::NORMAL, 0, 40);
    cv::GaussianBlur(texture, texture, {0, 0}, 1.2);
    for (int i = 0; i < 7; ++i)
        cv::ellipse(shapes, {rng.uniform(0, picture.width), rng.uniform(0, picture.height)},
                    {rng.uniform(8, 50), rng.uniform(8, 40)}, rng.uniform(0, 180), 0, 360,
                    cv::Scalar(rng.uniform(20, 230)), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(shapes, shapes, {0, 0}, 2);
    cv::Mat printed = shapes + texture - 20;
    printed.copyTo(page(picture));
    // Small print: a column beside the picture and one under it.
    auto column = [&](int x, int y, int width, int bottom) {
        for (; y < bottom; y += 13)
        {
            std::string line;
            while (int(line.size()) * 7 < width - 30)
                line += word() + " ";
            cv::putText(page, line, {x, y}, cv::FONT_HERSHEY_SIMPLEX, 0.36, cv::Scalar(35), 1, cv::LINE_AA);
        }
    };
    column(picture.br().x + 12, headline + 24, 400 - picture.br().x - 16, picture.br().y);
    // Baselines start between 186 and 226 and stop before 286, which keeps them above the footer
    // band at 292.
    column(14, picture.br().y + 18, 380, 286);
    cv::rectangle(page, {0, 292}, {399, 299}, cv::Scalar(rng.uniform(60, 120)), cv::FILLED);  // the footer band
    return page;
}

cv::Mat LowContrast(const cv::Mat& page, int low, int high)
{
    cv::Mat out;
    // Maps 0 to low and 255 to high: with 100 and 150, paper of 235 becomes 146.
    page.convertTo(out, CV_8U, (high - low) / 255.0, low);
    return out;
}

cv::Mat MakeBackground(int seed, cv::Size size)
{
    // Offset so that a page and a background given the same seed do not start from the same
    // generator state.
    cv::RNG rng(seed + 1000);
    // One random colour per 16 pixels, enlarged smoothly, gives soft blotches; the extra cell
    // keeps the grid from being empty for a frame under 16 pixels.
    cv::Mat small(size.height / 16 + 1, size.width / 16 + 1, CV_8UC3);
    rng.fill(small, cv::RNG::UNIFORM, cv::Scalar::all(60), cv::Scalar::all(200));
    cv::Mat background;
    cv::resize(small, background, size, 0, 0, cv::INTER_CUBIC);
    // Clutter with corners of its own, so that the tracker must tell pages from texture.
    for (int i = 0; i < 25; ++i)
    {
        cv::Point a(rng.uniform(0, size.width), rng.uniform(0, size.height));
        cv::Point b(a.x + rng.uniform(5, 40), a.y + rng.uniform(5, 40));
        cv::rectangle(background, a, b, cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)),
                      cv::FILLED);
    }
    return background;
}

TargetRecord MakeTargetRecord(const std::string& name, const cv::Mat& page)
{
    TargetRecord record;
    record.description = {name, kPageWidth, kPageHeight};
    record.image.name = name;
    record.image.width = page.cols;
    record.image.height = page.rows;
    // Reads one byte per pixel in a single run, so the page must be single-channel and continuous;
    // a region cut from a larger image has gaps between its rows and would be copied wrongly.
    record.image.pixels.assign(page.data, page.data + page.total());
    return record;
}

namespace
{
// Takes page coordinates to camera axes. The product applies from right to left: face the camera,
// tilt about x, tilt about y, then roll about the view axis. Changing the order changes the pose
// for any placement that combines angles.
cv::Matx33d RotationOf(const Placement& p)
{
    auto axis = [](double degrees, cv::Vec3d axis) {
        cv::Matx33d r;
        // Rodrigues expects a vector along the axis whose length is the angle in radians.
        cv::Rodrigues(axis * (degrees * CV_PI / 180.0), r);
        return r;
    };
    // Facing the camera: the page's y (up) is the camera's -y, its z (out of
    // the face) the camera's -z.
    cv::Matx33d facing(1, 0, 0, 0, -1, 0, 0, 0, -1);
    return axis(p.roll, {0, 0, 1}) * axis(p.tiltY, {0, 1, 0}) * axis(p.tiltX, {1, 0, 0}) * facing;
}
}  // namespace

Pose PoseOf(const Placement& placement)
{
    Pose pose;
    cv::Matx33d r = RotationOf(placement);
    // Matx stores its values row by row, so rotation[0] to rotation[2] are the first row.
    for (int i = 0; i < 9; ++i)
        pose.rotation[i] = float(r.val[i]);
    pose.translation = {float(placement.x), float(placement.y), float(placement.z)};
    return pose;
}

// Projects through a plain pinhole without lens distortion, in the order top left, top right,
// bottom right, bottom left as seen on the upright page. Corners outside the frame are returned as
// they fall.
std::array<cv::Point2f, 4> TrueCorners(const Placement& placement, const CameraIntrinsics& k)
{
    cv::Matx33d r = RotationOf(placement);
    cv::Vec3d t(placement.x, placement.y, placement.z);
    float x = kPageWidth / 2, y = kPageHeight / 2;
    const cv::Vec3d corners[4] = {{-x, y, 0}, {x, y, 0}, {x, -y, 0}, {-x, -y, 0}};
    std::array<cv::Point2f, 4> out;
    for (int i = 0; i < 4; ++i)
    {
        cv::Vec3d c = r * corners[i] + t;
        // Needs each corner in front of the camera (c[2] above 0). With fx 900, an untilted page
        // at 0.45 m has its right edge 0.1 / 0.45 * 900 = 200 pixels right of its centre.
        out[i] = cv::Point2f(float(k.fx * c[0] / c[2] + k.cx), float(k.fy * c[1] / c[2] + k.cy));
    }
    return out;
}

namespace
{
// A hand over the page's lower right quarter: a palm over the corner and
// four fingers reaching toward the page's centre, drawn in page pixels and
// carried into the frame by the page's homography.
void DrawHand(cv::Mat& frame, cv::Size page, const cv::Mat& pageToFrame)
{
    const float w = float(page.width), h = float(page.height);
    auto draw = [&](cv::Point2f centre, cv::Size2f axes, float angle, const cv::Scalar& colour) {
        std::vector<cv::Point> outline;
        // The ellipse becomes a polygon with a vertex every 10 degrees, because a homography can
        // carry points but does not keep an ellipse's axes and angle.
        cv::ellipse2Poly(cv::Point(centre), cv::Size(axes), int(angle), 0, 360, 10, outline);
        std::vector<cv::Point2f> inPage(outline.begin(), outline.end()), inFrame;
        cv::perspectiveTransform(inPage, inFrame, pageToFrame);
        std::vector<std::vector<cv::Point>> polygon{{inFrame.begin(), inFrame.end()}};
        cv::fillPoly(frame, polygon, colour, cv::LINE_AA);
        cv::polylines(frame, polygon, true, colour * 0.7, 2, cv::LINE_AA);
    };
    const cv::Scalar skin(120, 150, 205);
    // On a 400 x 300 page the palm is centred at (360, 276) with half-axes 120 and 84, so it
    // spills over the page's edge onto the background.
    draw({0.9f * w, 0.92f * h}, {0.3f * w, 0.28f * h}, 0, skin);
    for (int finger = 0; finger < 4; ++finger)
    {
        // Fanned from pointing up (0) toward pointing left (3), each a little further in.
        const float turn = float(finger) / 3;
        const cv::Point2f base(0.82f * w - 0.05f * w * finger, 0.72f * h + 0.05f * h * finger);
        // On a 400 x 300 page finger 0 runs from (328, 216) to (328, 141) and finger 3 from (268,
        // 261) to (196, 246). Tip and base set just the middle and direction; the drawn length is
        // fixed by the half-axis of 0.13 w.
        const cv::Point2f tip = base + cv::Point2f(-0.18f * w * turn, -0.2f * h * (1 - turn) - 0.05f * h);
        draw((base + tip) * 0.5f, {0.13f * w, 0.035f * w}, float(std::atan2(tip.y - base.y, tip.x - base.x) * 180 / CV_PI),
             skin * 0.95);
    }
}
}  // namespace

// Pages are painted in list order, a later one covering an earlier one together with its bar or
// hand. Lamp, motion blur, Gaussian blur, gain and noise follow in that order; noise comes last so
// that no blur smooths it away.
cv::Mat RenderFrame(const cv::Mat& background, const std::vector<std::pair<cv::Mat, Placement>>& pages,
                    const CameraIntrinsics& intrinsics, const Effects& effects, int seed)
{
    cv::Mat frame = background.clone();
    for (const auto& [page, placement] : pages)
    {
        std::array<cv::Point2f, 4> truth = TrueCorners(placement, intrinsics);
        // Listed in the order TrueCorners returns, since the homography pairs points by index;
        // another order would turn or mirror the page.
        std::vector<cv::Point2f> source = {{0, 0}, {float(page.cols), 0}, {float(page.cols), float(page.rows)},
                                           {0, float(page.rows)}};
        cv::Mat h = cv::getPerspectiveTransform(source, std::vector<cv::Point2f>(truth.begin(), truth.end()));
        cv::Mat colourPage, warped, mask;
        cv::cvtColor(page, colourPage, cv::COLOR_GRAY2BGR);
        cv::warpPerspective(colourPage, warped, h, frame.size(), cv::INTER_LINEAR);
        // The mask keeps the black that warping leaves outside the page from replacing the
        // background; nearest sampling keeps it at 0 or 255.
        cv::warpPerspective(cv::Mat(page.size(), CV_8UC1, cv::Scalar(255)), mask, h, frame.size(), cv::INTER_NEAREST);
        warped.copyTo(frame, mask);
        // A share of 0.25 on a page 400 wide covers columns 300 to 420; the 20 pixels of margin
        // make sure the page's own edge is hidden too.
        if (effects.occludedShare > 0)
        {
            // A bar across the page's right part, as a hand or an object would.
            std::vector<cv::Point2f> bar = {{float(page.cols * (1 - effects.occludedShare)), -20.0f},
                                            {float(page.cols) + 20, -20.0f},
                                            {float(page.cols) + 20, float(page.rows) + 20},
                                            {float(page.cols * (1 - effects.occludedShare)), float(page.rows) + 20}};
            std::vector<cv::Point2f> projected;
            cv::perspectiveTransform(bar, projected, h);
            std::vector<cv::Point> polygon(projected.begin(), projected.end());
            cv::fillConvexPoly(frame, polygon, cv::Scalar(70, 90, 110));
        }
        if (effects.hand)
            DrawHand(frame, page.size(), h);
    }
    if (effects.lamp > 0 && !pages.empty())
    {
        std::array<cv::Point2f, 4> corners = TrueCorners(pages[0].second, intrinsics);
        // The mean of the projected corners, which under tilt lies slightly off the projection of
        // the page's real centre.
        const cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
        // A Gaussian falls off along x and y separately: the light is the product of a column and a row.
        auto falloff = [&](int n, float at, bool column) {
            cv::Mat f(column ? n : 1, column ? 1 : n, CV_32F);
            for (int i = 0; i < n; ++i)
                f.at<float>(i) = float(std::exp(-std::pow(i - at, 2) / (2 * 250.0 * 250.0)));
            return f;
        };
        // A rows x 1 matrix times a 1 x cols matrix fills the whole frame. With lamp 0.8 the light
        // is 0.8 at the centre and about 0.49 at 250 pixels from it.
        cv::Mat light = falloff(frame.rows, centre.y, true) * falloff(frame.cols, centre.x, false) * effects.lamp;
        cv::Mat wide, lit;
        frame.convertTo(wide, CV_32FC3);
        cv::Mat light3;
        cv::merge(std::vector<cv::Mat>{light, light, light}, light3);
        // At light 0.8 ink of 35 becomes 211 and paper of 235 becomes 251: 200 levels of contrast
        // shrink to 40.
        lit = wide + (cv::Scalar::all(255) - wide).mul(light3);
        lit.convertTo(frame, CV_8UC3);
    }
    if (effects.motionBlur > 1)
    {
        // Setting the lowest bit makes the side odd, so the kernel has a middle pixel: a length of
        // 12 gives 13.
        int side = int(std::ceil(effects.motionBlur)) | 1;
        cv::Mat kernel(side, side, CV_32F, cv::Scalar(0));
        cv::Point2f centre(side / 2.0f, side / 2.0f);
        cv::Point2f reach(float(std::cos(effects.motionAngle * CV_PI / 180) * effects.motionBlur / 2),
                          float(std::sin(effects.motionAngle * CV_PI / 180) * effects.motionBlur / 2));
        cv::line(kernel, centre - reach, centre + reach, cv::Scalar(1), 1, cv::LINE_AA);
        // Weights summing to 1 keep the frame's brightness whatever the smear's length.
        kernel /= cv::sum(kernel)[0];
        cv::filter2D(frame, frame, -1, kernel);
    }
    // The size must be odd, or OpenCV rejects it; sigma 0 lets it derive the spread from the size.
    if (effects.blurKernel > 1)
        cv::GaussianBlur(frame, frame, cv::Size(effects.blurKernel, effects.blurKernel), 0);
    // Results are clipped to 0..255, so a gain above 1 burns out bright paper: 235 * 1.2 ends at
    // 255.
    if (effects.gain != 1.0 || effects.offset != 0)
        frame.convertTo(frame, -1, effects.gain, effects.offset);
    if (effects.noiseSigma > 0)
    {
        // The noise depends on this seed alone, so frames rendered with one seed carry identical
        // noise; a sequence needs a different seed per frame.
        cv::RNG rng(seed);
        // Signed 16-bit values hold negative noise and sums above 255 until the final conversion
        // clips them; 8-bit noise would lose its negative half and brighten the frame.
        cv::Mat noise(frame.size(), CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(effects.noiseSigma));
        cv::Mat wide;
        frame.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(frame, CV_8UC3);
    }
    return frame;
}

Placement ModerateMotion(int i, double scaleSwing)
{
    double t = i / 30.0;  // seconds at 30 frames a second
    Placement p;
    p.x = 0.04 * std::sin(2.0 * t);
    p.y = 0.03 * std::sin(1.3 * t + 0.5);
    // The depth must stay positive for the projection, so scaleSwing has to remain well below
    // 0.45; the default 0.1 gives 0.35 to 0.55 m.
    p.z = 0.45 + scaleSwing * std::sin(0.9 * t);
    p.tiltX = 20 * std::sin(1.1 * t);
    p.tiltY = 15 * std::sin(0.8 * t + 1.0);
    p.roll = 12 * std::sin(0.7 * t);
    return p;
}

// Smaller, mostly slower swings than ModerateMotion, with depth between 0.31 and 0.35 m. The phase
// offsets mean frame 0 is already tilted, about 5.6 degrees around y.
Placement HeldByHand(int i)
{
    const double t = i / 30.0;
    Placement p;
    p.x = 0.012 * std::sin(1.4 * t);
    p.y = 0.009 * std::sin(1.0 * t + 0.3);
    p.z = 0.33 + 0.02 * std::sin(0.7 * t);
    p.tiltX = 15 * std::sin(1.1 * t);
    p.tiltY = 10 * std::sin(0.8 * t + 0.6);
    p.roll = 6 * std::sin(0.5 * t);
    return p;
}

Image ToImage(const cv::Mat& bgr)
{
    Image image;
    image.width = bgr.cols;
    image.height = bgr.rows;
    image.pixels.resize(bgr.total() * 3);
    // A header over the image's own buffer, so the conversion writes straight into it. The buffer
    // must already have its full size, and size and type must match, or OpenCV would allocate
    // other memory and leave the pixels unfilled.
    cv::Mat rgb(bgr.rows, bgr.cols, CV_8UC3, image.pixels.data());
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return image;
}

// Corners are compared index by index, so the right outline with its corners numbered from another
// one scores a large error. The worst corner decides: three exact ones and one off by (3, 4) give
// 5.
double CornerError(const std::array<Point2, 4>& reported, const std::array<cv::Point2f, 4>& truth)
{
    double worst = 0;
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, double(std::hypot(reported[i].x - truth[i].x, reported[i].y - truth[i].y)));
    return worst;
}

double CornerError(const cv::Matx33d& homography, const TargetModel& model, const std::array<cv::Point2f, 4>& truth)
{
    std::vector<cv::Point2f> corners;
    // The model's corners have to come in the order of truth, as the comparison pairs them by
    // index.
    cv::perspectiveTransform(ModelCorners(model), corners, cv::Mat(homography));
    std::array<Point2, 4> placed;
    for (size_t i = 0; i < 4; ++i)
        placed[i] = {corners[i].x, corners[i].y};
    return CornerError(placed, truth);
}

std::string MakeTempFolder(const std::string& tag)
{
    // Seeded once per process from the system, not from a test's seed, so repeated calls and
    // separate runs get different folder names even for the same tag.
    static std::mt19937_64 random(std::random_device{}());
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kyvex-tracking-" + tag + "-" + std::to_string(random()));
    // Throws if the folder cannot be created. Nothing here deletes it again; that is left to the
    // caller.
    std::filesystem::create_directories(folder);
    return folder.string();
}
}  // namespace tracking::testing
