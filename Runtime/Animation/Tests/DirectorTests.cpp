#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Objects/Object.h"

namespace
{
// Every test leaves the director as it found it: its players destroyed and
// their graphs freed at the next flush.
class DirectorTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (RecordingPlayer* player : m_Players)
            DeleteSingleObject(player);
        DirectorManager& director = GetDirectorManager();
        director.FlushGraphRemovals();
        EXPECT_TRUE(director.GetFrameTimeGraphs().empty());
        EXPECT_TRUE(director.GetFixedTimeGraphs().empty());
        for (int stage = 0; stage < DirectorManager::kStageCount; ++stage)
        {
            EXPECT_TRUE(director.GetPrepareInJobList(stage).empty());
            EXPECT_TRUE(director.GetPrepareOnMainThreadList(stage).empty());
        }
    }

    RecordingPlayer& NewPlayer(int timeUpdateMode = 1, int stage = 2)
    {
        m_Players.push_back(RecordingPlayer::Make(timeUpdateMode, stage));
        return *m_Players.back();
    }
    void DestroyPlayer(RecordingPlayer& player)
    {
        m_Players.erase(std::find(m_Players.begin(), m_Players.end(), &player));
        DeleteSingleObject(&player);
    }

    std::vector<RecordingPlayer*> m_Players;
};

class DirectorStageTest : public DirectorTest, public testing::WithParamInterface<int>
{
protected:
    WorkerScope m_Workers{GetParam()};
    ManualClock m_Clock;
};

bool Contains(const PlayableBindingList& list, const DirectorPlayer& player)
{
    return std::any_of(list.begin(), list.end(), [&](const PlayableBinding& b) { return b.player == &player; });
}
} // namespace

TEST_F(DirectorTest, AnAdvanceMovesTheClockByTheDelta)
{
    RecordingPlayable root;
    RecordingPlayer& player = NewPlayer();
    EXPECT_EQ(player.GetTime(), 0.0);  // no graph yet
    player.Play(&root, nullptr);
    PlayableGraphState& graph = *player.GetGraphState();
    player.SetTime(5.0);
    const uint32_t frameID = graph.frame.frameID;
    graph.frame.flags = FrameData::kTopologyChanged;
    graph.AdvanceTime(0.1f);
    EXPECT_EQ(graph.frame.lastTime, 5.0);
    EXPECT_NEAR(player.GetTime(), 5.1, 1e-6);
    EXPECT_EQ(graph.frame.frameID, frameID + 1);
    EXPECT_EQ(graph.frame.flags, 0u);
    EXPECT_EQ(graph.frame.timeScale, 1.0f);  // without a time manager
}

TEST_F(DirectorTest, PlayingBindsTheRootAndPreparesItOnce)
{
    RecordingPlayable root, child;
    ASSERT_TRUE(ConnectPlayables(&child, &root, 0, -1));
    RecordingPlayer& player = NewPlayer();
    player.Play(&root, nullptr);
    PlayableGraphState* first = player.GetGraphState();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(root.GetOutput(0), kDirectorPlayerOutput);
    EXPECT_EQ(root.prepares, 1);
    EXPECT_EQ(child.prepares, 1);
    EXPECT_EQ(first->stage, 2);
    EXPECT_TRUE(first->playing);
    EXPECT_EQ(first->frame.jobSafe, 1);
    ASSERT_EQ(first->roots.size(), 1u);
    EXPECT_EQ(first->outputPorts[0], 0);
    EXPECT_TRUE(Contains(GetDirectorManager().GetPrepareInJobList(2), player));

    // A playing graph keeps its stage.
    player.stage = 4;
    player.ApplyUpdateStage();
    EXPECT_EQ(first->stage, 2);

    // Playing again replaces the graph at once; the first leaves at the next flush.
    player.Play(&root, nullptr);
    EXPECT_NE(player.GetGraphState(), first);
    EXPECT_EQ(player.GetGraphState()->stage, 4);  // a new graph takes the player's stage
    GetDirectorManager().FlushGraphRemovals();
    EXPECT_EQ(GetDirectorManager().GetFrameTimeGraphs().size(), 1u);
    EXPECT_TRUE(GetDirectorManager().GetPrepareInJobList(2).empty());
    EXPECT_EQ(GetDirectorManager().GetPrepareInJobList(4).size(), 1u);
}

TEST_F(DirectorTest, BindingErrorsAreReported)
{
    AnimationLog log;
    RecordingPlayable root, other;
    ASSERT_TRUE(ConnectPlayables(&root, &other, 0, -1));
    RecordingPlayer& player = NewPlayer();
    player.Play(nullptr, nullptr);
    EXPECT_TRUE(player.GetGraphState()->roots.empty());
    player.GetGraphState()->Bind(&root, nullptr, -1, nullptr);
    // A root that feeds a playable is bound all the same.
    player.Play(&root, nullptr);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "The playable you are trying to bind is null.", "The player you are trying to bind is null.",
                               "Cannot connect output 0, it is already connected, the tree topology will be invalid. "
                               "Disconnect it first"}));
    EXPECT_EQ(player.GetGraphState()->roots.size(), 1u);
    EXPECT_EQ(root.GetOutput(0), &other);
}

