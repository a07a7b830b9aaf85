/*
 * Multiplies render colours by a gradient value looked up by particle age or speed. Both Update
 * methods hand TintColors their gradient, salt and parameter; WithGradientValue then turns the
 * gradient's state into one of four small function objects and runs the particle loop with it. The
 * state is thus tested and the gradients are optimized once per call, not per particle. Colours
 * are tinted in place, so a second call over the same range tints them again.
 */
#include "Runtime/Particles/Modules/ColorModules.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"
#include "Runtime/Particles/ParticleBuffer.h"

namespace ColorModuleDetail
{
// Gradient values by state: value(key, random byte), and whether the byte
// is used.
struct OneColor
{
    uint32_t color;
    bool UsesRandom() const { return false; }
    uint32_t operator()(uint32_t, uint32_t) const { return color; }
};
struct TwoColors
{
    // The random byte serves as a weight out of 256, so 255 stops just short of `upper`: from 0 to
    // 255 it gives 254.
    uint32_t lower, upper;
    bool UsesRandom() const { return true; }
    uint32_t operator()(uint32_t, uint32_t b) const { return LerpPackedColor(lower, upper, b); }
};
struct OneGradient
{
    OptimizedGradient gradient;
    bool UsesRandom() const { return false; }
    uint32_t operator()(uint32_t key, uint32_t) const { return EvaluateOptimizedGradient(gradient, key); }
};
struct TwoGradients
{
    OptimizedGradient lower, upper;
    bool UsesRandom() const { return true; }
    uint32_t operator()(uint32_t key, uint32_t b) const
    {
        return LerpPackedColor(EvaluateOptimizedGradient(lower, key), EvaluateOptimizedGradient(upper, key), b);
    }
};

// Calls visit once with the value of g's state (gradients optimized once).
template<class Visit>
void WithGradientValue(const MinMaxGradient& g, Visit&& visit)
{
    switch (g.minMaxState)
    {
        case kGradientColor:
            visit(OneColor{g.maxColor.GetPacked()});
            break;
        case kGradientTwoColors:
            visit(TwoColors{g.minColor.GetPacked(), g.maxColor.GetPacked()});
            break;
        case kGradientGradient:
        {
            OneGradient value;
            BuildOptimizedGradient(g.maxGradient, value.gradient);
            visit(value);
            break;
        }
        default:
        {
            TwoGradients value;
            // The upper gradient goes first, as BuildOptimized takes the maximum before the
            // minimum.
            g.BuildOptimized(value.upper, value.lower);
            visit(value);
            break;
        }
    }
}

// Tints colors[from, to) by value at the key of parameter(i).
template<class Parameter>
void TintColors(const MinMaxGradient& gradient, const ParticleBuffer& buffer, ColorRGBA32* colors, size_t from,
                size_t to, uint32_t salt, Parameter parameter)
{
    // The generic lambda is compiled for each value type, which keeps the switch on the state out
    // of the loop.
    WithGradientValue(gradient, [&](const auto& value) {
        const uint32_t* seed = buffer.randomSeed.data();
        for (size_t i = from; i < to; ++i)
        {
            // The byte comes from the particle's seed and the module's salt, not from a running
            // generator, so a particle keeps its place between the two bounds from frame to frame.
            const uint32_t b = value.UsesRandom() ? RandomByte(ParticleRandomDraw(seed[i], salt)) : 0u;
            const uint32_t g = value(GradientKey(parameter(i)), b);
            colors[i] = ColorRGBA32::FromPacked(TintPackedColor(colors[i].GetPacked(), g));
        }
    });
}
} // namespace ColorModuleDetail

void ColorModule::Update(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t from, size_t to) const
{
    ColorModuleDetail::TintColors(gradient, buffer, colors, from, to, kColorRandomSalt,
                                  ParticleCurves::AgeParameter(buffer));
}

void ColorBySpeedModule::Update(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t from, size_t to) const
{
    ColorModuleDetail::TintColors(gradient, buffer, colors, from, to, kColorBySpeedRandomSalt,
                                  ParticleCurves::SpeedRangeParameter(buffer, range));
}
