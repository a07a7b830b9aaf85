#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <thread>

#include "Runtime/Animation/Director/PlayableNodePool.h"
#include "Runtime/Animation/Director/PlayableTraverser.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"

namespace
{
void AppendInputs(Playable& parent, std::vector<RecordingPlayable>& children, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        ASSERT_TRUE(parent.SetInputConnection(&children[i], -1));
}

// Prepare and process walks over a graph, counting the visits.
uint64_t PrepareWalk(Playable& root, FrameData& frame)
{
    PlayableTraverser walk(PlayableTraverser::PrepareVisit, true);
    walk.TraverseFrom(&frame, &root, nullptr, 0, nullptr);
    return walk.GetTopologyHash();
}

void ProcessWalk(Playable& root, FrameData& frame)
{
    PlayableTraverser walk(PlayableTraverser::ProcessVisit, false);
    walk.TraverseFrom(&frame, &root, nullptr, 0, nullptr);
}

// A node type that keeps Playable's prepare methods, as the mixers do.
class PassingPlayable : public Playable
{
public:
    PassingPlayable() { SetPreparesNothing(); }
    void ProcessFrame(int, FrameData&, DirectorPlayer*, void*) override { ++processes; }
    int processes = 0;
};
} // namespace

TEST(PlayableNodePool, TheFourthInputMovesTheNodeToTheNextClassAndTheSixtyFourthDoublesInPlace)
{
    std::vector<RecordingPlayable> children(300);  // outlive the parents that hold them
    RecordingPlayable parent;
    AppendInputs(parent, children, 3);
    EXPECT_EQ(parent.GetNode()->sizeClass, 0);
    EXPECT_EQ(parent.GetNode()->inputCapacity, 4u);
    EXPECT_TRUE(parent.GetNode()->HoldsArraysInline());
    ASSERT_TRUE(parent.SetInputConnection(&children[3], -1));
    // The fourth append moved the node to class 1 before it was stored.
    EXPECT_EQ(parent.GetNode()->sizeClass, 1);
    EXPECT_EQ(parent.GetNode()->inputCapacity, 8u);
    EXPECT_FALSE(parent.GetNode()->HoldsArraysInline());
    EXPECT_EQ(parent.GetInput(2), &children[2]);
    EXPECT_EQ(parent.GetInput(3), &children[3]);
    EXPECT_EQ(parent.GetOutputCount(), 1);  // the output port came along

    RecordingPlayable wide;
    size_t added = 0;
    auto appendUpTo = [&](size_t inputs) {
        for (; added < inputs; ++added)
            ASSERT_TRUE(wide.SetInputConnection(&children[added], -1));
    };
    for (const auto& [inputs, sizeClass] : std::vector<std::pair<size_t, int>>{{3, 0}, {4, 1}, {8, 2}, {16, 3}, {32, 4}})
    {
        appendUpTo(inputs);
        EXPECT_EQ(wide.GetNode()->sizeClass, sizeClass) << inputs << " inputs";
        EXPECT_GE(wide.GetNode()->inputCapacity, PlayableNodePool::CapacityOfClass(sizeClass));
    }
    // At class 4 the arrays double in place when the input that fills them
    // comes: the 64th for a node made at class 4 (a reused one may have
    // doubled before).
    PlayableNode* atClassFour = wide.GetNode();
    const uint32_t capacity = atClassFour->inputCapacity;
    appendUpTo(capacity - 1);
    EXPECT_EQ(wide.GetNode(), atClassFour);
    EXPECT_EQ(wide.GetNode()->inputCapacity, capacity);
    appendUpTo(capacity);
    EXPECT_EQ(wide.GetNode(), atClassFour);
    EXPECT_EQ(wide.GetNode()->inputCapacity, 2 * capacity);
    for (size_t i = 0; i < added; ++i)
        EXPECT_EQ(wide.GetInput(int(i)), &children[i]);
    EXPECT_EQ(wide.GetInputWeight(int(added) - 1), 1.0f);
}

