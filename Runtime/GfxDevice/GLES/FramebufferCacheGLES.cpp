/*
 * Maps each render-target setup to a GL framebuffer object and moves GL from the bound setup to
 * the requested one. SetCurrentSetup invalidates what the outgoing targets no longer need, records
 * the request and finds or builds its framebuffer; ApplyTargets later binds it, sends draw
 * buffers, viewport and scissor, and acts on the load actions. Clear calls ApplyTargets first, so
 * a pending request is bound before anything is cleared. Load and store actions live on the
 * surfaces themselves and are reset once consumed. Destroying a surface first removes the
 * framebuffers built over it and then moves GL off it.
 */
#include "Runtime/GfxDevice/GLES/FramebufferCacheGLES.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace {

constexpr uint8_t kLoadDontCare = 2;
constexpr uint8_t kStoreDiscard = 1;
constexpr int kDimensionCube = 4;
constexpr int kLabelKindTexture = 8, kLabelKindRenderbuffer = 9, kLabelKindFramebuffer = 10;
constexpr GLsizei kMaxLabelLength = 128;
constexpr GLenum kCoverageBufferBit = 0x8000;

RenderSurfaceGLES g_BackBufferColor;
RenderSurfaceGLES g_BackBufferDepth;

// Unchecked downcast: a surface handed to this cache must really be a RenderSurfaceGLES.
RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES*>(surface); }

// Gives 0 when the surface has no texture ID or no record is found for it; the attach functions
// then fall back to the renderbuffer.
GLuint TextureNameOf(const RenderSurfaceBase& surface)
{
  const TextureRecordGLES* record = surface.textureID ? FindTextureRecordGLES(surface.textureID) : nullptr;
  return record ? record->name : 0;
}

bool CarriesStencil(const RenderSurfaceGLES& surface)
{
  return surface.internalFormat == GL_DEPTH_STENCIL || surface.internalFormat == GL_DEPTH24_STENCIL8 ||
         surface.internalFormat == GL_DEPTH32F_STENCIL8;
}

// Looks only at the first colorCount colour slots, so a pointer left in a later slot does not
// count as use.
bool UsesSurface(const RenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
  if (setup.depth == surface)
    return true;
  for (int i = 0; i < setup.colorCount; ++i)
    if (setup.color[i] == surface)
      return true;
  return false;
}

}  // namespace

RenderSurfaceGLES& GetBackBufferColorGLES() { return g_BackBufferColor; }
RenderSurfaceGLES& GetBackBufferDepthGLES() { return g_BackBufferDepth; }

void InitRenderTargetSetup(RenderTargetSetup& setup, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
  std::memset(static_cast<void*>(&setup), 0, sizeof(setup)); // padding too: setups are compared as bytes
  setup.color[0] = color;
  setup.depth = depth;
  // A null colour gives a depth-only setup with no colour slots. The face of -1 means none chosen;
  // AttachColor clamps it to face 0 if the surface is a cube.
  setup.colorCount = color ? 1 : 0;
  setup.cubemapFace = -1;
}

bool FramebufferCacheGLES::SetupLess::operator()(const RenderTargetSetup& a, const RenderTargetSetup& b) const
{
  // Load and store actions are left out of the key, so setups that differ only in those share one
  // framebuffer. All eight colour slots take part whatever colorCount is, so unused slots must
  // hold the same value, normally null, for two setups to match.
  auto key = [](const RenderTargetSetup& s) {
    return std::tuple(s.colorCount, s.color[0], s.color[1], s.color[2], s.color[3], s.color[4], s.color[5],
                      s.color[6], s.color[7], s.depth, s.mipLevel, s.cubemapFace);
  };
  return key(a) < key(b);
}

void FramebufferCacheGLES::BuildBackBufferSetup(GLuint framebuffer)
{
  InitRenderTargetSetup(m_BackBuffer, &g_BackBufferColor, &g_BackBufferDepth);
  // The key is made of the addresses of the two global surfaces, so a repeated call overwrites the
  // same entry instead of adding one.
  m_Framebuffers[m_BackBuffer] = framebuffer;
  // The name may now stand for another framebuffer, so what was last sent for it is no longer
  // known and the next bind sends its draw buffers again.
  m_SentDrawBuffers.erase(framebuffer);
}

