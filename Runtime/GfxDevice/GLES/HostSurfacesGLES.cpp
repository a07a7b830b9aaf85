/*
 * Wraps GL objects made by the host in the device's own surface records and draws to and from
 * them. Surfaces are filled first, then joined to a framebuffer by their colour/depth pair;
 * activating a pair looks that framebuffer up, and clears and blits then act on it. When a surface
 * is refilled or freed, the device's cached framebuffers over it are dropped first. File-wide
 * state holds the pair map, the current targets and a blit program built on first use, with no
 * locking of its own.
 */
#include "Runtime/GfxDevice/GLES/HostSurfacesGLES.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <utility>

#include "Runtime/GfxDevice/GLES/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace {
constexpr int kDrawSlot = 0;

// Keys are bare surface addresses, so entries must go before a surface is freed: a later surface
// at the same address would otherwise find a framebuffer it was never attached to.
std::map<std::pair<const RenderSurfaceBase*, const RenderSurfaceBase*>, GLuint> g_AttachedFramebuffers;
HostRenderTargetsGLES g_Targets;

struct Blitter
{
  GLuint program = 0;
  GLuint vertices = 0;
  GLint samplerLocation = -1;
} g_Blitter;

// GLSL ES 1.00 so that OpenGL ES 2 and 3 contexts both take it.
const char* const kBlitVertex =
    "attribute vec2 position;\n"
    "varying vec2 uv;\n"
    "void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }\n";
const char* const kBlitFragment =
    "precision mediump float;\n"
    "uniform sampler2D source;\n"
    "varying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(source, uv); }\n";

ApiLayerGLES& Layer() { return *GetCurrentApiLayerGLES(); }

// Builds the program and quad once; a non-zero program marks both as ready. A failed link leaves
// g_Blitter untouched, so the next blit tries again.
bool EnsureBlitter(ApiLayerGLES& gl)
{
  if (g_Blitter.program)
    return true;
  GLuint vertex = gl.CreateShader(0, kBlitVertex);
  GLuint fragment = gl.CreateShader(4, kBlitFragment);
  GLuint program = gl.CreateProgram(vertex, 0, 0, 0, fragment);
  // An attribute location takes effect at link time, so it is set before LinkProgram;
  // BlitTextureGLES feeds the quad to location 0.
  GLES_CALL(gl, glBindAttribLocation)(program, 0, "position");
  gl.LinkProgram(program);
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  GLint linked = 0;
  GLES_CALL(gl, glGetProgramiv)(program, GL_LINK_STATUS, &linked);
  if (!linked)
  {
    gl.DeleteProgram(program);
    return false;
  }
  // Corners in triangle-strip order. The vertex shader maps -1 to 0 and 1 to 1, so corner (1, -1)
  // samples at uv (1, 0).
  const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  g_Blitter.program = program;
  g_Blitter.samplerLocation = GLES_CALL(gl, glGetUniformLocation)(program, "source");
  g_Blitter.vertices = gl.CreateBuffer(1, sizeof(quad), quad, GL_STATIC_DRAW);
  return true;
}

RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES*>(surface); }

// A host surface is refilled or freed when the host rebuilt or dropped its
// GL objects: the OpenGL ES device's framebuffers over it were made over the
// old storage and go (a display surface rebuilt after a rotation or a new
// resolution keeps its record, so the device would else draw into deleted
// buffers). A rebuild also changed GL state behind the device (binds, the
// layer's reset), so the device sends its state again on the next draw.
void ForgetDeviceFramebuffers(RenderSurfaceBase* surface, bool rebuilt)
{
  if (!IsGfxDevice())
    return;
  auto* device = dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice());
  if (!device)
    return;
  device->GetFramebufferCache().ForgetHostSurface(surface);
  if (rebuilt)
    device->InvalidateState();
}

}  // namespace

namespace {
// The host's texture leaves the texture ID map; the GL texture stays the host's.
void ForgetExternalTexture(RenderSurfaceBase* surface)
{
  if (TextureRecordGLES* record = surface->textureID ? FindTextureRecordGLES(surface->textureID) : nullptr)
  {
    // The map entry is cleared before the record is deleted, so the ID never leads to freed
    // memory.
    SetNativeTexture(surface->textureID, 0);
    delete record;
  }
}
}  // namespace

TextureID RegisterExternalGLTexture(RenderSurfaceBase* surface, GLuint texture)
{
  if (!texture)
    return 0;
  if (!surface->textureID)
    surface->textureID = AllocateTextureID();
  TextureRecordGLES* record = FindTextureRecordGLES(surface->textureID);
  if (!record)
  {
    record = new TextureRecordGLES;
    SetNativeTexture(surface->textureID, reinterpret_cast<intptr_t>(record));
  }
  // An ID the surface already holds is kept and just points at the new GL name, so users of the ID
  // follow a rebuilt texture.
  record->name = texture;
  record->dimension = 2;
  return surface->textureID;
}

GLuint GetRegisteredGLTexture(TextureID texture)
{
  const TextureRecordGLES* record = FindTextureRecordGLES(texture);
  return record ? record->name : 0;
}

