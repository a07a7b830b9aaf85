/*
 * Replaces entries in the device layer's GL function table with wrappers that append a line of
 * text to a list and then call the saved original. The constructor saves the whole table before it
 * changes anything, and the destructor copies it back. The wrappers are plain functions with no
 * object to refer to, so the list and the saved table are globals of this file and only one trace
 * may be alive at a time. Entry points that are not replaced leave no entry, and some wrappers
 * record only the name or part of the arguments.
 */
#include "Runtime/GfxDevice/GLES/Tests/Device/GLCallTrace.h"

#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"

namespace {

// Emptied when a trace starts, not when it ends. Nothing locks it, so the traced calls must come
// from one thread at a time.
std::vector<std::string> g_Calls;
GLEntryPoints g_Original;

void Record(const std::string& call) { g_Calls.push_back(call); }

// The table holds untyped pointers; the function's declaration in the GL header supplies the type
// to cast back to. decltype does not evaluate its operand, so the named function is neither called
// nor needed at link time.
#define ORIGINAL(function) reinterpret_cast<decltype(&::function)>(g_Original.function)

}  // namespace

GLCallTrace::GLCallTrace()
{
  GLEntryPoints& gl = Device().GetApiLayer().gl;
  // Must come before the replacements. A copy taken from a table that already holds these wrappers
  // would make each wrapper call itself without end.
  g_Original = gl;
  g_Calls.clear();
  // The unary plus turns the captureless lambda into a function pointer, which can be cast to
  // void*; the lambda object itself cannot. %#x gives text such as "0xbe2" for GL_BLEND, which the
  // tests match.
  gl.glEnable = (void*)+[](GLenum cap) {
    Record(FormatString("glEnable %#x", cap));
    ORIGINAL(glEnable)(cap);
  };
  gl.glDisable = (void*)+[](GLenum cap) {
    Record(FormatString("glDisable %#x", cap));
    ORIGINAL(glDisable)(cap);
  };
  gl.glUseProgram = (void*)+[](GLuint program) {
    Record(FormatString("glUseProgram %u", program));
    ORIGINAL(glUseProgram)(program);
  };
  gl.glActiveTexture = (void*)+[](GLenum unit) {
    // Recorded relative to GL_TEXTURE0, so the first unit reads as 0.
    Record(FormatString("glActiveTexture %u", unit - GL_TEXTURE0));
    ORIGINAL(glActiveTexture)(unit);
  };
  gl.glBindTexture = (void*)+[](GLenum target, GLuint name) {
    Record(FormatString("glBindTexture %u", name));
    ORIGINAL(glBindTexture)(target, name);
  };
  gl.glBlendFuncSeparate = (void*)+[](GLenum a, GLenum b, GLenum c, GLenum d) {
    Record("glBlendFuncSeparate");
    ORIGINAL(glBlendFuncSeparate)(a, b, c, d);
  };
  gl.glBlendEquationSeparate = (void*)+[](GLenum a, GLenum b) {
    Record("glBlendEquationSeparate");
    ORIGINAL(glBlendEquationSeparate)(a, b);
  };
  gl.glColorMask = (void*)+[](GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    Record("glColorMask");
    ORIGINAL(glColorMask)(r, g, b, a);
  };
  gl.glDepthFunc = (void*)+[](GLenum f) {
    Record("glDepthFunc");
    ORIGINAL(glDepthFunc)(f);
  };
  gl.glDepthMask = (void*)+[](GLboolean m) {
    Record("glDepthMask");
    ORIGINAL(glDepthMask)(m);
  };
  gl.glCullFace = (void*)+[](GLenum f) {
    Record("glCullFace");
    ORIGINAL(glCullFace)(f);
  };
  gl.glPolygonOffset = (void*)+[](GLfloat factor, GLfloat units) {
    Record(FormatString("glPolygonOffset %g %g", factor, units));
    ORIGINAL(glPolygonOffset)(factor, units);
  };
  gl.glUniformMatrix4fv = (void*)+[](GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    Record(FormatString("glUniformMatrix4fv %d", location));
    ORIGINAL(glUniformMatrix4fv)(location, count, transpose, value);
  };
  gl.glUniform4fv = (void*)+[](GLint location, GLsizei count, const GLfloat* value) {
    Record(FormatString("glUniform4fv %d", location));
    ORIGINAL(glUniform4fv)(location, count, value);
  };
  gl.glInvalidateFramebuffer = (void*)+[](GLenum target, GLsizei count, const GLenum* attachments) {
    // The attachments are joined in the order given: colour attachment 0 and depth become
    // "glInvalidateFramebuffer 0x8ce0 0x8d00".
    std::string call = "glInvalidateFramebuffer";
    for (GLsizei i = 0; i < count; ++i)
      call += FormatString(" %#x", attachments[i]);
    Record(call);
    ORIGINAL(glInvalidateFramebuffer)(target, count, attachments);
  };
  gl.glDrawBuffers = (void*)+[](GLsizei count, const GLenum* buffers) {
    std::string call = "glDrawBuffers";
    for (GLsizei i = 0; i < count; ++i)
      call += FormatString(" %#x", buffers[i]);
    Record(call);
    // The call is recorded before this test, so the trace shows it even where the driver lacks the
    // function.
    if (g_Original.glDrawBuffers)  // not every ES 2.0 driver has it
      ORIGINAL(glDrawBuffers)(count, buffers);
  };
  gl.glClear = (void*)+[](GLbitfield bits) {
    Record(FormatString("glClear %#x", bits));
    ORIGINAL(glClear)(bits);
  };
  gl.glProgramBinary = (void*)+[](GLuint program, GLenum format, const void* binary, GLsizei length) {
    Record("glProgramBinary");
    ORIGINAL(glProgramBinary)(program, format, binary, length);
  };
  gl.glGetProgramBinary = (void*)+[](GLuint program, GLsizei size, GLsizei* length, GLenum* format, void* binary) {
    Record("glGetProgramBinary");
    ORIGINAL(glGetProgramBinary)(program, size, length, format, binary);
  };
  gl.glProgramParameteri = (void*)+[](GLuint program, GLenum name, GLint value) {
    Record("glProgramParameteri");
    ORIGINAL(glProgramParameteri)(program, name, value);
  };
  gl.glLinkProgram = (void*)+[](GLuint program) {
    Record("glLinkProgram");
    ORIGINAL(glLinkProgram)(program);
  };
  gl.glTexStorage2D = (void*)+[](GLenum target, GLsizei levels, GLenum format, GLsizei w, GLsizei h) {
    // The number here is how many levels are allocated, while the glTexImage2D and glTexSubImage2D
    // entries give the index of the level written.
    Record(FormatString("glTexStorage2D %d", levels));
    ORIGINAL(glTexStorage2D)(target, levels, format, w, h);
  };
  gl.glTexImage2D = (void*)+[](GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                               GLenum format, GLenum type, const void* data) {
    Record(FormatString("glTexImage2D %d", level));
    ORIGINAL(glTexImage2D)(target, level, internal, w, h, border, format, type, data);
  };
  gl.glTexSubImage2D = (void*)+[](GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                                  GLenum type, const void* data) {
    Record(FormatString("glTexSubImage2D %d", level));
    ORIGINAL(glTexSubImage2D)(target, level, x, y, w, h, format, type, data);
  };
  gl.glCopyTexSubImage2D = (void*)+[](GLenum target, GLint level, GLint dx, GLint dy, GLint x, GLint y, GLsizei w,
                                      GLsizei h) {
    Record("glCopyTexSubImage2D");
    ORIGINAL(glCopyTexSubImage2D)(target, level, dx, dy, x, y, w, h);
  };
  gl.glMemoryBarrier = (void*)+[](GLbitfield bits) {
    Record(FormatString("glMemoryBarrier %#x", bits));
    ORIGINAL(glMemoryBarrier)(bits);
  };
  gl.glBufferData = (void*)+[](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // Only the usage is kept, so GL_STATIC_DRAW reads "glBufferData 0x88e4" whatever the size or
    // target.
    Record(FormatString("glBufferData %#x", usage));
    ORIGINAL(glBufferData)(target, size, data, usage);
  };
}

GLCallTrace::~GLCallTrace() { Device().GetApiLayer().gl = g_Original; }

// Refers to the live list: later GL calls add to it, and Clear or a new trace empties it.
const std::vector<std::string>& GLCallTrace::Calls() const { return g_Calls; }

// rfind with position 0 matches only at the start of the text. "glEnable" therefore counts every
// capability and "glEnable 0xbe2" just one, but "glUniformMatrix4fv 1" would also count location
// 12.
int GLCallTrace::Count(const std::string& prefix) const
{
  int count = 0;
  for (const std::string& call : g_Calls)
    count += call.rfind(prefix, 0) == 0;
  return count;
}

// The wrappers stay installed, so recording goes on from an empty list.
void GLCallTrace::Clear() { g_Calls.clear(); }