TEST(PlayableNodePool, RefillDoublesAClassThatRanDry)
{
    PlayableNodePool pool;
    EXPECT_FALSE(pool.IsExhausted());
    PlayableNode* a = pool.Acquire(2);
    PlayableNode* b = pool.Acquire(2);
    EXPECT_TRUE(pool.IsExhausted());
    EXPECT_EQ(pool.GetAllocatedCount(2), 2);
    EXPECT_EQ(pool.GetInUseCount(2), 2);
    pool.Refill();
    EXPECT_FALSE(pool.IsExhausted());
    EXPECT_EQ(pool.GetAllocatedCount(2), 4);
    EXPECT_EQ(pool.GetInUseCount(2), 2);  // refilled nodes are free, not in use
    EXPECT_EQ(pool.GetAllocatedCount(0), 0);  // a class never used stays empty

    // From the free list: no new node, no exhaustion, the counts of the node cleared.
    a->inputCount = 5;
    pool.Release(a);
    PlayableNode* again = pool.Acquire(2);
    EXPECT_EQ(again->inputCount, 0u);
    EXPECT_FALSE(pool.IsExhausted());
    EXPECT_EQ(pool.GetAllocatedCount(2), 4);
    pool.Release(again);
    pool.Release(b);
    pool.Refill();  // nothing ran dry since the last refill
    EXPECT_EQ(pool.GetAllocatedCount(2), 4);
}

// Nodes are acquired, grown and released from eight threads at once; the
// counters and free lists agree afterwards (run under ThreadSanitizer too).
TEST(PlayableNodePool, EightThreadsAcquiringAndReleasingStayConsistent)
{
    PlayableNodePool pool;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&pool, t] {
            PlayableNode* held[4] = {};
            for (int i = 0; i < 3000; ++i)
            {
                PlayableNode*& slot = held[i % 4];
                if (slot != nullptr)
                    pool.Release(slot);
                slot = pool.Acquire((i + t) % PlayableNodePool::kSizeClassCount);
                slot->inputs[0] = {float(t), nullptr};
                slot->inputCount = 1;
                if (i % 7 == 0 && slot->sizeClass < 4)
                    slot = pool.Grow(slot);
                EXPECT_EQ(slot->inputs[0].weight, float(t));
            }
            for (PlayableNode* node : held)
                pool.Release(node);
        });
    for (std::thread& thread : threads)
        thread.join();
    int allocated = 0;
    for (int c = 0; c < PlayableNodePool::kSizeClassCount; ++c)
    {
        EXPECT_EQ(pool.GetInUseCount(c), 0) << "class " << c;
        allocated += pool.GetAllocatedCount(c);
    }
    // At most five nodes per thread were held at a time, in any of the five classes.
    EXPECT_GE(allocated, 1);
    EXPECT_LE(allocated, 8 * 5 * PlayableNodePool::kSizeClassCount);
}

TEST(PlayableConnections, FailuresLeaveTheGraphAsItWasWithTheirMessages)
{
    AnimationLog log;
    RecordingPlayable a, b, c;
    EXPECT_FALSE(a.SetOutputConnection(&b, 1));
    EXPECT_FALSE(a.SetOutputConnection(&b, -2));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>(2, "attempting to explicitely set an output connection to a "
                                                        "non-existing port")));
    log.Clear();

    ASSERT_TRUE(ConnectPlayables(&a, &b, 0, -1));
    EXPECT_EQ(a.GetOutput(0), &b);
    EXPECT_EQ(b.GetInput(0), &a);
    // a feeds b already: connecting it to c fails, and c gets no input for it.
    EXPECT_FALSE(ConnectPlayables(&a, &c, -1, -1));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Cannot connect output 0, it is already connected, the tree topology "
                                                    "will be invalid. Disconnect it first"});
    EXPECT_EQ(c.GetInputCount(), 0);
    // Into an existing port, the port gets back what it held.
    ASSERT_TRUE(c.SetInputConnection(nullptr, -1));
    EXPECT_FALSE(ConnectPlayables(&a, &c, -1, 0));
    EXPECT_EQ(c.GetInput(0), nullptr);
    EXPECT_EQ(a.GetOutput(0), &b);
    log.Clear();

    EXPECT_FALSE(b.SetInputConnection(&c, 1));  // a missing port: false, no message
    EXPECT_FALSE(b.SetInputConnection(&c, -3));
    b.DisconnectInput(1);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Attempt to disconnect invalid input (1)"});
    b.DisconnectInput(0);
    EXPECT_EQ(b.GetInput(0), nullptr);
    EXPECT_EQ(b.GetInputCount(), 1);  // the port stays
    EXPECT_EQ(a.GetOutput(0), nullptr);

    b.SetInputWeight(0, 0.5f);
    b.SetInputWeight(0, -1.0f);  // ignored
    b.SetInputWeight(3, 0.7f);   // ignored
    EXPECT_EQ(b.GetInputWeight(0), 0.5f);
    EXPECT_EQ(b.GetInputWeight(3), -1.0f);
    EXPECT_EQ(b.GetInputWeight(-1), -1.0f);

    // The player marker counts as free for an output, and blocks an input.
    ASSERT_TRUE(a.SetOutputConnection(kDirectorPlayerOutput, -1));
    EXPECT_TRUE(ConnectPlayables(&a, &b, 0, 0));
    ASSERT_TRUE(c.SetInputConnection(kDirectorPlayerOutput, 0));
    EXPECT_FALSE(c.SetInputConnection(&a, 0));
}

