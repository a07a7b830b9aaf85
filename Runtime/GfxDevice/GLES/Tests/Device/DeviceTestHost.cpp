/*
 * Runs the linked tests against one device whose graphics context is reached through hooks.
 * RunDeviceTests stores the back buffer size, installs the hooks and the host API, then creates
 * the device under a console capture. The context and drawable are file globals because the hooks
 * capture nothing. Tests reach the results through GetDeviceTestContext and Sheet; the sheet
 * exists only while RunDeviceTests runs.
 */
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/HostGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace {
DeviceTestContext g_Context;
FakeShaderSheet* g_Sheet = nullptr;
std::shared_ptr<hostos::EaglContext> g_Eagl;
hostos::Layer g_Drawable;
// Must be set before the device is created: InitializeHost is passed only the API and takes the
// size from here.
int g_BackBufferSize = 0;

bool InitializeHost(int api)
{
  std::string error;
  // Every api but 2 asks for an ES3 context, so 3 and 4 share one.
  g_Eagl = hostos::EaglContext::create(api == 2 ? hostos::RenderingApi::GLES2 : hostos::RenderingApi::GLES3,
                                       nullptr, &error);
  if (!g_Eagl || !hostos::EaglContext::setCurrentContext(g_Eagl.get()))
  {
    std::fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
    return false;
  }
  // Sizing a renderbuffer from the drawable sizes the pbuffer with it.
  g_Drawable.bounds.size = {double(g_BackBufferSize), double(g_BackBufferSize)};
  GLuint renderbuffer = 0;
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  const bool sized = g_Eagl->renderbufferStorageFromDrawable(g_Drawable);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  return sized;
}

bool CreateDevice(int api)
{
  if (api != 4)
    return InitializeGfxDevice();
  GfxDevice* device = CreateGfxDeviceGLES(kGfxLevelES31Ext);
  SetGfxDevice(device);
  return device != nullptr;
}
}  // namespace

const DeviceTestContext& GetDeviceTestContext() { return g_Context; }
FakeShaderSheet& Sheet() { return *g_Sheet; }

int DeviceTestApiFromArgument(const char* level)
{
  const char* levels[] = {"ES2", "ES3", "ES31"};
  // The index plus 2 is the API, so the order of the names matters: "ES31" at index 2 gives 4.
  for (int i = 0; i < 3; ++i)
    if (level && std::strcmp(level, levels[i]) == 0)
      return i + 2;
  return 0;
}

int RunDeviceTests(int argc, char** argv, int api, int backBufferSize)
{
  g_BackBufferSize = backBufferSize;
  SetupCommandLine(argc, argv);
  GLESHostHooks hooks;
  hooks.initialize = InitializeHost;
  hooks.acquireContext = [] { return hostos::EaglContext::setCurrentContext(g_Eagl.get()); };
  hooks.releaseContext = [] { hostos::EaglContext::setCurrentContext(nullptr); };
  hooks.currentContext = []() -> void* { return hostos::EaglContext::currentContext(); };
  SetGLESHostHooks(hooks);
  SetGfxHostRenderingAPI(api);
  auto sheet = std::make_unique<FakeShaderSheet>();
  g_Sheet = sheet.get();
  {
    // The inner scope ends this capture before the tests run, as some take their own.
    ConsoleCapture capture;
    const bool created = CreateDevice(api);
    g_Context.startupOutput = capture.Text();
    if (!created)
    {
      std::fprintf(stderr, "no device:\n%s", g_Context.startupOutput.c_str());
      return 1;
    }
  }
  g_Context.level = GetGpuCaps().gl.level;
  Device().DescribeBackBuffer(backBufferSize, backBufferSize);
  const int result = RUN_ALL_TESTS();
  // The device goes first, while the hooks can still make g_Eagl current.
  DestroyGfxDevice();
  sheet.reset();
  hostos::EaglContext::setCurrentContext(nullptr);
  g_Eagl.reset();
  return result;
}
