#pragma once
// The GL layer of the OpenGL ES tests, started once per process on a Mesa
// ES context with a pbuffer, at the level named by the first argument
// ("ES2", "ES3" or "ES31"); switches such as "-no-extensions" and
// "-force-clamped" follow it. GpuCaps and the translation tables are filled
// once per process, so each level is its own test process.
#include <string>

#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

struct MesaTestContext
{
  ApiLayerGLES* layer = nullptr;
  int level = 0;
  bool noExtensions = false;
  bool clamped = false;
  std::string probeOutput;  // what the probe printed to the console
};

const MesaTestContext& GetMesaTestContext();