TEST(PlayableConnections, AConnectionThatWouldCloseACycleIsRefused)
{
    AnimationLog log;
    RecordingPlayable a, b, c;
    ASSERT_TRUE(ConnectPlayables(&a, &b, 0, -1));  // a feeds b
    ASSERT_TRUE(ConnectPlayables(&b, &c, 0, -1));  // b feeds c
    EXPECT_FALSE(ConnectPlayables(&c, &a, 0, -1));
    EXPECT_FALSE(ConnectPlayables(&a, &a, 0, -1));
    EXPECT_EQ(log.Texts(), std::vector<std::string>(
                               2, "Cannot connect the playables: the connection would make the graph a cycle"));
    EXPECT_EQ(a.GetInputCount(), 0);
    EXPECT_EQ(c.GetOutput(0), nullptr);
    // The walk and the time still end.
    FrameData frame;
    PrepareWalk(c, frame);
    c.SetTime(2.0);
    EXPECT_EQ(a.lastSetTime, 2.0);
}

TEST(PlayableConnections, ADestroyedPlayableIsDisconnectedFromBothSides)
{
    RecordingPlayable top, bottom;
    auto* middle = new RecordingPlayable();
    ASSERT_TRUE(ConnectPlayables(&bottom, middle, 0, -1));
    ASSERT_TRUE(ConnectPlayables(middle, &top, 0, -1));
    delete middle;
    EXPECT_EQ(top.GetInput(0), nullptr);
    EXPECT_EQ(top.GetInputCount(), 1);
    EXPECT_EQ(bottom.GetOutput(0), nullptr);
    FrameData frame;
    PrepareWalk(top, frame);  // nothing freed is reached
    top.SetTime(1.0);
    EXPECT_EQ(bottom.lastSetTime, -1.0);
}

// The input count a playable answers with (and walks read without its
// node) stays the node's through appends, growth out of the inline arrays,
// a refused connection taken back, and a move into a kept node.
TEST(PlayableConnections, TheInputCountFollowsTheNodeThroughEveryChange)
{
    std::vector<RecordingPlayable> children(10);
    alignas(PlayableNode) unsigned char keptNodeMemory[sizeof(PlayableNode)];  // outlives the playable using it
    RecordingPlayable parent, kept, other;
    auto agrees = [](const Playable& playable, int expected) {
        EXPECT_EQ(playable.GetInputCount(), expected);
        EXPECT_EQ(playable.GetNode()->inputCount, uint32_t(expected));
    };
    agrees(parent, 0);
    for (int inputs = 1; inputs <= 9; ++inputs)  // through classes 0, 1 and 2
    {
        ASSERT_TRUE(ConnectPlayables(&children[size_t(inputs - 1)], &parent, 0, -1));
        agrees(parent, inputs);
        EXPECT_EQ(parent.GetInput(inputs - 1), &children[size_t(inputs - 1)]);
        EXPECT_EQ(parent.GetInput(inputs), nullptr);
        EXPECT_EQ(parent.GetInputWeight(inputs), -1.0f);
    }
    // children[0] feeds parent: a second parent's appended input is taken back.
    EXPECT_FALSE(ConnectPlayables(&children[0], &other, 0, -1));
    agrees(other, 0);
    EXPECT_EQ(other.GetInput(0), nullptr);

    ASSERT_TRUE(kept.SetInputConnection(&children[9], -1));
    ASSERT_TRUE(kept.SetInputConnection(nullptr, -1));
    kept.MoveToKeptNode(PlayableNodePool::MakeKeptNode(keptNodeMemory));
    agrees(kept, 2);
    EXPECT_EQ(kept.GetInput(0), &children[9]);
    FrameData frame;
    PrepareWalk(kept, frame);
    EXPECT_EQ(children[9].prepares, 1);
}

