// The animation module in a started engine: its classes and interfaces
// from start-up to clean-up, and the director's hooks at their places in
// the player loop's frame. Each test starts a fresh engine in a child
// process (the player tests' start-up harness).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Animation/Module/AnimationModule.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/BoneMatrixJob.h"

namespace
{
double gHostNow = 0.0;
PlayerLoopHookFunction gDirectorHooks[kPlayerLoopHookCount] = {};

std::vector<std::string>& Journal()
{
    return RecordingPlayer::Journal();
}

// Every other slot journals its number; the director's journal theirs and run.
template<int Slot>
void RecordHook()
{
    Journal().push_back(std::to_string(Slot));
    if (gDirectorHooks[Slot] != nullptr)
        gDirectorHooks[Slot]();
}

template<int... Slots>
void RecordEveryHook(std::integer_sequence<int, Slots...>)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    ((gDirectorHooks[Slots] = Slots >= kHookDirectorAfterUpdate && Slots <= kHookDirectorPrepareFixedStep
                                  ? hooks.slots[Slots]
                                  : nullptr),
     ...);
    ((hooks.slots[Slots] = RecordHook<Slots>), ...);
}

void StartEngine(const std::string& data, const std::string& contents)
{
    gHostNow = 10.0;
    TimeManager::SetHostClock([] { return gHostNow; });
    RegisterAnimationModule();
    RegisterMeshRendererModule();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data, contents));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    PlayerStartFirstScene();
}

class DirectorLoopTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        WriteData(MainDataDescription());
    }
};

// The same frame with a given number of job workers: the started engine's
// scheduler (one worker fewer than the machine's processors) is replaced
// before the first frame, while no job is in flight.
class DirectorLoopWorkersTest : public DirectorLoopTest, public testing::WithParamInterface<int>
{
};
} // namespace

TEST_F(DirectorLoopTest, TheModuleIsThereFromStartUpToCleanUp)
{
    RunWithFreshEngine([&] {
        StartEngine(DataFolder(), ContentsFolder());
        for (const auto& [classID, name] : std::vector<std::pair<int, const char*>>{
                 {111, "Animation"}, {74, "AnimationClip"}, {93, "RuntimeAnimatorController"},
                 {91, "AnimatorController"}, {95, "Animator"}, {90, "Avatar"}, {207, "Motion"},
                 {221, "AnimatorOverrideController"}})
        {
            ASSERT_NE(FindClassInfo(classID), nullptr) << name;
            EXPECT_STREQ(ClassIDToName(classID), name);
        }
        EXPECT_EQ(GetBaseClassID(111), 8);
        EXPECT_NE(GetIAnimation(), nullptr);
        EXPECT_NE(GetIAnimationStateNetworkProvider(), nullptr);
        EXPECT_NE(GetBoneMatrixCallback(), nullptr);
        // The curve bindings of the renderers (blend shapes, materials,
        // sprites) reached the animation module's cache during start-up,
        // which installs the module before the classes initialise. (The
        // script fields' type 24 comes with the scripting module, not
        // started here.)
        for (int type = 20; type <= 23; ++type)
            EXPECT_NE(GetPropertyBindingCache()->GetCustomBinding(type), nullptr) << type;
        PlayerCleanup(true);
        EXPECT_EQ(GetIAnimation(), nullptr);
        EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
        EXPECT_EQ(GetBoneMatrixCallback(), nullptr);
    });
}

// Hook 30 once per frame; hook 31 and stages 0 and 1 once per fixed step;
// stages 2 to 6 at their places after Update, the delayed calls, the legacy
// animation, LateUpdate and late in the frame.
TEST_P(DirectorLoopWorkersTest, TheStagesRunAtTheirPlacesInTheFrame)
{
    RunWithFreshEngine([&] {
        StartEngine(DataFolder(), ContentsFolder());
        DestroyJobScheduler();
        CreateJobScheduler(GetParam());
        RecordEveryHook(std::make_integer_sequence<int, kPlayerLoopHookCount>());
        RecordingPlayable root;
        RecordingPlayer* player = RecordingPlayer::Make(1, 2, true);
        player->Play(&root, nullptr);
        PlayerLoop();
        gHostNow += 0.02;
        PlayerLoop();
        Journal().clear();
        const double before = player->GetTime();
        gHostNow += 0.065;  // three fixed steps owed

        PlayerLoop();

        const std::set<std::string> shown = {"10", "23", "24", "25", "26", "27", "28", "29", "30", "31"};
        std::vector<std::string> seen;
        for (const std::string& entry : Journal())
            if (shown.count(entry) || entry.rfind("stage ", 0) == 0)
                seen.push_back(entry);
        std::vector<std::string> expected = {"30"};
        for (int step = 0; step < 3; ++step)
            expected.insert(expected.end(), {"31", "25", "stage 0", "10", "28", "stage 1"});
        expected.insert(expected.end(), {"23", "stage 2", "26", "stage 3", "10", "27", "stage 4", "24", "stage 5",
                                         "29", "stage 6"});
        EXPECT_EQ(seen, expected);
        EXPECT_NEAR(player->GetTime() - before, 0.065, 1e-6);  // one frame-clock advance
        EXPECT_GE(root.processes, 3);
        DeleteSingleObject(player);
        PlayerCleanup(true);
    });
}

INSTANTIATE_TEST_SUITE_P(Workers, DirectorLoopWorkersTest, testing::Values(0, 7),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workers"; });
