#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <thread>
#include <functional>
#include <vector>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/GLIncludes.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"

namespace
{
constexpr int kPixels = kBackBufferSize * kBackBufferSize;
constexpr uint32_t kClearColor = 1, kClearAll = 7; // colour, depth, stencil bits
using Image = std::vector<uint32_t>;

// A worker over its own main stream, with a small writer over the command
// table. Without a thread the writer plays every published command on the
// calling thread before it waits for a reply.
class WorkerTest : public ::testing::Test
{
protected:
  void Start(bool threaded)
  {
    m_Threaded = threaded;
    worker = std::make_unique<GfxDeviceWorker>(GfxDeviceWorker::kDefaultMaxDepth, &stream);
    device = static_cast<GfxDeviceGLES*>(worker->Startup(kGfxRendererOpenGLES3x, threaded));
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device);
    WithContext([&] {
      SetDeviceTestLevel(GetGpuCaps().gl.level);
      device->DescribeBackBuffer(kBackBufferSize, kBackBufferSize);
    });
  }
  void TearDown() override
  {
    if (worker == nullptr)
      return;
    if (m_Threaded && !worker->IsQuitting())
      Send<kGfxCmd_Quit>();
    SetGfxDevice(nullptr);
    worker.reset();
  }

  template <uint32_t ID, class... Args>
  void Send(const Args&... args)
  {
    BeginGfxCommand<ID>(stream, args...);
    Finish<ID>();
  }
  // Publishes as the command's mark says and waits for a reply command.
  template <uint32_t ID>
  void Finish()
  {
    EndGfxCommand<ID>(stream);
    if (GfxCommand<ID>::publish == kGfxPublishWait)
    {
      Play();
      worker->WaitForReply();
    }
  }
  // Without a thread: runs everything written so far on this thread.
  void Play()
  {
    if (m_Threaded)
      return;
    stream.CommitWrite();
    while (worker->GetDepth() > 0 || stream.GetReadStreamPosition() != stream.GetWriteStreamPosition())
      worker->RunCommand(worker->GetCurrentReader());
  }
  // Runs `work` on this thread holding the graphics context, lent by the
  // worker thread when there is one.
  void WithContext(const std::function<void()>& work)
  {
    if (m_Threaded)
    {
      Send<kGfxCmd_AcquireThreadContext>();
      device->AcquireThreadContext();
      SetRealGfxDeviceThreadOwnership();
    }
    work();
    if (m_Threaded)
    {
      device->ReleaseThreadContext();
      Send<kGfxCmd_ReleaseThreadContext>();
    }
  }
  Image Capture()
  {
    Image pixels(kPixels);
    bool captured = false;
    Send<kGfxCmd_CaptureScreenshot>(GfxCmdCaptureScreenshot{0, 0, kBackBufferSize, kBackBufferSize,
                                                            reinterpret_cast<uint8_t*>(pixels.data()), &captured});
    EXPECT_TRUE(captured);
    return pixels;
  }

  CrossThreadStreamBuffer stream{CrossThreadStreamBuffer::kModeThreadedRing, 1 << 16};
  std::unique_ptr<GfxDeviceWorker> worker;
  GfxDeviceGLES* device = nullptr;
  bool m_Threaded = false;
};

const float kBlue[4] = {0.2f, 0.4f, 0.6f, 1};
const float kGreen[4] = {0, 1, 0, 1};
const RectInt kScissor{4, 4, 8, 8};
const std::vector<float> kTriangle = {-1, -1, 0, -1, 1, 0, 1, -1, 0}; // the lower-left half

// The scene with direct device calls on the thread that holds the context.
Image RenderSceneDirect(GfxDeviceGLES& device)
{
  device.SetRenderTargets(BackBufferSetup());
  device.Clear(kClearAll, kBlue, 1, 0);
  device.SetScissorRect(kScissor);
  device.Clear(kClearColor, kGreen, 1, 0);
  device.DisableScissor();
  device.SetWorldMatrix(Matrix4x4f());
  device.SetViewMatrix(Matrix4x4f());
  device.SetProjectionMatrix(Matrix4x4f());
  TestProgram program(ColorSnippet());
  SetColor(1, 0, 0, 1);
  program.Apply();
  TestMesh mesh(kTriangle);
  mesh.Draw(program.output.GetOrCreateChannelBindings());
  Image pixels(kPixels);
  device.CaptureScreenshot(0, 0, kBackBufferSize, kBackBufferSize, reinterpret_cast<uint8_t*>(pixels.data()));
  return pixels;
}

