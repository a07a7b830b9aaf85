#pragma once
// The common-string buffer: names of types and fields that repeat endlessly,
// compiled into the program as one read-only buffer of NUL-terminated
// strings. Stored type trees name types and fields by byte offset into it,
// so its exact bytes and order are part of the serialized file format.
// A small hash table over it finds the buffer's copy of a text; names are
// then compared by pointer.
//
// Threading: the buffer is constant; the table is built by a registered
// initialiser and read-only afterwards (lookups need no lock).
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

extern const char kCommonStringBuffer[];
constexpr size_t kCommonStringBufferSize = 1043;
const char* CommonStringBufferBegin();
const char* CommonStringBufferEnd(); // one past the final NUL

// Whether the pointer lies inside the buffer.
bool IsCommonStringPointer(const char* text);

// Frequently used entries, pointing into the buffer.
extern const char* const kCommonString_bool; // "bool"
extern const char* const kCommonString_char; // "char"
extern const char* const kCommonString_ColorRGBA; // "ColorRGBA"
extern const char* const kCommonString_double; // "double"
extern const char* const kCommonString_first; // "first"
extern const char* const kCommonString_float; // "float"
extern const char* const kCommonString_int; // "int"
extern const char* const kCommonString_map; // "map"
extern const char* const kCommonString_pair; // "pair"
extern const char* const kCommonString_PPtr_Material; // "PPtr<Material>"
extern const char* const kCommonString_PPtr_Object; // "PPtr<Object>"
extern const char* const kCommonString_PPtr_Sprite; // "PPtr<Sprite>"
extern const char* const kCommonString_Quaternionf; // "Quaternionf"
extern const char* const kCommonString_Rectf; // "Rectf"
extern const char* const kCommonString_second; // "second"
extern const char* const kCommonString_set; // "set"
extern const char* const kCommonString_SInt16; // "SInt16"
extern const char* const kCommonString_SInt32; // "SInt32"
extern const char* const kCommonString_SInt64; // "SInt64"
extern const char* const kCommonString_SInt8; // "SInt8"
extern const char* const kCommonString_staticvector; // "staticvector"
extern const char* const kCommonString_string; // "string"
extern const char* const kCommonString_UInt16; // "UInt16"
extern const char* const kCommonString_UInt32; // "UInt32"
extern const char* const kCommonString_UInt64; // "UInt64"
extern const char* const kCommonString_UInt8; // "UInt8"
extern const char* const kCommonString_unsigned_int; // "unsigned int"
extern const char* const kCommonString_vector; // "vector"
extern const char* const kCommonString_Vector2f; // "Vector2f"
extern const char* const kCommonString_Vector3f; // "Vector3f"
extern const char* const kCommonString_Vector4f; // "Vector4f"
extern const char* const kCommonString_Empty; // ""

struct CommonStringEntry
{
  uint32_t hash;
  const char* text; // into the buffer
};

// 19 buckets by ELF hash of the text.
struct CommonStringTable
{
  static constexpr uint32_t kBucketCount = 19;
  dynamic_array<CommonStringEntry> buckets[kBucketCount];
};

// Null before the initialisers ran and after the clean-ups.
CommonStringTable* GetCommonStringTable();

// The buffer's entry equal to text, text itself when it already lies inside
// the buffer, or null (also for a null text or a null table).
const char* FindCommonString(const CommonStringTable* table, const char* text);

// As FindCommonString, but a null table (before the initialisers ran) falls
// back to a scan of the buffer, so the answer never depends on start-up order.
// For callers that store offsets into the buffer, such as type trees built by
// static initialisers.
const char* FindCommonStringAnyTime(const CommonStringTable* table, const char* text);

// Name equality: the same pointer, or, when either lies outside the buffer,
// equal characters.
bool CommonStringNamesEqual(const char* a, const char* b);
