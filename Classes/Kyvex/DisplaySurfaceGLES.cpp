/*
 * Builds, presents and destroys the OpenGL ES objects behind one display's surface. The system
 * framebuffer takes its storage from the view's layer; a target texture and a multisample buffer
 * are put in front of it when the settings ask for them. Buffers are made in the order system,
 * render, depth, engine surfaces, since later steps read names and formats left by earlier ones.
 * At the end of a frame the samples are resolved, the off-screen image is copied to the drawable,
 * spent contents are discarded and the system renderbuffer is shown. The work runs in the
 * surface's own context, and the API layer's cached bindings must be kept in step with GL.
 */
#include "Classes/Kyvex/DisplaySurfaceGLES.h"

#include <cassert>

#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/TextureCache.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

// Runs one GL call of the layer and checks it.
#define GLES_CHK(function, ...)                       \
    do                                                \
    {                                                 \
        GLES_CALL(Gl(), function)(__VA_ARGS__);       \
        CheckGLESError(__FILE__, __LINE__);           \
    } while (0)

namespace {
GLESSurfaceCaps g_Caps;
bool g_MultisamplingSupported = false;

// Dereferenced unchecked, so a GL context must be current; the scope class calls
// GetCurrentApiLayerGLES itself because the answer may be null there.
ApiLayerGLES& Gl() { return *GetCurrentApiLayerGLES(); }

bool ApiAtLeast3(const KyvexDisplaySurfaceGLES* s) { return s->context && int(s->context->api()) >= 3; }

using DiscardFn = void (*)(GLenum target, GLsizei count, const GLenum* attachments);
DiscardFn DiscardEXT()
{
    static DiscardFn discard = reinterpret_cast<DiscardFn>(GetGLProcAddress("glDiscardFramebufferEXT"));
    return discard;
}

// Drops the contents of `count` attachments of the framebuffer bound to `target`.
void Discard(const KyvexDisplaySurfaceGLES* s, GLenum target, int count, const GLenum* attachments)
{
    // With neither core invalidation nor the extension nothing happens, which costs speed and not
    // correctness, as the contents are no longer needed.
    if (ApiAtLeast3(s))
        GLES_CHK(glInvalidateFramebuffer, target, count, attachments);
    else if (g_Caps.discard && DiscardEXT())
    {
        DiscardEXT()(target, count, attachments);
        CheckGLESError(__FILE__, __LINE__);
    }
}

// Multisample storage for the bound renderbuffer (none when the context has no way).
void MultisampleStorage(const KyvexDisplaySurfaceGLES* s, GLenum format)
{
    if (ApiAtLeast3(s) || g_Caps.discard)
        GLES_CHK(glRenderbufferStorageMultisample, GL_RENDERBUFFER, s->msaaSampleCount, format, s->targetWidth,
                 s->targetHeight);
}

// Binds through the layer's state cache: an unchanged binding is not sent again.
void BindRenderbuffer(uint32_t name)
{
    Gl().BindRenderbuffer(name);
    CheckGLESError(__FILE__, __LINE__);
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (!name)
        return;
    GLES_CHK(glDeleteRenderbuffers, 1, &name);
    // Deleting the bound renderbuffer unbinds it: the cached binding follows.
    if (Gl().state.renderbuffer == name)
        Gl().state.renderbuffer = 0;
    // The zeroed name makes a repeated delete return early and lets other code test whether the
    // buffer exists.
    name = 0;
}

void DeleteFramebuffer(uint32_t& name)
{
    if (!name)
        return;
    // Deleting a bound framebuffer unbinds it: the cached bindings follow.
    for (int slot : {1, 0})
        if (Gl().GetBoundFramebuffer(slot) == name)
            KyvexBindFramebuffer(slot, 0);
    GLES_CHK(glDeleteFramebuffers, 1, &name);
    name = 0;
}

void MakeTargetTexture(KyvexDisplaySurfaceGLES* s)
{
    if (s->useTextureCache)
        s->textureCache = CreateTextureCache();
    if (s->textureCache)
    {
        s->textureCacheEntry = CreateCacheTextureWithPixelBuffer(s->textureCache, int(s->targetWidth),
                                                                 int(s->targetHeight), &s->pixelBuffer);
        // This name belongs to the cache entry, so DestroyRenderBuffersGLES deletes the entry and
        // does not delete the texture through GL.
        s->targetColorTexture = s->textureCacheEntry ? GetGLTextureFromCVTextureCache(s->textureCacheEntry) : 0;
    }
    else
        GLES_CHK(glGenTextures, 1, &s->targetColorTexture);

    const GLint saved = Gl().GetInteger(GL_TEXTURE_BINDING_2D);
    GLES_CHK(glBindTexture, GL_TEXTURE_2D, s->targetColorTexture);
    // Linear filtering serves the scaled copy to the drawable. Clamping, together with a filter
    // that needs no mipmaps, also keeps textures of arbitrary size usable under OpenGL ES 2.
    GLES_CHK(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLES_CHK(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLES_CHK(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLES_CHK(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A cached texture already has the pixel buffer as its storage; allocating here would replace
    // it.
    if (!s->textureCache)
        GLES_CHK(glTexImage2D, GL_TEXTURE_2D, 0, s->srgb ? GL_SRGB8_ALPHA8 : GL_RGBA, s->targetWidth, s->targetHeight,
                 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLES_CHK(glGenFramebuffers, 1, &s->targetFramebuffer);
    KyvexBindFramebuffer(0, s->targetFramebuffer);
    GLES_CHK(glFramebufferTexture2D, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->targetColorTexture, 0);
    GLES_CHK(glBindTexture, GL_TEXTURE_2D, GLuint(saved));
    // The layer's texture cache saw none of the binds above.
    Gl().ResetState();
}

void MakeMultisampleBuffers(KyvexDisplaySurfaceGLES* s)
{
    GLES_CHK(glGenRenderbuffers, 1, &s->msaaColorRenderbuffer);
    BindRenderbuffer(s->msaaColorRenderbuffer);
    GLES_CHK(glGenFramebuffers, 1, &s->msaaFramebuffer);
    KyvexBindFramebuffer(0, s->msaaFramebuffer);
    // Storage goes to the renderbuffer bound above. The colour format was set by
    // CreateSystemBuffersGLES, which therefore has to run before this.
    MultisampleStorage(s, s->colorFormat);
    GLES_CHK(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->msaaColorRenderbuffer);
}

void Release(RenderSurfaceBase*& surface)
{
    KyvexReleaseSurface(surface);
    surface = nullptr;
}
}  // namespace

bool IsMultisamplingSupported() { return g_MultisamplingSupported; }
void SetMultisamplingSupported(bool supported) { g_MultisamplingSupported = supported; }
const GLESSurfaceCaps& GetGLESSurfaceCaps() { return g_Caps; }

void InitRenderingGLES()
{
    const int api = KyvexSelectedRenderingAPI();
    assert((api == apiOpenGLES2 || api == apiOpenGLES3) && "api == apiOpenGLES2 || api == apiOpenGLES3");
    const bool es3 = api == apiOpenGLES3;
    // OpenGL ES 3 has these features in its core, so the extension names matter just for version
    // 2.
    g_Caps.discard = es3 || KyvexHasGLESExtension("GL_EXT_discard_framebuffer");
    g_MultisamplingSupported = es3 || KyvexHasGLESExtension("GL_APPLE_framebuffer_multisample");
    g_Caps.packedDepthStencil = es3 || KyvexHasGLESExtension("GL_OES_packed_depth_stencil");
}

std::shared_ptr<hostos::EaglContext> CreateGLESContext(const hostos::EaglContext* parent, int api)
{
    std::string error;
    // A parent decides the API version and the sharegroup, and the api argument is then ignored;
    // it counts when there is no parent.
    auto context = parent ? hostos::EaglContext::create(parent->api(), parent->sharegroup(), &error)
                          : hostos::EaglContext::create(hostos::RenderingApi(api), nullptr, &error);
    if (!context)
        ErrorString("Cannot create an OpenGL ES context: " + error);
    return context;
}

bool SetCurrentGLESContext(hostos::EaglContext* context) { return hostos::EaglContext::setCurrentContext(context); }
hostos::EaglContext* CurrentGLESContext() { return hostos::EaglContext::currentContext(); }

GLESContextScope::GLESContextScope(hostos::EaglContext* context) : m_Previous(CurrentGLESContext())
{
    // Scopes for the same context can be nested: the inner one finds it current, does nothing, and
    // its destructor leaves it in place for the outer one.
    if (!context || context == m_Previous)
        return;
    m_Switched = SetCurrentGLESContext(context);
    // The cached bindings may not match the context just made current; unless they are dropped, a
    // bind that is needed here could be skipped as unchanged.
    if (m_Switched)
        if (ApiLayerGLES* layer = GetCurrentApiLayerGLES())
            layer->ResetState();
}

// A Metal surface becomes a null context, which makes the scope do nothing, and its record is not
// cast to the GLES type.
GLESContextScope::GLESContextScope(const KyvexDisplaySurfaceBase* surface)
    : GLESContextScope(surface->api == apiMetal ? nullptr
                                                : static_cast<const KyvexDisplaySurfaceGLES*>(surface)->context.get())
{
}

GLESContextScope::~GLESContextScope()
{
    if (!m_Switched)
        return;
    SetCurrentGLESContext(m_Previous);
    if (ApiLayerGLES* layer = GetCurrentApiLayerGLES(); layer && m_Previous)
        layer->ResetState();
}

void CheckGLESError(const char* file, int line)
{
    // One error flag is read and logged, and rendering goes on; file and line tell which call was
    // checked.
    const GLenum error = GLES_CALL(Gl(), glGetError)();
    if (error != GL_NO_ERROR)
        ConsolePrintf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

void CreateSystemBuffersGLES(KyvexDisplaySurfaceGLES* s)
{
    GLESContextScope scope(s);
    // Destroying first keeps a rebuild from leaking the previous buffers.
    DestroySystemBuffersGLES(s);
    s->layer->opaque = true;
    // A linear colour space surface stores sRGB: the engine writes linear
    // colours, the buffer keeps them encoded as the screen shows them.
    s->layer->drawableProperties = {
        {"kEAGLDrawablePropertyRetainedBacking", "0"},
        {"kEAGLDrawablePropertyColorFormat", s->srgb ? "kEAGLColorFormatSRGBA8" : "kEAGLColorFormatRGBA8"}};
    s->colorFormat = s->srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8_OES;
    GLES_CHK(glGenRenderbuffers, 1, &s->systemColorRenderbuffer);
    BindRenderbuffer(s->systemColorRenderbuffer);
    // The layer supplies the storage, so its properties had to be set and the renderbuffer bound
    // before this call.
    s->context->renderbufferStorageFromDrawable(*s->layer);
    CheckGLESError(__FILE__, __LINE__);
    GLES_CHK(glGenFramebuffers, 1, &s->systemFramebuffer);
    KyvexBindFramebuffer(0, s->systemFramebuffer);
    GLES_CHK(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
             s->systemColorRenderbuffer);
}

void DestroySystemBuffersGLES(KyvexDisplaySurfaceGLES* s)
{
    GLESContextScope scope(s);
    BindRenderbuffer(0);
    KyvexBindFramebuffer(0, 0);
    if (s->systemColorRenderbuffer && s->context)
        s->context->detachDrawable();
    DeleteRenderbuffer(s->systemColorRenderbuffer);
    // Without a target or multisample framebuffer the depth buffer was the system framebuffer's.
    if (!s->targetFramebuffer && !s->msaaFramebuffer)
        DeleteRenderbuffer(s->depthRenderbuffer);
    DeleteFramebuffer(s->systemFramebuffer);
}

void CreateRenderBuffersGLES(KyvexDisplaySurfaceGLES* s)
{
    GLESContextScope scope(s);
    DestroyRenderBuffersGLES(s);
    // With a 1920 by 1080 drawable, a 1280 by 720 target needs the texture. Equal sizes without
    // texture cache or multisampling need no buffer here, and the engine draws straight into the
    // system framebuffer.
    if (s->targetWidth != s->systemWidth || s->targetHeight != s->systemHeight || s->useTextureCache)
        MakeTargetTexture(s);
    if (g_MultisamplingSupported && s->msaaSampleCount > 1)
        MakeMultisampleBuffers(s);
}

void DestroyRenderBuffersGLES(KyvexDisplaySurfaceGLES* s)
{
    GLESContextScope scope(s);
    if (s->targetColorTexture && !s->textureCacheEntry)
        GLES_CHK(glDeleteTextures, 1, &s->targetColorTexture);
    s->targetColorTexture = 0;
    KyvexBindFramebuffer(0, 0);
    KyvexBindFramebuffer(1, 0);
    // The entry was made from the cache, so it is deleted before the cache.
    delete s->textureCacheEntry;
    delete s->pixelBuffer;
    delete s->textureCache;
    s->textureCacheEntry = nullptr;
    s->pixelBuffer = nullptr;
    s->textureCache = nullptr;
    DeleteFramebuffer(s->targetFramebuffer);
    DeleteRenderbuffer(s->msaaColorRenderbuffer);
    DeleteFramebuffer(s->msaaFramebuffer);
    Gl().ResetState();
}

void CreateDepthBufferGLES(KyvexDisplaySurfaceGLES* s)
{
    GLESContextScope scope(s);
    DestroyDepthBufferGLES(s);
    // Returning after the destroy means that switching depth off also removes a buffer made
    // earlier.
    if (s->disableDepthAndStencil)
        return;
    s->depthFormat = g_Caps.packedDepthStencil ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT24_OES;
    GLES_CHK(glGenRenderbuffers, 1, &s->depthRenderbuffer);
    BindRenderbuffer(s->depthRenderbuffer);
    // The sample count has to match the colour attachment, or the framebuffer is incomplete.
    if (!g_MultisamplingSupported || s->msaaSampleCount <= 1)
        GLES_CHK(glRenderbufferStorage, GL_RENDERBUFFER, s->depthFormat, s->targetWidth, s->targetHeight);
    else
        MultisampleStorage(s, s->depthFormat);
    // The depth buffer goes to the framebuffer the engine draws into: multisample first, then
    // target, then system. CreateEngineSurfacesGLES picks in the same order, and the two must
    // agree.
    KyvexBindFramebuffer(0, s->msaaFramebuffer    ? s->msaaFramebuffer
                            : s->targetFramebuffer ? s->targetFramebuffer
                                                   : s->systemFramebuffer);
    GLES_CHK(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->depthRenderbuffer);
    // A packed buffer serves as both attachments; without packing there is no stencil buffer.
    if (g_Caps.packedDepthStencil)
        GLES_CHK(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                 s->depthRenderbuffer);
}

void DestroyDepthBufferGLES(KyvexDisplaySurfaceGLES* s)
{
    GLESContextScope scope(s);
    if (!s->depthRenderbuffer)
        return;
    // GL detaches a deleted renderbuffer only from the bound framebuffer: the
    // system framebuffer would keep the orphan as its depth buffer.
    if (s->systemFramebuffer)
    {
        KyvexBindFramebuffer(0, s->systemFramebuffer);
        GLES_CHK(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        GLES_CHK(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    DeleteRenderbuffer(s->depthRenderbuffer);
}

void CreateEngineSurfacesGLES(KyvexDisplaySurfaceGLES* s)
{
    const SurfaceBufferDesc target = TargetDesc(*s), system = SystemDesc(*s);
    // One of texture and renderbuffer is set below and the other stays 0, which tells the wrap
    // what kind of colour storage it gets.
    uint32_t texture = 0, renderbuffer = 0, framebuffer = 0;
    if (s->msaaFramebuffer)
        renderbuffer = s->msaaColorRenderbuffer, framebuffer = s->msaaFramebuffer;
    else if (s->targetFramebuffer)
        texture = s->targetColorTexture, framebuffer = s->targetFramebuffer;
    else
        renderbuffer = s->systemColorRenderbuffer, framebuffer = s->systemFramebuffer;

    s->renderColorBuffer = KyvexWrapGLESBuffer(s->renderColorBuffer, true, texture, renderbuffer, s->colorFormat, target);
    // With depth disabled the engine still gets a depth surface, one without storage.
    s->renderDepthBuffer = s->depthRenderbuffer
                               ? KyvexWrapGLESBuffer(s->renderDepthBuffer, false, 0, s->depthRenderbuffer,
                                                     s->depthFormat, target)
                               : KyvexMakeEmptySurface(s->renderDepthBuffer, false, target);
    KyvexAttachGLESFramebuffer(s->renderColorBuffer, s->renderDepthBuffer, framebuffer);

    // Released before the early return, so going from an off-screen target back to direct drawing
    // leaves no stale system surfaces.
    Release(s->systemColorBuffer);
    Release(s->systemDepthBuffer);
    Release(s->resolvedColorBuffer);
    if (!s->msaaFramebuffer && !s->targetFramebuffer)
        return;
    s->systemColorBuffer = KyvexWrapGLESBuffer(nullptr, true, 0, s->systemColorRenderbuffer, s->colorFormat, system);
    s->systemDepthBuffer = KyvexMakeEmptySurface(nullptr, false, system);
    KyvexAttachGLESFramebuffer(s->systemColorBuffer, s->systemDepthBuffer, s->systemFramebuffer);
    // With both buffers the samples are resolved into the target texture, and the copy to the
    // drawable must read that and not the multisample renderbuffer.
    if (s->msaaFramebuffer && s->targetFramebuffer)
        s->resolvedColorBuffer = KyvexWrapGLESBuffer(nullptr, true, s->targetColorTexture, 0, s->colorFormat, target);
}

void DestroyEngineSurfacesGLES(KyvexDisplaySurfaceGLES* s)
{
    for (RenderSurfaceBase** surface : {&s->renderColorBuffer, &s->systemColorBuffer, &s->renderDepthBuffer,
                                        &s->systemDepthBuffer, &s->resolvedColorBuffer})
        Release(*surface);
}

void PreparePresentGLES(KyvexDisplaySurfaceGLES* s)
{
    {
        GLESContextScope scope(s);
        if (g_MultisamplingSupported && s->msaaSampleCount > 1)
        {
            // Samples are resolved into the target texture if there is one and otherwise straight
            // into the drawable's buffer.
            const uint32_t destination = s->targetFramebuffer ? s->targetFramebuffer : s->systemFramebuffer;
            KyvexBindFramebuffer(1, s->msaaFramebuffer);
            GLES_CALL(Gl(), glBindFramebuffer)(GL_DRAW_FRAMEBUFFER, destination);
            CheckGLESError(__FILE__, __LINE__);
            // The draw binding was sent to GL directly, so the cached value is set by hand; a
            // stale one would make a later bind look unnecessary.
            Gl().state.framebuffers[0] = destination;
            const GLenum depthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            // The resolve takes colour alone, so depth and stencil can be dropped before it.
            Discard(s, GL_READ_FRAMEBUFFER, 2, depthStencil);
            // The two rectangles are equal because a multisample blit cannot scale; scaling is
            // left to the copy below.
            if (ApiAtLeast3(s))
                GLES_CHK(glBlitFramebuffer, 0, 0, s->targetWidth, s->targetHeight, 0, 0, s->targetWidth,
                         s->targetHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            else
                GLES_CHK(glResolveMultisampleFramebufferAPPLE);
        }
        if (s->allowScreenshot && KyvexScreenshotPending())
        {
            // Multisample buffers cannot be read directly, so the capture takes the resolved
            // image, before the copy to the drawable.
            KyvexBindFramebuffer(1, s->targetFramebuffer ? s->targetFramebuffer : s->systemFramebuffer);
            KyvexCaptureScreenshot();
        }
    }
    // The inner scope has ended, so the delegate runs with the caller's context current and with
    // the samples already resolved.
    const auto& delegate = GetHostRenderingState().renderDelegate;
    if (delegate && delegate->answersFrameResolved)
        delegate->onFrameResolved();
    if (s->targetColorTexture)
    {
        GLESContextScope scope(GetMainDisplayContextGLES());
        assert(s->systemColorBuffer != 0 && s->systemDepthBuffer != 0 &&
               "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        KyvexBlitToSystemBuffers(s->resolvedColorBuffer ? s->resolvedColorBuffer : s->renderColorBuffer,
                                 s->systemColorBuffer, s->systemDepthBuffer);
    }
    if (!g_Caps.discard)
        return;
    // Discarding comes last because the resolve, the screenshot and the copy above read the colour
    // contents.
    GLESContextScope scope(s);
    const GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    if (s->msaaFramebuffer)
    {
        KyvexBindFramebuffer(0, s->msaaFramebuffer);
        Discard(s, GL_FRAMEBUFFER, 3, attachments);
    }
    if (s->targetFramebuffer)
    {
        KyvexBindFramebuffer(0, s->targetFramebuffer);
        Discard(s, GL_FRAMEBUFFER, 3, attachments);
    }
    KyvexBindFramebuffer(0, s->systemFramebuffer);
    // Starting at the second entry spares the colour attachment, which PresentGLES is about to
    // show.
    Discard(s, GL_FRAMEBUFFER, 2, attachments + 1);
}

void PresentGLES(KyvexDisplaySurfaceGLES* s)
{
    // A surface without a context or without system buffers has nothing to show.
    if (!s->context || !s->systemColorRenderbuffer)
        return;
    GLESContextScope scope(s);
    // The renderbuffer bound at the moment of the present is the one shown, and earlier steps may
    // have bound another.
    BindRenderbuffer(s->systemColorRenderbuffer);
    s->context->presentRenderbuffer();
}