class SceneTest : public WorkerTest
{
protected:
  // The same scene written as a stream.
  Image RenderSceneStream()
  {
    ThreadedRenderSurface* noSurface = nullptr;
    RenderTargetSetup setup;
    setup.color[0] = reinterpret_cast<RenderSurfaceHandle>(noSurface);
    setup.colorCount = 1;
    Send<kGfxCmd_SetRenderTargets>(GfxCmdSetRenderTargets{setup});
    Send<kGfxCmd_Clear>(GfxCmdClear{kClearAll, {kBlue[0], kBlue[1], kBlue[2], kBlue[3]}, 1, 0});
    Send<kGfxCmd_SetScissorRect>(kScissor);
    Send<kGfxCmd_Clear>(GfxCmdClear{kClearColor, {0, 1, 0, 1}, 1, 0});
    Send<kGfxCmd_DisableScissor>();
    Send<kGfxCmd_SetWorldMatrix>(Matrix4x4f());
    Send<kGfxCmd_SetViewMatrix>(Matrix4x4f());
    Send<kGfxCmd_SetProjectionMatrix>(Matrix4x4f());

    const std::string source = ColorSnippet();
    CreateGpuProgramOutput output;
    GpuProgram* program = nullptr;
    Send<kGfxCmd_CreateGpuProgram>(GfxCmdCreateGpuProgram{source.c_str(), &output, &program});
    EXPECT_NE(program, nullptr);
    std::vector<uint8_t> values;
    SetColor(1, 0, 0, 1);
    output.GetOrCreateParams().PrepareValues(Sheet().Sheet(), nullptr, values, 0, nullptr, nullptr);
    GfxCmdSetShaders shaders = {};
    shaders.programs[kShaderStageVertex] = program;
    shaders.params[kShaderStageVertex] = output.params;
    shaders.dataSizes[kShaderStageVertex] = int32_t(values.size());
    BeginGfxCommand<kGfxCmd_SetShadersMainThread>(stream, shaders);
    WriteGfxArray(stream, values.data(), int32_t(values.size()));
    Finish<kGfxCmd_SetShadersMainThread>();

    auto* vertices = new ThreadedVertexBuffer;
    Send<kGfxCmd_CreateVertexBuffer>(vertices);
    const uint32_t size = uint32_t(kTriangle.size() * sizeof(float));
    BeginGfxCommand<kGfxCmd_UpdateVertexBuffer>(stream, GfxCmdUpdateBuffer{vertices, 0, 0, size, 0, 1});
    WriteGfxDataBlock(stream, kTriangle.data(), size, false, false);
    Finish<kGfxCmd_UpdateVertexBuffer>();
    GfxCmdVertexDescription description = {};
    description.channels[0] = {0, 0, 0, 3};
    auto* declaration = new ThreadedVertexDeclaration(description.channels);
    Send<kGfxCmd_GetVertexDeclaration>(declaration, description);
    GfxCmdDrawBuffers draw = {nullptr, 1, 1, declaration, output.GetOrCreateChannelBindings()};
    const GfxCmdVertexStream vertexStream{vertices, 12, 0};
    DrawBuffersRange range;
    range.vertexCount = 3;
    BeginGfxCommand<kGfxCmd_DrawBuffers>(stream, draw);
    WriteGfxArray(stream, &vertexStream, 1);
    WriteGfxArray(stream, &range, 1);
    Finish<kGfxCmd_DrawBuffers>();
    Image pixels = Capture();

    Send<kGfxCmd_DeleteVertexBuffer>(vertices);
    Send<kGfxCmd_FinishRendering>();
    WithContext([&] { delete program; });
    delete declaration;
    return pixels;
  }
};

