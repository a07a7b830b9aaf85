#pragma once
// The engine's two colour value types. ColorRGBAf: four floats, linear or
// gamma as the user decides. ColorRGBA32: four bytes in the order red, green,
// blue, alpha; read as a little-endian 32-bit value red is the lowest byte
// (opaque red is 0xff0000ff).

#include <cstdint>
#include <cstring>

struct ColorRGBA32;

struct ColorRGBAf
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    constexpr ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }
    bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

    // Each channel clamped to 0..1, scaled to 255 and rounded half up; a NaN
    // channel gives 0.
    ColorRGBA32 ToColorRGBA32() const;
};

struct ColorRGBA32
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    // The packed form: red | green << 8 | blue << 16 | alpha << 24.
    static constexpr ColorRGBA32 FromPacked(uint32_t packed)
    {
        return ColorRGBA32(uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24));
    }
    constexpr uint32_t GetPacked() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

    bool operator==(const ColorRGBA32& o) const { return GetPacked() == o.GetPacked(); }
    bool operator!=(const ColorRGBA32& o) const { return !(*this == o); }
};
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is stored as 4 bytes");

inline ColorRGBA32 ColorRGBAf::ToColorRGBA32() const
{
    // Written so that NaN fails the first test and never reaches the conversion.
    auto channel = [](float v) -> uint8_t { return v > 0.0f ? (v < 1.0f ? uint8_t(v * 255.0f + 0.5f) : 255) : 0; };
    return ColorRGBA32(channel(r), channel(g), channel(b), channel(a));
}
