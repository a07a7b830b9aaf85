/*
 * Converts between floats and 16-bit halves by lookup. Going down, the float's exponent field
 * selects a base pattern and a mantissa shift, which are combined with the sign; going up, the
 * half itself indexes a table of decoded values. Both directions depend on tables filled before
 * the first lookup, and the shared ones are function-local statics.
 */
#include "Runtime/Foundation/Color/Half.h"

#include <cstring>

void BuildFloatToHalfTables(FloatToHalfTables& tables)
{
    for (int i = 0; i < 256; ++i)
    {
        int e = i - 127;
        uint16_t base;
        int shift;
        // Below 2^-24 nothing is left: a shift of 24 clears all 23 mantissa bits, giving a signed
        // zero.
        if (e < -24)
        {
            base = 0;
            shift = 24;
        }
        else if (e < -14)
        {
            // The float's implicit leading one becomes a stored bit here. For e = -15 the base is
            // 0x0200 and the shift 14, which puts nine mantissa bits below that one.
            base = uint16_t(0x0400 >> (-e - 14));
            shift = -e - 1;
        }
        else if (e <= 15)
        {
            base = uint16_t((e + 15) << 10);
            shift = 13;
        }
        else if (e < 128)
        {
            // Too large for a half: the result is infinity, and the mantissa must be cleared or it
            // would read as a NaN.
            base = 0x7c00;
            shift = 24;
        }
        else
        {
            // Only exponent field 255 gets here; the mantissa is kept to tell NaN from infinity.
            base = 0x7c00;
            shift = 13;
        }
        tables.base[i] = base;
        tables.shift[i] = uint8_t(shift);
    }
    tables.built = 1;
}

uint16_t FloatToHalf(FloatToHalfTables& tables, float value)
{
    if (!tables.built)
        BuildFloatToHalfTables(tables);
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    uint32_t e = (bits >> 23) & 0xff;
    uint32_t mantissa = bits & 0x7fffff;
    // The three parts occupy separate bits, so OR can join them. 1.0f has e = 127 and mantissa 0,
    // giving 0x3c00.
    uint16_t half = uint16_t(tables.base[e] | ((bits >> 16) & 0x8000) | (mantissa >> tables.shift[e]));
    // A NaN whose payload lies only in the bits the shift drops would come
    // out as infinity: it keeps the quiet bit so that it stays a NaN.
    if (e == 0xff && mantissa != 0 && (half & 0x03ff) == 0)
        half |= 0x0200;
    return half;
}

void FloatToHalfArray(FloatToHalfTables& tables, const float* in, uint16_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = FloatToHalf(tables, in[i]);
}

FloatToHalfTables& GetFloatToHalfTables()
{
    static FloatToHalfTables* tables = [] {
        static FloatToHalfTables storage;
        BuildFloatToHalfTables(storage);
        return &storage;
    }();
    return *tables;
}

namespace
{
float DecodeHalf(uint16_t half)
{
    uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1f;
    uint32_t mantissa = half & 0x03ff;
    uint32_t bits;
    if (exponent == 0x1f)
        bits = sign | 0x7f800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // Subnormal: normalise the mantissa into the float's wider exponent.
        exponent = 113;
        // 0x0001 shifts ten times and ends with exponent 103, which is 2^-24.
        while ((mantissa & 0x0400) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x03ff) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

struct HalfToFloatTable
{
    float values[65536];
    HalfToFloatTable()
    {
        // The counter is wider than 16 bits because a uint16_t would wrap before reaching 65536.
        for (uint32_t h = 0; h < 65536; ++h)
            values[h] = DecodeHalf(uint16_t(h));
    }
};
}

float HalfToFloat(uint16_t half)
{
    static const HalfToFloatTable table;
    return table.values[half];
}