void FramebufferCacheGLES::ResetBackBuffer(RenderSurfaceBase*& color, RenderSurfaceBase*& depth, GLuint framebuffer)
{
  for (RenderSurfaceGLES* surface : {&g_BackBufferColor, &g_BackBufferDepth})
  {
    *surface = RenderSurfaceGLES{};
    surface->samples = 1;
    surface->backBuffer = true;
  }
  g_BackBufferColor.colorSurface = true;
  BuildBackBufferSetup(framebuffer);
  m_Bound = m_BackBuffer;
  m_Current = m_BackBuffer;
  m_BoundFramebuffer = m_CurrentFramebuffer = framebuffer;
  m_Layer.BindFramebuffer(0, framebuffer);
  color = &g_BackBufferColor;
  depth = &g_BackBufferDepth;
}

void FramebufferCacheGLES::SetBackBufferSurfaces(const RenderSurfaceBase& color, const RenderSurfaceBase& depth,
                                                 GLuint framebuffer)
{
  // Only the base part is assigned: the fields RenderSurfaceGLES adds keep their values. Setups
  // already pointing at these surfaces see the new sizes at once, but the stored viewport follows
  // only at the next SetCurrentSetup.
  static_cast<RenderSurfaceBase&>(g_BackBufferColor) = color;
  static_cast<RenderSurfaceBase&>(g_BackBufferDepth) = depth;
  BuildBackBufferSetup(framebuffer);
}

// A non-zero name registered here is treated like one made by the cache: DropSurface deletes it
// when a surface of the setup goes.
void FramebufferCacheGLES::SetFramebufferForSetup(const RenderTargetSetup& setup, GLuint framebuffer)
{
  m_Framebuffers[setup] = framebuffer;
  m_SentDrawBuffers.erase(framebuffer);
}

void FramebufferCacheGLES::SelectSetup(Which which, bool dontCareLoads)
{
  RenderTargetSetup& setup = which == kBackBufferSetup ? m_BackBuffer : which == kCurrentSetup ? m_Current : m_Bound;
  if (dontCareLoads)
  {
    // The setup's own action is set as well, but ApplyTargets reads the one on the surface. Only
    // colour slot 0 and depth are marked; further colour targets keep their load actions.
    setup.colorLoadAction[0] = kLoadDontCare;
    setup.depthLoadAction = kLoadDontCare;
    if (setup.color[0])
      setup.color[0]->loadAction = kLoadDontCare;
    if (setup.depth)
      setup.depth->loadAction = kLoadDontCare;
  }
  // The reference points at one of the members, and SetCurrentSetup writes m_Current, so it is
  // given an independent copy.
  const RenderTargetSetup copy = setup;
  SetCurrentSetup(copy);
}

// Requests a setup without binding it. The discards come first because they refer to m_Bound,
// whose framebuffer is still the one bound in GL; after ApplyTargets it would be too late to name
// its attachments.
void FramebufferCacheGLES::SetCurrentSetup(const RenderTargetSetup& setup)
{
  bool discardColors[kMaxColorRenderTargets] = {};
  bool discardDepth = false;
  for (int i = 0; i < m_Bound.colorCount; ++i)
  {
    RenderSurfaceBase* surface = m_Bound.color[i];
    // A slot that the new setup leaves empty is passed over and its surface keeps its store
    // action. With two colours bound and one requested, only slot 0 is examined.
    if (!setup.color[i] || !surface)
      continue;
    discardColors[i] = surface->storeAction == kStoreDiscard;
    // The action is used up here, so one discard request leads to at most one invalidation.
    surface->storeAction = 0;
  }
  if (m_Bound.depth)
  {
    discardDepth = m_Bound.depth->storeAction == kStoreDiscard;
    m_Bound.depth->storeAction = 0;
  }
  DiscardAttachments(discardColors, discardDepth);

  m_Current = setup;
  m_Applied = false;
  // Viewport and scissor restart at the full size of the first colour surface, or of the depth
  // surface without one: a 1024x512 target gives {0, 0, 1024, 512}. A custom rectangle must
  // therefore be set after the setup, not before.
  const RenderSurfaceBase* sizeSource = setup.color[0] ? setup.color[0] : setup.depth;
  const int width = sizeSource ? sizeSource->width : 0;
  const int height = sizeSource ? sizeSource->height : 0;
  m_Viewport = m_Scissor = RectInt{0, 0, width, height};
  m_CurrentFramebuffer = GetOrCreateFramebuffer(setup);
}