TEST_F(DirectorTest, AManualGraphIsNeverAdvancedOrEvaluated)
{
    ManualClock clock;
    RecordingPlayable root;
    RecordingPlayer& player = NewPlayer(PlayableGraphState::kManual);
    player.Play(&root, nullptr);
    EXPECT_EQ(root.prepares, 1);  // the walk at bind time
    DirectorManager& director = GetDirectorManager();
    EXPECT_TRUE(director.GetFrameTimeGraphs().empty());
    for (int frame = 0; frame < 3; ++frame)
    {
        clock.Tick(0.05);
        director.PrepareFixedFrame();
        director.PrepareFixedStep();
        for (int stage = 0; stage < DirectorManager::kStageCount; ++stage)
            director.ExecuteStage(stage);
    }
    EXPECT_EQ(player.GetTime(), 0.0);
    EXPECT_EQ(player.GetGraphState()->frame.frameID, 0u);
    EXPECT_EQ(root.prepares, 1);
    EXPECT_EQ(root.processes, 0);
}

TEST_P(DirectorStageTest, ANativeGraphIsPreparedInAJobThenProcessed)
{
    RecordingPlayable root, child;
    ASSERT_TRUE(ConnectPlayables(&child, &root, 0, -1));
    RecordingPlayer& player = NewPlayer();
    player.Play(&root, nullptr);
    ASSERT_TRUE(Contains(GetDirectorManager().GetPrepareInJobList(2), player));
    GetDirectorManager().ExecuteStage(2);
    EXPECT_EQ(root.prepares, 2);
    EXPECT_EQ(child.prepares, 2);
    EXPECT_EQ(root.processes, 1);
    EXPECT_EQ(child.processes, 1);
    EXPECT_EQ(root.lastPlayer, &player);
    // No other stage touches it.
    for (int stage : {0, 1, 3, 4, 5, 6})
        GetDirectorManager().ExecuteStage(stage);
    EXPECT_EQ(root.prepares, 2);
    EXPECT_EQ(player.topologyChanges, 0);
}

TEST_P(DirectorStageTest, AReplacedInputIsOneTopologyChange)
{
    RecordingPlayable root, first, second;
    ASSERT_TRUE(ConnectPlayables(&first, &root, 0, -1));
    RecordingPlayer& player = NewPlayer();
    player.Play(&root, nullptr);
    DirectorManager& director = GetDirectorManager();
    director.PrepareFixedFrame();
    director.ExecuteStage(2);
    EXPECT_EQ(player.topologyChanges, 0);

    root.DisconnectInput(0);
    ASSERT_TRUE(ConnectPlayables(&second, &root, 0, 0));
    m_Clock.Tick(0.02);
    director.PrepareFixedFrame();
    director.ExecuteStage(2);
    EXPECT_EQ(player.topologyChanges, 1);
    EXPECT_EQ(player.lastFlags & FrameData::kTopologyChanged, FrameData::kTopologyChanged);
    EXPECT_EQ(player.GetGraphState()->frame.flags, uint32_t(FrameData::kTopologyChanged));
    EXPECT_FALSE(player.toldOffMainThread);  // the walk ran in a job, the player hears on the main thread

    m_Clock.Tick(0.02);
    director.PrepareFixedFrame();  // the advance clears the flag
    director.ExecuteStage(2);
    EXPECT_EQ(player.topologyChanges, 1);
    EXPECT_EQ(player.GetGraphState()->frame.flags, 0u);
}

TEST_P(DirectorStageTest, PlayersOfOneStageFunctionShareItsEntry)
{
    RecordingPlayable a, b;
    RecordingPlayer& first = NewPlayer();
    RecordingPlayer& second = NewPlayer();
    first.Play(&a, nullptr);
    second.Play(&b, nullptr);
    const auto& entries = GetDirectorManager().GetStageCallbacks(2);
    auto entry = std::find_if(entries.begin(), entries.end(), [](const DirectorStageCallback& e) {
        return e.function == DirectorPlayer::ProcessGraphs;
    });
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->bindings.size(), 2u);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const DirectorStageCallback& e) { return e.function == DirectorPlayer::ProcessGraphs; }),
              1);
}