TEST_F(SceneTest, StreamReplaysAsDirectCallsWithoutAndWithTheThread)
{
  Start(false);
  const Image direct = RenderSceneDirect(*device);
  EXPECT_EQ(direct[0], Rgba(255, 0, 0));                              // the triangle
  EXPECT_EQ(direct[kPixels - 1], Rgba(51, 102, 153));                 // the clear
  EXPECT_EQ(direct[6 * kBackBufferSize + 10], Rgba(0, 255, 0));       // the scissored clear
  EXPECT_EQ(worker->GetThread(), nullptr);
  EXPECT_EQ(RenderSceneStream(), direct);
  TearDown();

  Start(true);
  ASSERT_NE(worker->GetThread(), nullptr);
  EXPECT_STREQ(worker->GetThread()->GetName(), "KyvexGfxDeviceWorker");
  EXPECT_EQ(RenderSceneStream(), direct);
}

TEST_F(WorkerTest, CommandsWithoutReleaseStillFreeTheirRingSpace)
{
  Start(true);
  // Many times the ring's size of published commands that release nothing themselves.
  for (int i = 0; i < 4000; ++i)
  {
    Send<kGfxCmd_SetWorldMatrix>(Matrix4x4f());
    stream.CommitWrite();
  }
  Send<kGfxCmd_FinishRendering>();
  EXPECT_GT(stream.GetReadStreamPosition(), 4 * (1u << 16));
}

TEST_F(WorkerTest, UnknownIDIsReportedAndTheNextCommandRuns)
{
  Start(false);
  ConsoleCapture capture;
  Send<kGfxCmd_SetDeviceValue>(5u);
  stream.WriteValue<uint32_t>(10093);
  Send<kGfxCmd_SetDeviceValue>(6u);
  Play();
  EXPECT_NE(capture.Text().find("Gfx command not handled: 10093 (Last command: 10003)"), std::string::npos);
  EXPECT_EQ(device->GetDeviceValue(), 6);
}

TEST_F(WorkerTest, BufferWritePastTheEndIsRefusedAndTheStreamStaysInStep)
{
  Start(false);
  const uint8_t initial[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint8_t patch[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  auto* indices = new ThreadedIndexBuffer;
  auto* vertices = new ThreadedVertexBuffer;
  Send<kGfxCmd_CreateIndexBuffer>(indices);
  Send<kGfxCmd_CreateVertexBuffer>(vertices);
  BeginGfxCommand<kGfxCmd_UpdateIndexBuffer>(stream, GfxCmdUpdateBuffer{indices, 0, 0, 8, 0, 1});
  WriteGfxDataBlock(stream, initial, 8, false, false);
  BeginGfxCommand<kGfxCmd_UpdateVertexBuffer>(stream, GfxCmdUpdateBuffer{vertices, 0, 0, 8, 0, 1});
  WriteGfxDataBlock(stream, initial, 8, false, false);

  ConsoleCapture capture;
  BeginGfxCommand<kGfxCmd_EndIndexBufferWrite>(stream, GfxCmdEndBufferWrite{indices, 4, 8});
  WriteGfxDataBlock(stream, patch, 8, false, false);
  BeginGfxCommand<kGfxCmd_EndVertexBufferWrite>(stream, GfxCmdEndBufferWrite{vertices, 1, 8});
  WriteGfxDataBlock(stream, patch, 8, false, false);
  Send<kGfxCmd_SetDeviceValue>(7u);
  Play();
  EXPECT_NE(capture.Text().find("Illegal offset/size in BeginWriteIndices()"), std::string::npos);
  EXPECT_NE(capture.Text().find("Illegal offset/size in BeginWriteVertices()"), std::string::npos);
  EXPECT_EQ(device->GetDeviceValue(), 7);

  // The buffers kept their contents: a write inside reads them back.
  for (GfxBuffer* buffer : {static_cast<GfxBuffer*>(indices->real), static_cast<GfxBuffer*>(vertices->real)})
  {
    void* mapped = buffer == indices->real ? device->BeginIndexBufferWrite(indices->real, 0, 8)
                                           : device->BeginVertexBufferWrite(vertices->real, 0, 8);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, initial, 8), 0);
    if (buffer == indices->real)
      device->EndIndexBufferWrite(indices->real, 0);
    else
      device->EndVertexBufferWrite(vertices->real, 0);
  }
  Send<kGfxCmd_DeleteIndexBuffer>(indices);
  Send<kGfxCmd_DeleteVertexBuffer>(vertices);
  Play();
}

