/*
 * Runs the engine's main view: it turns layout sizes into pixel sizes, tracks the content
 * orientation and rebuilds the main display's surface. InitializeForAPI must run before a view is
 * constructed, because the constructor decides there whether to make a Metal layer. A layout with
 * a new size just sets m_RecreateView; didRotate or recreateGLESSurfaceIfNeeded acts on it later,
 * and recreateGLESSurface does the rebuild and clears it.
 */
#include "Classes/Kyvex/KyvexView.h"

#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Input/ContentOrientation.h"
#include "Classes/UI/OrientationSupport.h"
#include "Kits/HostOS/Device/Screen.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace {
// Shared by all rendering views. Changing it later does not alter the layer of a view that already
// exists.
KyvexRenderingView::LayerClass g_LayerClass = KyvexRenderingView::kLayerNone;
constexpr unsigned kAllowsDirectInteraction = 1u << 13;  // the accessibility trait

bool PlayerDisablesDepthAndStencil()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without player settings the depth and stencil buffers stay enabled.
    return settings && settings->disableDepthAndStencilBuffers;
}

int KyvexReportViewResize(unsigned width, unsigned height, int orientation)
{
    return UpdateScreenSizeAndOrientation(width, height, orientation);
}
}  // namespace

void KyvexRenderingView::InitializeForAPI(int api)
{
    g_LayerClass = api == apiOpenGLES2 || api == apiOpenGLES3 ? kLayerEAGL
                   : api == apiMetal                          ? kLayerMetal
                                                              : kLayerNone;
}

KyvexRenderingView::LayerClass KyvexRenderingView::layerClass() { return g_LayerClass; }

KyvexRenderingView::KyvexRenderingView(const hostos::Rect& frame) : hostos::View(frame)
{
    // Views of the other classes keep a null m_MetalLayer, which is why the code below tests
    // metalLayer() before each use.
    if (g_LayerClass == kLayerMetal)
        m_MetalLayer = std::make_unique<mtl::MetalLayer>();
}

std::shared_ptr<KyvexView> KyvexView::initFromMainScreen()
{
    hostos::Screen* main = hostos::Screen::mainScreen();
    return std::make_shared<KyvexView>(main->bounds(), GetScreenScale(main));
}

KyvexView::KyvexView(const hostos::Rect& frame, double scale) : KyvexRenderingView(frame)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    // The scale must be set before onUpdateSurfaceSize, which multiplies by it. That call also
    // stores the frame's size, so a first layout of the same size does not ask for a rebuild.
    setContentScaleFactor(scale);
    accessibilityTraits = kAllowsDirectInteraction;
    onUpdateSurfaceSize(frame.size);
    // Lets the drawable's texture be read and sampled as well as rendered to, which a
    // framebuffer-only Metal layer does not allow.
    if (mtl::MetalLayer* layer = metalLayer())
        layer->framebufferOnly = false;
}

void KyvexView::onUpdateSurfaceSize(hostos::Size size)
{
    m_SurfaceSize = size;
    const double scale = contentScaleFactor();
    // Sizes arrive in points and are reported in pixels, with fractions cut off: 390 by 844 at
    // scale 3 becomes 1170 by 2532. The report returns the orientation to use, which replaces the
    // current one.
    setContentOrientation(KyvexReportViewResize(unsigned(size.width * scale), unsigned(size.height * scale),
                                                m_CurOrientation));
    if (mtl::MetalLayer* layer = metalLayer())
    {
        layer->drawableWidth = int(size.width * scale);
        layer->drawableHeight = int(size.height * scale);
    }
}

void KyvexView::layoutSubviews()
{
    const hostos::Size size = bounds().size;
    // The comparison has to come before onUpdateSurfaceSize, which overwrites m_SurfaceSize;
    // afterwards the two sizes would always match. The flag is not cleared here, so a second
    // layout keeps a pending rebuild.
    if (m_SurfaceSize.width != size.width || m_SurfaceSize.height != size.height)
        m_RecreateView = true;
    onUpdateSurfaceSize(size);
    for (const auto& subview : subviews())
        if (auto* listener = dynamic_cast<KyvexViewLayoutListener*>(subview.get()))
            listener->onKyvexUpdateViewLayout();
    KyvexRenderingView::layoutSubviews();
}

