/*
 * Samples a gradient in integer arithmetic and bakes it into a lookup table. Colour and alpha keys
 * have separate times, so a sample searches each list on its own and blends the two neighbouring
 * keys by a weight of 0 to 256. The bake merges both time lists, samples the gradient at each
 * distinct time and stores a reciprocal per segment.
 */
#include "Runtime/Foundation/Curves/Gradient.h"

#include <algorithm>
#include <utility>

GradientNEW::GradientNEW()
    : m_ColorTimes{0, 65535}, m_AlphaTimes{0, 65535}, m_NumColorKeys(2), m_NumAlphaKeys(2)
{
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
}

void GradientNEW::ValidateKeyCounts()
{
    // Copies red, green and blue only, because the alpha byte of slot 1 belongs to the separate
    // alpha key list.
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
    m_NumColorKeys = std::min<uint8_t>(m_NumColorKeys, kMaxKeys);
    m_NumAlphaKeys = std::min<uint8_t>(m_NumAlphaKeys, kMaxKeys);
}

namespace
{
// The segment of `times` (count >= 2) holding h, and the 0..256 weight of its right key.
void FindGradientSegment(const uint16_t* times, int count, uint32_t time, int& segment, uint32_t& weight)
{
    uint32_t h = std::clamp<uint32_t>(time, times[0], times[count - 1]);
    int k = 0;
    // Stopping at count - 2 keeps k + 1 a valid key. A time equal to an inner key ends the earlier
    // segment with weight 256, which yields that key exactly.
    while (k < count - 2 && times[k + 1] < h)
        ++k;
    // Coinciding keys get length 1 to avoid dividing by zero. For keys at 0 and 65535, time 32768
    // gives 32768 after the division and weight 128.
    uint32_t length = times[k + 1] > times[k] ? uint32_t(times[k + 1] - times[k]) : 1u;
    // Unordered stored keys could push the weight past one; keep it in range.
    weight = std::min((((h - times[k]) << 16) / length) >> 8, 256u);
    segment = k;
}

// a + floor((b - a) * weight / 256).
uint8_t LerpChannel(uint8_t a, uint8_t b, uint32_t weight)
{
    // The shift rounds down for negative differences too: from 255 to 0 at weight 128, -32640 >> 8
    // is -128 and the result is 127.
    return uint8_t(int(a) + ((int(b) - int(a)) * int(weight) >> 8));
}

// Key counts in use, whatever a caller left in the record.
int ColorKeyCount(const GradientNEW& g) { return std::min<int>(g.m_NumColorKeys, GradientNEW::kMaxKeys); }
int AlphaKeyCount(const GradientNEW& g) { return std::min<int>(g.m_NumAlphaKeys, GradientNEW::kMaxKeys); }
}

ColorRGBA32 EvaluateGradientFixed(const GradientNEW& gradient, uint16_t time)
{
    ColorRGBA32 color(255, 255, 255, 255);
    int colorKeys = ColorKeyCount(gradient);
    if (colorKeys >= 2)
    {
        int k;
        uint32_t w;
        FindGradientSegment(gradient.m_ColorTimes, colorKeys, time, k, w);
        const ColorRGBA32& a = gradient.m_Keys[k];
        const ColorRGBA32& b = gradient.m_Keys[k + 1];
        color = ColorRGBA32(LerpChannel(a.r, b.r, w), LerpChannel(a.g, b.g, w), LerpChannel(a.b, b.b, w),
                            LerpChannel(a.a, b.a, w));
    }
    // Replaces the alpha blended along the colour times; with fewer than two alpha keys that
    // earlier alpha stays.
    int alphaKeys = AlphaKeyCount(gradient);
    if (alphaKeys >= 2)
    {
        int k;
        uint32_t w;
        FindGradientSegment(gradient.m_AlphaTimes, alphaKeys, time, k, w);
        color.a = LerpChannel(gradient.m_Keys[k].a, gradient.m_Keys[k + 1].a, w);
    }
    return color;
}

void BuildOptimizedGradient(const GradientNEW& gradient, OptimizedGradient& table)
{
    int n = 0;
    for (int i = 0; i < ColorKeyCount(gradient); ++i)
        table.times[n++] = gradient.m_ColorTimes[i];
    for (int i = 0; i < AlphaKeyCount(gradient); ++i)
        table.times[n++] = gradient.m_AlphaTimes[i];

    // Duplicates are replaced by the last time of the list, which shrinks.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n;)
        {
            // j stays put after a replacement because the time moved in has not been compared yet.
            // This breaks the order, so the sort must follow.
            if (table.times[j] == table.times[i])
                table.times[j] = table.times[--n];
            else
                ++j;
        }
    std::sort(table.times, table.times + n);

    for (int i = 0; i < n; ++i)
        table.colors[i] = EvaluateGradientFixed(gradient, uint16_t(table.times[i])).GetPacked();
    table.count = uint32_t(n);
    for (int j = 0; j + 1 < n; ++j)
    {
        uint32_t d = table.times[j + 1] != table.times[j] ? table.times[j + 1] - table.times[j] : 1u;
        // The added 1 makes length times reciprocal reach at least 0x1000000 despite the truncated
        // division: for 65535 the entry is 257.
        table.reciprocals[j] = 0x1000000u / d + 1;
    }
}
