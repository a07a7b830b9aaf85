/*
 * Runs the unused-asset collection against a live managed runtime and checks which native objects
 * stay loaded. The fixture makes probes, puts the wrappers of some of them within reach of the
 * managed AssetKeeper class's statics, collects, and then looks the probes up again by instance
 * ID. The last test leaves the collection out and drives the liveness hooks directly, recording
 * the IDs they report. The managed statics outlive a single test, so they are cleared after each
 * one.
 */
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/UnloadUnusedAssets.h"
#include "Runtime/Assets/UnusedAssetsScriptingHooks.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"

namespace
{
// An asset made in code, with a managed twin (KyvexEngine.CollectableProbe).
constexpr int kCollectableProbeClassID = 315;

class CollectableProbe : public Object
{
public:
    explicit CollectableProbe(MemLabelIdentifier label) : Object(label) {}
    int GetClassID() const override { return kCollectableProbeClassID; }
};

// Engine objects held from statics (directly and through a managed object),
// an object whose only managed reference is its own wrapper, and one that
// never had a wrapper.
struct StaticWorld
{
    // Objects are remembered by instance ID, since a pointer would dangle once the collection has
    // deleted its object.
    int direct = 0;
    int throughNode = 0;
    int wrapperOnly = 0;
    int unmanaged = 0;
    // Lets a test read the wrapper after its native object is gone, when the ID no longer leads to
    // it.
    ScriptingObjectPtr wrapperOnlyWrapper = nullptr;
};

class ScriptingUnusedAssets : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Object::RegisterClass();
        // Suite set-up can run again in the same process, for example under --gtest_repeat, so an
        // already registered class is left alone.
        if (!FindClassInfo(kCollectableProbeClassID))
        {
            RegisterClassInfo(kCollectableProbeClassID, kClassID_Object, "CollectableProbe", sizeof(CollectableProbe),
                              nullptr, false);
            RegisterClassCallbacks(kCollectableProbeClassID, [] {}, nullptr, nullptr, nullptr);
        }
        InitializeClassRegistry();
        if (GetInstanceIDMap() == nullptr)
            InitializeInstanceIDMap();
        // The table pairs class IDs with managed classes, so it is rebuilt only after the probe
        // class is registered.
        GetScriptingClassIDTable().Rebuild();
    }

    void TearDown() override
    {
        // Without this, probes kept by one test would still be reachable in the next.
        CallStatic("AssetKeeper", "Clear");
        ShutdownBatchDelete();
    }

    static int MakeProbe()
    {
        auto* probe = NewObject<CollectableProbe>(kMemBaseObject);
        // Wrappers and lookups in these tests go through the instance ID, so a probe needs one
        // before it is of use.
        Object::AssignNewInstanceID(probe);
        return probe->GetInstanceID();
    }

    // Collects and waits until every unloaded object is freed.
    static void Collect(bool includeScriptReferences)
    {
        UnloadUnusedAssets(includeScriptReferences);
        // This is the waiting half: shutting batch deletion down finishes the deletions that the
        // unload queued.
        ShutdownBatchDelete();
    }

    static bool Loaded(int instanceID) { return FindLoadedObject(instanceID) != nullptr; }
    // Asking for a wrapper also creates it if the object has none yet; some tests call this only
    // for that effect.
    static ScriptingObjectPtr Wrapper(int instanceID) { return ScriptingWrapperForInstanceID(instanceID); }

    static StaticWorld BuildStaticWorld()
    {
        // Braced initialisers run left to right, so the four probes fill the ID fields in order
        // and the wrapper keeps its null default.
        StaticWorld world{MakeProbe(), MakeProbe(), MakeProbe(), MakeProbe()};
        CallStatic("AssetKeeper", "Keep", {Wrapper(world.direct), Wrapper(world.throughNode)});
        // The probe in unmanaged is never passed to Wrapper, which is what leaves it without one.
        world.wrapperOnlyWrapper = Wrapper(world.wrapperOnly);
        return world;
    }
};
}

TEST_F(ScriptingUnusedAssets, AssetsReachedFromStaticsSurviveTheCollection)
{
    // If script references could not be followed, the survival checks below would fail for an
    // unrelated reason.
    ASSERT_TRUE(GetUnusedAssetsScriptingHooks().CanFollowScriptReferences()) << "installed when the runtime starts";
    const StaticWorld world = BuildStaticWorld();

    Collect(true);

    EXPECT_TRUE(Loaded(world.direct));
    EXPECT_TRUE(Loaded(world.throughNode));
    EXPECT_FALSE(Loaded(world.wrapperOnly)) << "an object's own wrapper does not keep it";
    EXPECT_FALSE(Loaded(world.unmanaged));
    EXPECT_EQ(ScriptingObjectGetInstanceID(world.wrapperOnlyWrapper), 0) << "the unloaded object's wrapper is detached";
}

TEST_F(ScriptingUnusedAssets, StaticsKeepNothingWhenLeftOutOrCleared)
{
    struct Case
    {
        const char* name;
        bool includeScriptReferences;
        bool clearStatics;
    };
    // In the first case the statics still hold both wrappers, but the collection does not look at
    // them; in the second it looks and finds nothing. Both must end with the objects unloaded.
    const Case cases[] = {
        {"script references left out", false, false},
        {"statics cleared", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs new probes, because the previous one's have been collected.
        const StaticWorld world = BuildStaticWorld();
        if (c.clearStatics)
            CallStatic("AssetKeeper", "Clear");

        Collect(c.includeScriptReferences);

        EXPECT_FALSE(Loaded(world.direct));
        EXPECT_FALSE(Loaded(world.throughNode));
        EXPECT_FALSE(Loaded(world.wrapperOnly));
    }
}

// Script components are walked from their managed object; a component
// without one reaches nothing. Driven through the hooks: the collection
// calls them for script components only.
TEST_F(ScriptingUnusedAssets, ABehavioursManagedObjectKeepsWhatItsFieldsHold)
{
    const int holder = MakeProbe();
    const int held = MakeProbe();
    const int bare = MakeProbe();
    const int other = MakeProbe();
    CallStatic("AssetKeeper", "Hold", {Wrapper(holder), Wrapper(held)});
    // Called for its effect: this probe now has a wrapper that no managed field refers to, while
    // bare has none at all.
    Wrapper(other);

    // A multiset keeps repeats, so an object reported twice would show; a plain set would hide it.
    std::multiset<int> reached;
    const UnusedAssetsScriptingHooks& hooks = GetUnusedAssetsScriptingHooks();
    void* pass = hooks.beginLiveness(8, [](int id, void* out) { static_cast<std::multiset<int>*>(out)->insert(id); },
                                     &reached);
    hooks.livenessFromBehaviour(pass, *FindLoadedObject(bare));
    EXPECT_TRUE(reached.empty()) << "no managed object, nothing to walk";
    hooks.livenessFromBehaviour(pass, *FindLoadedObject(holder));
    // The second walk in the same pass must add nothing: the result is {holder, held}, not two of
    // each.
    hooks.livenessFromBehaviour(pass, *FindLoadedObject(holder));
    hooks.finishLiveness(pass);

    EXPECT_EQ(reached, (std::multiset<int>{holder, held})) << "each object once; unrelated wrappers are not reached";
    // No collection runs in this test, so the probes are still loaded and are deleted by hand.
    for (int id : {holder, held, bare, other})
        DeleteSingleObject(FindLoadedObject(id));
}
