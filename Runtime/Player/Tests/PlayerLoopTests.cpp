#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"

namespace
{
constexpr int kNetworkUpdateMark = 100;
std::vector<int> gCalls;

template<int Slot>
void RecordHook()
{
    gCalls.push_back(Slot);
}

template<int... Slots>
void FillEveryHook(std::integer_sequence<int, Slots...>)
{
    ((GetPlayerLoopHooks().slots[Slots] = RecordHook<Slots>), ...);
}

class PollingNetworkManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 149;
    PollingNetworkManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void NetworkUpdate() override { gCalls.push_back(kNetworkUpdateMark); }
};

void RegisterNetworkModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register([] {
        RegisterClassCallbacks(PollingNetworkManager::kClassID, [] {
            RegisterClassAfterBase<PollingNetworkManager, GlobalGameManager>("NetworkManager", false);
        }, nullptr, nullptr, nullptr);
    });
}

void StartEngineWithFirstScene(const std::string& data, const std::string& contents)
{
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data, contents));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    PlayerStartFirstScene();
}

class PlayerLoopTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        WriteData(MainDataDescription());
    }
};

TEST_F(PlayerLoopTest, AFrameCallsEveryHookAtItsPointAndEachFixedStepOwed)
{
    RunWithFreshEngine([&] {
        RegisterNetworkModule();
        StartEngineWithFirstScene(DataFolder(), ContentsFolder());
        FillEveryHook(std::make_integer_sequence<int, kPlayerLoopHookCount>());
        // The fixed clock lags the frame clock by a little over three steps.
        GetTimeManagerPtr()->SetFixedTime(-3.25 * kFixedTimeStep);

        PlayerLoop();

        std::vector<int> expected = {18, 17, 37, 34, 19, 14, 30};
        size_t fixedSteps = std::count(gCalls.begin(), gCalls.end(), 31);
        EXPECT_GE(fixedSteps, 3u);
        for (size_t step = 0; step < fixedSteps; ++step)
        {
            expected.push_back(31);
            if (step == 0)
                expected.push_back(6);
            expected.insert(expected.end(), {25, 10, 2, 8, 28});
        }
        expected.insert(expected.end(), {3, 7, 41, 0, 32, 23, 1, 26, 10, 27, kNetworkUpdateMark, 20, 14, 15, 16,
                                         36, 38, 24, 22, 21, 33, 11, 12, 39});
        EXPECT_EQ(gCalls, expected);
        EXPECT_EQ(GetTimeManagerPtr()->GetFrameCount(), 1);
        EXPECT_FALSE(GetTimeManagerPtr()->IsInsideFixedStep());
        PlayerCleanup(true);
    });
}

TEST_F(PlayerLoopTest, ANestedCallIsRefusedBeforeTimeMoves)
{
    RunWithFreshEngine([&] {
        StartEngineWithFirstScene(DataFolder(), ContentsFolder());
        GetPlayerLoopHooks().slots[kHookFontHousekeeping] = [] { PlayerLoop(); };
        int framesBefore = GetPlayerLoopFrameCount();
        ConsoleCapture console;

        PlayerLoop();

        EXPECT_NE(console.Text().find("PlayerLoop called recursively!"), std::string::npos);
        EXPECT_EQ(GetTimeManagerPtr()->GetFrameCount(), 1);
        EXPECT_EQ(GetPlayerLoopFrameCount(), framesBefore + 1);
        GetPlayerLoopHooks().slots[kHookFontHousekeeping] = nullptr;
        PlayerCleanup(true);
    });
}

TEST_F(PlayerLoopTest, FramesRunWithoutAnEngine)
{
    ASSERT_FALSE(IsEngineInitialized());
    int framesBefore = GetPlayerLoopFrameCount();
    PlayerLoop();
    PlayerLoop();
    EXPECT_EQ(GetPlayerLoopFrameCount(), framesBefore + 2);
}
} // namespace
