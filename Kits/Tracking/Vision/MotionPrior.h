#pragma once
// How a followed page has just moved in the frame, as a guess at where it
// is now: the page's placements in the last two frames, continued at the
// same motion (the homography from the one before last to the last, applied
// once more). A frame smeared by a moving camera lets the page's appearance
// fix it only roughly; the guess, made from frames placed before, is a second
// estimate that does not share its error. A guess continued from two sure
// placements (good fits) is the better of the two by far; one continued from
// rough placements carries their errors.
// One per target tracker; main thread only.

#include <opencv2/core.hpp>

namespace tracking
{
class MotionPrior
{
public:
    // False until the page was placed in each of the last two frames.
    bool Predict(cv::Matx33d* homography) const;
    // True when the guess Predict makes rests on two sure placements.
    bool IsSure() const { return m_Placed == 2 && m_LastSure && m_BeforeLastSure; }
    // This frame's placement (model coordinates -> frame pixels), or null
    // when the page was not placed in it; sure when it fitted well.
    void Record(const cv::Matx33d* placement, bool sure);
    void Reset() { m_Placed = 0; }

private:
    int m_Placed = 0;  // consecutive frames placed, counted up to 2
    cv::Matx33d m_Last, m_BeforeLast;
    bool m_LastSure = false, m_BeforeLastSure = false;
};
}  // namespace tracking
