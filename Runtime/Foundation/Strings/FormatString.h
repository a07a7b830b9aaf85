#pragma once
// printf-style formatting into a text. Results longer than 10,239
// characters are cut there.
#include <cstdarg>
#include <string>

#include "Runtime/Foundation/Memory/STLAllocator.h"

// A text whose characters live under kMemTempAlloc (the calling thread's
// stack allocator): for short-lived texts freed on the same thread.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAlloc>> TempString;

constexpr size_t kFormatStringBufferSize = 10240;

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list arguments);
TempString FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));
