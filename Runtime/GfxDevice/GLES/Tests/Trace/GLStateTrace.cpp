/*
 * Swaps the entries of a layer's GL table for wrappers that log each call and then forward it to
 * the saved original. The log, the saved table and the function names are file globals, because a
 * wrapper is a plain function with no object to reach. CallsThatChangeNothing later replays the
 * log through a StateModel, a map from state names to values: each call becomes a list of
 * assignments, is reported if the map already holds them, and then updates the map. No GL query is
 * needed for this, so the analysis can run after the trace has ended.
 */
#include "Runtime/GfxDevice/GLES/Tests/Trace/GLStateTrace.h"

#include <EGL/egl.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <type_traits>

#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

namespace {

// The traced functions: every slot of the table whose function the ES
// headers declare and that a frame may call.
#define TRACED_GL_FUNCTIONS(X)                                                                                        \
  X(glCopyTexImage2D) X(glCopyTexSubImage2D) X(glTexSubImage2D) X(glTexSubImage3D) X(glCompressedTexSubImage2D)       \
  X(glCompressedTexImage2D) X(glTexImage2D) X(glTexStorage2D) X(glTexStorage3D) X(glBindAttribLocation)               \
  X(glBlendEquation) X(glBlendEquationSeparate) X(glBlendFuncSeparate) X(glColorMask) X(glDepthFunc) X(glDepthMask)   \
  X(glFinish) X(glFlush) X(glFramebufferRenderbuffer) X(glFramebufferTexture2D) X(glFrontFace) X(glGenerateMipmap)    \
  X(glGenFramebuffers) X(glGetActiveAttrib) X(glGetActiveUniform) X(glGetAttribLocation) X(glGetError)                \
  X(glGetFramebufferAttachmentParameteriv) X(glGetIntegerv) X(glGetProgramiv) X(glGetTexParameteriv)                  \
  X(glGetUniformiv) X(glGetUniformLocation) X(glGetVertexAttribfv) X(glGetVertexAttribiv)                             \
  X(glGetVertexAttribPointerv) X(glPixelStorei) X(glPolygonOffset) X(glReadPixels) X(glRenderbufferStorage)           \
  X(glScissor) X(glTexParameteri) X(glTexParameteriv) X(glTexParameterf) X(glUniform1fv) X(glUniform1i)               \
  X(glUniform1iv) X(glUniform2fv) X(glUniform2iv) X(glUniform3fv) X(glUniform3iv) X(glUniform4fv) X(glUniform4iv)     \
  X(glUniformMatrix3fv) X(glUniformMatrix4fv) X(glVertexAttrib4f) X(glViewport) X(glReadBuffer) X(glTexImage3D)       \
  X(glGenQueries) X(glDeleteQueries) X(glBeginQuery) X(glEndQuery) X(glGetQueryObjectuiv)                             \
  X(glRenderbufferStorageMultisample) X(glTransformFeedbackVaryings) X(glGetActiveUniformsiv)                         \
  X(glGetUniformBlockIndex) X(glGetActiveUniformBlockiv) X(glGetActiveUniformBlockName) X(glUniformBlockBinding)      \
  X(glGetProgramBinary) X(glProgramBinary) X(glProgramParameteri) X(glInvalidateFramebuffer) X(glDispatchCompute)     \
  X(glMemoryBarrier) X(glBindImageTexture) X(glTexStorage2DMultisample) X(glProgramUniform1fv)                        \
  X(glProgramUniform1iv) X(glProgramUniform2fv) X(glProgramUniform2iv) X(glProgramUniform3fv) X(glProgramUniform3iv)  \
  X(glProgramUniform4fv) X(glProgramUniform4iv) X(glProgramUniformMatrix3fv) X(glProgramUniformMatrix4fv)             \
  X(glDrawArrays) X(glDrawArraysInstanced) X(glDrawArraysIndirect) X(glDrawElements) X(glDrawElementsBaseVertex)      \
  X(glDrawElementsInstanced) X(glDrawElementsInstancedBaseVertex) X(glClear) X(glClearColor) X(glClearDepthf)         \
  X(glClearStencil) X(glCreateShader) X(glShaderSource) X(glCompileShader) X(glDeleteShader) X(glCreateProgram)       \
  X(glDeleteProgram) X(glUseProgram) X(glLinkProgram) X(glAttachShader) X(glDeleteFramebuffers) X(glBindFramebuffer)  \
  X(glBlitFramebuffer) X(glCheckFramebufferStatus) X(glDrawBuffers) X(glGenRenderbuffers) X(glBindRenderbuffer)       \
  X(glDeleteRenderbuffers) X(glGenBuffers) X(glDeleteBuffers) X(glBindBuffer) X(glBindBufferBase) X(glBufferData)     \
  X(glBufferSubData) X(glMapBufferRange) X(glUnmapBuffer) X(glFlushMappedBufferRange) X(glCopyBufferSubData)          \
  X(glBindVertexArray) X(glVertexAttribPointer) X(glVertexAttribIPointer) X(glDisableVertexAttribArray)               \
  X(glEnableVertexAttribArray) X(glDeleteVertexArrays) X(glGenVertexArrays) X(glBindTransformFeedback)                \
  X(glBeginTransformFeedback) X(glEndTransformFeedback) X(glCullFace) X(glPatchParameteri) X(glStencilFunc)           \
  X(glStencilFuncSeparate) X(glStencilMask) X(glStencilOp) X(glStencilOpSeparate) X(glIsEnabled) X(glEnable)          \
  X(glDisable) X(glGenTextures) X(glActiveTexture) X(glBindTexture) X(glDeleteTextures) X(glGenSamplers)              \
  X(glDeleteSamplers) X(glBindSampler) X(glSamplerParameteri)

// Turns a table member into an index by dividing its offset by the pointer size: offset 24 with
// 8-byte pointers is slot 3. This holds only while GLEntryPoints consists of nothing but pointers.
#define SLOT(function) int(offsetof(GLEntryPoints, function) / sizeof(void*))
constexpr int kSlotCount = int(sizeof(GLEntryPoints) / sizeof(void*));

// The table as it was before tracing. Wrappers forward through it and the destructor puts it back,
// so a second trace begun during the first would save wrappers here and forward them to
// themselves.
GLEntryPoints g_Original;
std::vector<GLStateTrace::Call> g_Calls;
// Filled by the constructor for the traced functions; the other slots stay null, which readers
// must check.
const char* g_Names[kSlotCount] = {};

constexpr uint64_t kTextureSwizzleRGBA = 0x8E46;  // desktop GL: the four swizzles at once

void* OriginalSlot(int slot) { return reinterpret_cast<void* const*>(&g_Original)[slot]; }

// Packs one GL argument into 64 bits so that calls can be compared and stored alike. Floats are
// widened to double first, so 0.5f becomes 0x3fe0000000000000. Signed integers are sign-extended,
// so a GLint of -1 becomes all ones and reads back as -1 through int64_t.
template <typename T>
uint64_t Bits(T value)
{
  // The branches must be constexpr: the pointer cast does not compile for a float, so it may only
  // be instantiated for pointers.
  if constexpr (std::is_floating_point_v<T>)
  {
    const double wide = value;
    uint64_t bits;
    std::memcpy(&bits, &wide, sizeof bits);
    return bits;
  }
  else if constexpr (std::is_pointer_v<T>)
    return uint64_t(reinterpret_cast<uintptr_t>(value));
  else
    return uint64_t(int64_t(value));
}

// The inverse of the floating-point branch of Bits; meaningful only for arguments that were
// floats.
double AsDouble(uint64_t bits)
{
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The bytes behind a value pointer, for the calls whose effect they are.
size_t CapturedBytes(int slot, const std::vector<uint64_t>& a)
{
  // A negative count, which GL rejects, is taken as 0 so that it cannot turn into a huge size.
  const auto count = [&](size_t index) { return size_t(std::max<int64_t>(int64_t(a[index]), 0)); };
  // Sizes are count times element size: glUniform4fv with count 3 gives 3 * 16 = 48 bytes. The
  // glProgramUniform calls take the program first, which moves their count from index 1 to index
  // 2.
  switch (slot)
  {
  case SLOT(glUniform1fv): case SLOT(glUniform1iv): return count(1) * 4;
  case SLOT(glUniform2fv): case SLOT(glUniform2iv): return count(1) * 8;
  case SLOT(glUniform3fv): case SLOT(glUniform3iv): return count(1) * 12;
  case SLOT(glUniform4fv): case SLOT(glUniform4iv): return count(1) * 16;
  case SLOT(glUniformMatrix3fv): return count(1) * 36;
  case SLOT(glUniformMatrix4fv): return count(1) * 64;
  case SLOT(glProgramUniform1fv): case SLOT(glProgramUniform1iv): return count(2) * 4;
  case SLOT(glProgramUniform2fv): case SLOT(glProgramUniform2iv): return count(2) * 8;
  case SLOT(glProgramUniform3fv): case SLOT(glProgramUniform3iv): return count(2) * 12;
  case SLOT(glProgramUniform4fv): case SLOT(glProgramUniform4iv): return count(2) * 16;
  case SLOT(glProgramUniformMatrix3fv): return count(2) * 36;
  case SLOT(glProgramUniformMatrix4fv): return count(2) * 64;
  // The swizzle and the border colour are four 4-byte values; other parameters are read as one.
  case SLOT(glTexParameteriv): return a[1] == kTextureSwizzleRGBA || a[1] == GL_TEXTURE_BORDER_COLOR ? 16 : 4;
  // The delete calls are captured for their object names, which StateModel::Forget needs to know
  // what ended.
  case SLOT(glDrawBuffers): case SLOT(glDeleteTextures): case SLOT(glDeleteBuffers): case SLOT(glDeleteFramebuffers):
  case SLOT(glDeleteRenderbuffers): case SLOT(glDeleteVertexArrays): case SLOT(glDeleteSamplers):
  case SLOT(glDeleteQueries): return count(0) * 4;
  default: return 0;
  }
}

// The pointer argument whose bytes are captured: the last one.
void Record(int slot, std::vector<uint64_t> args)
{
  // The context is read at each call, so that state set on one context is not mistaken for state
  // of another.
  GLStateTrace::Call call{slot, eglGetCurrentContext(), std::move(args), {}};
  // The bytes are copied now because the caller may reuse its buffer after the call. A size of 0
  // ends the check before args.back(), which matters for calls without arguments such as glFlush;
  // a null pointer leaves data empty.
  if (const size_t bytes = CapturedBytes(slot, call.args))
    if (const auto* source = reinterpret_cast<const uint8_t*>(call.args.back()))
      call.data.assign(source, source + bytes);
  g_Calls.push_back(std::move(call));
}

// Left undefined, so that anything but a plain function pointer fails to compile.
template <typename F>
struct Traced;
// Splits a function pointer type into result and arguments to build a wrapper with the same
// signature. The slot is a template argument because the table stores bare function pointers: each
// traced function needs its own instantiation to know which one it is.
template <typename R, typename... A>
struct Traced<R (*)(A...)>
{
  template <int Slot>
  static R Call(A... args)
  {
    // Recorded before the driver runs, so output pointers, as in glGenTextures, are logged as
    // addresses and not as results. The braces keep the arguments in their order.
    Record(Slot, {Bits(args)...});
    // Goes through the saved table; the layer's own slot now points at this wrapper and would
    // recurse without end.
    return reinterpret_cast<R (*)(A...)>(OriginalSlot(Slot))(args...);
  }
};

// --- The state the calls describe -------------------------------------------

using Assignment = std::pair<std::string, std::string>;

// GL state as text keys and values. Keys of context state start with the context's address. Those
// of textures, samplers and programs do not, since contexts can share such objects.
class StateModel
{
public:
  // What the call sets; empty for calls that set no state of their own.
  std::vector<Assignment> Assignments(const GLStateTrace::Call& call);
  // Forgets what the call ends (deleted objects, relinked programs).
  void Forget(const GLStateTrace::Call& call);
  // True if each assignment is already in the map with the same value; false for an empty list.
  bool Holds(const std::vector<Assignment>& assignments) const;
  void Apply(const std::vector<Assignment>& assignments);

private:
  // An unknown key gives an empty string, which no recorded value equals, as even 0 is stored as
  // "0".
  std::string Get(const std::string& key) const
  {
    const auto found = m_State.find(key);
    return found != m_State.end() ? found->second : std::string();
  }
  void ForgetValue(const std::string& prefix, const std::string& value);
  void ForgetPrefix(const std::string& prefix);

  std::map<std::string, std::string> m_State;
};

std::string Hex(const std::vector<uint8_t>& data)
{
  std::string text;
  for (uint8_t byte : data)
    text += FormatString("%02x", byte);
  return text;
}

// Joins arguments from first up to but not including end, stopping at the last one there is. The
// comma after each keeps 1,23 apart from 12,3.
std::string Args(const GLStateTrace::Call& call, size_t first, size_t end)
{
  std::string text;
  for (size_t i = first; i < end && i < call.args.size(); ++i)
    text += FormatString("%llx,", (unsigned long long)call.args[i]);
  return text;
}

// Translates a call into the state it sets. Some keys depend on earlier calls (the program in use,
// the vertex array, the active unit), so calls must be passed in log order with each one applied
// before the next.
std::vector<Assignment> StateModel::Assignments(const GLStateTrace::Call& c)
{
  const std::string ctx = FormatString("%p/", c.context);
  const auto& a = c.args;
  const auto u = [&](size_t i) { return FormatString("%llx", (unsigned long long)a[i]); };
  const std::string program = Get(ctx + "program");
  // Bindings that belong to a vertex array carry its name: "vao5/". Until a glBindVertexArray is
  // seen the prefix is "vao/", which stays distinct from the "vao0/" of an explicit bind of 0.
  const std::string vertexArray = "vao" + Get(ctx + "vao") + "/";
  const std::string unit = Get(ctx + "activeTexture");
  // A uniform's value: the arguments after its location (a value pointer's bytes in place of its address).
  const auto uniform = [&](const std::string& owner, size_t location) {
    // Drops the pointer when its bytes were captured: one address can hold new values and two
    // addresses the same ones. For glUniform4fv(3, 1, p) in program 7 the key is "uniform/7/3" and
    // the value "1," followed by 32 hex digits.
    const size_t end = c.data.empty() ? a.size() : a.size() - 1;
    return std::vector<Assignment>{{"uniform/" + owner + "/" + u(location), Args(c, location + 1, end) + Hex(c.data)}};
  };
  const auto both = [&](const std::string& front, const std::string& back, GLenum face, const std::string& value) {
    std::vector<Assignment> set;
    // Tests for the opposite face, so GL_FRONT_AND_BACK passes both checks and sets both keys.
    if (face != GL_BACK)
      set.push_back({ctx + front, value});
    if (face != GL_FRONT)
      set.push_back({ctx + back, value});
    return set;
  };
  switch (c.slot)
  {
  case SLOT(glEnable): return {{ctx + "cap/" + u(0), "1"}};
  case SLOT(glDisable): return {{ctx + "cap/" + u(0), "0"}};
  case SLOT(glUseProgram): return {{ctx + "program", u(0)}};
  case SLOT(glBindVertexArray): return {{ctx + "vao", u(0)}};
  case SLOT(glBindBuffer):
    // The element buffer binding is part of the vertex array, unlike the other buffer targets:
    // binding the same buffer after a switch of vertex array is a real change.
    if (a[0] == GL_ELEMENT_ARRAY_BUFFER)
      return {{ctx + vertexArray + "elements", u(1)}};
    return {{ctx + "buffer/" + u(0), u(1)}};
  // An indexed bind also sets the target's general binding. After
  // glBindBufferBase(GL_UNIFORM_BUFFER, 2, 7), a glBindBuffer of 7 to that target is therefore
  // reported.
  case SLOT(glBindBufferBase): return {{ctx + "buffer/" + u(0) + "/" + u(1), u(2)}, {ctx + "buffer/" + u(0), u(2)}};
  case SLOT(glBindFramebuffer):
    if (a[0] == GL_DRAW_FRAMEBUFFER)
      return {{ctx + "drawFramebuffer", u(1)}};
    if (a[0] == GL_READ_FRAMEBUFFER)
      return {{ctx + "readFramebuffer", u(1)}};
    // GL_FRAMEBUFFER sets both bindings, so it counts as a repeat only if draw and read both hold
    // this framebuffer.
    return {{ctx + "drawFramebuffer", u(1)}, {ctx + "readFramebuffer", u(1)}};
  case SLOT(glBindRenderbuffer): return {{ctx + "renderbuffer", u(1)}};
  case SLOT(glActiveTexture): return {{ctx + "activeTexture", u(0)}};
  // Keyed by unit and target: the same texture bound on another unit is a change.
  case SLOT(glBindTexture): return {{ctx + "texture/" + unit + "/" + u(0), u(1)}};
  case SLOT(glBindSampler): return {{ctx + "sampler/" + u(0), u(1)}};
  case SLOT(glBlendFuncSeparate): return {{ctx + "blendFunc", Args(c, 0, 4)}};
  // Written twice, for colour and alpha, so that it compares equal to a glBlendEquationSeparate
  // with the same equation in both places.
  case SLOT(glBlendEquation): return {{ctx + "blendEquation", u(0) + "," + u(0) + ","}};
  case SLOT(glBlendEquationSeparate): return {{ctx + "blendEquation", u(0) + "," + u(1) + ","}};
  case SLOT(glColorMask): return {{ctx + "colorMask", Args(c, 0, 4)}};
  case SLOT(glDepthMask): return {{ctx + "depthMask", u(0)}};
  case SLOT(glDepthFunc): return {{ctx + "depthFunc", u(0)}};
  case SLOT(glCullFace): return {{ctx + "cullFace", u(0)}};
  case SLOT(glFrontFace): return {{ctx + "frontFace", u(0)}};
  case SLOT(glPolygonOffset): return {{ctx + "polygonOffset", Args(c, 0, 2)}};
  // Stored per face, so a call for both faces is a repeat of two separate calls with the same
  // values.
  case SLOT(glStencilFunc): return both("stencilFunc/front", "stencilFunc/back", GL_FRONT_AND_BACK, Args(c, 0, 3));
  case SLOT(glStencilFuncSeparate): return both("stencilFunc/front", "stencilFunc/back", GLenum(a[0]), Args(c, 1, 4));
  case SLOT(glStencilOp): return both("stencilOp/front", "stencilOp/back", GL_FRONT_AND_BACK, Args(c, 0, 3));
  case SLOT(glStencilOpSeparate): return both("stencilOp/front", "stencilOp/back", GLenum(a[0]), Args(c, 1, 4));
  case SLOT(glStencilMask): return both("stencilMask/front", "stencilMask/back", GL_FRONT_AND_BACK, u(0));
  case SLOT(glViewport): return {{ctx + "viewport", Args(c, 0, 4)}};
  case SLOT(glScissor): return {{ctx + "scissor", Args(c, 0, 4)}};
  case SLOT(glClearColor): return {{ctx + "clearColor", Args(c, 0, 4)}};
  case SLOT(glClearDepthf): return {{ctx + "clearDepth", u(0)}};
  case SLOT(glClearStencil): return {{ctx + "clearStencil", u(0)}};
  case SLOT(glPixelStorei): return {{ctx + "pixelStore/" + u(0), u(1)}};
  case SLOT(glPatchParameteri): return {{ctx + "patch/" + u(0), u(1)}};
  // GL takes the current GL_ARRAY_BUFFER into the attribute, so the buffer is part of the value.
  // Three floats with stride 20 from buffer 7 give "3,1406,0,14,0,f@7"; the same arguments with
  // another buffer bound are a change. The letter separates integer from float attributes, which
  // GL converts differently.
  case SLOT(glVertexAttribPointer):
  case SLOT(glVertexAttribIPointer):
    return {{ctx + vertexArray + "attribute/" + u(0),
             Args(c, 1, a.size()) + (c.slot == SLOT(glVertexAttribIPointer) ? "i" : "f") + "@" +
                 Get(ctx + "buffer/" + FormatString("%llx", (unsigned long long)GL_ARRAY_BUFFER))}};
  case SLOT(glEnableVertexAttribArray): return {{ctx + vertexArray + "attributeOn/" + u(0), "1"}};
  case SLOT(glDisableVertexAttribArray): return {{ctx + vertexArray + "attributeOn/" + u(0), "0"}};
  // The constant value of an attribute is context state, not vertex array state, hence no vertex
  // array in the key.
  case SLOT(glVertexAttrib4f): return {{ctx + "attributeValue/" + u(0), Args(c, 1, 5)}};
  // The list belongs to the bound draw framebuffer. The slash after its name lets Forget find the
  // key when that framebuffer is deleted.
  case SLOT(glDrawBuffers): return {{"drawBuffers/" + Get(ctx + "drawFramebuffer") + "/", Hex(c.data)}};
  case SLOT(glReadBuffer): return {{"readBuffer/" + Get(ctx + "readFramebuffer") + "/", u(0)}};
  case SLOT(glTexParameteri):
  case SLOT(glTexParameterf):
  case SLOT(glTexParameteriv): {
    const std::string texture = Get(ctx + "texture/" + unit + "/" + u(0));
    // Without a known binding the parameter cannot be tied to a texture, so nothing is recorded or
    // reported.
    if (texture.empty())
      return {};
    return {{"textureParameter/" + texture + "/" + u(1), c.data.empty() ? u(2) : Hex(c.data)}};
  }
  case SLOT(glSamplerParameteri): return {{"samplerParameter/" + u(0) + "/" + u(1), u(2)}};
  case SLOT(glUniformBlockBinding): return {{"blockBinding/" + u(0) + "/" + u(1), u(2)}};
  // The glUniform calls write to the program in use, the glProgramUniform calls below to the one
  // they name. Both use the same kind of key, so setting a uniform one way and repeating it the
  // other way, as with glUniform4fv and glProgramUniform4fv, is noticed.
  case SLOT(glUniform1i): return uniform(program, 0);
  case SLOT(glUniform1fv): case SLOT(glUniform1iv): case SLOT(glUniform2fv): case SLOT(glUniform2iv):
  case SLOT(glUniform3fv): case SLOT(glUniform3iv): case SLOT(glUniform4fv): case SLOT(glUniform4iv):
  case SLOT(glUniformMatrix3fv): case SLOT(glUniformMatrix4fv):
    return uniform(program, 0);
  case SLOT(glProgramUniform1fv): case SLOT(glProgramUniform1iv): case SLOT(glProgramUniform2fv):
  case SLOT(glProgramUniform2iv): case SLOT(glProgramUniform3fv): case SLOT(glProgramUniform3iv):
  case SLOT(glProgramUniform4fv): case SLOT(glProgramUniform4iv): case SLOT(glProgramUniformMatrix3fv):
  case SLOT(glProgramUniformMatrix4fv):
    return uniform(u(0), 1);
  // Draws, queries, uploads and deletions land here; Holds answers false for the empty list, so
  // they are not reported.
  default: return {};
  }
}

void StateModel::ForgetValue(const std::string& prefix, const std::string& value)
{
  // The value can sit under any key with the prefix, so the whole map is walked. erase returns the
  // next entry, which keeps the loop valid.
  for (auto entry = m_State.begin(); entry != m_State.end();)
    entry = entry->first.rfind(prefix, 0) == 0 && entry->second == value ? m_State.erase(entry) : std::next(entry);
}

void StateModel::ForgetPrefix(const std::string& prefix)
{
  // The map is sorted, so keys with one prefix lie next to each other and the loop can stop at the
  // first that lacks it.
  for (auto entry = m_State.lower_bound(prefix); entry != m_State.end() && entry->first.rfind(prefix, 0) == 0;)
    entry = m_State.erase(entry);
}

void StateModel::Forget(const GLStateTrace::Call& c)
{
  const std::string ctx = FormatString("%p/", c.context);
  std::vector<std::string> names;
  // Splits the captured bytes into 4-byte object names. They are printed in lower-case hex without
  // prefix, as Assignments prints them; another notation would match nothing.
  for (size_t i = 0; i + 4 <= c.data.size(); i += 4)
  {
    uint32_t name;
    std::memcpy(&name, &c.data[i], sizeof name);
    names.push_back(FormatString("%x", name));
  }
  switch (c.slot)
  {
  case SLOT(glDeleteTextures):
    for (const std::string& name : names)
    {
      // Deleting a bound texture returns its bindings in the current context to 0. A new texture
      // may get the same name, so its parameters must go too, or the first ones set on it would
      // look repeated.
      ForgetValue(ctx + "texture/", name);
      ForgetPrefix("textureParameter/" + name + "/");
    }
    break;
  case SLOT(glDeleteBuffers):
  case SLOT(glDeleteFramebuffers):
  case SLOT(glDeleteRenderbuffers):
  case SLOT(glDeleteSamplers):
    // Bindings of a deleted object go back to 0 in this context; the layouts
    // naming a buffer are forgotten whole.
    for (const std::string& name : names)
      for (auto entry = m_State.begin(); entry != m_State.end();)
        entry = entry->second == name || entry->second.find("@" + name) != std::string::npos ||
                        entry->first.find("/" + name + "/") != std::string::npos
                    ? m_State.erase(entry)
                    : std::next(entry);
    break;
  case SLOT(glDeleteVertexArrays):
    for (const std::string& name : names)
    {
      ForgetValue(ctx + "vao", name);
      ForgetPrefix(ctx + "vao" + name + "/");
    }
    break;
  // A successful link or binary load resets the program's uniforms, so setting an old value again
  // afterwards is a change. The first argument is the program in these three calls.
  case SLOT(glLinkProgram):
  case SLOT(glProgramBinary):
  case SLOT(glDeleteProgram): ForgetPrefix(FormatString("uniform/%llx/", (unsigned long long)c.args[0])); break;
  default: break;
  }
}

bool StateModel::Holds(const std::vector<Assignment>& assignments) const
{
  // Without this the loop below would pass for an empty list and each draw call would be reported.
  if (assignments.empty())
    return false;
  for (const Assignment& assignment : assignments)
  {
    const auto found = m_State.find(assignment.first);
    // A missing key means the value is not known yet, so the first call that sets it is not
    // reported.
    if (found == m_State.end() || found->second != assignment.second)
      return false;
  }
  return true;
}

void StateModel::Apply(const std::vector<Assignment>& assignments)
{
  for (const Assignment& assignment : assignments)
    m_State[assignment.first] = assignment.second;
}

}  // namespace

GLStateTrace::GLStateTrace(ApiLayerGLES& layer)
{
  // The copy must come before any slot is replaced, otherwise the wrappers would have no driver
  // function to forward to.
  g_Original = layer.gl;
  g_Calls.clear();
  void** slots = reinterpret_cast<void**>(&layer.gl);
// Null slots stay null, so code that tests an entry point before use still sees that it is absent.
// The name is set either way. The signature comes from the GL header's declaration, not from the
// table member.
#define TRACE_SLOT(function)                                                                \
  g_Names[SLOT(function)] = #function;                                                      \
  if (slots[SLOT(function)] != nullptr)                                                     \
    slots[SLOT(function)] = reinterpret_cast<void*>(                                        \
        &Traced<decltype(&::function)>::template Call<SLOT(function)>);
  TRACED_GL_FUNCTIONS(TRACE_SLOT)
#undef TRACE_SLOT
  m_Layer = &layer;
}

GLStateTrace::~GLStateTrace()
{
  // Puts back the whole table, so the layer must still exist, and a slot changed during the trace
  // loses that change. The recorded calls stay until the next trace starts.
  m_Layer->gl = g_Original;
}

// A reference to the live log: further GL calls append to it and may move its elements.
const std::vector<GLStateTrace::Call>& GLStateTrace::Calls() const { return g_Calls; }

std::string GLStateTrace::Describe(const Call& call)
{
  std::string text = g_Names[call.slot] != nullptr ? g_Names[call.slot] : FormatString("slot%d", call.slot);
  // The calls whose arguments are printed as floats. The log keeps no types, so without this list
  // 0.5 would appear as a large hex number.
  const bool floats = call.slot == SLOT(glClearColor) || call.slot == SLOT(glPolygonOffset) ||
                      call.slot == SLOT(glVertexAttrib4f) || call.slot == SLOT(glTexParameterf) ||
                      call.slot == SLOT(glClearDepthf);
  for (size_t i = 0; i < call.args.size(); ++i)
  {
    // The attribute index, and the target and name of a texture parameter, are integers within
    // otherwise float calls.
    const bool isFloat = floats && !(call.slot == SLOT(glVertexAttrib4f) && i == 0) &&
                         !(call.slot == SLOT(glTexParameterf) && i < 2);
    const int64_t value = int64_t(call.args[i]);
    // From 256 up values are printed in hex, since they are mostly enums: 0xde1, but 5 and -1 in
    // decimal.
    text += isFloat ? FormatString(" %g", AsDouble(call.args[i]))
                    : value >= 0x100 ? FormatString(" %#llx", (long long)value) : FormatString(" %lld", (long long)value);
  }
  if (!call.data.empty())
    text += " [" + Hex(call.data) + "]";
  return text;
}

int GLStateTrace::Count(const char* function) const
{
  int count = 0;
  for (const Call& call : g_Calls)
    count += g_Names[call.slot] != nullptr && std::strcmp(g_Names[call.slot], function) == 0;
  return count;
}

// Also drops what the replay could learn: the next CallsThatChangeNothing starts from unknown
// state, so the first bind after a Clear is not reported.
void GLStateTrace::Clear() { g_Calls.clear(); }

// Replays the log from an empty model on each call. For two equal glBindTexture calls on one unit,
// the first is learnt and the second is reported as "#1".
std::vector<std::string> GLStateTrace::CallsThatChangeNothing() const
{
  StateModel model;
  std::vector<std::string> found;
  for (size_t i = 0; i < g_Calls.size(); ++i)
  {
    const Call& call = g_Calls[i];
    const std::vector<Assignment> assignments = model.Assignments(call);
    // Checked before Apply, after which a call would always match its own assignments.
    if (model.Holds(assignments))
      found.push_back(FormatString("#%zu %s", i, Describe(call).c_str()));
    model.Forget(call);
    model.Apply(assignments);
  }
  return found;
}
