#pragma once
// What goes wrong in the driver, reported to the console and the log: shader
// compilation, program linking, framebuffer completeness and the driver's
// debug-output stream; and GL object labels for debugging tools. Nothing here
// stops the program. A failed shader or program is deleted and the caller's
// name set to kGLNameNone.
//
// Threading: the thread that owns the GL context.
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

bool CheckShaderCompileGLES(ApiLayerGLES& layer, GLuint& shader);
bool CheckProgramLinkGLES(ApiLayerGLES& layer, GLuint& program);
// True when complete; with describeFailure false an incomplete framebuffer
// is reported to nobody.
bool CheckFramebufferStatusGLES(ApiLayerGLES& layer, GLuint framebuffer, bool describeFailure);

void EnableDebugOutput(DebugOutputGLES& record, ApiLayerGLES& layer);
void GL_APIENTRY GLDebugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                        const GLchar* message, const void* userData);
void InsertGLDebugMessage(DebugOutputGLES& record, const char* text);

// Object kinds: 0 buffer, 1 shader, 2 program, 3 vertex array, 4 query,
// 5 program pipeline, 6 transform feedback, 7 sampler, 8 texture,
// 9 renderbuffer, 10 framebuffer.
void SetObjectLabel(ApiLayerGLES& layer, int kind, GLuint name, GLsizei length, const char* label);
void GetObjectLabel(ApiLayerGLES& layer, int kind, GLuint name, GLsizei bufferSize, GLsizei* length, char* label);
