#pragma once
// The Khronos OpenGL ES headers, for enum values and for the function types
// the entry table's slots are called through (no GL function is linked by
// name), plus the few desktop-only values and function types the shared
// code names.
#define GL_GLEXT_PROTOTYPES 1
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

namespace gldesktop {
constexpr GLenum kLine = 0x1B01;
constexpr GLenum kFill = 0x1B02;
constexpr GLenum kColorLogicOp = 0x0BF2;
constexpr GLenum kDepthClamp = 0x864F;
constexpr GLenum kLineSmooth = 0x0B20;
constexpr GLenum kMultisample = 0x809D;
constexpr GLenum kPolygonOffsetLine = 0x2A02;
constexpr GLenum kPolygonOffsetPoint = 0x2A01;
constexpr GLenum kPolygonSmooth = 0x0B41;
constexpr GLenum kPrimitiveRestart = 0x8F9D;
constexpr GLenum kSampleAlphaToOne = 0x809F;
constexpr GLenum kTextureCubeMapSeamless = 0x884F;
constexpr GLenum kProgramPointSize = 0x8642;
constexpr GLenum kFramebufferSRGB = 0x8DB9;
constexpr GLenum kStereo = 0x0C33;
constexpr GLenum kBackLeft = 0x0402;
constexpr GLenum kBackRight = 0x0403;
constexpr GLenum kTextureLodBias = 0x8501;

using ClearDepthFn = void (*)(double depth);
using PolygonModeFn = void (*)(GLenum face, GLenum mode);
using DrawBufferFn = void (*)(GLenum buffer);
}  // namespace gldesktop
