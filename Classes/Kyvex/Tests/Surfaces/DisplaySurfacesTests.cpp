/*
 * Builds display surfaces from varied parameters and compares the resulting framebuffers, formats,
 * rebuild counts and presented pixels with what each request should give. The main display goes
 * through recreateSurface, while external screens come and go through the test driver and are
 * followed by the display manager. The process runs with one graphics API, so tests that depend on
 * OpenGL ES 3 or on missing extensions skip themselves elsewhere. Direct GL queries need the
 * surface's context current, which is what GLESContextScope is for. Display hooks and the display
 * list publisher are set through global functions, so a callback must not outlive the locals it
 * refers to.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Classes/Kyvex/DisplaySurfaceGLES.h"
#include "Classes/Kyvex/Tests/Surfaces/SurfacesTestSupport.h"
#include "Classes/Kyvex/TextureCache.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Shaders/Textures/Screen/LowerResBlitTexture.h"

namespace {
using Surfaces = DisplayFixture;
bool Es3() { return GetSurfacesTestContext().api == apiOpenGLES3; }

// Needs the framebuffer's context to be current. The type starts at -1, which differs from GL_NONE
// (0), so a query that fails cannot pass for an empty attachment point. The bind here goes
// straight to GL, hence the ResetState before returning.
GLint AttachmentType(ApiLayerGLES& gl, GLuint framebuffer, GLenum attachment)
{
    GLES_CALL(gl, glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
    GLint type = -1;
    GLES_CALL(gl, glGetFramebufferAttachmentParameteriv)(GL_FRAMEBUFFER, attachment,
                                                         GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    gl.ResetState();
    return type;
}
}  // namespace

TEST_F(Surfaces, DecisionTable)
{
    if (!Es3())
        GTEST_SKIP() << "the table is for OpenGL ES 3; the ES2 process checks the extension-less forms";
    // The parameters are, in order: sample count, target width, target height, sRGB, depth and
    // stencil disabled, texture cache. A width and height of -1 ask for the system size. In each
    // row systemSurfaces is true exactly when target or msaa is, because rendering then goes
    // somewhere other than the system framebuffer.
    struct Case
    {
        const char* name;
        RenderingSurfaceParams params;
        bool target, msaa, depth, systemSurfaces;
    } cases[] = {
        {"target = system", {0, -1, -1, 0, 0, 0}, false, false, true, false},
        {"smaller target", {0, 160, 90, 0, 0, 0}, true, false, true, true},
        {"MSAA 4 at system size", {4, -1, -1, 0, 0, 0}, false, true, true, true},
        {"MSAA 1 means none", {1, -1, -1, 0, 0, 0}, false, false, true, false},
        {"MSAA 4 with a target", {4, 160, 90, 0, 0, 0}, true, true, true, true},
        {"no depth and stencil", {0, -1, -1, 0, 1, 0}, false, false, false, false},
        {"texture cache at system size", {0, -1, -1, 0, 0, 1}, true, false, true, true},
    };
    // The expected values hold only with these three capabilities, so the test stops here rather
    // than failing row by row.
    ASSERT_TRUE(GetGLESSurfaceCaps().discard && GetGLESSurfaceCaps().packedDepthStencil && IsMultisamplingSupported());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Main().recreateSurface(c.params);
        const KyvexDisplaySurfaceGLES& s = *Main().surfaceGLES();
        EXPECT_EQ(s.systemWidth, 320u);
        EXPECT_EQ(s.systemHeight, 180u);
        EXPECT_EQ(s.targetFramebuffer != 0, c.target);
        EXPECT_EQ(s.msaaFramebuffer != 0, c.msaa);
        EXPECT_EQ(s.depthRenderbuffer != 0, c.depth);
        EXPECT_EQ(s.systemColorBuffer != nullptr, c.systemSurfaces);
        EXPECT_EQ(s.systemDepthBuffer != nullptr, c.systemSurfaces);
        // A separate resolve surface exists only when both are present. "MSAA 4 at system size"
        // has no target and so leaves it null, while "MSAA 4 with a target" sets it.
        EXPECT_EQ(s.resolvedColorBuffer != nullptr, c.target && c.msaa);
        EXPECT_TRUE(AllFramebuffersComplete(s));
        EXPECT_EQ(s.textureCacheEntry != nullptr, c.params.useTextureCache != 0);
        if (s.textureCacheEntry)
        {
            // With the cache on, the target's texture is the one the cache entry owns, not a
            // second one. That is also why a target exists at system size in the last row.
            EXPECT_EQ(s.targetColorTexture, GetGLTextureFromCVTextureCache(s.textureCacheEntry));
        }
        if (c.depth)
            EXPECT_EQ(s.depthFormat, 0x88F0u);
        else
        {
            // Even without depth there is a render depth surface object to read flags from. It is
            // marked as never used, and the comparison is masked so that other flags may be set
            // too.
            EXPECT_EQ(s.renderDepthBuffer->flags & kSurfaceCreateNeverUsed, kSurfaceCreateNeverUsed);
            GLESContextScope scope(&s);
            EXPECT_EQ(AttachmentType(Gl(), s.systemFramebuffer, GL_DEPTH_ATTACHMENT), GL_NONE);
            EXPECT_EQ(AttachmentType(Gl(), s.systemFramebuffer, GL_STENCIL_ATTACHMENT), GL_NONE);
        }
    }
}

TEST_F(Surfaces, PresentShowsTheRenderedColourAfterBlitOrResolve)
{
    if (!Es3())
        GTEST_SKIP() << "multisampling is an OpenGL ES 3 path here";
    struct Case
    {
        const char* name;
        RenderingSurfaceParams params;
        bool blit;
    } cases[] = {
        {"straight into the system buffers", {0, -1, -1, 0, 0, 0}, false},
        {"half-size target blitted", {0, 160, 90, 0, 0, 0}, true},
        {"MSAA 4 resolved", {4, -1, -1, 0, 0, 0}, false},
        {"MSAA 4 resolved into a target, then blitted", {4, 100, 60, 0, 0, 0}, true},
    };
    // Each case has its own colour, so a pixel left over from the case before cannot pass. The
    // components are 0 or 1, which makes the conversion to bytes exact: 0 or 255.
    const float colors[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    // The blit cases read the engine's blit texture through the screen manager, so it has to exist
    // before the first present.
    RegisterScreenManagerIPhone();
    InitScreenManager();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(cases[i].name);
        Main().recreateSurface(cases[i].params);
        KyvexDisplaySurfaceGLES& s = *Main().surfaceGLES();
        ClearRenderTarget(colors[i]);
        // This has to be a copy: the getter returns a reference to the state that a blit in
        // present() changes, and the last branch compares the two.
        const DisplayBlitTexture before = GetDisplayBlitTexture();
        Main().present();
        // For the smaller targets this point tests the scaling. A 160x90 target copied unscaled
        // would cover columns 0 to 159 of the 320-pixel width, so column 160 has the colour only
        // if the blit stretches it.
        const auto pixel = PresentedPixel(s.layer[0], 160, 90);
        EXPECT_EQ(pixel, (std::array<uint8_t, 4>{uint8_t(colors[i][0] * 255), uint8_t(colors[i][1] * 255),
                                                 uint8_t(colors[i][2] * 255), 255}));
        const DisplayBlitTexture& after = GetDisplayBlitTexture();
        if (cases[i].blit)
        {
            EXPECT_EQ(after.width, int(s.targetWidth));
            // The texel size is that of the target being read, not of the screen: 1/160 and 1/90
            // in the second case, 1/100 and 1/60 in the last.
            EXPECT_FLOAT_EQ(after.texelSizeX, 1.0f / float(s.targetWidth));
            EXPECT_FLOAT_EQ(after.texelSizeY, 1.0f / float(s.targetHeight));
            EXPECT_EQ(after.nativeTexture, intptr_t(s.targetColorTexture));
            const LowerResBlitTexture& engineTexture = GetScreenManager().GetLowerResBlitTexture();
            EXPECT_EQ(engineTexture.GetDataWidth(), int(s.targetWidth));
            EXPECT_EQ(engineTexture.GetDataHeight(), int(s.targetHeight));
        }
        else
            EXPECT_EQ(after.textureID, before.textureID) << "no blit happens";
    }
    // Takes down the screen manager and its factory, which were set up globally above, so they do
    // not carry over into later tests.
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
}

TEST_F(Surfaces, OpenGLES2WithoutExtensions)
{
    if (Es3() || !GetSurfacesTestContext().noExtensions)
        GTEST_SKIP() << "only in the ES2 process without extensions";
    EXPECT_FALSE(GetGLESSurfaceCaps().discard);
    EXPECT_FALSE(GetGLESSurfaceCaps().packedDepthStencil);
    EXPECT_FALSE(IsMultisamplingSupported());
    // Asks for 4 samples where multisampling is unsupported. The request is not an error: the
    // surface is built with a sample count of 0 and no MSAA framebuffer.
    Main().recreateSurface({4, 160, 90, 0, 0, 0});
    const KyvexDisplaySurfaceGLES& s = *Main().surfaceGLES();
    EXPECT_EQ(s.depthFormat, 0x81A6u);
    EXPECT_EQ(s.msaaFramebuffer, 0u);
    EXPECT_EQ(s.msaaSampleCount, 0);
    EXPECT_TRUE(AllFramebuffersComplete(s));
    GLESContextScope scope(&s);
    EXPECT_EQ(AttachmentType(Gl(), s.targetFramebuffer, GL_DEPTH_ATTACHMENT), GL_RENDERBUFFER);
    // Without packed depth and stencil the format is depth alone, so the framebuffer is complete
    // with nothing at the stencil point.
    EXPECT_EQ(AttachmentType(Gl(), s.targetFramebuffer, GL_STENCIL_ATTACHMENT), GL_NONE);
}

TEST_F(Surfaces, SlotZeroBindsForDrawingAndReading)
{
    Main().recreateSurface({0, 160, 90, 0, 0, 0});
    const KyvexDisplaySurfaceGLES& s = *Main().surfaceGLES();
    GLESContextScope scope(&s);
    // Slot 1 first gets a different framebuffer. If binding slot 0 left reading alone, slot 1
    // would still hold targetFramebuffer and the checks below would fail.
    KyvexBindFramebuffer(1, s.targetFramebuffer);
    KyvexBindFramebuffer(0, s.systemFramebuffer);
    EXPECT_EQ(GLuint(Gl().GetInteger(GL_FRAMEBUFFER_BINDING)), s.systemFramebuffer);
    // The separate read binding can be queried in OpenGL ES 3 but not in ES 2. The layer's own
    // record for slot 1 is checked on both.
    if (Es3())
    {
        EXPECT_EQ(GLuint(Gl().GetInteger(GL_READ_FRAMEBUFFER_BINDING)), s.systemFramebuffer);
    }
    EXPECT_EQ(Gl().GetBoundFramebuffer(1), s.systemFramebuffer);
    Gl().ResetState();
}

TEST_F(Surfaces, AGLErrorIsReportedAndTheSequenceGoesOn)
{
    ConsoleCapture capture;
    {
        GLESContextScope scope(GetHostRenderingState().engineContext.get());
        Main().initRendering();
    }
    {
        GLESContextScope scope(Main().surfaceGLES());
        // GL keeps an error flag until it is read, so the error raised here surfaces at a later
        // check in the surface code and is reported with that check's position.
        GLES_CALL(Gl(), glEnable)(0x1234);  // GL_INVALID_ENUM, left for the next check
        DestroyDepthBufferGLES(Main().surfaceGLES());
    }
    Main().recreateSurface({0, 160, 90, 0, 0, 0});
    // The pattern fixes the error code and the source file but leaves the line number open, so
    // edits to that file do not break the test.
    EXPECT_TRUE(std::regex_search(capture.Text(), std::regex("OpenGLES error 0x0500 in [^\n]*DisplaySurfaceGLES\\.cpp:[0-9]+\n")))
        << capture.Text();
    // The error is reported without stopping the work: the rebuild that follows still makes a
    // complete 160x90 target.
    EXPECT_NE(Main().surfaceGLES()->targetFramebuffer, 0u);
    EXPECT_TRUE(AllFramebuffersComplete(*Main().surfaceGLES()));
}

TEST_F(Surfaces, RecreateRebuildsOnlyWhatChanged)
{
    Main().recreateSurface({0, -1, -1, 0, 0, 0});
    // A copy of the counts, used as the baseline for the steps below. Each step changes one thing
    // from the step before it.
    SurfaceRebuildCounts first = Main().rebuildCounts();
    EXPECT_EQ(first.system, 1);
    EXPECT_EQ(Main().surface()->targetWidth, 320u) << "-1 gives target = system";
    EXPECT_EQ(Main().surfaceGLES()->targetFramebuffer, 0u);

    Main().recreateSurface({0, -1, -1, 0, 0, 0});
    EXPECT_EQ(Main().rebuildCounts().system, 1) << "nothing changed";
    EXPECT_EQ(Main().rebuildCounts().color, first.color);
    EXPECT_EQ(Main().rebuildCounts().depth, first.depth);

    // Only the depth flag differs from the last call, so the depth count rises by one while colour
    // and system stay.
    Main().recreateSurface({0, -1, -1, 0, 1, 0});
    EXPECT_EQ(Main().rebuildCounts().depth, first.depth + 1);
    EXPECT_EQ(Main().rebuildCounts().color, first.color);
    EXPECT_EQ(Main().rebuildCounts().system, 1);

    // A new target size rebuilds colour but not the system surface, whose size comes from the
    // view. The engine count is compared with the first build, so the depth change and this resize
    // have together raised it by one.
    Main().recreateSurface({0, 200, 100, 0, 1, 0});
    EXPECT_EQ(Main().rebuildCounts().color, first.color + 1);
    EXPECT_EQ(Main().rebuildCounts().engine, first.engine + 1);
    EXPECT_EQ(Main().rebuildCounts().system, 1);
}

TEST_F(Surfaces, AFractionalSystemSizeAlwaysRebuilds)
{
    // The surface keeps a whole width of 320, which never equals 320.5. The second call therefore
    // sees a changed size although its parameters are the same, and the system count reaches 2.
    m_View->setBounds({{0, 0}, {160.25, 90}});  // 320.5 pixels wide
    Main().recreateSurface({0, -1, -1, 0, 0, 0});
    Main().recreateSurface({0, -1, -1, 0, 0, 0});
    EXPECT_EQ(Main().rebuildCounts().system, 2);
    EXPECT_EQ(Main().surface()->systemWidth, 320u);
}

TEST_F(Surfaces, RequestingNativeResolutionPrintsAndPassesZero)
{
    // The hook's lambda captures nothing, so it records into a static. The static outlives one run
    // of the test, which is why it is cleared first.
    static std::vector<std::array<int, 4>> s_Requests;
    s_Requests.clear();
    HostDisplayHooks hooks = GetHostDisplayHooks();
    hooks.requestResolution = [](int width, int height, bool fullscreen, int rate) {
        s_Requests.push_back({width, height, fullscreen, rate});
    };
    SetHostDisplayHooks(hooks);
    ConsoleCapture capture;
    // Zero by zero changes the message but not the call: the hook receives the zeros as they are,
    // with fullscreen set and a rate of -1, just as for 640x360.
    KyvexRequestResolution(0, 0);
    KyvexRequestResolution(640, 360);
    EXPECT_EQ(capture.Text(), "Requesting Native Resolution\nRequesting Resolution: 640x360\n");
    EXPECT_EQ(s_Requests, (std::vector<std::array<int, 4>>{{0, 0, 1, -1}, {640, 360, 1, -1}}));
}

TEST_F(Surfaces, ExternalScreenIsMadeOnFirstUseAndItsSizeRequestWaitsForAPresent)
{
    std::vector<std::vector<void*>> published;
    SetDisplayListPublisher([&](const std::vector<void*>& screens) { published.push_back(screens); });
    Main().recreateSurface({0, -1, -1, 0, 0, 0});
    hostos::TestDriver& driver = *GetSurfacesTestContext().driver;
    hostos::ScreenProfile profile;
    profile.points = {64, 48};
    profile.modes = {{64, 48}};
    hostos::Screen* external = driver.connectScreen(profile);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], (std::vector<void*>{hostos::Screen::mainScreen(), external}));
    // Connecting registers the display and publishes the list, but makes no view yet.
    DisplayConnection* connection = DisplayManager::Instance().display(external);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->view(), nullptr);

    int width = 0, height = 0;
    // Asking for the size counts as first use: it creates the window, the rendering view and the
    // system framebuffer as a side effect, then makes the main display's context current again.
    GetDisplaySystemSize(external, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    ASSERT_NE(connection->view(), nullptr);
    EXPECT_NE(dynamic_cast<KyvexRenderingView*>(connection->view()), nullptr);
    EXPECT_FALSE(connection->window()->hidden);
    EXPECT_EQ(connection->view()->superview(), connection->window());
    EXPECT_NE(connection->surfaceGLES()->systemFramebuffer, 0u);
    EXPECT_EQ(CurrentGLESContext(), Main().surfaceGLES()->context.get()) << "the main display is drawn again";

    // The wish is only stored. The target stays 64 wide until this display's own present() applies
    // it, and then becomes 32.
    SetDisplayRenderingResolution(external, 32, 24);
    EXPECT_EQ(connection->surface()->targetWidth, 64u) << "nothing changes before a present";
    connection->present();
    EXPECT_EQ(connection->surface()->targetWidth, 32u);
    EXPECT_EQ(connection->requestedRenderingSize().width, 32);
    // Rendering size and system size part here: the first follows the request to 32x24, while the
    // second stays at the screen's 64.
    GetDisplayRenderingSize(external, &width, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 24);
    GetDisplaySystemSize(external, &width, &height);
    EXPECT_EQ(width, 64) << "the drawable keeps its size";

    std::vector<RenderSurfaceBase*> detached;
    HostDisplayHooks hooks = GetHostDisplayHooks();
    // The lambda below captures nothing and reaches the local list through this static pointer.
    static std::vector<RenderSurfaceBase*>* s_Detached;
    s_Detached = &detached;
    hooks.detachCameras = [](RenderSurfaceBase* color, RenderSurfaceBase*) { s_Detached->push_back(color); };
    SetHostDisplayHooks(hooks);
    // Saved before the disconnect, because afterwards the display manager no longer has a
    // connection to ask.
    RenderSurfaceBase* externalColor = connection->surface()->renderColorBuffer;
    driver.disconnectScreen(external);
    EXPECT_EQ(detached, std::vector<RenderSurfaceBase*>{externalColor});
    EXPECT_EQ(DisplayManager::Instance().display(external), nullptr);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1], std::vector<void*>{hostos::Screen::mainScreen()});
    // The publisher refers to the local list, so it is removed before that list goes away.
    SetDisplayListPublisher(nullptr);
}

TEST_F(Surfaces, TheDisplayListFollowsTheScreenOrder)
{
    std::vector<std::vector<void*>> published;
    SetDisplayListPublisher([&](const std::vector<void*>& screens) { published.push_back(screens); });
    hostos::TestDriver& driver = *GetSurfacesTestContext().driver;
    hostos::ScreenProfile profile;
    profile.points = {64, 48};
    profile.modes = {{64, 48}};
    hostos::Screen* main = hostos::Screen::mainScreen();
    hostos::Screen* first = driver.connectScreen(profile);
    hostos::Screen* second = driver.connectScreen(profile);
    driver.disconnectScreen(first);
    // One list per change: main and first, then all three, then main and second. Removing the
    // first screen closes the gap without reordering the rest, and the count of 2 includes the
    // main screen.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[1], (std::vector<void*>{main, first, second}));
    EXPECT_EQ(published[2], (std::vector<void*>{main, second}));
    EXPECT_EQ(GetDisplayCount(), 2);
    driver.disconnectScreen(second);
    EXPECT_EQ(published.back(), std::vector<void*>{main});
    SetDisplayListPublisher(nullptr);
}

TEST_F(Surfaces, CacheTextureHoldsTheBuffersPixels)
{
    Main().recreateSurface({0, -1, -1, 0, 0, 0});
    GLESContextScope scope(Main().surfaceGLES());
    TextureCache* cache = CreateTextureCache();
    ASSERT_NE(cache, nullptr);
    PixelBuffer* buffer = nullptr;
    {
        // The pattern is gone after this block. The texture is made from the heap copy, which is
        // deleted at the end of the test.
        PixelBuffer pattern(4, 2);
        for (size_t i = 0; i < pattern.bytes.size(); i += 4)
            pattern.bytes[i] = 10, pattern.bytes[i + 1] = 20, pattern.bytes[i + 2] = 200, pattern.bytes[i + 3] = 255;
        buffer = new PixelBuffer(pattern);
    }
    CacheTexture* entry = CreateTextureFromImageBuffer(cache, buffer, 4, 2);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(IsCacheTextureFlipped(entry));
    EXPECT_EQ(TextureHandleFromCacheEntry(entry), intptr_t(GetGLTextureFromCVTextureCache(entry)));
    // OpenGL ES has no call to read a texture back directly, so the texture is attached to a
    // temporary framebuffer and read from there.
    GLuint framebuffer = 0;
    GLES_CALL(Gl(), glGenFramebuffers)(1, &framebuffer);
    GLES_CALL(Gl(), glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
    GLES_CALL(Gl(), glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry->glName, 0);
    uint8_t rgba[4] = {};
    GLES_CALL(Gl(), glReadPixels)(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 200);  // BGRA 10,20,200 reads as RGB 200,20,10
    EXPECT_EQ(rgba[1], 20);
    EXPECT_EQ(rgba[2], 10);
    GLES_CALL(Gl(), glDeleteFramebuffers)(1, &framebuffer);
    Gl().ResetState();
    // The entry and the cache were handed over as plain pointers, and the test frees them, the
    // entry before the cache it came from.
    delete entry;
    delete buffer;
    delete cache;
}

TEST_F(Surfaces, CacheCreationFailsWithoutAMainDisplayContext)
{
    ConsoleCapture capture;
    EXPECT_EQ(CreateTextureCache(), nullptr) << "the main display has no surface yet";
    EXPECT_EQ(capture.Text(), "Error at CVOpenGLESTextureCacheCreate: -6661");
    // A non-null dummy that is never dereferenced. It shows that a failed creation sets the
    // caller's pointer to null instead of leaving it alone.
    PixelBuffer* buffer = reinterpret_cast<PixelBuffer*>(1);
    capture.Clear();
    EXPECT_EQ(CreateCacheTextureWithPixelBuffer(nullptr, 0, 0, &buffer), nullptr);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(capture.Text(), "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661");
}
