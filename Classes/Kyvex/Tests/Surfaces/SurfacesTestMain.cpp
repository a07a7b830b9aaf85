/*
 * Provides the entry point and the shared fixture for the display-surface tests. Start-up reads
 * the API level from the first argument, then builds a headless device, a GL context and the API
 * layer, each needing the one before, and runs the tests on them. The fixture resets the host's
 * process-wide state and builds a fresh display manager, window and view for each test, while the
 * GL context and the layer are reused. Shutdown releases the GL users before the context.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Classes/Kyvex/DisplaySurfaceGLES.h"
#include "Classes/Kyvex/DisplaySurfaceMTL.h"
#include "Classes/Kyvex/Tests/Surfaces/SurfacesTestSupport.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/HostSurfacesGLES.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"

namespace {
SurfacesTestContext g_Context;
}

const SurfacesTestContext& GetSurfacesTestContext() { return g_Context; }

void DisplayFixture::SetUp()
{
    // This state outlives a test, so flags and callbacks left by the previous one are cleared
    // before anything reads them. The API is set first because the view class and the choice of
    // renderer below depend on it.
    HostRenderingState& host = GetHostRenderingState();
    host.api = Api();
    host.engineReady = host.renderingInited = host.skipPresent = false;
    host.renderDelegate = nullptr;
    host.repaint = nullptr;
    host.desiredSampleCount = nullptr;
    host.srgbWish = nullptr;
    ResetScreenState();
    InstallHostDisplayHooks();
    KyvexRenderingView::InitializeForAPI(host.api);
    if (host.api == apiMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    DisplayManager::Initialize();
    hostos::Screen* screen = hostos::Screen::mainScreen();
    m_Window = std::make_shared<hostos::Window>(screen->bounds());
    m_View = KyvexView::initFromMainScreen();
    m_Window->addSubview(m_View);
    m_Window->makeKeyAndVisible();
    Main().createWithWindow(m_Window, m_View);
}

int DisplayFixture::Api() const { return g_Context.api; }

void DisplayFixture::TearDown()
{
    // A test may end with a surface's context current, so the engine's is selected before the
    // displays shut down, and again afterwards because the state reset needs it current whatever
    // the shutdown left behind.
    SetCurrentGLESContext(GetHostRenderingState().engineContext.get());
    DisplayManager::Shutdown();
    SetCurrentGLESContext(GetHostRenderingState().engineContext.get());
    Gl().ResetState();
    m_View.reset();
    m_Window.reset();
}

void DisplayFixture::ClearRenderTarget(const float color[4])
{
    KyvexDisplaySurfaceGLES& s = *Main().surfaceGLES();
    GLESContextScope scope(&s);
    // Selects the surface's render buffers first, since the clear takes no target of its own.
    KyvexApplyMainDisplaySurfaces(s.renderColorBuffer, s.renderDepthBuffer);
    ClearGLES(color);
}

bool DisplayFixture::AllFramebuffersComplete(const KyvexDisplaySurfaceGLES& s)
{
    GLESContextScope scope(&s);
    for (uint32_t framebuffer : {s.systemFramebuffer, s.targetFramebuffer, s.msaaFramebuffer})
    {
        // Zero means the surface has no such framebuffer; binding it would check GL's default
        // framebuffer instead.
        if (!framebuffer)
            continue;
        GLES_CALL(Gl(), glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
        if (GLES_CALL(Gl(), glCheckFramebufferStatus)(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
    }
    Gl().ResetState();
    return true;
}

std::array<uint8_t, 4> PresentedPixel(const hostos::Layer& layer, int x, int y)
{
    const uint8_t* p = layer.frontBuffer.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

int main(int argc, char** argv)
{
    StartTestRuntime();
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argv, so the level is argv[1] even
    // when a test filter was given before it. A usage error exits with 2, a failed set-up with 1.
    if (argc < 2 || (std::strcmp(argv[1], "ES2") != 0 && std::strcmp(argv[1], "ES3") != 0))
    {
        std::fprintf(stderr, "usage: %s ES2|ES3 [-no-extensions]\n", argv[0]);
        return 2;
    }
    SetupCommandLine(argc, argv);
    const bool es2 = std::strcmp(argv[1], "ES2") == 0;
    g_Context.api = es2 ? apiOpenGLES2 : apiOpenGLES3;
    g_Context.noExtensions = HasCommandLineSwitch("no-extensions");

    hostos_test::TempFolder home;
    hostos::DeviceProfile profile;
    std::string error;
    if (!profile.parse("screen = 160x90@2\n", error))
    {
        std::fprintf(stderr, "bad profile: %s\n", error.c_str());
        return 1;
    }
    // The context keeps a plain pointer to this local, which stays valid because the tests run
    // inside main. The home folder is declared earlier and so is destroyed later.
    hostos::TestDriver driver(profile, home.path());
    g_Context.driver = &driver;

    HostRenderingState& host = GetHostRenderingState();
    host.engineContext = hostos::EaglContext::create(es2 ? hostos::RenderingApi::GLES2 : hostos::RenderingApi::GLES3,
                                                     nullptr, &error);
    if (!host.engineContext || !hostos::EaglContext::setCurrentContext(host.engineContext.get()))
    {
        std::fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
        return 1;
    }
    auto layer = std::make_unique<ApiLayerGLES>();
    {
        // Keeps the layer's start-up output off the console; the capture ends with the block,
        // before the tests begin.
        ConsoleCapture quiet;
        InitApiLayerGLES(*layer, es2 ? kGfxLevelES2 : kGfxLevelES3);
    }
    SetCurrentApiLayerGLES(layer.get());
    layer->ResetState();
    // Screen shots are stored through the engine's file system, which the
    // player's start-up makes and the test runtime does not.
    CreateFileSystem();
    // The result is kept so that the teardown runs before returning. The blitter goes while the
    // layer still exists, and the layer while its context is still current; only then is the
    // context deselected and released.
    const int result = RUN_ALL_TESTS();
    DestroyFileSystem();
    ReleaseBlitterGLES();
    layer.reset();
    hostos::EaglContext::setCurrentContext(nullptr);
    host.engineContext.reset();
    StopTestRuntime();
    return result;
}