// Time and play state reach every input (a node type's own handling aside).
TEST(PlayableConnections, TimeAndPlayStateGoDownToTheInputs)
{
    RecordingPlayable root, a, b;
    ASSERT_TRUE(ConnectPlayables(&a, &root, 0, -1));
    ASSERT_TRUE(ConnectPlayables(&b, &a, 0, -1));
    root.SetTime(3.5);
    EXPECT_EQ(b.lastSetTime, 3.5);
    root.SetPlayState(Playable::kPaused);
    EXPECT_EQ(b.GetPlayState(), Playable::kPaused);
    EXPECT_EQ(root.GetTime(), 0.0);
}

TEST(PlayableTraversal, TheTopologyHashFollowsPortsNotWeights)
{
    RecordingPlayable root, a, b;
    ASSERT_TRUE(ConnectPlayables(&a, &root, 0, -1));
    ASSERT_TRUE(ConnectPlayables(&b, &root, 0, -1));
    FrameData frame;
    const uint64_t original = PrepareWalk(root, frame);
    EXPECT_NE(original, 0u);
    root.SetInputWeight(0, 0.25f);
    root.SetInputWeight(1, 3.0f);
    EXPECT_EQ(PrepareWalk(root, frame), original);

    // The two children change ports.
    root.DisconnectInput(0);
    root.DisconnectInput(1);
    ASSERT_TRUE(ConnectPlayables(&b, &root, 0, 0));
    ASSERT_TRUE(ConnectPlayables(&a, &root, 0, 1));
    EXPECT_NE(PrepareWalk(root, frame), original);
    root.DisconnectInput(1);
    EXPECT_NE(PrepareWalk(root, frame), original);
}

TEST(PlayableTraversal, AZeroWeightChildIsFollowedByThePrepareWalkOnlyAndNeverVisited)
{
    RecordingPlayable root, silent, below, paused;
    ASSERT_TRUE(ConnectPlayables(&silent, &root, 0, -1));
    ASSERT_TRUE(ConnectPlayables(&paused, &root, 0, -1));
    ASSERT_TRUE(ConnectPlayables(&below, &silent, 0, -1));
    root.SetInputWeight(0, 0.0f);
    root.SetInputWeight(1, 0.0f);
    paused.SetPlayState(Playable::kPaused);
    below.jobSafe = false;

    FrameData frame;
    PlayableTraverser prepare(PlayableTraverser::PrepareVisit, true);
    prepare.TraverseFrom(&frame, &root, nullptr, 0, nullptr);
    EXPECT_EQ(root.prepares, 1);
    EXPECT_EQ(silent.prepares, 0);  // reached at weight 0: no visit
    EXPECT_EQ(below.prepares, 0);
    EXPECT_FALSE(prepare.CanPrepareInJob());  // but its subtree was walked

    PlayableTraverser process(PlayableTraverser::ProcessVisit, false);
    process.TraverseFrom(&frame, &root, nullptr, 0, nullptr);
    EXPECT_TRUE(process.CanPrepareInJob());  // the process walk never got there
    EXPECT_EQ(root.processes, 1);
    EXPECT_EQ(silent.processes + below.processes + paused.processes, 0);

    // A paused input at weight 0 is not followed at all; a positive weight reaches it.
    root.SetInputWeight(0, 0.5f);
    ProcessWalk(root, frame);
    EXPECT_EQ(silent.processes, 1);
    EXPECT_EQ(below.processes, 1);
    EXPECT_EQ(paused.processes, 0);

    // A walk that runs in a job stops before the node that must not.
    PlayableTraverser job(PlayableTraverser::PrepareVisit, true, true);
    job.TraverseFrom(&frame, &root, nullptr, 0, nullptr);
    EXPECT_TRUE(job.StoppedAtMainThreadNode());
    EXPECT_EQ(below.prepares, 0);
}

