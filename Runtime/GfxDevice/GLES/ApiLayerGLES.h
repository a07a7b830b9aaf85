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
// named GL function (declared by the Khronos headers).
#define GLES_CALL(layer, function) (reinterpret_cast<decltype(&::function)>((layer).gl.function))
// The same for slots whose type the ES headers do not declare.
#define GLES_CALL_AS(layer, function, type) (reinterpret_cast<type>((layer).gl.function))

class TranslationTablesGLES;
struct DeviceStencilStateGLES;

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

  GLEntryPoints gl;
  TranslationTablesGLES* translation;        // owned
  const TranslationTablesGLES* tables;       // the same object, for lookups
  DebugOutputGLES* debugOutput;              // owned
  const DebugOutputGLES* debugOutputLookup;  // the same object
  GLStateCacheGLES state;
  void* nativeContext = nullptr;
  bool cacheValid = false;

private:
  int m_Level = kGfxLevelUninitialized;
};

// The layer every GL routine of the device uses; null before Init.
ApiLayerGLES* GetCurrentApiLayerGLES();

// Start-up of the layer, once per device, in order: current context and
// level, entry points, capabilities, translation tables, render-texture
// formats, debug output.
void InitApiLayerGLES(ApiLayerGLES& layer, int level);
