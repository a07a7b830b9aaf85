#pragma once
// AnimationCurve: the engine's piecewise-cubic function of time. Keys sorted
// by time, each with a value and incoming/outgoing slopes, evaluated by cubic
// Hermite interpolation, with wrap modes before the first and after the last
// key. A slope of +infinity on either side of a segment makes it a step that
// holds the left key's value. Vector3Curve and QuaternionCurve share the
// design with per-component keys.
//
// Every curve caches the cubic of the segment it last evaluated (one cache for
// wrapped evaluation, one for clamped), so repeated evaluation inside a
// segment costs one cubic. Evaluation writes the cache: one thread at a time
// per curve. Every change of keys invalidates both caches.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

template <class T>
struct KeyframeTpl
{
    float time = 0.0f;
    T value{};
    T inSlope{};
    T outSlope{};

    KeyframeTpl() = default;
    // Both slopes zero.
    KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue), inSlope(), outSlope() {}
    KeyframeTpl(float inTime, const T& inValue, const T& inIn, const T& inOut)
        : time(inTime), value(inValue), inSlope(inIn), outSlope(inOut)
    {
    }

    // "Keyframe" for every value type: stored clips name their float,
    // vector and rotation keys alike.
    static const char* GetTypeString() { return "Keyframe"; }
    // Serialized form: "time", "value", "inSlope", "outSlope"; vector and
    // rotation values carry the vector node mark 0x200000.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        constexpr uint32_t kValueMetaFlag = std::is_same_v<T, float> ? 0u : 0x200000u;
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value", kValueMetaFlag);
        transfer.Transfer(inSlope, "inSlope", kValueMetaFlag);
        transfer.Transfer(outSlope, "outSlope", kValueMetaFlag);
    }
};

typedef KeyframeTpl<float> Keyframe;
static_assert(sizeof(Keyframe) == 16, "Keyframe is stored as 16 bytes");
static_assert(sizeof(KeyframeTpl<Vector3f>) == 40, "Vector3 keys are 40 bytes");
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 52, "quaternion keys are 52 bytes");

// One segment of a curve as a polynomial: value(t) = d + D(c + D(b + D a)),
// D = t - time, valid for time <= t < timeEnd.
template <class T>
struct AnimationCurveCache
{
    int index = 0; // the left key; a search hint
    float time = std::numeric_limits<float>::infinity();
    float timeEnd = std::numeric_limits<float>::infinity();
    T coefficients[4] = {}; // a, b, c, d

    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
    }
    bool Contains(float t) const { return t >= time && t < timeEnd; }
    T EvaluateCubic(float t) const
    {
        float delta = t - time;
        return coefficients[3] + (coefficients[2] + (coefficients[1] + coefficients[0] * delta) * delta) * delta;
    }
};

enum CurveWrapMode
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1,
    kCurveWrapClamp = 2,
};

template <class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> KeyframeType;
    typedef dynamic_array<KeyframeType> Keyframes;

    explicit AnimationCurveTpl(MemLabelIdentifier label = kMemAnimation) : m_Curve(label) {}

    // Wrapped evaluation (pre- and post-infinity modes); scalar curves only.
    T Evaluate(float t) const requires std::is_same_v<T, float>;
    // Clamped before the first and after the last key whatever the modes.
    T EvaluateClamp(float t) const;

    // (first key time, last key time), or (+inf, -inf) without keys.
    void GetRange(float& first, float& last) const;

    // Index of the new key, or -1 when a key at that time exists (nothing added).
    int AddKey(const KeyframeType& key);
    // Keys [first, last) are removed.
    void RemoveKeys(int first, int last);
    // Times are multiplied, slopes divided by the factor.
    void ScaleTime(float factor);
    // Replaces all keys (as a read does); keys should be sorted by time.
    void Assign(const KeyframeType* begin, const KeyframeType* end);

    void InvalidateCache()
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }

    int GetKeyCount() const { return int(m_Curve.size()); }
    const KeyframeType& GetKey(int index) const { return m_Curve[index]; }
    const Keyframes& GetKeys() const { return m_Curve; }

    CurveWrapMode GetPreInfinity() const { return CurveWrapMode(m_PreInfinity); }
    CurveWrapMode GetPostInfinity() const { return CurveWrapMode(m_PostInfinity); }
    void SetPreInfinity(CurveWrapMode mode) { m_PreInfinity = mode; InvalidateCache(); }
    void SetPostInfinity(CurveWrapMode mode) { m_PostInfinity = mode; InvalidateCache(); }

    // Time mapped into the keys' range by the wrap modes.
    float WrapTime(float t) const;
    // Hermite evaluation at the wrapped time, leaving the caches alone.
    T EvaluateWithoutCache(float t) const requires std::is_same_v<T, float>;
    // The segment (left, right) holding t, first key time <= t <= last;
    // searches near the cache's index first.
    void FindIndexForSampling(const AnimationCurveCache<T>& cache, float t, int& left, int& right) const;
    // Fills `cache` with the cubic of segment (left, right), shifted by `offset` seconds.
    void CalculateCacheData(AnimationCurveCache<T>& cache, int left, int right, float offset) const;

    static const char* GetTypeString() { return "AnimationCurve"; }
    // Serialized form (version 2): "m_Curve" (vector of keys), "m_PreInfinity",
    // "m_PostInfinity". Reads end with the caches invalidated.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    float GetLength() const { return m_Curve.back().time - m_Curve[0].time; }
    // first + (t - first) mod length; the first time when length is 0.
    float RepeatTime(float t) const;
    // Repeat mode outside the keys: the cache covers the current repetition.
    T EvaluateRepeated(float t) const requires std::is_same_v<T, float>;

    mutable AnimationCurveCache<T> m_Cache;
    mutable AnimationCurveCache<T> m_ClampCache;
    Keyframes m_Curve;
    int m_PreInfinity = kCurveWrapClamp;
    int m_PostInfinity = kCurveWrapClamp;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> Vector3Curve;
typedef AnimationCurveTpl<Quaternionf> QuaternionCurve;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

template <class T>
template <class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Curve, "m_Curve", 1);
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
    if (transfer.IsReading())
        InvalidateCache();
}
