#pragma once
// GradientNEW: a colour gradient over 0..1 with up to eight colour keys and
// up to eight alpha keys at independent times, in a fixed 66-byte record that
// needs no allocation. Key times are 16-bit fractions (0..65535 for 0..1);
// keys in use are ordered by time. Key i's red, green and blue belong to
// colour key i, its alpha byte to alpha key i.
//
// For fast per-particle lookups a gradient is baked into an OptimizedGradient:
// one colour per distinct key time plus fixed-point reciprocals of the
// segment lengths. Plain value types; no thread rules.

#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"

class GradientNEW
{
public:
    static constexpr int kMaxKeys = 8;

    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys]; // colour-key times
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // Two opaque white colour and alpha keys at times 0 and 65535.
    GradientNEW();

    // Brings key counts read from data into 2..8: fewer than 2 becomes a
    // two-key gradient of key 0 (times 0 and 65535); more than 8 is limited
    // to the 8 slots there are.
    void ValidateKeyCounts();

    static const char* GetTypeString() { return "GradientNEW"; }
    // Serialized form: "key0".."key7", "ctime0".."ctime7", "atime0".."atime7",
    // "m_NumColorKeys", "m_NumAlphaKeys", then aligned to 4. Reads end with
    // ValidateKeyCounts.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(GradientNEW) == 66, "GradientNEW is a 66-byte record");

struct OptimizedGradient
{
    uint32_t colors[16];      // packed ColorRGBA32 at each key time
    uint32_t times[17];       // distinct key times, ascending (at most 16 used)
    uint32_t reciprocals[15]; // 0x1000000 / segment length + 1
    uint32_t count;           // number of key times
};
static_assert(sizeof(OptimizedGradient) == 49 * 4, "the optimised table is 49 words");

void BuildOptimizedGradient(const GradientNEW& gradient, OptimizedGradient& table);
// The gradient's colour at 16-bit time `time`, in the table's fixed point.
ColorRGBA32 EvaluateGradientFixed(const GradientNEW& gradient, uint16_t time);

// The serialized colour: "ColorRGBA" (version 2) with one "rgba" field. The
// four bytes keep the order red, green, blue, alpha in files of either byte
// order: a swapping transfer's own swap is undone.
template <class TransferFunction>
void TransferColorRGBA32(ColorRGBA32& color, const char* name, TransferFunction& transfer);

template <class TransferFunction>
struct ColorRGBA32Field
{
    ColorRGBA32& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24;
        if (transfer.ConvertEndianess())
            rgba = __builtin_bswap32(rgba);
        transfer.Transfer(rgba, "rgba");
        if (transfer.ConvertEndianess())
            rgba = __builtin_bswap32(rgba);
        color = ColorRGBA32::FromPacked(rgba);
    }
};

template <class TransferFunction>
void TransferColorRGBA32(ColorRGBA32& color, const char* name, TransferFunction& transfer)
{
    ColorRGBA32Field<TransferFunction> field{color};
    transfer.Transfer(field, name, 1);
}

template <class TransferFunction>
void GradientNEW::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kMaxKeys; ++i)
        TransferColorRGBA32(m_Keys[i], kKeyNames[i], transfer);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], 1);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], 1);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    transfer.Align();
    if (transfer.IsReading())
        ValidateKeyCounts();
}
