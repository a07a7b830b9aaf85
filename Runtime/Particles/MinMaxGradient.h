#pragma once
// MinMaxGradient: an animatable colour of the particle modules. By
// `minMaxState` it is one colour (`maxColor`), a gradient over normalized
// time (`maxGradient`), a random colour between `minColor` and `maxColor`,
// or a random colour between the two gradients. The random value is a byte
// 0..255 (0 the lower bound, 255 almost the upper).
//
// Everything is evaluated in 8-bit fixed point: a time becomes a 16-bit key,
// and colours are interpolated two channels at a time in one 32-bit word
// (red with blue, green with alpha), with unsigned wrap-around. Plain value
// type; no thread rules.

#include <algorithm>
#include <cstdint>

#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Serialize/SerializeTypes.h"

enum MinMaxGradientState : SInt16
{
    kGradientColor = 0,
    kGradientGradient = 1,
    kGradientTwoColors = 2,
    kGradientTwoGradients = 3,
};

// A normalized time as a gradient key: 0 below 0 (and for NaN), 65535
// above 1, else t x 65535 + 0.5 truncated.
inline uint32_t GradientKey(float t)
{
    if (!(t >= 0.0f))
        return 0;
    if (t > 1.0f)
        return 65535;
    return uint32_t(t * 65535.0f + 0.5f);
}

// Packed colours c0 and c1 interpolated by f in 0..256, red with blue and
// green with alpha in two lanes of one word.
inline uint32_t LerpPackedColor(uint32_t c0, uint32_t c1, uint32_t f)
{
    const uint32_t rb0 = c0 & 0x00FF00FFu;
    const uint32_t rb = (rb0 + ((((c1 & 0x00FF00FFu) - rb0) * f) >> 8)) & 0x00FF00FFu;
    const uint32_t ga = ((c0 & 0xFF00FF00u) + f * (((c1 >> 8) & 0x00FF00FFu) - ((c0 >> 8) & 0x00FF00FFu))) &
                        0xFF00FF00u;
    return rb | ga;
}

// The gradient's colour at a 16-bit key, straight from its keys: the colour
// keys give red, green, blue and an alpha; with at least two alpha keys
// those give the alpha. Fewer than two colour keys count as opaque white.
uint32_t EvaluateGradientKeys(const GradientNEW& gradient, uint32_t key);
// The colour of an optimized gradient at a 16-bit key: the key clamped to
// the first and last key time, then the two key colours around it
// interpolated; fewer than two keys give opaque white.
uint32_t EvaluateOptimizedGradient(const OptimizedGradient& gradient, uint32_t key);

class MinMaxGradient
{
public:
    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor{255, 255, 255, 255};
    ColorRGBA32 maxColor{255, 255, 255, 255};
    SInt16 minMaxState = kGradientColor;

    // The colour at normalized time t with the random byte r8.
    ColorRGBA32 Evaluate(float t, uint32_t r8) const;
    // The optimized forms of `maxGradient`, and of `minGradient` in state 3.
    void BuildOptimized(OptimizedGradient& maximum, OptimizedGradient& minimum) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    // "maxGradient", "minGradient", "minColor", "maxColor", "minMaxState",
    // aligned; reads clamp the state to 0..3.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        TransferColorRGBA32(minColor, "minColor", transfer);
        TransferColorRGBA32(maxColor, "maxColor", transfer);
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if (transfer.IsReading())
            minMaxState = std::clamp<SInt16>(minMaxState, kGradientColor, kGradientTwoGradients);
    }
};