TEST_F(WorkerTest, RenderTargetsWithoutARealSurfaceBindTheBackBuffer)
{
  Start(false);
  TestRenderTexture texture(8, 8);
  ThreadedRenderSurface failed;  // creation failed: no real surface
  ThreadedRenderSurface working;
  working.real = texture.surface;
  struct Case
  {
    ThreadedRenderSurface* color;
    RenderSurfaceHandle expected;
  };
  const Case cases[] = {{nullptr, device->GetBackBufferColorSurface()},
                        {&failed, device->GetBackBufferColorSurface()},
                        {&working, texture.surface}};
  for (const Case& c : cases)
  {
    RenderTargetSetup setup;
    setup.color[0] = reinterpret_cast<RenderSurfaceHandle>(c.color);
    setup.colorCount = 1;
    Send<kGfxCmd_SetRenderTargets>(GfxCmdSetRenderTargets{setup});
    Play();
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), c.expected);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), device->GetBackBufferDepthSurface());
  }
  device->SetRenderTargets(BackBufferSetup());
}

TEST_F(WorkerTest, StateCommandsReachTheDevice)
{
  Start(false);
  auto* vertices = new ThreadedVertexBuffer;
  Send<kGfxCmd_CreateVertexBuffer>(vertices);
  Send<kGfxCmd_SetUserBackfaceMode>(1);
  Send<kGfxCmd_SetForceCullMode>(2u);
  Send<kGfxCmd_SetUserDepthBias>(1.5f, 2.5f);
  Send<kGfxCmd_SetViewport>(RectInt{1, 2, 3, 4});
  Send<kGfxCmd_SetScissorRect>(RectInt{2, 3, 4, 5});
  Send<kGfxCmd_CountSetPassCall>();
  WriteGfxNamingCommand<kGfxCmd_SetVertexBufferName>(stream, vertices, "Quad vertices");
  Play();
  EXPECT_TRUE(device->GetUserBackfaceMode());
  EXPECT_EQ(device->GetForceCullMode(), 2);
  EXPECT_EQ(device->GetUserDepthBias(), 1.5f);
  EXPECT_EQ(device->GetUserSlopeDepthBias(), 2.5f);
  EXPECT_EQ(device->GetViewport(), (RectInt{1, 2, 3, 4}));
  EXPECT_TRUE(device->IsScissorEnabled());
  EXPECT_EQ(device->GetScissorRect(), (RectInt{2, 3, 4, 5}));
  EXPECT_EQ(device->GetFrameStats().GetSetPassCalls(), 1u);
  // The naming command's text was consumed: the commands after it run.
  Send<kGfxCmd_DeleteVertexBuffer>(vertices);
  Send<kGfxCmd_DisableScissor>();
  Play();
  EXPECT_FALSE(device->IsScissorEnabled());
}

// The texels of a texture, read through a framebuffer on this thread.
std::vector<uint32_t> ReadTexture(GfxDeviceGLES& device, TextureID texture, int width, int height)
{
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         GLuint(device.GetNativeTexturePointer(texture)), 0);
  std::vector<uint32_t> texels(size_t(width) * height);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  device.InvalidateState();
  return texels;
}

TEST_F(WorkerTest, UploadLargerThanTheRingPassesThroughToTheTexture)
{
  Start(true);
  constexpr int kWidth = 256, kHeight = 128, kRGBA32 = 4; // 128 KiB, twice the ring
  std::vector<uint32_t> texels(kWidth * kHeight);
  for (size_t i = 0; i < texels.size(); ++i)
    texels[i] = uint32_t(i * 2654435761u) | 0xFF000000u;
  const uint32_t size = uint32_t(texels.size() * 4);
  const TextureID texture = AllocateTextureID();
  BeginGfxCommand<kGfxCmd_UploadTexture2D>(
    stream, GfxCmdUploadTexture2D{texture, 2, size, kWidth, kHeight, kRGBA32, 1, 0, 0, 0});
  WriteGfxDataBlock(stream, texels.data(), size, false, false);
  Finish<kGfxCmd_UploadTexture2D>();
  Send<kGfxCmd_FinishRendering>();
  EXPECT_EQ(worker->GetScratchCapacity(), 0u); // a one-time upload keeps no memory
  WithContext([&] { EXPECT_EQ(ReadTexture(*device, texture, kWidth, kHeight), texels); });
  Send<kGfxCmd_DeleteTexture>(texture);
}

