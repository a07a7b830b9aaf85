/*
 * Converts matrices and strings between their managed and stored forms; inputs stay unchanged and
 * results go to separate memory.
 */
#include "Runtime/Mono/Serialization/ScriptFieldConversions.h"

#include <cstring>

#include "Runtime/Mono/ScriptingObjects.h"

void TransposeMatrix4x4(const float* source, float* destination)
{
    // Source element 4 (row 0, column 1) lands at destination 1, so the two buffers must not
    // overlap.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            destination[row * 4 + column] = source[column * 4 + row];
}

std::string ConvertManagedStringToNative(ScriptingStringPtr string)
{
    std::string utf8 = ScriptingStringToUTF8(string);
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

ScriptingStringPtr ConvertNativeStringToManaged(const char* bytes, size_t byteCount)
{
    const void* zero = std::memchr(bytes, 0, byteCount);
    return ScriptingStringNewLength(bytes, zero != nullptr ? static_cast<const char*>(zero) - bytes : byteCount);
}
