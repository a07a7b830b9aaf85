// LOD selection per camera: switch distances, the maximum LOD level,
// animated cross-fades, the once-per-millisecond rule and renderer fades.
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"

namespace
{
// The time in seconds that the LOD code sees. It lives outside the fixture so that the clock
// lambda can read it without a capture.
double gNow = 100.0;

class LODSelectionTest : public RendererTest
{
protected:
    void SetUp() override
    {
        gNow = 100.0;
        CameraLODData::SetClock([] { return gNow; });
    }
    void TearDown() override
    {
        RendererTest::TearDown();
        // The clock, the maximum level and the data kept for the null camera belong to shared
        // state that outlives the fixture. Left in place, they would change the selections of
        // later tests.
        CameraLODData::SetClock(nullptr);
        GetLODGroupManager().SetMaximumLODLevel(0);
        GetLODGroupManager().RemoveCamera(nullptr);
    }
    // A registered group at the origin with the given LOD heights.
    LODGroup& NewGroup(std::vector<float> heights, int fadeMode = 0, bool animate = false)
    {
        LODGroup& group = Get<LODGroup>(NewGameObject("LODGroup"));
        std::vector<LOD> lods;
        for (float h : heights)
            lods.push_back(LOD{h, 0.0f, {}});
        group.SetLODs(lods);
        group.SetFadeMode(fadeMode);
        group.SetAnimateCrossFading(animate);
        // Registration comes last, so that the record is built from the levels and fade settings
        // made above.
        group.RefreshRegistration();
        return group;
    }
    // The selection of a 60-degree camera on the z axis at `distance`,
    // a frame of `deltaTime` later than the previous one.
    std::pair<uint16_t, float> Select(const LODGroup& group, float distance, float deltaTime = 0.1f,
                                      double advance = 0.1)
    {
        // The clock and the frame time are separate inputs: `advance` decides whether a new
        // selection is made at all, `deltaTime` how far a running fade moves. The default advance
        // of 0.1 s is well past the one-millisecond limit.
        gNow += advance;
        CullingParameters parameters;
        parameters.fieldOfView = 60.0f;
        parameters.lodPosition = Vector3f(0, 0, -distance);
        const LODDataView view = GetLODGroupManager().GetLODDataForCamera(parameters, nullptr, deltaTime);
        return {view.masks[group.GetGroupIndex()], view.fades[group.GetGroupIndex()]};
    }
};

TEST_F(LODSelectionTest, SwitchDistancesFollowHeightsFieldOfViewAndBias)
{
    LODGroup& group = NewGroup({0.6f, 0.3f, 0.1f});
    const LODGroupData& record = GetLODGroupManager().GetRecord(group.GetGroupIndex());
    // The record holds distances without the field of view. For 60 degrees the factor is 2 *
    // tan(30°) = 1.1547, so the first level ends at 1 / 0.6 / 1.1547 = 1.443 units from the
    // camera.
    const float factor = 2.0f * std::tan(3.14159265f / 6.0f);
    EXPECT_NEAR(record.switchDistances[0] / factor, 1.443f, 1e-3f);
    EXPECT_NEAR(record.switchDistances[1] / factor, 2.887f, 1e-3f);
    EXPECT_NEAR(record.switchDistances[2] / factor, 8.660f, 1e-3f);
    const struct
    {
        // The first three distances lie just inside the ends of their levels (1.443, 2.887 and
        // 8.660); the last lies past them all.
        float distance;
        uint16_t mask;
    } cases[] = {{1.4f, 0b1}, {2.8f, 0b10}, {8.6f, 0b100}, {9.0f, 0b1000}}; // 0b1000: beyond every LOD
    for (const auto& c : cases)
        EXPECT_EQ(Select(group, c.distance).first, c.mask) << c.distance;
    // At 0.5 units level 0 would be chosen. A maximum level of 1 makes level 1 the finest that may
    // be shown.
    GetLODGroupManager().SetMaximumLODLevel(1);
    EXPECT_EQ(Select(group, 0.5f).first, 0b10);
}

TEST_F(LODSelectionTest, AnimatedCrossFadeRisesByTheFrameTimeOverHalfASecond)
{
    LODGroup& group = NewGroup({0.6f, 0.3f, 0.1f}, 1, true);
    // The camera's first selection has no earlier level to fade from, so it shows level 1 alone at
    // once.
    EXPECT_EQ(Select(group, 2.0f).first, 0b10);
    // The frame in which the level changes only starts the fade: both levels are selected and the
    // fade is still 0. Each later frame adds 0.1 / 0.5 = 0.2.
    std::pair<uint16_t, float> s = Select(group, 1.0f);
    EXPECT_EQ(s.first, 0b11);
    EXPECT_EQ(s.second, 0.0f);
    for (int frame = 1; frame <= 4; ++frame)
    {
        s = Select(group, 1.0f);
        EXPECT_EQ(s.first, 0b11);
        EXPECT_NEAR(s.second, 0.2f * float(frame), 1e-5f);
    }
    // The fifth step reaches 1, which ends the fade: the old level's bit goes and the fade value
    // returns to 0.
    s = Select(group, 1.0f);
    EXPECT_EQ(s, (std::pair<uint16_t, float>{0b1, 0.0f}));
}

TEST_F(LODSelectionTest, SelectionsWithinAMillisecondAreTheSame)
{
    LODGroup& group = NewGroup({0.6f, 0.3f, 0.1f});
    EXPECT_EQ(Select(group, 1.0f).first, 0b1);
    // Half a millisecond has passed. Distance 5 belongs to level 2, which the next call, a full
    // 0.1 s later, does select.
    EXPECT_EQ(Select(group, 5.0f, 0.1f, 0.0005).first, 0b1); // the camera moved, the selection stands
    EXPECT_EQ(Select(group, 5.0f).first, 0b100);
}

TEST_F(LODSelectionTest, EighthLODStillFadesOutAnimated)
{
    LODGroup& group = NewGroup({0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f}, 1, true);
    // Level 7 covers distances from 4.33 to 8.66, so 8 selects its bit, 0x80.
    EXPECT_EQ(Select(group, 8.0f).first, 0x80);
    // Past the last level the selection moves to bit 8, the one for nothing shown, which is why
    // masks need more than eight bits. The fade belongs to the lower bit, here the outgoing level,
    // so it starts at 1 and falls by 0.125 / 0.5 = 0.25 a frame.
    std::pair<uint16_t, float> s = Select(group, 20.0f, 0.125f);
    EXPECT_EQ(s, (std::pair<uint16_t, float>{0x180, 1.0f}));
    s = Select(group, 20.0f, 0.125f);
    EXPECT_EQ(s, (std::pair<uint16_t, float>{0x180, 0.75f}));
    // The remaining steps give 0.5, 0.25 and 0; at 0 only bit 8 is left.
    for (int frame = 0; frame < 3; ++frame)
        s = Select(group, 20.0f, 0.125f);
    EXPECT_EQ(s, (std::pair<uint16_t, float>{0x100, 0.0f}));
}

// During a cross-fade a renderer in the lower level gets the fade itself and one in the upper
// level gets 1 minus it, so 0.6 gives 0.6 and 0.4. Renderers in both levels or in neither get 0,
// so the ends of a fade are held at 0.0001 and 0.9999, and an even 0.5 becomes 0.4999 on both
// sides. With a single level selected, a positive fade comes back negated and a negative one gives
// 0.
TEST(LODFade, RendererFadesDependOnItsPlaceInTheCrossFade)
{
    const struct
    {
        uint16_t selection;
        float fade;
        uint32_t renderer;
        float expected;
    } cases[] = {
        {0b11, 0.6f, 0b01, 0.6f},    {0b11, 0.6f, 0b10, 0.4f},   {0b11, 0.5f, 0b01, 0.4999f},
        {0b11, 0.5f, 0b10, 0.4999f}, {0b11, 0.0f, 0b01, 0.0001f}, {0b11, 0.0f, 0b10, 0.9999f},
        {0b11, 0.3f, 0b11, 0.0f},    {0b10, 0.3f, 0b10, -0.3f},  {0b10, -0.3f, 0b10, 0.0f},
        {0b11, 0.6f, 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Entry 0 stands for the empty record, so the case under test sits at index 1, the group
        // index passed below.
        const uint16_t masks[2] = {0, c.selection};
        const float fades[2] = {0.0f, c.fade};
        EXPECT_NEAR(LODGroupManager::CalculateLODFade(1, c.renderer, masks, fades), c.expected, 1e-6f)
            << c.selection << " " << c.fade << " " << c.renderer;
    }
}
} // namespace

namespace
{
// Managers are numbered by a handle allocator: the engine's own is 0, a
// further manager takes the next free number and gives it back when destroyed.
TEST(LODGroupManagerIndex, TheEnginesManagerIsZeroAndOthersReuseFreedNumbers)
{
    EXPECT_EQ(GetLODGroupManager().GetManagerIndex(), 0);
    const size_t before = GetLODGroupManagerIndexCount();
    int first;
    {
        LODGroupManager trees(kMemRenderer);
        first = trees.GetManagerIndex();
        EXPECT_GE(first, 1);
        LODGroupManager more(kMemRenderer);
        EXPECT_NE(more.GetManagerIndex(), first);
        // The count covers the numbers handed out so far, so it must exceed the highest number in
        // use. It does not drop when managers are destroyed, as the checks after this block rely
        // on.
        EXPECT_GE(GetLODGroupManagerIndexCount(), size_t(std::max(first, more.GetManagerIndex()) + 1));
    }
    const size_t handedOut = GetLODGroupManagerIndexCount();
    EXPECT_GE(handedOut, before);
    LODGroupManager again(kMemRenderer);
    // The most recently freed number (the first manager's, destroyed last)
    // comes back first; nothing new is handed out.
    EXPECT_EQ(again.GetManagerIndex(), first);
    EXPECT_EQ(GetLODGroupManagerIndexCount(), handedOut);
}
} // namespace
