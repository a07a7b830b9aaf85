#pragma once
// The common-string buffer as type trees see it: stored trees name frequent
// types and fields by byte offset into this buffer (bit 31 set), so writer and
// reader must hold the same 1,043 bytes. Read-only; safe from any thread.
#include <cstddef>

const char* CommonStringBufferBegin();
const char* CommonStringBufferEnd(); // one past the last NUL

bool IsCommonStringPointer(const char* text);

// The buffer's entry equal to text, text itself when it already points into
// the buffer, or null when text is not a common string.
const char* FindTypeTreeCommonString(const char* text);

// Name equality for type trees: two buffer pointers are equal only when they
// are the same pointer; otherwise the characters decide.
bool TypeTreeNamesEqual(const char* a, const char* b);
