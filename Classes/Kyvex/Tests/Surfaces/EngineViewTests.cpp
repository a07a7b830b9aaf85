/*
 * Drives the main view through layouts, rotations and surface rebuilds and checks what the rest of
 * the host then sees. A layout with a new size marks a rebuild as pending and updates the screen
 * state, and recreateGLESSurface carries it out if rendering has been initialised. A render
 * delegate may change the parameters on the way. Orientation changes are passed on to the sensor
 * input as well. The tests steer all this through the global host rendering state.
 */
#include <gtest/gtest.h>

#include "Classes/Input/ContentOrientation.h"
#include "Classes/Kyvex/DisplaySurfaceGLES.h"
#include "Classes/Kyvex/Tests/Surfaces/SurfacesTestSupport.h"
#include "Classes/UI/OrientationSupport.h"
#include "Runtime/GfxDevice/GLES/HostSurfacesGLES.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"

namespace {
using EngineView = DisplayFixture;

class LoweringDelegate : public RenderDelegate
{
public:
    // Both flags are set so that the delegate is called before and after the rebuild.
    LoweringDelegate() { answersBeforeRecreate = answersAfterRecreate = true; }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        seenSamples = params->msaaSampleCount;
        params->msaaSampleCount = 2;
    }
    void onAfterMainDisplaySurfaceRecreate() override { ++after; }
    int seenSamples = -1, after = 0;
};
}  // namespace

TEST_F(EngineView, AnUnchangedLayoutMarksNothing)
{
    m_View->layoutSubviews();
    EXPECT_FALSE(m_View->isRecreatePending());
    // The view has two pixels to a point, so 90 points become the surface width of 180. The screen
    // state has it right after the layout, before any rebuild.
    m_View->setBounds({{0, 0}, {90, 160}});
    m_View->layoutSubviews();
    EXPECT_TRUE(m_View->isRecreatePending());
    EXPECT_EQ(GetScreenState().surfaceWidth, 180u);
}

TEST_F(EngineView, WithoutRenderingInitedARebuildOnlyClearsTheMark)
{
    m_View->setBounds({{0, 0}, {90, 160}});
    m_View->layoutSubviews();
    // The pending mark is cleared although no surface is made, so the request is dropped rather
    // than kept for later.
    m_View->recreateGLESSurface();
    EXPECT_FALSE(m_View->isRecreatePending());
    EXPECT_EQ(Main().surface(), nullptr);
}

TEST_F(EngineView, ARenderDelegateChangesTheParametersBeforeTheRebuild)
{
    if (!IsMultisamplingSupported())
        GTEST_SKIP() << "multisampling is not supported here";
    HostRenderingState& host = GetHostRenderingState();
    host.renderingInited = true;
    host.desiredSampleCount = [] { return 4; };
    auto delegate = std::make_shared<LoweringDelegate>();
    host.renderDelegate = delegate;
    int repaints = 0;
    host.engineReady = true;
    host.repaint = [&] {
        // The repaint runs inside the rebuild with presenting turned off. The flag must be back to
        // false once the rebuild returns.
        EXPECT_TRUE(GetHostRenderingState().skipPresent);
        ++repaints;
    };
    m_View->recreateGLESSurface();
    // The delegate was shown the wish of 4 and lowered it to 2, and the surface was built with the
    // lowered value.
    EXPECT_EQ(delegate->seenSamples, 4);
    EXPECT_EQ(Main().surface()->msaaSampleCount, 2);
    EXPECT_EQ(delegate->after, 1);
    EXPECT_EQ(repaints, 1);
    EXPECT_FALSE(host.skipPresent);
    EXPECT_EQ(GetHostRenderTargetsGLES().backColor, Main().surface()->renderColorBuffer);
    EXPECT_EQ(GetScreenState().width, 320);

    // Nothing changed since: no rebuild; a new wish rebuilds.
    const int rebuilds = Main().rebuildCounts().engine;
    // The surface already has 2 samples, so a wish of 2 matches it and nothing is rebuilt. Without
    // the delegate, the wish of 4 below differs and reaches the surface unchanged.
    host.desiredSampleCount = [] { return 2; };
    m_View->recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(Main().rebuildCounts().engine, rebuilds);
    host.renderDelegate = nullptr;
    host.desiredSampleCount = [] { return 4; };
    m_View->recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(Main().surface()->msaaSampleCount, 4);
}

TEST_F(EngineView, APresentedFrameShowsTheClearedColour)
{
    GetHostRenderingState().renderingInited = true;
    m_View->recreateGLESSurface();
    const float teal[4] = {0, 0.5f, 0.5f, 1};
    KyvexDisplaySurfaceGLES& s = *Main().surfaceGLES();
    {
        GLESContextScope scope(&s);
        KyvexBeginMainDisplayFrame(s.renderColorBuffer, s.renderDepthBuffer);
        ClearGLES(teal);
    }
    DisplayManager::Instance().present();
    DisplayManager::Instance().endFrameRendering();
    // 0.5 times 255 is 127.5, which is stored as 128.
    EXPECT_EQ(PresentedPixel(m_View->layer(), 5, 5), (std::array<uint8_t, 4>{0, 128, 128, 255}));
}

TEST_F(EngineView, RotationFromAnUnknownOrientationTakesTheTarget)
{
    m_View->willRotateToOrientation(3, 0);
    EXPECT_EQ(m_View->contentOrientation(), ToScreenOrientation(3));
}

// Motion, acceleration and heading readings are turned into the axes of the
// orientation the view shows, so the sensor input must see every change.
TEST_F(EngineView, TheSensorInputSeesTheContentOrientation)
{
    for (int interfaceOrientation = 1; interfaceOrientation <= 4; ++interfaceOrientation)
    {
        m_View->willRotateToOrientation(interfaceOrientation, 0);
        EXPECT_EQ(GetContentOrientation(), ToScreenOrientation(interfaceOrientation)) << interfaceOrientation;
    }
    // A landscape surface reported by a layout turns a portrait content orientation.
    m_View->willRotateToOrientation(1, 0);
    // The view was just put into portrait, and 160x90 is wider than tall, so the layout itself
    // moves the content orientation to 3.
    m_View->setBounds({{0, 0}, {160, 90}});
    m_View->layoutSubviews();
    EXPECT_EQ(m_View->contentOrientation(), 3);
    EXPECT_EQ(GetContentOrientation(), 3);
    // In orientation 3 a reading along x moves to y: (0.5, 0) becomes (0, 0.5).
    float x = 0.5f, y = 0.0f;
    RemapToContentOrientation(x, y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.5f);
}
