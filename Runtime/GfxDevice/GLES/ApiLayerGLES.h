#pragma once
// ApiLayerGLES: the OpenGL ES device's GL layer. It owns the entry-point
// table, the translation tables, the debug-output record and the GL state
// cache, and every GL routine of the device goes through the current layer.
//
// Threading: created, initialised and used on the thread that owns the GL
// context. One device, so one current layer per process.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLEntryPoints.h"
#include "Runtime/GfxDevice/GLES/GLIncludes.h"

// Calls a slot of the layer's entry table with the function type of the
// named GL function (declared by the Khronos headers). A slot that was not
// loaded is never called: the call goes to a stand-in that does nothing and
// answers 0, and the name is reported (once).
#define GLES_CALL(layer, function) (GLESEntryPoint<decltype(&::function)>((layer).gl.function, #function))
// The same for slots whose type the ES headers do not declare.
#define GLES_CALL_AS(layer, function, type) (GLESEntryPoint<type>((layer).gl.function, #function))

// Reports an entry point that was called without being loaded, once a name.
void ReportUnloadedGLEntryPoint(const char* name);

template <class Function>
struct UnloadedGLEntryPoint;
template <class Result, class... Arguments>
struct UnloadedGLEntryPoint<Result (*)(Arguments...)>
{
  static Result Call(Arguments...) { return Result(); }
};

template <class Function>
inline Function GLESEntryPoint(void* slot, const char* name)
{
  if (slot != nullptr) [[likely]]
    return reinterpret_cast<Function>(slot);
  ReportUnloadedGLEntryPoint(name);
  return &UnloadedGLEntryPoint<Function>::Call;
}

class TranslationTablesGLES;

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The GL form of a stencil state object: GL values per face.
struct DeviceStencilStateGLES
{
  bool enable = false;
  uint8_t readMask = 0xFF, writeMask = 0xFF;
  struct Face { GLenum compare = GL_ALWAYS, pass = GL_KEEP, fail = GL_KEEP, depthFail = GL_KEEP; } front, back;
};

// The GL form of a blend state object.
struct DeviceBlendStateGLES
{
  uint8_t descriptor[12];
  uint16_t srcColor, dstColor, srcAlpha, dstAlpha;   // GL blend factors
  uint16_t colorOperation, alphaOperation;           // GL blend equations
  uint32_t flags;  // kBlendFlagMinMax when an operation is min or max, kBlendFlagAdvanced for 21..35
};
constexpr uint32_t kBlendFlagMinMax = 1;
constexpr uint32_t kBlendFlagAdvanced = 2;

// Built once when the device creates the state object.
DeviceBlendStateGLES MakeBlendStateGLES(const GfxBlendState& descriptor);
DeviceStencilStateGLES MakeStencilStateGLES(const GfxStencilState& descriptor);

// Names the layer hands out are set to this after deletion: "none".
constexpr GLuint kGLNameNone = 0xFFFFFFFFu;

struct DebugOutputGLES
{
  class ApiLayerGLES* layer = nullptr;
  // Handed to the driver with the callback; nothing in this program fills them.
  const char* functionName = nullptr;
  const char* sourceFile = nullptr;
  int64_t line = 0;
};

constexpr int kGLBufferTargetCount = 14;
constexpr int kGLMaxUniformBufferBindings = 64;
constexpr int kGLMaxTransformFeedbackBindings = 4;
constexpr int kGLMaxShaderStorageBindings = 24;
constexpr int kGLMaxAtomicCounterBindings = 8;
constexpr int kGLMaxVertexAttribs = 11;
constexpr int kGLMaxTextureUnits = 32;

