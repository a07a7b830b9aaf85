/*
 * Follows a printed page through a recorded video and draws the result off screen, one video frame
 * per call. Tracker::Step reads a frame, finds the page by feature matching or by optical flow
 * from the frame before, refines the homography against the page's own picture and solves the
 * pose. Drawing turns that pose into a clip matrix, draws the camera picture, the page's content
 * and the controls into its own framebuffer and reads the pixels back. The engine's GL context is
 * borrowed: Create saves its bindings, and Release puts them back.
 */
#include "bench/App/PlainTrackedPage.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <opencv2/videoio.hpp>

#include "Kits/Tracking/DataSets/DataSetFiles.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace app_bench
{
namespace
{
constexpr int kRedetectFrames = 15;  // as the kit: a followed page is detected afresh this often
// Four point pairs already fix a homography; asking for twelve that agree keeps a chance fit of a
// few stray matches from passing as the page.
constexpr int kMinInliers = 12;
constexpr int kMaxPoints = 200;    // the page's corners to align
constexpr int kMaxFollowed = 100;  // points followed into the next frame
// The screen's controls as the scene lays them out on a 320 x 480 screen
// (pixels, top left first): the navigation's two buttons and the sound's
// mode button, each a box with its label; and the item's title on the page.
struct Label
{
    const char* text;
    float left, top, right, bottom;  // the box; the label starts 8 px in, centred on its height
    float r, g, b, a;                // the box's colour
};
const Label kLabels[] = {
    {"< Back", 6, 7, 92, 42, 0.75f, 0.75f, 0.75f, 0.6f},
    {"Home", 250, 7, 314, 42, 0.75f, 0.75f, 0.75f, 0.6f},
    {"Sound with the page", 160, 390, 310, 425, 0.12f, 0.25f, 0.5f, 0.9f},
};
constexpr float kGlyphPixels[2] = {8, 16};                 // a label's glyphs, width and height
const char* const kTitle = "Item 3";
constexpr float kTitleAt[2] = {-0.03f, -0.055f};          // page metres: the title's left and baseline
constexpr float kTitleGlyph[2] = {0.009f, 0.015f};         // page metres: a glyph's width and height
// The glyph atlas: the printable ASCII characters drawn by OpenCV, 16 to a
// row of cells; the last cell is solid, for the boxes.
constexpr int kAtlasColumns = 16, kAtlasRows = 6, kAtlasCell = 32;
// The cells run from 0 to 95. Characters 33 to 126 take cells 1 to 94 (the code minus 32), so cell
// 95 is free for the solid fill.
constexpr int kSolidCell = kAtlasColumns * kAtlasRows - 1;
constexpr float kNear = 0.05f, kFar = 20.0f;  // metres, as the scene's AR camera

ApiLayerGLES& Gl()
{
    return *GetCurrentApiLayerGLES();
}
#define GL(function) GLES_CALL(Gl(), function)

std::vector<cv::Point2f> Project(const std::vector<cv::Point2f>& points, const cv::Matx33d& homography)
{
    std::vector<cv::Point2f> out;
    cv::perspectiveTransform(points, out, cv::Mat(homography));
    return out;
}

// Keeps the RANSAC inliers of a homography fit; false with fewer than kMinInliers.
bool FitHomography(std::vector<cv::Point2f>& from, std::vector<cv::Point2f>& to, double pixels, cv::Matx33d* h)
{
    // The two vectors are pairs by index. On failure they and *h keep what they held, since the
    // inliers are swapped in only after a fit has passed.
    if (from.size() < size_t(kMinInliers))
        return false;
    std::vector<unsigned char> inliers;
    // `pixels` is the largest distance between a projected point and its partner that still counts
    // as an inlier: 4.0 for raw matches, 2.5 after following, 2.0 after alignment.
    cv::Mat fitted = cv::findHomography(from, to, cv::RANSAC, pixels, inliers);
    if (fitted.empty() || cv::countNonZero(inliers) < kMinInliers)
        return false;
    std::vector<cv::Point2f> keptFrom, keptTo;
    for (size_t i = 0; i < inliers.size(); ++i)
        if (inliers[i])
            keptFrom.push_back(from[i]), keptTo.push_back(to[i]);
    from.swap(keptFrom);
    to.swap(keptTo);
    *h = cv::Matx33d(fitted);
    return true;
}

// Each pixel minus its 15 x 15 neighbourhood's mean over their spread, as
// 8 bits around 128: the page and the frame compared whatever the lighting.
struct Normaliser
{
    // Scratch images kept between calls, so OpenCV allocates them again only when the size
    // changes.
    cv::Mat value, mean, square, spread;

    void Apply(const cv::Mat& gray, cv::Mat& out)
    {
        gray.convertTo(value, CV_32F);
        cv::boxFilter(value, mean, CV_32F, {15, 15});
        // The variance is the mean of the squares minus the square of the mean. `square` holds the
        // squared pixels first and the squared mean afterwards, so the box filter over it has to
        // run before that reuse.
        cv::multiply(value, value, square);
        cv::boxFilter(square, spread, CV_32F, {15, 15});
        cv::multiply(mean, mean, square);
        cv::subtract(spread, square, spread);
        // A floor of 16 on the variance, a spread of 4 grey levels, keeps flat paper from being
        // divided by almost nothing and its noise blown up. It also lifts small negative values
        // left by rounding, before the square root.
        cv::max(spread, 16.0, spread);
        cv::sqrt(spread, spread);
        cv::subtract(value, mean, value);
        cv::divide(value, spread, value);
        // A pixel at its neighbourhood's mean becomes 128 and one spread above it 40 + 128 = 168;
        // beyond about 3.2 spreads either way the 8 bits saturate.
        value.convertTo(out, CV_8U, 40.0, 128.0);
    }
};

// Points followed from one image's pyramid to another's by optical flow,
// from the guesses when given, kept where the backward flow returns within
// `roundTrip` pixels.
void Flow(const std::vector<cv::Mat>& from, const std::vector<cv::Mat>& to, std::vector<cv::Point2f>& model,
          std::vector<cv::Point2f>& points, std::vector<cv::Point2f> guesses, cv::Size window, int levels,
          float roundTrip)
{
    // The backward search starts from the original places, so a good track only has to confirm
    // them.
    std::vector<cv::Point2f> back = points;
    std::vector<unsigned char> status, backStatus;
    std::vector<float> error;
    const int flags = guesses.empty() ? 0 : cv::OPTFLOW_USE_INITIAL_FLOW;
    if (guesses.empty())
        guesses = points;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
    // The forward pass writes its results into `guesses`. That is why it is taken by value: Align
    // hands in the same vector as `points`, whose original places are still needed for the
    // comparison below.
    cv::calcOpticalFlowPyrLK(from, to, points, guesses, status, error, window, levels, stop, flags);
    cv::calcOpticalFlowPyrLK(to, from, guesses, back, backStatus, error, window, levels, stop, cv::OPTFLOW_USE_INITIAL_FLOW);
    std::vector<cv::Point2f> keptModel, kept;
    // Both passes must succeed and the return must land close: with a roundTrip of 0.5, a point
    // that comes back 0.6 px away is dropped. One index filters the model and the found points, so
    // the pairs stay matched.
    for (size_t i = 0; i < points.size(); ++i)
        if (status[i] && backStatus[i] && cv::norm(back[i] - points[i]) <= roundTrip)
            keptModel.push_back(model[i]), kept.push_back(guesses[i]);
    model.swap(keptModel);
    points.swap(kept);
}
}  // namespace

// The state carried from frame to frame. `model` and `points` are pairs by index and `homography`
// maps page pixels to frame pixels; these and the pose describe the current frame only after a
// Step that returned true.
struct PlainTrackedPage::Tracker
{
    cv::VideoCapture video;
    cv::Mat frame, gray, normalised;
    std::vector<cv::Mat> pyramid, previousPyramid;  // the frames' for following
    Normaliser normaliser;
    cv::Mat page;
    std::vector<cv::Mat> pagePyramid;  // the page normalised, halved per level
    std::vector<cv::Point2f> pageKeypoints, pageCorners;
    cv::Mat pageDescriptors;
    cv::Ptr<cv::ORB> orb = cv::ORB::create(1000);
    // ORB's descriptors are bit strings, so the index hashes them instead of building trees over
    // floating-point values. Such a lookup may return fewer neighbours than asked for, which
    // Detect checks.
    cv::Ptr<cv::DescriptorMatcher> matcher =
        cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(8, 13, 1));
    float width = 0, height = 0;  // metres
    bool following = false;
    int sinceDetection = 0;
    std::vector<cv::Point2f> model, points;  // followed points: page pixels and frame pixels
    cv::Matx33d homography;
    cv::Vec3d rvec, tvec;

    bool Load(const std::string& path, const std::string& dataSet)
    {
        std::vector<tracking::TargetRecord> targets;
        std::string error;
        if (!video.open(path) || !tracking::ReadDataSetFiles(dataSet, &targets, &error) || targets.empty())
            return false;
        const tracking::TargetImage& image = targets[0].image;
        // The inner Mat only wraps the record's pixels, which go away with `targets` when Load
        // returns; the clone gives the page its own copy.
        page = cv::Mat(image.height, image.width, CV_8UC1, const_cast<uint8_t*>(image.pixels.data())).clone();
        width = targets[0].description.width;
        height = targets[0].description.height;
        std::vector<cv::KeyPoint> keypoints;
        // The keypoints and the descriptor rows share one order, so a match's trainIdx also
        // indexes pageKeypoints.
        cv::ORB::create(1500)->detectAndCompute(page, cv::noArray(), keypoints, pageDescriptors);
        for (const cv::KeyPoint& k : keypoints)
            pageKeypoints.push_back(k.pt);
        matcher->add(std::vector<cv::Mat>{pageDescriptors});
        matcher->train();
        // Three halvings give four levels, 0 to 3, the range to which Align clamps its choice.
        // Each level is normalised after the halving, so the 15 x 15 neighbourhood is measured in
        // that level's own pixels.
        cv::buildPyramid(page, pagePyramid, 3);
        for (cv::Mat& level : pagePyramid)
            normaliser.Apply(level.clone(), level);
        cv::goodFeaturesToTrack(page, pageCorners, kMaxPoints, 0.01, 6);
        return true;
    }

    bool Detect()
    {
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        orb->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
        // A blank or badly blurred frame can yield no descriptors, which counts as the page not
        // being found.
        if (descriptors.rows < 2)
            return false;
        std::vector<std::vector<cv::DMatch>> matches;
        matcher->knnMatch(descriptors, matches, 2);
        model.clear();
        points.clear();
        // The best match has to be clearly nearer than the second: distances 30 and 40 pass (30 <
        // 32), 35 and 40 do not. This drops print that looks alike in several places. A match
        // without a second neighbour cannot be judged and is dropped too.
        for (const std::vector<cv::DMatch>& m : matches)
            if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance)
                model.push_back(pageKeypoints[size_t(m[0].trainIdx)]), points.push_back(keypoints[size_t(m[0].queryIdx)].pt);
        sinceDetection = 0;
        return FitHomography(model, points, 4.0, &homography);
    }

    // The page's corners aligned to the frame where the homography puts
    // them: the page drawn and the frame searched only around them.
    bool Align()
    {
        std::vector<cv::Point2f> quad = Project({{0, 0}, {float(page.cols), 0}, {float(page.cols), float(page.rows)},
                                                 {0, float(page.rows)}}, homography);
        // Frame pixels per page pixel, as the root of the area ratio: a page of 800 x 1000 px
        // covering 72,000 px of the frame gives sqrt(0.09) = 0.3.
        const double scale = std::sqrt(std::abs(cv::contourArea(quad)) / double(page.total()));
        // Picks the halved page nearest to the size seen, so the warp has little shrinking left to
        // do. A scale of 0.5 gives 1 + 0.3, so level 1; 0.3 gives 1.74 + 0.3 = 2.04, so level 2.
        // The 1e-6 keeps a collapsed quad from dividing by zero, and the clamp then holds the
        // level at 3.
        const int level = std::clamp(int(std::floor(std::log2(1.0 / std::max(scale, 1e-6)) + 0.3)), 0, 3);
        const double s = double(1 << level);
        std::vector<cv::Point2f> predicted = Project(pageCorners, homography);
        std::vector<cv::Point2f> inView, cornersInView;
        // Corners near the frame's edge are left out: an 11 x 11 window reaches 5 px to each side,
        // and the 8 px margin leaves room for it. In a frame 640 px wide, x from 8 up to but not
        // including 632 counts.
        for (size_t i = 0; i < predicted.size(); ++i)
            if (cv::Rect(8, 8, gray.cols - 16, gray.rows - 16).contains(predicted[i]))
                inView.push_back(predicted[i]), cornersInView.push_back(pageCorners[i]);
        if (inView.size() < size_t(kMinInliers))
            return false;
        const cv::Rect box = cv::boundingRect(inView);
        // The crop reaches 64 px beyond the corners, with its origin rounded down to a multiple of
        // 4: a box.x of 130 gives 66 / 4 * 4 = 64. Near the border, the max and the intersection
        // cut it to the frame.
        const int left = std::max(0, (box.x - 64) / 4 * 4), top = std::max(0, (box.y - 64) / 4 * 4);
        const cv::Rect region = cv::Rect(left, top, box.br().x + 64 - left, box.br().y + 64 - top) &
                                cv::Rect(0, 0, gray.cols, gray.rows);
        cv::Mat drawn;
        // Read the product from right to left: s takes a level's pixels to full page pixels (at
        // level 2, pixel (10, 5) is page pixel (40, 20)), the homography takes those to the frame,
        // and the shift takes them into the crop. The drawn page then lies over the frame's crop,
        // and only the homography's error is left for the flow to find.
        cv::warpPerspective(pagePyramid[size_t(level)], drawn,
                            cv::Mat(cv::Matx33d(1, 0, -left, 0, 1, -top, 0, 0, 1) * homography *
                                    cv::Matx33d(s, 0, 0, 0, s, 0, 0, 0, 1)),
                            region.size());
        normaliser.Apply(gray(region), normalised);
        std::vector<cv::Mat> drawnPyramid, framePyramid;
        // Window and depth match the Flow call below. A prepared pyramid is padded for its window,
        // so a larger one there would not fit.
        cv::buildOpticalFlowPyramid(drawn, drawnPyramid, {11, 11}, 2, true);
        cv::buildOpticalFlowPyramid(normalised, framePyramid, {11, 11}, 2, true);
        for (cv::Point2f& p : inView)
            p -= cv::Point2f(float(left), float(top));
        // Both images share the crop's coordinates, so a corner's predicted place is its start and
        // its guess at once. Since the search starts from the page itself and not from an earlier
        // frame, small errors do not add up over time.
        Flow(drawnPyramid, framePyramid, cornersInView, inView, inView, {11, 11}, 2, 0.5f);
        // Back to full-frame pixels before the fit, because the homography and the pose are
        // expressed in those.
        for (cv::Point2f& p : inView)
            p += cv::Point2f(float(left), float(top));
        if (!FitHomography(cornersInView, inView, 2.0, &homography))
            return false;
        model = cornersInView;
        points = inView;
        return true;
    }

    bool Step()
    {
        // Keeps the last frame's pyramid for the flow and leaves the older one's buffers to be
        // refilled. It has to come before the rebuild below, which would otherwise overwrite the
        // last frame.
        std::swap(previousPyramid, pyramid);
        // At the end of the video the page counts as lost, so a later frame would go through
        // detection.
        if (!video.read(frame))
            return following = false;
        cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
        cv::buildOpticalFlowPyramid(gray, pyramid, {21, 21}, 3, true);
        // A detection sets the count to 0, so the next 14 frames are followed and the 15th is
        // detected again. While the page is lost the count stands still, since && stops at the
        // first false.
        if (following && ++sinceDetection < kRedetectFrames && !previousPyramid.empty())
        {
            // goodFeaturesToTrack returns corners strongest first and the filters keep that order,
            // so cutting the tail leaves the strongest 100. Both vectors are cut alike to stay
            // paired.
            if (model.size() > size_t(kMaxFollowed))
            {
                model.resize(kMaxFollowed);
                points.resize(kMaxFollowed);
            }
            // Without guesses, each point's search starts from its place in the last frame; the
            // wider window and the extra level allow for the hand's movement between frames.
            Flow(previousPyramid, pyramid, model, points, {}, {21, 21}, 3, 1.0f);
            following = FitHomography(model, points, 2.5, &homography);
        }
        else
            following = Detect();
        // Detection and following both end here, where the pairs are replaced by the page's own
        // corners. A failure makes the next frame detect afresh.
        following = following && Align();
        if (!following)
            return false;
        std::vector<cv::Point3f> onPage;
        // Page pixels become metres about the page's centre, with y turned upward: pixel (0, 0)
        // becomes (-width / 2, height / 2).
        for (const cv::Point2f& p : model)
            onPage.emplace_back(p.x / page.cols * width - width / 2, height / 2 - p.y / page.rows * height, 0.0f);
        // A focal length of 640 px and a centre at (320, 240), for frames of 640 x 480. PageToClip
        // uses the same numbers; changing them in one place alone would shift the content off the
        // page.
        const cv::Matx33d k(640, 0, 320, 0, 640, 240, 0, 0, 1);
        // IPPE is a solver for points in one plane, which the zero z above guarantees.
        cv::solvePnP(onPage, points, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE);
        return true;
    }
};