namespace
{
// A node whose process runs a hook once, as a script's ProcessFrame that
// plays another graph would.
class HookedPlayable : public RecordingPlayable
{
public:
    void ProcessFrame(int port, FrameData& frame, DirectorPlayer* player, void* extra) override
    {
        RecordingPlayable::ProcessFrame(port, frame, player, extra);
        if (onProcess)
            std::exchange(onProcess, nullptr)();
    }
    std::function<void()> onProcess;
};

size_t ProcessEntrySize(int stage)
{
    const auto& entries = GetDirectorManager().GetStageCallbacks(stage);
    auto entry = std::find_if(entries.begin(), entries.end(), [](const DirectorStageCallback& e) {
        return e.function == DirectorPlayer::ProcessGraphs;
    });
    return entry == entries.end() ? 0 : entry->bindings.size();
}
} // namespace

// A stage callback walks its list as it was when it began; a graph played
// or stopped meanwhile changes the entry, seen from the next stage run on,
// and a run that changes nothing leaves the entry as it was.
TEST_P(DirectorStageTest, GraphsPlayedOrStoppedWhileAStageCallbackRunsJoinItsEntryForTheNextRun)
{
    HookedPlayable first;
    RecordingPlayable second, late;
    RecordingPlayer& firstPlayer = NewPlayer();
    RecordingPlayer& secondPlayer = NewPlayer();
    RecordingPlayer& latePlayer = NewPlayer();
    firstPlayer.Play(&first, nullptr);
    secondPlayer.Play(&second, nullptr);
    DirectorManager& director = GetDirectorManager();
    director.ExecuteStage(2);
    EXPECT_EQ(ProcessEntrySize(2), 2u);
    EXPECT_EQ(first.processes, 1);
    EXPECT_EQ(second.processes, 1);

    first.onProcess = [&] {
        latePlayer.Play(&late, nullptr);
        director.RemovePlayer(firstPlayer);
    };
    director.ExecuteStage(2);
    EXPECT_EQ(first.processes, 2);
    EXPECT_EQ(second.processes, 2);  // still walked: the callback's list is the one it began with
    EXPECT_EQ(late.processes, 0);
    EXPECT_EQ(ProcessEntrySize(2), 2u);  // the second and the late graph
    EXPECT_EQ(CountBindingsOf(&firstPlayer), 0);

    director.ExecuteStage(2);
    EXPECT_EQ(first.processes, 2);
    EXPECT_EQ(second.processes, 3);
    EXPECT_EQ(late.processes, 1);
    EXPECT_EQ(ProcessEntrySize(2), 2u);
    EXPECT_EQ(CountBindingsOf(&latePlayer), 2);
}

TEST_P(DirectorStageTest, AStoppedGraphIsGoneFromTheNextStage)
{
    RecordingPlayable root;
    RecordingPlayer& player = NewPlayer();
    player.Play(&root, nullptr);
    DirectorManager& director = GetDirectorManager();
    director.ExecuteStage(2);
    EXPECT_EQ(root.processes, 1);
    player.Stop();
    EXPECT_EQ(player.GetGraphState(), nullptr);
    EXPECT_EQ(CountBindingsOf(&player), 2);  // still listed until the next stage run
    director.ExecuteStage(0);
    EXPECT_EQ(CountBindingsOf(&player), 0);
    EXPECT_TRUE(director.GetFrameTimeGraphs().empty());
    director.ExecuteStage(2);
    EXPECT_EQ(root.processes, 1);
}

TEST_P(DirectorStageTest, UnscaledGraphsAdvanceWhileTheTimeScaleIsZero)
{
    RecordingPlayable scaledRoot, unscaledRoot;
    RecordingPlayer& scaled = NewPlayer(PlayableGraphState::kFrameTime);
    RecordingPlayer& unscaled = NewPlayer(PlayableGraphState::kUnscaledTime);
    scaled.Play(&scaledRoot, nullptr);
    unscaled.Play(&unscaledRoot, nullptr);
    m_Clock.Time().SetTimeScale(0.0f);
    m_Clock.Tick(0.05);
    GetDirectorManager().PrepareFixedFrame();
    EXPECT_EQ(scaled.GetTime(), 0.0);
    EXPECT_EQ(scaled.GetGraphState()->frame.frameID, 1u);  // advanced, by nothing
    EXPECT_NEAR(unscaled.GetTime(), 0.05, 1e-6);
    EXPECT_EQ(unscaled.GetGraphState()->frame.timeScale, 0.0f);

    m_Clock.Time().SetTimeScale(1.0f);
    m_Clock.Tick(0.04);
    GetDirectorManager().PrepareFixedFrame();
    EXPECT_NEAR(scaled.GetTime(), 0.04, 1e-6);
    EXPECT_NEAR(unscaled.GetTime(), 0.09, 1e-6);
}