// Attaches to the framebuffer bound at GL_FRAMEBUFFER, so the caller binds it first. A texture is
// used only when it has both a GL name and an internal format; otherwise the renderbuffer is
// attached, and a renderbuffer name of 0 leaves the slot empty.
void FramebufferCacheGLES::AttachColor(int index, RenderSurfaceGLES& surface, const RenderTargetSetup& setup)
{
  const GLenum attachment = GL_COLOR_ATTACHMENT0 + GLenum(index);
  const GLuint texture = TextureNameOf(surface);
  if (texture != 0 && surface.internalFormat != 0)
  {
    if (surface.dimension == kDimensionCube)
    {
      // The six face targets are consecutive enums starting at positive X, so face 3 gives
      // negative Y. An unset face of -1 becomes 0, and anything above 5 becomes 5.
      const int face = std::clamp(setup.cubemapFace, 0, 5);
      GLES_CALL(m_Layer, glFramebufferTexture2D)(GL_FRAMEBUFFER, attachment,
                                                 GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), texture,
                                                 setup.mipLevel);
    }
    else if (surface.samples > 1 && GetGpuCaps().hasMultiSampleAutoResolve)
    {
      // The texture itself is single-sampled here: the driver renders with the given sample count
      // and resolves into it implicitly, so no separate resolve blit is needed.
      GLES_CALL_AS(m_Layer, glFramebufferTexture2DMultisampleEXT, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC)(
          GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, setup.mipLevel, surface.samples);
    }
    else
    {
      GLES_CALL(m_Layer, glFramebufferTexture2D)(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture,
                                                 setup.mipLevel);
    }
    return;
  }
  GLES_CALL(m_Layer, glFramebufferRenderbuffer)(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface.renderbuffer);
}

