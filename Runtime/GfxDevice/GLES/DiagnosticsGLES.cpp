/*
 * Turns GL failures and driver messages into readable log text. The compile, link and framebuffer
 * checks first ask GL for one status value and fetch logs, source or attachments only after a
 * failure; a failed shader or program is also deleted. Driver messages take another path:
 * EnableDebugOutput registers a DebugOutputGLES record with the driver, which hands it back to
 * GLDebugMessageCallback, so the record must outlive that registration. Message insertion and
 * object labels depend on capability flags and do nothing where the context lacks support.
 */
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"

#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"

namespace {

const char* FramebufferStatusName(GLenum status)
{
  switch (status)
  {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
    case 0x8CDA: return "INCOMPLETE_FORMATS";
    case 0x8CDB: return "INCOMPLETE_DRAW_BUFFER";
    case 0x8CDC: return "INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
    default: return "unknown error";
  }
}

const char* AttachmentKindName(GLint kind)
{
  switch (kind)
  {
    case GL_RENDERBUFFER: return "GL_RENDERBUFFER";
    case GL_TEXTURE: return "GL_TEXTURE";
    default: return "GL_NONE";
  }
}

const char* DebugSourceName(GLenum source)
{
  switch (source)
  {
    case GL_DEBUG_SOURCE_API: return "OpenGL";
    // This source is the window-system layer, such as EGL, on whichever platform runs; the label
    // does not name an operating system.
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM: return "Windows";
    case GL_DEBUG_SOURCE_SHADER_COMPILER: return "Shader Compiler";
    case GL_DEBUG_SOURCE_THIRD_PARTY: return "Third Party";
    case GL_DEBUG_SOURCE_APPLICATION: return "Application";
    case GL_DEBUG_SOURCE_OTHER: return "Other";
    default: return "";
  }
}

const char* DebugTypeName(GLenum type)
{
  switch (type)
  {
    case GL_DEBUG_TYPE_ERROR: return "error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: return "deprecated behavior";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "undefined behavior";
    case GL_DEBUG_TYPE_PORTABILITY: return "portability";
    case GL_DEBUG_TYPE_PERFORMANCE: return "performance";
    case GL_DEBUG_TYPE_OTHER: return "message";
    case GL_DEBUG_TYPE_MARKER: return "marker";
    case GL_DEBUG_TYPE_PUSH_GROUP: return "push group";
    case GL_DEBUG_TYPE_POP_GROUP: return "pop group";
    default: return "";
  }
}

const char* DebugSeverityName(GLenum severity)
{
  switch (severity)
  {
    case GL_DEBUG_SEVERITY_HIGH: return "high";
    case GL_DEBUG_SEVERITY_MEDIUM: return "medium";
    case GL_DEBUG_SEVERITY_LOW: return "low";
    case GL_DEBUG_SEVERITY_NOTIFICATION: return "notification";
    default: return "";
  }
}

GLint ShaderValue(ApiLayerGLES& layer, GLuint shader, GLenum name)
{
  // Starts from 0 so that a query GL rejects, which writes nothing, reads as a failed status or an
  // empty log.
  GLint value = 0;
  GLES_CALL(layer, glGetShaderiv)(shader, name, &value);
  return value;
}

GLint ProgramValue(ApiLayerGLES& layer, GLuint program, GLenum name)
{
  GLint value = 0;
  GLES_CALL(layer, glGetProgramiv)(program, name, &value);
  return value;
}

// Two values stand for no object: GL's own 0 and kGLNameNone, which the compile check stores after
// deleting.
bool IsLiveName(GLuint name) { return name != 0 && name != kGLNameNone; }

}  // namespace

