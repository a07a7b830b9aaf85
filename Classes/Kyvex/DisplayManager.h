#pragma once
// Displays: one connection per connected screen (the screen, a window on it,
// a view whose layer is drawn into, the display surface and a pending
// rendering-size request) and the one manager that follows screens coming
// and going, starts and ends every display's frame, presents them and tells
// the script layer which displays exist. The main screen's connection gets
// the application's window and engine view; an external screen gets its own
// window and rendering view the first time the engine asks about it.
//
// Threading: main thread only (screen notifications, frames, script calls).
// Ownership: the manager owns the connections; a connection owns its
// surface, window and view.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Classes/Kyvex/DisplaySurface.h"
#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Device/Screen.h"
#include "Kits/HostOS/Views/View.h"
#include "Kits/HostOS/Views/Window.h"

// How often a connection's rebuilds actually rebuilt each part.
struct SurfaceRebuildCounts
{
    int system = 0, color = 0, depth = 0, engine = 0;
};

class DisplayConnection
{
public:
    explicit DisplayConnection(hostos::Screen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    void createWithWindow(std::shared_ptr<hostos::Window> window, std::shared_ptr<hostos::View> view);
    // External screens only: a window and a view (a rendering view when asked), shown at once when asked.
    void createView(bool renderingView, bool showRightAway = true);
    void shouldShowWindow(bool show);
    void initRendering();
    void recreateSurface(const RenderingSurfaceParams& params);
    // Prepare-present and present by API, then a pending rendering-size request.
    void present();
    // Stored and applied after the next present.
    void requestRenderingResolution(hostos::Size size);

    hostos::Screen* screen() const { return m_Screen; }
    hostos::Window* window() const { return m_Window.get(); }
    hostos::View* view() const { return m_View.get(); }
    hostos::Size screenSize() const { return m_ScreenSize; }
    hostos::Size requestedRenderingSize() const { return m_RequestedRenderingSize; }
    KyvexDisplaySurfaceBase* surface() const { return m_Surface.get(); }
    KyvexDisplaySurfaceGLES* surfaceGLES() const;
    KyvexDisplaySurfaceMTL* surfaceMTL() const;
    const SurfaceRebuildCounts& rebuildCounts() const { return m_Counts; }

private:
    bool m_NeedRecreateSurface = false;
    hostos::Size m_RequestedRenderingSize{-1, -1};
    hostos::Screen* m_Screen;
    std::shared_ptr<hostos::Window> m_Window;
    std::shared_ptr<hostos::View> m_View;
    hostos::Size m_ScreenSize;
    std::unique_ptr<KyvexDisplaySurfaceBase> m_Surface;
    SurfaceRebuildCounts m_Counts;
};

class DisplayManager
{
public:
    static DisplayManager& Instance();
    // Makes the shared manager; a second call is a programming error.
    static void Initialize();
    // Ends the shared manager (process end, tests).
    static void Shutdown();
    ~DisplayManager();

    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    int displayCount() const { return int(m_Connections.size()); }
    DisplayConnection* display(hostos::Screen* screen) const;
    bool displayAvailable(hostos::Screen* screen) const { return display(screen) != nullptr; }
    void enumerateDisplays(const std::function<void(DisplayConnection&)>& block) const;
    void startFrameRendering();
    void endFrameRendering();
    void present();
    void updateDisplayListInKyvex();

private:
    DisplayManager();
    void registerScreen(hostos::Screen* screen);
    void screenDidConnect(hostos::Screen* screen);
    void screenDidDisconnect(hostos::Screen* screen);

    std::vector<std::pair<hostos::Screen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
    std::vector<hostos::ObserverId> m_Observers;
};

// The script layer's view of the display list: the screens with a connection,
// in the order of the device's screens. The scripting layer installs the
// publisher (Display.RecreateDisplayList); KyvexUpdateDisplayList also raises
// the host event that fires the scripts' update at the next frame.
using DisplayListPublisher = std::function<void(const std::vector<void*>& screens)>;
void SetDisplayListPublisher(DisplayListPublisher publisher);
void KyvexUpdateDisplayList(DisplayManager& manager);

int GetDisplayCount();
bool IsDisplayAvailable(hostos::Screen* screen);
void EnsureDisplayReady(DisplayConnection* connection);
// Pixels of the display's drawable, and the pixels the engine renders at
// (smaller under a target resolution or a script's rendering-size request);
// an unknown screen leaves both outputs as they were.
void GetDisplaySystemSize(hostos::Screen* screen, int* width, int* height);
void GetDisplayRenderingSize(hostos::Screen* screen, int* width, int* height);
void GetDisplayRenderSurfaces(hostos::Screen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth);
void SetDisplayRenderingResolution(hostos::Screen* screen, int width, int height);
hostos::EaglContext* GetMainDisplayContextGLES();
void StartDisplaysFrameRendering();
float GetScreenScale(const hostos::Screen* screen);

// Display functions the engine's render manager asks (only display 0 draws here).
bool KyvexIsDisplayActive(int index);
void* KyvexDisplaySurfacesForIndex(int index);
int KyvexActivateDisplay(int index, int width, int height, int refreshRate);
int KyvexSetDisplayParams(int index, int width, int height, int x, int y);
int KyvexRelativeMouseAt(int x, int y, int* rx, int* ry);