TEST(PlayableTraversal, ANodeThatPreparesNothingCountsAsVisitedWhereAWalkStopsAndResumes)
{
    RecordingPlayable root, leaf;
    PassingPlayable passing;
    ASSERT_TRUE(ConnectPlayables(&passing, &root, 0, -1));
    ASSERT_TRUE(ConnectPlayables(&leaf, &passing, 0, -1));
    leaf.jobSafe = false;
    EXPECT_TRUE(passing.PreparesNothing());
    EXPECT_FALSE(root.PreparesNothing());

    FrameData frame;
    PlayableTraverser job(PlayableTraverser::PrepareVisit, true, true);
    job.TraverseFrom(&frame, &root, nullptr, 0, nullptr);
    EXPECT_TRUE(job.StoppedAtMainThreadNode());  // at the leaf, below the passed node
    EXPECT_EQ(job.GetVisitCount(), 2u);
    EXPECT_EQ(root.prepares, 1);

    PlayableTraverser rest(PlayableTraverser::PrepareVisit, true);
    rest.SkipFirstVisits(job.GetVisitCount());
    rest.TraverseFrom(&frame, &root, nullptr, 0, nullptr);
    EXPECT_EQ(root.prepares, 1);
    EXPECT_EQ(leaf.prepares, 1);
    EXPECT_EQ(rest.GetTopologyHash(), job.GetTopologyHash());

    ProcessWalk(root, frame);  // the process walk still visits it
    EXPECT_EQ(passing.processes, 1);
    EXPECT_EQ(leaf.processes, 1);
}

namespace walkbelowtest
{
// A root keeping the description of the prepare walk below it.
class DescribedRoot : public RecordingPlayable
{
public:
    PlayableWalkBelow* GetPrepareWalkBelow() override { return &below; }
    void OnGraphBelowChanged() override { below.current = false; }
    PlayableWalkBelow below;
};

// A leaf whose prepare touches only itself.
class SelfPreparing : public RecordingPlayable
{
public:
    bool PreparesItselfAlone() const override { return jobSafe; }
};

// root -> mixers[0] -> leaves[0], quiet (0.5 each); root -> mixers[1] ->
// leaves[2]. mixers[2] and leaves[1], leaves[3..5] wait to be connected.
struct Graph
{
    Graph()
    {
        for (SelfPreparing& leaf : leaves)
            leaf.prepareOrder = &order;
        root.prepareOrder = &order;
        Connect(mixers[0], root);
        Connect(mixers[1], root);
        Connect(leaves[0], mixers[0]);
        Connect(quiet, mixers[0]);
        Connect(leaves[2], mixers[1]);
        mixers[0].SetInputWeight(0, 0.5f);
        mixers[0].SetInputWeight(1, 0.5f);
    }
    static void Connect(Playable& source, Playable& target, int port = -1)
    {
        ASSERT_TRUE(ConnectPlayables(&source, &target, 0, port));
    }

    // The walk's results, the prepared leaves by index in prepare order;
    // the hash and counts checked against a walk over the same nodes that
    // reads every one (a visit of its own never takes a description).
    struct Walked
    {
        std::vector<int> order;
        uint32_t visits;
        bool jobSafe;
        bool operator==(const Walked&) const = default;
    };
    static void NoVisit(void*, Playable&, Playable*, DirectorPlayer*, int, void*) {}
    Walked Prepare(FrameData& frame)
    {
        order.clear();
        PlayableTraverser prepare(PlayableTraverser::PrepareVisit, true);
        prepare.TraverseFrom(&frame, &root, nullptr, 0, nullptr);
        PlayableTraverser reference(NoVisit, true);
        reference.TraverseFrom(&frame, &root, nullptr, 0, nullptr);
        EXPECT_EQ(prepare.GetTopologyHash(), reference.GetTopologyHash());
        EXPECT_EQ(prepare.GetVisitCount(), reference.GetVisitCount());
        EXPECT_EQ(prepare.CanPrepareInJob(), reference.CanPrepareInJob());
        Walked walked{{}, prepare.GetVisitCount(), prepare.CanPrepareInJob()};
        for (const RecordingPlayable* node : order)
            walked.order.push_back(node == &root ? -1 : int(static_cast<const SelfPreparing*>(node) - leaves));
        return walked;
    }

