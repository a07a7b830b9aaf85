#pragma once
// How a followed page has just moved in the frame, as a guess at where it
// is now: the page's placements in the last two frames, continued at the
// same motion (the homography from the one before last to the last, applied
// once more). A frame smeared by a moving camera lets the page's appearance
// fix it only roughly; the guess, made from frames placed before, is a second
// estimate that does not share its error.
// One per target tracker; main thread only.

#include <opencv2/core.hpp>

namespace tracking
{
class MotionPrior
{
public:
    // False until the page was placed in each of the last two frames.
    bool Predict(cv::Matx33d* homography) const;
    // This frame's placement (model coordinates -> frame pixels), or null
    // when the page was not placed in it.
    void Record(const cv::Matx33d* placement);
    void Reset() { m_Placed = 0; }

private:
    int m_Placed = 0;  // consecutive frames placed, counted up to 2
    cv::Matx33d m_Last, m_BeforeLast;
};
}  // namespace tracking
