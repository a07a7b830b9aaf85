/*
 * Fills a table of GL function pointers by name and answers questions about the context's
 * extensions and strings through that same table. kSlots, generated from the .inc list, gives each
 * named slot its name, kind and byte offset; LoadGLEntryPoints walks it twice and also tries
 * suffixed names line by line. A slot keeps the first non-null pointer a lookup gives it, so the
 * order of the load lines is the order of preference. The extension checks call GL through the
 * layer, so they come after the unsuffixed names have been loaded.
 */
#include "Runtime/GfxDevice/GLES/GLEntryPoints.h"

#include <dlfcn.h>
#include <EGL/egl.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

namespace {

void* MainProgramHandle()
{
  // The handle is opened once and kept; call_once makes a thread that arrives during the dlopen
  // wait for its result. Passing null to dlopen asks for the main program, so symbols of the
  // libraries it was linked with are found too.
  static std::once_flag once;
  static void* handle = nullptr;
  std::call_once(once, [] { handle = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
  return handle;
}

// Decides which passes try the slot's own name. Plain is tried as it stands, Suffixed is left out
// of the first pass and depends on the explicit lines in LoadGLEntryPoints, and NamedExt is tried
// as it stands and then under an EXT name.
enum class SlotKind { Plain, Suffixed, NamedExt };

struct SlotInfo
{
  const char* name;
  SlotKind kind;
  size_t offset;
};

// Expands the same list that declares the struct's fields, so a name and its offset cannot drift
// apart. Reserved slots expand to nothing here: they take up room in the struct, but no pass over
// this array writes them.
const SlotInfo kSlots[] = {
#define GL_SLOT(name, kind) {#name, SlotKind::kind, offsetof(GLEntryPoints, name)},
#define GL_RESERVED_SLOT(n)
#include "Runtime/GfxDevice/GLES/GLEntryPoints.inc"
#undef GL_SLOT
#undef GL_RESERVED_SLOT
};

// Fills one slot, only while it is empty.
class SlotLoader
{
public:
  SlotLoader(ApiLayerGLES& layer, GLProcLookup lookup) : m_Table(layer.gl), m_Lookup(lookup) {}

  // Takes the slot by reference, so a null result leaves it open for the next candidate name. Once
  // it is filled no further lookup is made: when glPatchParameteriOES is found, the EXT line after
  // it does nothing.
  void IfEmpty(void*& slot, const char* name)
  {
    if (!slot)
      slot = m_Lookup(name);
  }
  // Adds the byte offset from offsetof to the table's address. The caller may treat the result as
  // a void* slot because the table consists of pointer-sized members.
  void* Slot(size_t offset) { return reinterpret_cast<char*>(&m_Table) + offset; }
  void IfEmptyAt(size_t offset, const char* name) { IfEmpty(*static_cast<void**>(Slot(offset)), name); }

private:
  GLEntryPoints& m_Table;
  GLProcLookup m_Lookup;
};

bool ExtensionInList(const char* list, const char* name)
{
  const char* found = std::strstr(list, name);
  if (!found)
    return false;
  const char after = found[std::strlen(name)];
  return after == ' ' || after == '\0';
}

}  // namespace

void* GetGLProcAddress(const char* name)
{
  if (void* handle = MainProgramHandle())
    if (void* function = dlsym(handle, name))
      return function;
  // Reached both when there is no program handle and when dlsym does not find the name, which is
  // common for extension functions that the GL library does not export.
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void ReportUnloadedGLEntryPoint(const char* name)
{
  // insert reports true in second just for a name not seen before, so a missing function that is
  // called at every draw is logged once and not once per frame. The lock covers both the set and
  // the log line.
  static std::mutex lock;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> guard(lock);
  if (reported.insert(name).second)
    ErrorString(FormatString("OpenGL entry point %s was called but never loaded; the call is skipped.", name));
}

// The layer must already report its level, because HasGLExtension branches on layer.Level(); the
// level argument here just picks the debug names. Filled slots are not looked up again on a second
// call, so a table that is to serve another context has to be emptied first.
void LoadGLEntryPoints(ApiLayerGLES& layer, int level, GLProcLookup lookup)
{
  SlotLoader load(layer, lookup);
  GLEntryPoints& gl = layer.gl;

  // Every slot first named without a suffix, by that name; direct-state-
  // access slots the driver lacks take the "EXT" form.
  for (const SlotInfo& slot : kSlots)
    if (slot.kind != SlotKind::Suffixed)
      load.IfEmptyAt(slot.offset, slot.name);
  // These lines follow the unsuffixed pass, so the core name wins over OES, and OES wins over EXT.
  load.IfEmpty(gl.glPatchParameteri, "glPatchParameteriOES");
  load.IfEmpty(gl.glPatchParameteri, "glPatchParameteriEXT");
  load.IfEmpty(gl.glPatchParameterfv, "glPatchParameterfvOES");
  load.IfEmpty(gl.glPatchParameterfv, "glPatchParameterfvEXT");
  for (const SlotInfo& slot : kSlots)
  {
    if (slot.kind != SlotKind::NamedExt)
      continue;
    std::string name = slot.name;
    if (name == "glTextureParameteriiv")
      name = "glTextureParameteriiEXT";
    else if (name == "glTextureParameteriuiv")
      name = "glTextureParameteriuiEXT";
    else
      name += "EXT";
    load.IfEmptyAt(slot.offset, name.c_str());
  }

  // Multisampling.
  load.IfEmpty(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
  load.IfEmpty(gl.glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleEXT");
  // Several vendor names compete for the one glRenderbufferStorageMultisample slot, in the order
  // EXT, IMG, APPLE, NV. Afterwards the slot does not tell which of them filled it.
  load.IfEmpty(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
  load.IfEmpty(gl.glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleIMG");
  load.IfEmpty(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
  load.IfEmpty(gl.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
  load.IfEmpty(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");
  load.IfEmpty(gl.glAlphaFuncQCOM, "glAlphaFuncQCOM");

  // Debug output, labels and markers.
  const bool es = IsGfxLevelES(level);
  // The KHR_debug functions carry the KHR suffix on ES and no suffix on desktop GL, so one slot is
  // filled from either name. The ARB lines below serve desktop drivers that have just the older
  // debug output extension, which has no labels or groups.
  load.IfEmpty(gl.glDebugMessageControlKHR, es ? "glDebugMessageControlKHR" : "glDebugMessageControl");
  load.IfEmpty(gl.glDebugMessageCallbackKHR, es ? "glDebugMessageCallbackKHR" : "glDebugMessageCallback");
  load.IfEmpty(gl.glDebugMessageInsertKHR, es ? "glDebugMessageInsertKHR" : "glDebugMessageInsert");
  load.IfEmpty(gl.glObjectLabelKHR, es ? "glObjectLabelKHR" : "glObjectLabel");
  load.IfEmpty(gl.glGetObjectLabelKHR, es ? "glGetObjectLabelKHR" : "glGetObjectLabel");
  load.IfEmpty(gl.glPushDebugGroupKHR, es ? "glPushDebugGroupKHR" : "glPushDebugGroup");
  load.IfEmpty(gl.glPopDebugGroupKHR, es ? "glPopDebugGroupKHR" : "glPopDebugGroup");
  load.IfEmpty(gl.glDebugMessageControlKHR, "glDebugMessageControlARB");
  load.IfEmpty(gl.glDebugMessageCallbackKHR, "glDebugMessageCallbackARB");
  load.IfEmpty(gl.glDebugMessageInsertKHR, "glDebugMessageInsertARB");
  load.IfEmpty(gl.glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
  load.IfEmpty(gl.glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
  load.IfEmpty(gl.glLabelObjectEXT, "glLabelObjectEXT");
  load.IfEmpty(gl.glGetObjectLabelEXT, "glGetObjectLabelEXT");

  // Queries.
  load.IfEmpty(gl.glGenQueries, "glGenQueriesEXT");
  load.IfEmpty(gl.glDeleteQueries, "glDeleteQueriesEXT");
  load.IfEmpty(gl.glBeginQuery, "glBeginQueryEXT");
  load.IfEmpty(gl.glEndQuery, "glEndQueryEXT");
  load.IfEmpty(gl.glQueryCounter, "glQueryCounterEXT");
  load.IfEmpty(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
  load.IfEmpty(gl.glGetQueryObjectuiv, "glGetQueryObjectuivEXT");
  load.IfEmpty(gl.glQueryCounter, "glQueryCounterNV");
  load.IfEmpty(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vNV");

  // Fallbacks that the context's extensions vouch for.
  auto has = [&layer](const char* extension) { return HasGLExtension(layer, extension); };
  // From here on a name is tried only when the context lists its extension, since a non-null
  // pointer alone does not prove that the function works. With the "-no-extensions" switch these
  // blocks are all skipped. Nothing is cached: each check asks the driver again.
  if (has("GL_OES_texture_3D"))
  {
    load.IfEmpty(gl.glTexImage3D, "glTexImage3DOES");
    load.IfEmpty(gl.glTexSubImage3D, "glTexSubImage3DOES");
  }
  if (has("GL_OES_vertex_array_object"))
  {
    load.IfEmpty(gl.glBindVertexArray, "glBindVertexArrayOES");
    load.IfEmpty(gl.glDeleteVertexArrays, "glDeleteVertexArraysOES");
    load.IfEmpty(gl.glGenVertexArrays, "glGenVertexArraysOES");
  }
  if (has("GL_EXT_disjoint_timer_query"))
    load.IfEmpty(gl.glGenQueries, "glGenQueriesEXT");
  if (has("GL_EXT_draw_buffers"))
    load.IfEmpty(gl.glDrawBuffers, "glDrawBuffersEXT");
  else if (has("GL_NV_draw_buffers"))
    load.IfEmpty(gl.glDrawBuffers, "glDrawBuffersNV");
  if (has("GL_NV_read_buffer"))
    load.IfEmpty(gl.glReadBuffer, "glReadBufferNV");
  if (has("GL_NV_framebuffer_blit"))
    load.IfEmpty(gl.glBlitFramebuffer, "glBlitFramebufferNV");
  // Same arguments as the invalidate function (target, count, attachments).
  if (has("GL_EXT_discard_framebuffer"))
    load.IfEmpty(gl.glInvalidateFramebuffer, "glDiscardFramebufferEXT");
  if (has("GL_EXT_map_buffer_range"))
  {
    load.IfEmpty(gl.glMapBufferRange, "glMapBufferRangeEXT");
    load.IfEmpty(gl.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
    load.IfEmpty(gl.glUnmapBuffer, "glUnmapBufferOES");
    load.IfEmpty(gl.glUnmapBuffer, "glUnmapBufferEXT");
  }
  if (has("GL_OES_map_buffer"))
  {
    load.IfEmpty(gl.glMapBufferOES, "glMapBufferOES");
    load.IfEmpty(gl.glUnmapBuffer, "glUnmapBufferOES");
  }
  if (has("GL_OES_get_program_binary"))
  {
    load.IfEmpty(gl.glGetProgramBinary, "glGetProgramBinaryOES");
    load.IfEmpty(gl.glProgramBinary, "glProgramBinaryOES");
  }
  if (has("GL_OES_draw_elements_base_vertex"))
  {
    load.IfEmpty(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
    load.IfEmpty(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
  }
  else if (has("GL_EXT_draw_elements_base_vertex"))
  {
    load.IfEmpty(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
    load.IfEmpty(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
  }
  if (has("GL_EXT_texture_storage"))
  {
    load.IfEmpty(gl.glTexStorage2D, "glTexStorage2DEXT");
    load.IfEmpty(gl.glTexStorage3D, "glTexStorage3DEXT");
    load.IfEmpty(gl.glTextureStorage2D, "glTextureStorage2DEXT");
    load.IfEmpty(gl.glTextureStorage3D, "glTextureStorage3DEXT");
  }
  if (has("GL_KHR_blend_equation_advanced"))
    load.IfEmpty(gl.glBlendBarrierKHR, "glBlendBarrierKHR");
  else if (has("GL_NV_blend_equation_advanced"))
    load.IfEmpty(gl.glBlendBarrierKHR, "glBlendBarrierNV");
}

// ES2 returns one space-separated string. The indexed query came with ES 3.0, and desktop core
// profiles no longer accept the single string, so the other levels compare name by name. A driver
// that returns no string counts as lacking the extension.
bool HasGLExtension(const ApiLayerGLES& layer, const char* name)
{
  if (HasCommandLineSwitch("no-extensions"))
    return false;
  if (layer.Level() == kGfxLevelES2)
  {
    const auto* list = reinterpret_cast<const char*>(GLES_CALL(layer, glGetString)(GL_EXTENSIONS));
    return list && ExtensionInList(list, name);
  }
  // Stays 0 if the query writes nothing, so the loop does not run and the answer is false.
  GLint count = 0;
  GLES_CALL(layer, glGetIntegerv)(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i)
  {
    const auto* extension = reinterpret_cast<const char*>(GLES_CALL(layer, glGetStringi)(GL_EXTENSIONS, i));
    if (extension && std::strcmp(extension, name) == 0)
      return true;
  }
  return false;
}

// The indexed form puts a space before each name, so extensions A and B give " A B" with a leading
// space, while the ES2 string comes back as the driver wrote it. A null entry adds just its space.
std::string GetGLExtensionsString(const ApiLayerGLES& layer)
{
  if (layer.Level() == kGfxLevelES2)
  {
    const auto* list = reinterpret_cast<const char*>(GLES_CALL(layer, glGetString)(GL_EXTENSIONS));
    return list ? list : "";
  }
  std::string result;
  GLint count = 0;
  GLES_CALL(layer, glGetIntegerv)(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i)
  {
    const auto* extension = reinterpret_cast<const char*>(GLES_CALL(layer, glGetStringi)(GL_EXTENSIONS, i));
    result += ' ';
    result += extension ? extension : "";
  }
  return result;
}

const char* GetGLString(const ApiLayerGLES& layer, int index)
{
  // GL_VENDOR, GL_RENDERER and GL_VERSION are consecutive values (0x1F00, 0x1F01, 0x1F02), so
  // index 1 asks for the renderer. The index is not checked, so callers must keep to 0, 1 and 2.
  // The text is not the caller's to free.
  const auto* text = reinterpret_cast<const char*>(GLES_CALL(layer, glGetString)(GL_VENDOR + index));
  return text ? text : "";
}
