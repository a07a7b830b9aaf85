/*
 * Checks which shadow casters are kept for each light, by comparing the job-based culling with a
 * plain loop, with hand-placed cases and with an occlusion module plugged in. A test builds node
 * lists and a camera, wraps its lights in a culled light set, and lets the fixture tie these to
 * one result record per light. Scheduling starts the work, finishing a record makes its index
 * lists readable, and releasing gives the memory back. The camera, the lights and the node lists
 * are referred to by pointer, so they must stay alive and unmoved from scheduling until the
 * results are finished.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCulling.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
constexpr float kShadowDistance = 40.0f;

// A camera at the origin looking down -z (60 degrees, aspect 1.5, clip
// 0.3..100, shadow distance 40, close fit), its culling parameters over the
// caller's node lists, and its shadow record.
struct CasterCullCamera
{
    SceneCullingParameters parameters;
    CameraShadowCullInfo info;
    float layerDistances[32] = {};

    // The distances and parameters are handed over as pointers to members, not locals, so they
    // stay valid for as long as the camera object does.
    CasterCullCamera()
    {
        CameraShadowCullSource source;
        source.projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
        source.fieldOfView = 60.0f;
        source.aspect = 1.5f;
        source.nearClip = 0.3f;
        source.farClip = 100.0f;
        source.viewWidth = 600.0f;
        source.viewHeight = 400.0f;
        source.qualityShadowDistance = kShadowDistance;
        source.stableFit = false;
        layerDistances[5] = 10.0f; // layer 5 casts only within 10 of the far plane's base
        source.layerCullDistances = layerDistances;
        source.sceneCullParams = &parameters;
        PrepareCameraShadowCulling(source, info);
        parameters.cullingMask = ~(1u << 7); // layer 7 is not seen
        // With this at 0, scheduling leaves the result lists null, as
        // NothingIsCulledWithoutShadowsOrLights shows.
        parameters.cullShadowCasters = 1;
    }
};

// Node lists of boxes, each node with a renderer of its own box (some not
// casting shadows), on random layers, some disabled.
struct CasterNodes
{
    // Nodes keep raw pointers to their renderers. Holding the renderers by unique_ptr keeps those
    // addresses fixed while the vector grows.
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    std::vector<SceneNode> nodes;
    // Runs parallel to `nodes`: entry i is the box of node i, and i is also the index that culling
    // reports.
    std::vector<AABB> bounds;

    void Add(const AABB& box, uint32_t layer, bool casts, bool disabled = false)
    {
        renderers.push_back(std::make_unique<BoxRenderer>(box, int(layer)));
        renderers.back()->SetCastShadows(casts ? 1 : 0);
        SceneNode node;
        node.renderer = renderers.back().get();
        node.layer = layer;
        node.disabled = disabled ? 1 : 0;
        nodes.push_back(node);
        bounds.push_back(box);
    }
    // A view into the vectors, not a copy. Take it after the last Add, because a growing vector
    // may move its storage and leave the view dangling.
    SceneNodeList List() const { return SceneNodeList{bounds.data(), nodes.data(), nodes.size()}; }
};

CasterNodes RandomCasterNodes(std::mt19937& random, int count)
{
    // The ranges reach well past the view: depth runs from behind the camera (up to 30) to beyond
    // the 40 shadow distance (down to -90), so nodes fall on both sides of the limits.
    std::uniform_real_distribution<float> side(-60.0f, 60.0f), depth(-90.0f, 30.0f), size(0.1f, 3.0f), unit(0, 1);
    CasterNodes nodes;
    // Layers run from 0 to 9, which takes in layer 3 (left out by the point light), 5 (short layer
    // distance) and 7 (hidden from the camera). About 85% of nodes cast and about 5% are disabled.
    for (int i = 0; i < count; ++i)
        nodes.Add(AABB(Vector3f(side(random), side(random), depth(random)),
                       Vector3f(size(random), size(random), size(random))),
                  random() % 10, unit(random) < 0.85f, unit(random) < 0.05f);
    return nodes;
}

// Plane normals point inwards, and `reach` is how far the box extends along the normal, so the
// corner furthest inside decides. For normal (0, 0, 1) and distance 40, a box at z = -60 with
// extent 1 gives -60 + 40 + 1 = -19 and is outside; at z = -40.5 it gives 0.5 and is not. A box
// that merely touches a plane counts as inside, and with no planes nothing is outside.
bool OutsideAnyPlane(const ShadowCasterCullPlanes& planes, const AABB& box)
{
    for (int p = 0; p < planes.count; ++p)
    {
        const Plane& plane = planes.planes[p];
        const Vector3f& n = plane.normal;
        const float reach = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
                            std::fabs(n.z) * box.m_Extent.z;
        if (Dot(n, box.m_Center) + plane.distance + reach < 0.0f)
            return true;
    }
    return false;
}

// The same tests node by node, written out: seen by the camera, inside the
// light's caster planes, a caster on a layer of both masks, within its
// layer distance, and in the spot frustum or point range.
std::vector<int32_t> BruteForceCasters(const CasterCullCamera& camera, const Light& light, const CulledLight& culled,
                                       const CasterNodes& nodes)
{
    // Derived from the light's own world-to-local matrix, so the planes here and the spot frustum
    // below rest on the same transform.
    Matrix4x4f lightToWorld;
    Matrix4x4f::InvertFull(light.GetWorldToLocalMatrix(), lightToWorld);
    ShadowCasterCullPlanes planes;
    // The caster planes come from the engine's builder and are not worked out again here, so what
    // this loop checks independently is how nodes are tested against them.
    BuildLightShadowCasterCullPlanes(false, camera.info.shadowCullPlanes, camera.info.shadowInvViewProj,
                                     camera.info.eyePos, light.GetType(), lightToWorld, planes, 1.0f,
                                     camera.info.shadowDistanceRatio);
    Plane spotPlanes[6];
    if (light.GetType() == kLightSpot)
    {
        // The light looks along its local +z, while the projection expects the view along -z. The
        // flip turns a point 10 ahead of the light from z = 10 into z = -10, in front of the
        // projection.
        Matrix4x4f projection, flip;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        flip.SetScale(Vector3f(1, 1, -1));
        ExtractProjectionPlanes(projection * flip * light.GetWorldToLocalMatrix(), spotPlanes);
    }
    // A layer has to be in both masks: for the point light of the random test that rules out layer
    // 7 through the camera and layer 3 through the light.
    const uint32_t mask = camera.parameters.cullingMask & light.GetCullingMask();
    std::vector<int32_t> found;
    for (int32_t i = 0; i < int32_t(nodes.nodes.size()); ++i)
    {
        const SceneNode& node = nodes.nodes[i];
        const AABB& box = nodes.bounds[i];
        if (node.disabled || (mask & (1u << node.layer)) == 0 || nodes.renderers[i]->GetCastShadows() == 0)
            continue;
        if (OutsideAnyPlane(planes, box))
            continue;
        const float layerDistance = camera.layerDistances[node.layer];
        // A distance of 0 means the layer has no limit of its own, not that nothing on it is kept.
        if (layerDistance != 0.0f)
        {
            // Reuses the direction of the camera's far plane and moves it in to the layer's
            // distance, measured from the far plane's base. The limit is therefore a flat plane
            // across the view, not a sphere around the eye.
            const Plane far(camera.info.cullPlanes[5].normal, layerDistance + camera.info.farPlaneBase);
            ShadowCasterCullPlanes one;
            one.planes[0] = far;
            one.count = 1;
            if (OutsideAnyPlane(one, box))
                continue;
        }
        // The range test uses the position and range copied into the culled light, so these have
        // to match the light itself. Directional lights skip this test and the next.
        if (light.GetType() == kLightPoint && !IntersectAABBSphere(box, Sphere(culled.position, culled.range)))
            continue;
        if (light.GetType() == kLightSpot && !IntersectAABBFrustum(box, spotPlanes))
            continue;
        // Indices are added in ascending order, so comparing with this list also checks the order
        // of the job results.
        found.push_back(i);
    }
    return found;
}

// Copies the position and range at the time of the call, so set up the light and refresh its
// transform cache first. The light itself is kept by pointer and has to outlive the record.
CulledLight CulledFrom(Light& light)
{
    CulledLight culled;
    culled.light = &light;
    culled.lightType = light.GetType();
    culled.position = light.GetWorldPosition();
    culled.range = light.GetRange();
    return culled;
}

class ShadowCasterCullingTest : public LightSceneTest
{
protected:
    // The set over `lights` (all shadowed), one record each.
    void MakeSet(CasterCullCamera& camera, CulledLightSet& lights)
    {
        // The set points straight into `results`, so the array must not be resized while the set
        // is in use. Record i belongs to light i.
        results.resize_initialized(lights.lights.size());
        for (size_t i = 0; i < lights.lights.size(); ++i)
            results[i].lightIndex = int32_t(i);
        set.info = &camera.info;
        set.lights = &lights;
        set.results = results.data();
        set.count = int32_t(results.size());
    }
    void TearDown() override
    {
        // Some tests release their results or set themselves, so these calls can meet ones that
        // are already released and must cope with that. The base teardown follows once this memory
        // is given back.
        for (ShadowCasterCullResult& result : results)
            ReleaseShadowCasterCullResult(result);
        ReleaseShadowCasterCullingSet(set);
        LightSceneTest::TearDown();
    }

    dynamic_array<ShadowCasterCullResult> results;
    ShadowCasterCullingSet set;
};
} // namespace

// Five lists (20,000 nodes in the dynamic one: five blocks of at least
// 4096), a directional light from behind and above, a spot light and a
// point light, on no scheduler and on 0, 1, 3 and 7 workers: each light's
// five lists are what the plain loop finds, ascending.
TEST_F(ShadowCasterCullingTest, JobsFindWhatThePlainLoopFindsOnAnyNumberOfWorkers)
{
    std::mt19937 random(134);
    // The one-node list and the empty list are the smallest inputs, and they go through the same
    // comparison as the large ones.
    CasterNodes lists[kCullingNodeGroupCount] = {RandomCasterNodes(random, 900), RandomCasterNodes(random, 20000),
                                                 RandomCasterNodes(random, 1), CasterNodes(),
                                                 RandomCasterNodes(random, 5000)};
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(-0.6f, 0.3f, 0.0f)));
    Light& spot = NewLight(kLightSpot, Vector3f(5, 10, -20), EulerToQuaternion(Vector3f(1.2f, 0.0f, 0.0f)));
    spot.SetRange(30.0f);
    spot.SetSpotAngle(50.0f);
    Light& point = NewLight(kLightPoint, Vector3f(-8, 2, -15), Quaternionf::identity());
    point.SetRange(12.0f);
    point.SetCullingMask(~(1u << 3)); // the point light leaves layer 3 out
    // Runs after the ranges and the spot angle are set, as the derived values depend on them, and
    // before CulledFrom, which reads the world position.
    for (Light* light : {&sun, &spot, &point})
    {
        light->UpdateTransformCache();
        light->UpdateDerivedValues();
    }
    CulledLightSet lights;
    for (Light* light : {&sun, &spot, &point})
        lights.lights.push_back(CulledFrom(*light));

    // -1 means that no scheduler is created, so culling has to work without one; 0 creates a
    // scheduler that has no workers.
    for (int workers : {-1, 0, 1, 3, 7})
    {
        if (workers >= 0)
            CreateJobScheduler(workers);
        // A new camera for each round, so nothing computed with one number of workers carries over
        // to the next.
        CasterCullCamera camera;
        for (int l = 0; l < kCullingNodeGroupCount; ++l)
            camera.parameters.nodeLists[l] = lists[l].List();
        MakeSet(camera, lights);
        ScheduleShadowCasterCullingWithOcclusion(3, camera.parameters, set);
        for (int i = 0; i < 3; ++i)
        {
            // Must come before the lists are read: until a light's culling is finished, its
            // indices may still be in the making.
            FinishShadowCasterCulling(results[i], camera.parameters.nodeLists);
            for (int l = 0; l < kCullingNodeGroupCount; ++l)
                EXPECT_EQ(Found(results[i].lists[l]),
                          BruteForceCasters(camera, *lights.lights[i].light, lights.lights[i], lists[l]))
                    << "workers " << workers << " light " << i << " list " << l;
        }
        // Guards the comparisons above, which would also hold if both sides found nothing.
        EXPECT_GT(results[0].lists[kDynamicRenderers].size, 100) << "the sun finds casters";
        // Gives back this round's lists before the next MakeSet uses the records again, and while
        // the scheduler still exists.
        for (ShadowCasterCullResult& result : results)
            ReleaseShadowCasterCullResult(result);
        if (workers >= 0)
            DestroyJobScheduler();
    }
}

// Single casters placed to show each rule, for a sun shining from behind
// the camera (its far plane at the shadow distance faces the light).
TEST_F(ShadowCasterCullingTest, CastersBeyondTheShadowDistanceOrOffTheirLayerDrop)
{
    // A half turn about y takes the light's forward direction from +z to -z, the way the camera
    // looks.
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(0.0f, 3.14159265f, 0.0f)));
    sun.UpdateTransformCache();
    sun.SetCullingMask(~(1u << 2));
    CulledLightSet lights;
    lights.lights.push_back(CulledFrom(sun));
    // Every box has extent 1, and each dropped case breaks a single rule. At depth 20 the view is
    // about 17.3 wide to either side (20 * tan 30 * 1.5), so x = 60 is far outside. On layer 5 the
    // limit is 10, so the box at z = -8 is kept and the one at z = -20 goes, although on layer 0
    // the same place is kept.
    const struct
    {
        const char* what;
        Vector3f centre;
        uint32_t layer;
        bool casts, disabled, kept;
    } cases[] = {
        {"ahead, within the distance", Vector3f(0, 0, -20), 0, true, false, true},
        {"beyond the shadow distance", Vector3f(0, 0, -60), 0, true, false, false},
        {"behind the camera, its shadow falling ahead", Vector3f(0, 0, 20), 0, true, false, true},
        {"beside the view", Vector3f(60, 0, -20), 0, true, false, false},
        {"not casting", Vector3f(0, 0, -20), 0, false, false, false},
        {"disabled", Vector3f(0, 0, -20), 0, true, true, false},
        {"off the light's layers", Vector3f(0, 0, -20), 2, true, false, false},
        {"off the camera's layers", Vector3f(0, 0, -20), 7, true, false, false},
        {"within its layer distance", Vector3f(0, 0, -8), 5, true, false, true},
        {"beyond its layer distance", Vector3f(0, 0, -20), 5, true, false, false},
    };
    CasterNodes nodes;
    // Nodes are added in table order, so an index in the culling result is also the number of its
    // case.
    for (const auto& c : cases)
        nodes.Add(AABB(c.centre, Vector3f(1, 1, 1)), c.layer, c.casts, c.disabled);
    CasterCullCamera camera;
    camera.parameters.nodeLists[kDynamicRenderers] = nodes.List();
    MakeSet(camera, lights);
    ScheduleShadowCasterCulling(0, 1, camera.parameters, set);
    FinishShadowCasterCulling(results[0], camera.parameters.nodeLists);
    const std::vector<int32_t> kept = Found(results[0].lists[kDynamicRenderers]);
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i)
        EXPECT_EQ(std::find(kept.begin(), kept.end(), i) != kept.end(), cases[i].kept) << cases[i].what;
}

// The after-culling list sees each light's lists once, with the node lists.
TEST_F(ShadowCasterCullingTest, TheAfterCullingListRunsOnceWithTheCasterLists)
{
    // Static because the listener captures nothing, which lets it be registered as a plain
    // function.
    static IndexList* seenLists = nullptr;
    static const SceneNodeList* seenNodes = nullptr;
    static int calls = 0;
    // Statics keep their values between runs in one process, for example when gtest repeats a
    // test, so the count is cleared here.
    calls = 0;
    const auto listener = [](IndexList* lists, const SceneNodeList* nodeLists) {
        seenLists = lists;
        seenNodes = nodeLists;
        ++calls;
    };
    // The listener is kept in a variable so that the same one can be unregistered below; otherwise
    // it would go on being called by later tests.
    GlobalCallbacks::Get().afterCulling.Register(listener);
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(-0.6f, 0.3f, 0.0f)));
    sun.UpdateTransformCache();
    CulledLightSet lights;
    lights.lights.push_back(CulledFrom(sun));
    CasterNodes nodes;
    nodes.Add(AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), 0, true);
    CasterCullCamera camera;
    camera.parameters.nodeLists[kDynamicRenderers] = nodes.List();
    MakeSet(camera, lights);
    ScheduleShadowCasterCullingWithOcclusion(1, camera.parameters, set);
    FinishShadowCasterCulling(results[0], camera.parameters.nodeLists);
    // Finishing the same record again must not run the callbacks a second time, which is what the
    // count of 1 checks.
    FinishShadowCasterCulling(results[0], camera.parameters.nodeLists);
    GlobalCallbacks::Get().afterCulling.Unregister(listener);
    EXPECT_EQ(calls, 1);
    // Compares addresses, not contents: the listener is given the record's own lists and the
    // camera's own node lists, so changes it made would reach the result.
    EXPECT_EQ(seenLists, results[0].lists);
    EXPECT_EQ(seenNodes, camera.parameters.nodeLists);
    EXPECT_EQ(Found(results[0].lists[kDynamicRenderers]), std::vector<int32_t>{0});
}

// A camera that does not cull shadows schedules nothing.
TEST_F(ShadowCasterCullingTest, NothingIsCulledWithoutShadowsOrLights)
{
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    CulledLightSet lights;
    lights.lights.push_back(CulledFrom(sun));
    CasterNodes nodes;
    nodes.Add(AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), 0, true);
    CasterCullCamera camera;
    camera.parameters.nodeLists[kDynamicRenderers] = nodes.List();
    camera.parameters.cullShadowCasters = 0;
    MakeSet(camera, lights);
    ScheduleShadowCasterCullingWithOcclusion(1, camera.parameters, set);
    // A null pointer is a stronger sign than an empty list: nothing was even allocated for the
    // result.
    EXPECT_EQ(results[0].lists[kDynamicRenderers].indices, nullptr);
    // Culling is on again, but the light count passed is 0. The set still holds one record, so the
    // argument decides how much is scheduled.
    camera.parameters.cullShadowCasters = 1;
    ScheduleShadowCasterCullingWithOcclusion(0, camera.parameters, set);
    EXPECT_EQ(results[0].lists[kDynamicRenderers].indices, nullptr);
}

namespace
{
// An occlusion module that keeps the even nodes of each block it is asked
// about and records the region queries.
class CasterOcclusion : public IUmbra
{
public:
    // Calls that these tests have no use for return null, zero or -1, or do nothing. The caster
    // cull, the region query and the work buffer pair are what counts here.
    const Umbra::Tome* LoadTome(const uint8_t*, size_t) override { return nullptr; }
    void UnloadTome(const Umbra::Tome*) override {}
    size_t GetTomeSize(const Umbra::Tome*) override { return 0; }
    int GetObjectCount(const Umbra::Tome*) override { return 0; }
    int GetObjectUserID(const Umbra::Tome*, int) override { return -1; }
    // Hands out the address of a counter as an opaque handle. It is non-null but no real buffer,
    // so nothing may look inside it. Counting both ends lets a test check that a buffer made is
    // also destroyed.
    Umbra::ShadowCasterWorkBuffer* CreateShadowCasterWorkBuffer() override
    {
        ++buffersMade;
        return reinterpret_cast<Umbra::ShadowCasterWorkBuffer*>(&buffersMade);
    }
    void DestroyShadowCasterWorkBuffer(Umbra::ShadowCasterWorkBuffer*) override { ++buffersDestroyed; }
    Umbra::OcclusionBuffer* GetOcclusionBuffer(Umbra::Visibility*) override { return nullptr; }
    Umbra::Visibility* CreateVisibility(const Umbra::Tome*, int32_t*, MemLabelIdentifier) override { return nullptr; }
    void DestroyVisibility(Umbra::Visibility*, int, MemLabelIdentifier) override {}
    void SetPortalState(const Umbra::Tome*, uint32_t*, int, bool) override {}
    uint32_t* CreateGateStates() override { return nullptr; }
    void CullLights(OcclusionLightCullingRecord&, const JobBlockRange&) override {}
    int CullShadowCasters(OcclusionShadowCullingRecord& record, JobBlockRange& range, int) override
    {
        // Survivors are packed at the start of the block's own part of the index array and their
        // number is returned. A block of 6 starting at 0 writes 0, 2 and 4 into slots 0 to 2 and
        // returns 3. The nodes kept are even ones as long as the block starts at an even index.
        int kept = 0;
        for (uint64_t i = range.startIndex; i < range.startIndex + range.indexCount; i += 2)
            record.indices[range.startIndex + uint64_t(kept++)] = int32_t(i);
        return kept;
    }
    void MergeVisibility(SceneCullingOutput&, const Umbra::Tome*, Umbra::Visibility* const*, int) override {}
    bool QueryVisibility(Umbra::Visibility*, const SceneCullingParameters&, uint32_t, int, int) override { return false; }
    int QueryShadowCasterRegion(Umbra::ShadowCasterWorkBuffer*, const Umbra::Visibility*, const SceneCullingParameters&,
                                const Vector3f& direction, const Vector3f*, int boxCount) override
    {
        // Notes how many boxes came in and the direction, so the test can compare both with its
        // scene.
        queriedBoxes = boxCount;
        queriedDirection = direction;
        ++queries;
        return 0;
    }
    void TestBoxes(const AABB*, const Umbra::OcclusionBuffer*, IndexList&) override {}
    void TestSpheres(const Sphere*, const Umbra::OcclusionBuffer*, int, int, uint8_t*, uint8_t, bool) override {}

    // The box count starts at -1 so that a query over zero boxes can be told from no query at all.
    int buffersMade = 0, buffersDestroyed = 0, queries = 0, queriedBoxes = -1;
    Vector3f queriedDirection;
};
} // namespace

// With occlusion on, each light's static list is what the module's caster
// cull leaves (then the usual tests), after one region query per light
// over the camera-visible boxes of the other lists, along the light.
TEST_F(ShadowCasterCullingTest, OcclusionCullsTheStaticListThroughTheModule)
{
    CasterOcclusion module;
    // The test's module is a local object, so the previous one is put back at the end, before the
    // local goes away.
    IUmbra* saved = GetIUmbra();
    SetIUmbra(&module);
    CreateJobScheduler(3);
    CasterNodes staticNodes, dynamicNodes;
    // Centres run from x = -3 to 2 at depth 10, well inside the view's half-width of about 8.7, so
    // the view drops none of them. Node 4 alone casts no shadow.
    for (int i = 0; i < 6; ++i)
        staticNodes.Add(AABB(Vector3f(float(i) - 3.0f, 0, -10), Vector3f(0.4f, 0.4f, 0.4f)), 0, i != 4);
    dynamicNodes.Add(AABB(Vector3f(0, 0, -12), Vector3f(1, 1, 1)), 0, true);
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(-0.6f, 0.3f, 0.0f)));
    sun.UpdateTransformCache();
    CulledLightSet lights;
    lights.lights.push_back(CulledFrom(sun));
    CasterCullCamera camera;
    camera.parameters.nodeLists[kStaticRenderers] = staticNodes.List();
    camera.parameters.nodeLists[kDynamicRenderers] = dynamicNodes.List();
    // Set for the static list alone, so the dynamic list is culled without the module and keeps
    // its single node.
    camera.parameters.occlusionCulled[kStaticRenderers] = 1;
    // What the camera saw of the dynamic list: one index, which becomes the one box passed to the
    // region query.
    int32_t visibleDynamic[1] = {0};
    SceneCullingOutput output;
    output.lists[kDynamicRenderers] = IndexList(visibleDynamic, 1, 1);
    output.occlusionEnabled = 1;
    output.visibility = reinterpret_cast<Umbra::Visibility*>(&module); // any object: the module's own
    MakeSet(camera, lights);
    set.cameraOutput = &output;
    ScheduleShadowCasterCullingWithOcclusion(1, camera.parameters, set);
    FinishShadowCasterCulling(results[0], camera.parameters.nodeLists);
    // The module leaves 0, 2 and 4. Nodes 1, 3 and 5 also cast and lie in view, so their absence
    // shows that the module's answer was used.
    EXPECT_EQ(Found(results[0].lists[kStaticRenderers]), (std::vector<int32_t>{0, 2})); // 4 casts no shadow
    EXPECT_EQ(Found(results[0].lists[kDynamicRenderers]), std::vector<int32_t>{0});
    EXPECT_EQ(module.queries, 1);
    EXPECT_EQ(module.queriedBoxes, 1);
    // Compared within a tolerance because the direction has been through a rotation in floating
    // point.
    EXPECT_LT(Magnitude(module.queriedDirection - sun.GetWorldForward()), 1e-5f);
    EXPECT_EQ(module.buffersMade, 1);
    // Released here and not left to the teardown: the work buffer came from the local module and
    // has to go back to it while it is still installed.
    ReleaseShadowCasterCullResult(results[0]);
    ReleaseShadowCasterCullingSet(set);
    EXPECT_EQ(module.buffersDestroyed, 1);
    DestroyJobScheduler();
    SetIUmbra(saved);
}

#include "Kits/Occlusion/Tome.h"
#include "Runtime/Lighting/UmbraModule.h"

// With the occlusion module itself and a sun straight down: a static object
// above the view whose shadow falls on the visible floor casts; one whose
// shadow falls where nothing visible lies does not, though the light's
// caster planes hold it.
TEST_F(ShadowCasterCullingTest, TheModuleKeepsTheStaticCastersWhoseShadowsReachVisibleReceivers)
{
    UmbraModule module;
    IUmbra* saved = GetIUmbra();
    SetIUmbra(&module);
    CasterNodes staticNodes;
    // At depth 10 the view reaches about 5.8 up and down (10 * tan 30). The floor at y = -3 is
    // therefore visible, while the casters at y = 10 are out of sight and can matter through their
    // shadows alone.
    staticNodes.Add(AABB(Vector3f(0, -3, -10), Vector3f(3, 0.2f, 3)), 0, true);   // the floor, in view
    staticNodes.Add(AABB(Vector3f(0, 2, -10), Vector3f(0.5f, 0.5f, 0.5f)), 0, true); // in view, over the floor
    staticNodes.Add(AABB(Vector3f(6, 10, -10), Vector3f(0.5f, 0.5f, 0.5f)), 0, true); // above the view, over nothing
    staticNodes.Add(AABB(Vector3f(0, 10, -10), Vector3f(0.5f, 0.5f, 0.5f)), 0, true); // above the view, over the floor
    kocc::TomeDescription description;
    // A single cell reaching 100 each way holds the whole scene, so no gate or neighbouring cell
    // plays a part in the result.
    description.cells = {kocc::Box()};
    description.cells[0].extent[0] = description.cells[0].extent[1] = description.cells[0].extent[2] = 100.0f;
    // Objects follow the order of the nodes, so object i of the tome and node i of the static list
    // have the same box.
    for (const AABB& box : staticNodes.bounds)
    {
        kocc::Object object;
        for (int a = 0; a < 3; ++a)
            object.bounds.center[a] = box.m_Center[a], object.bounds.extent[a] = box.m_Extent[a];
        object.cellMask = 1;
        description.objects.push_back(object);
    }
    const std::vector<uint8_t> bytes = kocc::BuildTome(description);
    const Umbra::Tome* tome = module.LoadTome(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);

    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(1.5707963f, 0, 0)));
    sun.UpdateTransformCache();
    // The expected list depends on the light pointing straight down, so the test stops here if the
    // rotation convention gives another direction.
    ASSERT_LT(Magnitude(sun.GetWorldForward() - Vector3f(0, -1, 0)), 1e-4f);
    CulledLightSet lights;
    lights.lights.push_back(CulledFrom(sun));
    CasterCullCamera camera;
    camera.parameters.nodeLists[kStaticRenderers] = staticNodes.List();
    // Both this flag and the output's `occlusionEnabled` below are set, as in the test with the
    // recording module.
    camera.parameters.occlusionCulled[kStaticRenderers] = 1;
    camera.parameters.occlusionData = tome;
    SetCullingPlanes(camera.parameters, camera.info.cullPlanes, 6); // the view the query sees
    SceneCullingOutput output;
    output.visibility = module.CreateVisibility(tome, nullptr, kMemTempAlloc);
    output.occlusionEnabled = 1;
    // Has to run before scheduling: the caster cull asks which receivers the camera sees, and this
    // query fills that in.
    ASSERT_FALSE(module.QueryVisibility(output.visibility, camera.parameters, 0, 0, 1));
    MakeSet(camera, lights);
    set.cameraOutput = &output;
    ScheduleShadowCasterCullingWithOcclusion(1, camera.parameters, set);
    FinishShadowCasterCulling(results[0], camera.parameters.nodeLists);
    // Node 2 covers x from 5.5 to 6.5, while the floor ends at x = 3, so its shadow misses. Node 3
    // covers -0.5 to 0.5 and its shadow lands on the floor.
    EXPECT_EQ(Found(results[0].lists[kStaticRenderers]), (std::vector<int32_t>{0, 1, 3}));
    ReleaseShadowCasterCullResult(results[0]);
    ReleaseShadowCasterCullingSet(set);
    // Undone in reverse order: the visibility goes before the tome it was made from, and both
    // before the previous module is put back.
    module.DestroyVisibility(output.visibility, 1, kMemTempAlloc);
    module.UnloadTome(tome);
    SetIUmbra(saved);
}
