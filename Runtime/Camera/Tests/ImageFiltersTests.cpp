/*
 * Checks the order in which image filters are kept, and how blits and filters behave when the
 * shader or the render texture support they need is missing. The order test uses real components
 * on one game object. The other two install a recording device and count messages in the captured
 * console text.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Lighting/Light.h"

namespace
{
// Both callbacks do nothing; their addresses serve to tell one filter from another.
void FilterA(Behaviour*, RenderTexture*, RenderTexture*) {}
void FilterB(Behaviour*, RenderTexture*, RenderTexture*) {}

// Counts occurrences, moving on by one character after each hit, so overlapping matches count too:
// "\n\n" occurs twice in three newlines.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct ImageFiltersDeviceTest : testing::Test
{
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override { SetGfxDevice(nullptr); }
    TestGfxDevice device;
};

using ImageFiltersOrderTest = CameraSceneTest;
} // namespace

// Filters run in the order of their components, whatever the order of
// enabling; one behaviour's filters keep the order they were added in.
TEST_F(ImageFiltersOrderTest, FiltersRunInComponentOrder)
{
    // The camera is added before the light, and that component order is what the filters must
    // follow.
    Kyvex::GameObject& gameObject = NewGameObject("effects", "Camera", "Light");
    Behaviour* camera = &Get<Camera>(gameObject);
    Behaviour* light = &Get<Light>(gameObject);
    ImageFilters filters;
    // The light's filter goes in first on purpose. The last flag sends a filter to the opaque
    // list, which leaves the regular order camera A, camera B, light A.
    filters.AddImageFilter({light, FilterA, false, false});
    filters.AddImageFilter({camera, FilterA, false, false});
    filters.AddImageFilter({camera, FilterB, false, false});
    filters.AddImageFilter({light, FilterB, false, true});
    const dynamic_array<ImageFilter>& regular = filters.GetRegularFilters();
    ASSERT_EQ(regular.size(), 3u);
    EXPECT_EQ(regular[0].behaviour, camera);
    EXPECT_EQ(regular[0].callback, FilterA);
    EXPECT_EQ(regular[1].behaviour, camera);
    EXPECT_EQ(regular[1].callback, FilterB);
    EXPECT_EQ(regular[2].behaviour, light);
    ASSERT_EQ(filters.GetOpaqueFilters().size(), 1u);

    // Removal matches behaviour and callback together: the light's FilterA stays. The reference
    // taken above shows the change without being fetched again.
    filters.RemoveImageFilter(camera, FilterA);
    ASSERT_EQ(regular.size(), 2u);
    EXPECT_EQ(regular[0].callback, FilterB);
    EXPECT_EQ(regular[1].behaviour, light);
}

TEST_F(ImageFiltersDeviceTest, WithoutTheBlitCopyShaderEveryBlitReportsItAndDoesNothingElse)
{
    // The blit material is kept across calls, so one left by an earlier test would hide the
    // missing shader.
    ImageFilters::ForgetBlitCopyMaterial();
    ConsoleCapture log;
    ImageFilters::Blit(nullptr, nullptr);
    ImageFilters::Blit(nullptr, nullptr);
    EXPECT_EQ(Count(log.Text(), "Unable to use Blit. Shader is not yet initialized!"), 2u) << log.Text();
    EXPECT_EQ(Count(log.Text(), "\n\n"), 2u) << log.Text();  // two messages, nothing more
}

TEST_F(ImageFiltersDeviceTest, WithoutNonPowerOfTwoRenderTexturesFiltersNeverRunAndSaySoOnce)
{
    GpuCaps& caps = GetGpuCaps();
    // The caps are global, so the saved value goes back at the end.
    const int saved = caps.npotRenderTextureSupport;
    caps.npotRenderTextureSupport = 0;
    ImageFilters filters;
    filters.AddImageFilter({nullptr, FilterA, false, false});
    ConsoleCapture log;
    filters.Prepare(true, false, 1);
    filters.Prepare(true, false, 1);
    filters.DoRender(nullptr, true, false, false, false);
    EXPECT_EQ(Count(log.Text(), "can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1u)
        << log.Text();
    // Prepare must not have set up any target when filters cannot run.
    EXPECT_EQ(filters.GetFirstTarget(), nullptr);
    EXPECT_EQ(filters.GetSecondTarget(), nullptr);
    caps.npotRenderTextureSupport = saved;
}
