// What presenting a frame costs the host on a 750x1334 display whose engine
// renders at half size: the display's prepare-present (the off-screen target
// drawn over the system buffers, attachments discarded) and present (the
// headless layer reads the system renderbuffer back), against the least GL
// can do for the same result in the same context: glBlitFramebuffer of a
// 375x667 texture onto a 750x1334 renderbuffer, then glReadPixels of it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/DisplaySurfaceGLES.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/KyvexView.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

namespace {
// Sets up a headless device, an engine context and the main display, then times the display's
// present against a bare blit and readback. The benchmarks take no arguments for this: they reach
// the display and the GL layer through global accessors, so they work only between the setup and
// the teardown in main. Setup runs from context to GL layer to display to surface, and teardown
// releases what needs GL while a context is still current.
constexpr int kTargetWidth = 375, kTargetHeight = 667;    // pixels
constexpr int kSystemWidth = 750, kSystemHeight = 1334;   // pixels

// Dereferenced without a check, so it may be used only once main has initialised the display
// manager and before it shuts it down.
DisplayConnection& Main() { return *DisplayManager::Instance().mainDisplay(); }
ApiLayerGLES& Gl() { return *GetCurrentApiLayerGLES(); }

void BM_PreparePresentAndPresent(benchmark::State& state)
{
    const hostos::Layer& layer = *Main().surfaceGLES()->layer;
    for (auto _ : state)
        Main().present();
    // Looked at once after the loop, outside the timing: a front buffer of any other size means
    // the presents did not deliver a full system-size image, and the timing would be meaningless.
    if (layer.frontBuffer.width != kSystemWidth || layer.frontBuffer.height != kSystemHeight)
        state.SkipWithError("the present read nothing back");
}
BENCHMARK(BM_PreparePresentAndPresent)->Unit(benchmark::kMicrosecond);

void BM_BlitFramebufferAndReadPixels(benchmark::State& state)
{
    ApiLayerGLES& gl = Gl();
    // The first framebuffer holds the small texture as the blit's source, the second the
    // system-size renderbuffer as its target.
    GLuint texture = 0, renderbuffer = 0, framebuffers[2] = {};
    GLES_CALL(gl, glGenTextures)(1, &texture);
    GLES_CALL(gl, glBindTexture)(GL_TEXTURE_2D, texture);
    // No pixels are uploaded, as only the cost of the copy matters and not what the image shows.
    GLES_CALL(gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, kTargetWidth, kTargetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                nullptr);
    GLES_CALL(gl, glGenRenderbuffers)(1, &renderbuffer);
    GLES_CALL(gl, glBindRenderbuffer)(GL_RENDERBUFFER, renderbuffer);
    GLES_CALL(gl, glRenderbufferStorage)(GL_RENDERBUFFER, GL_RGBA8, kSystemWidth, kSystemHeight);
    GLES_CALL(gl, glGenFramebuffers)(2, framebuffers);
    GLES_CALL(gl, glBindFramebuffer)(GL_READ_FRAMEBUFFER, framebuffers[0]);
    GLES_CALL(gl, glFramebufferTexture2D)(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    GLES_CALL(gl, glBindFramebuffer)(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    GLES_CALL(gl, glFramebufferRenderbuffer)(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    GLES_CALL(gl, glPixelStorei)(GL_PACK_ALIGNMENT, 1);
    // 750 * 1334 * 4 = 4,002,000 bytes, allocated once so that the loop does not time the
    // allocation.
    std::vector<uint8_t> pixels(size_t(kSystemWidth) * kSystemHeight * 4);
    for (auto _ : state)
    {
        // Bound anew on every pass, because the readback below leaves the second framebuffer bound
        // for reading and the next blit would otherwise take its own target as source.
        GLES_CALL(gl, glBindFramebuffer)(GL_READ_FRAMEBUFFER, framebuffers[0]);
        GLES_CALL(gl, glBindFramebuffer)(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
        GLES_CALL(gl, glBlitFramebuffer)(0, 0, kTargetWidth, kTargetHeight, 0, 0, kSystemWidth, kSystemHeight,
                                         GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // glReadPixels reads from the read framebuffer, so the blit's target has to be moved there
        // first. Reading into client memory also makes each pass wait until the blit is done.
        GLES_CALL(gl, glBindFramebuffer)(GL_READ_FRAMEBUFFER, framebuffers[1]);
        GLES_CALL(gl, glReadPixels)(0, 0, kSystemWidth, kSystemHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    // GL keeps an error flag until it is asked for, so one query after the loop also catches an
    // error from the setup or an early pass.
    if (GLES_CALL(gl, glGetError)() != GL_NO_ERROR)
        state.SkipWithError("GL reported an error");
    GLES_CALL(gl, glDeleteFramebuffers)(2, framebuffers);
    GLES_CALL(gl, glDeleteRenderbuffers)(1, &renderbuffer);
    GLES_CALL(gl, glDeleteTextures)(1, &texture);
    // The bound objects are deleted and the pack alignment was changed, so the layer's state is
    // reset before other code draws through it.
    gl.ResetState();
}
BENCHMARK(BM_BlitFramebufferAndReadPixels)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    benchmark::Initialize(&argc, argv);
    hostos_test::TempFolder home;
    hostos::DeviceProfile profile;
    std::string error;
    // 375x667 at scale 2 makes the 750x1334 system pixels that the surface is checked against
    // below.
    if (!profile.parse("screen = 375x667@2\n", error))
    {
        std::fprintf(stderr, "bad profile: %s\n", error.c_str());
        return 1;
    }
    // The scope that follows ends before the runtime stops, so the window, the view and the driver
    // are destroyed while it is still running.
    int result = 0;
    {
        hostos::TestDriver driver(profile, home.path());
        HostRenderingState& host = GetHostRenderingState();
        host.api = apiOpenGLES3;
        host.engineContext = hostos::EaglContext::create(hostos::RenderingApi::GLES3, nullptr, &error);
        if (!host.engineContext || !hostos::EaglContext::setCurrentContext(host.engineContext.get()))
        {
            std::fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
            return 1;
        }
        // Only a raw pointer is handed over as the current layer, so this owner must keep it alive
        // until the display and the blitter are gone.
        auto layer = std::make_unique<ApiLayerGLES>();
        InitApiLayerGLES(*layer, kGfxLevelES3);
        SetCurrentApiLayerGLES(layer.get());
        layer->ResetState();
        InstallHostDisplayHooks();
        KyvexRenderingView::InitializeForAPI(host.api);
        InitRenderingGLES();
        DisplayManager::Initialize();
        auto window = std::make_shared<hostos::Window>(hostos::Screen::mainScreen()->bounds());
        std::shared_ptr<KyvexView> view = KyvexView::initFromMainScreen();
        window->addSubview(view);
        window->makeKeyAndVisible();
        Main().createWithWindow(window, view);
        // Asks for rendering at 375x667, half the system size each way, so that presenting has to
        // scale.
        Main().recreateSurface({0, kTargetWidth, kTargetHeight, 0, 0, 0});
        const KyvexDisplaySurfaceGLES& s = *Main().surfaceGLES();
        // Without a separate target framebuffer or with another system size, the two benchmarks
        // would not be doing comparable work, so the run stops here.
        if (s.systemWidth != kSystemWidth || s.systemHeight != kSystemHeight || !s.targetFramebuffer)
        {
            std::fprintf(stderr, "unexpected surface: %ux%u\n", s.systemWidth, s.systemHeight);
            return 1;
        }
        // A frame runs with the main display's context current.
        SetCurrentGLESContext(s.context.get());
        layer->ResetState();
        benchmark::RunSpecifiedBenchmarks();
        // The display and the blitter go first, while a context is current; then the context is
        // released, and the layer and the engine context follow.
        DisplayManager::Shutdown();
        ReleaseBlitterGLES();
        hostos::EaglContext::setCurrentContext(nullptr);
        layer.reset();
        // The host state is held by reference and outlives this scope, so its context is dropped
        // by hand before the driver is destroyed.
        host.engineContext.reset();
    }
    benchmark::Shutdown();
    StopTestRuntime();
    return result;
}
