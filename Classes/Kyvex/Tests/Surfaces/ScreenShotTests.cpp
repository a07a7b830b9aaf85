/*
 * Runs screen shot requests from the call through the present to the PNG file on disk, and checks
 * pixels, restored state and log text. A scene object stands in for the engine: it answers the
 * capture's questions about cameras and textures, draws tiles with recognisable colours and
 * records what it saw while drawing. The fixture puts that scene in place, draws one ordinary
 * frame and presents, which is when a pending request is captured. Files are written in the
 * background, so a test must wait for the store before it reads one. Two tests use the host's own
 * services instead of the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Classes/Kyvex/DisplaySurfaceGLES.h"
#include "Classes/Kyvex/Tests/Surfaces/SurfacesTestSupport.h"
#include "Kits/HostOS/Graphics/Image.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/HostSurfacesGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Player/ScreenShotStore.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace {
// A 100x50 frame drawn with GL into the main display's system framebuffer:
// each re-render clears to a colour naming the tile (its index in red), and
// pixel (3, 2) is marked in blue. Texture 7 is mip-mapped 2D (bias 0.5),
// texture 8 is not (bias 0.25). Camera 1 is perspective, camera 2
// orthographic, both 100x50 pixels with identity projections.
class GLScene : public ScreenShotServices
{
public:
    bool CaptureScreenshot(int x, int y, int w, int h, uint8_t* rgba) override
    {
        // Counted before the failure switch, so a refused read still adds one; on refusal the
        // buffer is left untouched.
        ++reads;
        return failReads ? false : CaptureScreenshotGLES(x, y, w, h, rgba);
    }
    int ScreenWidth() override { return 100; }
    int ScreenHeight() override { return 50; }

    std::vector<int> OnScreenCameras() override { return {1, 2}; }
    bool GetCameraViewport(int camera, float rect[4]) override
    {
        std::copy(viewports[camera], viewports[camera] + 4, rect);
        return true;
    }
    bool SetCameraViewport(int camera, const float rect[4]) override
    {
        std::copy(rect, rect + 4, viewports[camera]);
        return true;
    }
    bool ResetCameraProjection(int camera) override
    {
        projections[camera].SetIdentity();
        return true;
    }
    // Both cameras get the same size whatever their viewport, so one table of expected sub-pixel
    // offsets serves the perspective and the orthographic matrix alike.
    bool GetCameraPixelSize(int, float& width, float& height) override
    {
        width = 100, height = 50;
        return true;
    }
    bool GetCameraProjection(int camera, Matrix4x4f& projection, bool& orthographic) override
    {
        projection = projections[camera];
        orthographic = camera == 2;
        return true;
    }
    bool SetCameraProjection(int camera, const Matrix4x4f& projection) override
    {
        projections[camera] = projection;
        return true;
    }

    std::vector<int> LoadedTextures() override { return {7, 8}; }
    bool GetTextureMipBias(int texture, float& bias, bool& mipMapped2D) override
    {
        // Texture ids 7 and 8 map to array entries 0 and 1.
        bias = mipBias[texture - 7];
        mipMapped2D = texture == 7;
        return true;
    }
    bool SetTextureMipBias(int texture, float bias) override
    {
        mipBias[texture - 7] = bias;
        return true;
    }
    void ApplyTextureSettings(int texture) override { ++applied[texture - 7]; }
    void GetAnisoLimits(int& minimum, int& maximum) override { minimum = anisoMin, maximum = anisoMax; }
    void SetAnisoLimits(int minimum, int maximum) override { anisoMin = minimum, anisoMax = maximum; }

    void RenderFrame() override
    {
        // The state is copied before anything is drawn. The bias and anisotropy fields are
        // overwritten by each render, so after a super-size capture they hold what the last tile
        // saw, while the projections are kept for every render, the ordinary first frame included.
        biasDuringRender[0] = mipBias[0];
        biasDuringRender[1] = mipBias[1];
        anisoDuringRender = anisoMin;
        tileProjections.push_back({projections[1], projections[2]});
        ApiLayerGLES& gl = *GetCurrentApiLayerGLES();
        // The post-increment makes the first render index 0. Dividing by 255 stores the index
        // exactly in an 8-bit channel: render 3 reads back as red 3.
        const float tile[4] = {float(tiles++) / 255.0f, 0, 0, 1};
        // glClear obeys the scissor rectangle, so the test is switched off for the full clear and
        // on again to limit the second clear to one pixel.
        gl.Disable(kGLCapScissorTest);
        gl.Clear(GL_COLOR_BUFFER_BIT, tile, 1, 0);
        gl.Enable(kGLCapScissorTest);
        GLES_CALL(gl, glScissor)(3, 2, 1, 1);
        // The counter has already moved on, hence the minus one: the marked pixel keeps the red of
        // its own tile and differs from its neighbours only in blue.
        const float mark[4] = {float(tiles - 1) / 255.0f, 0, 1, 1};
        gl.Clear(GL_COLOR_BUFFER_BIT, mark, 1, 0);
        gl.Disable(kGLCapScissorTest);
    }

    int tiles = 0, reads = 0;
    bool failReads = false;
    float mipBias[2] = {0.5f, 0.25f}, biasDuringRender[2] = {};
    int applied[2] = {};
    int anisoMin = 1, anisoMax = 8, anisoDuringRender = 0;
    // Indexed by camera id, and ids start at 1. Camera 2 covers the right half, so a viewport left
    // at full size after a capture would show as 0 instead of 0.5 in its first entry.
    float viewports[3][4] = {{}, {0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}};
    Matrix4x4f projections[3];
    struct Projections
    {
        Matrix4x4f perspective, orthographic;
    };
    std::vector<Projections> tileProjections;
};

// Shrinks the main display to 100x50 pixels and makes the scene the capture's services. The scene
// and the temporary folder are members, so they outlive TearDown, which must finish the store and
// withdraw the scene before they are destroyed.
class ScreenShots : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // The bounds are in points and the screen has scale 2, so 50x25 points give the 100x50
        // pixels that the scene reports. The surface is recreated afterwards to follow the new
        // bounds.
        m_View->setBounds({{0, 0}, {50, 25}});  // 100x50 pixels
        Main().recreateSurface({0, -1, -1, 0, 0, 0});
        Main().surfaceGLES()->allowScreenshot = 1;
        for (Matrix4x4f& projection : m_Scene.projections)
            projection.SetIdentity();
        // Comes after the base SetUp, which installs the host's hooks; the scene has to be the
        // last one set to be the one asked.
        SetScreenShotServices(&m_Scene);
    }
    void TearDown() override
    {
        // The store may still be writing into the temporary folder, so it is joined first.
        WaitForScreenShotStore();
        SetScreenShotServices(nullptr);
        DisplayFixture::TearDown();
    }
    // The frame, then the present that captures a pending request.
    void RenderAndPresent()
    {
        {
            // The scope ends before the present, so the surface's context is held only for
            // drawing. The system framebuffer is bound explicitly because the scene clears
            // whatever is bound.
            GLESContextScope scope(Main().surfaceGLES());
            KyvexBindFramebuffer(0, Main().surfaceGLES()->systemFramebuffer);
            m_Scene.RenderFrame();
        }
        Main().present();
    }
    // The file as read back (empty when it cannot be read), without waiting for the store.
    static hostos::Image Read(const std::string& path)
    {
        // A failed read is reported without ending the test, so callers assert the width before
        // they look at pixels.
        hostos::Image image;
        std::string error;
        EXPECT_TRUE(hostos::readPng(path, image, error)) << error;
        return image;
    }
    static hostos::Image Stored(const std::string& path)
    {
        WaitForScreenShotStore();
        return Read(path);
    }
    GLScene m_Scene;
    hostos_test::TempFolder m_Folder;
};
}  // namespace

TEST_F(ScreenShots, FactorsBelowTwoCaptureTheScreenSizeAndEachCaptureWaitsForThePreviousStore)
{
    std::string previous;
    for (int n : {1, 0, -1})
    {
        SCOPED_TRACE(n);
        const std::string path = m_Folder.file("shot" + std::to_string(n + 1) + ".png");
        // The factors 1, 0 and -1 write shot2, shot1 and shot0; adding one keeps the minus sign
        // out of the name.
        RequestScreenshot(path, n);
        RenderAndPresent();
        EXPECT_FALSE(IsScreenshotRequested()) << "the present consumed the request";
        // This capture joined the previous store: its file is complete now.
        if (!previous.empty())
        {
            // Uses the read that does not wait: if the new capture had not joined the earlier
            // store, this file could still be missing or incomplete.
            EXPECT_EQ(Read(previous).width, 100);
        }
        previous = path;
    }
    // No later capture follows the last one, so this time the test itself has to wait.
    hostos::Image image = Stored(previous);
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 50);
    // GL counts rows from the bottom and the image from the top: the mark at y = 2 lands in row 50
    // - 1 - 2 = 47. Row 46, checked next, is y = 3 and must stay unmarked.
    EXPECT_EQ(image.pixel(3, 50 - 1 - 2)[2], 255) << "the file shows the frame upright";
    EXPECT_EQ(image.pixel(3, 50 - 1 - 3)[2], 0);
    EXPECT_EQ(m_Scene.reads, 3);
    EXPECT_EQ(m_Scene.tiles, 3) << "no re-rendering below a factor of two";
}

TEST_F(ScreenShots, SuperSizeInterleavesOffsetTilesAndRestoresWhatItChanged)
{
    const std::string path = m_Folder.file("big.png");
    RequestScreenshot(path, 2);
    RenderAndPresent();
    // One ordinary frame, then 2 x 2 tiles for a factor of 2.
    ASSERT_EQ(m_Scene.tiles, 1 + 4);
    hostos::Image image = Stored(path);
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 100);
    // Renders 1..4 are tiles (j, k) = (0, 0), (0, 1), (1, 0), (1, 1); red names the render.
    auto at = [&](int x, int y) { return image.pixel(x, 100 - 1 - y); };
    // Pixel (x, y) of tile (j, k) goes to (2x + k, 2y + j), counted from the bottom. The mark (3,
    // 2) of tile (0, 1) is therefore at (7, 4), with red 2 because that tile is the second
    // re-render. Column 9 is pixel 4 of the same tile, beside the mark.
    EXPECT_EQ(at(7, 4)[0], 2) << "tile (0, 1) pixel (3, 2)";
    EXPECT_EQ(at(7, 4)[2], 255);
    EXPECT_EQ(at(6, 4)[2], 255) << "tile (0, 0) pixel (3, 2)";
    EXPECT_EQ(at(9, 4)[2], 0);
    EXPECT_EQ(at(0, 1)[0], 3) << "tile (1, 0) pixel (0, 0)";
    EXPECT_EQ(at(1, 1)[0], 4) << "tile (1, 1) pixel (0, 0)";

    // Each tile shifts the projections by a sub-pixel: (k/n - 0.5) / (W/2), (j/n - 0.5) / (H/2).
    const float offsets[4][2] = {{-0.01f, -0.02f}, {0, -0.02f}, {-0.01f, 0}, {0, 0}};
    ASSERT_EQ(m_Scene.tileProjections.size(), 5u);
    for (int tile = 0; tile < 4; ++tile)
    {
        SCOPED_TRACE(tile);
        // Entry 0 belongs to the ordinary frame, so tile t is at t + 1.
        const auto& p = m_Scene.tileProjections[tile + 1];
        // A perspective matrix takes the shift in its third column, where it is multiplied by z
        // and the divide by w = -z turns it into a constant of opposite sign. An orthographic
        // matrix has no such divide, so the shift is a plain translation in the fourth column,
        // with the sign already reversed.
        EXPECT_NEAR(p.perspective.Get(0, 2), offsets[tile][0], 1e-6);
        EXPECT_NEAR(p.perspective.Get(1, 2), offsets[tile][1], 1e-6);
        EXPECT_NEAR(p.orthographic.Get(0, 3), -offsets[tile][0], 1e-6);
        EXPECT_NEAR(p.orthographic.Get(1, 3), -offsets[tile][1], 1e-6);
        EXPECT_EQ(p.orthographic.Get(0, 2), 0.0f);
    }
    EXPECT_EQ(m_Scene.projections[1].Get(1, 2), 0.0f) << "back to the implicit projection";
    EXPECT_EQ(m_Scene.viewports[2][0], 0.5f);

    EXPECT_FLOAT_EQ(m_Scene.biasDuringRender[0], 0.5f - 2.0f) << "lowered by 1 + log2(2)";
    EXPECT_FLOAT_EQ(m_Scene.biasDuringRender[1], 0.25f) << "no mip maps: kept";
    EXPECT_FLOAT_EQ(m_Scene.mipBias[0], 0.5f);
    EXPECT_FLOAT_EQ(m_Scene.mipBias[1], 0.25f);
    EXPECT_EQ(m_Scene.applied[0], 2);
    EXPECT_EQ(m_Scene.applied[1], 2) << "settings applied to every texture, changed or not";
    EXPECT_EQ(m_Scene.anisoDuringRender, 16);
    EXPECT_EQ(m_Scene.anisoMin, 1);
    EXPECT_EQ(m_Scene.anisoMax, 8);
}

TEST_F(ScreenShots, TheHostAnswersTheScreenSizeAndTheReadBack)
{
    // Installing the host's hooks again displaces the scene set by SetUp. The scene still draws
    // the ordinary frame, but the screen size and the pixels now come from the host.
    InstallHostDisplayHooks();
    KyvexApplyMainDisplaySurfaces(Main().surface()->renderColorBuffer, Main().surface()->renderDepthBuffer);
    const std::string path = m_Folder.file("host.png");
    RequestScreenshot(path, 0);
    RenderAndPresent();
    hostos::Image image = Stored(path);
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 50);
    EXPECT_EQ(image.pixel(3, 50 - 1 - 2)[2], 255);
}

namespace {
// What the host's loop hooks see of the engine's textures while super-size tiles render.
struct TileRenderRecord
{
    std::vector<std::string> hooks;
    std::vector<float> mipBiases;  // both textures, each render
    int anisoMinimum = 0;
};
// The loop hooks are lambdas without captures, so they reach the record and the textures through
// these globals.
TileRenderRecord* g_TileRecord = nullptr;
Texture2D* g_TileTextures[2] = {};

void RecordTileHook(const char* name)
{
    g_TileRecord->hooks.push_back(name);
    // Only one of the five hooks samples the textures, which gives one sample of both biases for
    // each rendered tile.
    if (std::string(name) != "gui")
        return;
    for (Texture2D* texture : g_TileTextures)
        g_TileRecord->mipBiases.push_back(texture->GetMipBias());
    int maximum = 0;
    Texture::GetAnisoLimits(g_TileRecord->anisoMinimum, maximum);
}
}  // namespace

TEST_F(ScreenShots, TheHostRendersSuperSizeTilesWithTheEnginesTexturesAndLoopHooks)
{
    InstallHostDisplayHooks();
    KyvexApplyMainDisplaySurfaces(Main().surface()->renderColorBuffer, Main().surface()->renderDepthBuffer);
    TileRenderRecord record;
    g_TileRecord = &record;
    // Registration is skipped when the class is already known, so the test works whether or not
    // something registered it earlier in the process.
    if (!IsDerivedFrom(Texture2D::kClassID, kClassID_Texture))
    {
        // The capture finds the textures by their class.
        RegisterClassCallbacks(Texture2D::kClassID, Texture2D::RegisterClass, nullptr, nullptr, nullptr);
        InitializeClassRegistry();
    }
    for (Texture2D*& texture : g_TileTextures)
    {
        texture = NewObject<Texture2D>(kMemBaseObject, 0);
        Object::AssignNewInstanceID(texture);
    }
    g_TileTextures[0]->InitTexture(4, 4, kTexFormatRGBA32);     // mip-mapped
    g_TileTextures[1]->InitTexture(4, 4, kTexFormatRGBA32, 0);  // one level
    g_TileTextures[0]->SetMipBias(0.5f);
    g_TileTextures[1]->SetMipBias(0.25f);
    Texture::SetAnisoLimits(1, 8);
    PlayerLoopHooks& loop = GetPlayerLoopHooks();
    // A copy of the whole table, because the hooks belong to the process and not to this test.
    const PlayerLoopHooks saved = loop;
    loop.slots[kHookCanvasScreenUpdate] = [] { RecordTileHook("canvas update"); };
    loop.slots[kHookCanvasCameraPlacement] = [] { RecordTileHook("canvas placement"); };
    loop.slots[kHookCanvasCameraSubmission] = [] { RecordTileHook("camera canvases"); };
    loop.slots[kHookGUIRepaint] = [] { RecordTileHook("gui"); };
    loop.slots[kHookCanvasOverlayDrawing] = [] { RecordTileHook("overlay canvases"); };

    const std::string path = m_Folder.file("host-tiles.png");
    RequestScreenshot(path, 2);
    RenderAndPresent();
    // Put back before the first fatal assertion below, so a failed ASSERT cannot leave the
    // recording hooks behind for later tests.
    loop = saved;

    EXPECT_EQ(Stored(path).width, 200);
    // The ordinary frame is drawn by the scene without the player's loop, so only the four tiles
    // add hooks: 20 calls, not 25.
    ASSERT_EQ(record.hooks.size(), 4u * 5u) << "each of the four tiles renders the frame again";
    EXPECT_EQ(std::vector<std::string>(record.hooks.begin(), record.hooks.begin() + 5),
              (std::vector<std::string>{"canvas update", "canvas placement", "camera canvases", "gui",
                                        "overlay canvases"}));
    // Two textures in four renders; entries 0 and 1 are the first tile's.
    ASSERT_EQ(record.mipBiases.size(), 8u);
    EXPECT_FLOAT_EQ(record.mipBiases[0], 0.5f - 2.0f) << "lowered by 1 + log2(2) while tiles render";
    EXPECT_FLOAT_EQ(record.mipBiases[1], 0.25f) << "no mip maps: kept";
    EXPECT_EQ(record.anisoMinimum, 16);
    EXPECT_FLOAT_EQ(g_TileTextures[0]->GetMipBias(), 0.5f) << "restored after the capture";
    int minimum = 0, maximum = 0;
    Texture::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 8);
    for (Texture2D* texture : g_TileTextures)
        DestroyAndFreeObject(texture);
    g_TileRecord = nullptr;
}

// Breaks the capture at four different stages, then shows that none of them blocks the next
// request. Whatever the stage, the request is consumed, no file is left and the mip bias is back
// at its old value.
TEST_F(ScreenShots, FailuresAreLoggedAndTheNextCaptureWorks)
{
    ConsoleCapture capture;
    struct Case
    {
        const char* name;
        std::string path;
        int superSize;
        bool failReads;
        const char* logged;
    } cases[] = {
        {"unwritable path", "/nonexistent-folder/shot.png", 0, false, "Failed to store screen shot"},
        {"screen read-back fails", m_Folder.file("read.png"), 1, true, "Failed to capture screen shot"},
        {"a tile read-back fails", m_Folder.file("tiles.png"), 2, true, "Failed to capture screen shot"},
        {"too large a super size", m_Folder.file("huge.png"), 1000, false,
         "Screen shot super size 1000 is too large for a 100x50 screen"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        capture.Clear();
        m_Scene.failReads = c.failReads;
        RequestScreenshot(c.path, c.superSize);
        RenderAndPresent();
        // An unwritable path fails only in the store, so the log is complete only after waiting.
        WaitForScreenShotStore();
        EXPECT_FALSE(IsScreenshotRequested());
        const std::string text = capture.Text();
        const size_t logged = text.find(c.logged);
        EXPECT_NE(logged, std::string::npos) << text;
        if (logged != std::string::npos)
        {
            // The player's own error, logged with no source position.
            EXPECT_EQ(text.substr(text.find("(Filename:", logged), 20), "(Filename:  Line: 0)") << text;
        }
        EXPECT_FALSE(std::filesystem::exists(c.path));
        EXPECT_FLOAT_EQ(m_Scene.mipBias[0], 0.5f);
    }
    // The console was last cleared at the start of the final case, so this text is the over-large
    // request's: it logs the specific reason and the general failure.
    EXPECT_NE(capture.Text().find("Failed to capture screen shot"), std::string::npos) << "an over-large size fails the capture";
    // Four ordinary frames and four tiles from the factor 2 case, where the failing read-back did
    // not stop the remaining tiles from rendering.
    EXPECT_EQ(m_Scene.tiles, 4 + 4) << "an over-large size renders no tiles";

    capture.Clear();
    m_Scene.failReads = false;
    const std::string path = m_Folder.file("ok.png");
    RequestScreenshot(path, 0);
    RenderAndPresent();
    EXPECT_EQ(Stored(path).width, 100);
    EXPECT_EQ(capture.Text(), "");
}
