/*
 * Checks what is prepared for a light's shadow map before anything is drawn: whether there is a
 * map at all, which casters and passes it gathers, how its cascades are tiled and which matrices
 * it carries. A test adds casters, culls one light into the fixture's shared results, adjusts the
 * settings if needed and then begins a header, whose fields it reads. The order matters, since the
 * header is built from the results and settings as they stand at that moment. The last test calls
 * BeginShadowMap itself and changes the scene's arrays while the job may still be running.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/Tests/Shadows/ShadowTestSupport.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"

namespace
{
const Quaternionf kDown = kShadowTestSunRotation;

TEST_F(ShadowMapJobTest, NothingDrawnOrNoCasterGivesNoMap)
{
    AddCaster(Vector3f(0, 0, 10), plainMaterial); // culled, but casts with no pass
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    // The default box stands for a view with nothing drawn. It is enough to give no map, though a
    // caster was culled.
    EXPECT_EQ(BeginShadowMap(results, sun, MinMaxAABB(), settings), nullptr);
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr); // a culled caster: the map is set up ...
    EXPECT_TRUE(header->casters.empty()); // ... and drawn empty
    // The same light and caster gave a map just above, so the quality setting alone turns it down.
    settings.qualityShadows = 0;
    EXPECT_EQ(Begin(sun), nullptr);
}

TEST_F(ShadowMapJobTest, CastersWithAShadowPassAreGatheredWithTheirPasses)
{
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    AddCaster(Vector3f(2, 0, 12), plainMaterial);
    AddCaster(Vector3f(-2, 0, 14), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->casters.size(), 2u);
    // sourceIndex counts in the culled list, not in the gathered one: the plain caster at index 1
    // is dropped, and the others keep 0 and 2.
    EXPECT_EQ(header->casters[0].sourceIndex, 0);
    EXPECT_EQ(header->casters[1].sourceIndex, 2);
    // The first caster added a single pass, at index 0, so the second one's passes start at 1.
    EXPECT_EQ(header->casters[1].firstPass, 1u);
    EXPECT_EQ(header->passes[0].material, casterMaterial);
    EXPECT_EQ(header->passes[0].shader, casterMaterial->GetShader());
    EXPECT_EQ(header->cascadeCount, 1);
    for (const ShadowCasterEntry& caster : header->casters)
        EXPECT_EQ(caster.cascadeMask, 1); // one cascade, close fit
    EXPECT_TRUE(header->cascades[0].valid);
    // The casters kept are centred at x = 0 and x = -2 and reach 1 to each side, giving -2 - 1 =
    // -3 and 0 + 1 = 1. The dropped one at x = 2 would have pushed the maximum to 3.
    EXPECT_EQ(header->casterBounds.m_Min.x, -3.0f);
    EXPECT_EQ(header->casterBounds.m_Max.x, 1.0f);
}

// With a replacement shader, a material casts only through a replacement
// sub-shader whose tag value matches its own.
TEST_F(ShadowMapJobTest, AReplacementWithoutAMatchingTagCastsNothing)
{
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    // The replacement does have a shadow caster pass, so only its RenderType value can rule the
    // material out.
    Shader& replacement = NewShader("Shader \"Test/Replacement\" { SubShader { Tags { \"RenderType\" = \"Other\" } " +
                                    Pass("Tags { \"LightMode\" = \"ShadowCaster\" }") + "} }");
    results.shadowCullInfo.replacementShader = &replacement;
    results.shadowCullInfo.replacementTag = Quillform::GetShaderTagID("RenderType");
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->casters.empty());
}

TEST_F(ShadowMapJobTest, TwoAndFourCascadesTileTheMap)
{
    AddCaster(Vector3f(0, 0, 1.5f), casterMaterial);
    AddCaster(Vector3f(0, 0, 30), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    settings.screenSpaceShadows = true;
    const struct
    {
        int cascades, columns, rows;
    } cases[] = {{2, 2, 1}, {4, 2, 2}};
    for (const auto& c : cases)
    {
        settings.qualityCascades = c.cascades;
        HeaderPtr header(Begin(sun));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->cascadeCount, c.cascades);
        EXPECT_EQ(header->cascadeColumns, c.columns);
        EXPECT_EQ(header->cascadeRows, c.rows);
        // Two cascades lie side by side in a map twice as wide as high, four fill a square map two
        // by two. A map 1024 high would thus be 2048 wide for two cascades, with tiles 1024 wide.
        EXPECT_EQ(header->width, header->height * (c.cascades == 2 ? 2 : 1));
        EXPECT_EQ(header->tileWidth, header->width / c.columns);
        // The near caster sits in the first cascade, the far one only in later ones.
        EXPECT_TRUE(header->casters[0].cascadeMask & 1) << c.cascades;
        EXPECT_FALSE(header->casters[1].cascadeMask & 1) << c.cascades;
    }
}

TEST_F(ShadowMapJobTest, SpotAndPointLightsGetTheirMatrices)
{
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    const CulledLight& spot = Cull(kLightSpot, Vector3f(0, 5, 5), kDown);
    HeaderPtr header(Begin(spot));
    ASSERT_NE(header, nullptr);
    // Worked out again by the same function from the light's own values, so the matrices can be
    // compared byte for byte without a tolerance.
    const SpotShadowMatrices expected = ComputeSpotShadowMatrices(
        spot.light->GetWorldPosition(), header->lightRotation, spot.light->GetSpotAngle(), spot.light->GetRange());
    EXPECT_EQ(std::memcmp(header->worldToShadow[0].m_Data, expected.worldToShadow.m_Data, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(header->format, kShadowMapFormatShadowMap);
    EXPECT_FALSE(header->isCube);

    // The point light starts from an empty light list and released caster results. The spot
    // reference is not used past here.
    lights.lights.clear();
    for (ShadowCasterCullResult& result : results.shadowCasterResults)
        ReleaseShadowCasterCullResult(result);
    // Makes the point light's cube map use the ARGB32 format instead of the shadow map format that
    // the spot light got.
    settings.device.prefersPackedPointShadows = true;
    const CulledLight& point = Cull(kLightPoint, Vector3f(0, 3, 10), Quaternionf::identity());
    HeaderPtr cube(Begin(point));
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->isCube);
    EXPECT_EQ(cube->format, kShadowMapFormatARGB32);
    const CubeShadowMatrices faces = ComputeCubeShadowMatrices(point.light->GetWorldPosition(), point.light->GetRange());
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(std::memcmp(cube->cubeViews[f].m_Data, faces.views[f].m_Data, sizeof(Matrix4x4f)), 0) << f;
}

// The job reads the casters' bounds and renderers from its header: a node
// array grown or reordered after BeginShadowMap does not reach it.
TEST_F(ShadowMapJobTest, TheJobReadsBoundsCopiedOnTheMainThread)
{
    CreateJobScheduler(2);
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    // Called directly rather than through Begin, to get the header back with its fence not yet
    // waited for.
    ShadowMapJobHeader* header = BeginShadowMap(results, sun, MinMaxAABB(Vector3f(-30, -2, 0), Vector3f(30, 2, 40)),
                                                settings);
    ASSERT_NE(header, nullptr);
    // The job may run before or after these two writes. The result is the same either way only if
    // it works from the header's own copies.
    bounds[0] = AABB(Vector3f(500, 500, 500), Vector3f(1, 1, 1)); // a script moved the scene's arrays
    nodes[0].renderer = nullptr;
    // Nothing the job writes may be read before this wait.
    SyncJobFence(header->jobFence);
    ASSERT_EQ(header->casters.size(), 1u);
    EXPECT_EQ(header->casters[0].bounds.m_Center, Vector3f(0, 0, 10));
    EXPECT_EQ(header->casterSources[0].renderer, renderers[0].get());
    // No HeaderPtr owns this header, so it is released by hand, after the job has finished and
    // before the scheduler goes.
    header->Release();
    DestroyJobScheduler();
}
} // namespace