TEST_P(DirectorStageTest, AStageZeroGraphFollowsTheFixedStep)
{
    RecordingPlayable root;
    RecordingPlayer& player = NewPlayer(PlayableGraphState::kUnscaledTime, 0);
    player.Play(&root, nullptr);
    DirectorManager& director = GetDirectorManager();
    ASSERT_EQ(director.GetFixedTimeGraphs().size(), 1u);
    EXPECT_TRUE(Contains(director.GetPrepareInJobList(0), player));
    int steps = 0;
    m_Clock.Tick(0.065);
    director.PrepareFixedFrame();  // not a frame-clocked graph
    EXPECT_EQ(player.GetTime(), 0.0);
    m_Clock.StepFixed([&] {
        director.PrepareFixedStep();
        director.ExecuteStage(0);
        ++steps;
    });
    EXPECT_GE(steps, 3);
    EXPECT_NEAR(player.GetTime(), 0.02 * steps, 1e-6);
    EXPECT_EQ(root.prepares, 1 + steps);
}

// A player destroyed while a graph is bound to it and to another player
// leaves no binding of its own behind; the other player's graph goes on.
TEST_P(DirectorStageTest, ADestroyedPlayerLeavesNoBinding)
{
    RecordingPlayable rootA, rootB;
    RecordingPlayer& first = NewPlayer();
    RecordingPlayer& second = NewPlayer();
    auto* graph = new (KYVEX_MALLOC(kMemDirector, sizeof(PlayableGraphState))) PlayableGraphState();
    graph->Init();
    graph->SetTimeUpdateMode(PlayableGraphState::kFrameTime);
    graph->Bind(&rootA, &first, -1, nullptr);
    graph->Bind(&rootB, &second, -1, nullptr);
    graph->Play();
    EXPECT_EQ(CountBindingsOf(&first), 2);
    DestroyPlayer(first);
    EXPECT_EQ(CountBindingsOf(&first), 0);
    EXPECT_EQ(CountBindingsOf(&second), 2);
    ASSERT_EQ(graph->players.size(), 1u);
    EXPECT_EQ(graph->roots[0], &rootB);
    DirectorManager& director = GetDirectorManager();
    EXPECT_EQ(director.GetFrameTimeGraphs().size(), 1u);
    director.ExecuteStage(2);
    EXPECT_EQ(rootB.processes, 1);
    EXPECT_EQ(rootA.processes, 0);

    // The other one alone: its graph leaves both clock lists with it.
    DestroyPlayer(second);
    EXPECT_EQ(CountBindingsOf(&second), 0);
    EXPECT_TRUE(director.GetFrameTimeGraphs().empty());
    graph->Release();
}

TEST_P(DirectorStageTest, ADestroyedRootLeavesItsGraph)
{
    auto* root = new RecordingPlayable();
    RecordingPlayer& player = NewPlayer();
    player.Play(root, nullptr);
    delete root;
    EXPECT_TRUE(player.GetGraphState()->roots.empty());
    EXPECT_EQ(CountBindingsOf(&player), 0);
    GetDirectorManager().ExecuteStage(2);  // nothing freed is walked
}

// A graph prepared in jobs that gains a node which must prepare on the main
// thread is moved to the main thread's list; the node is never prepared on
// a worker, and every node is prepared once a frame in the order of one walk,
// also in the frame the job walk stopped before it.
TEST_P(DirectorStageTest, AJobWalkLeavesMainThreadNodesToTheMainThread)
{
    RecordingPlayable root, before, late, after;
    late.jobSafe = false;
    std::vector<const RecordingPlayable*> order;
    for (RecordingPlayable* node : {&root, &before, &late, &after})
        node->prepareOrder = &order;
    RecordingPlayer& player = NewPlayer();
    player.Play(&root, nullptr);
    DirectorManager& director = GetDirectorManager();
    ASSERT_TRUE(Contains(director.GetPrepareInJobList(2), player));
    for (RecordingPlayable* input : {&before, &late, &after})
        ASSERT_TRUE(ConnectPlayables(input, &root, 0, -1));
    for (int frame = 0; frame < 3; ++frame)
    {
        order.clear();
        m_Clock.Tick(0.02);
        director.PrepareFixedFrame();
        director.ExecuteStage(2);
        EXPECT_EQ((std::vector<const RecordingPlayable*>{&root, &before, &late, &after}), order) << "frame " << frame;
        EXPECT_FALSE(late.preparedOffMainThread);
        EXPECT_FALSE(Contains(director.GetPrepareInJobList(2), player));
        EXPECT_TRUE(Contains(director.GetPrepareOnMainThreadList(2), player));
    }
    EXPECT_EQ(player.GetGraphState()->frame.jobSafe, 0);
    EXPECT_EQ(player.topologyChanges, 1);  // the nodes joined once
    EXPECT_EQ(late.processes, 3);
}

INSTANTIATE_TEST_SUITE_P(Workers, DirectorStageTest, testing::Values(0, 7),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workers"; });
