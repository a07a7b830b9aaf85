#pragma once
// The OpenGL entry-point table: 300 pointer-sized slots, filled by name when
// the device starts, for the context level it asked for. Nothing calls a GL
// function by its linked name; whether a slot may be called is decided from
// GpuCaps, never from a non-null slot (some lookups return a non-null
// pointer for any name).
//
// Threading: GetGLProcAddress may be called from any thread; the table and
// everything else here only on the thread that owns the GL context.
#include <string>

#include "Runtime/GfxDevice/GpuCaps.h"

struct GLEntryPoints
{
#define GL_SLOT(name, kind) void* name;
#define GL_RESERVED_SLOT(n) void* reserved##n;
#include "Runtime/GfxDevice/GLES/GLEntryPoints.inc"
#undef GL_SLOT
#undef GL_RESERVED_SLOT
};
static_assert(sizeof(GLEntryPoints) == 300 * sizeof(void*));

// Finds a GL function by name: the loader's symbol lookup in the main
// program first, then the EGL lookup. Null when neither knows the name.
void* GetGLProcAddress(const char* name);
using GLProcLookup = void* (*)(const char* name);

class ApiLayerGLES;
// Fills the table for the level; each candidate name only fills an empty
// slot. `lookup` defaults to GetGLProcAddress (tests inject their own).
void LoadGLEntryPoints(ApiLayerGLES& layer, int level, GLProcLookup lookup = &GetGLProcAddress);
// Whether the context reports the extension; always false with the
// "-no-extensions" switch.
bool HasGLExtension(const ApiLayerGLES& layer, const char* name);
// ES2: the GL_EXTENSIONS string; other levels: " name" per indexed extension.
std::string GetGLExtensionsString(const ApiLayerGLES& layer);
// 0 vendor, 1 renderer, 2 version; "" when the driver gives none.
const char* GetGLString(const ApiLayerGLES& layer, int index);
