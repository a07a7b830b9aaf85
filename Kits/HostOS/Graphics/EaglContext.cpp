/*
 * Creates OpenGL ES contexts on one shared surfaceless EGL display and copies their rendered
 * frames into layers. A context is created with a 1x1 pbuffer, made current, and then given a
 * layer through `renderbufferStorageFromDrawable`, which resizes the pbuffer and remembers the
 * layer and renderbuffer. Each `presentRenderbuffer` reads that renderbuffer back into the layer's
 * front buffer. The thread-local `current` pointer mirrors EGL's binding and decides whether the
 * GL-calling methods may proceed.
 */
#include "Kits/HostOS/Graphics/EaglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Kits/HostOS/Core/SystemLog.h"

namespace hostos {
namespace {

// glPixelStorei name of GL_ANGLE_pack_reverse_row_order: glReadPixels writes the top row first.
constexpr GLenum kPackReverseRowOrder = 0x93A4;

struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  std::string error;
};

// The surfaceless display and a pbuffer-capable RGBA8 config, made once.
const Display& display() {
  // Setup runs once per process, so a failure is remembered and reported to each later caller, not
  // retried.
  static Display shared;
  static std::once_flag once;
  std::call_once(once, [] {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
      shared.error = "EGL has no surfaceless platform";
      return;
    }
    EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API)) {
      shared.error = "cannot initialise the surfaceless EGL display";
      return;
    }
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                 EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(d, attributes, &shared.config, 1, &count) || count == 0) {
      shared.error = "no RGBA8 pbuffer configuration for OpenGL ES";
      return;
    }
    // Assigned last, so a display other than EGL_NO_DISPLAY implies a chosen config; otherwise
    // `error` says what failed.
    shared.display = d;
  });
  return shared;
}

thread_local EaglContext* current = nullptr;

}  // namespace

struct EaglContext::Native {
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};

// One member is enough to join the group, since EGL contexts that share with the same context
// share with each other. Null acts as EGL_NO_CONTEXT, which starts a fresh set of objects.
void* EaglSharegroup::anyLiveContext() const { return members_.empty() ? nullptr : members_.front().second; }

EaglContext::EaglContext(RenderingApi api, std::shared_ptr<EaglSharegroup> sharegroup, std::unique_ptr<Native> native)
    : api_(api), sharegroup_(std::move(sharegroup)), native_(std::move(native)) {}

std::shared_ptr<EaglContext> EaglContext::create(RenderingApi api, std::shared_ptr<EaglSharegroup> sharegroup,
                                                 std::string* error) {
  const Display& d = display();
  if (d.display == EGL_NO_DISPLAY) {
    if (error) *error = d.error;
    return nullptr;
  }
  if (!sharegroup) sharegroup = std::make_shared<EaglSharegroup>();
  // The enumerators' values double as the major version requested: GLES3 passes 3.
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, static_cast<EGLint>(api), EGL_NONE};
  auto native = std::make_unique<Native>();
  native->context = eglCreateContext(d.display, d.config, static_cast<EGLContext>(sharegroup->anyLiveContext()), attributes);
  if (native->context == EGL_NO_CONTEXT) {
    if (error) *error = formatString("cannot create an OpenGL ES %d context (EGL error 0x%x)", static_cast<int>(api), eglGetError());
    return nullptr;
  }
  std::shared_ptr<EaglContext> context(new EaglContext(api, sharegroup, std::move(native)));
  // The context already owns the EGL handle, so returning here destroys it through the destructor.
  // It joins the group only after this succeeds, so the group never offers a context that failed
  // to build.
  if (!context->makeSurface(1, 1)) {
    if (error) *error = "cannot create a pbuffer surface";
    return nullptr;
  }
  sharegroup->members_.emplace_back(context.get(), context->native_->context);
  return context;
}

EaglContext::~EaglContext() {
  const Display& d = display();
  // Unbinding comes first: EGL postpones destroying a context that is still current, and `current`
  // would be left dangling.
  if (current == this) setCurrentContext(nullptr);
  // Without this, `anyLiveContext` could hand a destroyed handle to the next context created in
  // the group.
  if (sharegroup_) std::erase_if(sharegroup_->members_, [this](const auto& m) { return m.first == this; });
  if (native_->surface != EGL_NO_SURFACE) eglDestroySurface(d.display, native_->surface);
  if (native_->context != EGL_NO_CONTEXT) eglDestroyContext(d.display, native_->context);
}

bool EaglContext::makeSurface(int width, int height) {
  const Display& d = display();
  const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(d.display, d.config, attributes);
  // The old surface is still in place here, so a failed resize leaves the context usable at its
  // former size.
  if (surface == EGL_NO_SURFACE) return false;
  EGLSurface old = native_->surface;
  native_->surface = surface;
  // A current context must be rebound to start drawing into the new surface, and this has to
  // happen before the old one is destroyed.
  if (current == this) eglMakeCurrent(d.display, surface, surface, native_->context);
  if (old != EGL_NO_SURFACE) eglDestroySurface(d.display, old);
  return true;
}

