/*
 * Runs the display surfaces on Metal and checks textures, drawables and the commands recorded for
 * a frame. The fixture provides the device, and its Frame helper plays a whole repaint: begin the
 * frame, present, end it, commit. Where the render colour points depends on the parameters: the
 * drawable itself, a multisampled texture that resolves, or an off-screen target that is blitted.
 * The drawable belongs to a single frame, so tests look at the copy that Frame keeps. The last
 * tests cover missing drawables and textures, and texture caches.
 */
#include <gtest/gtest.h>

#include "Classes/Kyvex/DisplaySurfaceMTL.h"
#include "Classes/Kyvex/Tests/Surfaces/SurfacesTestSupport.h"
#include "Classes/Kyvex/TextureCache.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/Metal/HostSurfacesMetal.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Shaders/Textures/Screen/LowerResBlitTexture.h"

namespace {
const char kMetalFramework[] = "/System/Library/Frameworks/Metal.framework";

// The host on Metal: the framework is marked present, so the system's
// default device exists; the main display draws into the view's Metal layer.
class MetalSurfaces : public DisplayFixture
{
protected:
    // The order matters: the default device exists only once the framework is marked present, and
    // the device must be in the host state before the base fixture sets up the display.
    void SetUp() override
    {
        hostos::setFrameworkAvailable(kMetalFramework, true);
        GetHostRenderingState().metalDevice = mtl::Device::createSystemDefaultDevice();
        ASSERT_NE(GetHostRenderingState().metalDevice, nullptr);
        DisplayFixture::SetUp();
    }
    // Undoes SetUp in reverse: the display goes first, then the command queue, then the device,
    // and last the framework mark.
    void TearDown() override
    {
        DisplayFixture::TearDown();
        SetCommandQueueMetal(nullptr);
        GetHostRenderingState().metalDevice.reset();
        hostos::setFrameworkAvailable(kMetalFramework, false);
    }
    int Api() const override { return apiMetal; }
    KyvexDisplaySurfaceMTL& Surface() { return *Main().surfaceMTL(); }
    // The cast is unchecked, so it may be used only on surfaces made by the Metal path.
    static const RenderSurfaceMetal& Metal(const RenderSurfaceBase* surface)
    {
        return *static_cast<const RenderSurfaceMetal*>(surface);
    }
    // One frame of the repaint: start, present, end, commit; the commands the frame recorded.
    std::vector<mtl::RecordedCommand> Frame()
    {
        KyvexBeginMainDisplayFrame(Surface().renderColorBuffer, Surface().renderDepthBuffer);
        // Taken between begin and present, because the surface lets go of its drawable at the end
        // of the frame.
        frameDrawable = Surface().drawable;
        DisplayManager::Instance().present();
        DisplayManager::Instance().endFrameRendering();
        KyvexCommitMetalFrame();
        // The history spans the queue's earlier frames, so the last buffer is the one wanted. A
        // queue that has recorded nothing gives an empty list.
        const auto& history = Surface().commandQueue->history();
        return history.empty() ? std::vector<mtl::RecordedCommand>{} : history.back()->commands();
    }
    mtl::DrawableRef frameDrawable;
};
}  // namespace