// What the layer last set; compared before every GL call.
struct GLStateCacheGLES
{
  GLuint program = 0;
  bool programUsesPatches = false;
  GLuint framebuffers[2] = {0, 0};              // 0 draw, 1 read
  GLuint buffers[kGLBufferTargetCount] = {};
  GLuint uniformBufferBindings[kGLMaxUniformBufferBindings] = {};
  GLuint transformFeedbackBindings[kGLMaxTransformFeedbackBindings] = {};
  GLuint shaderStorageBindings[kGLMaxShaderStorageBindings] = {};
  GLuint atomicCounterBindings[kGLMaxAtomicCounterBindings] = {};
  GLuint vertexArray = 0;
  struct AttributeLayout
  {
    uint32_t words[6] = {};   // buffer, attribute key, size, stride, offset, kind
    uint8_t extra = 0;
  } attributes[kGLMaxVertexAttribs];
  GLuint contextVertexArray = 0;
  uint32_t enabledAttributes = 0;
  int cullMode = -1;
  int cullFace = 0;  // what glCullFace last set: 1 front, 2 back (kept while culling is off)
  int patchVertices = 0;
  const DeviceStencilStateGLES* stencilState = nullptr;
  int stencilRef = 0;
  uint64_t enabledCapabilities = 0;
  bool wireframe = false;
  GLuint activeTextureUnit = 0;
  struct TextureUnit
  {
    GLuint texture = 0;
    int dimension = 2;
    GLuint sampler = 0;
  } textureUnits[kGLMaxTextureUnits];
  GLuint renderbuffer = kGLNameNone;  // the GL_RENDERBUFFER binding; none: unknown
  GLint viewport[4] = {};
  bool viewportKnown = false;
  // The clear values last sent; each is unknown until sent after a reset.
  float clearColor[4] = {};
  float clearDepth = 1.0f;
  int clearStencil = 0;
  bool clearColorKnown = false, clearDepthKnown = false, clearStencilKnown = false;
};

class ApiLayerGLES
{
public:
  ApiLayerGLES();
  ~ApiLayerGLES();
  ApiLayerGLES(const ApiLayerGLES&) = delete;
  ApiLayerGLES& operator=(const ApiLayerGLES&) = delete;

  int Level() const { return m_Level; }
  void SetLevel(int level) { m_Level = level; }

  // --- State cache: every call compares with the cache first ---------------
  // Puts GL and the cache into a known state (context switch, invalidation).
  void ResetState();
  void Enable(int capability);
  void Disable(int capability);
  GLint GetInteger(GLenum name);
  void SetCullMode(int mode);            // 0 none, 1 front, 2 back
  void SetPolygonFill(bool wireframe);
  void SetPatchVertices(int count);
  void SetStencilState(const DeviceStencilStateGLES* state, int reference);
  void UseProgram(GLuint program, bool usesPatches);
  GLuint CreateShader(int stage, const char* source);
  GLuint CreateProgram(GLuint vertex, GLuint hull, GLuint domain, GLuint geometry, GLuint fragment);
  GLuint CreateComputeProgram(GLuint shader);
  void LinkProgram(GLuint program);
  void DeleteShader(GLuint& shader);
  void DeleteProgram(GLuint& program);
  // False, without a GL call, when the slot already holds the framebuffer.
  bool BindFramebuffer(int slot, GLuint framebuffer);
  GLuint GetBoundFramebuffer(int slot) const { return state.framebuffers[slot]; }
  void DrawBuffers(int count, const GLenum* buffers);
  void SetViewport(GLint x, GLint y, GLsizei width, GLsizei height);
  void BindRenderbuffer(GLuint renderbuffer);
  void SetActiveTextureUnit(int unit);
  void BindTexture(GLuint texture, int dimension);
  void BindTextureOnUnit(int unit, GLuint texture, int dimension);
  void BindSampler(int unit, GLuint sampler);
  void DrawArrays(int topology, int first, int count, int instances);
  void DrawElements(int topology, uintptr_t indexOffset, int count, int baseVertex, int instances);
  void DrawArraysIndirect(int topology, uintptr_t offset);
  void DrawCapture(int topology, int count);
  void Clear(GLbitfield flags, const float color[4], float depth, int stencil);
  void SetVertexAttribute(int index, GLuint buffer, int kind, int size, int componentType, int stride,
                          uintptr_t offset);
  void DisableVertexAttribute(int index);