bool EaglContext::setCurrentContext(EaglContext* context) {
  const Display& d = display();
  // Without a display no context can exist, so only the request for none succeeds.
  if (d.display == EGL_NO_DISPLAY) return context == nullptr;
  const bool ok = context ? eglMakeCurrent(d.display, context->native_->surface, context->native_->surface,
                                           context->native_->context)
                          : eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  // Updated only on success, so that it keeps matching what EGL has bound on this thread.
  if (ok) current = context;
  return ok;
}

EaglContext* EaglContext::currentContext() { return current; }

bool EaglContext::renderbufferStorageFromDrawable(Layer& layer) {
  if (current != this) {
    systemLog("renderbufferStorage: the context is not current");
    return false;
  }
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
  const int width = layer.pixelWidth(), height = layer.pixelHeight();
  if (bound == 0 || width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    systemLog("renderbufferStorage: %s", bound == 0 ? "no renderbuffer is bound" : "the layer's pixel size is unusable");
    return false;
  }
  const auto format = layer.drawableProperties.find("kEAGLDrawablePropertyColorFormat");
  const bool srgb = format != layer.drawableProperties.end() && format->second == "kEAGLColorFormatSRGBA8";
  if (srgb && api_ != RenderingApi::GLES3) {
    systemLog("renderbufferStorage: sRGB storage needs an OpenGL ES 3 context");
    return false;
  }
  while (glGetError() != GL_NO_ERROR) {
  }  // earlier errors are not this call's
  glRenderbufferStorage(GL_RENDERBUFFER, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, width, height);
  if (glGetError() != GL_NO_ERROR || !makeSurface(width, height)) {
    systemLog("renderbufferStorage: cannot allocate %dx%d", width, height);
    return false;
  }
  // Recorded only once both allocations have succeeded; presenting depends on this pair.
  drawable_ = &layer;
  renderbuffer_ = static_cast<unsigned>(bound);
  return true;
}

void EaglContext::detachDrawable() {
  drawable_ = nullptr;
  renderbuffer_ = 0;
}

bool EaglContext::presentRenderbuffer() {
  // The caller may have deleted the renderbuffer since it was given storage, so its name is
  // checked again.
  if (current != this || !drawable_ || !glIsRenderbuffer(renderbuffer_)) return false;
  const int width = drawable_->pixelWidth(), height = drawable_->pixelHeight();
  while (glGetError() != GL_NO_ERROR) {
  }
  // Asked on the first present because the query needs a current context; the answer is then kept
  // for this context's lifetime.
  if (readsTopRowFirst_ < 0) readsTopRowFirst_ = hasExtension("GL_ANGLE_pack_reverse_row_order") ? 1 : 0;
  GLint previous = 0;
  // Reading goes through a temporary framebuffer, and the caller's binding is saved so it can be
  // put back.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLuint reader = 0;
  glGenFramebuffers(1, &reader);
  glBindFramebuffer(GL_FRAMEBUFFER, reader);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);
  const size_t row = static_cast<size_t>(width) * 4;
  // After a swap this vector holds the previous front buffer's storage, so at an unchanged size
  // nothing is allocated.
  readback_.resize(row * height);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    // Rows must be packed with no gaps. Under an alignment of 8, a row 3 pixels wide would take 16
    // bytes instead of 12 and shift all the rows after it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (readsTopRowFirst_) glPixelStorei(kPackReverseRowOrder, GL_TRUE);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readback_.data());
    // Switched off again so that the caller's own glReadPixels calls are not flipped.
    if (readsTopRowFirst_) glPixelStorei(kPackReverseRowOrder, GL_FALSE);
  }
  // Restored before the error check, so a failed read also leaves the caller's framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &reader);
  if (!complete || glGetError() != GL_NO_ERROR) return false;
  // GL rows run bottom to top; images top to bottom. Where GL can read the
  // rows top first, the read buffer becomes the front buffer (the two trade
  // storage, so neither is reallocated); elsewhere each row is copied once.
  Image& front = drawable_->frontBuffer;
  front.width = width;
  front.height = height;
  if (readsTopRowFirst_) {
    front.rgba.swap(readback_);
  } else {
    // The copy reverses the row order: with a height of 3, image row 0 comes from GL row 2.
    front.rgba.resize(row * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(front.rgba.data() + y * row, readback_.data() + (height - 1 - y) * row, row);
  }
  // An opaque layer shows the frame's colours whatever alpha it left (a
  // clear colour's, a blend's): the front buffer holds what the screen shows.
  if (drawable_->opaque)
    for (size_t alpha = 3; alpha < front.rgba.size(); alpha += 4) front.rgba[alpha] = 255;
  return true;
}

bool EaglContext::hasExtension(const char* name) {
  // The one string ES 2 and ES 3 both give: names separated by spaces.
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const size_t length = std::strlen(name);
  // Only whole names count. Looking for "GL_A" in "GL_AB GL_A", the hit at 0 is followed by 'B'
  // and skipped, and the one at 6 matches. The start-of-list test comes first so that `at[-1]` is
  // not read there.
  for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  return false;
}

}  // namespace hostos
