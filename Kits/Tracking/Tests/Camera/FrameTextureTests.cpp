// The camera's frame written into a GL texture: the texture shows the frame
// top row first, the context's binding and unpack state are as before, a
// frame is written once, and without a GL context nothing is written.
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <filesystem>
#include <GLES3/gl3.h>

#include <opencv2/imgcodecs.hpp>

#include "Kits/Tracking/Camera/FrameTexture.h"
#include "Kits/Tracking/ScriptEntryPoints.h"
#include "Kits/Tracking/Tests/Support/SyntheticScene.h"

namespace tracking::testing
{
namespace
{
// An OpenGL ES 3 context of Mesa's surfaceless display, current while it lives.
class GLContext
{
public:
    // Does not throw when a step fails; it leaves the flag false, and each test asserts Current()
    // before its first GL call.
    GLContext()
    {
        // The surfaceless platform needs no window system, so the tests can run on a machine
        // without a display.
        m_Display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        const EGLint config[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        const EGLint context[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        // One pixel is enough: it only gives the context a surface to be current on, and the tests
        // read from textures.
        const EGLint surface[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLConfig chosen = nullptr;
        EGLint count = 0;
        // Each step needs the one before it, and the first failure ends the chain. The count is
        // tested as well because eglChooseConfig also succeeds when no configuration matches.
        if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API) ||
            !eglChooseConfig(m_Display, config, &chosen, 1, &count) || count == 0)
            return;
        m_Context = eglCreateContext(m_Display, chosen, EGL_NO_CONTEXT, context);
        m_Surface = eglCreatePbufferSurface(m_Display, chosen, surface);
        if (m_Context == EGL_NO_CONTEXT || m_Surface == EGL_NO_SURFACE ||
            !eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
            m_Current = false;
        else
            m_Current = true;
    }
    ~GLContext()
    {
        // Released first, because EGL puts off destroying a context while it is current. It also
        // leaves the thread without a context, which the camera test relies on after its inner
        // block.
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_Surface != EGL_NO_SURFACE)
            eglDestroySurface(m_Display, m_Surface);
        if (m_Context != EGL_NO_CONTEXT)
            eglDestroyContext(m_Display, m_Context);
    }
    bool Current() const { return m_Current; }

private:
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLSurface m_Surface = EGL_NO_SURFACE;
    bool m_Current = false;
};

// Leaves the new texture bound on the active unit. Its storage is immutable, so its size cannot
// change later, and it is freed together with the context.
GLuint RgbTexture(int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGB8, width, height);
    return texture;
}

// The texture's pixels as RGBA, its first row first.
std::vector<uint8_t> ReadBack(GLuint texture, int width, int height)
{
    // OpenGL ES has no call that reads a texture directly, so it is attached to a framebuffer and
    // read from there.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Four bytes a pixel keep every row a multiple of the default pack alignment of 4, so no
    // padding ends up between rows.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return rgba;
}

TEST(FrameTexture, TheTextureShowsTheFrameAndTheContextKeepsItsState)
{
    GLContext context;
    ASSERT_TRUE(context.Current()) << "no OpenGL ES 3 context";
    Image frame;
    frame.width = 31;  // rows of 93 bytes: not a multiple of the default alignment
    frame.height = 7;
    // The values wrap at 256, and as 7 is odd they repeat only after 256 bytes. Neighbouring bytes
    // and rows therefore differ, and a shifted row shows.
    for (int i = 0; i < frame.width * frame.height * 3; ++i)
        frame.pixels.push_back(uint8_t(i * 7));
    const GLuint texture = RgbTexture(frame.width, frame.height), engines = RgbTexture(4, 4);
    // The engine's state: its texture on unit 1, packed rows of 4, a row length set.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, engines);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Wider than the frame's 31 pixels: a write that kept this setting would step 64 pixels from
    // row to row and read the wrong bytes.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 64);

    ASSERT_TRUE(WriteFrameToTexture(frame, texture));
    GLint bound = 0, unit = 0, alignment = 0, rowLength = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    // A write has to bind its own texture and set its own unpacking; these checks fail if any of
    // that is left behind for the engine.
    EXPECT_EQ(GLuint(bound), engines);
    EXPECT_EQ(unit, GL_TEXTURE1);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(rowLength, 64);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The first and last rows are compared because a wrong row order swaps them, and a wrong row
    // step adds up until the last.
    const std::vector<uint8_t> rgba = ReadBack(texture, frame.width, frame.height);
    for (int y : {0, frame.height - 1})
        for (int x : {0, 17, frame.width - 1})
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(rgba[(size_t(y) * frame.width + x) * 4 + c], frame.pixels[(size_t(y) * frame.width + x) * 3 + c])
                    << "pixel " << x << ", " << y << " channel " << c;
}

// A write the texture cannot take fails instead of passing for one shown.
TEST(FrameTexture, AFrameTheTextureCannotTakeIsNotWritten)
{
    GLContext context;
    ASSERT_TRUE(context.Current()) << "no OpenGL ES 3 context";
    Image frame;
    frame.width = 64;
    frame.height = 48;
    frame.pixels.assign(size_t(frame.width) * frame.height * 3, 200);
    // Half the frame's size each way, and its storage cannot grow to fit.
    const GLuint small = RgbTexture(32, 24);
    EXPECT_FALSE(WriteFrameToTexture(frame, small)) << "a texture smaller than the frame";
    // The failed upload must not leave its error in the context, where the engine's next check
    // would find it.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Image shortRows = frame;
    // Cuts 9216 bytes to 4608 while the frame still claims 64 x 48; an upload trusting that size
    // would read past the end of the pixels.
    shortRows.pixels.resize(shortRows.pixels.size() / 2);
    EXPECT_FALSE(WriteFrameToTexture(shortRows, RgbTexture(64, 48))) << "pixels for half the frame";
}

TEST(FrameTexture, TheCameraWritesEachFrameOnceAndNothingWithoutAContext)
{
    const std::string folder = MakeTempFolder("frame-texture");
    std::filesystem::create_directories(folder + "/frames");
    // The number in the name gives the playing order, since a folder is played by name.
    for (int i = 0; i < 2; ++i)
        cv::imwrite(folder + "/frames/frame-00" + std::to_string(i) + ".png", MakeBackground(i, {64, 48}));
    KyvexTrackingSetCameraFrames((folder + "/frames").c_str());
    ASSERT_EQ(KyvexTrackingStartCamera(), 1);
    ASSERT_EQ(KyvexTrackingUpdate(), 1);
    GLuint texture = 0;
    {
        // The context lives only in this block. The texture's name outlasts it as a mere number,
        // which the checks after the block use.
        GLContext context;
        ASSERT_TRUE(context.Current());
        texture = RgbTexture(64, 48);
        EXPECT_EQ(KyvexTrackingCameraWriteFrameToTexture(texture), 1);
        EXPECT_EQ(KyvexTrackingCameraWriteFrameToTexture(texture), 0) << "the same frame again";
        ASSERT_EQ(KyvexTrackingUpdate(), 1);
        EXPECT_EQ(KyvexTrackingCameraWriteFrameToTexture(texture), 1) << "the next frame";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    ASSERT_EQ(KyvexTrackingUpdate(), 0);  // the folder's end: the last frame stays
    // Answers 0 even without a context, because the check for a frame already written comes before
    // any GL work.
    EXPECT_EQ(KyvexTrackingCameraWriteFrameToTexture(texture), 0) << "written already";
    // A different name passes that check, so the write is tried and fails.
    EXPECT_EQ(KyvexTrackingCameraWriteFrameToTexture(texture + 1), -1) << "another texture, but no context is current";
    // The camera and the path are shared by the whole process, so both are cleared for the tests
    // that follow, before the folder is removed.
    KyvexTrackingStopCamera();
    KyvexTrackingSetCameraFrames(nullptr);
    std::filesystem::remove_all(folder);
}
}  // namespace
}  // namespace tracking::testing
