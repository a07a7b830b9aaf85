/*
 * Checks the counts and indices of a compiled clip and returns the first problem as text, or an
 * empty string. The curve total is established first, because the muscle index table and the start
 * and stop values are checked against it.
 */
#include "Runtime/Animation/Runtime/ClipMuscle.h"

#include <cmath>

namespace torvane
{
namespace
{
constexpr UInt64 kMaxClipCurves = 0xFFFF; // curve numbers are 16-bit, 0xFFFF meaning none
constexpr UInt32 kFrameHeaderWords = 2;
constexpr UInt32 kKeyWords = 5;

std::string ValidateStreamed(const StreamedClip& streamed)
{
    const UInt32* words = streamed.data.data();
    const UInt32 count = streamed.data.size();
    UInt32 position = 0;
    while (position < count)
    {
        // position never exceeds count here, so the unsigned subtraction cannot wrap.
        if (count - position < kFrameHeaderWords)
            return "a streamed frame runs past the data";
        const UInt32 keys = words[position + 1];
        position += kFrameHeaderWords;
        // Divides the remaining words instead of multiplying the key count, which could overflow
        // 32 bits. With 12 words left, at most 2 keys fit.
        if (keys > (count - position) / kKeyWords)
            return "a streamed frame runs past the data";
        for (UInt32 k = 0; k < keys; ++k, position += kKeyWords)
            if (words[position] >= streamed.curveCount)
                return "a streamed key names curve " + std::to_string(words[position]) + " of " +
                       std::to_string(streamed.curveCount);
    }
    return {};
}

std::string ValidateDense(const DenseClip& dense)
{
    if (dense.m_CurveCount == 0)
        return {};
    if (dense.m_FrameCount < 1)
        return "the dense curves have no frames";
    if (!std::isfinite(dense.m_SampleRate) || dense.m_SampleRate <= 0.0f)
        return "the dense sample rate is not a positive number";
    // The frame count is known to be positive by now, and the 64-bit product cannot wrap. The size
    // must match exactly: 3 frames of 4 curves need 12 samples, no more and no fewer.
    if (UInt64(dense.m_SampleArray.size()) != UInt64(dense.m_FrameCount) * dense.m_CurveCount)
        return "the dense samples do not fill their frames";
    return {};
}
} // namespace

std::string ValidateClipMuscleConstant(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return "it holds no compiled curves";
    const UInt64 curves = clip->GetCurveCount();
    if (curves >= kMaxClipCurves)
        return "it holds " + std::to_string(curves) + " curves";
    std::string problem = ValidateStreamed(clip->m_StreamedClip);
    if (problem.empty())
        problem = ValidateDense(clip->m_DenseClip);
    if (!problem.empty())
        return problem;
    for (SInt32 entry : constant.m_IndexArray.m_Data)
        if (entry < -1 || SInt64(entry) >= SInt64(curves))
            return "a muscle value names curve " + std::to_string(entry) + " of " + std::to_string(curves);
    // Surplus entries are accepted; what counts is that each curve number has one.
    if (constant.m_ValueArrayDelta.size() < curves)
        return "it has fewer start and stop values than curves";
    return {};
}
} // namespace torvane
