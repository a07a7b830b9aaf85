// The override controller: the effective clip list from its pairs, chains
// of override controllers, a controller without a base, the stored form,
// the change messages it passes on, its own binding set and a looping
// base chain.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Animation/Animator/AnimatorOverrideController.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace overridecontrollertest
{
using Clip = TestObjectPtr<AnimationClip>;
using Override = TestObjectPtr<AnimatorOverrideController>;

// Records the change messages its user list hears.
struct Listener
{
    std::vector<std::string> heard;
};

// Fixture with four clips, each named by one letter, and an empty base controller. A test fills
// the base through UseClips and stacks override controllers on it with MakeOverride. `base` is
// declared after `clips`, so it is destroyed before the clips it lists.
class OverrideControllerTest : public AnimatorMessagesTest
{
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C", "D"})
        {
            clips[name] = MakeTestObject<AnimationClip>(AnimationClip::kClassID);
            clips[name]->SetName(name);
        }
        base = MakeTestObject<AnimatorController>(AnimatorController::kClassID);
    }
    // Gives the base its clip list, in order and with repeats kept. Tests that expect a clip
    // binding set pass withConstant; for the others the list and the string table are enough. The
    // names must be among those made in SetUp, because the map lookup adds an empty entry for an
    // unknown one instead of failing.
    void UseClips(const std::vector<const char*>& names, bool withConstant = false)
    {
        AnimationClipVector list;
        for (const char* name : names)
            list.push_back(PPtr<AnimationClip>(clips[name].get()));
        torvane::ControllerConstant* constant = nullptr;
        UInt32 size = 0;
        if (withConstant)
        {
            cliptest::ControllerSource source;
            cliptest::StateSource idle{"Idle", {}, {}};
            // An index into the clip list handed to SetController below, so a list used with a
            // constant needs at least one name.
            idle.motion.clip = 0;
            source.stateMachines.push_back({"Base", {idle}, {}, {}, 0});
            source.layers = {{0, 0, torvane::kLayerBlendingOverride, 1.0f}};
            // Compiled into the base's own allocator, because the base is handed the raw pointer
            // below and nothing here frees it.
            cliptest::CompiledController compiled = cliptest::CompileController(source, base->GetAllocator());
            constant = compiled.constant;
            size = compiled.byteSize;
        }
        // ID 7 is the string table's single entry; the tests look it up through the override
        // controllers with StringFromID(7).
        base->SetController(constant, size, {{7u, "Idle"}}, list);
    }
    // Builds an override controller the way a load does: the reference and the pairs are set
    // first, then AwakeAfterLoad makes them take effect. A null `on` means no base, and a null
    // name in a pair becomes a null clip reference. The reference does not keep `on` alive, so the
    // caller has to hold it.
    Override MakeOverride(RuntimeAnimatorController* on, const std::vector<std::pair<const char*, const char*>>& pairs)
    {
        Override result = MakeTestObject<AnimatorOverrideController>(AnimatorOverrideController::kClassID);
        AnimationClipOverrideVector list(kMemDynamicArray);
        for (auto [original, replacement] : pairs)
            list.push_back({PPtr<AnimationClip>(Find(original)), PPtr<AnimationClip>(Find(replacement))});
        result->SetControllerReference(on);
        result->SetClipOverrides(list);
        result->AwakeAfterLoad(0);
        return result;
    }
    AnimationClip* Find(const char* name) { return name != nullptr ? clips[name].get() : nullptr; }
    // Spells a clip list as one word, a letter for each clip and "-" for a null entry: the clips
    // A, B, A give "ABA", an empty list gives "".
    std::string Names(const AnimationClipVector& list) const
    {
        std::string text;
        for (const PPtr<AnimationClip>& clip : list)
            text += clip.Resolve() != nullptr ? clip->GetName() : "-";
        return text;
    }

    std::map<std::string, Clip> clips;
    TestObjectPtr<AnimatorController> base;
};

// The base lists A twice, so a single pair has to change two positions: A to C turns ABA into CBC.
// Pairs are matched by clip and not by position.
TEST_F(OverrideControllerTest, PairsReplaceEveryUseOfTheirOriginal)
{
    UseClips({"A", "B", "A"});
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> pairs;
        // The two lists differ for a pair without a replacement: with A to null the presented list
        // falls back to the original and reads ABA, while the collected one keeps the gaps and
        // reads -B-.
        const char* presented; // GetAnimationClips
        const char* collected; // CollectAnimationClips ("-": a null entry)
    };
    for (const Case& c : {Case{"one pair", {{"A", "C"}}, "CBC", "CBC"},
                          Case{"the first pair wins", {{"A", "C"}, {"A", "D"}}, "CBC", "CBC"},
                          Case{"a null override keeps the original", {{"A", nullptr}}, "ABA", "-B-"},
                          Case{"an unused original changes nothing", {{"D", "C"}}, "ABA", "ABA"}})
    {
        SCOPED_TRACE(c.name);
        Override controller = MakeOverride(base.get(), c.pairs);
        controller->SetName(c.name);
        EXPECT_EQ(Names(controller->GetAnimationClips()), c.presented);
        EXPECT_EQ(Names(controller->CollectAnimationClips()), c.collected);
        controller->RelinkAnimationClips();
        // There is one link for each entry that is not null, repeats included: CBC gives 3
        // although C occurs twice, -B- gives 1. Testing for a leading "-" is enough because the
        // one case with gaps starts with one.
        EXPECT_EQ(controller->GetClipListLinks().size(), std::string(c.collected).find('-') == 0 ? 1u : 3u);
    }
}

