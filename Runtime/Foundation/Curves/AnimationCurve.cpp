/*
 * Evaluates keyed curves by turning the segment around a time into one cubic per component and
 * keeping it for later calls. An evaluation tries its cache first, then finds the two surrounding
 * keys and refills the cache; ping-pong times are computed without storing anything. Wrapped
 * evaluation works on m_Cache and clamped evaluation on m_ClampCache. The search relies on keys
 * sorted by time, and each edit resets both caches, since a stale cubic would otherwise keep
 * answering.
 */
#include "Runtime/Foundation/Curves/AnimationCurve.h"

#include <algorithm>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// Cubic coefficients of one scalar segment; a +infinity slope makes it a step.
void ScalarSegmentCoefficients(float v0, float v1, float m1, float m2, float dx, bool step, float out[4])
{
    // Arithmetic on an infinite slope would give infinities or NaN, so a step is stored as the
    // constant v0.
    if (step || m1 == kInfinity || m2 == kInfinity)
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = v0;
        return;
    }
    float dy = v1 - v0;
    float dx2 = dx * dx;
    // With v0 = 0, v1 = 1, flat slopes and dx = 2 this gives a = -0.25 and b = 0.75; at the right
    // key -0.25 * 8 + 0.75 * 4 = 1.
    out[0] = (dx * m1 + dx * m2 - 2.0f * dy) / (dx2 * dx);
    out[1] = (3.0f * dy - 2.0f * dx * m1 - dx * m2) / dx2;
    out[2] = m1;
    out[3] = v0;
}

// Per-component views of the key value types.
int ComponentCount(const float&) { return 1; }
int ComponentCount(const Vector3f&) { return 3; }
int ComponentCount(const Quaternionf&) { return 4; }
float& Component(float& v, int) { return v; }
float& Component(Vector3f& v, int i) { return v[i]; }
float& Component(Quaternionf& v, int i) { return v[i]; }
float Component(const float& v, int) { return v; }
float Component(const Vector3f& v, int i) { return v[i]; }
float Component(const Quaternionf& v, int i) { return v[i]; }

// A quaternion segment steps as a whole when any slope component is infinite.
bool WholeSegmentSteps(const float&, const float&) { return false; }
bool WholeSegmentSteps(const Vector3f&, const Vector3f&) { return false; }
bool WholeSegmentSteps(const Quaternionf& m1, const Quaternionf& m2)
{
    for (int i = 0; i < 4; ++i)
        if (m1[i] == kInfinity || m2[i] == kInfinity)
            return true;
    return false;
}

// The all-zero value (a default quaternion is the identity, not zero).
template <class T>
T ZeroValue()
{
    T zero;
    for (int i = 0; i < ComponentCount(zero); ++i)
        Component(zero, i) = 0.0f;
    return zero;
}

// Each component divided by `divisor` (a product with the reciprocal would
// round differently from the quotient).
template <class T>
void DivideComponents(T& value, float divisor)
{
    for (int i = 0; i < ComponentCount(value); ++i)
        Component(value, i) /= divisor;
}

// x mod length into [0, length); 0 when length is 0 (all keys at one time).
float PositiveModulo(float x, float length)
{
    if (!(length > 0.0f))
        return 0.0f;
    // Floor, unlike truncation, keeps negative x in range: for x = -1 and length 4, floor(-0.25)
    // is -1 and the result is 3.
    return x - length * std::floor(x / length);
}
}

template <class T>
void AnimationCurveTpl<T>::GetRange(float& first, float& last) const
{
    if (m_Curve.empty())
    {
        first = kInfinity;
        last = -kInfinity;
        return;
    }
    first = m_Curve[0].time;
    last = m_Curve.back().time;
}

template <class T>
int AnimationCurveTpl<T>::AddKey(const KeyframeType& key)
{
    InvalidateCache();
    // The first key not earlier than the new one is both the insertion point that keeps the order
    // and the place where an equal time would sit.
    auto at = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                               [](const KeyframeType& k, float time) { return k.time < time; });
    if (at != m_Curve.end() && at->time == key.time)
        return -1;
    int index = int(at - m_Curve.begin());
    m_Curve.insert(m_Curve.begin() + index, key);
    return index;
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    first = std::clamp(first, 0, GetKeyCount());
    // The lower bound is the clamped first, so a reversed range erases nothing: (5, 2) on four
    // keys becomes (4, 4).
    last = std::clamp(last, first, GetKeyCount());
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

