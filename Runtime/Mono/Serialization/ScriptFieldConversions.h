#pragma once
// Values between managed fields and their stored form. The engine value
// types (Vector2 to LayerMask) have the same layout in a managed struct and
// in the stream, so they are copied as raw bytes; Matrix4x4 alone is stored
// row by row while the managed struct is column-major. Strings are stored as
// UTF-8 and cut at the first zero byte on the way in and out (a managed
// string with an embedded U+0000 loses its tail; kept as the stored form
// requires).
//
// Threading: any thread attached to the runtime.
#include <string>

#include "Runtime/Mono/Serialization/SerializationCommands.h"

// Bytes per value of the field kinds copied raw (0 for the others); one
// table for the program, not built anew by each call made at run time.
inline constexpr int kScriptFieldRawSizes[kScriptFieldKindCount] = {
    0,                  // none
    1, 1, 2, 2,         // SInt8, UInt8, SInt16, UInt16
    4, 4, 8, 8,         // SInt32, UInt32, SInt64, UInt64
    4, 8,               // Float, Double
    0,                  // String
    12, 8, 16, 16, 16,  // Vector3, Vector2, Vector4, Rect, Quaternion
    64, 24, 16, 4, 4,   // Matrix4x4, Bounds, Color, Color32, LayerMask
    0, 0, 0, 0, 0,      // AnimationCurve, Gradient, RectOffset, GUIStyle, ObjectReference
};
constexpr int ScriptFieldRawSize(ScriptFieldKind kind)
{
    return kScriptFieldRawSizes[kind];
}

// Bytes per stored unit of the raw kinds: the unit a file of the other byte
// order reverses (1: nothing is reversed; Color32 keeps its byte order).
constexpr int ScriptFieldStoredUnitSize(ScriptFieldKind kind)
{
    const int size = ScriptFieldRawSize(kind);
    if (kind == kScriptFieldColor32)
        return 1;
    return size > 8 || kind >= kScriptFieldVector3 ? 4 : size;
}

// The raw kinds stored as they lie in the managed field (all but
// Matrix4x4): a run of such fields is transferred value after value.
constexpr bool ScriptFieldIsPlainValue(ScriptFieldKind kind)
{
    return ScriptFieldRawSize(kind) != 0 && kind != kScriptFieldMatrix4x4;
}

// Between the stored row order and the managed column-major order (the
// same swap of rows and columns both ways).
void TransposeMatrix4x4(const float* source, float* destination);

// UTF-8 up to the first zero byte; empty for null.
std::string ConvertManagedStringToNative(ScriptingStringPtr string);
// A new managed string of the bytes up to the first zero byte (empty, never null).
ScriptingStringPtr ConvertNativeStringToManaged(const char* bytes, size_t byteCount);
