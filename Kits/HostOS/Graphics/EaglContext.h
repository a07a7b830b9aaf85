#pragma once
// OpenGL ES contexts in the manner of EAGL, over EGL on Mesa's surfaceless
// platform. Contexts made with the same share group share GL objects. Each
// context draws into a pbuffer surface, so framebuffer 0 is complete; giving
// a layer's storage to a renderbuffer sizes both the renderbuffer (RGBA8)
// and the pbuffer to the layer's pixel size. `presentRenderbuffer` reads the
// renderbuffer back into the layer's front buffer, where the last frame stays
// readable (and can be written as PNG).
//
// Threading: the current context is per thread, as in EGL. Contexts of one
// share group are created and destroyed on one thread; a context and its
// layer are used from one thread at a time; the layer must outlive the
// context's use of it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kits/HostOS/Views/Layer.h"

namespace hostos {

enum class RenderingApi { GLES2 = 2, GLES3 = 3 };

// The largest side, in pixels, of a layer's storage (and so of a screen the
// device draws); a larger layer gets none.
constexpr int kMaxSurfaceSide = 16384;

class EaglSharegroup;

class EaglContext {
 public:
  // A new context, sharing objects with `sharegroup` (a new group when null);
  // null, with a message, when EGL or the API is unavailable.
  static std::shared_ptr<EaglContext> create(RenderingApi api, std::shared_ptr<EaglSharegroup> sharegroup = nullptr,
                                             std::string* error = nullptr);
  ~EaglContext();
  EaglContext(const EaglContext&) = delete;
  EaglContext& operator=(const EaglContext&) = delete;

  RenderingApi api() const { return api_; }
  const std::shared_ptr<EaglSharegroup>& sharegroup() const { return sharegroup_; }

  // Makes `context` current on this thread (null: none). False when EGL refuses.
  static bool setCurrentContext(EaglContext* context);
  static EaglContext* currentContext();

  // Gives the renderbuffer bound to GL_RENDERBUFFER storage of the layer's
  // pixel size: RGBA8, or SRGB8_ALPHA8 (writes encoded to sRGB, an OpenGL ES
  // 3 context's) when the layer's "kEAGLDrawablePropertyColorFormat" is
  // "kEAGLColorFormatSRGBA8". This context must be current. False with a log
  // line when no renderbuffer is bound, the size is empty or too large, or
  // the format is one the context cannot store.
  bool renderbufferStorageFromDrawable(Layer& layer);
  // Takes the layer's storage back from the renderbuffer: later presents
  // show nothing until storage is given again.
  void detachDrawable();
  // Copies that renderbuffer into the layer's front buffer (top row first).
  bool presentRenderbuffer();

 private:
  struct Native;
  EaglContext(RenderingApi api, std::shared_ptr<EaglSharegroup> sharegroup, std::unique_ptr<Native> native);
  bool makeSurface(int width, int height);
  // Whether the current context's GL lists the extension.
  static bool hasExtension(const char* name);

  RenderingApi api_;
  std::shared_ptr<EaglSharegroup> sharegroup_;
  std::unique_ptr<Native> native_;
  Layer* drawable_ = nullptr;
  unsigned renderbuffer_ = 0;
  std::vector<unsigned char> readback_;  // where the last present read its rows
  int readsTopRowFirst_ = -1;            // glReadPixels can reverse rows: 1, 0, or -1 not asked yet
};

// Groups contexts that share GL objects.
class EaglSharegroup {
 public:
  EaglSharegroup() = default;
 private:
  friend class EaglContext;
  void* anyLiveContext() const;  // an EGLContext of the group, or null
  std::vector<std::pair<EaglContext*, void*>> members_;
};

}  // namespace hostos
