/*
 * Each Record shifts the placements by one; a null restarts the count, so Predict then needs two
 * new ones.
 */
#include "Kits/Tracking/Vision/MotionPrior.h"

#include <algorithm>

namespace tracking
{
bool MotionPrior::Predict(cv::Matx33d* homography) const
{
    if (m_Placed < 2)
        return false;
    const cv::Matx33d step = m_Last * m_BeforeLast.inv();
    const cv::Matx33d next = step * m_Last;
    // A singular m_BeforeLast inverts to zeros, making next(2, 2) 0; the negated form also rejects
    // NaN.
    if (!(std::abs(next(2, 2)) > 1e-12))
        return false;
    *homography = next * (1.0 / next(2, 2));
    return true;
}

void MotionPrior::Record(const cv::Matx33d* placement, bool sure)
{
    if (!placement)
    {
        Reset();
        return;
    }
    m_BeforeLast = m_Last;
    m_BeforeLastSure = m_LastSure;
    m_Last = *placement;
    m_LastSure = sure;
    m_Placed = std::min(m_Placed + 1, 2);
}
}  // namespace tracking