TEST_F(OverrideControllerTest, ChainsSeeTheClipsOfTheOverrideBelow)
{
    UseClips({"A"});
    Override first = MakeOverride(base.get(), {{"A", "B"}});
    // The pairs of an upper override are matched against what the lower one presents, not against
    // the base's clips: A becomes B in `first`, then B becomes C here.
    Override second = MakeOverride(first.get(), {{"B", "C"}});
    EXPECT_EQ(Names(second->GetAnimationClips()), "C");
    // `first` already hides A behind B, so a pair for A finds nothing to replace and B stays.
    Override other = MakeOverride(first.get(), {{"A", "D"}});
    EXPECT_EQ(Names(other->GetAnimationClips()), "B");
    // The lookup passes through both overrides down to the base's string table.
    EXPECT_EQ(second->StringFromID(7), "Idle");
    // The base is the next controller down, not the one at the bottom of the chain.
    EXPECT_EQ(second->GetBaseController(), first.get());
}

TEST_F(OverrideControllerTest, WithoutABaseItAnswersEmpty)
{
    AnimationLog log;
    Override controller = MakeOverride(nullptr, {{"A", "C"}});
    EXPECT_EQ(controller->StringFromID(7), "");
    EXPECT_EQ(controller->GetControllerConstant(), nullptr);
    EXPECT_EQ(controller->GetClipBindingSet(), nullptr);
    EXPECT_TRUE(controller->GetAnimationClips().empty());
    EXPECT_TRUE(controller->GetStateMachineBehaviours().empty());
    EXPECT_TRUE(controller->GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourRanges.empty());
    // The pairs are kept even though there is no clip list to apply them to.
    EXPECT_EQ(controller->GetAnimationClipOverrides()->size(), 1u);
    // A missing base is a normal state and logs nothing, unlike a looping one.
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(OverrideControllerTest, TheStoredFormRoundTrips)
{
    UseClips({"A"});
    // The second pair names a clip the base does not list and has no replacement; it must still be
    // stored, so both pairs are expected back.
    Override source = MakeOverride(base.get(), {{"A", "C"}, {"B", nullptr}});
    TypeTree tree;
    BuildTypeTreeOf(*source, "AnimatorOverrideController", tree, 0);
    for (const char* field : {"m_Name", "m_Controller", "m_Clips", "m_OriginalClip", "m_OverrideClip"})
        EXPECT_GE(FindNode(tree, field), 0) << field;
    Override read = MakeTestObject<AnimatorOverrideController>(AnimatorOverrideController::kClassID);
    // The bytes are read by way of the type tree built above, so the fields are matched against
    // the described layout.
    SafeReadValue(tree, WriteObjectBytes<false>(*source), *read, "AnimatorOverrideController");
    EXPECT_EQ(read->GetControllerReference(), PPtr<RuntimeAnimatorController>(base.get()));
    ASSERT_EQ(read->GetClipOverrides().size(), 2u);
    EXPECT_EQ(read->GetClipOverrides()[0].m_OverrideClip, PPtr<AnimationClip>(clips["C"].get()));
    EXPECT_TRUE(read->GetClipOverrides()[1].m_OverrideClip.IsNull());
}

// Its own binding set, built from the effective list, is rebuilt after a
// clip the base uses changes; the change reaches the override's users.
TEST_F(OverrideControllerTest, AChangedClipGivesANewBindingSetAndTellsTheUsers)
{
    UseClips({"A", "B"}, true);
    Override controller = MakeOverride(base.get(), {{"A", "C"}});
    Override above = MakeOverride(controller.get(), {});
    // GetClipBindingSet builds the set when there is none, whereas GetBuiltClipBindingSet, used
    // below, just reports whether one exists. The sets are therefore built here first, so that a
    // later null means they were dropped.
    ClipBindingSet* first = controller->GetClipBindingSet();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, base->GetClipBindingSet());
    ASSERT_NE(above->GetClipBindingSet(), nullptr);
    EXPECT_EQ(controller->GetClipListLinks().size(), 2u); // C and B
    // Renaming serves as the clip change. B is in the effective list of `controller`, and `above`
    // hears of it through the chain.
    clips["B"]->SetName("B2");
    EXPECT_EQ(controller->GetBuiltClipBindingSet(), nullptr);
    EXPECT_EQ(above->GetBuiltClipBindingSet(), nullptr);
    // Builds the set again, so that the null expected after the next rename is caused by C and not
    // left over from B.
    EXPECT_NE(controller->GetClipBindingSet(), nullptr);
    // C is linked only by the override, not by the base.
    clips["C"]->SetName("C2");
    EXPECT_EQ(controller->GetBuiltClipBindingSet(), nullptr);
}

