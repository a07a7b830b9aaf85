#include <gtest/gtest.h>

#include "Classes/Kyvex/DisplaySurfaceGLES.h"
#include "Classes/Kyvex/Tests/Surfaces/SurfacesTestSupport.h"
#include "Kits/HostOS/Graphics/Image.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/HostSurfacesGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Player/ScreenShotStore.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace {
// A 100x50 frame drawn with GL into the main display's system framebuffer:
// each re-render clears to a colour naming the tile (its index in red), and
// pixel (3, 2) is marked in blue. One mip-mapped texture with bias 0.5.
class GLScene : public ScreenShotServices
{
public:
    explicit GLScene(ApiLayerGLES& gl) : m_Gl(gl) {}
    bool CaptureScreenshot(int x, int y, int w, int h, uint8_t* rgba) override
    {
        return failReads ? false : CaptureScreenshotGLES(x, y, w, h, rgba);
    }
    int ScreenWidth() override { return 100; }
    int ScreenHeight() override { return 50; }
    std::vector<int> LoadedTextures() override { return {7}; }
    bool GetTextureMipBias(int, float& bias, bool& mipMapped2D) override
    {
        bias = mipBias;
        mipMapped2D = true;
        return true;
    }
    bool SetTextureMipBias(int, float bias) override
    {
        mipBias = bias;
        return true;
    }
    void RenderFrame() override
    {
        biasDuringRender = mipBias;
        const float tile[4] = {float(tiles++) / 255.0f, 0, 0, 1};
        m_Gl.Disable(kGLCapScissorTest);
        m_Gl.Clear(GL_COLOR_BUFFER_BIT, tile, 1, 0);
        m_Gl.Enable(kGLCapScissorTest);
        GLES_CALL(m_Gl, glScissor)(3, 2, 1, 1);
        const float mark[4] = {float(tiles - 1) / 255.0f, 0, 1, 1};
        m_Gl.Clear(GL_COLOR_BUFFER_BIT, mark, 1, 0);
        m_Gl.Disable(kGLCapScissorTest);
    }
    int tiles = 0;
    float mipBias = 0.5f, biasDuringRender = 0;
    bool failReads = false;

private:
    ApiLayerGLES& m_Gl;
};

class ScreenShots : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        m_View->setBounds({{0, 0}, {50, 25}});  // 100x50 pixels
        Main().recreateSurface({0, -1, -1, 0, 0, 0});
        KyvexDisplaySurfaceGLES& s = *Main().surfaceGLES();
        s.allowScreenshot = 1;
        SetCurrentGLESContext(s.context.get());
        Gl().ResetState();
        KyvexBindFramebuffer(0, s.systemFramebuffer);
        SetScreenShotServices(&m_Scene);
        // The file system's first use must happen on the main thread (as engine start-up does).
        WriteBytesToFile("", 0, m_Folder.path() + "/probe");
    }
    void TearDown() override
    {
        WaitForScreenShotStore();
        SetScreenShotServices(nullptr);
        DisplayFixture::TearDown();
    }
    hostos::Image Stored(const std::string& path)
    {
        WaitForScreenShotStore();
        hostos::Image image;
        std::string error;
        EXPECT_TRUE(hostos::readPng(path, image, error)) << error;
        return image;
    }
    GLScene m_Scene{Gl()};
    hostos_test::TempFolder m_Folder;
};
}  // namespace

TEST_F(ScreenShots, DISABLED_FactorsBelowTwoCaptureTheScreenSize)
{
    for (int n : {1, 0, -1})
    {
        SCOPED_TRACE(n);
        m_Scene.RenderFrame();
        const std::string path = m_Folder.path() + "/shot" + std::to_string(n + 1) + ".png";
        RequestScreenshot(path, n);
        Main().present();  // the present step captures it
        EXPECT_FALSE(IsScreenshotRequested());
        hostos::Image image = Stored(path);
        EXPECT_EQ(image.width, 100);
        EXPECT_EQ(image.height, 50);
        EXPECT_EQ(image.pixel(3, 50 - 1 - 2)[2], 255) << "the file shows the frame upright";
    }
}

TEST_F(ScreenShots, DISABLED_SuperSizeInterleavesTheTilesAndRestoresTheMipBias)
{
    const std::string path = m_Folder.path() + "/big.png";
    RequestScreenshot(path, 2);
    CaptureRequestedScreenshot();
    EXPECT_EQ(m_Scene.tiles, 4);
    EXPECT_FLOAT_EQ(m_Scene.biasDuringRender, 0.5f - 2.0f);
    EXPECT_FLOAT_EQ(m_Scene.mipBias, 0.5f);
    hostos::Image image = Stored(path);
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 100);
    // Tile (j = 0, k = 1) is the second render; its pixel (3, 2) lands at (7, 4).
    const uint8_t* p = image.pixel(7, 100 - 1 - 4);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(image.pixel(6, 100 - 1 - 4)[2], 255) << "tile (0, 0) marks (6, 4)";
    EXPECT_EQ(image.pixel(9, 100 - 1 - 4)[2], 0);
}

TEST_F(ScreenShots, DISABLED_FailuresAreLoggedAndTheNextCaptureWorks)
{
    ConsoleCapture capture;
    RequestScreenshot("/nonexistent-folder/shot.png", 0);
    CaptureRequestedScreenshot();
    WaitForScreenShotStore();
    EXPECT_NE(capture.Text().find("Failed to store screen shot"), std::string::npos) << capture.Text();

    capture.Clear();
    RequestScreenshot(m_Folder.path() + "/huge.png", 1000);
    CaptureRequestedScreenshot();
    EXPECT_NE(capture.Text().find("Screen shot super size 1000 is too large"), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find("Failed to capture screen shot"), std::string::npos);
    EXPECT_EQ(m_Scene.tiles, 0) << "nothing rendered";

    capture.Clear();
    m_Scene.failReads = true;
    RequestScreenshot(m_Folder.path() + "/tiles.png", 2);
    CaptureRequestedScreenshot();
    EXPECT_NE(capture.Text().find("Failed to capture screen shot"), std::string::npos) << capture.Text();
    EXPECT_FLOAT_EQ(m_Scene.mipBias, 0.5f);
    m_Scene.failReads = false;

    const std::string path = m_Folder.path() + "/ok.png";
    RequestScreenshot(path, 0);
    CaptureRequestedScreenshot();
    EXPECT_EQ(Stored(path).width, 100);
}
