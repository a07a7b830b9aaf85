#pragma once
// The display-surface tests run on a Mesa OpenGL ES context at the level
// named by the first argument ("ES3", or "ES2" with "-no-extensions"), over a
// headless device whose main screen is 160x90 points at scale 2. Each test
// gets a fresh display manager; the engine context stays for the process.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/KyvexView.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

struct SurfacesTestContext
{
    int api = apiOpenGLES3;
    bool noExtensions = false;
    hostos::TestDriver* driver = nullptr;
};
const SurfacesTestContext& GetSurfacesTestContext();

// A display manager whose main display has a window and an engine view on
// the main screen; the host's flags start cleared. A fixture for another
// API overrides Api().
class DisplayFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The rendering API of the host: the process's OpenGL ES level.
    virtual int Api() const;
    ApiLayerGLES& Gl() { return *GetCurrentApiLayerGLES(); }
    DisplayConnection& Main() { return *DisplayManager::Instance().mainDisplay(); }
    // Clears what the cameras render into on the main display.
    void ClearRenderTarget(const float color[4]);
    // Whether every framebuffer of the surface is complete.
    bool AllFramebuffersComplete(const KyvexDisplaySurfaceGLES& s);

    std::shared_ptr<hostos::Window> m_Window;
    std::shared_ptr<KyvexView> m_View;
};

// The colour of a pixel of the main layer's last presented frame (top row first).
std::array<uint8_t, 4> PresentedPixel(const hostos::Layer& layer, int x, int y);
