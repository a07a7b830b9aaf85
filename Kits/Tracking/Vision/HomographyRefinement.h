#pragma once
// Sharpens a page's homography against the page's own appearance: the model
// is drawn into the frame where the homography puts it (from the pyramid
// level closest to the page's size in the frame), its strong corners are
// aligned to the frame with optical flow, both images contrast-normalised,
// and the homography is refitted to the aligned corners. Anchoring on the model
// each frame keeps errors from adding up while a page is followed.
// Reads the frame only around the corners it aligns. The thread of the frame.

#include <opencv2/core.hpp>

#include "Kits/Tracking/TrackingTypes.h"
#include "Kits/Tracking/Vision/FrameContext.h"
#include "Kits/Tracking/Vision/TargetModel.h"

namespace tracking
{
// Returns false and leaves the homography as it was when too few corners
// align. On success also gives the aligned corners (model coordinates and
// frame pixels), which are good points to follow into the next frame, and
// how well they fit the refined homography (fit->good is left to the caller).
bool RefineHomography(const TargetModel& model, FrameContext& frame, cv::Matx33d* homography,
                      std::vector<cv::Point2f>* modelPoints, std::vector<cv::Point2f>* framePoints,
                      FitQuality* fit);
}  // namespace tracking