template <class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    // Dividing the slopes keeps the shape: with factor 2, a key at 3 with slope 4 moves to 6 with
    // slope 2. Infinite slopes stay infinite under a positive finite factor.
    for (KeyframeType& key : m_Curve)
    {
        key.time *= factor;
        DivideComponents(key.inSlope, factor);
        DivideComponents(key.outSlope, factor);
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::Assign(const KeyframeType* begin, const KeyframeType* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

template <class T>
float AnimationCurveTpl<T>::RepeatTime(float t) const
{
    // Needs at least one key. The last key's time maps to the first: with keys from 1 to 3, t = 3
    // gives 1 and t = 4.5 gives 2.5.
    float first = m_Curve[0].time;
    return first + PositiveModulo(t - first, GetLength());
}

template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    float first = m_Curve[0].time;
    float last = m_Curve.back().time;
    int mode;
    if (t < first)
        mode = m_PreInfinity;
    else if (t > last)
        mode = m_PostInfinity;
    else
        return t;

    if (mode == kCurveWrapClamp)
        return t < first ? first : last;
    if (mode == kCurveWrapPingPong)
    {
        // Folds the phase of a doubled length around its middle. With keys from 0 to 2, t = 3
        // gives y = 1 and time 1; t = -0.5 gives y = 1.5 and time 0.5.
        float length = GetLength();
        float y = PositiveModulo(t - first, 2.0f * length) - length;
        return first + (length - std::fabs(y));
    }
    return RepeatTime(t);
}

template <class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const AnimationCurveCache<T>& cache, float t, int& left, int& right) const
{
    int count = GetKeyCount();
    int h = std::clamp(cache.index, 0, count - 1);
    if (t > m_Curve[h].time)
    {
        for (int i = 0; i < 3; ++i)
            if (h + i + 1 < count && t < m_Curve[h + i + 1].time)
            {
                left = h + i;
                right = std::min(count - 1, h + i + 1);
                return;
            }
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            if (h - i >= 0 && t >= m_Curve[h - i].time)
            {
                left = h - i;
                right = std::min(count - 1, h - i + 1);
                return;
            }
    }
    // Handles jumps beyond the three neighbouring segments, and t at the last key when the hint
    // lies before it; u is then count and both indices become count - 1.
    auto upper = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                  [](float time, const KeyframeType& k) { return time < k.time; });
    int u = int(upper - m_Curve.begin());
    left = std::max(u - 1, 0);
    right = std::min(u, count - 1);
}

template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(AnimationCurveCache<T>& cache, int left, int right, float offset) const
{
    const KeyframeType& l = m_Curve[left];
    const KeyframeType& r = m_Curve[right];
    cache.index = left;
    cache.time = l.time + offset;
    cache.timeEnd = r.time + offset;
    // When left == right the floor avoids a division by zero. The window is then empty, so
    // Contains does not match it, yet evaluating at its start still gives the key's value.
    float dx = std::max(r.time - l.time, 0.0001f);
    bool step = WholeSegmentSteps(l.outSlope, r.inSlope);
    for (int i = 0; i < ComponentCount(l.value); ++i)
    {
        float coefficients[4];
        ScalarSegmentCoefficients(Component(l.value, i), Component(r.value, i), Component(l.outSlope, i),
                                  Component(r.inSlope, i), dx, step, coefficients);
        for (int k = 0; k < 4; ++k)
            Component(cache.coefficients[k], i) = coefficients[k];
    }
}

namespace
{
template <class T>
void SetConstantCache(AnimationCurveCache<T>& cache, int index, float start, float end, const T& value)
{
    cache.index = index;
    cache.time = start;
    cache.timeEnd = end;
    cache.coefficients[0] = cache.coefficients[1] = cache.coefficients[2] = ZeroValue<T>();
    cache.coefficients[3] = value;
}
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
    int count = GetKeyCount();
    if (count == 1)
        return m_Curve[0].value;
    // An empty curve falls through to the zero value below, because edits leave the cache's time
    // at +infinity and Contains then fails.
    if (m_ClampCache.Contains(t))
        return m_ClampCache.EvaluateCubic(t);
    if (count == 0)
        return ZeroValue<T>();

