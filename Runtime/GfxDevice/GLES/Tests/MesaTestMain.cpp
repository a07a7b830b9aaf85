/*
 * Runs the GLES tests on a live OpenGL ES context. The first argument picks the level, the layer
 * probes the context while console output is captured, and layer, level, switches and probe text
 * go into one global that the tests read through GetMesaTestContext. That global must be filled
 * before RUN_ALL_TESTS. The exit code is 2 for a bad level, 1 without a context, otherwise the
 * gtest result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/MesaContext.h"

namespace {
MesaTestContext g_Context;

int LevelFromName(const char* name)
{
  if (std::strcmp(name, "ES2") == 0)
    return kGfxLevelES2;
  if (std::strcmp(name, "ES3") == 0)
    return kGfxLevelES3;
  if (std::strcmp(name, "ES31") == 0)
    return kGfxLevelES31;
  return 0;
}
}  // namespace

const MesaTestContext& GetMesaTestContext() { return g_Context; }

int main(int argc, char** argv)
{
  StartTestRuntime();
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has taken its own flags out of argv by now, so a --gtest_filter before the
  // level does not shift it.
  const int level = argc > 1 ? LevelFromName(argv[1]) : 0;
  if (!level)
  {
    std::fprintf(stderr, "usage: %s ES2|ES3|ES31 [-no-extensions] [-force-clamped]\n", argv[0]);
    return 2;
  }
  SetupCommandLine(argc, argv);
  std::string error;
  auto context = hostos::EaglContext::create(level == kGfxLevelES2 ? hostos::RenderingApi::GLES2
                                                                   : hostos::RenderingApi::GLES3,
                                             nullptr, &error);
  if (!context || !hostos::EaglContext::setCurrentContext(context.get()))
  {
    std::fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
    return 1;
  }
  auto layer = std::make_unique<ApiLayerGLES>();
  {
    ConsoleCapture capture;
    InitApiLayerGLES(*layer, level);
    g_Context.probeOutput = capture.Text();
  }
  layer->ResetState();
  g_Context.layer = layer.get();
  g_Context.level = level;
  g_Context.noExtensions = HasCommandLineSwitch("no-extensions");
  g_Context.clamped = HasCommandLineSwitch("force-clamped");
  const int result = RUN_ALL_TESTS();
  // The layer goes while its context is still current; the context is unbound before it is
  // destroyed.
  layer.reset();
  hostos::EaglContext::setCurrentContext(nullptr);
  context.reset();
  StopTestRuntime();
  return result;
}
