/*
 * Builds and tears down the GL layer and holds the process-wide pointer to the current one;
 * constructing a layer does not install it, SetCurrentApiLayerGLES does.
 */
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

#include <cstring>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"

namespace {
ApiLayerGLES* g_CurrentLayer = nullptr;
}

ApiLayerGLES::ApiLayerGLES()
    : translation(new TranslationTablesGLES()),
      tables(translation),
      debugOutput(new DebugOutputGLES),
      debugOutputLookup(debugOutput)
{
  std::memset(&gl, 0, sizeof(gl));
  debugOutput->layer = this;
  nativeContext = hostos::EaglContext::currentContext();
}

ApiLayerGLES::~ApiLayerGLES()
{
  if (g_CurrentLayer == this)
    g_CurrentLayer = nullptr;
  delete translation;
  delete debugOutput;
}

ApiLayerGLES* GetCurrentApiLayerGLES() { return g_CurrentLayer; }
void SetCurrentApiLayerGLES(ApiLayerGLES* layer) { g_CurrentLayer = layer; }