    float first = m_Curve[0].time;
    float last = m_Curve.back().time;
    // The window before the first key starts at the finite t - 1000: a start of -infinity would
    // make delta infinite, and 0 * infinity is NaN. A still earlier t rebuilds the window.
    if (t > last)
        SetConstantCache(m_ClampCache, count - 1, last, kInfinity, m_Curve.back().value);
    else if (t < first)
        SetConstantCache(m_ClampCache, 0, t - 1000.0f, first, m_Curve[0].value);
    else
    {
        int left, right;
        FindIndexForSampling(m_ClampCache, t, left, right);
        CalculateCacheData(m_ClampCache, left, right, 0.0f);
    }
    return m_ClampCache.EvaluateCubic(t);
}

// Reads m_Cache for the search hint only and does not write it. Needs at least one key, which
// Evaluate ensures before calling.
template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const requires std::is_same_v<T, float>
{
    if (GetKeyCount() == 1)
        return m_Curve[0].value;
    float w = WrapTime(t);
    int left, right;
    FindIndexForSampling(m_Cache, w, left, right);
    const KeyframeType& l = m_Curve[left];
    const KeyframeType& r = m_Curve[right];
    if (l.outSlope == kInfinity || r.inSlope == kInfinity)
        return l.value;

    float dx = r.time - l.time;
    float s = 0.0f, p = 0.0f, q = 0.0f;
    // For equal key times s, p and q stay zero and the sum below reduces to l.value.
    if (dx != 0.0f)
    {
        s = (w - l.time) / dx;
        p = dx * l.outSlope;
        q = dx * r.inSlope;
    }
    float s2 = s * s, s3 = s2 * s;
    return l.value * (2.0f * s3 - 3.0f * s2 + 1.0f) + p * (s3 - 2.0f * s2 + s) + q * (s3 - s2) +
           r.value * (3.0f * s2 - 2.0f * s3);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateRepeated(float t) const requires std::is_same_v<T, float>
{
    // Repeat: the cache covers the current repetition of the segment.
    float first = m_Curve[0].time;
    float last = m_Curve.back().time;
    // Rounding in RepeatTime can land just outside the keys, hence the clamp before the search.
    float w = std::clamp(RepeatTime(t), first, last);
    int left, right;
    FindIndexForSampling(m_Cache, w, left, right);
    // Shifts the segment into the caller's time: with keys at 0 and 2, t = 5 gives w = 1 and
    // offset 4, so the cache covers 4 to 6.
    CalculateCacheData(m_Cache, left, right, t - w);
    return m_Cache.EvaluateCubic(t);
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float t) const requires std::is_same_v<T, float>
{
    int count = GetKeyCount();
    if (count == 1)
        return m_Curve[0].value;
    if (m_Cache.Contains(t))
        return m_Cache.EvaluateCubic(t);
    if (count == 0)
        return 0.0f;

    float first = m_Curve[0].time;
    float last = m_Curve.back().time;
    // The last key's time counts as outside here, unlike in WrapTime, so at t == last repeat gives
    // the first key's value while clamp and ping-pong give the last key's.
    if (t >= last || t < first)
    {
        bool after = t >= last;
        int mode = after ? m_PostInfinity : m_PreInfinity;
        if (mode == kCurveWrapClamp)
        {
            if (after)
                SetConstantCache(m_Cache, count - 1, last, kInfinity, m_Curve.back().value);
            else
                SetConstantCache(m_Cache, 0, t - 1000.0f, first, m_Curve[0].value);
            return m_Cache.EvaluateCubic(t);
        }
        if (mode == kCurveWrapRepeat)
            return EvaluateRepeated(t);
        // Ping-pong is not cached: its mirrored passes run a segment backwards, which a cubic
        // shifted by an offset cannot express.
        return EvaluateWithoutCache(t);
    }

    int left, right;
    FindIndexForSampling(m_Cache, t, left, right);
    CalculateCacheData(m_Cache, left, right, 0.0f);
    return m_Cache.EvaluateCubic(t);
}

// The header declares these instantiations extern, so the member bodies come from here. Another
// value type needs a line here and its own ComponentCount, Component and WholeSegmentSteps
// overloads.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
