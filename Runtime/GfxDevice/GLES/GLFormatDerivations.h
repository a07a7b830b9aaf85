#pragma once
// What a GL internal format implies for uploads: the pixel type, the base
// (external) format and the internal format that glTexImage* takes.
// Threading: pure functions of their arguments and GpuCaps.
#include <cstdint>

#include "Runtime/GfxDevice/GpuCaps.h"

uint32_t GetGLPixelType(uint32_t internalFormat, const GpuCaps& caps);
uint32_t GetGLBaseFormat(uint32_t internalFormat);
uint32_t GetGLImageInternalFormat(uint32_t internalFormat, const GpuCaps& caps);