TEST_F(MetalSurfaces, FormatsLabelsAndDepthFollowTheParameters)
{
    struct Case
    {
        const char* name;
        RenderingSurfaceParams params;
        mtl::PixelFormat color;
        bool target;
    } cases[] = {
        {"target = system, depth disabled", {0, -1, -1, 0, 1, 0}, mtl::PixelFormatBGRA8Unorm, false},
        {"half-size sRGB target", {0, 160, 90, 1, 0, 0}, mtl::PixelFormatBGRA8Unorm_sRGB, true},
        {"MSAA 4 with a target, depth disabled", {4, 160, 90, 0, 1, 0}, mtl::PixelFormatBGRA8Unorm, true},
        {"MSAA 2 sRGB at system size", {2, -1, -1, 1, 0, 0}, mtl::PixelFormatBGRA8Unorm_sRGB, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Main().recreateSurface(c.params);
        const KyvexDisplaySurfaceMTL& s = Surface();
        // The rows without multisampling pass 0 here, while a texture's own sample count is then
        // 1, hence the adjustment in the depth check below.
        const int samples = c.params.msaaSampleCount;
        EXPECT_EQ(s.layer->pixelFormat, c.color);
        EXPECT_EQ(s.colorFormat, uint32_t(c.color));
        // The drawable's texture must also serve as a blit destination, which a framebuffer-only
        // layer does not allow.
        EXPECT_FALSE(s.layer->framebufferOnly);
        EXPECT_EQ(s.layer->device, s.device);
        ASSERT_EQ(s.targetColorTexture != nullptr, c.target);
        if (c.target)
        {
            EXPECT_EQ(s.targetColorTexture->label, "targetColorRT");
            EXPECT_EQ(s.targetColorTexture->pixelFormat(), c.color);
            EXPECT_EQ(s.targetColorTexture->width(), 160);
            EXPECT_EQ(s.targetColorTexture->height(), 90);
        }
        ASSERT_EQ(s.targetMsaaColorTexture != nullptr, samples > 1);
        if (samples > 1)
        {
            EXPECT_EQ(s.targetMsaaColorTexture->label, "targetAAColorRT");
            EXPECT_EQ(s.targetMsaaColorTexture->pixelFormat(), c.color);
            EXPECT_EQ(s.targetMsaaColorTexture->descriptor().textureType, mtl::TextureType2DMultisample);
            EXPECT_EQ(s.targetMsaaColorTexture->sampleCount(), samples);
        }
        // Depth and stencil are made even when they are disabled.
        ASSERT_NE(s.depthTexture, nullptr);
        ASSERT_NE(s.stencilTexture, nullptr);
        EXPECT_EQ(s.depthTexture->pixelFormat(), mtl::PixelFormatDepth32Float);
        EXPECT_EQ(s.stencilTexture->pixelFormat(), mtl::PixelFormatStencil8);
        EXPECT_EQ(s.depthTexture->sampleCount(), samples > 1 ? samples : 1);
        EXPECT_EQ(s.depthTexture->width(), int(s.targetWidth));
        EXPECT_EQ(Metal(s.renderDepthBuffer).texture, s.depthTexture);
        EXPECT_EQ(Metal(s.renderDepthBuffer).stencilTexture, s.stencilTexture);
        // These follow the target alone. "MSAA 2 sRGB at system size" has none, because its
        // samples resolve straight into the drawable.
        EXPECT_EQ(s.systemColorBuffer != nullptr, c.target);
        EXPECT_EQ(s.systemDepthBuffer != nullptr, c.target);
    }
}

TEST_F(MetalSurfaces, TheRenderColourFollowsEachFramesDrawable)
{
    Main().recreateSurface({0, -1, -1, 0, 0, 0});
    const mtl::Texture* previous = nullptr;
    // Two frames are needed to see that the render colour moves on to the new drawable instead of
    // keeping the first one's texture.
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        const std::vector<mtl::RecordedCommand> commands = Frame();
        ASSERT_NE(frameDrawable, nullptr);
        EXPECT_EQ(Metal(Surface().renderColorBuffer).texture, frameDrawable->texture());
        EXPECT_EQ(Metal(Surface().renderColorBuffer).resolveTexture, nullptr);
        EXPECT_NE(frameDrawable->texture().get(), previous) << "a new drawable each frame";
        previous = frameDrawable->texture().get();
        EXPECT_EQ(Surface().systemColorBuffer, nullptr);
        ASSERT_EQ(commands.size(), 2u) << "nothing blitted";
        EXPECT_EQ(commands[0].kind, "present");
        EXPECT_EQ(commands[0].object, frameDrawable.get());
        EXPECT_EQ(commands[1].kind, "commit");
        EXPECT_EQ(Surface().drawable, nullptr) << "dropped at the frame's end";
        EXPECT_EQ(Surface().systemColorTexture, nullptr);
    }
}

TEST_F(MetalSurfaces, MultisamplingResolvesIntoTheDrawable)
{
    Main().recreateSurface({4, -1, -1, 0, 0, 0});
    const std::vector<mtl::RecordedCommand> commands = Frame();
    ASSERT_NE(frameDrawable, nullptr);
    EXPECT_EQ(Metal(Surface().renderColorBuffer).texture, Surface().targetMsaaColorTexture);
    // The resolve is part of the render surface, with the drawable as its destination, so the
    // frame records just present and commit and no blit.
    EXPECT_EQ(Metal(Surface().renderColorBuffer).resolveTexture, frameDrawable->texture());
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, "present");
}

