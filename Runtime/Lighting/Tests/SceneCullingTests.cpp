/*
 * Checks scene culling, shadow caster filtering and occlusion culling against plain reference code
 * and small hand-worked tables. NodeArray owns nodes, boxes and index storage. The culling calls
 * borrow views of it and write ascending node indices back, which are then compared with lists
 * built through ExpectedVisible. The occlusion tests go through OcclusionCull, which creates a
 * visibility, schedules the query and then the culling that depends on it, waits, and destroys the
 * visibility. They run against FakeOcclusion or a real UmbraModule fed with tomes built on the
 * spot. The module has to be installed with SetIUmbra before such a cull, and a job scheduler that
 * a test creates is destroyed again before the next one is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/ShadowCulling.h"
#include "Runtime/Lighting/UmbraModule.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Kits/Occlusion/Tome.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
constexpr float kFar = 100.0f;

// A camera at the origin looking down -z: 60 degrees, square, near 0.5, far 100.
void SetCameraPlanes(CullingParameters& parameters)
{
    // The frustum widens with depth: at 60 degrees the half width is tan(30) times the depth, so
    // about 5.8 units at depth 10 and 57.7 at the far plane.
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.5f, kFar);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);
    // Goes through SetCullingPlanes instead of filling cullingPlanes by hand, because that call
    // also builds the packed copies that PlanesArePackedFourAtATimeRepeatingTheLast checks.
    SetCullingPlanes(parameters, planes, 6);
    // Spherical layer distances are measured from this point. The planes do not depend on it, so a
    // test can move it and keep the same frustum.
    parameters.cullingPosition = Vector3f(0.0f, 0.0f, 0.0f);
    parameters.cullingMask = 0xFFFFFFFFu;
}

// Thousands of nodes can share one object because the reference check asks only whether the
// pointer is null.
BoxRenderer gDrawn; // the renderer of every node that has one

// One node list's storage and the index array culling writes into.
struct NodeArray
{
    // The three vectors run in parallel: entry i of nodes and bounds describes the same node, and
    // indices has one slot per node so that a list with every node visible still fits.
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<int32_t> indices;

    // Adding can reallocate all three vectors, so List() and Output() have to be taken after the
    // last Add. Views handed out earlier would point at freed memory.
    void Add(const SceneNode& node, const AABB& box)
    {
        nodes.push_back(node);
        bounds.push_back(box);
        indices.resize(nodes.size());
    }
    SceneNodeList List() const { return SceneNodeList{bounds.data(), nodes.data(), nodes.size()}; }
    // The list starts with size 0 and the full array as capacity. Taking a new Output() therefore
    // resets the result, but it reuses the same storage, so a second cull of this array overwrites
    // the indices of the first.
    IndexList Output() { return IndexList(indices.data(), 0, static_cast<int32_t>(indices.size())); }
};

SceneNode DrawnNode(uint32_t layer)
{
    // The LOD mask keeps its default of 0, so the node belongs to no LOD group and skips the LOD
    // test.
    SceneNode node;
    node.renderer = &gDrawn;
    node.layer = layer;
    return node;
}

// Random layers, renderers (some missing), pending removals, LOD sets,
// groups and masks, and boxes around the frustum.
NodeArray RandomNodes(std::mt19937& random, int count)
{
    // The ranges overshoot the frustum on purpose: sideways past 57.7, in depth past the far plane
    // at -100 and up to 10 units behind the camera. Each plane then has boxes on both sides of it.
    std::uniform_real_distribution<float> side(-70.0f, 70.0f), depth(-130.0f, 10.0f), size(0.0f, 3.0f), unit(0.0f, 1.0f);
    NodeArray array;
    for (int i = 0; i < count; ++i)
    {
        SceneNode node = DrawnNode(random() % 32);
        node.renderer = unit(random) < 0.05f ? nullptr : &gDrawn;
        node.disabled = unit(random) < 0.05f ? 1 : 0;
        // About 40 percent of the nodes skip this block and keep LOD mask 0.
        if (unit(random) < 0.6f)
        {
            node.lodSetIndex = static_cast<uint16_t>(random() % 3); // set 2 has no selection
            node.lodGroupIndex = static_cast<uint16_t>(random() % 70); // some past the selections
            // Gives 1 to 7, never 0, so a node that enters this block always has to pass the LOD
            // test.
            node.lodMask = 1u + random() % 7u;
        }
        // C++ leaves the order in which these arguments are drawn open, so one seed can give
        // different boxes on different compilers. Expected lists are therefore computed from the
        // array and not written down.
        array.Add(node, AABB(Vector3f(side(random), side(random), depth(random)),
                             Vector3f(size(random), size(random), size(random))));
    }
    return array;
}

// The same tests, one node at a time, written out plainly.
bool ExpectedVisible(const CullingParameters& p, const SceneNode& node, const AABB& box)
{
    // The range check on the layer comes first because shifting a 32-bit value by 32 or more is
    // undefined. It also keeps the later read of layerCullDistances to layers 0 to 31.
    if (node.layer >= 32 || (p.cullingMask & (1u << node.layer)) == 0 || node.renderer == nullptr || node.disabled)
        return false;
    if (node.lodMask != 0)
    {
        // The set index is checked before the selection is read, and the group index before its
        // mask is read. An index past either end hides the node.
        if (node.lodSetIndex >= p.lodSelectionCount)
            return false;
        const LODSelection& selection = p.lodSelections[node.lodSetIndex];
        if (node.lodGroupIndex >= selection.count || (selection.masks[node.lodGroupIndex] & node.lodMask) == 0)
            return false;
    }
    for (int k = 0; k < p.cullingPlaneCount; ++k)
    {
        const Plane& plane = p.cullingPlanes[k];
        const Vector3f& n = plane.normal;
        // The centre's signed distance plus the box's reach along the normal is negative only if
        // the whole box lies outside. For the far plane (0, 0, 1) with distance 100, a box at z =
        // -99.5 with extent 1 gives 0.5 + 1 = 1.5 and stays, while one at z = -102 gives -2 + 1 =
        // -1 and goes.
        if (Dot(n, box.m_Center) + plane.distance + std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
                std::fabs(n.z) * box.m_Extent.z <
            0.0f)
            return false;
    }
    const float d = p.layerCullDistances[node.layer];
    // Compares squares, which avoids a root, and includes the limit itself. The extent plays no
    // part here, and a distance of 0 means no limit.
    if (p.layerCullMode == kLayerCullSpherical)
        return d == 0.0f || SqrMagnitude(box.m_Center - p.cullingPosition) <= d * d;
    if (p.layerCullMode != kLayerCullPlanar)
        return true;
    // Planar mode repeats the far plane test with the layer's distance in place of the plane's
    // own. Distance 0 is no exemption here: it puts the plane through the camera when that stands
    // at the origin.
    const Vector3f& n = p.cullingPlanes[kCullingFarPlane].normal;
    return Dot(n, box.m_Center) + d + std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
               std::fabs(n.z) * box.m_Extent.z >=
           0.0f;
}

// Counts the jobs that ran per node list (the custom test runs once a job).
struct JobCounter
{
    // A job is matched to its list by the address of the first node, so entry l has to be the same
    // pointer that was given to nodeLists[l].
    const SceneNode* lists[kCullingNodeGroupCount] = {};
    // Atomic because jobs of one list can run on several workers at the same time.
    std::atomic<int> jobs[kCullingNodeGroupCount] = {};

    // Leaves the index list as it is, so counting does not change what culling finds.
    static void Count(const SceneNode* nodes, const AABB*, IndexList&, void* data)
    {
        auto& counter = *static_cast<JobCounter*>(data);
        for (int l = 0; l < kCullingNodeGroupCount; ++l)
            if (counter.lists[l] == nodes)
                ++counter.jobs[l];
    }
};

void CullAndWait(const SceneCullingParameters& parameters, SceneCullingOutput& output)
{
    JobFence fence;
    ScheduleSceneCulling(fence, JobFence(), parameters, output);
    // The fence has no group when nothing was scheduled, as EmptyListsScheduleNothing shows, and
    // then there is nothing to wait for. After the wait the callback data and the output belong to
    // the caller again.
    if (fence.HasGroup())
        SyncJobFence(fence);
}
} // namespace

// Five lists (10,000 nodes in the dynamic one, one list empty) with random
// layers, LOD masks and per-layer distances, in planar and spherical mode,
// without a scheduler and on 0, 1, 3 and 7 workers: every list is what the
// plain loop finds, in ascending order, culled by the expected number of jobs.
TEST(SceneCulling, JobsFindWhatThePlainLoopFindsInAscendingOrder)
{
    std::mt19937 random(126);
    // Braced initialisers are evaluated left to right, so each list takes its own fixed stretch of
    // the random sequence. The position in the array is the node group, which makes the list of
    // 10,000 the dynamic one.
    NodeArray arrays[kCullingNodeGroupCount] = {RandomNodes(random, 700), RandomNodes(random, 10000),
                                                RandomNodes(random, 1), NodeArray(), RandomNodes(random, 3000)};
    // 64 groups per set, while RandomNodes draws group indices up to 69, so 64 to 69 test the
    // bounds check. A mask of 0 shows no LOD of its group.
    uint16_t masks[2][64];
    for (auto& set : masks)
        for (uint16_t& mask : set)
            mask = static_cast<uint16_t>(random() % 8);
    const LODSelection selections[2] = {{masks[0], nullptr, 64}, {masks[1], nullptr, 64}};
    // Roughly one layer in four gets 0, which spherical mode reads as no limit.
    float distances[kCullingLayerCount];
    for (float& d : distances)
        d = random() % 4 == 0 ? 0.0f : std::uniform_real_distribution<float>(5.0f, 120.0f)(random);

    // -1 stands for running without any scheduler, which differs from a scheduler with 0 workers.
    for (int workers : {-1, 0, 1, 3, 7})
    {
        if (workers >= 0)
            CreateJobScheduler(workers);
        for (int mode : {kLayerCullPlanar, kLayerCullSpherical})
        {
            SceneCullingParameters parameters;
            SetCameraPlanes(parameters);
            // Clears bits 0, 11 and 30, so nodes in those three layers have to be missing from
            // every list.
            parameters.cullingMask = 0xBFFFF7FEu;
            parameters.lodSelections = selections;
            parameters.lodSelectionCount = 2;
            parameters.layerCullMode = mode;
            // The 0 entries become kFar in planar mode, because 0 would cut away what lies ahead:
            // a box at z = -40 with extent 1 gives -40 + 0 + 1 = -39. With kFar the layer's plane
            // coincides with the camera's far plane.
            for (int l = 0; l < kCullingLayerCount; ++l) // planar: the far base is 0 at the origin
                parameters.layerCullDistances[l] =
                    mode == kLayerCullSpherical ? distances[l] : (distances[l] != 0.0f ? distances[l] : kFar);
            // Made anew for each mode so that the counts start at 0. The jobs hold a pointer to
            // it, which stays valid because CullAndWait returns after they are done.
            JobCounter counter;
            parameters.customCullCallback = JobCounter::Count;
            parameters.customCullUserData = &counter;
            SceneCullingOutput output;
            for (int l = 0; l < kCullingNodeGroupCount; ++l)
            {
                parameters.nodeLists[l] = arrays[l].List();
                output.lists[l] = arrays[l].Output();
                counter.lists[l] = arrays[l].nodes.data();
            }
            CullAndWait(parameters, output);
            for (int l = 0; l < kCullingNodeGroupCount; ++l)
            {
                // Built by an ascending loop, so comparing whole vectors also checks that the
                // results of separate jobs are joined in node order.
                std::vector<int32_t> expected;
                for (int32_t i = 0; i < static_cast<int32_t>(arrays[l].nodes.size()); ++i)
                    if (ExpectedVisible(parameters, arrays[l].nodes[i], arrays[l].bounds[i]))
                        expected.push_back(i);
                EXPECT_EQ(Found(output.lists[l]), expected) << "workers " << workers << " mode " << mode << " list " << l;
                const int32_t count = static_cast<int32_t>(arrays[l].nodes.size());
                // An empty list must run no job at all. The -1 round is clamped to 0 workers, so
                // culling without a scheduler has to split its work as it would with 0 workers.
                const int32_t jobs = count == 0 ? 0 : CalculateJobCountForWorkers(count, 256, std::max(workers, 0));
                EXPECT_EQ(counter.jobs[l].load(), jobs) << "workers " << workers << " list " << l;
            }
            // Guards against a hollow pass in which both the culling and the reference loop find
            // next to nothing.
            EXPECT_GT(output.lists[kDynamicRenderers].size, 200);
        }
        // Destroyed inside the loop because the next round creates a scheduler with another worker
        // count.
        if (workers >= 0)
            DestroyJobScheduler();
    }
}

TEST(SceneCulling, EmptyListsScheduleNothing)
{
    CreateJobScheduler(2);
    SceneCullingParameters parameters;
    SetCameraPlanes(parameters);
    SceneCullingOutput output;
    // Each output list starts with a leftover size of 1. As no job runs and nobody waits, the
    // sizes can become 0 only if the scheduling call resets them itself.
    int32_t stale[1] = {7};
    for (IndexList& list : output.lists)
        list = IndexList(stale, 1, 1);
    EXPECT_EQ(CountNonEmptyNodeLists(parameters.nodeLists), 0);
    JobFence fence;
    ScheduleSceneCulling(fence, JobFence(), parameters, output);
    // Callers rely on this to decide whether there is something to wait for.
    EXPECT_FALSE(fence.HasGroup());
    for (const IndexList& list : output.lists)
        EXPECT_EQ(list.size, 0);
    DestroyJobScheduler();
}

// An empty static slot, a node waiting for its removal and a node whose LOD
// mask is 0 (no LOD group, no selection at all) inside the frustum.
TEST(SceneCulling, EmptySlotsAndPendingRemovalsAreNeverListed)
{
    NodeArray nodes;
    // Well inside the frustum, so only the state of a node can keep it off the list.
    const AABB ahead(Vector3f(0.0f, 0.0f, -10.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // A default node has no renderer, which is what marks the slot as empty.
    SceneNode empty;
    nodes.Add(empty, ahead);
    SceneNode pending = DrawnNode(0);
    pending.disabled = 1;
    nodes.Add(pending, ahead);
    nodes.Add(DrawnNode(0), ahead);
    SceneCullingParameters parameters;
    SetCameraPlanes(parameters);
    parameters.nodeLists[kStaticRenderers] = nodes.List();
    SceneCullingOutput output;
    output.lists[kStaticRenderers] = nodes.Output();
    EXPECT_EQ(CountNonEmptyNodeLists(parameters.nodeLists), 1);
    CullAndWait(parameters, output);
    // The result holds the slot number 2, not a position among the remaining nodes, so rejected
    // slots do not shift the indices of later ones.
    EXPECT_EQ(Found(output.lists[kStaticRenderers]), (std::vector<int32_t>{2}));
}

// Calls the distance test directly, without jobs, planes or the layer mask, so each case depends
// only on mode, distance and box.
TEST(SceneCulling, LayerCullDistances)
{
    CullingParameters parameters;
    SetCameraPlanes(parameters);
    const SceneNode node = DrawnNode(2);
    // The planar cases compute z + distance + extent and pass at 0 or more: -10 + 9 + 1 = 0
    // passes, -10 + 8.5 + 1 = -0.5 fails, and -40 + 41 + 1 = 2 passes. The first case would fail
    // in both other modes, which shows that kLayerCullNone ignores the distance.
    const struct
    {
        int mode;
        float distance;
        float z;      // box centre on the view axis
        float extent; // half size
        bool passes;
    } cases[] = {
        {kLayerCullNone, 1.0f, -40.0f, 1.0f, true},
        {kLayerCullSpherical, 0.0f, -95.0f, 1.0f, true},  // 0: no limit
        {kLayerCullSpherical, 8.0f, -8.0f, 1.0f, true},   // the centre exactly at the distance
        {kLayerCullSpherical, 8.0f, -8.5f, 1.0f, false},  // the centre decides, not the near side
        {kLayerCullPlanar, 9.0f, -10.0f, 1.0f, true},     // the far side exactly on the plane
        {kLayerCullPlanar, 8.5f, -10.0f, 1.0f, false},
        {kLayerCullPlanar, 41.0f, -40.0f, 1.0f, true},
    };
    for (const auto& c : cases)
    {
        parameters.layerCullMode = c.mode;
        // Slot 2 matches the layer the node was given above.
        parameters.layerCullDistances[2] = c.distance;
        const AABB box(Vector3f(0.0f, 0.0f, c.z), Vector3f(c.extent, c.extent, c.extent));
        EXPECT_EQ(IsNodeWithinLayerCullDistance(node, box, parameters), c.passes) << c.mode << " " << c.distance;
    }
}

TEST(SceneCulling, NodeVisibilityByLayerAndLOD)
{
    // No planes are set because the visibility test takes no box and judges the node's own fields
    // alone.
    CullingParameters parameters;
    parameters.cullingMask = ~(1u << 5);
    // The engine's manager (set 0) shows LOD 1 of group 1; set 1 LOD 0.
    const uint16_t ownMasks[2] = {0, 0b10}, secondMasks[2] = {0, 0b1};
    const LODSelection selections[2] = {{ownMasks, nullptr, 2}, {secondMasks, nullptr, 2}};
    parameters.lodSelections = selections;
    parameters.lodSelectionCount = 2;
    // A LOD case passes if the group's mask and the node's mask share a bit. For group 1 of set 0,
    // 0b10 & 0b101 is 0 and hides the node, while 0b10 & 0b10 shows it. Layer 40 must be turned
    // away before it is used as a shift count.
    const struct
    {
        uint32_t layer;
        uint16_t set, group;
        uint32_t mask;
        bool visible;
    } cases[] = {
        {0, 0, 0, 0, true},       // no LOD group
        {5, 0, 0, 0, false},      // layer culled out
        {40, 0, 0, 0, false},     // no such layer
        {0, 0, 1, 0b101, false},  // LOD 1 shown, the node is in LODs 0 and 2
        {0, 0, 1, 0b10, true},
        {0, 0, 0, 0b10, false},   // the empty record of disabled groups
        {0, 1, 1, 0b1, true},     // another set reads its own selection
        {0, 2, 1, 0b1, false},    // past the selections none shows
        {0, 0, 7, 0b10, false},   // past the set's groups
    };
    for (const auto& c : cases)
    {
        SceneNode node = DrawnNode(c.layer);
        node.lodSetIndex = c.set;
        node.lodGroupIndex = c.group;
        node.lodMask = c.mask;
        EXPECT_EQ(IsNodeVisible(node, parameters), c.visible) << c.layer << " " << c.set << " " << c.group;
    }
}

// The caller's test gets only nodes that passed every other test, in
// order, and what it drops stays out of the list.
TEST(SceneCulling, TheCustomTestRunsLast)
{
    std::mt19937 random(9);
    NodeArray nodes = RandomNodes(random, 2000);
    // With three workers the callback can run in several threads at once, each on the index list
    // it was handed.
    CreateJobScheduler(3);
    SceneCullingParameters parameters;
    SetCameraPlanes(parameters);
    parameters.layerCullMode = kLayerCullSpherical;
    for (float& d : parameters.layerCullDistances)
        d = 60.0f;
    // Carries everything the callback needs, since a lambda that is passed as a plain function
    // pointer cannot capture. The pointers refer to locals of this test, which outlive the jobs
    // because CullAndWait waits for them.
    struct Check
    {
        const SceneCullingParameters* parameters;
        const NodeArray* nodes;
        std::atomic<int> failures{0};
    } check{&parameters, &nodes};
    parameters.customCullUserData = &check;
    parameters.customCullCallback = [](const SceneNode* n, const AABB* b, IndexList& list, void* data) {
        auto& c = *static_cast<Check*>(data);
        int32_t kept = 0;
        for (int32_t k = 0; k < list.size; ++k)
        {
            const int32_t i = list.indices[k];
            // Reading entry k - 1 after the compaction below has begun still gives the original
            // value. Writes go to slot kept, which is at most k, and when it equals k the value
            // written is the one already there.
            if (!ExpectedVisible(*c.parameters, n[i], b[i]) || (k > 0 && list.indices[k - 1] >= i))
                ++c.failures;
            // Drops the even indices, so the final list shows clearly whether the callback's
            // changes were honoured.
            if (i % 2 != 0)
                list.indices[kept++] = i;
        }
        // The callback reports what it dropped through the size; entries past it no longer count.
        list.size = kept;
    };
    parameters.nodeLists[kDynamicRenderers] = nodes.List();
    SceneCullingOutput output;
    output.lists[kDynamicRenderers] = nodes.Output();
    CullAndWait(parameters, output);
    std::vector<int32_t> expected;
    // Starts at 1 and steps by 2 to mirror the callback, which keeps odd indices.
    for (int32_t i = 1; i < 2000; i += 2)
        if (ExpectedVisible(parameters, nodes.nodes[i], nodes.bounds[i]))
            expected.push_back(i);
    EXPECT_EQ(check.failures.load(), 0);
    EXPECT_EQ(Found(output.lists[kDynamicRenderers]), expected);
    DestroyJobScheduler();
}

// Six planes fill two groups of four, or 8 lanes, and lanes 6 and 7 repeat plane 5. Testing a
// plane twice cannot change a result, so the padding needs no special case. Group 1, lane 1 is
// plane 4 + 1 = 5, and lane 3 is its repeat.
TEST(SceneCulling, PlanesArePackedFourAtATimeRepeatingTheLast)
{
    CullingParameters parameters;
    const Plane planes[6] = {Plane(Vector3f(1, 0, 0), 10), Plane(Vector3f(-1, 0, 0), 10),
                             Plane(Vector3f(0, 1, 0), 10), Plane(Vector3f(0, -1, 0), 10),
                             Plane(Vector3f(0, 0, -1), -1), Plane(Vector3f(0, 0, 1), 100)};
    SetCullingPlanes(parameters, planes, 6);
    EXPECT_EQ(parameters.cullingPlaneCount, 6);
    EXPECT_EQ(parameters.packedPlaneCount, 8);
    EXPECT_EQ(parameters.packedPlanes[1].z[1], 1.0f);   // plane 5
    EXPECT_EQ(parameters.packedPlanes[1].d[3], 100.0f); // plane 5 again
}

TEST(SceneCulling, RangeKernelsAndSpheres)
{
    CullingParameters parameters;
    SetCameraPlanes(parameters);
    // In order: ahead of the camera, behind it, across the far plane at -100, and wholly beyond it
    // (-102 + 1 = -101).
    const AABB boxes[4] = {AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)),
                           AABB(Vector3f(0, 0, -99.5f), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, -102), Vector3f(1, 1, 1))};
    int32_t indices[4];
    IndexList list(indices, 0, 4);
    // The last two numbers are a begin and an exclusive end, so this call looks at boxes 1 to 3
    // and finds box 2. The next call starts the list afresh and does not append, otherwise 2 would
    // appear twice.
    CullNodesByPlanes(list, parameters, boxes, 1, 4);
    EXPECT_EQ(Found(list), (std::vector<int32_t>{2}));
    CullNodesByPlanes(list, parameters, boxes, 0, 4);
    EXPECT_EQ(Found(list), (std::vector<int32_t>{0, 2}));

    const Sphere spheres[3] = {Sphere(Vector3f(0, 0, -10), 1), Sphere(Vector3f(0, 0, 3), 1), Sphere(Vector3f(0, 0, 1), 1.5f)};
    // The bits outside the mask 0x2 are there to show that they survive: 0x10 becomes 0x12 when
    // the bit is set, and 0x13 becomes 0x11 when it is cleared.
    uint8_t states[3] = {0x10, 0x13, 0x02};
    // The last argument decides whether a hidden sphere loses the bit. The third sphere gives -1 -
    // 0.5 + 1.5 = 0 against the near plane, so touching it is enough to count as visible.
    CullSpheresByPlanes(parameters, spheres, 0, 3, states, 0x2, true);
    EXPECT_EQ(states[0], 0x12); // set
    EXPECT_EQ(states[1], 0x11); // behind the camera: cleared
    EXPECT_EQ(states[2], 0x02); // reaching past the near plane: kept
    CullSpheresByPlanes(parameters, spheres, 1, 2, states, 0x1, false);
    EXPECT_EQ(states[1], 0x11); // hidden without clearing: unchanged
}

namespace
{
// The camera's shadow data for the caster kernels: far plane along -z at
// 100, the far base 0 (camera at the origin).
CameraShadowCullInfo ShadowInfo(bool spherical)
{
    CameraShadowCullInfo info;
    CullingParameters camera;
    SetCameraPlanes(camera);
    // Both plane sets are copies, so the returned info does not refer to the local camera. They
    // start out equal and differ afterwards only in the far distance of the shadow set.
    std::copy(camera.cullingPlanes, camera.cullingPlanes + 6, info.cullPlanes);
    std::copy(camera.cullingPlanes, camera.cullingPlanes + 6, info.shadowCullPlanes);
    info.shadowCullPlanes[kCullingFarPlane].distance = 30.0f; // shadows reach 30 units
    info.layerCullSpherical = spherical;
    // Layer 3 alone gets a distance; the others stay at their default and have no limit of their
    // own.
    info.layerCullDistances[3] = 20.0f;
    return info;
}
} // namespace

TEST(SceneCulling, ShadowCasterCandidates)
{
    BoxRenderer casting, silent, lightmapped;
    silent.SetCastShadows(0);
    lightmapped.SetLightmapIndex(2, kStaticLightmap);
    // The planar cases of layer 3 compute z + 20 + 0.5: -19 gives 1.5 and passes, -25 gives -4.5
    // and fails. Casters at -50 in layer 0 are candidates although shadows reach only 30 units, so
    // this check does not apply the shadow range; IsInShadowRange is tested separately.
    const struct
    {
        BaseRenderer* renderer;
        uint32_t layer;
        float z;
        bool spherical, skipLightmapped;
        bool candidate;
    } cases[] = {
        {&casting, 0, -50.0f, false, false, true},      // layer 0 has no distance
        {&silent, 0, -50.0f, false, false, false},      // casts no shadows
        {&lightmapped, 0, -50.0f, false, true, false},  // lightmapped casters skipped
        {&lightmapped, 0, -50.0f, false, false, true},
        {&casting, 4, -10.0f, false, false, false},     // layer not in the light's mask
        {&casting, 3, -19.0f, false, false, true},      // the layer's plane at 20
        {&casting, 3, -25.0f, false, false, false},
        {&casting, 3, -20.0f, true, false, true},       // spherical: the centre exactly at 20
        {&casting, 3, -20.5f, true, false, false},
    };
    for (const auto& c : cases)
    {
        const CameraShadowCullInfo info = ShadowInfo(c.spherical);
        ShadowCasterCullContext context;
        // The context borrows the info, which has to live until the check is done.
        context.info = &info;
        // Clears bit 4 and no other, so layer 4 is the one the light leaves out.
        context.layerMask = 0xFFFFFFEFu;
        context.skipLightmappedCasters = c.skipLightmapped;
        SceneNode node;
        node.renderer = c.renderer;
        node.layer = c.layer;
        const AABB box(Vector3f(0.0f, 0.0f, c.z), Vector3f(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(IsShadowCasterCandidate(context, node, box), c.candidate) << c.layer << " " << c.z;
    }
}

TEST(SceneCulling, PointAndSpotCastersAndTheShadowRange)
{
    const CameraShadowCullInfo info = ShadowInfo(false);
    BoxRenderer near(AABB(Vector3f(0, 0, -5), Vector3f(0.5f, 0.5f, 0.5f)));
    BoxRenderer far(AABB(Vector3f(0, 0, -40), Vector3f(0.5f, 0.5f, 0.5f)));
    SceneNode nodes[2];
    nodes[0].renderer = &near;
    nodes[1].renderer = &far;
    // Taken from the renderers themselves, so the node boxes and the renderers' own world boxes
    // cannot disagree.
    const AABB bounds[2] = {near.GetTransformInfo().worldAABB, far.GetTransformInfo().worldAABB};

    PointLightCasterCullContext point;
    point.info = &info;
    point.layerMask = 1;
    // Covers z from -11 to -5. The near box spans -5.5 to -4.5 and so reaches into it, while the
    // one at -40 is far out of range.
    point.range = Sphere(Vector3f(0, 0, -8), 3.0f);
    // Unlike the culling kernels, the filters start from a filled list of candidates and shrink it
    // in place.
    int32_t indices[2] = {0, 1};
    IndexList list(indices, 2, 2);
    FilterPointLightShadowCasters(list, nodes, bounds, point);
    EXPECT_EQ(Found(list), (std::vector<int32_t>{0}));

    // A spot at the origin looking down -z (its local space is the world's).
    SpotLightCasterCullContext spot;
    spot.info = &info;
    spot.layerMask = 1;
    Matrix4x4f projection;
    // A cotangent of 1 means a half angle of 45 degrees, and the range ends at 20.
    projection.SetPerspectiveCotan(1.0f, 0.0001f, 20.0f);
    // With an identity world-to-light matrix the projection alone is already the full view
    // projection, so the matrix and the planes describe the same cone.
    spot.spotViewProjection = projection;
    spot.worldToLight.SetIdentity();
    ExtractProjectionPlanes(projection, spot.planes);
    // The point light filter has shortened the list and may have moved its entries, so both the
    // size and the indices are restored before the spot filter runs.
    list = IndexList(indices, 2, 2);
    indices[0] = 0;
    indices[1] = 1;
    FilterSpotLightShadowCasters(list, nodes, bounds, spot);
    EXPECT_EQ(Found(list), (std::vector<int32_t>{0})); // the far box is beyond the spot's range

    // Against the shadow far plane at 30 the near box gives -5 + 30 + 0.5 = 25.5 and is in range;
    // the far one gives -40 + 30 + 0.5 = -9.5 and is not.
    EXPECT_TRUE(IsInShadowRange(info, bounds[0]));
    EXPECT_FALSE(IsInShadowRange(info, bounds[1]));
    CameraShadowCullInfo sphere = info;
    // Both answers flip although the planes are unchanged, so the sphere replaces the plane test
    // and does not add to it. The radius and its square are separate fields and have to be set
    // together.
    sphere.useSphere = 1;
    sphere.sphereCenter = Vector3f(0, 0, -40);
    sphere.sphereRadius = 1.0f;
    sphere.sphereRadiusSq = 1.0f;
    EXPECT_FALSE(IsInShadowRange(sphere, bounds[0]));
    EXPECT_TRUE(IsInShadowRange(sphere, bounds[1]));
}

namespace
{
// An occlusion module that sees the static objects with even indices
// (spread over the query's jobs) and reports boxes with x >= 0 visible;
// or one whose queries all fail.
class FakeOcclusion : public IUmbra
{
public:
    // The fake's own record behind the opaque handle. The flag ownsObjects tells whether the index
    // array was allocated here or lent by the caller, and so who frees it.
    struct Visibility
    {
        int32_t* objects = nullptr;
        int32_t count = 0;
        bool ownsObjects = false;
    };
    // Valid only for handles that came from this class's CreateVisibility, since the cast checks
    // nothing.
    static Visibility& Of(Umbra::Visibility* v) { return *reinterpret_cast<Visibility*>(v); }

    explicit FakeOcclusion(int objectCount) : m_ObjectCount(objectCount) {}
    // A non-null token made from the object's own address. No method here reads through it.
    const Umbra::Tome* Tome() const { return reinterpret_cast<const Umbra::Tome*>(this); }

    const Umbra::Tome* LoadTome(const uint8_t*, size_t) override { return nullptr; }
    void UnloadTome(const Umbra::Tome*) override {}
    size_t GetTomeSize(const Umbra::Tome*) override { return 0; }
    int GetObjectCount(const Umbra::Tome*) override { return m_ObjectCount; }
    // Object number and user ID are the same, so what a query writes can serve directly as static
    // node indices.
    int GetObjectUserID(const Umbra::Tome*, int object) override { return object; }
    Umbra::ShadowCasterWorkBuffer* CreateShadowCasterWorkBuffer() override { return nullptr; }
    void DestroyShadowCasterWorkBuffer(Umbra::ShadowCasterWorkBuffer*) override {}
    Umbra::OcclusionBuffer* GetOcclusionBuffer(Umbra::Visibility* v) override
    {
        // Hands the visibility itself back under another type, which gives callers a non-null
        // buffer; TestBoxes does not read it.
        return reinterpret_cast<Umbra::OcclusionBuffer*>(v);
    }
    Umbra::Visibility* CreateVisibility(const Umbra::Tome*, int32_t* buffer, MemLabelIdentifier) override
    {
        ++created;
        auto* v = new Visibility;
        // A lent buffer receives the object indices directly. Without one, an array for all
        // objects is allocated, so a query can never run out of room.
        v->ownsObjects = buffer == nullptr;
        v->objects = buffer != nullptr ? buffer : new int32_t[static_cast<size_t>(m_ObjectCount)];
        return reinterpret_cast<Umbra::Visibility*>(v);
    }
    void DestroyVisibility(Umbra::Visibility* visibility, int flags, MemLabelIdentifier) override
    {
        ++destroyed;
        Visibility* v = &Of(visibility);
        // Bit 0 of the flags asks for the object array to be freed as well, which happens only if
        // it was allocated here. The record itself goes in either case.
        if ((flags & 1) != 0 && v->ownsObjects)
            delete[] v->objects;
        delete v;
    }
    void SetPortalState(const Umbra::Tome*, uint32_t*, int, bool) override {}
    uint32_t* CreateGateStates() override { return nullptr; }
    void CullLights(OcclusionLightCullingRecord&, const JobBlockRange&) override {}
    int CullShadowCasters(OcclusionShadowCullingRecord&, JobBlockRange&, int) override { return 0; }
    void MergeVisibility(SceneCullingOutput& output, const Umbra::Tome*, Umbra::Visibility* const* visibility,
                         int count) override
    {
        Visibility& first = Of(visibility[0]);
        // Appends the results of the later jobs to the first. Jobs cover rising object ranges, so
        // the joined list stays ascending.
        for (int j = 1; j < count; ++j)
            for (int32_t k = 0; k < Of(visibility[j]).count; ++k)
                first.objects[first.count++] = Of(visibility[j]).objects[k];
        // Only the size is set. The indices are already in place because OcclusionCull lends the
        // static list's own index array to the first visibility.
        output.lists[kStaticRenderers].size = first.count;
    }
    bool QueryVisibility(Umbra::Visibility* visibility, const SceneCullingParameters&, uint32_t, int job,
                         int jobCount) override
    {
        ++queries;
        Visibility& v = Of(visibility);
        v.count = 0;
        // Integer division makes neighbouring ranges meet without gap or overlap: with 900 objects
        // and 6 jobs, job 1 takes 150 to 299 and job 2 starts at 300.
        for (int i = m_ObjectCount * job / jobCount; i < m_ObjectCount * (job + 1) / jobCount; ++i)
            if (i % 2 == 0)
                v.objects[v.count++] = i;
        // True means the query failed. The indices are filled in even then, so the fallback has to
        // discard them.
        return failing;
    }
    int QueryShadowCasterRegion(Umbra::ShadowCasterWorkBuffer*, const Umbra::Visibility*, const SceneCullingParameters&,
                                const Vector3f&, const Vector3f*, int) override
    {
        return 0;
    }
    void TestBoxes(const AABB* bounds, const Umbra::OcclusionBuffer*, IndexList& list) override
    {
        // Compacts the list in place and keeps its order; the write position never passes the read
        // position.
        int32_t kept = 0;
        for (int32_t k = 0; k < list.size; ++k)
            if (bounds[list.indices[k]].m_Center.x >= 0.0f)
                list.indices[kept++] = list.indices[k];
        list.size = kept;
    }
    void TestSpheres(const Sphere*, const Umbra::OcclusionBuffer*, int, int, uint8_t*, uint8_t, bool) override {}

    bool failing = false;
    // Atomic because the queries of one cull can run on several workers.
    std::atomic<int> queries{0};
    int created = 0, destroyed = 0;

private:
    int m_ObjectCount;
};

// Occlusion culling of a static and a dynamic list, as the camera does it.
struct OcclusionCull
{
    // Does the whole cull in the constructor, so the lists are final once the object exists. They
    // point into the index arrays of the two NodeArrays, which must outlive the object.
    OcclusionCull(IUmbra& occlusion, const Umbra::Tome* tome, NodeArray& statics, NodeArray& dynamics,
                  const uint32_t* gateStates = nullptr, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        SetCameraPlanes(parameters);
        parameters.cullingPosition = position;
        parameters.occlusionData = tome;
        parameters.occlusionGateStates = gateStates;
        parameters.nodeLists[kStaticRenderers] = statics.List();
        parameters.nodeLists[kDynamicRenderers] = dynamics.List();
        output.lists[kStaticRenderers] = statics.Output();
        output.lists[kDynamicRenderers] = dynamics.Output();
        // Lends the static list's index array to the visibility, so the query's objects land
        // directly in the output.
        output.visibility = occlusion.CreateVisibility(tome, statics.indices.data(), kMemTempAlloc);
        // Set before scheduling; a failed query turns it back to 0, which the tests use to tell
        // the two paths apart.
        output.occlusionEnabled = 1;
        // Points at a member of this same object, so a copy would still refer to the original's
        // output.
        parameters.output = &output;
        JobFence occlusionFence, cullingFence;
        ScheduleOcclusionVisibility(occlusionFence, parameters, output);
        // The occlusion fence is passed as a dependency, because the static list and the choice
        // between occlusion and frustum are known only after the query.
        ScheduleSceneCulling(cullingFence, occlusionFence, parameters, output);
        if (cullingFence.HasGroup())
            SyncJobFence(cullingFence);
        if (occlusionFence.HasGroup())
            SyncJobFence(occlusionFence);
        // Both fences have been waited for by now, as the jobs use the visibility. Flags 0 leaves
        // the index array alone, which belongs to the NodeArray. The handle kept in output must
        // not be used after this.
        occlusion.DestroyVisibility(output.visibility, 0, kMemTempAlloc);
    }
    SceneCullingParameters parameters;
    SceneCullingOutput output;
};

std::vector<int32_t> Expected(const CullingParameters& p, const NodeArray& nodes, bool evenOnly, bool rightOnly,
                              bool planes)
{
    // The two filters mirror FakeOcclusion: evenOnly its query, rightOnly its box test. Without
    // planes the check uses the layer, LOD, renderer and distance tests alone, because successful
    // occlusion takes the place of the frustum test.
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < static_cast<int32_t>(nodes.nodes.size()); ++i)
    {
        const AABB& box = nodes.bounds[i];
        SceneNode node = nodes.nodes[i];
        const bool shown = planes ? ExpectedVisible(p, node, box)
                                  : IsNodeVisible(node, p) && IsNodeWithinLayerCullDistance(node, box, p);
        if (shown && (!evenOnly || i % 2 == 0) && (!rightOnly || box.m_Center.x >= 0.0f))
            expected.push_back(i);
    }
    return expected;
}
} // namespace

// The static list is what the occlusion query leaves, tested for layer,
// renderer and distance; the other lists test their boxes against the
// occlusion buffer instead of the planes.
TEST(SceneCulling, OcclusionFillsTheStaticListAndTestsTheOthersBoxes)
{
    std::mt19937 random(4);
    NodeArray statics = RandomNodes(random, 900), dynamics = RandomNodes(random, 1500);
    for (int workers : {1, 3})
    {
        CreateJobScheduler(workers);
        // The object count has to equal the number of static nodes, since the objects it reports
        // are used as node indices.
        FakeOcclusion occlusion(900);
        SetIUmbra(&occlusion);
        OcclusionCull cull(occlusion, occlusion.Tome(), statics, dynamics);
        // Uninstalled before the local module goes out of scope at the end of the round.
        SetIUmbra(nullptr);
        // One worker is served by a single query; three workers split it into 6, whose results
        // then have to be merged.
        EXPECT_EQ(occlusion.queries.load(), workers > 2 ? 6 : 1);
        EXPECT_EQ(occlusion.created, occlusion.destroyed);
        EXPECT_EQ(cull.output.occlusionEnabled, 1);
        // No plane test is expected here: an even static node outside the frustum stays listed if
        // the query reports it.
        EXPECT_EQ(Found(cull.output.lists[kStaticRenderers]), Expected(cull.parameters, statics, true, false, false));
        EXPECT_EQ(Found(cull.output.lists[kDynamicRenderers]), Expected(cull.parameters, dynamics, false, true, false));
        DestroyJobScheduler();
    }
}

TEST(SceneCulling, AFailedOcclusionQueryCullsByTheFrustum)
{
    std::mt19937 random(5);
    NodeArray statics = RandomNodes(random, 900), dynamics = RandomNodes(random, 1500);
    CreateJobScheduler(3);
    FakeOcclusion occlusion(900);
    occlusion.failing = true;
    SetIUmbra(&occlusion);
    OcclusionCull cull(occlusion, occlusion.Tome(), statics, dynamics);
    SetIUmbra(nullptr);
    // The cleared flag shows that the failure was noticed. The odd static nodes and the dynamic
    // boxes with x below 0, which the fake would drop, have to come back.
    EXPECT_EQ(cull.output.occlusionEnabled, 0);
    EXPECT_EQ(Found(cull.output.lists[kStaticRenderers]), Expected(cull.parameters, statics, false, false, true));
    EXPECT_EQ(Found(cull.output.lists[kDynamicRenderers]), Expected(cull.parameters, dynamics, false, false, true));
    EXPECT_EQ(occlusion.created, occlusion.destroyed);
    DestroyJobScheduler();
}

namespace
{
kocc::Box KitBox(const AABB& box)
{
    kocc::Box kit;
    for (int a = 0; a < 3; ++a)
    {
        kit.center[a] = box.m_Center[a];
        kit.extent[a] = box.m_Extent[a];
    }
    return kit;
}

// A tome of the static nodes, each in the cells `cellOf` gives it.
std::vector<uint8_t> TomeOf(const NodeArray& statics, const std::vector<AABB>& cells,
                            const std::vector<kocc::Gate>& gates, uint64_t (*cellOf)(const AABB&),
                            uint32_t flags = 0)
{
    // Each object's ID is its node index, so the query results can be used as entries of the
    // static list. The cell value is a bit mask in which bit c stands for cells[c].
    kocc::TomeDescription description;
    for (const AABB& cell : cells)
        description.cells.push_back(KitBox(cell));
    for (size_t i = 0; i < statics.bounds.size(); ++i)
        description.objects.push_back({static_cast<int32_t>(i), KitBox(statics.bounds[i]), cellOf(statics.bounds[i])});
    description.gates = gates;
    description.flags = flags;
    return kocc::BuildTome(description);
}

uint64_t FirstCell(const AABB&)
{
    return 1;
}

// Each test gets a module of its own. TearDown uninstalls it while it still exists, as members are
// destroyed after TearDown has run.
struct ModuleTest : ::testing::Test
{
    void SetUp() override { SetIUmbra(&module); }
    void TearDown() override { SetIUmbra(nullptr); }
    const Umbra::Tome* Load(const std::vector<uint8_t>& bytes)
    {
        const Umbra::Tome* tome = module.LoadTome(bytes.data(), bytes.size());
        // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns one. The caller has to hand the tome back to UnloadTome.
        EXPECT_NE(tome, nullptr);
        return tome;
    }
    UmbraModule module;
};
} // namespace

// One cell holding everything: the occlusion path gives exactly the
// frustum path's lists, ascending, on any number of workers.
TEST_F(ModuleTest, AOneCellTomeCullsExactlyAsTheFrustum)
{
    std::mt19937 random(21);
    NodeArray statics = RandomNodes(random, 3000), dynamics = RandomNodes(random, 2000);
    // The cell reaches 500 units each way and so contains the camera and every random box, leaving
    // the frustum as the only thing that can hide a node.
    const Umbra::Tome* tome = Load(TomeOf(statics, {AABB(Vector3f(0, 0, 0), Vector3f(500, 500, 500))}, {}, FirstCell));
    for (int workers : {0, 1, 3, 7})
    {
        SCOPED_TRACE(workers);
        CreateJobScheduler(workers);
        OcclusionCull cull(module, tome, statics, dynamics);
        // Without this check the test could pass through the fallback, whose lists are the same.
        EXPECT_EQ(cull.output.occlusionEnabled, 1);
        EXPECT_EQ(Found(cull.output.lists[kStaticRenderers]), Expected(cull.parameters, statics, false, false, true));
        EXPECT_EQ(Found(cull.output.lists[kDynamicRenderers]), Expected(cull.parameters, dynamics, false, false, true));
        DestroyJobScheduler();
    }
    module.UnloadTome(tome);
}

TEST_F(ModuleTest, ATomeThatFailsItsQueriesFallsBackToTheFrustum)
{
    std::mt19937 random(22);
    NodeArray statics = RandomNodes(random, 900), dynamics = RandomNodes(random, 700);
    // The flag is stored in the tome, so it loads normally and fails only when it is queried.
    const Umbra::Tome* tome = Load(TomeOf(statics, {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))}, {}, FirstCell,
                                          kocc::kTomeFailQueries));
    CreateJobScheduler(3);
    OcclusionCull cull(module, tome, statics, dynamics);
    EXPECT_EQ(cull.output.occlusionEnabled, 0);
    EXPECT_EQ(Found(cull.output.lists[kStaticRenderers]), Expected(cull.parameters, statics, false, false, true));
    EXPECT_EQ(Found(cull.output.lists[kDynamicRenderers]), Expected(cull.parameters, dynamics, false, false, true));
    DestroyJobScheduler();
    module.UnloadTome(tome);
}

namespace
{
// Room A holds the camera (z in [-20, 20]); room B lies behind it down
// -z (z in [-60, -20]); a door joins them at z = -20.
const AABB kRoomA(Vector3f(0, 0, 0), Vector3f(80, 80, 20));
const AABB kRoomB(Vector3f(0, 0, -40), Vector3f(80, 80, 20));

bool InRoomB(const AABB& box)
{
    // Decided by the centre alone, so a box that straddles the door's plane still belongs to one
    // room.
    return box.m_Center.z < -20.0f;
}

uint64_t RoomOf(const AABB& box)
{
    // Values are cell bits: 1 is cell 0, room A, and 2 is cell 1, room B. This fits as long as the
    // cells are passed in that order.
    return InRoomB(box) ? 2u : 1u;
}
} // namespace

TEST_F(ModuleTest, ClosingTheDoorDropsExactlyTheFarRoomsStaticObjects)
{
    std::mt19937 random(23);
    NodeArray statics, dynamics = RandomNodes(random, 400);
    // Keeps every centre inside one of the two rooms and in front of the camera.
    std::uniform_real_distribution<float> side(-30.0f, 30.0f), depth(-58.0f, -2.0f);
    for (int i = 0; i < 600; ++i)
        statics.Add(DrawnNode(0), AABB(Vector3f(side(random), side(random), depth(random)), Vector3f(0.5f, 0.5f, 0.5f)));
    // The static nodes use the IDs 0 to 599, so 600 is the next free one. The pair {0, 1} names
    // the cells the door joins. The door's state is bit 0 of the gate word, whatever its ID.
    const kocc::Gate door{600, KitBox(AABB(Vector3f(0, 0, -20), Vector3f(2, 2, 0.1f))), {0, 1}};
    const Umbra::Tome* tome = Load(TomeOf(statics, {kRoomA, kRoomB}, {door}, RoomOf));
    SceneCullingParameters camera;
    SetCameraPlanes(camera);
    const std::vector<int32_t> frustum = Expected(camera, statics, false, false, true);
    std::vector<int32_t> roomA;
    for (int32_t i : frustum)
        if (!InRoomB(statics.bounds[i]))
            roomA.push_back(i);
    // Some visible objects have to lie in room B, otherwise an open and a closed door would give
    // the same list and prove nothing.
    ASSERT_LT(roomA.size(), frustum.size());
    CreateJobScheduler(3);
    uint32_t open = 1, closed = 0;
    // The temporary lives to the end of the statement, so Found can still read its lists. Each
    // call overwrites the index arrays of the one before, which is why every result is compared at
    // once.
    EXPECT_EQ(Found(OcclusionCull(module, tome, statics, dynamics, &open).output.lists[0]), frustum);
    EXPECT_EQ(Found(OcclusionCull(module, tome, statics, dynamics, &closed).output.lists[0]), roomA);
    // Outside both rooms every cell is reached.
    EXPECT_EQ(Found(OcclusionCull(module, tome, statics, dynamics, &closed, Vector3f(0, 0, 90)).output.lists[0]),
              frustum);
    // The dynamic nodes never depend on the door.
    EXPECT_EQ(Found(OcclusionCull(module, tome, statics, dynamics, &closed).output.lists[1]),
              Expected(camera, dynamics, false, false, true));
    DestroyJobScheduler();
    module.UnloadTome(tome);
}

TEST_F(ModuleTest, LoadTomeRefusesWhatItCannotUseWithTheWarning)
{
    NodeArray statics;
    statics.Add(DrawnNode(0), AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)));
    const std::vector<uint8_t> good = TomeOf(statics, {kRoomA}, {}, FirstCell);
    {
        // Having no data is not an error: a null pointer or a size of 0 gives null without any
        // message.
        ConsoleCapture capture;
        EXPECT_EQ(module.LoadTome(nullptr, 10), nullptr);
        EXPECT_EQ(module.LoadTome(good.data(), 0), nullptr);
        EXPECT_EQ(capture.Text(), "");
    }
    // Each entry breaks the format in its own way: bytes that are no tome of this kind, a good
    // tome cut short by one byte, and a good one with a single flipped bit.
    std::vector<std::vector<uint8_t>> bad = {{'U', 'M', 'B', 'R', 'A', 0, 0, 0, 1, 2, 3, 4},
                                             std::vector<uint8_t>(good.begin(), good.end() - 1)};
    bad.push_back(good);
    bad.back()[40] ^= 0x10;
    for (const std::vector<uint8_t>& bytes : bad)
    {
        // A new capture for each entry, so a warning from the previous one cannot satisfy this
        // check.
        ConsoleCapture capture;
        EXPECT_EQ(module.LoadTome(bytes.data(), bytes.size()), nullptr);
        EXPECT_NE(capture.Text().find("Loading deprecated Occlusion Culling is not supported. Please rebake the "
                                      "occlusion culling data."),
                  std::string::npos);
    }
    const Umbra::Tome* tome = Load(good);
    EXPECT_EQ(module.GetTomeSize(tome), good.size());
    EXPECT_EQ(std::memcmp(tome, good.data(), good.size()), 0); // the handle is the tome's memory
    EXPECT_EQ(module.GetObjectCount(tome), 1);
    EXPECT_EQ(module.GetObjectUserID(tome, 0), 0);
    // The tome holds one object, so index 1 is the first past the end and yields -1.
    EXPECT_EQ(module.GetObjectUserID(tome, 1), -1);
    module.UnloadTome(tome);
    module.UnloadTome(nullptr);
}

// Damaged bytes of every kind: never a crash (the sanitizer build runs it).
TEST_F(ModuleTest, LoadTomeSurvivesFuzzedBytes)
{
    NodeArray statics;
    for (int i = 0; i < 5; ++i)
        statics.Add(DrawnNode(0), AABB(Vector3f(float(i), 0, -5), Vector3f(1, 1, 1)));
    const kocc::Gate door{5, KitBox(AABB(Vector3f(0, 0, -20), Vector3f(2, 2, 0.1f))), {0, 1}};
    const std::vector<uint8_t> good = TomeOf(statics, {kRoomA, kRoomB}, {door}, RoomOf);
    std::mt19937 random(24);
    ConsoleCapture capture;
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes = good;
        // The three kinds of damage take turns: a truncation, which is always at least one byte
        // shorter, a single flipped bit, and random values in up to four of the bytes 20 to 31 (8
        // * 4 - 12 = 20).
        switch (round % 3)
        {
        case 0: bytes.resize(random() % good.size()); break;
        case 1: bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        default:
            for (int k = 0; k < 4; ++k)
                bytes[8 * 4 - 12 + random() % 12] = static_cast<uint8_t>(random()); // the counts
        }
        // Random values can happen to equal the ones they replace. Such bytes are still a good
        // tome, which would rightly load.
        if (bytes == good)
            continue;
        const Umbra::Tome* tome = module.LoadTome(bytes.data(), bytes.size());
        EXPECT_EQ(tome, nullptr);
        module.UnloadTome(tome);
    }
}

TEST_F(ModuleTest, PortalStatesAndTheirErrors)
{
    NodeArray statics;
    statics.Add(DrawnNode(0), AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)));
    const kocc::Gate door{1, KitBox(AABB(Vector3f(0, 0, -20), Vector3f(2, 2, 0.1f))), {0, 1}};
    const Umbra::Tome* tome = Load(TomeOf(statics, {kRoomA, kRoomB}, {door}, RoomOf));
    uint32_t states = 0;
    ConsoleCapture capture;
    // A null tome is ignored silently, even though the index 5 would be out of range for the tome
    // used below.
    module.SetPortalState(nullptr, &states, 5, true);
    EXPECT_EQ(capture.Text(), "");
    // Gate 0 owns bit 0 of the word, so opening it gives 1 and closing it gives 0 again.
    module.SetPortalState(tome, &states, 0, true);
    EXPECT_EQ(states, 1u);
    module.SetPortalState(tome, &states, 0, false);
    EXPECT_EQ(states, 0u);
    // The tome has one gate, so 1 is just past the end and -1 just before the start. Both must
    // report the error and leave the word as it was.
    for (int index : {1, -1})
    {
        capture.Clear();
        module.SetPortalState(tome, &states, index, true);
        EXPECT_NE(capture.Text().find("Invalid portal index"), std::string::npos);
        EXPECT_EQ(states, 0u);
    }
    module.UnloadTome(tome);
}

TEST(MemInputStream, ShortReadsAndSkips)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    Umbra::MemInputStream stream(bytes, 5);
    uint8_t out[8] = {};
    // A null target skips bytes and still counts them. The next read asks for 8, gets the 5 - 2 =
    // 3 that are left, starting with the value 3, and the one after that returns 0 at the end of
    // the data.
    EXPECT_EQ(stream.Read(nullptr, 2), 2u);
    EXPECT_EQ(stream.Read(out, 8), 3u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(stream.Read(out, 1), 0u);
}
