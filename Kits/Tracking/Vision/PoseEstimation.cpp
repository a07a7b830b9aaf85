/*
 * Recovers a rigid pose from a homography by solving for the page's four corners, refines it on
 * matched points when given enough, then projects it back to check it against the homography.
 * Model, 3D and projected corners are paired by index, so all three must keep the same order.
 * Translation comes out in the unit of width and height.
 */
#include "Kits/Tracking/Vision/PoseEstimation.h"

#include <opencv2/calib3d.hpp>

namespace tracking
{
namespace
{
constexpr size_t kMinRefinePoints = 6;  // fewer leave a rigid fit loose

cv::Matx33d CameraMatrix(const CameraIntrinsics& k)
{
    return cv::Matx33d(k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);
}

// Model coordinates (pixels of the model image, y down) in target space.
std::vector<cv::Point3f> OnPage(const std::vector<cv::Point2f>& modelPoints, const TargetModel& model, float width,
                                float height)
{
    std::vector<cv::Point3f> out;
    // Each axis has its own scale; the origin then moves to the centre and y flips. On a 640 x 480
    // model of a 4 x 3 page, pixel (0, 0) becomes (-2, 1.5, 0), the first of PageCorners3D.
    const float sx = width / float(model.image.cols), sy = height / float(model.image.rows);
    for (const cv::Point2f& p : modelPoints)
        out.emplace_back(p.x * sx - width * 0.5f, height * 0.5f - p.y * sy, 0.0f);
    return out;
}
}  // namespace

CameraIntrinsics CameraIntrinsics::ForFrameSize(int width, int height)
{
    CameraIntrinsics k;
    k.width = width;
    k.height = height;
    // A focal length equal to the frame width assumes a horizontal view of about 53 degrees, 2 *
    // atan(0.5), and square pixels.
    k.fx = k.fy = float(width);
    k.cx = width * 0.5f;
    k.cy = height * 0.5f;
    return k;
}

std::vector<cv::Point3f> PageCorners3D(float width, float height)
{
    float x = width * 0.5f, y = height * 0.5f;
    return {{-x, y, 0}, {x, y, 0}, {x, -y, 0}, {-x, -y, 0}};
}

bool EstimatePose(const cv::Matx33d& homography, const TargetModel& model, float width, float height,
                  const CameraIntrinsics& intrinsics, Pose* pose, const std::vector<cv::Point2f>& modelPoints,
                  const std::vector<cv::Point2f>& framePoints)
{
    std::vector<cv::Point2f> imageCorners;
    cv::perspectiveTransform(ModelCorners(model), imageCorners, cv::Mat(homography));
    cv::Vec3d rvec, tvec;
    cv::solvePnP(PageCorners3D(width, height), imageCorners, CameraMatrix(intrinsics), cv::noArray(), rvec, tvec,
                 false, cv::SOLVEPNP_IPPE);
    // Refinement starts from the rvec and tvec just solved and updates them in place; lists of
    // unequal length are ignored.
    if (modelPoints.size() >= kMinRefinePoints && modelPoints.size() == framePoints.size())
        cv::solvePnPRefineLM(OnPage(modelPoints, model, width, height), framePoints, CameraMatrix(intrinsics),
                             cv::noArray(), rvec, tvec);
    cv::Matx33d rotation;
    cv::Rodrigues(rvec, rotation);
    // Row by row, as ProjectPageCorners reads it; pose is overwritten even when a check below
    // fails.
    for (int i = 0; i < 9; ++i)
        pose->rotation[i] = float(rotation.val[i]);
    for (int i = 0; i < 3; ++i)
        pose->translation[i] = float(tvec[i]);

    // Depth is tested before projecting, since ProjectPageCorners clamps it and would hide a
    // corner behind the camera.
    for (const cv::Point3f& corner : PageCorners3D(width, height))
    {
        if ((rotation * cv::Vec3d(corner.x, corner.y, corner.z) + tvec)[2] <= 0)
            return false;
    }
    std::array<Point2, 4> projected = ProjectPageCorners(*pose, width, height, intrinsics);
    // In frame pixels: a page seen as 300 x 400 has a diagonal of 500, so each corner may be off
    // by 50.
    double diagonal = cv::norm(imageCorners[2] - imageCorners[0]);
    for (size_t i = 0; i < 4; ++i)
    {
        if (cv::norm(cv::Point2f(projected[i].x, projected[i].y) - imageCorners[i]) > 0.1 * diagonal)
            return false;
    }
    return true;
}

std::array<Point2, 4> ProjectPageCorners(const Pose& pose, float width, float height,
                                         const CameraIntrinsics& intrinsics)
{
    std::array<Point2, 4> out;
    std::vector<cv::Point3f> corners = PageCorners3D(width, height);
    for (size_t i = 0; i < 4; ++i)
    {
        const cv::Point3f& p = corners[i];
        const auto& r = pose.rotation;
        double x = r[0] * p.x + r[1] * p.y + r[2] * p.z + pose.translation[0];
        double y = r[3] * p.x + r[4] * p.y + r[5] * p.z + pose.translation[1];
        double z = r[6] * p.x + r[7] * p.y + r[8] * p.z + pose.translation[2];
        if (z <= 1e-9)
            z = 1e-9;  // behind the camera cannot happen for a found page; keep the division finite
        out[i].x = float(intrinsics.fx * x / z + intrinsics.cx);
        out[i].y = float(intrinsics.fy * y / z + intrinsics.cy);
    }
    return out;
}
}  // namespace tracking