  // --- Objects ------------------------------------------------------------
  GLuint CreateTextureName(int dimension);
  GLuint CreateTexture(int dimension, int mipCount, int format, bool sRGB, int samples, int width, int height,
                       int depth, bool generateMips);
  void AllocateTextureStorage(GLuint texture, int dimension, int mipCount, int format, bool sRGB, int samples,
                              int width, int height, int depth, bool generateMips);
  void SetTextureSampling(int dimension, int filter, int wrap, int anisotropy, bool hasMipmaps, float lodBias);
  void DeleteTexture(GLuint& texture);
  GLenum BindBuffer(GLuint buffer, int targetIndex);
  void BindElementArrayBuffer(GLuint buffer);
  GLuint CreateBuffer(int targetIndex, size_t size, const void* data, GLenum usage);
  void DeleteBuffer(GLuint& buffer);
  GLuint CreateRenderbuffer(int samples, GLenum internalFormat, int width, int height);
  void DeleteRenderbuffer(GLuint& renderbuffer);
  void DeleteFramebuffer(GLuint& framebuffer);
  void SetTextureSwizzle(int dimension, int swizzle);
  void UploadTextureLevel(int dimension, GLenum target, int format, bool sRGB, int level, int width, int height,
                          int depth, const void* data, size_t dataSize);
  void UploadTextureRegion(GLuint texture, int dimension, int level, int format, bool sRGB, int x, int y, int z,
                           int width, int height, int depth, const void* data, size_t dataSize);
  void GenerateMipmaps(GLuint texture, int dimension);
  GLuint CreateSampler(int filter, int wrap, int anisotropy);
  void DeleteSampler(GLuint& sampler);
  void BindUniformBufferBase(int index, GLuint buffer);
  void BindTransformFeedbackBufferBase(int index, GLuint buffer);
  void BindShaderStorageBufferBase(int index, GLuint buffer);
  void BindAtomicCounterBufferBase(int index, GLuint buffer);
  void BindDrawIndirectBuffer(GLuint buffer);
  void BufferData(GLuint buffer, int targetIndex, size_t size, const void* data, GLenum usage);
  void BufferSubData(GLuint buffer, int targetIndex, size_t offset, size_t size, const void* data);
  void* MapBufferRange(GLuint buffer, int targetIndex, size_t offset, size_t length, GLbitfield access);
  void UnmapBuffer(GLuint buffer, int targetIndex);
  void FlushMappedBufferRange(GLuint buffer, int targetIndex, size_t offset, size_t length);
  void CopyBufferSubData(GLuint source, GLuint destination, size_t sourceOffset, size_t destinationOffset,
                         size_t size);
  GLuint CreateVertexArray();
  void DeleteVertexArray(GLuint& vertexArray);
  void BindVertexArray(GLuint vertexArray);
  // Copies (resolving samples) the whole width x height of `source` into
  // `destination`; maskIndex picks the buffers as for BlitFramebuffer.
  void ResolveFramebuffer(GLuint source, int readBuffer, GLuint destination, int width, int height, int maskIndex);
  struct FramebufferBits
  {
    GLint red, green, blue, alpha, depth, stencil, samples, sampleBuffers, coverageSamples, coverageBuffers;
  };
  FramebufferBits ReadDefaultFramebufferBits();
  void BlitFramebuffer(GLuint source, int readBuffer, GLuint destination, GLuint scratch, int srcX, int srcY,
                       int srcW, int srcH, int dstX, int dstY, int dstW, int dstH, int maskIndex);

  GLEntryPoints gl;
  TranslationTablesGLES* translation;        // owned
  const TranslationTablesGLES* tables;       // the same object, for lookups
  DebugOutputGLES* debugOutput;              // owned
  const DebugOutputGLES* debugOutputLookup;  // the same object
  GLStateCacheGLES state;
  void* nativeContext = nullptr;
  bool cacheValid = false;
  // Set when the element-array binding really changed: the device's vertex
  // layout must be bound again.
  bool vertexLayoutDirty = false;

private:
  int m_Level = kGfxLevelUninitialized;
};

// The layer every GL routine of the device uses; null before Init.
ApiLayerGLES* GetCurrentApiLayerGLES();
void SetCurrentApiLayerGLES(ApiLayerGLES* layer);

// Start-up of the layer, once per device, in order: current context and
// level, entry points, capabilities, translation tables, render-texture
// formats, debug output.
void InitApiLayerGLES(ApiLayerGLES& layer, int level);
