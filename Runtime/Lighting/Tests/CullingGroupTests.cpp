/*
 * Culls groups of bounding spheres through the shared manager and checks the visible bit, the
 * distance band and the events that come out. The parameterised tests run once without a job
 * scheduler and once with seven workers, and expect the same results. The fixture points the event
 * hook at RecordEvents, which gathers the calls in gCalls, and puts default hooks back afterwards.
 * The manager outlives each test, so groups have to leave it before the next one counts its
 * entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/UmbraModule.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Kits/Occlusion/Tome.h"

namespace
{
constexpr int kCamera = 1001, kOtherCamera = 1002;

// A camera at the origin looking down -z: 60 degrees, square, near 0.5, far 100.
SceneCullingParameters CameraParameters()
{
    SceneCullingParameters parameters;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
    Plane planes[6];
    // No view matrix is applied, so the planes are already in world space for a camera at the
    // origin.
    ExtractProjectionPlanes(projection, planes);
    SetCullingPlanes(parameters, planes, 6);
    return parameters;
}

struct Call
{
    CullingGroup* group;
    std::vector<CullingGroupEvent> events;
};
std::vector<Call> gCalls;

void RecordEvents(CullingGroup& group, const CullingGroupEvent* events, int count)
{
    // Copied, so a test can read the events after the hook has returned.
    gCalls.push_back({&group, std::vector<CullingGroupEvent>(events, events + count)});
}

// Writes index:previous>this and a space for each event: "3:0>128 " is sphere 3 going from state 0
// to visible in band 0.
std::string Describe(const std::vector<CullingGroupEvent>& events)
{
    std::string text;
    for (const CullingGroupEvent& e : events)
        text += std::to_string(e.index) + ":" + std::to_string(e.previousState) + ">" + std::to_string(e.thisState) + " ";
    return text;
}

class CullingGroupTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (GetParam() > 0)
            CreateJobScheduler(GetParam());
        GetCullingGroupHooks().sendEvents = RecordEvents;
        gCalls.clear();
    }
    void TearDown() override
    {
        GetCullingGroupHooks() = CullingGroupHooks();
        if (GetParam() > 0)
            DestroyJobScheduler();
    }
    void Cull(int camera)
    {
        SceneCullingParameters parameters = CameraParameters();
        SceneCullingOutput output;
        GetCullingGroupManager().CullForCamera(parameters, camera, output, JobFence());
    }
    // Spheres down the view axis at z = -5, -10, -15, ... (radius 1), the
    // third one behind the camera.
    static std::vector<Sphere> Row(int count)
    {
        std::vector<Sphere> spheres;
        for (int i = 0; i < count; ++i)
            spheres.emplace_back(Vector3f(0.0f, 0.0f, i == 2 ? 20.0f : -5.0f * float(i + 1)), 1.0f);
        return spheres;
    }
    void Use(CullingGroup& group, const std::vector<Sphere>& spheres, int camera = kCamera)
    {
        group.SetBoundingSpheres(spheres.data(), static_cast<int>(spheres.size()));
        group.SetBoundingSphereCount(static_cast<int>(spheres.size()));
        group.targetCamera = camera;
        GetCullingGroupManager().Add(group);
    }
};
} // namespace

TEST_P(CullingGroupTest, VisibleSpheresAreReportedFirstThenTheOthers)
{
    const std::vector<Sphere> spheres = Row(4);
    CullingGroup group;
    Use(group, spheres);
    Cull(kCamera);
    // A cull for the target camera calls the hook twice even when there is nothing to report: once
    // for visible spheres, once for the rest.
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(Describe(gCalls[0].events), "0:0>128 1:0>128 3:0>128 ");
    EXPECT_EQ(Describe(gCalls[1].events), ""); // sphere 2 was and stays hidden
    EXPECT_TRUE(group.IsVisible(0));
    EXPECT_FALSE(group.IsVisible(2));
    EXPECT_FALSE(group.IsVisible(4));
    // Nothing changed: still two calls, both empty.
    gCalls.clear();
    Cull(kCamera);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_TRUE(gCalls[0].events.empty() && gCalls[1].events.empty());
    // Another camera: every visible bit goes, no events, previousState kept.
    gCalls.clear();
    Cull(kOtherCamera);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(group.IsVisible(0));
    // previousState holds what was last reported, so on the return to the target camera 128 is
    // compared with 128 and no event results.
    EXPECT_EQ(group.previousState[0], kCullingGroupVisibleBit);
    // Back to the target camera: the bits return, unchanged against what was reported.
    Cull(kCamera);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_TRUE(gCalls[0].events.empty() && gCalls[1].events.empty());
}

// Thresholds 10 and 20 in distance; a sphere's value is distance² - r².
TEST_P(CullingGroupTest, DistanceBandsAndTheLastBand)
{
    struct Case
    {
        float z, radius;
        int band;
        bool visible, visibleWithoutBeyond;
    };
    // sqrt(100 + 1) - 10 - ... : value exactly 100 stays in band 0.
    const Case cases[] = {
        {-std::sqrt(101.0f), 1.0f, 0, true, true},   // exactly at 10
        {-10.5f, 0.0f, 1, true, true},                // past 10
        {-20.0f, 0.0f, 1, true, true},                // exactly at 20
        {-30.0f, 0.0f, 2, true, false},               // beyond the last threshold
        {30.0f, 0.0f, 2, false, false},               // behind the camera
    };
    // The values compare with 10² = 100 and 20² = 400: 101 - 1 = 100 stays in band 0, 10.5² =
    // 110.25 falls in band 1, 400 is still band 1 and 900 is band 2. Reaching a threshold does not
    // cross it.
    std::vector<Sphere> spheres;
    for (const Case& c : cases)
        spheres.emplace_back(Vector3f(0.0f, 0.0f, c.z), c.radius);
    const float distances[] = {10.0f, 20.0f};
    for (uint8_t keep : {1, 0})
    {
        CullingGroup group;
        Use(group, spheres);
        ASSERT_TRUE(group.SetBoundingDistances(distances, 2));
        group.SetDistanceReferencePoint(Vector3f(0.0f, 0.0f, 0.0f));
        group.keepBeyondLastBand = keep;
        Cull(kCamera);
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            SCOPED_TRACE(i);
            // The band is the same for both settings; keepBeyondLastBand 0 only takes the visible
            // bit from the sphere at z = -30.
            EXPECT_EQ(group.GetDistance(static_cast<int>(i)), cases[i].band);
            EXPECT_EQ(group.IsVisible(static_cast<int>(i)), keep ? cases[i].visible : cases[i].visibleWithoutBeyond);
        }
        // Another camera rewrites the bands with the visible bit clear.
        Cull(kOtherCamera);
        EXPECT_EQ(group.state[0], 0);
        // This is band 2 with the visible bit clear; with the bit set it would read 130.
        EXPECT_EQ(group.state[3], 2);
    }
}

// Without distance bands there is no band beyond the last one: a group
// that does not keep that band still sees its spheres in the frustum.
TEST_P(CullingGroupTest, AGroupWithoutBandsKeepsItsVisibleSpheresWhateverTheLastBandSetting)
{
    const std::vector<Sphere> spheres = Row(4);
    CullingGroup group;
    Use(group, spheres);
    // This setting hides spheres past the last threshold, but no thresholds are set here, so the
    // events equal those of the first test.
    group.keepBeyondLastBand = 0;
    Cull(kCamera);
    EXPECT_TRUE(group.IsVisible(0));
    EXPECT_TRUE(group.IsVisible(1));
    EXPECT_FALSE(group.IsVisible(2));
    EXPECT_TRUE(group.IsVisible(3));
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(Describe(gCalls[0].events), "0:0>128 1:0>128 3:0>128 ");
}

TEST_P(CullingGroupTest, ManySpheresOverSeveralGroupsMatchTheirSingleCulls)
{
    // The remainders scatter the spheres inside and outside the frustum, and `b` runs to z = -299,
    // well past the far plane at 100, so both outcomes occur. The expected value is a direct plane
    // test of each sphere, which shows up a result written to the wrong sphere or group.
    std::vector<Sphere> a, b;
    for (int i = 0; i < 700; ++i)
        a.emplace_back(Vector3f(float(i % 37) - 18.0f, float(i % 11) - 5.0f, -float(i % 97)), 0.5f);
    for (int i = 0; i < 300; ++i)
        b.emplace_back(Vector3f(float(i % 13) * 4.0f - 26.0f, 0.0f, -float(i)), 1.0f);
    CullingGroup first, second;
    Use(first, a);
    Use(second, b);
    Cull(kCamera);
    const SceneCullingParameters parameters = CameraParameters();
    for (CullingGroup* group : {&first, &second})
        for (int i = 0; i < group->sphereCount; ++i)
            EXPECT_EQ(group->IsVisible(i), IntersectSpherePackedPlanes(group->spheres[i], parameters.packedPlanes,
                                                                        parameters.packedPlaneCount))
                << i;
}

// With occlusion on, the occlusion buffer decides: here it was made for a
// view that keeps only x >= 0, while the camera's planes keep both sides.
TEST_P(CullingGroupTest, WithOcclusionVisibilityFollowsTheOcclusionBuffer)
{
    UmbraModule module;
    SetIUmbra(&module);
    kocc::TomeDescription description;
    description.cells.resize(1);
    const std::vector<uint8_t> bytes = kocc::BuildTome(description);
    const Umbra::Tome* tome = module.LoadTome(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);
    SceneCullingParameters rightHalf;
    const Plane keepRight(Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
    SetCullingPlanes(rightHalf, &keepRight, 1);
    rightHalf.occlusionData = tome;
    SceneCullingOutput output;
    output.visibility = module.CreateVisibility(tome, nullptr, kMemTempAlloc);
    output.occlusionEnabled = 1;
    ASSERT_FALSE(module.QueryVisibility(output.visibility, rightHalf, 0, 0, 1));
    // At depth 10 the 60-degree frustum reaches 10 x tan 30 = 5.77 to each side, so both spheres
    // pass the camera's planes and the occlusion buffer alone hides the first.
    const std::vector<Sphere> spheres = {Sphere(Vector3f(-3, 0, -10), 1), Sphere(Vector3f(3, 0, -10), 1)};
    CullingGroup group;
    Use(group, spheres);
    const SceneCullingParameters camera = CameraParameters();
    GetCullingGroupManager().CullForCamera(camera, kCamera, output, JobFence());
    EXPECT_FALSE(group.IsVisible(0));
    EXPECT_TRUE(group.IsVisible(1));
    // The visibility was made from the tome, so it is destroyed first. The interface pointer is
    // cleared before the local module goes out of scope.
    module.DestroyVisibility(output.visibility, 1, kMemTempAlloc);
    module.UnloadTome(tome);
    SetIUmbra(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Workers, CullingGroupTest, ::testing::Values(0, 7));

// The band shares the state with the visible bit, 128. A count of n distances gives bands 0 to n,
// so 127 is the largest count whose last band stays below that bit. A refused call leaves the
// earlier count in place.
TEST(CullingGroup, MoreThan127DistancesAreRefused)
{
    CullingGroup group;
    std::vector<float> distances(128, 1.0f);
    ConsoleCapture capture;
    EXPECT_TRUE(group.SetBoundingDistances(distances.data(), 127));
    EXPECT_EQ(group.bandCount, 127u);
    EXPECT_FALSE(group.SetBoundingDistances(distances.data(), 128));
    EXPECT_EQ(group.bandCount, 127u);
    EXPECT_NE(capture.Text().find("at most 127 bounding distances"), std::string::npos);
}

TEST(CullingGroup, TheManagerMovesItsLastGroupIntoARemovedOnesPlace)
{
    CullingGroupManager& manager = GetCullingGroupManager();
    // On the heap so that it can be destroyed while b and c stay registered; its destruction takes
    // it out of the manager.
    auto* a = new CullingGroup;
    CullingGroup b, c;
    manager.Add(*a);
    manager.Add(b);
    manager.Add(c);
    delete a;
    ASSERT_EQ(manager.GetGroups().size(), 2u);
    // From [a, b, c] the last entry fills slot 0, giving [c, b]; removing c then moves b from 1 to
    // 0. The list does not keep its order, and managerIndex is -1 for a group that was removed.
    EXPECT_EQ(manager.GetGroups()[0], &c);
    EXPECT_EQ(c.managerIndex, 0);
    manager.Remove(c);
    EXPECT_EQ(c.managerIndex, -1);
    EXPECT_EQ(b.managerIndex, 0);
    manager.Remove(b);
}
