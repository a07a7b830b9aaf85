#pragma once
// Conversion of 32-bit floats to 16-bit half floats by the table-driven
// method (base and shift tables indexed by the float's exponent field). The
// mantissa is truncated, not rounded. Pure once the tables are built.
// HalfToFloat is exact (every half is a float): subnormals, signed zeros,
// infinities and NaNs included; it looks the value up in a table of all
// 65,536 patterns, built on first use.

#include <cstddef>
#include <cstdint>

struct FloatToHalfTables
{
    uint16_t base[256];
    uint8_t shift[256];
    uint8_t built; // 1 once BuildFloatToHalfTables has run
};

void BuildFloatToHalfTables(FloatToHalfTables& tables);

// Builds `tables` on first use (not thread-safe for a shared table: use
// GetFloatToHalfTables from several threads).
uint16_t FloatToHalf(FloatToHalfTables& tables, float value);
void FloatToHalfArray(FloatToHalfTables& tables, const float* in, uint16_t* out, size_t count);

// A process-wide table, built once on first call (safe from any thread).
FloatToHalfTables& GetFloatToHalfTables();

// The float of an IEEE 754 binary16 value. Any thread (the table is built
// once, under the static-initialisation guard).
float HalfToFloat(uint16_t half);