// On failure the shader is deleted and the caller's variable becomes kGLNameNone, so the name must
// not be used again; on success it is untouched.
bool CheckShaderCompileGLES(ApiLayerGLES& layer, GLuint& shader)
{
  if (ShaderValue(layer, shader, GL_COMPILE_STATUS) == 1)
    return true;
  const GLint logLength = ShaderValue(layer, shader, GL_INFO_LOG_LENGTH);
  if (logLength == 0)
  {
    ErrorString("GLSL compilation failed, no infolog provided");
  }
  else
  {
    // One byte beyond the reported length stays zero, so the text is terminated however the driver
    // counts.
    std::vector<char> log(logLength + 1, '\0');
    GLES_CALL(layer, glGetShaderInfoLog)(shader, logLength, nullptr, log.data());
    const GLint sourceLength = ShaderValue(layer, shader, GL_SHADER_SOURCE_LENGTH);
    if (sourceLength > 0)
    {
      std::vector<char> source(sourceLength + 1, '\0');
      GLES_CALL(layer, glGetShaderSource)(shader, sourceLength, nullptr, source.data());
      const GLint type = ShaderValue(layer, shader, GL_SHADER_TYPE);
      const uint32_t stage = FindShaderStageGLES(type);
      ConsolePrintf("-------- Shader compilation failed\n");
      PrintLongText(source.data());
      ConsolePrintf("-------- failed compiling:\n");
      if (stage != kGLInvalidEnum)
        ConsolePrintf("%s\n", GetShaderStageNameGLES(stage));
    }
    ConsolePrintf("-------- GLSL error:\n\n");
    PrintLongText(log.data());
  }
  // Deleted last, since the log, source and type queries above need a live name.
  if (IsLiveName(shader))
  {
    GLES_CALL(layer, glDeleteShader)(shader);
    shader = kGLNameNone;
  }
  return false;
}

// Mirrors the compile check: one status query on success, and on failure the driver's log followed
// by deletion, in that order because the log goes with the program.
bool CheckProgramLinkGLES(ApiLayerGLES& layer, GLuint& program)
{
  if (ProgramValue(layer, program, GL_LINK_STATUS) == 1)
    return true;
  const GLint logLength = ProgramValue(layer, program, GL_INFO_LOG_LENGTH);
  if (logLength > 0)
  {
    std::vector<char> log(logLength + 1, '\0');
    GLES_CALL(layer, glGetProgramInfoLog)(program, logLength, nullptr, log.data());
    ErrorString(FormatString("-------- GLSL link error: %s\n\n", log.data()));
  }
  else
  {
    ErrorString("-------- GLSL link failed, no info log provided.");
  }
  if (IsLiveName(program))
    layer.DeleteProgram(program);
  return false;
}