// The statistics clock the test moves by hand.
std::atomic<double> g_StatsNow{0};
double StatsClock() { return g_StatsNow.load(); }

double MonotonicSeconds()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

TEST_F(WorkerTest, RepliesPresentsFencesAndWaitTime)
{
  GfxDeviceStats::SetClock(&StatsClock);
  g_StatsNow = 1.0;
  Start(true);

  // Each reply command is answered by one signal: a missing signal would
  // hang the wait, an extra one would let a later wait return early.
  Send<kGfxCmd_FinishRendering>();
  Send<kGfxCmd_FinishRendering>();

  // Two presents without a BeginFrame: only the first asks for a signal.
  Send<kGfxCmd_PresentFrame>(GfxCmdPresentFrame{1, 0, {}, 1});
  Send<kGfxCmd_PresentFrame>(GfxCmdPresentFrame{0, 0, {}, 2});
  worker->WaitForPresent();
  Send<kGfxCmd_BeginFrame>();
  Send<kGfxCmd_EndFrame>();

  // Fences: a later one returns after its command, a passed one at once
  // (the client refuses fences it never issued).
  Send<kGfxCmd_InsertCPUFence>();
  worker->WaitForCPUFence(1);
  EXPECT_EQ(worker->GetCompletedFences(), 1);
  worker->WaitForCPUFence(1);
  worker->WaitForCPUFence(0);

  // The frame: the worker sleeps on the stream for 20 ms between the two
  // statistics commands; the render time of a 50 ms frame leaves that out.
  const double begin = MonotonicSeconds();
  Send<kGfxCmd_BeginFrameStats>();
  stream.CommitWrite();
  Thread::Sleep(0.02);
  g_StatsNow = 1.050;
  Send<kGfxCmd_EndFrameStats>();
  Send<kGfxCmd_SynchronizeStats>();
  Send<kGfxCmd_FinishRendering>();
  const double elapsed = MonotonicSeconds() - begin; // the worker's sleep ended in here
  GfxDeviceStats snapshot;
  worker->GetStatsSnapshot(snapshot);
  EXPECT_LE(snapshot.GetFrameRenderTime(), 0.045); // at least 5 ms of waiting taken out
  EXPECT_GE(snapshot.GetFrameRenderTime(), 0.050 - elapsed - 1e-4); // never more than it waited
  Send<kGfxCmd_Quit>();
  GfxDeviceStats::SetClock(nullptr);
}

// Lists of commands recorded as a display list would be.
ThreadedDisplayList* RecordList(const std::function<void(CrossThreadStreamBuffer&)>& record)
{
  CrossThreadStreamBuffer recording(CrossThreadStreamBuffer::kModeGrowable, 0);
  record(recording);
  WriteGfxCommand<kGfxCmd_EndDisplayList>(recording);
  const uint8_t* bytes = recording.GetBuffer();
  return new ThreadedDisplayList({bytes, bytes + recording.GetAllocatedSize()});
}

TEST_F(WorkerTest, NestedDisplayListsReturnToTheirCallers)
{
  Start(false);
  ThreadedDisplayList* inner = RecordList([](CrossThreadStreamBuffer& s) {
    WriteGfxCommand<kGfxCmd_SetDeviceValue>(s, 2u);
  });
  ThreadedDisplayList* outer = RecordList([&](CrossThreadStreamBuffer& s) {
    WriteGfxCommand<kGfxCmd_SetDeviceValue>(s, 1u);
    inner->AddRef(); // the call's reference
    WriteGfxCommand<kGfxCmd_CallDisplayList>(s, inner);
    WriteGfxCommand<kGfxCmd_SetDeviceValue>(s, 3u);
  });
  inner->Release(); // only the outer list's call keeps it
  Send<kGfxCmd_CallDisplayList>(outer); // takes over the recorder's reference
  Send<kGfxCmd_SetDeviceValue>(4u);
  stream.CommitWrite();

  const int destroyed = ThreadedDisplayList::GetDestroyedCount();
  struct Step
  {
    int depth, value, destroyed;
  };
  const Step steps[] = {{1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 1}, {1, 3, 1}, {0, 3, 2}, {0, 4, 2}};
  for (const Step& step : steps)
  {
    worker->RunCommand(worker->GetCurrentReader());
    EXPECT_EQ(worker->GetDepth(), step.depth);
    EXPECT_EQ(device->GetDeviceValue(), step.value);
    EXPECT_EQ(ThreadedDisplayList::GetDestroyedCount() - destroyed, step.destroyed);
  }
  EXPECT_EQ(&worker->GetCurrentReader(), &stream);
}

