#pragma once
// Synthetic camera sequences for the tracking tests and benchmark: a
// procedurally drawn page placed at known poses in front of our camera and
// drawn onto a cluttered background, with optional noise, blur, lighting
// change and occlusion. The true corners of every frame are known, so the
// tracker's output can be scored.

#include <opencv2/core.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Kits/Tracking/Camera/FrameSource.h"
#include "Kits/Tracking/DataSets/DataSetFiles.h"
#include "Kits/Tracking/TrackingTypes.h"
#include "Kits/Tracking/Vision/TargetModel.h"

namespace tracking::testing
{
constexpr float kPageWidth = 0.20f;   // metres
constexpr float kPageHeight = 0.15f;  // metres

// A feature-rich grey page of 400 x 300 pixels; the seed picks the drawing.
cv::Mat MakePage(int seed);
// A page whose strong texture sits in its top-left third; the rest carries
// only faint shapes (a few grey levels of contrast) and the border.
cv::Mat MakeConcentratedPage(int seed);
// A photograph with shallow depth of field: a textured page of 560 x 420
// pixels blurred all over with a wide Gaussian (sigma in pixels, 8 to 15 is
// typical) except a small sharp subject near its left edge and one thin sharp
// stem reaching from it part way across the page.
cv::Mat MakeSoftPage(int seed, double sigma);
// A printed photograph of 560 x 420 pixels: a landscape of sky, clouds,
// ridges and fields whose texture falls off with scale as a photograph's
// does (noise summed over octaves, each half as strong as the one below),
// in the middle greys of a print, softened all over by a Gaussian of sigma
// pixels (0 for a sharp print, 2 to 4 for a soft one); the seed picks it.
cv::Mat MakePhotograph(int seed, double sigma);
// A printed leaflet of 400 x 300 pixels: a headline, a picture (soft
// shapes over fine texture) and two columns of small print, on white paper;
// the seed picks the words, the picture and the layout's proportions.
cv::Mat MakeLeaflet(int seed);
// The page's grey levels squeezed into [low, high]: a washed-out print.
cv::Mat LowContrast(const cv::Mat& page, int low, int high);
// A cluttered colour background (BGR) of the given size.
cv::Mat MakeBackground(int seed, cv::Size size);

TargetRecord MakeTargetRecord(const std::string& name, const cv::Mat& page);

struct Effects
{
    double noiseSigma = 0;     // grey levels, Gaussian noise added to the frame
    int blurKernel = 0;        // odd size of a Gaussian blur, 0 for none
    double gain = 1.0;         // lighting: frame * gain + offset
    double offset = 0;
    double occludedShare = 0;  // share of the page's width hidden by a bar over its right side
    double motionBlur = 0;     // pixels, length of a straight smear as from a moving camera; 0 for none
    double motionAngle = 0;    // degrees, direction of the smear
    // A bright lamp over the first page: each pixel moved this share of the
    // way to white at the lamp's brightest, the page's centre, falling off
    // over some 250 pixels around it; 0 for none, 0.8 leaves print a fifth of its contrast.
    double lamp = 0;
    bool hand = false;         // a hand over the lower right quarter of each page, fingers toward its centre
};

// A page's placement: tilt about x and y, turn about the view axis (degrees)
// and position of its centre (metres, camera space).
struct Placement
{
    double tiltX = 0, tiltY = 0, roll = 0;
    double x = 0, y = 0, z = 0.45;
};

Pose PoseOf(const Placement& placement);
std::array<cv::Point2f, 4> TrueCorners(const Placement& placement, const CameraIntrinsics& intrinsics);

// Draws each page at its placement over the background, then applies effects.
cv::Mat RenderFrame(const cv::Mat& background, const std::vector<std::pair<cv::Mat, Placement>>& pages,
                    const CameraIntrinsics& intrinsics, const Effects& effects, int seed);

// Moderate hand-held motion: frame i of a sequence.
Placement ModerateMotion(int i, double scaleSwing = 0.1);
// A page held by hand 33 cm from the camera in frame i (at 30 frames a
// second): drifting a little, tilting up to 15 degrees, always in view.
Placement HeldByHand(int i);

Image ToImage(const cv::Mat& bgr);

// Plays frames from memory.
class MemoryFrameSource : public FrameSource
{
public:
    explicit MemoryFrameSource(std::vector<Image> frames, double fps = 30) : m_Frames(std::move(frames)), m_Fps(fps) {}
    bool ReadFrame(Image* frame) override
    {
        if (m_Next >= m_Frames.size())
            return false;
        *frame = m_Frames[m_Next++];
        return true;
    }
    double GetFramesPerSecond() const override { return m_Fps; }

private:
    std::vector<Image> m_Frames;
    double m_Fps;
    size_t m_Next = 0;
};

// Largest distance between the reported and the true corners, in pixels.
double CornerError(const std::array<Point2, 4>& reported, const std::array<cv::Point2f, 4>& truth);
// The same for the corners where a homography (model coordinates -> frame pixels) puts the model's.
double CornerError(const cv::Matx33d& homography, const TargetModel& model, const std::array<cv::Point2f, 4>& truth);

// A fresh empty folder under the system's temporary folder.
std::string MakeTempFolder(const std::string& tag);
}  // namespace tracking::testing
