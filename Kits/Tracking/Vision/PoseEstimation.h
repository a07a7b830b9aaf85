#pragma once
// Turns a page found in a frame (a homography from model coordinates to
// frame pixels) into the page's pose in camera space, and projects a pose
// back to the page's corners in the image. Pure functions; any thread.

#include <opencv2/core.hpp>

#include <array>

#include "Kits/Tracking/TrackingTypes.h"
#include "Kits/Tracking/Vision/TargetModel.h"

namespace tracking
{
// width, height: the page's physical size. The pose explains the
// homography's corners; with points (model coordinates and frame pixels,
// those the homography was fitted to) it is then refined to fit them, as a
// rigid page: a page seen only in part is placed by the points in view and
// the camera's geometry, not by the far corners a homography extrapolates.
// False when no rigid page in front of the camera explains the homography:
// the pose would put the page behind the camera, or its corners land more
// than a tenth of the page's diagonal from where the homography puts them.
bool EstimatePose(const cv::Matx33d& homography, const TargetModel& model, float width, float height,
                  const CameraIntrinsics& intrinsics, Pose* pose, const std::vector<cv::Point2f>& modelPoints = {},
                  const std::vector<cv::Point2f>& framePoints = {});

// The page's corners top-left, top-right, bottom-right, bottom-left as seen
// through the camera.
std::array<Point2, 4> ProjectPageCorners(const Pose& pose, float width, float height,
                                         const CameraIntrinsics& intrinsics);

// The corners in target space (origin at the centre, y to the top).
std::vector<cv::Point3f> PageCorners3D(float width, float height);
}  // namespace tracking
