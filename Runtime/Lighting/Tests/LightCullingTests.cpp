/*
 * Runs lights through the steps a camera needs: CullLights turns the scene's lights into a
 * CulledLightSet, each renderer gets a ranked slice of LightPair entries, and SelectObjectLights
 * packs one object's choice into a buffer. The steps are joined by indices and offsets: a pair
 * names a record in set.lights, the offsets bound each renderer's slice of pairs, and a buffer
 * offset finds an object's set. Some fixtures place real lights in the scene and cull them, while
 * others write the records by hand to test ranking or selection alone. Further tests compare
 * scheduled work with serial results and add light probes, screen rectangles and occlusion by
 * rooms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Lighting/BaseRenderer.h"

namespace
{
// A view down -z bounded by |x|, |y| <= 10 and 0.3 <= -z <= 1000; the
// clip matrix keeps x and y (w = 1), so every rectangle is clamped to the view.
LightCullingCamera BoxCamera()
{
    LightCullingCamera camera;
    // The normals point into the view, and a point is inside a plane when dot(normal, point) +
    // distance is not negative. For x = -13 the left plane gives -13 + 10 = -3, three units
    // outside.
    camera.planes[0] = Plane(Vector3f(1, 0, 0), 10);
    camera.planes[1] = Plane(Vector3f(-1, 0, 0), 10);
    camera.planes[2] = Plane(Vector3f(0, 1, 0), 10);
    camera.planes[3] = Plane(Vector3f(0, -1, 0), 10);
    // For the near plane, -z - 0.3 must not be negative, which is why its distance is negative
    // while the other five are positive.
    camera.planes[4] = Plane(Vector3f(0, 0, -1), -0.3f);
    camera.planes[5] = Plane(Vector3f(0, 0, 1), 1000);
    camera.forward = Vector3f(0, 0, -1);
    return camera;
}

class LightCullingTest : public LightSceneTest
{
protected:
    // The new light joins the scene that CullLights searches, so creating it is enough to have it
    // considered. The reference lets a test adjust the light further and compare its address with
    // the culled records.
    Light& Point(const Vector3f& position, float range)
    {
        Light& light = NewLight(kLightPoint, position);
        light.SetRange(range);
        return light;
    }
};

TEST_F(LightCullingTest, LightsJustOutsideTheViewFadeAndFartherOnesAreDropped)
{
    Light& inside = Point(Vector3f(0, 0, -20), 2);
    // The centre is 3 units outside the plane and the radius is 2, so it lies 1.5 radii out and
    // the expected fade is 0.5. At x = -14 the distance is 4, two radii, where nothing is left of
    // the light.
    Light& halfOut = Point(Vector3f(-13, 0, -20), 2); // 1.5 radii outside the left plane
    Point(Vector3f(-14, 0, -20), 2);                  // 2 radii: dropped
    Light& dim = Point(Vector3f(0, 0, -20), 2);
    // Below the 0.001 that BakedLightsAreCulledUnlessMixed shows to be still enough, so this light
    // is dropped although it stands in the middle of the view.
    dim.SetIntensity(0.0005f);
    Light& otherLayer = Point(Vector3f(0, 0, -20), 2);
    otherLayer.SetCullingMask(1u << 3);
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));

    LightCullingCamera camera = BoxCamera();
    // The camera takes every layer but 3 and otherLayer lights layer 3 alone, so the two masks
    // share no bit and the light is dropped.
    camera.cullingMask = ~(1u << 3);
    CulledLightSet set;
    CullLights(camera, set);
    ASSERT_EQ(set.lights.size(), 3u);
    EXPECT_TRUE(set.hasMainLight);
    // The sun was created last but comes first: the main directional light leads the list, and the
    // local lights follow, on-screen before off-screen.
    EXPECT_EQ(set.lights[0].light, &sun);
    EXPECT_EQ(set.lights[1].light, &inside);
    EXPECT_TRUE(set.lights[1].onScreen);
    EXPECT_EQ(set.lights[2].light, &halfOut);
    EXPECT_TRUE(set.lights[2].offScreen);
    EXPECT_FLOAT_EQ(set.lights[2].fade, 0.5f);
    EXPECT_EQ(set.directionalCount, 1);
    EXPECT_EQ(set.onScreenPointCount, 1);
    EXPECT_EQ(set.offScreenPointCount, 1);
}

// A light already baked into the lightmaps lights nothing at run time,
// except a mixed one, which still lights what the bake left out.
TEST_F(LightCullingTest, BakedLightsAreCulledUnlessMixed)
{
    struct Case
    {
        bool actuallyLightmapped;
        int lightmapping;
        float intensity;
        bool kept;
    };
    // The last two rows bracket the intensity limit: 0.0005 is dropped and 0.001 is still kept.
    // They are not lightmapped, so the baked rule cannot be what decides them.
    const Case cases[] = {
        {true, 2, 1.0f, false},   // baked only
        {true, 1, 1.0f, true},    // mixed
        {true, 4, 1.0f, false},   // baked while marked realtime: not mixed
        {false, 2, 1.0f, true},   // not baked yet
        {false, 4, 0.0005f, false},
        {false, 4, 0.001f, true},
    };
    for (const Case& c : cases)
    {
        Light& light = Point(Vector3f(0, 0, -20), 2);
        light.SetActuallyLightmapped(c.actuallyLightmapped);
        light.SetLightmappingForTests(c.lightmapping);
        light.SetIntensity(c.intensity);
        CulledLightSet set;
        CullLights(BoxCamera(), set);
        EXPECT_EQ(set.lights.size(), c.kept ? 1u : 0u)
            << "baked " << c.actuallyLightmapped << ", mode " << c.lightmapping << ", intensity " << c.intensity;
        // Lights from earlier rows stay in the scene, so each is disabled once checked. Otherwise
        // a kept light would be counted again in the next row and the expected size of 0 or 1
        // would no longer hold.
        light.SetEnabled(false);
    }
}

TEST_F(LightCullingTest, RenderersGetTheLightsThatTouchThemMostImportantFirst)
{
    Point(Vector3f(0, 0, -20), 2);
    Point(Vector3f(5, 0, -20), 10);
    Light& excluded = Point(Vector3f(0, 0, -20), 5);
    // The camera accepts this light, so the set holds three, but the renderer is in layer 0 and
    // the light reaches only layer 4. It is left out when the renderer's list is built, not when
    // the camera culls.
    excluded.SetCullingMask(1u << 4);
    CulledLightSet set;
    CullLights(BoxCamera(), set);
    ASSERT_EQ(set.lights.size(), 3u);

    struct Node
    {
        BaseRenderer* renderer;
        TransformInfo transformInfo;
    };
    BoxRenderer renderer; // layer 0; its placement is the node's
    Node nodes[2] = {{&renderer, {}}, {&renderer, {}}};
    nodes[0].transformInfo = TranslatedBox(AABB(Vector3f(0, 0, -20), Vector3f(0.5f, 0.5f, 0.5f)));
    nodes[1].transformInfo = TranslatedBox(AABB(Vector3f(9, 0, -20), Vector3f(0.5f, 0.5f, 0.5f)));
    dynamic_array<uint32_t> offsets;
    dynamic_array<LightPair> pairs;
    ComputeRendererLightLists(nodes, 2, set, offsets, pairs);
    // There is one offset more than there are renderers. Renderer i owns the pairs from offsets[i]
    // up to but not including offsets[i + 1], so the last entry closes the last list.
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_EQ(offsets[1] - offsets[0], 2u); // both reachable lights, the nearer first
    EXPECT_EQ(pairs[0].lightIndex, 0u);
    EXPECT_FLOAT_EQ(pairs[0].importance, 1.0f);
    EXPECT_EQ(offsets[2] - offsets[1], 1u); // only the wide light reaches x = 9
    // Importance falls as 1 / (1 + 25 * d^2 / range^2). The wide light at x = 5 is 4 from the box
    // centre at x = 9, so 25 * 16 / 100 = 4 and the result is 0.2. Index 2 is the first pair of
    // the second renderer, after the two of the first.
    EXPECT_NEAR(pairs[2].importance, 1.0f / (1.0f + 25.0f * 16.0f / 100.0f), 1e-6f);
}

// One row of the selection table: importances in descending order, the order in which the ranking
// hands them over, the limit on per-pixel lights, and the expected split and fade.
struct SelectionCase
{
    std::vector<float> importances;
    int maxPixelLights;
    int expectedPixel, expectedVertex;
    float expectedPixelFade;
};

class ObjectLightSelectionTest : public LightSceneTest
{
protected:
    // Spot lights ranked by the given importances, all reaching the object.
    void MakeLights(const std::vector<float>& importances)
    {
        for (size_t i = 0; i < importances.size(); ++i)
        {
            Light& light = NewLight(kLightSpot, Vector3f(0, 0, -1));
            CulledLight record;
            record.light = &light;
            record.lightType = kLightSpot;
            record.position = light.GetWorldPosition();
            record.range = 10.0f;
            set.lights.push_back(record);
            // The pair's index is counted from 0 in this call, so it matches the record only if
            // the set was empty before. That is why the looping tests clear both set and pairs
            // before each call.
            pairs.push_back({static_cast<uint32_t>(i), importances[i]});
        }
    }
    // Appends one object's selection to the shared buffer and returns a reference into it. Read
    // the result before the next call, since another append can move the buffer's contents.
    const ObjectLightSet& Select(uint32_t flags, int maxPixelLights)
    {
        ObjectLightSelection selection;
        selection.flags = flags;
        selection.maxPixelLights = maxPixelLights;
        ObjectLightTarget target;
        target.worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        const uint32_t offset = SelectObjectLights(buffer, pairs.data(), static_cast<int>(pairs.size()), set,
                                                   target, selection);
        return GetObjectLightSet(buffer, offset);
    }
    CulledLightSet set;
    dynamic_array<LightPair> pairs;
    ObjectLightBuffer buffer;
};

TEST_F(ObjectLightSelectionTest, PixelVertexAndAmbientShares)
{
    // In the second row the last pixel light has importance 10, between 12 and the first light
    // cut, 8. Its fade is (10 - 8) / (12 - 8 + 0.001) = 0.499875. Because it is faded it also
    // takes a vertex slot, so the vertex lights are 10, 8 and 7.5, three in all.
    const SelectionCase cases[] = {
        {{10, 8, 7.5f}, 1, 1, 2, 1.0f},             // cut at the first light: no fade
        {{12, 10, 8, 7.5f}, 2, 2, 3, 0.4998750f},   // the cut light fades and comes back per vertex
        {{5, 4, 3, 2, 1}, 0, 0, 4, 1.0f},           // the fifth goes to the ambient share
    };
    for (const SelectionCase& c : cases)
    {
        set.Clear();
        pairs.clear();
        MakeLights(c.importances);
        const ObjectLightSet& lights = Select(0, c.maxPixelLights);
        EXPECT_EQ(lights.pixelLightCount, c.expectedPixel);
        EXPECT_EQ(lights.vertexLightCount, c.expectedVertex);
        EXPECT_NEAR(lights.lastPixelLightFade, c.expectedPixelFade, 1e-5f);
    }
    // Selections are appended one after another, so the last one ends where the buffer ends. It is
    // a header followed by one pointer per chosen light, and the last row chose no pixel lights
    // and four vertex lights. Changing that row's counts means changing the 4 here.
    const ObjectLightSet& last = GetObjectLightSet(buffer, static_cast<uint32_t>(buffer.size()) -
                                                               (sizeof(ObjectLightSet) + 4 * sizeof(void*)));
    EXPECT_GT(last.sh.sh[0], 0.0f); // the fifth light lit the object through its harmonics
}

// The last per-vertex light fades by its ranking between its neighbours;
// when the light fading in per vertex pushes a full list's last light out,
// the light before it is the last one.
TEST_F(ObjectLightSelectionTest, TheLastVertexLightFadesByItsOwnRanking)
{
    // The second row traced: 12 and 10 go to pixels, and 10 fades, so it returns per vertex ahead
    // of 8, 7 and 6. That fills the four slots and leaves 5 out. The last vertex light is then 6,
    // with fade (6 - 5) / (7 - 5 + 0.001) = 0.49975. The added 0.001 keeps the divisor above zero
    // when neighbours are equal.
    const struct
    {
        std::vector<float> importances;
        int maxPixelLights;
        float expectedVertexFade;
    } cases[] = {
        {{5, 4, 3, 2, 1}, 0, 0.4997501f},             // fourth of five: (2 - 1) / (3 - 1 + 0.001)
        {{12, 10, 8, 7, 6, 5}, 2, 0.4997501f},        // light 5 pushed out: light 4 is last
        {{12, 10, 8, 7, 6, 5.5f, 5}, 2, 0.3331113f},  // light 4 last: (6 - 5.5) / (7 - 5.5 + 0.001)
    };
    for (const auto& c : cases)
    {
        set.Clear();
        pairs.clear();
        MakeLights(c.importances);
        const ObjectLightSet& lights = Select(0, c.maxPixelLights);
        EXPECT_EQ(lights.vertexLightCount, 4);
        EXPECT_NEAR(lights.lastVertexLightFade, c.expectedVertexFade, 1e-5f);
    }
}

TEST_F(ObjectLightSelectionTest, LightmappedObjectsGetNoVertexOrAmbientLights)
{
    // Five lights against a limit of one leave four over. Without the lightmapped flag they would
    // fill the vertex slots, so the zero count shows that the flag discards them and does not pass
    // them on to the harmonics.
    MakeLights({5, 4, 3, 2, 1});
    const ObjectLightSet& lights = Select(kObjectLightLightmapped, 1);
    EXPECT_EQ(lights.pixelLightCount, 1);
    EXPECT_EQ(lights.vertexLightCount, 0);
    for (float coefficient : lights.sh.sh)
        EXPECT_EQ(coefficient, 0.0f);
}

TEST_F(ObjectLightSelectionTest, MainLightIsTheSetsWhenItReachesTheLayer)
{
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    CulledLight record;
    record.light = &sun;
    record.lightType = kLightDirectional;
    // The target leaves its layer at the default, and bit 0 is enough to reach it.
    record.cullingMask = 1u << 0;
    set.lights.push_back(record);
    set.hasMainLight = true;
    pairs.push_back({0, 1.0f});
    const ObjectLightSet& lights = Select(kObjectLightNoPixelLights, 4);
    // The main light is a pointer into the set's own array, not a copy. The set must outlive the
    // selection, and its lights must not be added to or cleared while the selection is in use. The
    // flag stops pixel lights but does not remove the main light.
    EXPECT_EQ(lights.mainLight, &set.lights[0]);
    EXPECT_EQ(lights.pixelLightCount + lights.vertexLightCount, 0);
}
} // namespace

namespace
{
// The path a forward render takes: cull the lights, rank each renderer's,
// select each object's set.
// A renderer's world box meeting a light's bounds is not enough: a spot
// light reaches only renderers its cone touches, a point light only those
// whose own box, as placed, meets its sphere.
TEST_F(LightCullingTest, SpotConesAndPointSpheresMeetTheRenderersOwnBox)
{
    // A 30-degree spot at (0, 0, -10) shining along -z, range 10; a point
    // light of range 2 at (0, 0, -40).
    Light& spot = NewLight(kLightSpot, Vector3f(0, 0, -10), Quaternionf(0, 1, 0, 0));
    // The quaternion (0, 1, 0, 0) is a half turn about y, which takes +z to -z. The cone opens 15
    // degrees to each side, so at its full range of 10 it is about 2.68 wide from the axis, while
    // near the apex it is far narrower than its bounding box.
    spot.SetRange(10);
    spot.SetSpotAngle(30);
    Point(Vector3f(0, 0, -40), 2);
    CulledLightSet set;
    CullLights(BoxCamera(), set);
    ASSERT_EQ(set.lights.size(), 2u);
    // The order of the two local lights is not what is tested here, so the index is looked up by
    // type. The size check just above makes 1 - spotIndex a valid index for the other light.
    const uint32_t spotIndex = set.lights[0].lightType == kLightSpot ? 0 : 1;

    BoxRenderer renderer; // layer 0; its placement is the node's
    // A thin bar (half sizes 3, 0.1, 0.1) turned 45 degrees about z: placed
    // across the diagonal, its world box reaches near the point light while
    // the bar itself stays 3.4 away; along it, it passes 0.5 from the light.
    auto bar = [](const Vector3f& center, float degrees) {
        // A quaternion holds the sine and cosine of half the turning angle, so 45 degrees becomes
        // 22.5 before the conversion to radians.
        const float half = degrees * 0.5f * 3.14159265f / 180.0f;
        TransformInfo info;
        info.worldMatrix.SetTRS(center, Quaternionf(0, 0, std::sin(half), std::cos(half)), Vector3f(1, 1, 1));
        info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(3, 0.1f, 0.1f));
        // The world box is derived from the same matrix and local box, so the placement agrees
        // with itself. For the turned bar it grows to about 2.19 from the centre in x and y, which
        // brings its corner to about 0.31 on both axes, well within the point light's range of 2.
        TransformAABBByMatrix(info.localAABB, info.worldMatrix, info.worldAABB);
        return info;
    };
    struct Case
    {
        const char* what;
        TransformInfo placement;
        std::vector<uint32_t> lights; // indices into the set
    };
    const uint32_t pointIndex = 1 - spotIndex;
    // The second box starts at x = 2.0 and lies at most 1.8 beyond the apex, where the cone
    // reaches only 1.8 * tan 15 degrees, about 0.48. The bars' centre is 3.54 from the point
    // light. Laid across, the bar comes no nearer than its half thickness allows, 3.44. Laid
    // along, its end reaches 3 units closer, to 0.54.
    const Case cases[] = {
        {"on the spot's axis", TranslatedBox(AABB(Vector3f(0, 0, -15), Vector3f(0.5f, 0.5f, 0.5f))), {spotIndex}},
        {"in the spot's box, beside its cone", TranslatedBox(AABB(Vector3f(2.3f, 2.3f, -11.5f), Vector3f(0.3f, 0.3f, 0.3f))), {}},
        {"a bar across the diagonal, off the point's sphere", bar(Vector3f(2.5f, 2.5f, -40), -45), {}},
        {"a bar along the diagonal, through the point's sphere", bar(Vector3f(2.5f, 2.5f, -40), 45), {pointIndex}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<LightPair> pairs;
        AppendRendererLights(renderer, c.placement, set, false, pairs);
        std::vector<uint32_t> lights;
        for (const LightPair& pair : pairs)
            lights.push_back(pair.lightIndex);
        EXPECT_EQ(lights, c.lights);
        // Each box test alone would have taken the light: the placement's world box meets its bounds.
        EXPECT_TRUE(IntersectAABBAABB(c.placement.worldAABB, set.lights[spotIndex].bounds) ||
                    IntersectAABBSphere(c.placement.worldAABB, Sphere(set.lights[pointIndex].position, 2)));
    }
}

TEST_F(LightCullingTest, ASunAndAPointLightGiveAMainAndOneAdditiveLight)
{
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    Light& point = Point(Vector3f(1, 0, -20), 5);
    CulledLightSet set;
    CullLights(BoxCamera(), set);

    struct Node
    {
        BaseRenderer* renderer;
        TransformInfo transformInfo;
    };
    BoxRenderer sphere; // layer 0; its placement is the node's
    Node nodes[2] = {{&sphere, {}}, {&sphere, {}}};
    nodes[0].transformInfo = TranslatedBox(AABB(Vector3f(0, 0, -20), Vector3f(1, 1, 1))); // in the point light's range
    // The lowest point of this box is at y = 7 and the light is at y = 0 with range 5, so two
    // units are missing. The sun reaches both boxes.
    nodes[1].transformInfo = TranslatedBox(AABB(Vector3f(0, 8, -20), Vector3f(1, 1, 1))); // out of it
    dynamic_array<uint32_t> offsets;
    dynamic_array<LightPair> pairs;
    ComputeRendererLightLists(nodes, 2, set, offsets, pairs);

    ObjectLightBuffer buffer;
    ObjectLightSelection selection;
    selection.maxPixelLights = 2;
    uint32_t setOffsets[2];
    for (int i = 0; i < 2; ++i)
    {
        ObjectLightTarget target;
        target.worldBounds = nodes[i].transformInfo.worldAABB;
        // Each object passes only its own slice of the shared pair array, starting at its offset
        // and as long as the gap to the next one. The returned value is kept as an offset because
        // the next selection appends to the same buffer.
        setOffsets[i] = SelectObjectLights(buffer, pairs.data() + offsets[i], int(offsets[i + 1] - offsets[i]), set,
                                           target, selection);
    }
    // References are taken only after both selections are done, when the buffer no longer grows.
    const ObjectLightSet& lit = GetObjectLightSet(buffer, setOffsets[0]);
    ASSERT_NE(lit.mainLight, nullptr);
    EXPECT_EQ(lit.mainLight->light, &sun);
    ASSERT_EQ(lit.pixelLightCount, 1);
    EXPECT_EQ(lit.GetPixelLights()[0]->light, &point);
    // One point light against a limit of two means nothing was cut, and without a cut the last
    // pixel light keeps its full strength.
    EXPECT_EQ(lit.lastPixelLightFade, 1.0f);
    const ObjectLightSet& outside = GetObjectLightSet(buffer, setOffsets[1]);
    EXPECT_EQ(outside.mainLight->light, &sun);
    EXPECT_EQ(outside.pixelLightCount, 0); // its FORWARDADD pass is not drawn
}
} // namespace

#include <random>

#include "Runtime/Foundation/Jobs/JobScheduler.h"

namespace
{
// Adds spot lights and a text form of a culled set, so that scheduled and serial culls can be
// compared as strings, order included.
class LightCullingJobsTest : public LightCullingTest
{
protected:
    Light& Spot(const Vector3f& position, float range, float angle)
    {
        Light& light = NewLight(kLightSpot, position);
        light.SetRange(range);
        light.SetSpotAngle(angle);
        return light;
    }
    // A record of everything the camera's set says, in order.
    static std::string Describe(const CulledLightSet& set)
    {
        // The numbers go through std::to_string, which prints floats with six decimals, so smaller
        // differences do not show. The instance ID identifies the light, and the line order makes
        // the order of the records part of the comparison.
        std::string text;
        for (const CulledLight& l : set.lights)
            text += std::to_string(l.light->GetInstanceID()) + (l.onScreen ? " on " : " off ") +
                    std::to_string(l.fade) + " " + std::to_string(l.screenRect.x) + "," +
                    std::to_string(l.screenRect.width) + " " + std::to_string(l.lightIndex) + "\n";
        text += std::to_string(set.onScreenSpotCount) + " " + std::to_string(set.onScreenPointCount) + " " +
                std::to_string(set.offScreenSpotCount) + " " + std::to_string(set.offScreenPointCount);
        return text;
    }
};

TEST_F(LightCullingJobsTest, JobCountFollowsWorkersAndLightCount)
{
    struct Case
    {
        int workers; // -1: no scheduler
        int lights;
        uint32_t jobs;
    };
    // min(2 x workers + 2, ceil(n / 16), 16), or 1 without workers.
    const Case cases[] = {{-1, 100, 1}, {0, 100, 1}, {2, 16, 1}, {2, 17, 2}, {2, 33, 3}, {2, 200, 6},
                          {4, 512, 10}, {7, 1000, 16}, {2, 0, 0}};
    // Traced rows: 33 lights need ceil(33 / 16) = 3 jobs, below the limit of 2 * 2 + 2 = 6. With
    // 200 lights 13 would be needed and 6 are used. With 7 workers and 1000 lights both 63 and the
    // limit 16 meet the fixed cap of 16. A scheduler with no workers still gives one job, and no
    // lights give none.
    for (const Case& c : cases)
    {
        if (c.workers >= 0)
            CreateJobScheduler(c.workers);
        CameraLightLists lists;
        for (int i = 0; i < c.lights; ++i)
        {
            // The three lists run in parallel, one entry per light at the same index, and must
            // grow together. A null light serves here because the spheres alone put each entry far
            // outside the near plane, and it is dropped before the light itself is needed.
            lists.local.push_back(nullptr);
            lists.spheres.push_back(Sphere(Vector3f(0, 0, 5000), 1.0f)); // far behind the view: no rectangle needed
            lists.castsShadows.push_back(0);
        }
        LocalLightCullingOutput out;
        JobFence fence;
        ScheduleLocalLightCulling(fence, JobFence(), BoxCamera(), lists, out);
        // When nothing was scheduled, the fence has no group and there is nothing to wait for. The
        // output may be read only after this point.
        if (fence.HasGroup())
            SyncJobFence(fence);
        EXPECT_EQ(out.jobCount, c.jobs) << c.workers << " workers, " << c.lights << " lights";
        EXPECT_TRUE(out.visible.empty());
        // There is one scheduler for the process, so each case removes its own before the next
        // creates another or runs without one.
        if (c.workers >= 0)
            DestroyJobScheduler();
    }
}

TEST_F(LightCullingJobsTest, JobsGiveTheSerialOrder)
{
    // Spot and point lights inside, around and beyond the view, more than
    // sixteen a job so that every schedule below splits them.
    std::mt19937 random(129);
    // The ranges go past the view on purpose: x and y reach 24 where the view ends at 10, and z
    // reaches 5 behind the camera. This yields lights that are kept, faded and dropped.
    std::uniform_real_distribution<float> across(-24.0f, 24.0f), depth(-60.0f, 5.0f), reach(0.5f, 6.0f);
    for (int i = 0; i < 300; ++i)
    {
        const Vector3f p(across(random), across(random), depth(random));
        if (i % 3 == 0)
            Spot(p, reach(random), 20.0f + float(i % 7) * 20.0f);
        else
            Point(p, reach(random));
    }
    // No scheduler exists yet, so this cull is the serial reference that the loop below must
    // match.
    CulledLightSet serial;
    CullLights(BoxCamera(), serial);
    // Guards against an empty comparison: if few lights survived, equal strings would prove little
    // about how the jobs' results are merged.
    ASSERT_GT(serial.onScreenSpotCount + serial.onScreenPointCount, 10);
    ASSERT_GT(serial.offScreenSpotCount + serial.offScreenPointCount, 10);
    const std::string expected = Describe(serial);
    // Zero workers takes the path with a scheduler but no threads of its own, and 2 and 5 split
    // the lights into different numbers of jobs. The order must not depend on the split.
    for (int workers : {0, 2, 5})
    {
        CreateJobScheduler(workers);
        CulledLightSet jobs;
        CullLights(BoxCamera(), jobs);
        EXPECT_EQ(Describe(jobs), expected) << workers << " workers";
        DestroyJobScheduler();
    }
}

TEST_F(LightCullingJobsTest, CollectKeepsSpheresAndShadowEntriesOfLocalLights)
{
    Light& spot = Spot(Vector3f(1, 2, -3), 10.0f, 60.0f);
    Light& point = Point(Vector3f(0, 0, -5), 4.0f);
    ShadowSettings shadows;
    shadows.type = 1;
    point.SetShadows(shadows);
    NewLight(kLightDirectional, Vector3f(0, 0, 0));
    CameraLightLists lists;
    CollectCameraLights(BoxCamera(), lists);
    ASSERT_EQ(lists.local.size(), 2u);
    EXPECT_EQ(lists.directional.size(), 1u);
    EXPECT_EQ(lists.local[0], &spot);
    // The sphere is centred on the light and must hold the whole cone. The rim of the far disc is
    // range / cos(half angle) away, and for a 60-degree spot that is 10 / 0.866 = 11.547, more
    // than the range. A point light needs only its range.
    EXPECT_NEAR(lists.spheres[0].radius, 11.547f, 1e-3f); // 10 / cos 30 degrees
    EXPECT_EQ(lists.spheres[0].center, Vector3f(1, 2, -3));
    EXPECT_EQ(lists.castsShadows[0], 0);
    EXPECT_FLOAT_EQ(lists.spheres[1].radius, 4.0f);
    // The shadow entry belongs to the same index as the sphere and the light. The directional
    // light has its own list and takes no place in these three.
    EXPECT_EQ(lists.castsShadows[1], 1);
}

TEST_F(LightCullingJobsTest, MainLightTies)
{
    struct Case
    {
        float firstIntensity, secondIntensity;
        int secondShadows;
        int expectedMain; // index in the manager
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0, 0},  // equal: the first enabled
        {1.5f, 0.1f, 1, 1},  // shadowed 0.1 (importance 1.6) beats unshadowed 1.5
        {1.0f, 1.01f, 0, 1}, // strictly brighter wins
    };
    for (const Case& c : cases)
    {
        // Called by hand to remove the lights of the previous row, so that the collected lists
        // hold just the two made below. The framework calls it once more after the test, so it has
        // to cope with running repeatedly.
        TearDown();
        Light& first = NewLight(kLightDirectional, Vector3f(0, 0, 0));
        Light& second = NewLight(kLightDirectional, Vector3f(0, 0, 0));
        first.SetIntensity(c.firstIntensity);
        second.SetIntensity(c.secondIntensity);
        ShadowSettings shadows;
        shadows.type = c.secondShadows;
        second.SetShadows(shadows);
        CameraLightLists lists;
        CollectCameraLights(BoxCamera(), lists);
        CulledLightSet set;
        // Works from the collected lists alone. The winner goes to the front and the other follows
        // it, so both positions are checked. In the second row the shadow factor of 16 turns 0.1
        // into 1.6, just above 1.5.
        AddDirectionalCulledLights(lists, set);
        ASSERT_EQ(set.lights.size(), 2u);
        EXPECT_TRUE(set.hasMainLight);
        EXPECT_EQ(set.lights[0].light, c.expectedMain == 0 ? &first : &second);
        EXPECT_EQ(set.lights[1].light, c.expectedMain == 0 ? &second : &first);
        EXPECT_EQ(set.anyDirectionalShadows, c.secondShadows != 0);
    }
}

TEST_F(LightCullingJobsTest, VertexLitListsHoldAtMostEight)
{
    CulledLightSet set;
    // The records' contents do not matter here; they exist so that the lists can point at them.
    set.lights.resize_initialized(12);
    dynamic_array<LightPair> pairs;
    // The indices run backwards while the importances fall, so entry j of a list must point at
    // record 11 - j. With equal directions, a list that ignored the pairs and copied the records
    // in order would pass too.
    for (uint32_t i = 0; i < 12; ++i)
        pairs.push_back({11 - i, float(12 - i)});
    ObjectLightBuffer buffer;
    // Covers an empty list, one below the limit, one exactly at it and one above it. With 12 pairs
    // the first eight are kept, which are the most important since the pairs are ranked.
    for (int count : {0, 3, 8, 12})
    {
        const uint32_t offset = AppendVertexLitLights(buffer, pairs.data(), count, set);
        const VertexLitLightList& list = GetVertexLitLights(buffer, offset);
        EXPECT_EQ(list.count, std::min(count, 8));
        for (int j = 0; j < list.count; ++j)
            EXPECT_EQ(list.GetLights()[j], &set.lights[11 - j]);
    }
}
} // namespace

#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/Tests/Support/ProbeGrid.h"

namespace
{
// Objects in probe mode 1 take the scene's probe lighting instead of the ambient probe.
class ProbeLitSelectionTest : public ObjectLightSelectionTest
{
protected:
    void SetUp() override
    {
        probes = static_cast<LightProbes*>(Object::CreateByClassID(LightProbes::kClassID, 0, kMemDefault));
        // The positions are read in the loop below to build one set of coefficients per probe, in
        // the same order. SetData then takes both by move, so neither may be used after it.
        LightProbeData data = MakeProbeGrid(2, 2, 2, 2.0f);
        dynamic_array<SphericalHarmonicsL2> baked;
        for (const Vector3f& p : data.positions)
        {
            SphericalHarmonicsL2 sh;
            // Red equals x at each probe, so linear blending within a cell gives back the object's
            // own x: an object at x = 1.5 must read 1.5 whichever probes are blended.
            sh.GetCoefficient(0, 0) = p.x; // red grows along x
            baked.push_back(sh);
        }
        probes->SetData(std::move(data), std::move(baked));
        // The settings are shared by the process and refer to the probes by instance ID, not by
        // pointer.
        GetLightmapSettings().lightProbes.SetInstanceID(probes->GetInstanceID());
        // Only blue is set here and only red in the probes, so one look at the two coefficients
        // tells which source lit the object.
        ambient.GetCoefficient(2, 0) = 0.5f; // blue ambient
    }
    void TearDown() override
    {
        // The reference is cleared before the probes are deleted, so the shared settings do not
        // keep the ID of a destroyed object for the next test.
        GetLightmapSettings().lightProbes.SetInstanceID(0);
        DeleteSingleObject(probes);
        ObjectLightSelectionTest::TearDown();
    }
    // Like Select, but it passes the renderer too, since probe use, lightmap index and the
    // remembered probe cell are read from it. The ambient pointer must stay valid during the call,
    // which the fixture's member ensures.
    const ObjectLightSet& SelectFor(BoxRenderer& renderer, uint32_t flags)
    {
        ObjectLightSelection selection;
        selection.flags = flags;
        selection.ambient = &ambient;
        ObjectLightTarget target;
        target.worldBounds = renderer.GetTransformInfo().worldAABB;
        target.renderer = &renderer;
        const uint32_t offset = SelectObjectLights(buffer, pairs.data(), int(pairs.size()), set, target, selection);
        return GetObjectLightSet(buffer, offset);
    }
    LightProbes* probes = nullptr;
    SphericalHarmonicsL2 ambient;
};

TEST_F(ProbeLitSelectionTest, ProbeModeOneInterpolatesAndSkipsTheAmbient)
{
    struct Case
    {
        int usage;
        uint32_t flags;
        bool lightmapped;
        bool sceneHasProbes;
        bool probeLit;
    };
    const Case cases[] = {
        {1, kObjectLightProbeBlending, false, true, true},
        {1, 0, false, true, false},                         // blending not allowed here
        {0, kObjectLightProbeBlending, false, true, false}, // no probes for this renderer
        {1, kObjectLightProbeBlending, true, true, false},  // a lightmap wins
        {1, kObjectLightProbeBlending, false, false, false}, // none placed: the ambient, not black
    };
    for (const Case& c : cases)
    {
        // An ID of 0 stands for a scene without probes. It is set again for each row, so the last
        // row does not depend on what an earlier one left behind.
        GetLightmapSettings().lightProbes.SetInstanceID(c.sceneHasProbes ? probes->GetInstanceID() : 0);
        // A fresh renderer for each row starts without a remembered cell, so the hint checked
        // below can only come from this row's selection.
        BoxRenderer renderer(AABB(Vector3f(1.5f, 1, 1), Vector3f(0.1f, 0.1f, 0.1f)));
        renderer.SetLightProbeUsage(c.usage);
        if (c.lightmapped)
            renderer.SetLightmapIndex(0, kStaticLightmap);
        const ObjectLightSet& lights = SelectFor(renderer, c.flags);
        if (c.probeLit)
        {
            EXPECT_NEAR(lights.sh.GetCoefficient(0, 0), 1.5f, 1e-4f); // red at x = 1.5
            EXPECT_EQ(lights.sh.GetCoefficient(2, 0), 0.0f);         // no ambient
            EXPECT_GE(renderer.ProbeCellHint(), 0);                  // the cell is kept for next time
        }
        else
        {
            EXPECT_EQ(lights.sh.GetCoefficient(0, 0), 0.0f);
            EXPECT_EQ(lights.sh.GetCoefficient(2, 0), 0.5f);
        }
    }
}

TEST_F(ProbeLitSelectionTest, AMixedMainLightIsNotTheMainLightOfAProbeLitObject)
{
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    CulledLight record;
    record.light = &sun;
    record.lightType = kLightDirectional;
    record.cullingMask = ~0u;
    // Mode 1 marks the light as mixed. For an object lit by probes its main light must be null,
    // while an ordinary object with the same flags and the same set still gets it.
    record.lightmapMode = 1;
    set.lights.push_back(record);
    set.hasMainLight = true;
    BoxRenderer probeLit(AABB(Vector3f(1, 1, 1), Vector3f(0.1f, 0.1f, 0.1f)));
    probeLit.SetLightProbeUsage(1);
    // No pairs are added in this test, so the main light is found through the set's hasMainLight
    // and its first record, not through the object's ranked list.
    EXPECT_EQ(SelectFor(probeLit, kObjectLightProbeBlending | kObjectLightNoPixelLights).mainLight, nullptr);
    BoxRenderer plain(AABB(Vector3f(1, 1, 1), Vector3f(0.1f, 0.1f, 0.1f)));
    EXPECT_EQ(SelectFor(plain, kObjectLightProbeBlending | kObjectLightNoPixelLights).mainLight, &set.lights[0]);
}
} // namespace

#include "Runtime/GfxDevice/CameraUtility.h"

namespace
{
// A perspective view from the origin down -z, 90 degrees wide.
LightCullingCamera PerspectiveCamera()
{
    LightCullingCamera camera;
    camera.worldToClip.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
    // The planes are extracted from the matrix set just above, so plane tests and projected
    // rectangles describe the same view. A change to the angle or clip distances there must be
    // repeated in nearClip and farClip below.
    ExtractProjectionPlanes(camera.worldToClip, camera.planes);
    camera.forward = Vector3f(0, 0, -1);
    camera.nearClip = 0.3f;
    camera.farClip = 100.0f;
    return camera;
}

TEST_F(LightCullingTest, ScreenRectanglesClipTheVolumeAtTheNearPlane)
{
    struct Case
    {
        Vector3f position;
        float range;
        bool expected;
        float x, width; // expected rectangle
    };
    // With a 90-degree view, half the width at a depth equals that depth. The first light's box
    // begins at depth 9 with half size 1, covering 1/9 of the view around the centre, so x is 0.5
    // - 0.5 / 9 = 0.444. The second box runs from z = 0.5 to z = -1.5, through the near plane,
    // where dividing by depth gives no usable edge.
    const Case cases[] = {
        {Vector3f(0, 0, -10), 1.0f, true, 0.5f - 0.5f / 9.0f, 1.0f / 9.0f}, // the near face, 9 away, spans +-1/9
        {Vector3f(0, 0, -0.5f), 1.0f, true, 0.0f, 1.0f},                   // crossing the near plane: the whole view
        {Vector3f(0, 0, 5), 1.0f, false, 0.0f, 0.0f},                      // behind the camera
    };
    for (const Case& c : cases)
    {
        Light& light = Point(c.position, c.range);
        Rectf rect;
        EXPECT_EQ(ComputeLightScreenRect(PerspectiveCamera(), light, rect), c.expected) << c.position.z;
        EXPECT_NEAR(rect.x, c.x, 1e-4f) << c.position.z;
        EXPECT_NEAR(rect.width, c.width, 1e-4f) << c.position.z;
        // Height is compared with the expected width because the view is square and the lights lie
        // on its axis.
        EXPECT_NEAR(rect.height, c.width, 1e-4f) << c.position.z;
    }
    // A spot light's pyramid: apex at the origin side, square at its range.
    Light& spot = NewLight(kLightSpot, Vector3f(0, 0, -5), Quaternionf(0, 1, 0, 0)); // +z turned to -z
    spot.SetRange(5.0f);
    spot.SetSpotAngle(90.0f);
    Rectf rect;
    ASSERT_TRUE(ComputeLightScreenRect(PerspectiveCamera(), spot, rect));
    // At 90 degrees the half side equals the range, 5. The far square lies at depth 5 + 5 = 10,
    // where the view reaches 10 to each side, so the square covers half of it.
    EXPECT_NEAR(rect.width, 0.5f, 1e-4f); // the far square, half side 5 at depth 10
}
} // namespace

namespace
{
TEST_F(LightCullingTest, ALightOfRangeZeroRanksLastWithoutNaN)
{
    struct Node
    {
        BaseRenderer* renderer;
        TransformInfo transformInfo;
    };
    BoxRenderer renderer(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    Light& light = NewLight(kLightPoint, Vector3f(0, 0, 0));
    CulledLightSet set;
    // Records by hand, all at the renderer's centre: spots of range 0 (a
    // point-sized box, which still meets the renderer's), points of range 4
    // and 2, an important one and a not-important one.
    const struct
    {
        float range;
        int renderMode;
    } records[] = {{0.0f, 0}, {4.0f, 0}, {0.0f, 0}, {2.0f, 0}, {2.0f, 1}, {4.0f, 2}};
    for (const auto& r : records)
    {
        CulledLight record;
        record.light = &light;
        // A range of 0 makes d^2 / range^2 a division of zero by zero for a light at the
        // renderer's centre. The result would be NaN, which compares false with everything and
        // would spoil the sort by importance.
        record.lightType = r.range == 0.0f ? kLightSpot : kLightPoint;
        record.bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        record.range = r.range;
        record.renderMode = r.renderMode;
        record.brightness = 1.0f;
        record.cullingMask = ~0u;
        record.position = Vector3f(0, 0, 0);
        set.lights.push_back(record);
    }
    Node nodes[1] = {{&renderer, {}}};
    nodes[0].transformInfo = TranslatedBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    dynamic_array<uint32_t> offsets;
    dynamic_array<LightPair> pairs;
    ComputeRendererLightLists(nodes, 1, set, offsets, pairs);
    ASSERT_EQ(pairs.size(), 6u);
    std::vector<uint32_t> order;
    for (const LightPair& pair : pairs)
    {
        EXPECT_FALSE(std::isnan(pair.importance));
        order.push_back(pair.lightIndex);
    }
    // The two plain points of range 4 and 2 both score 1, so their order between places 1 and 2 is
    // left unchecked. The not-important light follows with 1 - 1000 = -999. The two spots of range
    // 0 come last at minus infinity but remain in the list, giving six pairs.
    EXPECT_EQ(order[0], 4u); // important: +1000
    EXPECT_EQ(order[3], 5u); // not important: -1000, still above no light at all
    EXPECT_EQ(pairs[4].importance, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(pairs[5].importance, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(offsets[1], 6u);
}
} // namespace

namespace
{
// Hand-made culled lights over a row of renderers, for the light lists.
class PerRendererLightListsTest : public LightCullingTest
{
protected:
    // Returns a reference to the record just added so that a caller can set further fields in the
    // same statement. Do not keep it: the next Add can move the array.
    CulledLight& Add(int type, const Vector3f& position, float range, int renderMode = 0, int lightmapMode = 0)
    {
        CulledLight record;
        record.light = &NewLight(type, position);
        record.lightType = type;
        record.position = position;
        record.range = range;
        // A directional light reaches everything, so its box is made huge but still finite. A
        // local light's box is a cube of half size range around its position.
        record.bounds = type == kLightDirectional ? AABB(Vector3f(0, 0, 0), Vector3f(1e30f, 1e30f, 1e30f))
                                                   : AABB(position, Vector3f(range, range, range));
        record.brightness = 1.0f;
        record.cullingMask = ~0u;
        record.renderMode = renderMode;
        record.lightmapMode = lightmapMode;
        set.lights.push_back(record);
        return set.lights.back();
    }
    void MakeRenderers(size_t count)
    {
        boxes.clear();
        transforms.clear();
        for (size_t i = 0; i < count; ++i)
        {
            // Forty boxes to a row, 2 apart, with half size 0.5, so neighbours leave a gap of 1.
            // Index 40 starts the second row at x = 0, z = 2.
            const AABB box(Vector3f(float(i % 40) * 2.0f, 0, float(i / 40) * 2.0f), Vector3f(0.5f, 0.5f, 0.5f));
            boxes.push_back(std::make_unique<BoxRenderer>(box));
            transforms.push_back(TranslatedBox(box));
        }
    }
    // Runs the scheduling for the current boxes and waits for it. The renderers array is local and
    // holds pointers into boxes and transforms, so the wait must happen before this method
    // returns.
    void Schedule(const PerRendererLightListInputs& inputs)
    {
        std::vector<LightListRenderer> renderers;
        for (size_t i = 0; i < boxes.size(); ++i)
            renderers.push_back({boxes[i].get(), &transforms[i]});
        // Filled with 7, a value that is neither 0 nor 1, so an entry the jobs failed to write
        // would stand out in the comparisons.
        touched.assign(boxes.size(), 7);
        JobFence fence;
        SchedulePerRendererLightLists(fence, inputs, renderers.data(), renderers.size(), set, offsets, pairs,
                                      touched.data());
        if (fence.HasGroup())
            SyncJobFence(fence);
    }
    std::vector<uint32_t> LightsOf(size_t renderer) const
    {
        std::vector<uint32_t> lights;
        for (uint32_t p = offsets[renderer]; p < offsets[renderer + 1]; ++p)
            lights.push_back(pairs[p].lightIndex);
        return lights;
    }

    CulledLightSet set;
    std::vector<std::unique_ptr<BoxRenderer>> boxes;
    std::vector<TransformInfo> transforms;
    dynamic_array<uint32_t> offsets;
    dynamic_array<LightPair> pairs;
    std::vector<uint8_t> touched;
};

TEST_F(PerRendererLightListsTest, NoRenderersOrNoLightsWriteNothing)
{
    // A marker value: with no lights, and later with no renderers, the call must leave the output
    // arrays as they were and not clear them or write a closing offset.
    offsets.push_back(42);
    MakeRenderers(3);
    Schedule(PerRendererLightListInputs());
    EXPECT_EQ(offsets.size(), 1u); // no lights
    EXPECT_EQ(offsets[0], 42u);
    Add(kLightDirectional, Vector3f(0, 0, 0), 0.0f);
    MakeRenderers(0);
    Schedule(PerRendererLightListInputs());
    EXPECT_EQ(offsets.size(), 1u);
}

TEST_F(PerRendererLightListsTest, RankingTable)
{
    MakeRenderers(2);
    ShadowSettings shadows;
    shadows.type = 1;
    Add(kLightDirectional, Vector3f(0, 0, 0), 0.0f).light->SetShadows(shadows); // 0: x16
    Add(kLightPoint, Vector3f(0, 0, 0), 4.0f, 1);                                     // 1: +1000
    Add(kLightPoint, Vector3f(0, 0, 0), 4.0f, 2);                                     // 2: -1000
    Add(kLightPoint, Vector3f(0, 0, 0), 4.0f, 0, 1);                                  // 3: mixed
    // The light covers x from 1 to 3. The first box ends at 0.5 and the second spans 1.5 to 2.5,
    // so only the second is reached. As the light is marked off-screen, it is also what sets
    // touched[1] to 1 and leaves touched[0] at 0.
    Add(kLightPoint, Vector3f(2, 0, 0), 1.0f).offScreen = true;                       // 4: only renderer 1
    boxes[1]->SetLightmapIndex(0, kStaticLightmap);
    Schedule(PerRendererLightListInputs());
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_EQ(offsets[2], pairs.size());
    // Scores for the first renderer: 1 + 1000 = 1001 for light 1, 1 * 16 for the shadowed sun, 1
    // for the mixed light and 1 - 1000 = -999 for light 2.
    EXPECT_EQ(LightsOf(0), (std::vector<uint32_t>{1, 0, 3, 2}));
    EXPECT_FLOAT_EQ(pairs[offsets[0] + 1].importance, 16.0f);
    EXPECT_FLOAT_EQ(pairs[offsets[0]].importance, 1001.0f);
    // Lightmapped: the mixed light is baked in already.
    const std::vector<uint32_t> lightmapped = LightsOf(1);
    EXPECT_EQ(std::count(lightmapped.begin(), lightmapped.end(), 3u), 0);
    EXPECT_EQ(std::count(lightmapped.begin(), lightmapped.end(), 4u), 1);
    EXPECT_EQ(touched[0], 0);
    EXPECT_EQ(touched[1], 1);

    // Probe-lit renderers skip mixed lights too, except in the vertex-lit path.
    boxes[1]->SetLightmapIndex(-1, kStaticLightmap);
    boxes[1]->SetLightProbeUsage(1);
    PerRendererLightListInputs inputs;
    inputs.hasProbeTetrahedra = true;
    for (const auto& [path, mixedKept] : {std::pair{1, false}, {0, true}})
    {
        // Path 0 is the vertex-lit one and keeps light 3; path 1 drops it. The renderer and its
        // probe mode are the same in both rounds.
        inputs.renderingPath = path;
        Schedule(inputs);
        const std::vector<uint32_t> probeLit = LightsOf(1);
        EXPECT_EQ(std::count(probeLit.begin(), probeLit.end(), 3u), mixedKept ? 1 : 0) << path;
    }
}

TEST_F(PerRendererLightListsTest, WorkersGiveTheSameLists)
{
    MakeRenderers(1200);
    std::mt19937 random(132);
    std::uniform_real_distribution<float> x(0.0f, 80.0f), z(0.0f, 60.0f), reach(1.0f, 8.0f);
    Add(kLightDirectional, Vector3f(0, 0, 0), 0.0f);
    // Every fifth light is off-screen, so the touched flags are exercised too, and the three
    // render modes spread the importances widely.
    for (int i = 0; i < 40; ++i)
        Add(i % 2 ? kLightPoint : kLightSpot, Vector3f(x(random), 0, z(random)), reach(random), i % 3).offScreen =
            i % 5 == 0;
    Schedule(PerRendererLightListInputs());
    // Copies are needed because each Schedule call below writes to the same members. They are made
    // while no scheduler exists, so they hold the serial result.
    const dynamic_array<uint32_t> serialOffsets = offsets;
    const dynamic_array<LightPair> serialPairs = pairs;
    const std::vector<uint8_t> serialTouched = touched;
    for (int workers : {0, 7})
    {
        CreateJobScheduler(workers);
        Schedule(PerRendererLightListInputs());
        DestroyJobScheduler();
        // 1200 renderers and the closing offset. The sizes are asserted before the element loops
        // because std::equal and the index loop read the serial arrays to the same length.
        ASSERT_EQ(offsets.size(), 1201u);
        EXPECT_TRUE(std::equal(offsets.begin(), offsets.end(), serialOffsets.begin())) << workers;
        ASSERT_EQ(pairs.size(), serialPairs.size());
        for (size_t p = 0; p < pairs.size(); ++p)
            ASSERT_EQ(pairs[p].lightIndex, serialPairs[p].lightIndex) << workers << " " << p;
        EXPECT_EQ(touched, serialTouched);
    }
}

TEST(PerRendererLightListJobs, AboutFiveHundredPairsAJobInSixtyFourBits)
{
    // The result is about 500 divided by the number of lights. One light gives 500 and 100 lights
    // give 5. Ten renderers with three lights make only 30 pairs, so a single job takes all 10.
    EXPECT_EQ(MinRenderersPerLightListJob(1000, 1), 500u);
    EXPECT_EQ(MinRenderersPerLightListJob(10, 3), 10u);
    EXPECT_EQ(MinRenderersPerLightListJob(100, 100), 5u);
    // 70,000 x 70,000 pairs pass 2^32: still at least one renderer a job.
    EXPECT_EQ(MinRenderersPerLightListJob(70000, 70000), 1u);
    EXPECT_EQ(MinRenderersPerLightListJob(3000000, 2), 250u);
}
} // namespace

#include "Kits/Occlusion/Tome.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/UmbraModule.h"

namespace
{
// Copies axis by axis because the occlusion kit has its own box type. The second argument is the
// half size, as in AABB.
kocc::Box KitBox(const Vector3f& center, const Vector3f& extent)
{
    kocc::Box box;
    for (int a = 0; a < 3; ++a)
    {
        box.center[a] = center[a];
        box.extent[a] = extent[a];
    }
    return box;
}

// The perspective view from room A (z in [-20, 2]) towards room B behind a
// door (z in [-60, -20]); the door's gate is open or shut.
class OccludedLightsTest : public LightCullingTest
{
protected:
    void SetUp() override
    {
        LightCullingTest::SetUp();
        // The module in use is a process-wide pointer. The old one is kept so that TearDown can
        // put it back.
        m_Saved = GetIUmbra();
        SetIUmbra(&m_Module);
        kocc::TomeDescription rooms;
        // The rooms meet at z = -20: the first covers -9 plus or minus 11 and the second -40 plus
        // or minus 20. The gate box straddles that plane and joins cells 0 and 1, and its index 0
        // is the bit used for the door's state.
        rooms.cells = {KitBox(Vector3f(0, 0, -9), Vector3f(20, 20, 11)), KitBox(Vector3f(0, 0, -40), Vector3f(20, 20, 20))};
        rooms.gates = {{0, KitBox(Vector3f(0, 0, -20), Vector3f(2, 2, 0.5f)), {0, 1}}};
        const std::vector<uint8_t> bytes = kocc::BuildTome(rooms);
        m_Tome = m_Module.LoadTome(bytes.data(), bytes.size());
        ASSERT_NE(m_Tome, nullptr);
    }
    void TearDown() override
    {
        // The tome is unloaded by the module that loaded it, before the old module is restored and
        // the base fixture removes the lights.
        m_Module.UnloadTome(m_Tome);
        SetIUmbra(m_Saved);
        LightCullingTest::TearDown();
    }
    // The lights the camera keeps with the door in the given state.
    std::vector<const Light*> Culled(bool doorOpen, bool occlusion)
    {
        LightCullingCamera camera = PerspectiveCamera();
        SceneCullingParameters parameters;
        SetCullingPlanes(parameters, camera.planes, 6);
        parameters.occlusionData = m_Tome;
        // One word of gate states, with bit 0 for the only door. The parameters hold its address,
        // so it has to stay in scope until the query has run.
        const uint32_t gates = doorOpen ? 1u : 0u;
        parameters.occlusionGateStates = &gates;
        SceneCullingOutput output;
        output.visibility = m_Module.CreateVisibility(m_Tome, nullptr, kMemTempAlloc);
        output.occlusionEnabled = occlusion ? 1 : 0;
        // The query fills the visibility that CullLights reads through camera.sceneCulling, so it
        // must come first. The visibility may be destroyed only after the lights are culled.
        EXPECT_FALSE(m_Module.QueryVisibility(output.visibility, parameters, 0, 0, 1));
        camera.sceneCulling = &output;
        CulledLightSet set;
        CullLights(camera, set);
        m_Module.DestroyVisibility(output.visibility, 1, kMemTempAlloc);
        // The list holds pointers to the scene's lights, not to the records, so it stays valid
        // when the local set goes out of scope.
        std::vector<const Light*> lights;
        for (const CulledLight& light : set.lights)
            lights.push_back(light.light);
        return lights;
    }
    UmbraModule m_Module;
    IUmbra* m_Saved = nullptr;
    const Umbra::Tome* m_Tome = nullptr;
};

// A light whose reach lies only in a room the view cannot reach lights
// nothing the camera sees; one reaching through the door or lying outside
// every room stays.
TEST_F(OccludedLightsTest, ALightOnlyInAnUnreachedRoomIsDropped)
{
    const Light& near = Point(Vector3f(0, 0, -10), 2);
    const Light& behindDoor = Point(Vector3f(0, 0, -40), 2);
    // Reaches from z = -23 to z = -19, so part of it lies in the near room and it stays even with
    // the door shut.
    const Light& atDoor = Point(Vector3f(0, 0, -21), 2);
    // Spans x from 24 to 28, past the rooms' limit of 20, but inside the view, which is 30 wide to
    // each side at depth 30. No room can tell whether it is visible, so it is kept.
    const Light& outside = Point(Vector3f(26, 0, -30), 2);
    using Lights = std::vector<const Light*>;
    // Only behindDoor, which reaches from z = -42 to -38, lies wholly in the far room. The
    // expected lists also fix the order, which is that of creation.
    EXPECT_EQ(Culled(false, true), (Lights{&near, &atDoor, &outside}));
    EXPECT_EQ(Culled(true, true), (Lights{&near, &behindDoor, &atDoor, &outside}));
    // Occlusion off for this cull (a failed query): the frustum alone.
    EXPECT_EQ(Culled(false, false), (Lights{&near, &behindDoor, &atDoor, &outside}));
}
} // namespace
