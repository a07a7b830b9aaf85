#pragma once
// The colour modules: a tint over each particle's normalized age
// (ColorModule) or over its speed within `range` (ColorBySpeedModule),
// applied to the render colours (one per particle, copied from the start
// colours) in 8-bit fixed point; the stored colours never change.
//
// Threading: called where render values are prepared; reads the particle
// buffer only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ParticleBuffer;

// Salts of the modules' per-particle random bytes.
inline constexpr uint32_t kColorRandomSalt = 0x591BC05Cu;
inline constexpr uint32_t kColorBySpeedRandomSalt = 0x40EB95E4u;

// A render colour tinted by a gradient value, channel by channel:
// (c x (g + 1)) >> 8, so white leaves it unchanged.
inline uint32_t TintPackedColor(uint32_t c, uint32_t g)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((c >> shift) & 0xFFu) * (((g >> shift) & 0xFFu) + 1u)) >> 8) << shift;
    return out;
}

class ColorModule : public ParticleSystemModule
{
public:
    MinMaxGradient gradient;

    ColorModule() : ParticleSystemModule(false) {}

    // Tints colors[from, to) by the gradient at each particle's age.
    void Update(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t from, size_t to) const;

    static const char* GetTypeString() { return "ColorModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f};  // speeds at the gradient's start and end

    ColorBySpeedModule() : ParticleSystemModule(false) {}

    // Tints colors[from, to) by the gradient at each particle's speed
    // (velocity + animated) mapped from `range` onto [0, 1].
    void Update(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t from, size_t to) const;
    // The range kept open (the lower end moves down).
    void CheckConsistency() { KeepSpeedRangeOpen(range, true); }

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", kVectorRangeMetaFlag);
    }
};