    std::vector<const RecordingPlayable*> order;
    SelfPreparing leaves[6];  // outlive the nodes that hold them
    PassingPlayable quiet;
    PassingPlayable mixers[3];
    DescribedRoot root;
};

struct Change
{
    const char* name;
    std::function<void(Graph&)> change;  // at frame 3
    std::function<void(Graph&)> undo;    // at frame 6
    bool describedWhileChanged = true;
};

void PrintTo(const Change& row, std::ostream* stream)
{
    *stream << row.name;
}

const Change kChanges[] = {
    {"AConnectionChanged", [](Graph& graph) { Graph::Connect(graph.leaves[3], graph.mixers[1]); },
     [](Graph& graph) { graph.mixers[1].DisconnectInput(1); }},
    {"AWeightSetToZeroAndBack", [](Graph& graph) { graph.mixers[0].SetInputWeight(0, 0.0f); },
     [](Graph& graph) { graph.mixers[0].SetInputWeight(0, 0.5f); }},
    {"AZeroWeightInputPausedAndPlayed",
     [](Graph& graph) {
         graph.root.SetInputWeight(1, 0.0f);
         graph.mixers[1].SetPlayState(Playable::kPaused);
     },
     [](Graph& graph) { graph.mixers[1].SetPlayState(Playable::kPlaying); }},
    {"ALeafSwapped",
     [](Graph& graph) {
         graph.mixers[1].DisconnectInput(0);
         Graph::Connect(graph.leaves[4], graph.mixers[1], 0);
     },
     [](Graph& graph) {
         graph.mixers[1].DisconnectInput(0);
         Graph::Connect(graph.leaves[2], graph.mixers[1], 0);
     }},
    {"ALayerAdded",
     [](Graph& graph) {
         Graph::Connect(graph.leaves[5], graph.mixers[2]);
         Graph::Connect(graph.mixers[2], graph.root);
     },
     [](Graph& graph) { graph.root.DisconnectInput(2); }},
    // Products of such a weight could vanish: the nodes are read.
    {"ATinyWeight", [](Graph& graph) { graph.mixers[0].SetInputWeight(0, 1e-20f); },
     [](Graph& graph) { graph.mixers[0].SetInputWeight(0, 0.5f); }, false},
    // More nodes that prepare than a description holds: the nodes are read.
    {"MoreNodesThanADescriptionHolds",
     [](Graph& graph) {
         Graph::Connect(graph.leaves[3], graph.mixers[1]);
         Graph::Connect(graph.leaves[1], graph.mixers[1]);
     },
     [](Graph& graph) {
         graph.mixers[1].DisconnectInput(2);
         graph.mixers[1].DisconnectInput(1);
     },
     false},
    // Such a node is walked to and stopped at: the nodes are read.
    {"ALeafThatMustPrepareOnTheMainThread",
     [](Graph& graph) {
         graph.leaves[3].jobSafe = false;
         Graph::Connect(graph.leaves[3], graph.mixers[1]);
     },
     [](Graph& graph) { graph.mixers[1].DisconnectInput(1); }, false},
};
} // namespace walkbelowtest

class PlayableWalkBelowTest : public testing::TestWithParam<walkbelowtest::Change>
{
};

// Two twin graphs, the second's description off, take the same prepare
// walks frame by frame as the graph changes and changes back.
TEST_P(PlayableWalkBelowTest, TheDescribedWalkFollowsTheGraph)
{
    walkbelowtest::Graph described, walked;
    walked.root.below.enabled = false;
    FrameData frame;
    for (int step = 0; step < 9; ++step)
    {
        SCOPED_TRACE(step);
        for (walkbelowtest::Graph* graph : {&described, &walked})
        {
            if (step == 3)
                GetParam().change(*graph);
            if (step == 6)
                GetParam().undo(*graph);
        }
        frame.frameID = UInt32(step);
        const walkbelowtest::Graph::Walked mine = described.Prepare(frame);
        EXPECT_EQ(mine, walked.Prepare(frame));
        EXPECT_FALSE(mine.order.empty());
        EXPECT_TRUE(described.root.below.current);
        EXPECT_EQ(described.root.below.described, GetParam().describedWhileChanged || step < 3 || step >= 6);
        EXPECT_FALSE(walked.root.below.described);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, PlayableWalkBelowTest, testing::ValuesIn(walkbelowtest::kChanges),
                         [](const testing::TestParamInfo<walkbelowtest::Change>& info) { return std::string(info.param.name); });
