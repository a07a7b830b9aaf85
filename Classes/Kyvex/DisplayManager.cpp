/*
 * Keeps one connection per screen and gives it, on first demand, a window, a view and a rendering
 * surface. The surface's api field picks the Metal or the GLES operations, so frames, presents and
 * rebuilds share one path through the connection. A rebuild compares the wanted settings with
 * those stored in the surface and remakes the parts that differ. A request for a new rendering
 * size waits until the current frame has been presented. Screen notifications add and drop
 * connections, and the script layer is told after the change.
 */
#include "Classes/Kyvex/DisplayManager.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

#include "Classes/Kyvex/DisplaySurfaceGLES.h"
#include "Classes/Kyvex/DisplaySurfaceMTL.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/KyvexView.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Runtime/GfxDevice/Metal/HostSurfacesMetal.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace {
std::unique_ptr<DisplayManager> g_Manager;
DisplayListPublisher g_Publisher;

// The api field is the type tag for the unchecked downcasts below, so it must match the variant
// that initRendering allocated.
bool IsMetal(const KyvexDisplaySurfaceBase* s) { return s->api == apiMetal; }

bool PlayerDisablesDepthAndStencil()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings && settings->disableDepthAndStencilBuffers;
}

// For Metal the sign is the layer stored by initRendering; for GLES it is the framebuffer name,
// which is 0 before CreateSystemBuffersGLES and after a delete.
bool SystemBuffersMissing(const KyvexDisplaySurfaceBase* s)
{
    return IsMetal(s) ? !static_cast<const KyvexDisplaySurfaceMTL*>(s)->layer
                      : static_cast<const KyvexDisplaySurfaceGLES*>(s)->systemFramebuffer == 0;
}

// Releases what the surface names but not the record itself, which the connection frees
// afterwards. If the engine drew straight into the system framebuffer, the GLES system step has
// already deleted the depth buffer, and the depth step finds name 0 and returns.
void DestroySurface(KyvexDisplaySurfaceBase* s)
{
    if (IsMetal(s))
    {
        auto* m = static_cast<KyvexDisplaySurfaceMTL*>(s);
        DestroySystemBuffersMTL(m);
        DestroyRenderBuffersMTL(m);
        DestroyDepthBufferMTL(m);
        DestroyEngineSurfacesMTL(m);
        m->layer = nullptr;
        return;
    }
    auto* g = static_cast<KyvexDisplaySurfaceGLES*>(s);
    DestroySystemBuffersGLES(g);
    DestroyRenderBuffersGLES(g);
    DestroyDepthBufferGLES(g);
    DestroyEngineSurfacesGLES(g);
    g->layer = nullptr;
}
}  // namespace

float GetScreenScale(const hostos::Screen* screen) { return float(screen->nativeScale()); }

// The mode is set before it is read, so the first screen size is that of mode 0; createWithWindow
// and recreateSurface replace it later.
DisplayConnection::DisplayConnection(hostos::Screen* screen) : m_Screen(screen)
{
    screen->setCurrentMode(0);  // the preferred mode
    screen->setOverscanCompensation(2);
    m_ScreenSize = screen->currentMode();
}

DisplayConnection::~DisplayConnection()
{
    // The surface goes first because it holds a raw pointer to a layer that the view owns.
    if (m_Surface)
        DestroySurface(m_Surface.get());
    m_Surface.reset();
    m_View.reset();
    m_Window.reset();
}

KyvexDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    // The surface is dereferenced without a null test, so initRendering must have run; with
    // asserts compiled out the cast is unchecked too.
    assert(m_Surface->api != apiMetal && "_surface->api != apiMetal");
    return static_cast<KyvexDisplaySurfaceGLES*>(m_Surface.get());
}

KyvexDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    assert(m_Surface->api == apiMetal && "_surface->api == apiMetal");
    return static_cast<KyvexDisplaySurfaceMTL*>(m_Surface.get());
}

