#pragma once
// Making a render texture's colour buffer and a depth buffer the current
// target from the two render-buffer handles scripts pass (in place of a
// render texture). The handles' pending load and store actions are taken
// once, as every activation does.
//
// Threading: main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The value the script layer passes for a render buffer.
struct ScriptRenderBuffer
{
  int32_t renderTextureInstanceID = 0;
  RenderSurfaceHandle surface = nullptr;
};

// face: cube face, -1 none. A colour handle whose render texture is gone (or
// that is the back buffer) activates the back buffer.
void SetRenderTargetFromBuffers(const ScriptRenderBuffer& color, const ScriptRenderBuffer& depth, int mipLevel,
                                int face);

struct RenderBufferActions
{
  uint8_t colorLoad[kMaxColorRenderTargets] = {};
  uint8_t colorStore[kMaxColorRenderTargets] = {};
  uint8_t depthLoad = 0;
  uint8_t depthStore = 0;
};

// Without usable render textures: one target, the back buffer's surfaces,
// no actions.
RenderTargetSetup BuildSurfaceSetupFromBuffers(int count, const ScriptRenderBuffer* colors,
                                               const ScriptRenderBuffer& depth, int mipLevel, int face,
                                               const RenderBufferActions& actions);
