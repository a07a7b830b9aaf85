// The legacy Animation component: automatic play, playing and queueing,
// stopping, culling by renderers, its stored form, and the legacy updater's
// passes.
#include <cmath>

#include "Runtime/Animation/Legacy/LegacyAnimationUpdater.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/Legacy/LegacyTestSupport.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

using namespace legacytest;

namespace
{
// Runs an Animation component through loading, playing, queueing, culling and storing, mostly by
// calling UpdateAnimation with absolute times in seconds. Played time is the difference between
// two such calls, so tests that follow a position start with an update at 0. The two shared clips
// move x from 0 to 2 within 2 s, which lets a position be read as a time. The tests on joining and
// leaving look into the updater's two lists, one for frame updates and one for physics steps.
// SetClips comes first in the tests, because states are looked up by clip.
class AnimationComponentTest : public testing::Test
{
protected:
    // Declared before the clips, so it is destroyed after them.
    LegacyClassScope m_Classes;
    void SetUp() override
    {
        m_Root = &CreateGameObject("Mover", "Transform", "Animation", nullptr);
        m_Once = MakeMoveClip("Once", kWrapOnce);
        m_Loop = MakeMoveClip("Loop", kWrapLoop);
    }
    void TearDown() override { DestroyGameObjectHierarchy(*m_Root); }
    Animation& Component() { return *m_Root->QueryComponent<Animation>(); }
    AnimationState& StateOf(const ClipPtr& clip) { return *Component().GetStateWithClip(clip.get()); }
    float X() { return TransformOf(*m_Root).GetLocalPosition().x; }
    // Walks the list by hand and compares addresses. A null front and a front equal to the end
    // node both count as an empty list.
    static bool InList(List<Animation>& list, Animation& animation)
    {
        for (ListNode<Animation>* node = list.front(); node != nullptr && node != list.end(); node = node->GetNext())
            if (node->GetData() == &animation)
                return true;
        return false;
    }

    Kyvex::GameObject* m_Root = nullptr;
    ClipPtr m_Once, m_Loop;
};
} // namespace

TEST_F(AnimationComponentTest, TheDefaultClipPlaysOnLoadButNotWhenMadeFromCode)
{
    Component().SetClips({m_Loop.get(), m_Once.get()});
    Component().SetClip(m_Loop.get());
    // The same component is woken twice: from code it has to stay still, from a file it starts its
    // default clip. Only the clip given to SetClip starts, not the others in the list.
    Component().AwakeAfterLoad(kDidLoadFromCode);
    EXPECT_FALSE(StateOf(m_Loop).IsEnabled());

    Component().AwakeAfterLoad(kDidLoadFromFile);
    AnimationState& state = StateOf(m_Loop);
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_FLOAT_EQ(state.GetWeight(), 1.0f);
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_FALSE(StateOf(m_Once).IsEnabled());
    LegacyAnimationUpdater& updater = *GetLegacyAnimationUpdater();
    EXPECT_TRUE(InList(updater.normalList, Component()));
    // The flag moves the component from one list to the other; in both lists at once it would be
    // updated twice.
    Component().SetAnimatePhysics(true);
    EXPECT_TRUE(InList(updater.fixedList, Component()));
    EXPECT_FALSE(InList(updater.normalList, Component()));
}

TEST_F(AnimationComponentTest, PlayingAPlayingStateKeepsItsTimeAndAOnceClipEndsInItsEndPose)
{
    Component().SetClips({m_Once.get(), m_Loop.get()});
    AnimationState& once = StateOf(m_Once);
    Component().Play(once, 0);
    // This update sets the starting point of the clock. The next one, at 1.0, plays 1 s and moves
    // x to 1.
    Component().UpdateAnimation(0.0);
    Component().UpdateAnimation(1.0);
    EXPECT_NEAR(X(), 1.0f, 1e-5f);
    Component().Play(once, 0);
    EXPECT_NEAR(once.GetTime(), 1.0, 1e-6);

    // The time would reach 2.5, past the end at 2 s. The state stops within this update, yet its
    // end pose is still written, so x ends at 2 and not at the last position sampled before.
    Component().UpdateAnimation(2.5);
    EXPECT_FALSE(once.IsEnabled());
    EXPECT_NEAR(X(), 2.0f, 1e-5f) << "the final sample applies the end pose";
    Component().Play(once, 0);
    EXPECT_EQ(once.GetTime(), 0.0) << "a stopped state starts from 0";
}