void DisplayConnection::createWithWindow(std::shared_ptr<hostos::Window> window, std::shared_ptr<hostos::View> view)
{
    m_Window = std::move(window);
    m_View = std::move(view);
    const hostos::Rect bounds = m_View->layer().bounds;
    const double scale = m_View->contentScaleFactor();
    // Points are rounded before scaling: a width of 100.4 at scale 2 gives 100 * 2 = 200, whereas
    // rounding afterwards would give 201.
    m_ScreenSize = {std::round(float(bounds.size.width)) * scale, std::round(float(bounds.size.height)) * scale};
}

void DisplayConnection::createView(bool renderingView, bool showRightAway)
{
    assert(m_Screen != hostos::Screen::mainScreen() &&
           "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    if (m_View)
        return;
    const hostos::Rect bounds = m_Screen->bounds();
    auto window = std::make_shared<hostos::Window>(bounds);
    window->setScreen(m_Screen);
    std::shared_ptr<hostos::View> view = renderingView ? std::make_shared<KyvexRenderingView>(bounds)
                                                       : std::make_shared<hostos::View>(bounds);
    view->setContentScaleFactor(GetScreenScale(m_Screen));
    createWithWindow(window, view);
    if (!showRightAway)
        return;
    m_Window->addSubview(m_View);
    m_Window->makeKeyAndVisible();
}

void DisplayConnection::shouldShowWindow(bool show)
{
    m_Window->hidden = !show;
    m_Window->setScreen(show ? m_Screen : nullptr);
}

// Allocates the surface record and links it to its layer and its device or context; the buffers
// come later, in recreateSurface. A second call returns at once, so pointers to the surface stay
// valid across rebuilds.
void DisplayConnection::initRendering()
{
    if (m_Surface)
        return;
    HostRenderingState& host = GetHostRenderingState();
    if (host.api == apiMetal)
    {
        auto surface = std::make_unique<KyvexDisplaySurfaceMTL>();
        auto* renderingView = dynamic_cast<KyvexRenderingView*>(m_View.get());
        surface->layer = renderingView ? renderingView->metalLayer() : nullptr;
        surface->device = host.metalDevice;
        surface->commandQueue = host.metalDevice ? host.metalDevice->newCommandQueue() : nullptr;
        // The main display's queue carries each frame's command buffer.
        if (m_Screen == hostos::Screen::mainScreen())
            SetCommandQueueMetal(surface->commandQueue);
        m_Surface = std::move(surface);
    }
    else
    {
        auto surface = std::make_unique<KyvexDisplaySurfaceGLES>();
        surface->layer = &m_View->layer();
        // If the engine has a context, the new one joins its sharegroup, so textures and
        // renderbuffers made in either can be used in the other.
        surface->context = CreateGLESContext(host.engineContext.get(), host.api);
        m_Surface = std::move(surface);
    }
    m_Surface->api = host.api;
}

void DisplayConnection::recreateSurface(const RenderingSurfaceParams& p)
{
    initRendering();
    KyvexDisplaySurfaceBase* s = m_Surface.get();
    const hostos::Rect bounds = m_View->layer().bounds;
    const double scale = GetScreenScale(m_Screen);
    const double w = bounds.size.width * scale, h = bounds.size.height * scale;
    m_ScreenSize = {w, h};

    // The comparisons must come before the fields are overwritten below. On a new surface the
    // stored sizes are 0, so a view with a non-zero size makes the system, colour and depth parts
    // count as changed.
    const bool systemChanged = s->systemWidth != w || s->systemHeight != h;
    const bool samplesChanged = IsMultisamplingSupported() && s->msaaSampleCount != p.msaaSampleCount;
    const double targetW = p.renderWidth > 0 ? p.renderWidth : w;
    const double targetH = p.renderHeight > 0 ? p.renderHeight : h;
    // A dimension taken from the system size is compared with the current system size.
    const bool widthChanged = p.renderWidth > 0 ? targetW != s->targetWidth : s->targetWidth != s->systemWidth;
    const bool heightChanged = p.renderHeight > 0 ? targetH != s->targetHeight : s->targetHeight != s->systemHeight;
    // Example with a 1920 wide drawable and a requested width of -1: a stored target of 1280 is
    // compared with 1920 and forces a rebuild, while a stored target of 1920 does not.
    const bool sizeChanged = systemChanged || widthChanged || heightChanged;
    const bool colorChanged = sizeChanged || samplesChanged || s->useTextureCache != p.useTextureCache;
    const bool depthChanged = sizeChanged || samplesChanged || s->disableDepthAndStencil != p.disableDepthAndStencil;

    // The create functions read sizes, sample count and flags from the surface, not from the
    // parameters, so these must be stored first.
    s->disableDepthAndStencil = p.disableDepthAndStencil;
    s->systemWidth = uint32_t(w);
    s->systemHeight = uint32_t(h);
    s->targetWidth = uint32_t(targetW);
    s->targetHeight = uint32_t(targetH);
    s->msaaSampleCount = IsMultisamplingSupported() ? p.msaaSampleCount : 0;
    s->useTextureCache = p.useTextureCache;
    s->srgb = p.srgb;

    const bool metal = IsMetal(s);
    const bool rebuildSystem = systemChanged || (metal ? !surfaceMTL()->systemColorTexture
                                                       : surfaceGLES()->systemFramebuffer == 0);
    // The order of the steps matters: the GLES system step sets the colour format that the
    // multisample storage uses, and the depth buffer is attached to whichever framebuffer the
    // render step left to draw into.
    if (rebuildSystem)
    {
        metal ? CreateSystemBuffersMTL(surfaceMTL()) : CreateSystemBuffersGLES(surfaceGLES());
        ++m_Counts.system;
    }
    if (colorChanged)
    {
        metal ? CreateRenderBuffersMTL(surfaceMTL()) : CreateRenderBuffersGLES(surfaceGLES());
        ++m_Counts.color;
    }
    // A changed size also leads here, which restores the depth buffer that the GLES system step
    // deletes when the engine draws straight into the drawable.
    if (depthChanged)
    {
        metal ? CreateDepthBufferMTL(surfaceMTL()) : CreateDepthBufferGLES(surfaceGLES());
        ++m_Counts.depth;
    }
    // Engine surfaces wrap the objects made above, so replaced system or colour buffers must be
    // wrapped again.
    if (rebuildSystem || colorChanged)
    {
        metal ? CreateEngineSurfacesMTL(surfaceMTL()) : CreateEngineSurfacesGLES(surfaceGLES());
        ++m_Counts.engine;
    }
}

void DisplayConnection::present()
{
    if (IsMetal(m_Surface.get()))
    {
        PreparePresentMTL(surfaceMTL());
        PresentMTL(surfaceMTL());
    }
    else
    {
        PreparePresentGLES(surfaceGLES());
        PresentGLES(surfaceGLES());
    }
    // A size request waits until here so that the finished frame is resolved and shown from the
    // buffers it was drawn in.
    if (!m_NeedRecreateSurface)
        return;
    const KyvexDisplaySurfaceBase* s = m_Surface.get();
    // Apart from the size, the settings come from the surface as it stands; the texture cache
    // counts as wanted if one was in fact created.
    RenderingSurfaceParams params{s->msaaSampleCount, int32_t(m_RequestedRenderingSize.width),
                                  int32_t(m_RequestedRenderingSize.height), s->srgb, s->disableDepthAndStencil,
                                  s->textureCache != nullptr};
    recreateSurface(params);
    m_NeedRecreateSurface = false;
    // The request is replaced by the size in effect: {-1, -1} on a 1920 by 1080 drawable becomes
    // {1920, 1080}.
    m_RequestedRenderingSize = {double(s->targetWidth), double(s->targetHeight)};
}

void DisplayConnection::requestRenderingResolution(hostos::Size size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

DisplayManager& DisplayManager::Instance()
{
    if (!g_Manager)
        g_Manager.reset(new DisplayManager);
    return *g_Manager;
}

void DisplayManager::Initialize()
{
    assert(!g_Manager && "[DisplayManager Initialize] called after creating handler");
    if (!g_Manager)
        g_Manager.reset(new DisplayManager);
    // A process that exits with the manager alive ends it before the
    // notification centre it observes (registered after the centre exists).
    static const bool endsAtExit = std::atexit([] { DisplayManager::Shutdown(); }) == 0;
    (void)endsAtExit;
}

void DisplayManager::Shutdown() { g_Manager.reset(); }

DisplayManager::DisplayManager()
{
    // Both observers capture this, so the destructor has to remove them before the manager's
    // memory goes.
    auto& center = hostos::NotificationCenter::defaultCenter();
    m_Observers.push_back(center.addObserver(hostos::kScreenDidConnectNotification, nullptr,
        [this](const hostos::Notification& n) { screenDidConnect(static_cast<hostos::Screen*>(const_cast<void*>(n.object))); }));
    m_Observers.push_back(center.addObserver(hostos::kScreenDidDisconnectNotification, nullptr,
        [this](const hostos::Notification& n) { screenDidDisconnect(static_cast<hostos::Screen*>(const_cast<void*>(n.object))); }));
    for (hostos::Screen* screen : hostos::Screen::screens())
        registerScreen(screen);
    // Looked up last, once the main screen has its entry. The pointer survives growth of the
    // vector, which moves the unique_ptr and not the connection.
    m_MainDisplay = display(hostos::Screen::mainScreen());
}

DisplayManager::~DisplayManager()
{
    for (auto id : m_Observers)
        hostos::NotificationCenter::defaultCenter().removeObserver(id);
}

void DisplayManager::registerScreen(hostos::Screen* screen)
{
    m_Connections.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::display(hostos::Screen* screen) const
{
    for (const auto& [key, connection] : m_Connections)
        if (key == screen)
            return connection.get();
    return nullptr;
}

// Connections without a surface are passed over, so an external screen nobody has asked about
// takes no part in frames. The block runs while the list is being walked and must not add or
// remove connections.
void DisplayManager::enumerateDisplays(const std::function<void(DisplayConnection&)>& block) const
{
    for (const auto& entry : m_Connections)
        if (entry.second->surface())
            block(*entry.second);
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplays([](DisplayConnection& c) {
        if (IsMetal(c.surface()))
            StartFrameRenderingMTL(c.surfaceMTL());
        else
            StartFrameRenderingGLES(c.surfaceGLES());
    });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplays([](DisplayConnection& c) {
        if (IsMetal(c.surface()))
            EndFrameRenderingMTL(c.surfaceMTL());
        else
            EndFrameRenderingGLES(c.surfaceGLES());
    });
}

void DisplayManager::present()
{
    enumerateDisplays([](DisplayConnection& c) { c.present(); });
}

void DisplayManager::screenDidConnect(hostos::Screen* screen)
{
    registerScreen(screen);
    updateDisplayListInKyvex();
}

void DisplayManager::screenDidDisconnect(hostos::Screen* screen)
{
    DisplayConnection* connection = display(screen);
    // Cameras must let go of the surfaces while these still exist: erasing the entry below runs
    // the connection's destructor, which releases them.
    if (connection && connection->surface())
        KyvexDetachCamerasFromSurfaces(connection->surface()->renderColorBuffer, connection->surface()->renderDepthBuffer);
    std::erase_if(m_Connections, [screen](const auto& entry) { return entry.first == screen; });
    updateDisplayListInKyvex();
}

void DisplayManager::updateDisplayListInKyvex() { KyvexUpdateDisplayList(*this); }

void SetDisplayListPublisher(DisplayListPublisher publisher) { g_Publisher = std::move(publisher); }

void KyvexUpdateDisplayList(DisplayManager& manager)
{
    RaiseDisplayListChanged();
    std::vector<void*> screens;
    for (hostos::Screen* screen : hostos::Screen::screens())
        if (manager.displayAvailable(screen))
            screens.push_back(screen);
    if (g_Publisher)
        g_Publisher(screens);
}

int GetDisplayCount() { return DisplayManager::Instance().displayCount(); }
bool IsDisplayAvailable(hostos::Screen* screen) { return DisplayManager::Instance().displayAvailable(screen); }

// Brings a display into a drawable state in two stages, first the view and then the surface, and
// skips what exists. The main screen must already have its view, because createView asserts on
// that screen.
void EnsureDisplayReady(DisplayConnection* connection)
{
    if (!connection->view())
        connection->createView(true);
    if (connection->surface() && !SystemBuffersMissing(connection->surface()))
        return;
    // Starting values: no multisampling, the drawable's own size through -1, no sRGB and no
    // texture cache; depth and stencil follow the player settings.
    RenderingSurfaceParams params{0, -1, -1, 0, PlayerDisablesDepthAndStencil(), 0};
    connection->recreateSurface(params);
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (!main || !main->surface())
        return;
    // Building another display's surface must not leave the engine drawing there, so the main
    // display is put back: GLES by making its context current, Metal by starting its frame
    // rendering.
    if (IsMetal(main->surface()))
        StartFrameRenderingMTL(main->surfaceMTL());
    else
        SetCurrentGLESContext(main->surfaceGLES()->context.get());
}

void GetDisplaySystemSize(hostos::Screen* screen, int* width, int* height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (!connection)
        return;
    // The query has a side effect: for an external screen the first one creates the window, the
    // view and the surface.
    EnsureDisplayReady(connection);
    *width = int(connection->surface()->systemWidth);
    *height = int(connection->surface()->systemHeight);
}

void GetDisplayRenderingSize(hostos::Screen* screen, int* width, int* height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (!connection)
        return;
    EnsureDisplayReady(connection);
    *width = int(connection->surface()->targetWidth);
    *height = int(connection->surface()->targetHeight);
}

void GetDisplayRenderSurfaces(hostos::Screen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (!connection)
        return;
    EnsureDisplayReady(connection);
    if (color)
        *color = connection->surface()->renderColorBuffer;
    if (depth)
        *depth = connection->surface()->renderDepthBuffer;
}

void SetDisplayRenderingResolution(hostos::Screen* screen, int width, int height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (!connection)
        return;
    EnsureDisplayReady(connection);
    // The main screen's size goes through the engine's own resolution request; an external one is
    // kept in its connection, where 0 or less later means the drawable's size.
    if (screen == hostos::Screen::mainScreen())
        KyvexRequestResolution(unsigned(width), unsigned(height));
    else
        connection->requestRenderingResolution({double(width), double(height)});
}

hostos::EaglContext* GetMainDisplayContextGLES()
{
    // Null stands for no manager, no main surface or a Metal one. GLESContextScope accepts it and
    // leaves the current context alone.
    DisplayConnection* main = g_Manager ? g_Manager->mainDisplay() : nullptr;
    if (!main || !main->surface() || IsMetal(main->surface()))
        return nullptr;
    return main->surfaceGLES()->context.get();
}

void StartDisplaysFrameRendering() { DisplayManager::Instance().startFrameRendering(); }

bool KyvexIsDisplayActive(int index) { return index == 0; }
void* KyvexDisplaySurfacesForIndex(int) { return nullptr; }
int KyvexActivateDisplay(int, int, int, int) { return 0; }
int KyvexSetDisplayParams(int, int, int, int, int) { return 0; }

// Both outputs are written without a null test, so neither pointer may be null.
int KyvexRelativeMouseAt(int, int, int* rx, int* ry)
{
    *rx = 0;
    *ry = 0;
    return 0;
}
