/*
 * Checks the arithmetic that turns a light and a view into shadow maps: resolution, size and
 * format within a memory budget, cascade splits, and the matrices of spot, point and directional
 * lights. Matrices are judged by projecting known points through ProjectToShadowTexture instead of
 * comparing elements. For directional lights GroundCascadeInputs computes the splits,
 * ComputeDirectionalCascades fits the cascades from them, and ComputeCasterCascadeMasks takes
 * those cascades together with a GroundCullInfo made from the same inputs. That order matters,
 * since the masks depend on cascades that were already fitted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowCulling.h"
#include "Runtime/Lighting/ShadowMapSetup.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
TEST(ShadowMapResolution, StoredLevelsOutsideTheRangeAreClamped)
{
    // Just -1 defers to the quality level. Another negative value such as -5 is clamped to 0, and
    // the quality level's own value is clamped to 3 as well.
    EXPECT_EQ(GetLightShadowResolution(-1, 2), 2); // the quality level's
    EXPECT_EQ(GetLightShadowResolution(1, 3), 1);
    EXPECT_EQ(GetLightShadowResolution(7, 3), 3);
    EXPECT_EQ(GetLightShadowResolution(-5, 3), 0);
    EXPECT_EQ(GetLightShadowResolution(-1, 9), 3);
}

TEST(ShadowMapSize, SizeFormatAndBudgetAsATable)
{
    // Support flags indexed by render texture format. A null pointer in a row sets no restriction,
    // while the array with nothing set rules out all formats.
    bool onlyHalfFloat[32] = {};
    onlyHalfFloat[kShadowMapFormatRHalf] = true;
    bool noFormats[32] = {};
    struct Case
    {
        const char* name;
        int type;
        // Most rows vary one input against an earlier row, so the effect can be read from the
        // pair. A 400 x 300 view gives 2048 x 2048 for one cascade and 2048 x 1024 for two.
        float viewW, viewH, lightW, lightH;
        // Level 0 gives 512 where level 3 gives 4096, an eighth for three levels.
        int level, cascades;
        float videoMB;
        int64_t usedBytes;
        bool cube, native, packed;
        const bool* formats;
        bool valid;
        // Width 0 in a valid row means that the expected size is not listed but derived from the
        // memory budget. In an invalid row these three are not looked at.
        int width, height, format;
    };
    // The format column follows the inputs: directional and spot maps expect 3 with native shadow
    // maps and 1 without, point lights expect 14, 15 when just the half float format is available,
    // and 0 when packed.
    const Case cases[] = {
        {"directional", kLightDirectional, 800, 600, 0, 0, 3, 1, 512, 0, true, true, false, nullptr, true, 4096, 4096, 3},
        {"directional, small memory class", kLightDirectional, 800, 600, 0, 0, 3, 1, 256, 0, true, true, false, nullptr, true, 2048, 2048, 3},
        {"directional, level 0", kLightDirectional, 800, 600, 0, 0, 0, 1, 512, 0, true, true, false, nullptr, true, 512, 512, 3},
        {"directional below 32", kLightDirectional, 4, 4, 0, 0, 3, 1, 512, 0, true, true, false, nullptr, true, 32, 32, 3},
        {"directional, empty view", kLightDirectional, 0, 0, 0, 0, 3, 1, 512, 0, true, true, false, nullptr, true, 32, 32, 3},
        {"two cascades", kLightDirectional, 400, 300, 0, 0, 3, 2, 512, 0, true, true, false, nullptr, true, 2048, 1024, 3},
        {"no native sampling", kLightDirectional, 400, 300, 0, 0, 3, 1, 512, 0, true, false, false, nullptr, true, 2048, 2048, 1},
        {"spot", kLightSpot, 800, 600, 0.25f, 0.25f, 3, 1, 512, 0, true, true, false, nullptr, true, 512, 512, 3},
        {"spot below 16", kLightSpot, 800, 600, 0.001f, 0.001f, 3, 1, 512, 0, true, true, false, nullptr, true, 16, 16, 3},
        {"spot cap", kLightSpot, 1920, 1080, 1, 1, 3, 1, 512, 0, true, true, false, nullptr, true, 2048, 2048, 3},
        {"spot cap, small class", kLightSpot, 1920, 1080, 1, 1, 3, 1, 256, 0, true, true, false, nullptr, true, 1024, 1024, 3},
        {"point", kLightPoint, 800, 600, 0.5f, 0.5f, 3, 1, 512, 0, true, true, false, nullptr, true, 512, 512, 14},
        {"point cap", kLightPoint, 1920, 1080, 1, 1, 3, 1, 512, 0, true, true, false, nullptr, true, 1024, 1024, 14},
        {"point cap, small class", kLightPoint, 1920, 1080, 1, 1, 3, 1, 256, 0, true, true, false, nullptr, true, 512, 512, 14},
        {"point, packed 8-bit", kLightPoint, 800, 600, 0.5f, 0.5f, 3, 1, 512, 0, true, true, true, nullptr, true, 512, 512, 0},
        {"point, half float only", kLightPoint, 800, 600, 0.5f, 0.5f, 3, 1, 512, 0, true, true, false, onlyHalfFloat, true, 512, 512, 15},
        {"point, no float format", kLightPoint, 800, 600, 0.5f, 0.5f, 3, 1, 512, 0, true, true, false, noFormats, false, 0, 0, 0},
        {"point, packed unsupported", kLightPoint, 800, 600, 0.5f, 0.5f, 3, 1, 512, 0, true, true, true, noFormats, false, 0, 0, 0},
        {"point without cube targets", kLightPoint, 800, 600, 0.5f, 0.5f, 3, 1, 512, 0, false, true, false, nullptr, false, 0, 0, 0},
        {"other light type", 3, 800, 600, 0, 0, 3, 1, 512, 0, true, true, false, nullptr, true, 128, 128, 3},
        // Halved from 2048 until it fits 30 % of the free memory (width 0: checked below).
        {"small video memory", kLightDirectional, 800, 600, 0, 0, 3, 1, 16, 0, true, true, false, nullptr, true, 0, 0, 3},
        {"memory in use", kLightDirectional, 800, 600, 0, 0, 3, 1, 64, int64_t(48) << 20, true, true, false, nullptr, true, 0, 0, 3},
        {"no video memory", kLightDirectional, 800, 600, 0, 0, 3, 1, 0, 0, true, true, false, nullptr, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        ShadowMapSizeInputs in;
        in.lightType = c.type;
        in.viewWidth = c.viewW, in.viewHeight = c.viewH;
        in.lightScreenWidth = c.lightW, in.lightScreenHeight = c.lightH;
        in.resolutionLevel = c.level;
        in.cascadeCount = c.cascades;
        in.videoMemoryMB = c.videoMB;
        in.usedTextureBytes = c.usedBytes;
        in.hasRenderToCubemap = c.cube;
        in.hasNativeShadowMap = c.native;
        in.prefersPackedPointShadows = c.packed;
        in.supportsRenderTextureFormat = c.formats;
        const ShadowMapSize size = ComputeShadowMapSize(in);
        EXPECT_EQ(size.valid, c.valid) << c.name;
        // A mismatch in validity was already reported above; the remaining checks need a size that
        // both sides call valid.
        if (!c.valid || !size.valid)
            continue;
        EXPECT_EQ(size.format, c.format) << c.name;
        EXPECT_EQ(size.isCube, c.type == kLightPoint) << c.name;
        // Whatever stays fits the budget.
        const int budgetKB = int(float(int(c.videoMB * 1024.0f) - int(c.usedBytes / 1024)) * 0.3f);
        // Estimates a square map in the chosen format. For two cascades this counts more than the
        // real map, which is half as high, so the check is on the strict side.
        auto kilobytes = [&](int side) {
            return int64_t(RenderTexture::EstimateMemorySize(side, side, 1, size.format, 1, size.isCube ? 4 : 2, false) /
                           1024);
        };
        EXPECT_LT(kilobytes(size.width), budgetKB) << c.name;
        if (c.width != 0)
        {
            EXPECT_EQ(size.width, c.width) << c.name;
            EXPECT_EQ(size.height, c.height) << c.name;
            continue;
        }
        // The largest halving of 2048 that fits.
        EXPECT_LT(size.width, 2048) << c.name;
        // Twice the side must miss the budget. Together with the check that the chosen side fits,
        // this pins the result to one power of two without writing it in the table.
        EXPECT_GE(kilobytes(size.width * 2), budgetKB) << c.name;
        EXPECT_EQ(size.height, size.width) << c.name;
    }
}

TEST(ShadowCascadeSplits, InnerSplitsAndTheContinuationBeyondTheCount)
{
    // The range is 100.5 - 0.5 = 100, so the fractions 0.1, 0.2 and 0.5 fall at 10.5, 20.5 and
    // 50.5. The 0.33 is used for two cascades and has no effect here.
    const ShadowCascadeSplits four = ComputeShadowCascadeSplits(4, 0.5f, 100.5f, 0.33f, Vector3f(0.1f, 0.2f, 0.5f));
    const float fourDistances[5] = {0.5f, 10.5f, 20.5f, 50.5f, 100.5f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(four.splitDistances[i], fourDistances[i]) << i;
    EXPECT_FLOAT_EQ(four.splitFractions[2], 0.2f);

    const ShadowCascadeSplits two = ComputeShadowCascadeSplits(2, 0.5f, 100.5f, 0.33f, Vector3f(0.1f, 0.2f, 0.5f));
    // 0.5 + 0.33 x 100 = 33.5. The second split is the shadow distance itself, and the entries
    // after it grow by 1 % a step, so the distances keep increasing past the last cascade in use.
    EXPECT_FLOAT_EQ(two.splitDistances[1], 33.5f);
    EXPECT_FLOAT_EQ(two.splitDistances[3], 100.5f * 1.01f);
    EXPECT_FLOAT_EQ(two.splitFractions[4], 1.01f * 1.01f);

    const ShadowCascadeSplits one = ComputeShadowCascadeSplits(1, 0.3f, 40.0f, 0.33f, Vector3f(0.1f, 0.2f, 0.5f));
    EXPECT_EQ(one.cascadeCount, 1);
    EXPECT_FLOAT_EQ(one.splitDistances[1], 40.0f);
    EXPECT_FLOAT_EQ(one.splitDistances[2], 40.4f);
    // Slot 1 is the full distance, so slot 4 lies three steps beyond it: about 41.21.
    EXPECT_FLOAT_EQ(one.splitDistances[4], 40.0f * 1.01f * 1.01f * 1.01f);
}

Vector3f ProjectToShadowTexture(const Matrix4x4f& m, const Vector3f& p)
{
    // The divisor is the matrix's bottom row applied to the point. For the perspective matrices
    // here it is zero at the light's own position, so callers pass points ahead of the light.
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3)) /
           w;
}

TEST(SpotShadowMatrices, TheConeFillsTheTextureFromNearToFar)
{
    const Vector3f position(1, 2, 3);
    // The angle is the full cone, 45 degrees to either side of the axis. The identity rotation
    // looks along +z.
    const SpotShadowMatrices m = ComputeSpotShadowMatrices(position, Quaternionf::identity(), 90.0f, 10.0f);
    const Vector3f axis = ProjectToShadowTexture(m.worldToShadow, position + Vector3f(0, 0, 5));
    // The axis lands at the middle of the 0..1 texture range, not at 0 as it would in clip space.
    EXPECT_NEAR(axis.x, 0.5f, 1e-5f);
    EXPECT_NEAR(axis.y, 0.5f, 1e-5f);
    // 45 degrees off the axis: the cone's edge.
    const Vector3f edge = ProjectToShadowTexture(m.worldToShadow, position + Vector3f(5, 0, 5));
    EXPECT_NEAR(edge.x, 1.0f, 1e-5f);
    // For a range of 10 the near plane lies at 0.4, where depth is 0; depth reaches 1 at the range
    // itself.
    EXPECT_NEAR(ProjectToShadowTexture(m.worldToShadow, position + Vector3f(0, 0, 0.4f)).z, 0.0f, 1e-4f);
    EXPECT_NEAR(ProjectToShadowTexture(m.worldToShadow, position + Vector3f(0, 0, 10.0f)).z, 1.0f, 1e-4f);
}

TEST(CubeShadowMatrices, EachFaceLooksDownItsAxis)
{
    const Vector3f position(4, -2, 7);
    const CubeShadowMatrices m = ComputeCubeShadowMatrices(position, 20.0f);
    // The face order is part of the contract: +x, -x, +y, -y, +z, -z.
    const Vector3f directions[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                    Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ(m.faceDirections[face], directions[face]) << face;
        // The view is applied first, then the projection. The result is in clip space, so the
        // centre is 0 and depth runs from -1 to 1, unlike the 0..1 range of the spot light's
        // matrix.
        const Matrix4x4f clip = m.projections[face] * m.views[face];
        const Vector3f centre = ProjectToShadowTexture(clip, position + directions[face] * 5.0f);
        EXPECT_NEAR(centre.x, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(centre.y, 0.0f, 1e-5f) << face;
        EXPECT_GT(centre.z, -1.0f) << face;
        EXPECT_LT(centre.z, 1.0f) << face;
        // The far plane sits at 1.01 x range.
        EXPECT_NEAR(ProjectToShadowTexture(clip, position + directions[face] * 20.2f).z, 1.0f, 1e-4f) << face;
    }
    // The element is the cotangent of half the angle, and 1 means 45 degrees to each side. Six
    // such faces meet at their edges without a gap.
    EXPECT_FLOAT_EQ(m.projections[0].Get(0, 0), 1.0f); // 90 degrees, aspect 1
}
} // namespace

namespace
{
// A camera at the origin looking down -z (60 degrees, aspect 1.5, clip
// 0.3..100) under a light shining straight down, casters over the ground.
DirectionalCascadeInputs GroundCascadeInputs(int cascades, int width, int height)
{
    DirectionalCascadeInputs in;
    // A quarter turn about the x axis, which carries +z to -y.
    in.lightRotation = Quaternionf(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)); // forward (0, -1, 0)
    // The near and far values must agree with projNear and shadowDistance below. The splits are
    // not updated when a test changes those fields afterwards.
    in.splits = ComputeShadowCascadeSplits(cascades, 0.3f, 40.0f, 0.33f, Vector3f(0.067f, 0.2f, 0.467f));
    in.width = width;
    in.height = height;
    in.shadowDistance = 40.0f;
    in.projNear = 0.3f;
    in.projFar = 100.0f;
    // The stable fit's factor for 60 degrees, about 0.267.
    in.sphereFactor = 0.4f * (1.0f - 60.0f / 180.0f);
    in.implicitProjection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    // Casters reach up to y = 5 while the visible bounds end at 1, so there are casters above what
    // is seen.
    in.casterBounds = MinMaxAABB(Vector3f(-50, -1, -100), Vector3f(50, 5, 0));
    in.visibleBounds = MinMaxAABB(Vector3f(-60, -1, -100), Vector3f(60, 1, 0));
    return in;
}

bool AllFinite(const Matrix4x4f& m)
{
    // Rejects infinities and NaN, which a division by an empty extent would spread through a
    // matrix.
    for (float element : m.m_Data)
        if (!std::isfinite(element))
            return false;
    return true;
}

TEST(DirectionalCascades, CascadesTileTheMapRowByRow)
{
    struct Case
    {
        int cascades, width, height, columns, rows;
    };
    // With two or four cascades the tiles are 1024 x 1024; a single cascade takes the whole map.
    const Case cases[] = {{1, 2048, 2048, 1, 1}, {2, 2048, 1024, 2, 1}, {4, 2048, 2048, 2, 2}};
    for (const Case& c : cases)
    {
        // The arrays have four slots whatever the cascade count, because the unused matrices are
        // filled too and are compared at the end.
        ShadowCascadeData cascades[4];
        Matrix4x4f worldToShadow[4];
        Vector4f spheres[4];
        const DirectionalCascadeInputs in = GroundCascadeInputs(c.cascades, c.width, c.height);
        // Asserted, because the loop below reads as many cascades as the count promises.
        ASSERT_EQ(ComputeDirectionalCascades(in, cascades, worldToShadow, spheres), c.cascades);
        for (int i = 0; i < c.cascades; ++i)
        {
            ASSERT_TRUE(cascades[i].valid) << c.cascades << " " << i;
            EXPECT_TRUE(AllFinite(worldToShadow[i]));
            EXPECT_GT(spheres[i].w, 0.0f);
            // The cascade's own sphere centre lands in its tile.
            const Vector3f p = ProjectToShadowTexture(worldToShadow[i], cascades[i].sphereCentre);
            // Cascade 2 of four, for example, has row 1 and column 0, so its x must lie in 0..0.5
            // and its y in 0.5..1.
            const int row = i / c.columns, column = i % c.columns;
            EXPECT_GT(p.x, float(column) / c.columns) << c.cascades << " " << i;
            EXPECT_LT(p.x, float(column + 1) / c.columns) << c.cascades << " " << i;
            EXPECT_GT(p.y, float(row) / c.rows) << c.cascades << " " << i;
            EXPECT_LT(p.y, float(row + 1) / c.rows) << c.cascades << " " << i;
            EXPECT_GT(p.z, 0.0f);
            EXPECT_LT(p.z, 1.0f);
            if (i > 0)
            {
                // Later cascades cover deeper and wider slices of the view, so their spheres have
                // to grow.
                EXPECT_GT(cascades[i].sphereRadius, cascades[i - 1].sphereRadius);
            }
        }
        // Slots without a cascade repeat the lowest valid one's matrix.
        for (int i = c.cascades; i < 4; ++i)
            EXPECT_EQ(std::memcmp(worldToShadow[i].m_Data, worldToShadow[0].m_Data, sizeof(Matrix4x4f)), 0);
    }
}

// Close fit: each cascade covers its slice of the view where something is
// drawn, seen along the light; a slice with nothing drawn is invalid.
TEST(DirectionalCascades, CloseFitCoversTheDrawnPartOfEachSlice)
{
    for (int count : {1, 2, 4})
    {
        DirectionalCascadeInputs in = GroundCascadeInputs(count, 2048, count == 2 ? 1024 : 2048);
        in.stableFit = false;
        // The close fit works from the corners of the view's slices, so this test also supplies
        // the inverse of the camera's matrix. With the camera at the origin the projection alone
        // is the whole view-projection.
        Matrix4x4f::InvertFull(in.implicitProjection, in.shadowInvViewProj);
        ShadowCascadeData cascades[4];
        Matrix4x4f worldToShadow[4];
        Vector4f spheres[4];
        ASSERT_EQ(ComputeDirectionalCascades(in, cascades, worldToShadow, spheres), count);
        const int columns = count == 1 ? 1 : 2, rows = count == 4 ? 2 : 1;
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(cascades[i].valid) << count << " " << i;
            // For two cascades the first slice is 39.7 x 0.33 = 13.1 deep and the second 39.7 x
            // 0.67 = 26.6.
            EXPECT_NEAR(cascades[i].splitFar - cascades[i].splitNear,
                        (in.shadowDistance - 0.3f) * (in.splits.splitFractions[i + 1] - in.splits.splitFractions[i]),
                        1e-3f);
            // A ground point in the middle of the slice lands in the cascade's tile.
            const float depth = (cascades[i].splitNear + cascades[i].splitFar) * 0.5f;
            // The point lies on the view axis at y = 0, which is inside the visible bounds, so the
            // fit may not cut it away.
            const Vector3f p = ProjectToShadowTexture(worldToShadow[i], Vector3f(0.0f, 0.0f, -depth));
            const int row = i / columns, column = i % columns;
            EXPECT_GT(p.x, float(column) / columns) << count << " " << i;
            EXPECT_LT(p.x, float(column + 1) / columns) << count << " " << i;
            EXPECT_GT(p.y, float(row) / rows) << count << " " << i;
            EXPECT_LT(p.y, float(row + 1) / rows) << count << " " << i;
        }
    }
    DirectionalCascadeInputs in = GroundCascadeInputs(1, 2048, 2048);
    in.stableFit = false;
    Matrix4x4f::InvertFull(in.implicitProjection, in.shadowInvViewProj);
    // These bounds lie behind the camera, which looks down -z, so they share nothing with the view
    // and the slice is left empty.
    in.visibleBounds = MinMaxAABB(Vector3f(500, -1, 500), Vector3f(510, 1, 510)); // nothing drawn in view
    ShadowCascadeData cascades[4];
    Matrix4x4f worldToShadow[4];
    Vector4f spheres[4];
    ComputeDirectionalCascades(in, cascades, worldToShadow, spheres);
    EXPECT_FALSE(cascades[0].valid);
    // An invalid cascade still has to leave a finite matrix behind, since the array is filled
    // either way.
    EXPECT_TRUE(AllFinite(worldToShadow[0]));
}

TEST(DirectionalCascades, NothingToFitLeavesEveryCascadeInvalid)
{
    struct Case
    {
        const char* name;
        bool emptyCasters;
        float shadowDistance;
        int width;
    };
    const Case cases[] = {
        {"empty caster bounds", true, 40.0f, 2048},
        {"shadow distance inside the near plane", false, 0.2f, 2048},
        {"zero texel size", false, 40.0f, 0},
    };
    for (const Case& c : cases)
    {
        DirectionalCascadeInputs in = GroundCascadeInputs(4, c.width, 2048);
        // A default box holds no points, so there is no caster to fit.
        if (c.emptyCasters)
            in.casterBounds = MinMaxAABB();
        // Changes the distance alone: the splits still come from 40, so it is this field, 0.2
        // against a near plane of 0.3, that must rule the cascades out.
        in.shadowDistance = c.shadowDistance;
        ShadowCascadeData cascades[4];
        Matrix4x4f worldToShadow[4];
        Vector4f spheres[4];
        ComputeDirectionalCascades(in, cascades, worldToShadow, spheres);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FALSE(cascades[i].valid) << c.name << " " << i;
            EXPECT_TRUE(AllFinite(worldToShadow[i])) << c.name << " " << i;
            // With no valid cascade to copy from, all four slots fall back to the identity.
            EXPECT_TRUE(worldToShadow[i].IsIdentity()) << c.name << " " << i;
            EXPECT_TRUE(AllFinite(cascades[i].projection)) << c.name << " " << i;
        }
    }
}
} // namespace

namespace
{
// The ground scene's camera as the shadow code sees it.
CameraShadowCullInfo GroundCullInfo(const DirectionalCascadeInputs& in)
{
    CameraShadowCullInfo info;
    Matrix4x4f shadowClip;
    // The planes end at the shadow distance of 40, while the matrix below keeps the camera's full
    // range of 100. PrepareCameraShadowCulling splits the two in the same way.
    shadowClip.SetPerspective(60.0f, 1.5f, 0.3f, 40.0f);
    ExtractProjectionPlanes(shadowClip, info.shadowCullPlanes);
    info.shadowViewProj = in.implicitProjection;
    // Has to be the inverse of the matrix set just above, so the two are taken from the same
    // projection.
    Matrix4x4f::InvertFull(in.implicitProjection, info.shadowInvViewProj);
    info.projNear = in.projNear;
    info.projFar = in.projFar;
    info.shadowDistance = in.shadowDistance;
    return info;
}

TEST(CasterCascadeMasks, CastersKeepTheCascadesTheyCanReach)
{
    const DirectionalCascadeInputs in = GroundCascadeInputs(2, 2048, 1024);
    ShadowCascadeData cascades[4];
    Matrix4x4f worldToShadow[4];
    Vector4f spheres[4];
    ComputeDirectionalCascades(in, cascades, worldToShadow, spheres);
    // The light's direction of travel. It must match the forward axis of the light rotation in the
    // inputs, as both are passed.
    const Vector3f down(0, -1, 0);
    struct Case
    {
        const char* name;
        AABB box;
        // Bit 0 stands for the first cascade and bit 1 for the second, so 3 means both and 0 means
        // that the caster is dropped.
        int32_t mask;
    };
    // The split lies at 0.3 + 0.33 x 39.7, about 13.4 units ahead: depth 3 falls in the first
    // cascade and depth 30 in the second. The box high above keeps its bit because the light
    // carries its shadow straight down into the first cascade.
    const Case cases[] = {
        {"near the camera", AABB(Vector3f(0, 0, -3), Vector3f(0.5f, 0.5f, 0.5f)), 1},
        {"near, high above", AABB(Vector3f(0, 20, -3), Vector3f(0.5f, 0.5f, 0.5f)), 1},
        {"far", AABB(Vector3f(0, 0, -30), Vector3f(0.5f, 0.5f, 0.5f)), 2},
        {"across both", AABB(Vector3f(0, 0, -18), Vector3f(1, 1, 17)), 3},
        {"far to the side", AABB(Vector3f(500, 0, -18), Vector3f(1, 1, 1)), 0},
    };
    for (const Case& c : cases)
    {
        // The incoming mask has bit 0 alone, yet some rows expect 2 or 3, so the call writes a new
        // mask and does more than clear bits.
        int32_t mask = 1;
        ComputeCasterCascadeMasks(&c.box, &mask, 1, cascades, 2, in.lightRotation, down, GroundCullInfo(in), false,
                                  0.3f, true);
        // Also catches bits kept too generously: a caster near the camera must not be drawn into
        // the second cascade as well.
        EXPECT_EQ(mask, c.mask) << c.name;
    }
}

TEST(CasterCascadeMasks, OneCascadeWithACloseFitKeepsEveryMask)
{
    const DirectionalCascadeInputs in = GroundCascadeInputs(1, 2048, 2048);
    ShadowCascadeData cascades[4];
    Matrix4x4f worldToShadow[4];
    Vector4f spheres[4];
    ComputeDirectionalCascades(in, cascades, worldToShadow, spheres);
    // The second box is 500 units to the side, far outside the view, so it tells a call that tests
    // the boxes from one that leaves the masks alone.
    const AABB boxes[2] = {AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)), AABB(Vector3f(500, 0, -3), Vector3f(1, 1, 1))};
    int32_t masks[2] = {1, 1};
    // The last argument selects the stable fit. With it off and a single cascade, even the distant
    // box keeps its mask.
    ComputeCasterCascadeMasks(boxes, masks, 2, cascades, 1, in.lightRotation, Vector3f(0, -1, 0), GroundCullInfo(in),
                              false, 0.3f, false);
    // Both masks are still 1 here, so the stable-fit call below starts from the same input and the
    // difference comes from its last argument alone.
    EXPECT_EQ(masks[0], 1);
    EXPECT_EQ(masks[1], 1);
    // The stable fit's sphere drops the far one.
    ComputeCasterCascadeMasks(boxes, masks, 2, cascades, 1, in.lightRotation, Vector3f(0, -1, 0), GroundCullInfo(in),
                              false, 0.3f, true);
    EXPECT_EQ(masks[0], 1);
    EXPECT_EQ(masks[1], 0);
}
} // namespace
