/*
 * Turns a time and a random byte into a colour with integer arithmetic. MinMaxGradient::Evaluate
 * picks by state between plain colours and gradients, and reads gradients straight from their
 * keys: FindSegment gives a key pair and a weight, LerpPackedColor blends the pair. BuildOptimized
 * prepares the other path, EvaluateOptimizedGradient, where a stored reciprocal takes the place of
 * the division per lookup.
 */
#include "Runtime/Particles/MinMaxGradient.h"

namespace
{
// The key pair of `times` (count >= 2) holding the clamped key, and the
// 0..256 weight of the later key. Keys out of order in stored data cannot
// push the weight out of that range.
void FindSegment(const uint16_t* times, int count, uint32_t key, int& segment, uint32_t& weight)
{
    const uint32_t first = times[0];
    const uint32_t last = times[count - 1];
    const uint32_t k = key < first ? first : (key > last ? last : key);
    int j = 0;
    // Stopping at count - 2 keeps j + 1 a valid key. A key equal to an inner key time stays in the
    // segment that ends there, with weight 256.
    while (j < count - 2 && times[j + 1] < k)
        ++j;
    const uint32_t t0 = times[j];
    const uint32_t span = times[j + 1] != t0 ? uint32_t(times[j + 1]) - t0 : 1u;
    const uint32_t offset = k > t0 ? k - t0 : 0u;
    // With times 0, 32768, 65535 and key 49152, j is 1, the offset 16384 and the span 32767, so
    // the weight is 128, halfway.
    weight = std::min(((offset << 16) / span) >> 8, 256u);
    segment = j;
}
} // namespace

uint32_t EvaluateGradientKeys(const GradientNEW& gradient, uint32_t key)
{
    const int colorKeys = std::min<int>(gradient.m_NumColorKeys, GradientNEW::kMaxKeys);
    const int alphaKeys = std::min<int>(gradient.m_NumAlphaKeys, GradientNEW::kMaxKeys);
    uint32_t color = 0xFFFFFFFFu;
    if (colorKeys >= 2)
    {
        int j;
        uint32_t f;
        FindSegment(gradient.m_ColorTimes, colorKeys, key, j, f);
        color = LerpPackedColor(gradient.m_Keys[j].GetPacked(), gradient.m_Keys[j + 1].GetPacked(), f);
    }
    // Entry j of m_Keys carries a colour for m_ColorTimes[j] and an alpha for m_AlphaTimes[j], so
    // the alpha needs its own segment search.
    if (alphaKeys >= 2)
    {
        int j;
        uint32_t f;
        FindSegment(gradient.m_AlphaTimes, alphaKeys, key, j, f);
        const int a0 = gradient.m_Keys[j].a;
        const int a1 = gradient.m_Keys[j + 1].a;
        const uint32_t alpha = uint32_t(a0 + ((int(f) * (a1 - a0)) >> 8)) & 0xFFu;
        color = (color & 0x00FFFFFFu) | alpha << 24;
    }
    return color;
}

uint32_t EvaluateOptimizedGradient(const OptimizedGradient& gradient, uint32_t key)
{
    const uint32_t count = std::min<uint32_t>(gradient.count, 16u);
    if (count < 2)
        return 0xFFFFFFFFu;
    const uint32_t* t = gradient.times;
    const uint32_t k = std::clamp(key, t[0], t[count - 1]);
    uint32_t j = 0;
    while (j + 2 < count && t[j + 1] < k)
        ++j;
    const uint32_t f = (gradient.reciprocals[j] * (k - t[j])) >> 16;
    return LerpPackedColor(gradient.colors[j], gradient.colors[j + 1], f);
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, uint32_t r8) const
{
    switch (minMaxState)
    {
        case kGradientColor:
            return maxColor;
        case kGradientGradient:
            return ColorRGBA32::FromPacked(EvaluateGradientKeys(maxGradient, GradientKey(t)));
        case kGradientTwoColors:
            return ColorRGBA32::FromPacked(LerpPackedColor(minColor.GetPacked(), maxColor.GetPacked(), r8));
        default:
        {
            const uint32_t key = GradientKey(t);
            return ColorRGBA32::FromPacked(
                LerpPackedColor(EvaluateGradientKeys(minGradient, key), EvaluateGradientKeys(maxGradient, key), r8));
        }
    }
}

void MinMaxGradient::BuildOptimized(OptimizedGradient& maximum, OptimizedGradient& minimum) const
{
    BuildOptimizedGradient(maxGradient, maximum);
    // In the other states `minimum` is left untouched, so callers must not read it there.
    if (minMaxState == kGradientTwoGradients)
        BuildOptimizedGradient(minGradient, minimum);
}