// With direct state access the framebuffer is checked by name and no binding changes; otherwise it
// is bound for the check and the previous binding is put back.
bool CheckFramebufferStatusGLES(ApiLayerGLES& layer, GLuint framebuffer, bool describeFailure)
{
  const GpuCaps& caps = GetGpuCaps();
  GLenum status;
  const bool named = caps.gl.directStateAccess != 0;
  if (named)
  {
    status = GLES_CALL_AS(layer, glCheckNamedFramebufferStatus, GLenum (*)(GLuint, GLenum))(framebuffer,
                                                                                          GL_FRAMEBUFFER);
  }
  else
  {
    const GLuint previous = layer.GetBoundFramebuffer(0);
    layer.BindFramebuffer(0, framebuffer);
    status = GLES_CALL(layer, glCheckFramebufferStatus)(GL_FRAMEBUFFER);
    layer.BindFramebuffer(0, previous);
  }
  if (status == GL_FRAMEBUFFER_COMPLETE)
    return true;
  // Passing false lets a caller merely try a configuration and get the answer without an error in
  // the log.
  if (!describeFailure)
    return false;

  auto attachment = [&](GLenum point, GLenum name) {
    GLint value = 0;
    if (named)
      GLES_CALL_AS(layer, glGetNamedFramebufferAttachmentParameteriv, void (*)(GLuint, GLenum, GLenum, GLint*))(
          framebuffer, point, name, &value);
    else
      GLES_CALL(layer, glGetFramebufferAttachmentParameteriv)(GL_FRAMEBUFFER, point, name, &value);
    return value;
  };
  std::string text = FormatString("OPENGL ERROR, framebuffer fail: %s\nDetailed description:\n",
                                  FramebufferStatusName(status));
  auto describe = [&](GLenum point, const std::string& label) {
    const GLint object = attachment(point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    if (object == 0)
      return;
    const GLint kind = attachment(point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
    text += FormatString("%s Type:%s Value:%d\n", label.c_str(), AttachmentKindName(kind), object);
  };
  for (int i = 0; i < caps.maxRenderTargets; ++i)
    describe(GL_COLOR_ATTACHMENT0 + i, FormatString("GL_COLOR_ATTACHMENT%d", i));
  describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT");
  describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT");
  ErrorString(text);
  return false;
}

void EnableDebugOutput(DebugOutputGLES& record, ApiLayerGLES& layer)
{
  const bool khr = GetGpuCaps().gl.hasKHRDebug;
  if (khr)
    layer.Enable(kGLCapDebugOutput);
  // Synchronous output runs the callback inside the GL call that caused the message, so the
  // function, file and line in the record still belong to that call.
  layer.Enable(kGLCapDebugOutputSynchronous);
  // Cleared before registration, because the callback may read these fields as soon as the driver
  // has the record.
  record.functionName = nullptr;
  record.sourceFile = nullptr;
  record.line = 0;
  GLES_CALL(layer, glDebugMessageCallbackKHR)(&GLDebugMessageCallback, &record);
  auto control = GLES_CALL(layer, glDebugMessageControlKHR);
  // Order matters, as later rules override earlier ones: everything is switched on, then the
  // low-value messages are switched off again.
  control(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
  control(GL_DONT_CARE, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_LOW, 0, nullptr, GL_FALSE);
  if (khr)
    for (GLenum type : {GL_DEBUG_TYPE_OTHER, GL_DEBUG_TYPE_PUSH_GROUP, GL_DEBUG_TYPE_POP_GROUP})
      control(GL_DONT_CARE, type, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
}

void GL_APIENTRY GLDebugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                                        const GLchar* message, const void* userData)
{
  // The user data is the record, whose last three fields the driver hands back.
  const auto* record = static_cast<const DebugOutputGLES*>(userData);
  // A null record or field is allowed; missing strings print as empty, since %s must not get a
  // null pointer.
  const char* function = record ? record->functionName : nullptr;
  const char* file = record ? record->sourceFile : nullptr;
  const int64_t line = record ? record->line : 0;
  const GpuCapsGL* gl = GetGpuCapsGL();
  // Drops this one message id only on Tegra and only while the record names glClear; with another
  // function, or none, it is still printed. std::string compares the text, not the pointers.
  if (id == 131222 && gl && gl->isTegra && function && std::string(function) == "glClear")
    return;
  ConsolePrintf("OPENGL DEBUG: %s: %s(%s) %d: %s (%s:%ld, %s)\n", DebugSourceName(source), DebugTypeName(type),
                DebugSeverityName(severity), int(id), message, file ? file : "", long(line),
                function ? function : "");
}

void InsertGLDebugMessage(DebugOutputGLES& record, const char* text)
{
  const GpuCapsGL& gl = GetGpuCaps().gl;
  if (!gl.hasDebugOutput)
    return;
  // EnableDebugOutput does not set record.layer, so it must be filled before this call. The type
  // and severity pairs used here are among those EnableDebugOutput switches off, so inserted
  // messages do not return to the callback once it has run.
  GLES_CALL(*record.layer, glDebugMessageInsertKHR)(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0,
                                                     gl.hasKHRDebug ? GL_DEBUG_SEVERITY_NOTIFICATION
                                                                    : GL_DEBUG_SEVERITY_LOW,
                                                     0, text);
}

// The length goes through unchanged, and the extensions differ: KHR takes a negative value to mean
// zero-terminated text, EXT takes 0. A real positive length suits both.
void SetObjectLabel(ApiLayerGLES& layer, int kind, GLuint name, GLsizei length, const char* label)
{
  const GpuCapsGL& gl = GetGpuCaps().gl;
  if (!gl.hasDebugLabel)
    return;
  const GLenum identifier = layer.tables->GetObjectLabelIdentifier(kind);
  if (gl.hasKHRDebug)
    GLES_CALL(layer, glObjectLabelKHR)(identifier, name, length, label);
  else
    GLES_CALL(layer, glLabelObjectEXT)(identifier, name, length, label);
}

// Without label support neither output is written, so callers should initialise length and label
// beforehand.
void GetObjectLabel(ApiLayerGLES& layer, int kind, GLuint name, GLsizei bufferSize, GLsizei* length, char* label)
{
  const GpuCapsGL& gl = GetGpuCaps().gl;
  if (!gl.hasDebugLabel)
    return;
  const GLenum identifier = layer.tables->GetObjectLabelIdentifier(kind);
  if (gl.hasKHRDebug)
    GLES_CALL(layer, glGetObjectLabelKHR)(identifier, name, bufferSize, length, label);
  else
    GLES_CALL(layer, glGetObjectLabelEXT)(identifier, name, bufferSize, length, label);
}
