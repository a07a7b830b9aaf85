/*
 * Runs the behaviour managers by hand and compares the journal lines written by the test
 * components with an expected sequence. A script is attached to a game object, its enabled flag or
 * its host's active state is changed, and one pass then shows whether it is on the list and at
 * which place. Callbacks put into onUpdate make changes in the middle of a pass, so both the
 * running pass and the next one can be checked. These callbacks capture locals of the test by
 * reference and are cleared before the test ends.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/ObjectTestSupport.h"

namespace
{
class BehaviourTest : public ObjectModelTest
{
protected:
    TestScript& Script(Kyvex::GameObject& gameObject, const std::string& label, int executionOrder = 0)
    {
        TestScript& script = New<TestScript>(label);
        // The order is set before the component is added, because adding it to an active game
        // object already puts it on the list kept under that number.
        script.executionOrder = executionOrder;
        gameObject.AddComponentInternal(&script);
        return script;
    }

    static std::vector<std::string> RunUpdate()
    {
        // Drops the lines that set-up has written. The result is returned by value, so a later
        // clear does not change it.
        Journal().clear();
        GetBehaviourManager().Update();
        return Journal();
    }
};

}

TEST_F(BehaviourTest, EnabledBehaviourOnAnActiveGameObjectJoinsItsList)
{
    Kyvex::GameObject& gameObject = NewGameObject("Host");
    TestScript& script = Script(gameObject, "a");
    EXPECT_TRUE(script.IsAddedToManager());
    EXPECT_EQ(RunUpdate(), std::vector<std::string>{"Update:a"});
    // The second pass shows that membership lasts and that the script was not listed twice.
    EXPECT_EQ(RunUpdate(), std::vector<std::string>{"Update:a"});
}

TEST_F(BehaviourTest, SettingTheSameEnabledStateDoesNothing)
{
    Kyvex::GameObject& gameObject = NewGameObject("Host");
    TestScript& script = Script(gameObject, "a");
    script.SetEnabled(true);
    EXPECT_TRUE(script.IsAddedToManager());
    script.SetEnabled(false);
    EXPECT_FALSE(script.IsAddedToManager());
    // The script has already left its list here, so a repeated false must not remove it again.
    script.SetEnabled(false);
    EXPECT_TRUE(RunUpdate().empty());
}

// The enabled flag and list membership are separate. On an inactive host only the flag changes;
// activating the host puts the script on the list, and deactivating it takes the script off while
// the flag stays true.
TEST_F(BehaviourTest, EnablingOnAnInactiveGameObjectWaitsForActivation)
{
    Kyvex::GameObject& gameObject = NewGameObject("Host", false);
    TestScript& script = Script(gameObject, "a");
    script.SetEnabled(false);
    script.SetEnabled(true);
    EXPECT_TRUE(script.GetEnabled());
    EXPECT_FALSE(script.IsAddedToManager());
    EXPECT_TRUE(RunUpdate().empty());
    gameObject.SetActive(true);
    EXPECT_TRUE(script.IsAddedToManager());
    EXPECT_EQ(RunUpdate(), std::vector<std::string>{"Update:a"});
    gameObject.SetActive(false);
    EXPECT_FALSE(script.IsAddedToManager());
    EXPECT_TRUE(script.GetEnabled());
}

TEST_F(BehaviourTest, ADetachedBehaviourOnlyStoresItsFlag)
{
    TestScript& script = New<TestScript>("a");
    script.SetEnabled(false);
    script.SetEnabled(true);
    EXPECT_FALSE(script.IsAddedToManager());
}

TEST_F(BehaviourTest, KeysRunInAscendingOrderAndMembersInOrderOfJoining)
{
    Kyvex::GameObject& gameObject = NewGameObject("Host");
    Script(gameObject, "ten", 10);
    Script(gameObject, "zero", 0);
    Script(gameObject, "minusFive", -5);
    Add<TestNativeBehaviour>(gameObject, "native");
    Script(gameObject, "zeroLater", 0);
    // "native" joined after "zero" but runs before it, so its key must lie below 0, and no lower
    // than -5.
    EXPECT_EQ(RunUpdate(), (std::vector<std::string>{"Update:minusFive", "Update:native", "Update:zero",
                                                     "Update:zeroLater", "Update:ten"}));
}

TEST_F(BehaviourTest, ChangesDuringAPassFollowTheListRules)
{
    Kyvex::GameObject& gameObject = NewGameObject("Host");
    TestScript& first = Script(gameObject, "first");
    TestScript& second = Script(gameObject, "second");
    TestScript& third = Script(gameObject, "third");
    TestScript& fourth = Script(gameObject, "fourth");
    TestScript& late = Script(gameObject, "late");
    late.SetEnabled(false);
    late.hasLateUpdate = true;

    // An empty callback leaves that script to journal only. thisPass is the pass in which the
    // callbacks run, nextPass the one after it.
    struct Case
    {
        const char* what;
        std::function<void()> firstDoes, secondDoes;
        std::vector<std::string> thisPass, nextPass;
    } cases[] = {
        {"disabling a later member skips it",
         [&] { third.SetEnabled(false); }, nullptr,
         {"Update:first", "Update:second", "Update:fourth"},
         {"Update:first", "Update:second", "Update:fourth"}},
        {"disabling an earlier member does not change this pass",
         nullptr, [&] { first.SetEnabled(false); },
         {"Update:first", "Update:second", "Update:third", "Update:fourth"},
         {"Update:second", "Update:third", "Update:fourth"}},
        {"a member disabling itself is not called again",
         [&] { first.SetEnabled(false); }, nullptr,
         {"Update:first", "Update:second", "Update:third", "Update:fourth"},
         {"Update:second", "Update:third", "Update:fourth"}},
        {"disabled and enabled before its turn: skipped, then last",
         [&] { second.SetEnabled(false); second.SetEnabled(true); }, nullptr,
         {"Update:first", "Update:third", "Update:fourth"},
         {"Update:first", "Update:third", "Update:fourth", "Update:second"}},
        {"a member enabled during the pass waits for the next",
         [&] { late.SetEnabled(true); }, nullptr,
         {"Update:first", "Update:second", "Update:third", "Update:fourth"},
         {"Update:first", "Update:second", "Update:third", "Update:fourth", "Update:late"}},
    };
    for (Case& c : cases)
    {
        // The previous case may have moved or removed a member. Taking all four off and enabling
        // them in turn restores the order first, second, third, fourth.
        for (TestScript* script : {&first, &second, &third, &fourth})
            script->SetEnabled(false);
        late.SetEnabled(false);
        for (TestScript* script : {&first, &second, &third, &fourth})
            script->SetEnabled(true);
        first.onUpdate = c.firstDoes;
        second.onUpdate = c.secondDoes;
        EXPECT_EQ(RunUpdate(), c.thisPass) << c.what;
        // Without the callbacks, the next pass shows only the after-effects of the change.
        first.onUpdate = nullptr;
        second.onUpdate = nullptr;
        EXPECT_EQ(RunUpdate(), c.nextPass) << c.what;
    }
}

TEST_F(BehaviourTest, EnabledDuringUpdateGetsLateUpdateInTheSameFrame)
{
    Kyvex::GameObject& gameObject = NewGameObject("Host");
    TestScript& trigger = Script(gameObject, "trigger");
    TestScript& woken = Script(gameObject, "woken");
    woken.SetEnabled(false);
    woken.hasLateUpdate = true;
    trigger.onUpdate = [&] { woken.SetEnabled(true); };

    Journal().clear();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    // woken is too late for the running Update pass, but the late list is walked afterwards and
    // already holds it.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Update:trigger", "LateUpdate:woken"}));
    trigger.onUpdate = nullptr;
    Journal().clear();
    GetBehaviourManager().Update();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Update:trigger", "Update:woken"}));
}

TEST_F(BehaviourTest, AMemberDestroyedDuringThePassIsNotCalled)
{
    Kyvex::GameObject& gameObject = NewGameObject("Host");
    TestScript& killer = Script(gameObject, "killer");
    TestScript& victim = Script(gameObject, "victim");
    killer.onUpdate = [&] {
        // The entry is taken out of the host's list before the object is deleted, so the host
        // keeps no pointer to it.
        gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&victim));
        victim.Deactivate(Kyvex::kWillDestroyGameObjectDeactivate);
        DeleteSingleObject(&victim);
    };
    EXPECT_EQ(RunUpdate(), (std::vector<std::string>{"Update:killer", "Deactivate:victim:2"}));
    // Another run of this callback would use the deleted victim.
    killer.onUpdate = nullptr;
}

TEST_F(BehaviourTest, EmptyManagersDoNothing)
{
    Journal().clear();
    GetUpdateManager().Update();
    GetFixedBehaviourManager().Update();
    EXPECT_TRUE(Journal().empty());
}