RenderSurfaceBase* FillRenderSurfaceGLES(RenderSurfaceBase* surface, bool isColor, GLuint texture,
                                         GLuint renderbuffer, GLenum format, const SurfaceBufferDesc& desc)
{
  if (surface)
    ForgetDeviceFramebuffers(surface, true);
  RenderSurfaceGLES* s = ReuseHostSurface<RenderSurfaceGLES>(surface, isColor, desc);
  // The floor of 1 keeps the clamp range valid when the capability reads 0. With a maximum of 4, a
  // request for 0 gives 1 and 8 gives 4.
  const int maxSamples = std::max(1, GetGpuCaps().gl.maxSamples);
  s->samples = std::clamp(int(desc.samples), 1, maxSamples);
  s->renderbuffer = renderbuffer;
  s->internalFormat = format;
  s->dimension = 2;
  if (texture)
    RegisterExternalGLTexture(s, texture);
  else if (s->textureID)
  {
    // A refill that moves from a texture to a renderbuffer must drop the ID, or lookups would
    // still find the old texture.
    ForgetExternalTexture(s);
    s->textureID = 0;
  }
  return s;
}

RenderSurfaceBase* NewEmptyRenderSurfaceGLES(RenderSurfaceBase* surface, bool isColor, const SurfaceBufferDesc& desc)
{
  if (surface)
    ForgetDeviceFramebuffers(surface, true);
  RenderSurfaceGLES* s = ReuseHostSurface<RenderSurfaceGLES>(surface, isColor, desc);
  s->samples = 1;
  // Set after ReuseHostSurface, which clears the flags.
  s->flags = kSurfaceCreateNeverUsed;
  s->renderbuffer = 0;
  s->internalFormat = 0;
  return s;
}

void FreeRenderSurfaceGLES(RenderSurfaceBase* surface)
{
  if (!surface)
    return;
  ForgetDeviceFramebuffers(surface, false);
  // A surface may be half of several pairs, as colour or as depth, so both sides of the key are
  // compared.
  std::erase_if(g_AttachedFramebuffers,
                [surface](const auto& entry) { return entry.first.first == surface || entry.first.second == surface; });
  ForgetExternalTexture(surface);
  for (RenderSurfaceBase** slot : {&g_Targets.backColor, &g_Targets.backDepth, &g_Targets.activeColor,
                                   &g_Targets.activeDepth})
    if (*slot == surface)
      *slot = nullptr;
  delete AsGLES(surface);
}

void AttachFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer)
{
  g_AttachedFramebuffers[{color, depth}] = framebuffer;
}

GLuint GetFramebufferForTargetsGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  auto found = g_AttachedFramebuffers.find({color, depth});
  return found == g_AttachedFramebuffers.end() ? 0 : found->second;
}

const HostRenderTargetsGLES& GetHostRenderTargetsGLES() { return g_Targets; }

void SetBackBufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer)
{
  g_Targets.backColor = color;
  g_Targets.backDepth = depth;
  g_Targets.backFramebuffer = framebuffer;
}

void ActivateRenderTargetsGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  ApiLayerGLES& gl = Layer();
  g_Targets.activeColor = color;
  g_Targets.activeDepth = depth;
  gl.BindFramebuffer(kDrawSlot, GetFramebufferForTargetsGLES(color, depth));
  // Without a colour surface the viewport stays as it was.
  if (color)
    gl.SetViewport(0, 0, color->width, color->height);
}

void ClearGLES(const float color[4])
{
  ApiLayerGLES& gl = Layer();
  // glClear honours the scissor box and the colour mask, so both are opened first to reach the
  // whole buffer.
  gl.Disable(kGLCapScissorTest);
  GLES_CALL(gl, glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Clear(GL_COLOR_BUFFER_BIT, color, 1.0f, 0);
}

bool BlitTextureGLES(TextureID texture)
{
  ApiLayerGLES& gl = Layer();
  const GLuint name = GetRegisteredGLTexture(texture);
  if (!name || !EnsureBlitter(gl))
    return false;
  // Any of these left on could drop or alter the quad's pixels; they stay off after the call.
  for (int capability : {kGLCapDepthTest, kGLCapBlend, kGLCapStencilTest, kGLCapCullFace, kGLCapScissorTest})
    gl.Disable(capability);
  gl.UseProgram(g_Blitter.program, false);
  GLES_CALL(gl, glUniform1i)(g_Blitter.samplerLocation, 0);
  gl.BindTextureOnUnit(0, name, 2);
  // Two floats per vertex, tightly packed: a stride of 8 bytes.
  gl.SetVertexAttribute(0, g_Blitter.vertices, 0, 2, 0, 2 * sizeof(float), 0);
  gl.DrawArrays(kPrimitiveTriangleStrip, 0, 4, 1);
  return true;
}

bool CaptureScreenshotGLES(int x, int y, int width, int height, uint8_t* rgba32)
{
  return ReadFramebufferRGBA32GLES(Layer(), x, y, width, height, rgba32);
}

bool ReadFramebufferRGBA32GLES(ApiLayerGLES& gl, int x, int y, int width, int height, uint8_t* rgba32)
{
  while (GLES_CALL(gl, glGetError)() != GL_NO_ERROR)
  {
  }  // earlier errors are not the read-back's
  // Rows are written without padding: at an alignment of 8, a row of 3 pixels (12 bytes) would
  // take 16.
  GLES_CALL(gl, glPixelStorei)(GL_PACK_ALIGNMENT, 1);
  GLES_CALL(gl, glReadPixels)(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
  return GLES_CALL(gl, glGetError)() == GL_NO_ERROR;
}

void ReleaseBlitterGLES()
{
  if (!g_Blitter.program)
    return;
  ApiLayerGLES& gl = Layer();
  gl.DeleteProgram(g_Blitter.program);
  gl.DeleteBuffer(g_Blitter.vertices);
  // Zeroing the program lets a later blit build everything afresh.
  g_Blitter = {};
}