TEST_F(WorkerTest, FifthNestingLevelIsRefused)
{
  Start(false);
  ThreadedDisplayList* deepest = RecordList([](CrossThreadStreamBuffer& s) {
    WriteGfxCommand<kGfxCmd_SetDeviceValue>(s, 99u);
  });
  ThreadedDisplayList* list = deepest;
  for (uint32_t level = 4; level >= 1; --level)
  {
    ThreadedDisplayList* callee = list;
    list = RecordList([&](CrossThreadStreamBuffer& s) {
      WriteGfxCommand<kGfxCmd_SetDeviceValue>(s, level);
      WriteGfxCommand<kGfxCmd_CallDisplayList>(s, callee);
    });
  }
  const int destroyed = ThreadedDisplayList::GetDestroyedCount();
  ConsoleCapture capture;
  Send<kGfxCmd_CallDisplayList>(list);
  Send<kGfxCmd_SetDeviceValue>(5u);
  Play();
  EXPECT_NE(capture.Text().find("Display list nested deeper than 4 levels"), std::string::npos);
  EXPECT_EQ(device->GetDeviceValue(), 5);
  EXPECT_EQ(ThreadedDisplayList::GetDestroyedCount() - destroyed, 5);
  EXPECT_EQ(worker->GetDepth(), 0);
}

TEST_F(WorkerTest, DirectPlaybackRunsAListToItsEnd)
{
  Start(false);
  ThreadedDisplayList* list = RecordList([](CrossThreadStreamBuffer& s) {
    WriteGfxCommand<kGfxCmd_SetDeviceValue>(s, 8u);
  });
  worker->PlayDisplayListDirect(list);
  EXPECT_EQ(device->GetDeviceValue(), 8);
  EXPECT_EQ(worker->GetDepth(), 0);
  worker->PlayDisplayListDirect(list); // the recorder's reference kept it
  list->Release();
}

// Records the thread the run loop runs on. It does so before the loop: once
// the loop has run the quit command the owner may already be destroying this
// object (the base destructor joins the thread), so nothing of it may be
// touched after the loop returns.
class RecordingWorker : public GfxDeviceWorker
{
public:
  RecordingWorker(CrossThreadStreamBuffer* stream, std::thread::id& loopThread)
    : GfxDeviceWorker(kDefaultMaxDepth, stream), m_LoopThread(loopThread)
  {
  }
  void RunLoop() override
  {
    m_LoopThread = std::this_thread::get_id();
    GfxDeviceWorker::RunLoop();
  }

private:
  std::thread::id& m_LoopThread;
};

TEST_F(WorkerTest, QuitIsLastAndTheDeviceDiesOnTheDestroyingThread)
{
  std::thread::id loopThread;
  worker = std::make_unique<RecordingWorker>(&stream, loopThread);
  m_Threaded = true;
  ASSERT_NE(worker->Startup(kGfxRendererOpenGLES3x, true), nullptr);
  Send<kGfxCmd_SetDeviceValue>(3u);
  Send<kGfxCmd_Quit>(); // the writer waits for the worker here
  worker.reset();       // joins, then destroys the device here
  EXPECT_EQ(GfxDeviceWorker::GetLastCommandID(), int32_t(kGfxCmd_Quit));
  EXPECT_NE(loopThread, std::thread::id());
  EXPECT_NE(loopThread, std::this_thread::get_id());
  // The destroying thread took the context back for the device's last calls,
  // and the real-device registration is gone.
  EXPECT_NE(hostos::EaglContext::currentContext(), nullptr);
  bool registered = true;
  std::thread([&] { registered = !IsRealGfxDeviceThread(); }).join();
  EXPECT_FALSE(registered);
}
} // namespace