// The engine's bindings the loop changes, put back when it ends.
struct EngineBindings
{
    GLint framebuffer = 0, readFramebuffer = 0, renderbuffer = 0, arrayBuffer = 0, vertexArray = 0, program = 0, texture = 0, unit = 0;
    GLint viewport[4] = {};
    GLint unpack = 4, pack = 4;

    void Save()
    {
        GL(glGetIntegerv)(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        GL(glGetIntegerv)(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        GL(glGetIntegerv)(GL_RENDERBUFFER_BINDING, &renderbuffer);
        GL(glGetIntegerv)(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        GL(glGetIntegerv)(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        GL(glGetIntegerv)(GL_CURRENT_PROGRAM, &program);
        // GL answers the texture query for the active unit, so unit and texture belong together,
        // and Restore selects the unit before it binds the texture.
        GL(glGetIntegerv)(GL_ACTIVE_TEXTURE, &unit);
        GL(glGetIntegerv)(GL_TEXTURE_BINDING_2D, &texture);
        GL(glGetIntegerv)(GL_VIEWPORT, viewport);
        GL(glGetIntegerv)(GL_UNPACK_ALIGNMENT, &unpack);
        GL(glGetIntegerv)(GL_PACK_ALIGNMENT, &pack);
    }

    void Restore() const
    {
        GL(glBindFramebuffer)(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
        GL(glBindFramebuffer)(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        GL(glBindRenderbuffer)(GL_RENDERBUFFER, GLuint(renderbuffer));
        GL(glBindVertexArray)(GLuint(vertexArray));
        GL(glBindBuffer)(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        GL(glUseProgram)(GLuint(program));
        GL(glActiveTexture)(GLenum(unit));
        GL(glBindTexture)(GL_TEXTURE_2D, GLuint(texture));
        GL(glViewport)(viewport[0], viewport[1], viewport[2], viewport[3]);
        GL(glPixelStorei)(GL_UNPACK_ALIGNMENT, unpack);
        GL(glPixelStorei)(GL_PACK_ALIGNMENT, pack);
    }
};

// The GL objects here belong to the loop, from Create to Release. One vertex array serves all the
// buffers, so each draw has to set its attribute pointers again.
struct PlainTrackedPage::Drawing
{
    EngineBindings engine;
    int width = 0, height = 0;
    GLuint framebuffer = 0, colour = 0, depth = 0, vertexArray = 0;
    GLuint cameraTexture = 0, glyphTexture = 0;
    GLuint background = 0, lit = 0, quads = 0;  // programs
    GLuint backgroundBuffer = 0, boxBuffer = 0, sphereBuffer = 0, textBuffer = 0, uiBuffer = 0;
    GLsizei boxVertices = 0, sphereVertices = 0, textVertices = 0;
    std::vector<uint8_t> picture;

    static GLuint Program(const char* vertex, const char* fragment)
    {
        GLuint program = GL(glCreateProgram)();
        for (auto [type, text] : {std::pair{GLenum(GL_VERTEX_SHADER), vertex}, {GLenum(GL_FRAGMENT_SHADER), fragment}})
        {
            GLuint shader = GL(glCreateShader)(type);
            GL(glShaderSource)(shader, 1, &text, nullptr);
            GL(glCompileShader)(shader);
            GL(glAttachShader)(program, shader);
            // This only marks the shader; GL frees it with the program it is attached to.
            GL(glDeleteShader)(shader);
        }
        // Locations take effect at the link, so they are bound before it. The draw calls rely on 0
        // and 1 in all three programs.
        GL(glBindAttribLocation)(program, 0, "position");
        GL(glBindAttribLocation)(program, 1, "extra");
        GL(glLinkProgram)(program);
        GLint linked = 0;
        GL(glGetProgramiv)(program, GL_LINK_STATUS, &linked);
        return linked ? program : 0;
    }

    static GLuint Buffer(const std::vector<float>& data)
    {
        GLuint buffer = 0;
        GL(glGenBuffers)(1, &buffer);
        GL(glBindBuffer)(GL_ARRAY_BUFFER, buffer);
        GL(glBufferData)(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        return buffer;
    }

    static GLuint Texture(int w, int h, GLenum format, const void* pixels)
    {
        GLuint texture = 0;
        GL(glGenTextures)(1, &texture);
        GL(glBindTexture)(GL_TEXTURE_2D, texture);
        // Null pixels only reserve the storage, as for the camera's picture and the colour target.
        GL(glTexImage2D)(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
        // The default minifying filter needs mipmaps, and a texture without them would count as
        // incomplete.
        GL(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GL(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GL(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return texture;
    }

    // A quad of two triangles, x y z u v a vertex, from its top left corner
    // and its width and height (in x and -y), showing one atlas cell.
    static void AddQuad(std::vector<float>& data, float left, float top, float z, float w, float h, int cell)
    {
        // 'A' is cell 33: column 1, row 2, so u0 = 1 / 16 = 0.0625 and v0 = 2 / 6 = 0.333. v grows
        // downward because the atlas is uploaded from its top row.
        const float u0 = float(cell % kAtlasColumns) / kAtlasColumns, v0 = float(cell / kAtlasColumns) / kAtlasRows;
        const float u1 = u0 + 1.0f / kAtlasColumns, v1 = v0 + 1.0f / kAtlasRows;
        const float corners[6][5] = {{left, top, z, u0, v0},         {left + w, top, z, u1, v0},
                                     {left + w, top - h, z, u1, v1}, {left, top, z, u0, v0},
                                     {left + w, top - h, z, u1, v1}, {left, top - h, z, u0, v1}};
        for (const auto& c : corners)
            data.insert(data.end(), c, c + 5);
    }

    static void AddText(std::vector<float>& data, const char* text, float left, float top, float z, float w, float h)
    {
        // A space moves on by w but adds no quad. DrawScreen counts glyphs by the same test, so
        // the two have to change together.
        for (const char* c = text; *c; ++c, left += w)
            if (*c > ' ' && *c < 127)
                AddQuad(data, left, top, z, w, h, *c - ' ');
    }

    // The screen's boxes and labels in normalised device coordinates.
    std::vector<float> ScreenQuads() const
    {
        std::vector<float> data;
        // Pixels to device coordinates, y turned over: on a 320 x 480 screen a left of 6 becomes 6
        // * 2 / 320 - 1 = -0.9625, and a top of 7 becomes 1 - 7 * 2 / 480 = 0.971.
        const float sx = 2.0f / width, sy = 2.0f / height;
        for (const Label& l : kLabels)
        {
            AddQuad(data, l.left * sx - 1, 1 - l.top * sy, 0, (l.right - l.left) * sx, (l.bottom - l.top) * sy, kSolidCell);
            // Centres the glyphs in the box: a top of 7 and a bottom of 42 give (49 - 16) / 2 =
            // 16.5.
            const float top = (l.top + l.bottom - kGlyphPixels[1]) / 2;
            AddText(data, l.text, (l.left + 8) * sx - 1, 1 - top * sy, 0, kGlyphPixels[0] * sx, kGlyphPixels[1] * sy);
        }
        return data;
    }

    // The glyphs white on clear, their coverage as alpha.
    static std::vector<uint8_t> GlyphAtlas()
    {
        cv::Mat coverage(kAtlasRows * kAtlasCell, kAtlasColumns * kAtlasCell, CV_8UC1, cv::Scalar(0));
        for (int c = ' ' + 1; c < 127; ++c)
        {
            const int cell = c - ' ';
            // putText takes the left end of the baseline. 'A' in cell 33 starts at x = 32 + 4 = 36
            // with its baseline at y = 3 * 32 - 7 = 89, which leaves 7 px of the cell for
            // descenders.
            const cv::Point origin((cell % kAtlasColumns) * kAtlasCell + 4, (cell / kAtlasColumns + 1) * kAtlasCell - 7);
            cv::putText(coverage, std::string(1, char(c)), origin, cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(255), 2, cv::LINE_AA);
        }
        coverage(cv::Rect((kSolidCell % kAtlasColumns) * kAtlasCell, (kSolidCell / kAtlasColumns) * kAtlasCell, kAtlasCell,
                          kAtlasCell)) = 255;
        // The colour stays white even where the coverage is 0, so the tint alone colours the text
        // and filtering brings no dark fringe to a glyph's edge.
        std::vector<uint8_t> rgba(coverage.total() * 4, 255);
        for (size_t i = 0; i < coverage.total(); ++i)
            rgba[i * 4 + 3] = coverage.data[i];
        return rgba;
    }

    // A box and a sphere of unit size: positions and normals.
    static std::vector<float> Box()
    {
        std::vector<float> data;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.5f, 0.5f})
            {
                // u and v are the two other axes. Both sides list their corners in the same order,
                // so one of each pair winds the opposite way; this works because Frame turns
                // culling off.
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                const float corners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
                for (const auto& c : corners)
                {
                    float p[3], n[3] = {0, 0, 0};
                    p[axis] = side, p[u] = c[0], p[v] = c[1], n[axis] = side * 2;
                    data.insert(data.end(), p, p + 3);
                    data.insert(data.end(), n, n + 3);
                }
            }
        return data;
    }

    static std::vector<float> Sphere(int rings, int segments)
    {
        std::vector<float> data;
        auto at = [&](int r, int s) {
            const float theta = float(CV_PI) * r / rings, phi = 2 * float(CV_PI) * s / segments;
            const float p[3] = {0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta), 0.5f * std::sin(theta) * std::sin(phi)};
            data.insert(data.end(), p, p + 3);
            // On a sphere of radius 0.5 about the origin, twice the position is the unit normal.
            for (float c : p)
                data.push_back(c * 2);
        };
        // Two triangles a patch, so 12 rings of 24 segments give 12 * 24 * 6 = 1,728 vertices. At
        // the poles one of the two triangles has no area.
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s)
                at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r, s + 1);
        return data;
    }

    bool Create(int w, int h)
    {
        // Comes before the first bind below; otherwise the loop's own objects would be saved as
        // the engine's.
        engine.Save();
        GL(glGenVertexArrays)(1, &vertexArray);
        GL(glBindVertexArray)(vertexArray);
        width = w;
        height = h;
        picture.resize(size_t(w) * h * 4);
        background = Program("#version 300 es\nin vec4 position; in vec2 extra; out vec2 uv;\n"
                             "void main() { gl_Position = vec4(position.xy, 0.999, 1.0); uv = extra; }\n",
                             "#version 300 es\nprecision mediump float; uniform sampler2D frame; in vec2 uv; out vec4 colour;\n"
                             "void main() { colour = vec4(texture(frame, uv).rgb, 1.0); }\n");
        // The normals are not transformed, so the light is fixed to the page and turns with it. A
        // face turned away from it keeps 0.35 of its tint.
        lit = Program("#version 300 es\nuniform mat4 mvp; uniform vec4 tint; in vec4 position; in vec3 extra; out vec3 shade;\n"
                      "void main() { gl_Position = mvp * position;\n"
                      " shade = tint.rgb * (0.35 + 0.65 * max(0.0, dot(normalize(extra), vec3(0.3, 0.8, 0.5)))); }\n",
                      "#version 300 es\nprecision mediump float; in vec3 shade; out vec4 colour;\n"
                      "void main() { colour = vec4(shade, 1.0); }\n");
        quads = Program("#version 300 es\nuniform mat4 mvp; in vec4 position; in vec2 extra; out vec2 uv;\n"
                        "void main() { gl_Position = mvp * position; uv = extra; }\n",
                        "#version 300 es\nprecision mediump float; uniform sampler2D glyphs; uniform vec4 tint; in vec2 uv;\n"
                        "out vec4 colour; void main() { colour = tint * texture(glyphs, uv); }\n");
        // The frame's part the portrait screen shows: its middle, full height.
        const float shown = std::min(1.0f, float(w) / h / (640.0f / 480.0f));
        // At 320 x 480 `shown` is 0.667 / 1.333 = 0.5, so u runs from 0.25 to 0.75. v is 1 at the
        // bottom because a frame's first row is its top.
        backgroundBuffer = Buffer({-1, -1, 0.5f - shown / 2, 1, 1, -1, 0.5f + shown / 2, 1, 1, 1, 0.5f + shown / 2, 0,
                                   -1, -1, 0.5f - shown / 2, 1, 1, 1, 0.5f + shown / 2, 0, -1, 1, 0.5f - shown / 2, 0});
        const std::vector<float> box = Box(), sphere = Sphere(12, 24);
        boxBuffer = Buffer(box);
        sphereBuffer = Buffer(sphere);
        boxVertices = GLsizei(box.size() / 6);
        sphereVertices = GLsizei(sphere.size() / 6);
        uiBuffer = Buffer(ScreenQuads());
        std::vector<float> title;
        // AddText takes the top edge while kTitleAt holds the baseline, so the glyph's height is
        // added: -0.055 + 0.015 = -0.04 m. A z of 0.001 lifts the title off the page's plane.
        AddText(title, kTitle, kTitleAt[0], kTitleAt[1] + kTitleGlyph[1], 0.001f, kTitleGlyph[0], kTitleGlyph[1]);
        textBuffer = Buffer(title);
        textVertices = GLsizei(title.size() / 5);
        // Frame uploads into this storage in place, so the video's frames may not be larger than
        // 640 x 480.
        cameraTexture = Texture(640, 480, GL_RGB, nullptr);
        glyphTexture = Texture(kAtlasColumns * kAtlasCell, kAtlasRows * kAtlasCell, GL_RGBA, GlyphAtlas().data());
        colour = Texture(w, h, GL_RGBA, nullptr);
        GL(glGenRenderbuffers)(1, &depth);
        GL(glBindRenderbuffer)(GL_RENDERBUFFER, depth);
        GL(glRenderbufferStorage)(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        GL(glGenFramebuffers)(1, &framebuffer);
        GL(glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
        GL(glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        GL(glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        return background && lit && quads && GL(glCheckFramebufferStatus)(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
               GL(glGetError)() == GL_NO_ERROR;
    }

    void Draw(GLuint buffer, GLsizei count, int attributeSize, GLsizei stride)
    {
        GL(glBindBuffer)(GL_ARRAY_BUFFER, buffer);
        GL(glEnableVertexAttribArray)(0);
        GL(glEnableVertexAttribArray)(1);
        // `stride` counts floats and also tells the layout: 4 means x y u v, with the second
        // attribute at byte 8; 6 means a position and a normal, with the normal at byte 12. GL
        // fills a missing z with 0 and w with 1.
        GL(glVertexAttribPointer)(0, stride == 4 ? 2 : 3, GL_FLOAT, GL_FALSE, stride * 4, nullptr);
        GL(glVertexAttribPointer)(1, attributeSize, GL_FLOAT, GL_FALSE, stride * 4,
                                  reinterpret_cast<void*>(uintptr_t((stride == 4 ? 2 : 3) * 4)));
        GL(glDrawArrays)(GL_TRIANGLES, 0, count);
    }

    // The camera's projection onto the screen's part of the frame, times the page's pose.
    cv::Matx44f PageToClip(const cv::Vec3d& rvec, const cv::Vec3d& tvec) const
    {
        // The width of the camera frame that the screen shows: at 320 x 480 it is 320 px, starting
        // at x0 = 160. The projection's first row is then 4, 0, 0, 0, and the frame's centre lands
        // on the screen's.
        const float shownWidth = 480.0f * width / height;
        const float x0 = (640 - shownWidth) / 2;
        // The camera looks along +z with y down. The negative second row turns y up, the last row
        // makes w equal z, and the third takes z = kNear to -w and z = kFar to +w.
        const cv::Matx44f projection(2 * 640 / shownWidth, 0, 2 * (320 - x0) / shownWidth - 1, 0,
                                     0, -2 * 640 / 480.0f, 1 - 2 * 240 / 480.0f, 0,
                                     0, 0, (kFar + kNear) / (kFar - kNear), -2 * kFar * kNear / (kFar - kNear),
                                     0, 0, 1, 0);
        cv::Matx33d r;
        cv::Rodrigues(rvec, r);
        const cv::Matx44f pose(float(r(0, 0)), float(r(0, 1)), float(r(0, 2)), float(tvec[0]),
                               float(r(1, 0)), float(r(1, 1)), float(r(1, 2)), float(tvec[1]),
                               float(r(2, 0)), float(r(2, 1)), float(r(2, 2)), float(tvec[2]), 0, 0, 0, 1);
        return projection * pose;
    }

    void DrawContent(const cv::Matx44f& pageToClip)
    {
        GL(glUseProgram)(lit);
        const GLint mvp = GL(glGetUniformLocation)(lit, "mvp"), tint = GL(glGetUniformLocation)(lit, "tint");
        // Page space: x right, y to the page's top, z out of the face; metres.
        struct Part { float x, y, z, sx, sy, sz; GLuint buffer; GLsizei count; float r, g, b; };
        const Part parts[] = {
            {0.035f, 0.01f, 0.01f, 0.07f, 0.09f, 0.02f, boxBuffer, boxVertices, 0.16f, 0.17f, 0.2f},
            {0.035f, -0.002f, 0.02f, 0.055f, 0.055f, 0.012f, sphereBuffer, sphereVertices, 0.82f, 0.84f, 0.88f},
            {0.035f, 0.038f, 0.02f, 0.022f, 0.022f, 0.01f, sphereBuffer, sphereVertices, 0.82f, 0.84f, 0.88f},
            {0.035f, 0.01f, 0.0005f, 0.095f, 0.115f, 0.001f, sphereBuffer, sphereVertices, 0.25f, 0.55f, 0.95f},
        };
        for (const Part& p : parts)
        {
            // Scales the unit shape, then moves it. The first part is 0.02 m thick about z = 0.01,
            // so it stands on the page from 0 to 0.02; the last is a sphere flattened to 0.001 m.
            const cv::Matx44f place(p.sx, 0, 0, p.x, 0, p.sy, 0, p.y, 0, 0, p.sz, p.z, 0, 0, 0, 1);
            // cv::Matx stores its values by rows and GL reads them by columns, hence the
            // transpose.
            const cv::Matx44f m = (pageToClip * place).t();
            GL(glUniformMatrix4fv)(mvp, 1, GL_FALSE, m.val);
            const float colour[4] = {p.r, p.g, p.b, 1};
            GL(glUniform4fv)(tint, 1, colour);
            Draw(p.buffer, p.count, 3, 6);
        }
    }

    // Textured quads (x y z u v) through mvp, tinted; `first` and `count` in vertices.
    void DrawQuads(GLuint buffer, GLint first, GLsizei count, const cv::Matx44f& mvp, const float tint[4])
    {
        GL(glUseProgram)(quads);
        GL(glBindTexture)(GL_TEXTURE_2D, glyphTexture);
        const cv::Matx44f columns = mvp.t();
        GL(glUniformMatrix4fv)(GL(glGetUniformLocation)(quads, "mvp"), 1, GL_FALSE, columns.val);
        GL(glUniform4fv)(GL(glGetUniformLocation)(quads, "tint"), 1, tint);
        GL(glBindBuffer)(GL_ARRAY_BUFFER, buffer);
        GL(glEnableVertexAttribArray)(0);
        GL(glEnableVertexAttribArray)(1);
        GL(glVertexAttribPointer)(0, 3, GL_FLOAT, GL_FALSE, 5 * 4, nullptr);
        GL(glVertexAttribPointer)(1, 2, GL_FLOAT, GL_FALSE, 5 * 4, reinterpret_cast<void*>(uintptr_t(3 * 4)));
        GL(glDrawArrays)(GL_TRIANGLES, first, count);
    }

    // Each label's box in its colour, then its text in white.
    void DrawScreen()
    {
        const float white[4] = {1, 1, 1, 1};
        GLint first = 0;
        // Walks the buffer in the order in which ScreenQuads filled it: 6 vertices for the box,
        // then 6 for each visible glyph. The first label shows 5 glyphs, so it takes 6 + 30 = 36
        // vertices and the next begins at vertex 36.
        for (const Label& l : kLabels)
        {
            const float box[4] = {l.r, l.g, l.b, l.a};
            DrawQuads(uiBuffer, first, 6, cv::Matx44f::eye(), box);
            GLsizei glyphs = 0;
            for (const char* c = l.text; *c; ++c)
                glyphs += *c > ' ' && *c < 127;
            DrawQuads(uiBuffer, first + 6, glyphs * 6, cv::Matx44f::eye(), white);
            first += 6 + glyphs * 6;
        }
    }

    void Frame(const cv::Mat& bgr, bool found, const cv::Matx44f& pageToClip)
    {
        GL(glBindVertexArray)(vertexArray);
        // GL_FRAMEBUFFER binds both the draw and the read target, so the glReadPixels at the end
        // reads this picture.
        GL(glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
        GL(glViewport)(0, 0, width, height);
        // The engine's last state is no concern of this loop: each test it uses is set here.
        GL(glDisable)(GL_BLEND);
        GL(glDisable)(GL_CULL_FACE);
        GL(glEnable)(GL_DEPTH_TEST);
        GL(glDepthFunc)(GL_LEQUAL);
        // glClear respects the depth mask, so depth writes have to be on before the clear.
        GL(glDepthMask)(GL_TRUE);
        GL(glClearColor)(0, 0, 0, 1);
        GL(glClear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The sampler uniforms are not set and start at 0, so both the camera's and the glyphs'
        // textures have to be bound on unit 0.
        GL(glActiveTexture)(GL_TEXTURE0);
        GL(glBindTexture)(GL_TEXTURE_2D, cameraTexture);
        GL(glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
        // When the video has no more frames, the texture keeps the last picture.
        if (!bgr.empty())
            GL(glTexSubImage2D)(GL_TEXTURE_2D, 0, 0, 0, bgr.cols, bgr.rows, GL_RGB, GL_UNSIGNED_BYTE, bgr.data);
        GL(glUseProgram)(background);
        // The picture lies at depth 0.999, just in front of the cleared 1.0, and is written to the
        // depth buffer. With kNear and kFar as set, that depth is about 16.7 m away, so nearer
        // content draws over it.
        Draw(backgroundBuffer, 6, 2, 4);
        // Alpha has factors of its own so that the target stays opaque: a box of alpha 0.6 over 1
        // gives 0.6 + 1 * 0.4 = 1.
        GL(glBlendFuncSeparate)(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (found)
        {
            DrawContent(pageToClip);
            const float titleColour[4] = {0.16f, 0.3f, 0.55f, 1};
            // The title is blended, so it follows the solid parts that its glyphs' soft edges mix
            // with.
            GL(glEnable)(GL_BLEND);
            DrawQuads(textBuffer, 0, textVertices, pageToClip, titleColour);
        }
        // The controls come last and without the depth test, so content close to the camera cannot
        // cover them.
        GL(glDisable)(GL_DEPTH_TEST);
        GL(glEnable)(GL_BLEND);
        DrawScreen();
        GL(glPixelStorei)(GL_PACK_ALIGNMENT, 1);
        // Copying the pixels into memory makes GL finish the drawing first, so the caller's time
        // for a frame includes the render.
        GL(glReadPixels)(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        if (GLenum e = GL(glGetError)(); e) std::fprintf(stderr, "plain GL error %x\n", e);
    }

    void Release()
    {
        const GLuint programs[] = {background, lit, quads};
        for (GLuint program : programs)
            GL(glDeleteProgram)(program);
        const GLuint buffers[] = {backgroundBuffer, boxBuffer, sphereBuffer, textBuffer, uiBuffer};
        GL(glDeleteBuffers)(5, buffers);
        const GLuint textures[] = {cameraTexture, glyphTexture, colour};
        GL(glDeleteTextures)(3, textures);
        GL(glDeleteRenderbuffers)(1, &depth);
        GL(glDeleteFramebuffers)(1, &framebuffer);
        GL(glDeleteVertexArrays)(1, &vertexArray);
        // Follows the deletions, because deleting a bound object sets its binding to 0 and would
        // undo an earlier restore.
        engine.Restore();
    }
};

PlainTrackedPage::PlainTrackedPage(const std::string& video, const std::string& dataSet, int width, int height)
    : m_Tracker(std::make_unique<Tracker>()), m_Drawing(std::make_unique<Drawing>())
{
    // The tests run in order, so no GL object is made when the video or the data set cannot be
    // read. A null tracker marks the failure for Ready; the drawing stays, since the destructor
    // uses it.
    if (!m_Tracker->Load(video, dataSet) || width <= 0 || height <= 0 || !m_Drawing->Create(width, height))
        m_Tracker.reset();
}

PlainTrackedPage::~PlainTrackedPage()
{
    m_Drawing->Release();
    // The engine's GL layer and device cache what they last set; both are now stale.
    Gl().ResetState();
    GetGfxDevice().InvalidateState();
}

bool PlainTrackedPage::Ready() const
{
    return m_Tracker != nullptr;
}

bool PlainTrackedPage::Frame()
{
    // Call this only when Ready() is true: after a failed start the tracker is null.
    const bool found = m_Tracker->Step();
    // Without a page the pose may be an old one, so a zero matrix is passed, which Drawing::Frame
    // does not use when `found` is false.
    m_Drawing->Frame(m_Tracker->frame, found, found ? m_Drawing->PageToClip(m_Tracker->rvec, m_Tracker->tvec) : cv::Matx44f());
    return found;
}
}  // namespace app_bench