TEST_F(MetalSurfaces, AnOffScreenTargetIsBlittedOntoTheDrawable)
{
    RegisterScreenManagerIPhone();
    InitScreenManager();
    Main().recreateSurface({0, 160, 90, 0, 0, 0});
    const std::vector<mtl::RecordedCommand> commands = Frame();
    ASSERT_NE(frameDrawable, nullptr);
    EXPECT_EQ(Metal(Surface().renderColorBuffer).texture, Surface().targetColorTexture);
    ASSERT_EQ(commands.size(), 3u);
    // The blit has to come before the present in the same command buffer, or the drawable would be
    // shown without the frame's picture.
    EXPECT_EQ(commands[0].kind, "blit");
    EXPECT_EQ(commands[0].source, Surface().targetColorTexture.get());
    EXPECT_EQ(commands[0].object, frameDrawable->texture().get());
    EXPECT_EQ(commands[1].kind, "present");
    // The width stays positive and the height is negated, so rows are read in the opposite
    // direction: -1/90 for the 90-row target.
    EXPECT_EQ(GetDisplayBlitTexture().texelSizeY, -1.0f / 90) << "Metal's blit flips the rows";
    const LowerResBlitTexture& engineTexture = GetScreenManager().GetLowerResBlitTexture();
    EXPECT_FLOAT_EQ(engineTexture.GetTexelSizeX(), 1.0f / 160);
    EXPECT_FLOAT_EQ(engineTexture.GetTexelSizeY(), -1.0f / 90) << "the engine's texture flips them too";
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
}

TEST_F(MetalSurfaces, WithoutADrawableNothingIsPresented)
{
    Main().recreateSurface({0, -1, -1, 0, 0, 0});
    // The layer now hands out no drawable. This is the first frame on the queue, so an empty
    // result means that no command buffer was used at all.
    Surface().layer->drawablesAvailable = false;
    const std::vector<mtl::RecordedCommand> commands = Frame();
    EXPECT_EQ(frameDrawable, nullptr);
    EXPECT_TRUE(commands.empty()) << "the frame used no command buffer";
}

TEST_F(MetalSurfaces, ADrawableWithoutATextureSendsTheCamerasBack)
{
    Main().recreateSurface({0, -1, -1, 0, 0, 0});
    static std::vector<RenderSurfaceBase*> s_Detached;
    s_Detached.clear();
    HostDisplayHooks hooks = GetHostDisplayHooks();
    hooks.detachCameras = [](RenderSurfaceBase* color, RenderSurfaceBase*) { s_Detached.push_back(color); };
    SetHostDisplayHooks(hooks);
    // Set after the surface is built, so the surface itself is intact and only the frame's
    // drawable is affected. The drawable exists but its texture is null, and the cameras are
    // detached from the render colour.
    Surface().layer->pixelFormat = mtl::PixelFormatInvalid;  // the layer's drawables come without a texture
    const std::vector<mtl::RecordedCommand> commands = Frame();
    ASSERT_NE(frameDrawable, nullptr);
    EXPECT_EQ(frameDrawable->texture(), nullptr);
    EXPECT_EQ(s_Detached, std::vector<RenderSurfaceBase*>{Surface().renderColorBuffer});
}

TEST_F(MetalSurfaces, TextureCachesMakeMetalTexturesAndKeepTheirMessages)
{
    Main().recreateSurface({0, -1, -1, 0, 0, 1});
    ASSERT_NE(Surface().textureCacheEntry, nullptr);
    EXPECT_EQ(Surface().targetColorTexture, GetMetalTextureFromCVTextureCache(Surface().textureCacheEntry));
    EXPECT_EQ(Surface().targetColorTexture->label, "targetColorRT");

    TextureCache* cache = CreateTextureCache();
    ASSERT_NE(cache, nullptr);
    PixelBuffer buffer(2, 1);
    // Two pixels of four bytes, in blue, green, red, alpha order. The texture keeps the bytes as
    // they are, without swapping channels.
    buffer.bytes = {10, 20, 200, 255, 1, 2, 3, 4};
    CacheTexture* entry = CreateTextureFromImageBuffer(cache, &buffer, 2, 1);
    ASSERT_NE(entry, nullptr);
    const mtl::TextureRef texture = GetMetalTextureFromCVTextureCache(entry);
    EXPECT_EQ(texture->pixelFormat(), mtl::PixelFormatBGRA8Unorm);
    EXPECT_EQ(texture->bytes, buffer.bytes);
    // On Metal the handle is the address of the texture object, not a numeric name as on OpenGL
    // ES.
    EXPECT_EQ(TextureHandleFromCacheEntry(entry), intptr_t(texture.get()));
    delete entry;
    delete cache;

    ConsoleCapture capture;
    // The device is removed after the entry and cache are deleted, so the only thing left to fail,
    // and to print, is the new cache creation.
    GetHostRenderingState().metalDevice.reset();
    EXPECT_EQ(CreateTextureCache(), nullptr);
    EXPECT_EQ(capture.Text(), "Error at CVOpenGLESTextureCacheCreate: -6661") << "the OpenGL ES name on Metal too";
}
