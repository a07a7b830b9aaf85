/*
 * Finds a built-in shader value's table position by name, through one linear search shared by the
 * vector, matrix and texture tables.
 */
#include "Runtime/Lighting/BuiltinLightingValues.h"

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace
{
int IndexIn(const char* (*nameAt)(int), int count, const char* name)
{
    // Null entries are skipped because strcmp needs two strings; the first match wins.
    for (int i = 0; i < count; ++i)
        if (const char* entry = nameAt(i); entry != nullptr && std::strcmp(entry, name) == 0)
            return i;
    return -1;
}
} // namespace

int BuiltinVectorIndexOf(const char* name) { return IndexIn(GetBuiltinVectorName, kBuiltinVectorCount, name); }
int BuiltinMatrixIndexOf(const char* name) { return IndexIn(GetBuiltinMatrixName, kBuiltinMatrixCount, name); }
int BuiltinTexEnvIndexOf(const char* name) { return IndexIn(GetBuiltinTexEnvName, kBuiltinTexEnvCount, name); }
