/*
 * Checks that references held by scripts keep assets loaded only when the collection is asked to
 * follow them and also has liveness hooks to do so. A test fills the static tables of
 * FakeScripting with instance IDs and installs the lambdas from Hooks; UnloadUnusedAssets then
 * reads the tables through those hooks, which note their calls in a journal. Afterwards the
 * surviving objects and the journal are compared with what the case predicts. The tables outlive a
 * case, so Reset has to run before they are filled.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/Tests/UnusedAssetsTestSupport.h"
#include "Runtime/Assets/UnloadUnusedAssets.h"
#include "Runtime/Assets/UnusedAssetsScriptingHooks.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"

namespace
{
// A scripting layer in miniature: which engine objects the static fields
// and each script component's managed object hold, the script asset every
// component runs, and a journal of the calls the collection makes.
struct FakeScripting
{
    static std::vector<int> heldByStatics;
    static std::map<int, std::vector<int>> heldByBehaviour;
    static int script;
    static std::vector<std::string> journal;

    // Stored by beginLiveness and called by the two liveness hooks, so both are valid only once a
    // pass has begun. Reset leaves them alone because the next begin overwrites them.
    static UnusedAssetsScriptingHooks::ReachedCallback reached;
    static void* reachedUserData;

    static void Reset()
    {
        heldByStatics.clear();
        heldByBehaviour.clear();
        script = 0;
        journal.clear();
    }

    // Without liveness only disableBehaviour is set and the other hooks keep their default values.
    // The lambdas capture nothing and work on the static members.
    static UnusedAssetsScriptingHooks Hooks(bool withLiveness)
    {
        UnusedAssetsScriptingHooks hooks;
        hooks.disableBehaviour = [](Object& behaviour) {
            // Looks the ID up and compares addresses, so a component disabled after it left the
            // object table is journalled with ":gone" and no longer matches the expected entry.
            const bool loaded = FindLoadedObject(behaviour.GetInstanceID()) == &behaviour;
            journal.push_back("disable:" + std::to_string(behaviour.GetInstanceID()) + (loaded ? "" : ":gone"));
        };
        if (!withLiveness)
            return hooks;
        hooks.beginLiveness = [](size_t, UnusedAssetsScriptingHooks::ReachedCallback callback, void* userData) {
            journal.push_back("begin");
            reached = callback;
            reachedUserData = userData;
            // The journal's address is just a non-null token for the pass; the hooks that get it
            // back ignore it.
            return static_cast<void*>(&journal);
        };
        hooks.livenessFromStatics = [](void*) {
            for (int id : heldByStatics)
                reached(id, reachedUserData);
        };
        hooks.livenessFromBehaviour = [](void*, Object& behaviour) {
            // A component without an entry gets an empty list from operator[], so it reports
            // nothing.
            for (int id : heldByBehaviour[behaviour.GetInstanceID()])
                reached(id, reachedUserData);
        };
        hooks.finishLiveness = [](void*) { journal.push_back("finish"); };
        hooks.getScriptInstanceID = [](Object&) { return script; };
        return hooks;
    }
};

std::vector<int> FakeScripting::heldByStatics;
std::map<int, std::vector<int>> FakeScripting::heldByBehaviour;
int FakeScripting::script = 0;
std::vector<std::string> FakeScripting::journal;
UnusedAssetsScriptingHooks::ReachedCallback FakeScripting::reached = nullptr;
void* FakeScripting::reachedUserData = nullptr;

class UnloadUnusedAssetsScriptingTest : public UnusedAssetsTest
{
protected:
    void SetUp() override
    {
        UnusedAssetsTest::SetUp();
        if (!HasStandIn<TestMonoBehaviour>())
            GTEST_SKIP() << "script components are registered by the engine";
        FakeScripting::Reset();
    }
};
}

TEST_F(UnloadUnusedAssetsScriptingTest, ScriptReferencesKeepObjectsOnlyWhenFollowed)
{
    const struct
    {
        const char* name;
        bool livenessHooks;
        bool includeScriptReferences;
    } cases[] = {
        {"followed", true, true},
        {"not asked for", true, false},
        {"no scripting layer", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeScripting::Reset();
        SetUnusedAssetsScriptingHooks(FakeScripting::Hooks(c.livenessHooks));

        // A script component in the scene: its serialized field and its
        // managed object each hold an asset.
        auto& behaviour = New<TestMonoBehaviour>(false);
        Kyvex::GameObject& gameObject = MakeGameObjectTemplate("scripted", {&behaviour});
        auto& inField = New<TestAsset>(true);
        behaviour.Refer(inField);
        auto& inManagedObject = New<TestAsset>(true);
        FakeScripting::heldByBehaviour[behaviour.GetInstanceID()] = {inManagedObject.GetInstanceID()};
        auto& scriptAsset = New<TestAsset>(true);
        FakeScripting::script = scriptAsset.GetInstanceID();
        // A script object that is an asset, held by a static field, and one nobody holds.
        auto& heldScriptObject = New<TestMonoBehaviour>(false);
        FakeScripting::heldByStatics = {heldScriptObject.GetInstanceID()};
        auto& orphan = New<TestMonoBehaviour>(true);
        // IDs only from here on: unloaded objects are freed on the deleting thread.
        const int orphanID = orphan.GetInstanceID();
        const int heldID = heldScriptObject.GetInstanceID();
        const int inFieldID = inField.GetInstanceID();
        const int inManagedObjectID = inManagedObject.GetInstanceID();
        const int scriptAssetID = scriptAsset.GetInstanceID();

        // Both conditions are needed: "not asked for" gives true && false, "no scripting layer"
        // gives false && true, and both must behave alike.
        const bool followed = c.livenessHooks && c.includeScriptReferences;
        ConsoleCapture quiet;
        UnloadUnusedAssets(c.includeScriptReferences);

        EXPECT_NE(FindLoadedObject(gameObject.GetInstanceID()), nullptr);
        EXPECT_NE(FindLoadedObject(behaviour.GetInstanceID()), nullptr);
        // A followed script component is walked through its managed object only.
        EXPECT_EQ(FindLoadedObject(inFieldID) != nullptr, !followed);
        // The mirror image of the serialized field: exactly one of the two assets survives in each
        // case.
        EXPECT_EQ(FindLoadedObject(inManagedObjectID) != nullptr, followed);
        EXPECT_EQ(FindLoadedObject(scriptAssetID) != nullptr, followed);
        EXPECT_EQ(FindLoadedObject(heldID) != nullptr, followed);
        // Goes in all three cases, since neither a static field nor a component names it.
        EXPECT_EQ(FindLoadedObject(orphanID), nullptr);

        // One liveness pass when followed; script objects about to go are
        // disabled first, while still loaded (in no particular order).
        std::vector<std::string> passes;
        std::set<std::string> disabled;
        for (const std::string& call : FakeScripting::journal)
        {
            if (call.starts_with("disable:"))
                disabled.insert(call);
            else
                passes.push_back(call);
        }
        // Compared as a vector, so a second pass, or a finish before its begin, fails. Hooks that
        // are installed but not asked for must leave it empty.
        const std::vector<std::string> expectedPasses = {"begin", "finish"};
        EXPECT_EQ(passes, followed ? expectedPasses : std::vector<std::string>());
        std::set<std::string> expectedDisabled = {"disable:" + std::to_string(orphanID)};
        // Unfollowed, the static field does not count, so two script objects go and two disable
        // calls are expected instead of one.
        if (!followed)
            expectedDisabled.insert("disable:" + std::to_string(heldID));
        EXPECT_EQ(disabled, expectedDisabled);

        // Lets the deleting thread finish before the survivors are destroyed, so the next case
        // starts with an empty world.
        ShutdownBatchDelete();
        DestroyAllObjects();
    }
}