// A read gives new pairs and AwakeAfterLoad tells the users: the binding
// set they then ask for is built from the new pairs, not the old ones.
TEST_F(OverrideControllerTest, NewPairsReadAgainGiveABindingSetOfTheNewClips)
{
    UseClips({"A"}, true);
    Override controller = MakeOverride(base.get(), {{"A", "C"}});
    ClipBindingSet* before = controller->GetClipBindingSet();
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->clipSet->clipCount, 1u);
    // The set holds the replacement, although the base's own list names A.
    EXPECT_EQ(before->clipSet->entries[0].clip, clips["C"].get());

    AnimationClipOverrideVector pairs(kMemDynamicArray);
    pairs.push_back({PPtr<AnimationClip>(clips["A"].get()), PPtr<AnimationClip>(clips["D"].get())});
    controller->SetClipOverrides(pairs);
    controller->AwakeAfterLoad(0);
    // The old set is dropped before anyone asks for a new one, so `before` must not be used from
    // here on.
    EXPECT_EQ(controller->GetBuiltClipBindingSet(), nullptr);
    ClipBindingSet* after = controller->GetClipBindingSet();
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->clipSet->clipCount, 1u);
    EXPECT_EQ(after->clipSet->entries[0].clip, clips["D"].get());
}

// The base's change and destruction reach the override; afterwards it has
// no base and no link left.
TEST_F(OverrideControllerTest, DestroyingTheBaseLeavesNoLink)
{
    UseClips({"A"}, true);
    Override controller = MakeOverride(base.get(), {{"A", "C"}});
    ASSERT_NE(controller->GetClipBindingSet(), nullptr);
    EXPECT_EQ(base->GetUsers().size(), 1u);
    // Destroys the base while the override still refers to it; the reference must then resolve to
    // no controller.
    base.reset();
    EXPECT_EQ(controller->GetControllerConstant(), nullptr);
    EXPECT_EQ(controller->GetClipBindingSet(), nullptr);
    // Waking again with the reference to the destroyed base must find no base as well.
    controller->AwakeAfterLoad(0);
    EXPECT_TRUE(controller->GetAnimationClips().empty());
}

// A base chain that comes back to itself counts as no base and is reported
// once; a change message around the loop ends.
TEST_F(OverrideControllerTest, ALoopingBaseChainCountsAsNoBaseAndIsLoggedOnce)
{
    AnimationLog log;
    UseClips({"A"});
    Override self = MakeOverride(nullptr, {});
    self->SetName("Self");
    self->SetControllerReference(self.get());
    self->AwakeAfterLoad(0);
    // Asks six times in all, yet the log must hold a single message afterwards.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(self->GetBaseController(), nullptr);
        EXPECT_TRUE(self->GetAnimationClips().empty());
    }
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0].rfind("AnimatorOverrideController Self: its base controllers loop", 0), 0u);

    log.Clear();
    Override first = MakeOverride(base.get(), {{"A", "B"}});
    Override second = MakeOverride(first.get(), {});
    // `second` was made while `first` still had a proper base; the loop is closed afterwards by
    // pointing `first` back at it.
    first->SetControllerReference(second.get()); // A -> B -> A
    first->AwakeAfterLoad(0);
    EXPECT_EQ(first->GetBaseController(), nullptr);
    EXPECT_EQ(second->GetBaseController(), nullptr);
    // Each of the two is a user of the other, so the message would travel round for ever if
    // nothing stopped it; returning from this call is the check.
    second->GetUsers().SendMessage(kOnDidModifyAnimatorController);
    EXPECT_TRUE(second->GetAnimationClips().empty());
    EXPECT_EQ(log.Texts().size(), 2u); // once for each controller of the loop
}

// Sixteen override controllers in a row still reach the controller below;
// a seventeenth does not.
TEST_F(OverrideControllerTest, TheBaseChainIsCutAfterSixteenOverrides)
{
    AnimationLog log;
    UseClips({"A"});
    std::vector<Override> chain;
    chain.push_back(MakeOverride(base.get(), {}));
    while (chain.size() < 16)
        chain.push_back(MakeOverride(chain.back().get(), {}));
    // chain[0] sits on the base and chain[i] on chain[i - 1], so chain[15] is the sixteenth
    // override and still reaches clip A.
    EXPECT_EQ(Names(chain[15]->GetAnimationClips()), "A");
    EXPECT_TRUE(log.Texts().empty());
    chain.push_back(MakeOverride(chain.back().get(), {}));
    // The seventeenth gets no base at all, not a shortened chain, and the cut is logged once.
    EXPECT_EQ(chain[16]->GetBaseController(), nullptr);
    EXPECT_EQ(log.Texts().size(), 1u);
}
} // namespace overridecontrollertest