void FramebufferCacheGLES::AttachDepth(RenderSurfaceGLES& surface)
{
  const GpuCaps& caps = GetGpuCaps();
  const bool stencil = caps.hasStencil && CarriesStencil(surface);
  const GLuint texture = TextureNameOf(surface);
  if (texture != 0)
  {
    GLES_CALL(m_Layer, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    // The stencil attachment is always written, with 0 when there is no usable stencil. A texture
    // needs hasRenderTargetStencil on top of a stencil format; the renderbuffer path below does
    // not ask for it.
    GLES_CALL(m_Layer, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                               stencil && caps.hasRenderTargetStencil ? texture : 0, 0);
    return;
  }
  GLES_CALL(m_Layer, glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                                surface.renderbuffer);
  GLES_CALL(m_Layer, glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                stencil ? surface.renderbuffer : 0);
}

// Gives the framebuffer the label its surfaces share. Colour and depth both labelled "Shadow"
// yield "Shadow"; "Main" with "Depth" yields no label. A surface without a label counts as empty
// text, so it also breaks a match with a labelled one.
void FramebufferCacheGLES::LabelFramebuffer(GLuint framebuffer, const RenderTargetSetup& setup)
{
  std::string first;
  bool haveFirst = false;
  auto compare = [&](RenderSurfaceBase* base) {
    // Returning true means carry on: a slot without a buffer neither sets nor contradicts the
    // shared label.
    if (!base || HasNoBuffer(base))
      return true;
    RenderSurfaceGLES& surface = *AsGLES(base);
    char label[kMaxLabelLength] = {};
    GLsizei length = 0;
    if (const GLuint texture = TextureNameOf(surface))
      GetObjectLabel(m_Layer, kLabelKindTexture, texture, kMaxLabelLength, &length, label);
    else if (surface.renderbuffer)
      GetObjectLabel(m_Layer, kLabelKindRenderbuffer, surface.renderbuffer, kMaxLabelLength, &length, label);
    const std::string text(label, size_t(std::max(length, 0)));
    if (!haveFirst)
    {
      first = text;
      haveFirst = true;
      return true;
    }
    return text == first;
  };
  for (int i = 0; i < setup.colorCount; ++i)
    if (!compare(setup.color[i]))
      return;
  if (!compare(setup.depth))
    return;
  if (haveFirst && !first.empty())
    SetObjectLabel(m_Layer, kLabelKindFramebuffer, framebuffer, GLsizei(first.size()), first.c_str());
}

GLuint FramebufferCacheGLES::GetOrCreateFramebuffer(const RenderTargetSetup& setup)
{
  const auto found = m_Framebuffers.find(setup);
  // A stored 0 is a valid hit: it is the default framebuffer, registered for the back buffer.
  if (found != m_Framebuffers.end())
    return found->second;
  GLuint name = 0;
  GLES_CALL(m_Layer, glGenFramebuffers)(1, &name);
  // GL may hand out a name that was deleted earlier, so any draw-buffer record under it must not
  // be believed.
  m_SentDrawBuffers.erase(name);
  // Attaching needs the new framebuffer bound. The previous binding is put back at the end, so a
  // lookup that misses does not change where GL draws.
  const GLuint previous = m_Layer.GetBoundFramebuffer(0);
  m_Layer.BindFramebuffer(0, name);
  bool colorFromNoRenderbuffer = false;
  for (int i = 0; i < setup.colorCount; ++i)
  {
    if (!setup.color[i])
      continue;
    RenderSurfaceGLES& surface = *AsGLES(setup.color[i]);
    AttachColor(i, surface, setup);
    colorFromNoRenderbuffer |= TextureNameOf(surface) == 0 && surface.renderbuffer == 0;
  }
  if (setup.depth)
    AttachDepth(*AsGLES(setup.depth));
  const GpuCapsGL& gl = GetGpuCaps().gl;
  // Desktop GL can treat a framebuffer as incomplete when its draw buffer names a colour
  // attachment that is empty, and slot 0 is the default. GL_NONE avoids that for depth-only setups
  // and for colour surfaces with neither texture nor renderbuffer. It is state of the framebuffer
  // object, so it is set while the new one is bound.
  if (IsGfxLevelCore(gl.level) && gl.needsDesktopDepthWorkaround && (setup.colorCount == 0 || colorFromNoRenderbuffer))
  {
    const GLenum none = GL_NONE;
    m_Layer.DrawBuffers(1, &none);
  }
  if (GetGpuCaps().gl.hasDebugLabel)
    LabelFramebuffer(name, setup);
  m_Layer.BindFramebuffer(0, previous);
  m_Framebuffers.emplace(setup, name);
  return name;
}

void FramebufferCacheGLES::SendViewportAndScissor()
{
  // Rectangles equal to the last ones sent are skipped, which holds only while nobody else changes
  // them in GL; ForgetViewportAndScissor drops that assumption.
  if (!(m_Viewport == m_LastViewport))
  {
    m_LastViewport = m_Viewport;
    // Through the layer: the host's own target changes set viewports too.
    m_Layer.SetViewport(m_Viewport.x, m_Viewport.y, m_Viewport.width, m_Viewport.height);
  }
  if (!(m_Scissor == m_LastScissor))
  {
    m_LastScissor = m_Scissor;
    GLES_CALL(m_Layer, glScissor)(m_Scissor.x, m_Scissor.y, m_Scissor.width, m_Scissor.height);
  }
}

// Makes GL match the requested setup; returns at once if nothing was requested since the last
// time. Draw buffers and load actions are handled only when the framebuffer binding really
// changed.
void FramebufferCacheGLES::ApplyTargets()
{
  if (m_Applied)
    return;
  // Taken before m_Bound is overwritten, because the mipmaps of the target being left are
  // generated at the end.
  RenderSurfaceBase* outgoing = m_Bound.color[0];
  m_Bound = m_Current;
  m_BoundFramebuffer = m_CurrentFramebuffer;
  const bool changed = m_Layer.BindFramebuffer(0, m_BoundFramebuffer);
  const GpuCaps& caps = GetGpuCaps();
  // The default framebuffer is left out, since it does not accept colour attachment names as draw
  // buffers.
  if (changed && m_BoundFramebuffer != 0 && caps.gl.hasDrawBuffers && m_Bound.colorCount > 0)
  {
    DrawBufferList list;
    list.count = m_Bound.colorCount;
    // A slot keeps its index even when an earlier one has no buffer: with slot 1 empty of three,
    // the list is attachment 0, GL_NONE, attachment 2.
    for (int i = 0; i < list.count; ++i)
      list.buffers[i] = HasNoBuffer(m_Bound.color[i]) ? GL_NONE : GL_COLOR_ATTACHMENT0 + GLenum(i);
    SendDrawBuffers(m_BoundFramebuffer, list);
  }
  SendViewportAndScissor();
  if (changed)
  {
    RenderSurfaceBase* color = m_Bound.color[0];
    RenderSurfaceBase* depth = m_Bound.depth;
    const bool colorDontCare = color && color->loadAction == kLoadDontCare;
    const bool depthDontCare = depth && depth->loadAction == kLoadDontCare;
    if (colorDontCare || depthDontCare)
    {
      if (caps.gl.isAdrenoWorkaround)
      {
        bool colors[kMaxColorRenderTargets] = {colorDontCare};
        // m_Bound is already the new setup, so this invalidates the incoming attachments, not the
        // ones just left.
        DiscardAttachments(colors, depthDontCare);
      }
      if (caps.gl.isPowerVROrMali)
      {
        static constexpr float kBlack[4] = {0, 0, 0, 1};
        // On tile-based GPUs a full clear spares the driver from loading the old contents into
        // tile memory. Stencil goes along with depth, and the device states are restored because
        // the caller did not ask for a clear.
        ClearBuffers(colorDontCare, depthDontCare, depthDontCare, kBlack, 0, 1.0f, true);
      }
      // Consumed on every GPU, whether or not a discard or clear was issued, so the next bind
      // keeps what is drawn now.
      if (color)
        color->loadAction = 0;
      if (depth)
        depth->loadAction = 0;
    }
  }
  // Done after the new framebuffer is bound, so the texture is normally no longer a render target.
  // Both flags are required: a mipmapped surface without automatic generation is left alone.
  if (outgoing && (outgoing->flags & kSurfaceCreateMipmap) && (outgoing->flags & kSurfaceCreateAutoGenMips))
    if (const GLuint texture = TextureNameOf(*outgoing))
      m_Layer.GenerateMipmaps(texture, AsGLES(outgoing)->dimension);
  m_Applied = true;
}

// Applies to whatever framebuffer is bound, so the one named must be bound already; the name
// serves only as the key for what was last sent.
void FramebufferCacheGLES::SendDrawBuffers(GLuint framebuffer, const DrawBufferList& list)
{
  const auto sent = m_SentDrawBuffers.find(framebuffer);
  if (sent != m_SentDrawBuffers.end() && sent->second == list)
    return;
  m_SentDrawBuffers[framebuffer] = list;
  m_Layer.DrawBuffers(list.count, list.buffers);
}

// Works on the attachments of m_Bound and on the framebuffer bound in GL, so the two must agree
// when it is called. Does nothing where invalidation is unsupported.
void FramebufferCacheGLES::DiscardAttachments(const bool colors[kMaxColorRenderTargets], bool depth)
{
  if (!GetGpuCaps().gl.hasInvalidateFramebuffer)
    return;
  GLenum list[kMaxColorRenderTargets + 2];
  int count = 0;
  const bool defaultFramebuffer = m_BoundFramebuffer == 0;
  // The default framebuffer takes GL_COLOR, GL_DEPTH and GL_STENCIL, a framebuffer object takes
  // attachment names; GL rejects the wrong kind. Discarding colour 0 and depth of an object gives
  // a list of three, as stencil goes with depth.
  for (int i = 0; i < m_Bound.colorCount; ++i)
    if (colors[i])
      list[count++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + GLenum(i);
  if (depth)
  {
    list[count++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    list[count++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
  }
  if (count > 0)
    GLES_CALL(m_Layer, glInvalidateFramebuffer)(GL_FRAMEBUFFER, count, list);
}

// While a setup is still pending the rectangle is only stored, since GL has the old target bound;
// ApplyTargets sends it.
void FramebufferCacheGLES::SetViewport(const RectInt& rect)
{
  m_Viewport = rect;
  if (m_Applied)
    SendViewportAndScissor();
}

void FramebufferCacheGLES::SetScissor(const RectInt& rect)
{
  m_Scissor = rect;
  if (m_Applied)
    SendViewportAndScissor();
}

// Sends nothing itself. Once targets are applied, ApplyTargets returns early, so the rectangles go
// out with the next SetViewport, SetScissor or change of setup.
void FramebufferCacheGLES::ForgetViewportAndScissor()
{
  m_LastViewport = RectInt{};
  m_LastScissor = RectInt{};
  // The zero rectangle is a real value too: force the next send.
  m_LastViewport.width = m_LastScissor.width = -1;
}

void FramebufferCacheGLES::Clear(uint32_t flags, const float color[4], int stencil, float depth)
{
  if (GetGpuCaps().gl.isPowerVROrMali)
  {
    const RenderSurfaceBase* target = m_Current.color[0];
    const int width = target ? target->width : 0, height = target ? target->height : 0;
    // An explicit clear over the whole target makes the lazy clear in ApplyTargets redundant, so
    // the pending load actions are cancelled first. For a 1920x1080 target, {0, 0, 1920, 1080}
    // qualifies and {0, 0, 960, 1080} does not. m_Current is used because the setup may not be
    // bound yet.
    if (m_Viewport == RectInt{0, 0, width, height})
    {
      if (m_Current.color[0])
        m_Current.color[0]->loadAction = 0;
      if (m_Current.depth)
        m_Current.depth->loadAction = 0;
    }
  }
  ApplyTargets();
  RenderSurfaceBase* colorSurface = m_Bound.color[0];
  RenderSurfaceBase* depthSurface = m_Bound.depth;
  const bool clearColor = (flags & 1) && !HasNoBuffer(colorSurface);
  const bool clearDepth = (flags & 2) && !HasNoBuffer(depthSurface);
  // The back-buffer depth is accepted whatever its internal format. With flags 7 and a depth
  // surface in a depth-only format, colour and depth are cleared and the stencil bit is dropped.
  const bool clearStencil = (flags & 4) && !HasNoBuffer(depthSurface) &&
                            (depthSurface->backBuffer || CarriesStencil(*AsGLES(depthSurface)) ||
                             AsGLES(depthSurface)->internalFormat == GL_UNSIGNED_INT_24_8);
  ClearBuffers(clearColor, clearDepth, clearStencil, color, stencil, depth, false);
}

void FramebufferCacheGLES::ClearBuffers(bool color, bool depth, bool stencil, const float colorValue[4],
                                        int stencilValue, float depthValue, bool restoreStates)
{
  GLbitfield bits = 0;
  if (color)
    bits |= GL_COLOR_BUFFER_BIT | (GetGpuCaps().gl.hasCoverageSample ? kCoverageBufferBit : 0);
  if (depth)
    bits |= GL_DEPTH_BUFFER_BIT;
  if (stencil)
    bits |= GL_STENCIL_BUFFER_BIT;
  if (bits == 0)
    return;
  // Copied before ApplyClearStates replaces the state. glClear obeys the write masks, so the masks
  // of the last draw could otherwise suppress part of the clear.
  const GfxDeviceGLES::StateObjects saved = m_Device.GetStateObjects();
  m_Device.ApplyClearStates(color, depth, stencil);
  m_Layer.Clear(bits, colorValue, depthValue, stencilValue);
  if (restoreStates)
    m_Device.RestoreStateObjects(saved);
}

void FramebufferCacheGLES::ForgetHostSurface(RenderSurfaceBase* surface) { DropSurface(surface, false); }

void FramebufferCacheGLES::DropSurface(RenderSurfaceBase* surface, bool warnWhenActive)
{
  for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
  {
    // Entries with name 0 stay: the default framebuffer is not an object that can be deleted.
    if (!UsesSurface(it->first, surface) || it->second == 0)
    {
      ++it;
      continue;
    }
    const GLuint previous = m_Layer.GetBoundFramebuffer(0);
    GLuint framebuffer = it->second;
    m_Layer.BindFramebuffer(0, framebuffer);
    for (int i = 0; i < it->first.colorCount; ++i)
      GLES_CALL(m_Layer, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(i), GL_TEXTURE_2D, 0,
                                                 0);
    if (it->first.depth)
      for (GLenum attachment : {GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_STENCIL_ATTACHMENT)})
        GLES_CALL(m_Layer, glFramebufferRenderbuffer)(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    // If the framebuffer being removed was the bound one, its name must not be bound again, so the
    // default framebuffer takes its place.
    m_Layer.BindFramebuffer(0, previous == framebuffer ? 0 : previous);
    if (m_BoundFramebuffer == framebuffer)
      m_BoundFramebuffer = 0;
    m_SentDrawBuffers.erase(framebuffer);
    m_Layer.DeleteFramebuffer(framebuffer);
    it = m_Framebuffers.erase(it);
  }
  // Both are evaluated before SetCurrentSetup changes m_Current.
  const bool inCurrent = UsesSurface(m_Current, surface);
  const bool inBound = UsesSurface(m_Bound, surface);
  if (inCurrent)
  {
    if (warnWhenActive)
      ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    const RenderTargetSetup backBuffer = m_BackBuffer;
    SetCurrentSetup(backBuffer);
    if (inBound)
    {
      // Emptying m_Bound keeps ApplyTargets from taking the dropped surface as the outgoing target
      // and generating its mipmaps. When the surface was only requested and never bound, the
      // switch to the back buffer stays lazy.
      m_Bound = RenderTargetSetup{};
      ApplyTargets();
    }
  }
  else if (inBound)
  {
    // GL still draws into the destroyed surface: bind what the engine asked for.
    m_Bound = RenderTargetSetup{};
    // The current setup does not use the surface, so its framebuffer survived the loop above.
    // m_Applied must be cleared, or ApplyTargets would return without binding it.
    m_CurrentFramebuffer = GetOrCreateFramebuffer(m_Current);
    m_Applied = false;
    ApplyTargets();
  }
}

// Framebuffers go first, so none still refers to the texture or renderbuffer when those are
// deleted. With free set the surface must have been allocated with new; otherwise the object stays
// with the caller.
void FramebufferCacheGLES::DestroySurface(RenderSurfaceBase* surface, bool free)
{
  DropSurface(surface, true);
  if (surface->textureID)
    m_Device.DeleteTexture(surface->textureID);
  RenderSurfaceGLES& gles = *AsGLES(surface);
  if (gles.renderbuffer)
    m_Layer.DeleteRenderbuffer(gles.renderbuffer);
  if (free)
    delete &gles;
}

void FramebufferCacheGLES::DiscardContents(RenderSurfaceBase* surface)
{
  bool active = m_Current.depth == surface;
  for (int i = 0; i < m_Current.colorCount; ++i)
    active |= m_Current.color[i] == surface;
  // A store discard makes sense only for a surface in the current setup, as it is carried out when
  // that setup is left. The load action is set regardless, so the next bind may ignore the old
  // contents.
  surface->storeAction = active && GetGpuCaps().gl.hasInvalidateFramebuffer ? kStoreDiscard : 0;
  surface->loadAction = kLoadDontCare;
}

void FramebufferCacheGLES::KeepContents(RenderSurfaceBase* surface)
{
  surface->storeAction = 0;
  surface->loadAction = 0;
}

// Uses mip level 0 and no chosen face, so a cube surface is attached by face 0. The framebuffer
// stays in the cache and must not be deleted by the caller.
GLuint FramebufferCacheGLES::GetFramebufferForColor(RenderSurfaceBase* surface)
{
  RenderTargetSetup setup;
  InitRenderTargetSetup(setup, surface, nullptr);
  return GetOrCreateFramebuffer(setup);
}

GLuint FramebufferCacheGLES::GetFramebufferForDepth(RenderSurfaceBase* surface)
{
  RenderTargetSetup setup;
  InitRenderTargetSetup(setup, nullptr, surface);
  return GetOrCreateFramebuffer(setup);
}
