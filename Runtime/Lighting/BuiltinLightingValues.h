#pragma once
// Lookups of the device's built-in shader values that lighting writes, by
// their table names (found once per name by the callers and cached), and
// the store of the current device.
// Threading: main thread.
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"

// The name's position in the built-in vector / matrix / texture table; -1 when missing.
int BuiltinVectorIndexOf(const char* name);
int BuiltinMatrixIndexOf(const char* name);
int BuiltinTexEnvIndexOf(const char* name);

// Writes a built-in vector of `values` (skipped for index -1).
inline void SetBuiltinVectorValue(BuiltinShaderParamValues& values, int index, float x, float y, float z, float w)
{
    if (index >= 0)
        values.Vector(index) = {x, y, z, w};
}
