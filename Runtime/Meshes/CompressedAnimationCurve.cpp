/*
 * Packs a quaternion curve into bit vectors and rebuilds it. Compress turns key times into
 * differences of whole hundredths, packs the values as quaternions, and lays all slopes in one
 * float list, in-slopes first and out-slopes after them only if some key needs them. Decompress
 * has no flag for that second block: it tells from the slope count, 4 or 8 per key, and checks all
 * counts before it touches the caller's curve.
 */
#include "Runtime/Meshes/CompressedAnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kSlopeBits = 6;

// Key times are stored as whole hundredths of a second cut toward zero, so
// 0.019 s is stored as 1. The cut is taken after widening the time by the
// rounding of its single-precision form (one step of the time and of the
// offset): a time written as a whole hundredth keeps it, 0.53 s being held
// as 0.52999997 and still stored as 53.
UInt32 KeyHundredths(float time, float offset)
{
    // The gap to the next larger float. For 0.53 it is about 0.00000006, which lifts 0.52999997
    // just past 0.53, so the floor gives 53 and not 52. The offset must not be above the time, as
    // the result is unsigned.
    const auto step = [](float value) {
        const float magnitude = std::fabs(value);
        return double(std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude);
    };
    return UInt32(std::floor((double(time) - double(offset) + step(time) + step(offset)) * 100.0));
}

// Exact comparison, component by component: q and -q count as different, and so does a slope
// holding NaN.
bool SameQuaternion(const Quaternionf& a, const Quaternionf& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

void AppendQuaternion(std::vector<float>& out, const Quaternionf& q) { out.insert(out.end(), {q.x, q.y, q.z, q.w}); }
}

void CompressedAnimationCurve::Compress(const QuaternionCurve& curve, const std::string& path)
{
    const int count = curve.GetKeyCount();
    // Starting at 0 keeps the delay of a curve whose first key is later than 0. A negative first
    // key becomes the origin instead: keys at -0.5 and 1.0 are stored as 0 and 150. The origin
    // itself is not stored.
    float first = 0.0f;
    for (int k = 0; k < count; ++k)
        first = std::min(first, curve.GetKey(k).time);
    std::vector<UInt32> differences;
    std::vector<Quaternionf> values;
    std::vector<float> inSlopes, outSlopes;
    UInt32 previous = 0;
    bool slopesDiffer = false;
    for (int k = 0; k < count; ++k)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(k);
        const UInt32 hundredths = KeyHundredths(key.time, first);
        // Keys at 0, 0.5 and 1.2 s give 0, 50 and 120, stored as 0, 50 and 70. Differences are
        // smaller numbers and so need fewer bits.
        differences.push_back(hundredths - previous);
        previous = hundredths;
        values.push_back(key.value);
        AppendQuaternion(inSlopes, key.inSlope);
        AppendQuaternion(outSlopes, key.outSlope);
        slopesDiffer = slopesDiffer || !SameQuaternion(key.inSlope, key.outSlope);
    }
    m_Times.PackInts(differences.data(), differences.size());
    m_Values.PackQuaternions(values.data(), values.size());
    // One differing key adds the out-slopes of all keys, because the reader knows only the total
    // count.
    if (slopesDiffer)
        inSlopes.insert(inSlopes.end(), outSlopes.begin(), outSlopes.end());
    m_Slopes.PackFloats(inSlopes.data(), 1, 4, int(inSlopes.size()), kSlopeBits, false);
    if (count == 0)
    {
        // Nothing was scanned: the range and start keep the scan's initial values.
        m_Slopes.m_BitSize = kSlopeBits;
        m_Slopes.m_Range = -std::numeric_limits<float>::infinity();
        m_Slopes.m_Start = std::numeric_limits<float>::infinity();
    }
    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = path;
}

bool CompressedAnimationCurve::Decompress(QuaternionCurve& curve, std::string& path) const
{
    const UInt32 count = m_Times.m_NumItems;
    // The products are taken in 64 bits: with 32, a count of 0x40000000 times 4 would wrap to 0
    // and match an empty slope list.
    if (!m_Times.IsConsistent() || !m_Values.IsConsistentQuaternions() || !m_Slopes.IsConsistent() ||
        m_Values.m_NumItems != count || (m_Slopes.m_NumItems != 4 * UInt64(count) && m_Slopes.m_NumItems != 8 * UInt64(count)))
        return false;
    std::vector<UInt32> differences(count);
    std::vector<Quaternionf> values(count);
    std::vector<float> slopes(m_Slopes.m_NumItems);
    m_Times.UnpackInts(differences.data());
    m_Values.UnpackQuaternions(values.data());
    m_Slopes.UnpackFloats(slopes.data(), 1, 4);
    const bool ownOutSlopes = m_Slopes.m_NumItems == 8 * UInt64(count);
    std::vector<KeyframeTpl<Quaternionf>> keys(count);
    UInt32 hundredths = 0;
    for (UInt32 k = 0; k < count; ++k)
    {
        hundredths += differences[k];
        const float* in = &slopes[4 * size_t(k)];
        // The out-slopes start after all in-slopes: with 3 keys, key 1 reads its in-slope at 4 and
        // its out-slope at 16. Without a second block both come from the same place.
        const float* out = ownOutSlopes ? &slopes[4 * (size_t(count) + k)] : in;
        // Scaled in double and cut to float once, so 53 comes back as the float nearest to 0.53.
        keys[k] = KeyframeTpl<Quaternionf>(float(double(hundredths) * 0.01), values[k], Quaternionf(in[0], in[1], in[2], in[3]),
                                           Quaternionf(out[0], out[1], out[2], out[3]));
    }
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinity(CurveWrapMode(m_PreInfinity));
    curve.SetPostInfinity(CurveWrapMode(m_PostInfinity));
    path = m_Path;
    return true;
}