TEST_F(AnimationComponentTest, AQueuedCloneStartsWhenTheOnceStateBeforeItEnds)
{
    Component().SetClips({m_Once.get(), m_Loop.get()});
    Component().Play(StateOf(m_Once), 0);
    Component().UpdateAnimation(0.0);
    // The queue gets a separate state made from Loop, and the Loop state itself is not started. At
    // 1.5 the Once state still has 0.5 s to go, so the clone waits; at 2.1 that state has ended
    // and the clone takes over at full weight.
    AnimationState* clone = Component().PlayQueued(StateOf(m_Loop), false, 0, 0.0f);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "Loop - Queued Clone");
    Component().UpdateAnimation(1.5);
    EXPECT_FALSE(clone->IsEnabled()) << "0.5 s are left to play";
    EXPECT_EQ(Component().GetQueuedCount(), 1u);
    Component().UpdateAnimation(2.1);
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_EQ(Component().GetQueuedCount(), 0u);
    EXPECT_FLOAT_EQ(clone->GetWeight(), 1.0f);
}

TEST_F(AnimationComponentTest, DeactivatingLeavesNoQueuedCloneAfterTheNextUpdate)
{
    Component().SetClips({m_Once.get(), m_Loop.get()});
    Component().Play(StateOf(m_Once), 0);
    Component().PlayQueued(StateOf(m_Loop), false, 0, 0.0f);
    Component().PlayQueued(StateOf(m_Loop), true, 0, 0.0f);
    // Two states from the clips and two queued clones.
    EXPECT_EQ(Component().GetStateCount(), 4u);
    // The queue is emptied at once, but the clones' states are removed only by the next update,
    // which brings the count from 4 back to 2.
    Component().Deactivate(0);
    EXPECT_EQ(Component().GetQueuedCount(), 0u);
    Component().UpdateAnimation(0.5);
    EXPECT_EQ(Component().GetStateCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_FALSE(Component().GetStateAt(i)->IsEnabled());
}

// Synchronised layers share a position relative to each clip's length; a
// clip without length takes no part and nothing becomes NaN.
TEST_F(AnimationComponentTest, SynchronisedLayersShareTheirPositionAndSkipClipsWithoutLength)
{
    // With length 0, a position relative to the length would be 0 / 0. If the clip counted as a
    // third member at position 0, the mean would be 1/6 instead of 1/4.
    ClipPtr point = MakeMoveClip("Point", kWrapLoop, 0.0f);
    ClipPtr slow = MakeMoveClip("Slow", kWrapLoop, 4.0f);
    Component().SetClips({m_Loop.get(), slow.get(), point.get()});
    Component().SetSyncedLayers({0});
    for (AnimationClip* clip : {m_Loop.get(), slow.get(), point.get()})
    {
        AnimationState& state = *Component().GetStateWithClip(clip);
        state.SetEnabled(true);
        state.SetWeight(1.0f);
    }
    Component().GetStateWithClip(m_Loop.get())->SetTime(1.0);  // half of 2 s
    // No time passes in this update, so the changed times come from the synchronising alone: the
    // mean of 1/2 and 0/4 is 0.25, and 0.25 * 4 s = 1 s.
    Component().UpdateAnimation(0.0);
    AnimationState& slowState = *Component().GetStateWithClip(slow.get());
    EXPECT_NEAR(slowState.GetTime(), 1.0, 1e-5) << "a quarter of 4 s: the mean of a half and none";
    AnimationState& pointState = *Component().GetStateWithClip(point.get());
    EXPECT_FALSE(std::isnan(pointState.GetTime()));
    EXPECT_FALSE(std::isnan(pointState.GetWrappedTime()));
}

TEST_F(AnimationComponentTest, PlayingAStateOfAnotherComponentIsReported)
{
    AnimationLog log;
    Component().SetClips({m_Once.get()});
    AnimationState stranger;
    // The stranger uses one of the component's own clips, so the refusal has to rest on the state
    // itself and not on its clip.
    stranger.Init("Stranger", m_Once.get(), 0, 0.0);
    Component().Play(stranger, 0);
    EXPECT_EQ(Component().PlayQueued(stranger, false, 0, 0.0f), nullptr);
    const std::string expected = "The animation state Stranger could not be played because it is not attached to the "
                                 "animation component!\nYou have to provide an animation state that is attached to "
                                 "the same animation component.";
    // One message from Play and one from PlayQueued, with the same text.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{expected, expected}));
}

TEST_F(AnimationComponentTest, CulledComponentsAnimateOnlyWhileARendererIsVisible)
{
    // The renderer sits on a child, so the component has to look for renderers below its own
    // object as well.
    Kyvex::GameObject& body = AddChild(*m_Root, "Body");
    auto* renderer = static_cast<Renderer*>(AddComponentByName(body, "MeshRenderer", nullptr));
    ASSERT_NE(renderer, nullptr);
    Component().SetClips({m_Loop.get()});
    Component().SetCullingType(Animation::kCullingBasedOnRenderers);
    Component().Play(StateOf(m_Loop), 0);
    LegacyAnimationUpdater& updater = *GetLegacyAnimationUpdater();
    EXPECT_EQ(Component().GetCachedRenderers(), std::vector<Renderer*>{renderer});
    // No renderer has been reported visible yet, so the playing component stays out of the update
    // list. Visibility changes then put it in and take it out again.
    EXPECT_FALSE(InList(updater.normalList, Component()));
    renderer->BecameVisible();
    EXPECT_TRUE(InList(updater.normalList, Component()));
    renderer->BecameInvisible();
    EXPECT_FALSE(InList(updater.normalList, Component()));
    // A destroyed renderer has to leave the cache, or the component would keep a pointer to a dead
    // object.
    DestroyObjectWithChecks(renderer);
    EXPECT_TRUE(Component().GetCachedRenderers().empty());
}

TEST_F(AnimationComponentTest, StoredCullingByBoundsReadsAsRendererCullingAndOldNamesLoad)
{
    for (int stored : {2, 3})
    {
        Component().SetCullingType(0);
        const std::vector<UInt8> bytes = [&] {
            Animation& source = Component();
            source.SetCullingType(1);
            std::vector<UInt8> written = WriteObjectBytes<false>(source);
            // The last field is a 4-byte integer stored low byte first. The values 2 and 3 fit in
            // that low byte, so changing it alone is enough.
            written[written.size() - 4] = UInt8(stored);  // the culling type is last
            return written;
        }();
        ReadValue<false>(bytes, Component());
        EXPECT_EQ(Component().GetCullingType(), 1) << stored;
    }

    // Version 2 named the physics flag "m_PlayFixedFrameRate" and culled by "m_AnimateIfVisible".
    Component().SetAnimatePhysics(true);
    Component().SetCullingType(0);
    const std::vector<UInt8> bytes = WriteObjectBytes<false>(Component());
    // Starts from the tree of the present layout and changes version, names and type until it
    // describes the old form. The bytes can then stay almost as written.
    TypeTree tree;
    BuildTypeTreeOf(Component(), "Animation", tree, 0);
    tree.GetNode(0).m_Version = 2;
    tree.SetName(FindNode(tree, "m_AnimatePhysics"), "m_PlayFixedFrameRate");
    const int culling = FindNode(tree, "m_CullingType");
    tree.SetName(culling, "m_AnimateIfVisible");
    tree.SetType(culling, "bool");
    // The flag is cleared and the culling type is already 0, so both values checked at the end
    // must come from the data.
    Component().SetAnimatePhysics(false);
    std::vector<UInt8> onlyIfVisible = bytes;
    // The old bool occupies the first byte of the field that ends the data.
    onlyIfVisible[onlyIfVisible.size() - 4] = 1;
    SafeReadValue(tree, onlyIfVisible, Component(), "Animation", 0, &GetFieldRenames());
    EXPECT_TRUE(Component().GetAnimatePhysics());
    EXPECT_EQ(Component().GetCullingType(), 1);
}

TEST_F(AnimationComponentTest, TheUpdaterRunsPhysicsComponentsInFixedStepsAndKeepsJoinOrder)
{
    ManualClock clock;
    Kyvex::GameObject& second = CreateGameObject("Second", "Transform", "Animation", nullptr);
    Kyvex::GameObject& physics = CreateGameObject("Physics", "Transform", "Animation", nullptr);
    std::vector<Animation*> components{&Component(), second.QueryComponent<Animation>(), physics.QueryComponent<Animation>()};
    for (Animation* animation : components)
    {
        animation->SetClips({m_Loop.get()});
        animation->Play(*animation->GetStateWithClip(m_Loop.get()), 0);
    }
    components[2]->SetAnimatePhysics(true);
    LegacyAnimationUpdater& updater = *GetLegacyAnimationUpdater();
    // Copies the members out in list order, so that two moments can be compared.
    auto order = [](List<Animation>& list) {
        std::vector<Animation*> members;
        for (ListNode<Animation>* node = list.front(); node != nullptr && node != list.end(); node = node->GetNext())
            members.push_back(node->GetData());
        return members;
    };
    // Taken after the third component has moved to the physics list, which leaves two here.
    const std::vector<Animation*> normal = order(updater.normalList);
    ASSERT_EQ(normal.size(), 2u);
    for (int pass = 0; pass < 3; ++pass)
    {
        clock.Tick(0.05);
        updater.Update();
        EXPECT_EQ(order(updater.normalList), normal);
    }
    const double physicsTime = components[2]->GetStateAt(0)->GetTime();
    EXPECT_EQ(physicsTime, 0.0) << "the frame pass leaves physics components alone";
    int steps = 0;
    clock.Tick(0.05);
    // The updater is called the same way as before; being inside a fixed step is what makes it
    // serve the physics components.
    clock.StepFixed([&] {
        ++steps;
        updater.Update();
    });
    EXPECT_GE(steps, 2);
    EXPECT_GT(components[2]->GetStateAt(0)->GetTime(), physicsTime);
    // TearDown destroys only the fixture's own object, so the two extra ones are destroyed here.
    DestroyGameObjectHierarchy(second);
    DestroyGameObjectHierarchy(physics);
}
