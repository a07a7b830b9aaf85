/*
 * Checks the conversions between engine settings and host values as tables of input and expected
 * output. Most cases call functions that depend on their arguments alone. The sample-count tests
 * also depend on the quality settings in the manager context, which one of them replaces for its
 * duration.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/HostDisplaySurfaces.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"
#include "Runtime/PlatformHost/RenderingSetup.h"

TEST(RenderingSetup, PreferredAPIsFromTheBuildSettings)
{
    struct Case
    {
        const char* name;
        std::vector<int> renderers;
        int limit;
        std::vector<int> apis;
    } cases[] = {
        {"Metal, ES3, ES2", {16, 11, 8}, 3, {4, 3, 2}},
        {"unknown values are skipped", {8, 99, 11}, 3, {2, 3}},
        {"only unknown values give ES2", {4, 17, 0}, 3, {2}},
        {"an empty list gives ES2", {}, 3, {2}},
        {"four entries, limit three", {99, 98, 97, 11}, 3, {2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One element more than the largest limit used; only the first `count` entries are
        // compared.
        int apis[4] = {};
        const int count = PreferredRenderingAPIsFrom(c.renderers.data(), int(c.renderers.size()), c.limit, apis);
        EXPECT_EQ(std::vector<int>(apis, apis + count), c.apis);
    }
}

TEST(RenderingSetup, RendererForEachAPI)
{
    EXPECT_EQ(RendererForRenderingAPI(apiOpenGLES2), 8);
    EXPECT_EQ(RendererForRenderingAPI(apiOpenGLES3), 11);
    EXPECT_EQ(RendererForRenderingAPI(apiMetal), 16);
    EXPECT_EQ(RendererForRenderingAPI(0), 4);
}

TEST(RenderingSetup, DisplayLinkRateAndSampleCountAreClamped)
{
    // Covers both sides of each bound: 0 and below give 30, 45 and 60 pass unchanged, and 120 is
    // cut to 60.
    const int rates[][2] = {{-1, 30}, {0, 30}, {45, 45}, {60, 60}, {120, 60}};
    for (const auto& rate : rates)
        EXPECT_EQ(DisplayLinkFrameRateFor(rate[0]), rate[1]) << rate[0];
    // Without quality settings the caller's value goes through the same clamp.
    const int samples[][2] = {{8, 4}, {-1, 0}, {2, 2}, {4, 4}};
    for (const auto& sample : samples)
        EXPECT_EQ(GetSurfaceSampleCount(sample[0]), sample[1]) << sample[0];
}

// The current quality level decides the samples; settings without a level
// to read leave the caller's value, clamped the same way.
TEST(RenderingSetup, SampleCountComesFromTheCurrentQualityLevel)
{
    QualitySettings quality(kMemBaseObject, kCreateObjectDefault);
    // The settings object lives on this test's stack, so the previous manager is kept here and put
    // back at the end; otherwise the slot would point at a dead object.
    Object* savedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
    GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
    struct Case
    {
        int antiAliasing;  // of the current level; below -1: no level
        int requested;
        // In {8, 2, 4} the level's 8 wins over the requested 2 and is clamped to 4. In {-2, 8, 4}
        // there is no level, so the requested 8 is clamped instead.
        int expected;
    } cases[] = {{8, 2, 4}, {-1, 2, 0}, {2, 0, 2}, {-2, 8, 4}, {-2, 3, 3}};
    for (const Case& c : cases)
    {
        QualitySetting level;
        level.antiAliasing = c.antiAliasing;
        // The threshold lies below -1 because -1 is itself a level value under test. The other
        // branch puts the tested level at index 1, behind a default one, so the lookup has to
        // follow the current index.
        if (c.antiAliasing < -1)
            quality.SetLevels({}, 0);
        else
            quality.SetLevels({QualitySetting(), level}, 1);
        EXPECT_EQ(GetSurfaceSampleCount(c.requested), c.expected) << c.antiAliasing << " " << c.requested;
    }
    GetManagerContext().SetManager(kQualitySettingsSlot, savedQuality);
}

TEST(HostEntryPoints, StartOrientationOfEachSetting)
{
    // Settings 2 and 3 map to 4 and 3, so the result is not simply the setting plus one. Values
    // outside 0 to 4 give 0.
    const int expected[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 5}, {5, 0}, {-1, 0}};
    for (const auto& entry : expected)
        EXPECT_EQ(StartOrientationForSetting(entry[0]), entry[1]) << entry[0];
}