void KyvexView::willRotateToOrientation(int to, int from)
{
    // The turn between the two interface orientations is applied to the content orientation, so a
    // difference between content and interface survives the rotation. When the old orientation
    // maps to 0 there is no turn to compute, and the new one is taken directly.
    const int screenTo = ToScreenOrientation(to), screenFrom = ToScreenOrientation(from);
    setContentOrientation(screenFrom ? OrientationAfterTransform(m_CurOrientation,
                                                                 RelativeTransformBetweenOrientations(screenFrom, screenTo))
                                     : screenTo);
}

void KyvexView::setContentOrientation(int orientation)
{
    m_CurOrientation = orientation;
    SetContentOrientation(orientation);
}

void KyvexView::didRotate()
{
    if (!m_RecreateView)
        return;
    recreateGLESSurface();
    // The frame drawn inside recreateGLESSurface ran with skipPresent set, so this second frame is
    // the one that can reach the screen.
    if (GetHostRenderingState().engineReady)
        RepaintOneFrame();
}

void KyvexView::recreateGLESSurfaceIfNeeded()
{
    int w = 0, h = 0;
    KyvexGetRenderingSize(w, h);
    const HostRenderingState& host = GetHostRenderingState();
    // An unset callback counts as no multisampling and no sRGB, here and in recreateGLESSurface.
    // Both places must use the same defaults, or the comparison below would keep finding a
    // difference.
    const int samples = host.desiredSampleCount ? host.desiredSampleCount() : 0;
    const bool srgb = host.srgbWish && host.srgbWish();
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const KyvexDisplaySurfaceBase* s = main ? main->surface() : nullptr;
    // The sample count is compared only where multisampling is supported; elsewhere a wish the
    // surface cannot meet would force a rebuild on each call. A missing display or surface also
    // counts as changed.
    const bool unchanged = !m_RecreateView && s && s->targetWidth == uint32_t(w) && s->targetHeight == uint32_t(h) &&
                           bool(s->disableDepthAndStencil) == PlayerDisablesDepthAndStencil() &&
                           (!IsMultisamplingSupported() || s->msaaSampleCount == samples) && bool(s->srgb) == srgb;
    if (!unchanged)
        recreateGLESSurface();
}

void KyvexView::recreateGLESSurface()
{
    HostRenderingState& host = GetHostRenderingState();
    if (host.renderingInited)
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = host.desiredSampleCount ? host.desiredSampleCount() : 0;
        KyvexGetRenderingSize(params.renderWidth, params.renderHeight);
        params.srgb = host.srgbWish && host.srgbWish();
        params.disableDepthAndStencil = PlayerDisablesDepthAndStencil();
        params.useTextureCache = 0;
        // The delegate is called after all parameters are filled and before they are used, so its
        // changes have the last word.
        if (host.renderDelegate && host.renderDelegate->answersBeforeRecreate)
            host.renderDelegate->onBeforeMainDisplaySurfaceRecreate(&params);
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        main->recreateSurface(params);
        // The buffers are read after the rebuild, so the engine receives those of the new surface.
        KyvexApplyMainDisplaySurfaces(main->surface()->renderColorBuffer, main->surface()->renderDepthBuffer);
        // Cameras that follow the screen take the new surface's shape (a
        // rotated device draws landscape frames unstretched).
        KyvexUpdateCameraAspects();
        if (host.renderDelegate && host.renderDelegate->answersAfterRecreate)
            host.renderDelegate->onAfterMainDisplaySurfaceRecreate();
        if (host.engineReady)
        {
            // The flag covers just this one frame, drawn into the new surface. It must be reset
            // even if the repaint was dropped by a host pause, or later frames would go
            // unpresented too.
            host.skipPresent = true;
            RepaintOneFrame();
            host.skipPresent = false;
        }
    }
    // Also cleared when rendering is not initialised yet. recreateGLESSurfaceIfNeeded still
    // notices a missing surface or a different size by comparison.
    m_RecreateView = false;
}

void KyvexView::touchesBegan(const hostos::TouchSet& touches, const hostos::Event& event) { OnTouchesBegan(touches, event); }
void KyvexView::touchesMoved(const hostos::TouchSet& touches, const hostos::Event& event) { OnTouchesMoved(touches, event); }
void KyvexView::touchesEnded(const hostos::TouchSet& touches, const hostos::Event& event) { OnTouchesEnded(touches, event); }
void KyvexView::touchesCancelled(const hostos::TouchSet& touches, const hostos::Event& event)
{
    OnTouchesCancelled(touches, event);
}
