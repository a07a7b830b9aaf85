// Draws of a small mesh through the OpenGL ES device (a world matrix and a
// DrawBuffers per object) beside the same draws made straight to GL (the
// matrix product on the CPU, one uniform and one draw call per object), on
// one Mesa context; then the device's draws made through a threaded device
// client, whose main-thread (CPU) time is compared with the device's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "bench/GfxDevice/StraightGLES.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/HostGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

namespace
{
constexpr int kDraws = 1000;
constexpr int kTargetSize = 16;

const char* const kVertexText =
    "#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nin highp vec4 in_POSITION0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n";
const char* const kFragmentText =
    "#version 300 es\nprecision mediump float;\nout lowp vec4 color;\nvoid main() { color = vec4(1.0); }\n";
// A triangle of a few pixels: the draws measure the CPU side.
const float kTriangle[9] = {-0.1f, -0.1f, 0, -0.1f, 0.1f, 0, 0.1f, 0.1f, 0};

std::vector<Matrix4x4f> WorldMatrices()
{
  std::vector<Matrix4x4f> matrices(kDraws);
  for (int i = 0; i < kDraws; ++i)
    matrices[size_t(i)].SetTranslate({std::sin(float(i)) * 0.8f, std::cos(float(i)) * 0.8f, 0});
  return matrices;
}

// The small pbuffer context every draw benchmark renders into, made once
// and current on the calling thread.
hostos::EaglContext& Context()
{
  static std::shared_ptr<hostos::EaglContext> context;
  static hostos::Layer drawable;
  if (context == nullptr)
  {
    // Rasterizing on the calling thread keeps other processes' load from
    // timing the rasterizer threads' hand-offs instead of the draws.
    setenv("LP_NUM_THREADS", "0", 0);
    context = CreateStraightContext(drawable, kTargetSize, kTargetSize);
    // The context moves to a threaded client's worker thread through these.
    GLESHostHooks hooks;
    hooks.acquireContext = [] { return hostos::EaglContext::setCurrentContext(context.get()); };
    hooks.releaseContext = [] { hostos::EaglContext::setCurrentContext(nullptr); };
    hooks.currentContext = []() -> void* { return hostos::EaglContext::currentContext(); };
    SetGLESHostHooks(hooks);
    BuildBuiltinParamNameIndex();  // programs find their built-in matrices by name
  }
  return *context;
}

// Which device the benchmarks last set up. Benchmarks may run in any order
// (interleaved repetitions), so each one sets up the device it uses and
// takes down the other kind first.
enum class DeviceKind
{
  kNone,
  kDirect,
  kThreadedClient,
};
DeviceKind g_DeviceKind = DeviceKind::kNone;

void TakeDownDevice()
{
  // A threaded client's worker gives the context back to this thread as it ends.
  if (g_DeviceKind != DeviceKind::kNone)
    DestroyGfxDevice();
  g_DeviceKind = DeviceKind::kNone;
}

// The OpenGL ES device drawing on this thread.
GfxDeviceGLES& Device()
{
  if (g_DeviceKind != DeviceKind::kDirect)
  {
    TakeDownDevice();
    Context();
    InitializeGfxDevice();
    static_cast<GfxDeviceGLES&>(GetGfxDevice()).DescribeBackBuffer(kTargetSize, kTargetSize);
    g_DeviceKind = DeviceKind::kDirect;
  }
  return static_cast<GfxDeviceGLES&>(GetGfxDevice());
}

// The frame loop of draws, on any device (the real one or a client).
void DrawFrames(benchmark::State& state, GfxDevice& device)
{
  CreateGpuProgramOutput output;
  const std::string snippet = std::string("!!GLES3\n#ifdef VERTEX\n") + kVertexText + "#endif\n#ifdef FRAGMENT\n" +
                              kFragmentText + "#endif\n";
  GpuProgram* program = device.CreateGpuProgram(snippet.c_str(), output);
  VertexBuffer* vertices = device.CreateVertexBuffer();
  device.UpdateVertexBuffer(vertices, 0, 0, sizeof(kTriangle), kTriangle, 0);
  ChannelInfo channels[kVertexChannelCount] = {};
  channels[0] = {0, 0, 0, 3};
  VertexDeclaration* declaration = device.GetVertexDeclaration(channels);
  const VertexStreamSource stream{vertices, 12, 0};
  DrawBuffersRange range;
  range.vertexCount = 3;
  const std::vector<Matrix4x4f> worlds = WorldMatrices();
  std::vector<uint8_t> values;
  output.GetOrCreateParams().PrepareValues(nullptr, nullptr, values, 0, nullptr, nullptr);
  GpuProgram* programs[kShaderStageCount] = {nullptr, program};
  const GpuProgramParameters* params[kShaderStageCount] = {nullptr, output.params};
  const uint8_t* buffers[kShaderStageCount] = {nullptr, values.data()};
  auto* real = dynamic_cast<GfxThreadableDevice*>(&device);
  device.SetViewMatrix(Matrix4x4f());
  device.SetProjectionMatrix(Matrix4x4f());
  for (auto _ : state)
  {
    device.BeginFrame();
    if (real != nullptr)
      real->SetShadersThreadable(programs, params, buffers);
    else
      device.SetShadersMainThread(programs, params, nullptr);
    for (const Matrix4x4f& world : worlds)
    {
      device.SetWorldMatrix(world);
      device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, *output.channelBindings);
    }
    device.EndFrame();
    device.FinishRendering();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
  device.DeleteVertexBuffer(vertices);
  device.DestroyGpuProgram(program);
}

void ThroughDevice(benchmark::State& state) { DrawFrames(state, Device()); }
BENCHMARK(ThroughDevice)->Name("DrawSmallMesh/GfxDevice")->Unit(benchmark::kMicrosecond);

void StraightToGLES(benchmark::State& state)
{
  GfxDeviceGLES& device = Device();
  device.InvalidateState();
  const GLuint program = CompileStraightProgram(kVertexText, kFragmentText, {"in_POSITION0"});
  const GLint mvp = glGetUniformLocation(program, "glstate_matrix_mvp");
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, kTargetSize, kTargetSize);
  const std::vector<Matrix4x4f> worlds = WorldMatrices();
  const Matrix4x4f viewProjection;
  for (auto _ : state)
  {
    glUseProgram(program);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    for (const Matrix4x4f& world : worlds)
    {
      const Matrix4x4f matrix = viewProjection * world;
      glUniformMatrix4fv(mvp, 1, GL_FALSE, matrix.m_Data);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glFinish();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
  glDeleteBuffers(1, &buffer);
  glDeleteProgram(program);
  device.InvalidateState();
}
BENCHMARK(StraightToGLES)->Name("DrawSmallMesh/GLES")->Unit(benchmark::kMicrosecond);

// The same frames through a threaded client in front of its own device,
// whose worker thread owns the context while the client lives.
GfxDevice* ThreadedClient()
{
  if (g_DeviceKind != DeviceKind::kThreadedClient)
  {
    TakeDownDevice();
    Context();
    GfxDevice* client = CreateClientGfxDevice(kGfxRendererOpenGLES3x, kClientDeviceThreaded);
    if (client == nullptr)
      return nullptr;
    SetGfxDevice(client);
    client->AcquireThreadContext();
    static_cast<GfxDeviceGLES*>(static_cast<GfxDeviceClient*>(client)->GetRealDevice())
        ->DescribeBackBuffer(kTargetSize, kTargetSize);
    client->ReleaseThreadContext();
    g_DeviceKind = DeviceKind::kThreadedClient;
  }
  return &GetGfxDevice();
}

void ThroughThreadedClient(benchmark::State& state)
{
  GfxDevice* client = ThreadedClient();
  if (client == nullptr)
    return state.SkipWithError("no device client");
  DrawFrames(state, *client);
}
BENCHMARK(ThroughThreadedClient)->Name("DrawSmallMesh/ThreadedClient")->Unit(benchmark::kMicrosecond);
} // namespace
