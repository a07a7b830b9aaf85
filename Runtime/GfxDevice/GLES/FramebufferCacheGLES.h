#pragma once
// FramebufferCacheGLES: the render targets of one GL context. It remembers
// three render-target setups (the back buffer, the one the engine asked for
// and the one bound in GL), makes one framebuffer object per distinct setup
// and keeps it, applies the asked-for setup lazily right before GL needs it,
// and carries out the surfaces' load and store actions: a surface whose old
// contents do not matter is cleared when it is bound, one whose contents are
// no longer needed is invalidated when it is unbound.
//
// Threading: the device thread. Ownership: one per context entry of the
// device; framebuffer objects live until a surface they use is destroyed or
// the context is lost. The two back-buffer surfaces are process-wide.
#include <algorithm>
#include <map>

#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES.h"

class GfxDeviceGLES;

// A setup of one colour and one depth surface (either may be null).
void InitRenderTargetSetup(RenderTargetSetup& setup, RenderSurfaceBase* color, RenderSurfaceBase* depth);

class FramebufferCacheGLES
{
public:
  FramebufferCacheGLES(GfxDeviceGLES& device, ApiLayerGLES& layer) : m_Device(device), m_Layer(layer) {}
  FramebufferCacheGLES(const FramebufferCacheGLES&) = delete;
  FramebufferCacheGLES& operator=(const FramebufferCacheGLES&) = delete;

  // Zeroes the two back-buffer surfaces (one sample, back-buffer flag), makes
  // them the back-buffer setup drawn through `framebuffer`, bound and current.
  void ResetBackBuffer(RenderSurfaceBase*& color, RenderSurfaceBase*& depth, GLuint framebuffer);
  // The host's description of its back buffer (size, samples, formats).
  void SetBackBufferSurfaces(const RenderSurfaceBase& color, const RenderSurfaceBase& depth, GLuint framebuffer);
  void SetFramebufferForSetup(const RenderTargetSetup& setup, GLuint framebuffer);
  enum Which { kBackBufferSetup = 0, kCurrentSetup = 1, kBoundSetup = 2 };
  void SelectSetup(Which which, bool dontCareLoads);
  void SetCurrentSetup(const RenderTargetSetup& setup);
  GLuint GetOrCreateFramebuffer(const RenderTargetSetup& setup);
  void ApplyTargets();
  void DiscardAttachments(const bool colors[kMaxColorRenderTargets], bool depth);
  void SetViewport(const RectInt& rect);
  void SetScissor(const RectInt& rect);
  void ForgetViewportAndScissor();
  // flags: bit 0 colour, bit 1 depth, bit 2 stencil.
  void Clear(uint32_t flags, const float color[4], int stencil, float depth);
  // With `restoreStates` the device's state objects are re-applied afterwards
  // (the lazy clear must not change what the next draw runs with).
  void ClearBuffers(bool color, bool depth, bool stencil, const float colorValue[4], int stencilValue,
                    float depthValue, bool restoreStates);
  void DestroySurface(RenderSurfaceBase* surface, bool free);
  // A host surface was given new storage or is about to be freed: the
  // framebuffers made over it go (its GL objects stay the host's), so the
  // next setup that uses it is built over what it holds then.
  void ForgetHostSurface(RenderSurfaceBase* surface);
  void DiscardContents(RenderSurfaceBase* surface);
  // A copy has just written the surface's whole contents: a discard asked
  // for earlier no longer applies (binding it must not clear what it holds).
  void KeepContents(RenderSurfaceBase* surface);
  GLuint GetFramebufferForColor(RenderSurfaceBase* surface);
  GLuint GetFramebufferForDepth(RenderSurfaceBase* surface);
  // After a context loss: the framebuffers are forgotten without GL calls.
  void ForgetFramebuffers()
  {
    m_Framebuffers.clear();
    m_SentDrawBuffers.clear();
  }

  const RenderTargetSetup& GetCurrentSetup() const { return m_Current; }
  const RenderTargetSetup& GetBoundSetup() const { return m_Bound; }
  const RenderTargetSetup& GetBackBufferSetup() const { return m_BackBuffer; }
  GLuint GetCurrentFramebuffer() const { return m_CurrentFramebuffer; }
  size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
  bool AreTargetsApplied() const { return m_Applied; }

private:
  struct SetupLess
  {
    bool operator()(const RenderTargetSetup& a, const RenderTargetSetup& b) const;
  };
  void BuildBackBufferSetup(GLuint framebuffer);
  // Deletes the framebuffers over the surface; a setup that used it makes
  // way for the back buffer (current) or for the current setup (bound).
  void DropSurface(RenderSurfaceBase* surface, bool warnWhenActive);
  void SendViewportAndScissor();
  void AttachColor(int index, RenderSurfaceGLES& surface, const RenderTargetSetup& setup);
  void AttachDepth(RenderSurfaceGLES& surface);
  void LabelFramebuffer(GLuint framebuffer, const RenderTargetSetup& setup);

  struct DrawBufferList
  {
    int count = 0;
    GLenum buffers[kMaxColorRenderTargets] = {};
    bool operator==(const DrawBufferList& other) const
    {
      return count == other.count && std::equal(buffers, buffers + count, other.buffers);
    }
  };
  void SendDrawBuffers(GLuint framebuffer, const DrawBufferList& list);

  GfxDeviceGLES& m_Device;
  ApiLayerGLES& m_Layer;
  std::map<RenderTargetSetup, GLuint, SetupLess> m_Framebuffers;
  // What each framebuffer object last had sent with glDrawBuffers (a state of
  // the object, kept while it lives): binding one again sends it only when
  // it changed. A framebuffer made or handed over anew starts unknown.
  std::map<GLuint, DrawBufferList> m_SentDrawBuffers;
  RenderTargetSetup m_BackBuffer{}, m_Bound{};
  GLuint m_BoundFramebuffer = 0;
  RectInt m_LastViewport{}, m_LastScissor{};  // as sent to GL
  RenderTargetSetup m_Current{};
  GLuint m_CurrentFramebuffer = 0;
  RectInt m_Viewport{}, m_Scissor{};          // to send
  bool m_Applied = false;
};

// The process-wide back-buffer surfaces of the current context.
RenderSurfaceGLES& GetBackBufferColorGLES();
RenderSurfaceGLES& GetBackBufferDepthGLES();
