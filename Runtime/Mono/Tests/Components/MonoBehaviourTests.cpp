// Script components in a process of their own: the other scripting tests
// register stand-ins for class 114 and for the component classes.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/UnloadUnusedAssets.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/Serialization/Tests/SafeRead/SafeReadFixtures.h"
#include "Runtime/Mono/Serialization/TransferScriptFields.h"
#include "Runtime/Mono/Tests/ScriptingManagerTestSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"

namespace
{
// Serves as a step's action: the component is destroyed from inside its own script callback, and
// the false tells the script not to throw afterwards.
bool Destroy(MonoBehaviour& behaviour)
{
    DestroyObjectWithChecks(&behaviour);
    return false;
}

// One row of the table. `actions` gets the test and a factory that makes the row's script on a new
// game object, with the object's active state and the component's enabled state as arguments.
// `expected` is the whole of gSteps joined by blanks; a "|" that a row pushes itself separates
// what ran before a change from what ran after it.
struct LifecycleCase
{
    const char* name;
    const char* script;
    std::function<void(MonoBehaviourTest&, std::function<MonoBehaviour&(bool active, bool enabled)>)> actions;
    const char* expected;
};
}

TEST_F(MonoBehaviourTest, LifecycleCallLogs)
{
    const std::vector<LifecycleCase> cases = {
        {"enabled on an active object", "LifecycleProbe",
         [](auto& test, auto make) { make(true, true); test.RunFrame(); },
         "Awake OnEnable Start FixedUpdate Update LateUpdate"},
        {"disabled on an active object", "LifecycleProbe",
         [](auto& test, auto make) {
             // A disabled component on an active object still gets Awake at once; OnEnable waits
             // for SetEnabled(true), and Start for the frame after that.
             MonoBehaviour& behaviour = make(true, false);
             test.RunFrame();
             gSteps.push_back("|");
             behaviour.SetEnabled(true);
             test.RunFrame();
         },
         "Awake | OnEnable Start FixedUpdate Update LateUpdate"},
        {"inactive object", "LifecycleProbe",
         [](auto& test, auto make) {
             // On an inactive object even Awake is held back, so nothing stands before the bar.
             // Activate then brings Awake and OnEnable, and the next frame brings Start.
             MonoBehaviour& behaviour = make(false, true);
             test.RunFrame();
             gSteps.push_back("|");
             behaviour.GetGameObject()->Activate();
             test.RunFrame();
         },
         "| Awake OnEnable Start FixedUpdate Update LateUpdate"},
        {"Awake throws", "LifecycleProbe",
         [](auto& test, auto make) {
             // The throw leaves the component disabled: OnDisable is reported although OnEnable
             // was not, and the frame that follows adds no step.
             gActions["Awake"] = [](MonoBehaviour&) { return true; };
             MonoBehaviour& behaviour = make(true, true);
             test.RunFrame();
             EXPECT_FALSE(behaviour.GetEnabled());
         },
         "Awake OnDisable"},
        {"destroyed in Awake", "LifecycleProbe",
         [](auto& test, auto make) {
             // Destroyed while Awake is still running, the component gets OnDisable and OnDestroy
             // but no OnEnable, and the frame finds nothing left to call.
             gActions["Awake"] = Destroy;
             make(true, true);
             test.RunFrame();
         },
         "Awake OnDisable OnDestroy"},
        {"Main before Start", "MainProbe", [](auto& test, auto make) { make(true, true); test.RunFrame(); },
         "Awake OnEnable Main Start FixedUpdate Update LateUpdate"},
        {"Start as a coroutine", "CoroutineStartProbe",
         [](auto& test, auto make) {
             // Start runs up to its first yield in the first frame. It resumes in the second one
             // between Update and LateUpdate, because RunFrame runs the delayed calls for
             // kDelayedCallFrame between those two passes.
             make(true, true);
             test.RunFrame();
             gSteps.push_back("|");
             test.RunFrame();
         },
         "Awake OnEnable Start FixedUpdate Update LateUpdate | FixedUpdate Update Start resumed LateUpdate"},
        {"disabled and enabled before the first update", "LifecycleProbe",
         [](auto& test, auto make) {
             // Each switch is reported at once, so OnEnable appears twice, but Start still runs a
             // single time, in the first frame. The second frame adds only the three update steps.
             MonoBehaviour& behaviour = make(true, true);
             behaviour.SetEnabled(false);
             behaviour.SetEnabled(true);
             test.RunFrame();
             test.RunFrame();
         },
         "Awake OnEnable OnDisable OnEnable Start FixedUpdate Update LateUpdate FixedUpdate Update LateUpdate"},
        {"destroyed again in OnDestroy", "LifecycleProbe",
         [](auto& test, auto make) {
             // Asks for the destruction again from inside OnDestroy. The nested request ends in
             // one logged error, and neither OnDisable nor OnDestroy is reported a second time.
             gActions["OnDestroy"] = [](MonoBehaviour& behaviour) {
                 behaviour.WillDestroy();
                 return false;
             };
             MonoBehaviour& behaviour = make(true, true);
             LogCapture log;
             DestroyObjectWithChecks(&behaviour);
             auto errors = log.WithMode(kScriptingLogError);
             ASSERT_EQ(errors.size(), 1u);
             // rfind with position 0 can match only at the very start, so this compares a prefix
             // and leaves open what follows it in the entry.
             EXPECT_EQ(errors[0].text.rfind("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", 0), 0u);
         },
         "Awake OnEnable OnDisable OnDestroy"},
    };
    for (const LifecycleCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        gSteps.clear();
        gActions.clear();
        // Binds the row's script name into the factory. Each call makes a new game object, so no
        // row sees a component of another row.
        row.actions(*this, [&](bool active, bool enabled) -> MonoBehaviour& {
            return NewBehaviour(row.script, &NewGameObject(active), enabled);
        });
        // Compared before DestroyMade, since destroying probes that are still alive reports
        // further steps.
        EXPECT_EQ(Joined(gSteps), row.expected);
        // Actions go before the objects do; otherwise one set by the row could still run while
        // they are being destroyed.
        gActions.clear();
        DestroyMade();
    }
}

// Without a game object the component is in no update list: the frame between waking and
// destruction leaves no trace in the steps.
TEST_F(MonoBehaviourTest, ScriptableObjectWakesAndIsDestroyedWithoutUpdates)
{
    MonoBehaviour& asset = NewBehaviour("AssetProbe", nullptr);
    RunFrame();
    // m_Made holds instance IDs rather than pointers, so the later DestroyMade looks this object
    // up again instead of following a stale pointer.
    DestroyObjectWithChecks(&asset);
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable OnDisable OnDestroy");
}

TEST_F(MonoBehaviourTest, UnsharedStateMachineBehaviourInAnAssetRunsNothing)
{
    auto* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    // The component is built by hand because NewBehaviour neither sets the persistent flag nor
    // wakes with kDidLoadFromFile. It must therefore be entered in m_Made here to be destroyed at
    // the end.
    m_Made.push_back(behaviour->GetInstanceID());
    // Set before the class, so that the component already counts as persistent when SetClass and
    // AwakeAfterLoad look at it.
    behaviour->SetPersistentFlag(true);
    behaviour->SetClass(TestClass("StateProbe"));
    behaviour->AwakeAfterLoad(kDidLoadFromFile);
    RunFrame();
    EXPECT_FALSE(behaviour->IsRunnable());
    EXPECT_EQ(Joined(gSteps), "");
}

// The render manager calls OnRenderObject after each camera's drawing for
// the behaviours that are enabled on active game objects, the start methods
// first when they have not run yet.
TEST_F(MonoBehaviourTest, RenderObjectCallsFollowTheBehavioursLife)
{
    RenderManager& renderer = GetRenderManager();
    Kyvex::GameObject& gameObject = NewGameObject(true);
    MonoBehaviour& behaviour = NewBehaviour("RenderObjectProbe", &gameObject);
    NewBehaviour("LifecycleProbe", &gameObject);  // has no OnRenderObject: never listed
    // The bar is pushed before the call, so each section starts with what that render call ran and
    // goes on with what the next change caused.
    const auto render = [&] {
        gSteps.push_back("|");
        renderer.InvokeOnRenderObjectCallbacks();
    };
    render();
    behaviour.SetEnabled(false);
    render();
    behaviour.SetEnabled(true);
    render();
    gameObject.Deactivate(Kyvex::kNormalDeactivate);
    render();
    gameObject.Activate();
    DestroyObjectWithChecks(&behaviour);
    render();
    // Read by sections: the first render runs Start and OnRenderObject, then SetEnabled(false)
    // gives OnDisable. The second runs nothing, and enabling gives OnEnable. The third runs
    // OnRenderObject without Start, and deactivating the object disables both components. The
    // fourth runs nothing, then both are enabled and one is destroyed. The fifth runs nothing.
    // LifecycleProbe has no Start here because no frame is run.
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable Awake OnEnable | Start OnRenderObject OnDisable | OnEnable | OnRenderObject "
                              "OnDisable OnDisable | OnEnable OnEnable OnDisable OnDestroy |");
    // Empty although the LifecycleProbe component is still alive and enabled, which shows that it
    // was not entered, and that the destroyed one was taken out.
    EXPECT_TRUE(renderer.GetOnRenderObjectList().empty());
}

TEST_F(MonoBehaviourTest, ThrowingUpdateLogsOneExceptionPerFrameAndTheFrameGoesOn)
{
    // Step records its name before it runs the action, so Update stands in the log of both frames
    // even though it throws each time. LateUpdate follows it, and the component stays enabled,
    // unlike after a throw in Awake.
    gActions["Update"] = [](MonoBehaviour&) { return true; };
    MonoBehaviour& behaviour = NewBehaviour("LifecycleProbe", &NewGameObject(true));
    LogCapture log;
    RunFrame();
    RunFrame();
    auto exceptions = log.WithMode(kScriptingLogException);
    // Asserted rather than expected, because the next line reads exceptions[0].
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_EQ(exceptions[0].instanceID, behaviour.GetInstanceID());
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable Start FixedUpdate Update LateUpdate FixedUpdate Update LateUpdate");
}

TEST_F(MonoBehaviourTest, InstancesOfUnusableAndFailingClasses)
{
    {
        // The inner block ends this capture before the one for the throwing class begins, so each
        // sees only the entries of its own case.
        LogCapture log;
        MonoBehaviour& abstract = NewBehaviour("AbstractProbe", &NewGameObject(true));
        EXPECT_EQ(abstract.GetInstance(), nullptr);
        EXPECT_EQ(abstract.GetScriptType(), kScriptTypeClassIsAbstract);
    }
    LogCapture log;
    MonoBehaviour& throwing = NewBehaviour("ThrowingConstructorProbe", &NewGameObject(true));
    ASSERT_EQ(log.WithMode(kScriptingLogException).size(), 1u);
    // The managed object exists before its constructor runs, so a throw there is logged but leaves
    // an instance behind. The frame below shows that this instance gets its calls like one whose
    // constructor succeeded.
    EXPECT_NE(throwing.GetInstance(), nullptr);
    EXPECT_EQ(throwing.GetScript().GetInstanceID(), 0);  // no script asset: m_Script stays 0
    RunFrame();
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable Start FixedUpdate Update LateUpdate");
}

TEST_F(MonoBehaviourTest, MissingClassHasTheClassNotFoundCacheAndNoInstance)
{
    MonoBehaviour& behaviour = NewBehaviour("LifecycleProbe", &NewGameObject(true));
    // Awake and OnEnable were already reported by NewBehaviour. Rebuilding with no class takes the
    // instance away without an OnDisable, and the frame then has nothing to call.
    behaviour.RebuildMonoInstance(nullptr, nullptr, nullptr);
    EXPECT_EQ(behaviour.GetScriptType(), kScriptTypeClassMissing);
    EXPECT_EQ(behaviour.GetInstance(), nullptr);
    RunFrame();
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable");
}

TEST_F(MonoBehaviourTest, ClassChangeWhileEnabledDisablesAndEnablesTheNewInstanceOnly)
{
    MonoBehaviour& behaviour = NewBehaviour("LifecycleProbe", &NewGameObject(true));
    RunFrame();
    // Drops the steps of the first life, so that what remains comes from the class change and the
    // frame after it.
    gSteps.clear();
    // The old instance reports OnDisable and the new one OnEnable. The component has been woken
    // and started already, so the new instance gets neither Awake nor Main or Start, only the
    // updates.
    behaviour.SetClass(TestClass("MainProbe"));
    RunFrame();
    EXPECT_EQ(Joined(gSteps), "OnDisable OnEnable FixedUpdate Update LateUpdate");
}

TEST_F(MonoBehaviourTest, ArgumentMatching)
{
    MonoBehaviour& behaviour = NewBehaviour("ArgumentProbe", &NewGameObject(true));
    struct Row
    {
        const char* method;
        // Makes the argument just before its call: a managed object referred to only from this
        // heap-allocated table would not be kept alive by it.
        std::function<ScriptingObjectPtr()> argument;
        const char* expected;
    };
    const double nan = std::nan("");
    // Makes a boxed value by writing straight behind the object header, where a boxed value type
    // keeps its data. The C++ type of `value` decides how many bytes are written, so it must fit
    // the class: 2.9 is a double for Double, -1e30f a float for Single, 7 an int for Int32.
    auto boxed = [](const char* klass, auto value) {
        ScriptingObjectPtr object = ScriptingObjectNew(ScriptingFindClass("mscorlib.dll", "System", klass));
        *reinterpret_cast<decltype(value)*>(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize) = value;
        return object;
    };
    // Real numbers given to an int parameter are cut toward zero, so 2.9 becomes 2 and -2.9
    // becomes -2. NaN becomes 0, and what does not fit goes to the nearest limit: 1e300 gives
    // 2147483647, -1e30f gives -2147483648. A method without parameters is called and the argument
    // dropped.
    const std::vector<Row> rows = {
        {"TakeInt", [&] { return boxed("Double", 2.9); }, "TakeInt 2"},
        {"TakeInt", [&] { return boxed("Double", -2.9); }, "TakeInt -2"},
        {"TakeInt", [&] { return boxed("Double", nan); }, "TakeInt 0"},
        {"TakeInt", [&] { return boxed("Double", 1e300); }, "TakeInt 2147483647"},
        {"TakeInt", [&] { return boxed("Single", -1e30f); }, "TakeInt -2147483648"},
        {"TakeDouble", [&] { return boxed("Int32", 7); }, "TakeDouble 7"},
        // No rule matches: the reflection call gets it, and its binder refuses the conversion.
        {"TakeString", [&] { return boxed("Int32", 3); }, ""},
        {"TakeBool", [&] { return boxed("Int32", 3); }, ""},
        {"NoParameters", [&] { return boxed("Int32", 3); }, "NoParameters"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.method);
        gSteps.clear();
        ScriptingExceptionPtr exception = nullptr;
        behaviour.InvokeMessageMethod(behaviour.FindMessageMethod(row.method), row.argument(), &exception);
        // An empty expected text stands for a refused call: an exception must come back and no
        // step may be recorded. For the other rows an exception is a failure.
        EXPECT_EQ(exception != nullptr, *row.expected == 0);
        EXPECT_EQ(Joined(gSteps), row.expected);
    }
    ScriptingExceptionPtr exception = nullptr;
    LogCapture log;
    // A missing argument is not turned into a zero: the method is not called, the result is null,
    // and the reason goes to the log.
    EXPECT_EQ(behaviour.InvokeMessageMethod(behaviour.FindMessageMethod("TakeInt"), nullptr, &exception), nullptr);
    auto errors = log.WithMode(kScriptingLogError);
    ASSERT_EQ(errors.size(), 1u);
    // The inner find gives the first line break and the outer one the second, so substr keeps the
    // first two lines. Without a second break the result is npos and the whole text is compared.
    EXPECT_EQ(errors[0].text.substr(0, errors[0].text.find('\n', errors[0].text.find('\n') + 1)),
              "Failed to call function TakeInt of class ArgumentProbe\n"
              "Calling function TakeInt with no parameters but the function requires 1.");
    EXPECT_EQ(errors[0].instanceID, behaviour.GetInstanceID());
}

namespace
{
// The animation module's side of custom bindings.
class FakeAnimation : public IAnimation
{
public:
    void RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding) override
    {
        registered.push_back({classID, bindingType, binding});
    }
    struct Registration
    {
        int classID;
        int bindingType;
        // Borrowed: whoever registers the binding keeps it alive, and the pointer is good only
        // until that side destroys it.
        IAnimationBinding* binding;
    };
    std::vector<Registration> registered;
};

// An audio module that records what script components ask of their filters.
class FakeAudio : public IAudio
{
public:
    void SetListenerPause(bool) override {}
    void SetPausedByPlayer(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    void* CreateAudioCustomFilter(Kyvex::Component&) override
    {
        // The address of a member serves as the filter, which makes it non-null and recognisable
        // without a real audio object behind it.
        calls.push_back("create");
        return &filter;
    }
    // Null is recorded under its own word, because a component that never had a filter makes this
    // call as well.
    void DestroyAudioCustomFilter(void* destroyed) override { calls.push_back(destroyed ? "destroy" : "destroy null"); }
    void* GetOrCreateCustomFilterDSP(void*) override { return &dsp; }
    void* GetCustomFilterDSP(void*) override { return &dsp; }
    int SetDSPBypass(void*, bool bypass) override
    {
        calls.push_back(bypass ? "bypass" : "through");
        return 0;
    }
    // Only the addresses of these two are handed out and compared; their values play no part.
    int filter = 0;
    int dsp = 0;
    std::vector<std::string> calls;
};
}

TEST_F(MonoBehaviourTest, AudioFilterIsMadeOnEnableAndBypassedOnDisable)
{
    FakeAudio audio;
    // Installed before the component is made, since its filter is created while NewBehaviour
    // enables it.
    SetIAudio(&audio);
    MonoBehaviour& filtered = NewBehaviour("AudioFilterProbe", &NewGameObject(true));
    EXPECT_EQ(filtered.GetAudioFilterDSP(), &audio.dsp);
    filtered.SetEnabled(false);
    MonoBehaviour& plain = NewBehaviour("LifecycleProbe", &NewGameObject(true));
    EXPECT_EQ(plain.GetAudioFilterDSP(), nullptr);  // no OnAudioFilterRead: no filter
    DestroyObjectWithChecks(&plain);
    // Both components go before the module is taken out, so that their last calls still reach
    // `audio`, which lives only as long as this test's scope.
    DestroyObjectWithChecks(filtered.GetGameObject());
    SetIAudio(nullptr);
    // Enabling gives "create" and "through", SetEnabled(false) gives "bypass". Then `plain`, which
    // has no filter, gives "destroy null", and the filtered object gives "destroy".
    EXPECT_EQ(Joined(audio.calls), "create through bypass destroy null destroy");
}

TEST_F(MonoBehaviourTest, EnabledAnimationBinding)
{
    MonoBehaviour& behaviour = NewBehaviour("LifecycleProbe", &NewGameObject(true));
    FakeAnimation animation;
    // The module is needed only while the binding registers itself; it is taken out again at once,
    // and the checks below call the binding directly.
    SetIAnimation(&animation);
    RegisterEnabledPropertyBinding();
    SetIAnimation(nullptr);
    ASSERT_EQ(animation.registered.size(), 1u);
    EXPECT_EQ(animation.registered[0].classID, kClassID_MonoBehaviour);
    EXPECT_EQ(animation.registered[0].bindingType, 24);
    const IAnimationBinding& binding = *animation.registered[0].binding;
    const AnimationBoundCurve curve{0, &behaviour};
    // A curve value counts as on by its distance from zero, not its sign: 0.5 and -1 enable, while
    // 0.0005 is close enough to zero to disable. From the second row on, each row flips the state
    // left by the one before, so a call without effect would fail.
    const std::vector<std::pair<float, bool>> rows = {{0.5f, true}, {0.0005f, false}, {-1.0f, true}, {0.0f, false}};
    for (auto [value, enabled] : rows)
    {
        binding.SetFloatValue(curve, value);
        EXPECT_EQ(behaviour.GetEnabled(), enabled) << value;
        // What is read back is the state, not the value written: after 0.5 or -1 it is 1.
        EXPECT_EQ(binding.GetFloatValue(curve), enabled ? 1.0f : 0.0f);
    }
    // Both start at 7, so that the 0 found in `bound` afterwards must have been written by
    // BindValue.
    uint32_t attribute = 7, bound = 7;
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false, attribute));
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, attribute));
    EXPECT_EQ(binding.BindValue(behaviour, attribute, bound), 100001);
    EXPECT_EQ(bound, 0u);
    // Comes last because `binding` is a reference to the object that this destroys.
    DestroyEnabledPropertyBinding();
}

TEST_F(MonoBehaviourTest, SupportedMessageMask)
{
    // The whole mask is compared, so a bit set too many fails just as a missing one does. The
    // methods LifecycleProbe reports are no messages in this sense and leave its mask at 0.
    EXPECT_EQ(NewBehaviour("CollisionExitProbe", &NewGameObject(true)).GetSupportedMessages(),
              unsigned(Kyvex::kHasCollisionEnterExit));
    EXPECT_EQ(NewBehaviour("LifecycleProbe", &NewGameObject(true)).GetSupportedMessages(), 0u);
}

namespace
{
// Gives direct access to m_Value inside the managed object, found by the field's offset. The
// behaviour must have an instance, and its class must have that field. The reference does not keep
// the object alive, so it is used at once and not stored.
int& StoredValue(MonoBehaviour& behaviour)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(behaviour.GetClass(), "m_Value");
    return *reinterpret_cast<int*>(reinterpret_cast<char*>(behaviour.GetInstance()) + ScriptingFieldGetOffset(field));
}
}

TEST_F(MonoBehaviourTest, StreamedFormCarriesTheScriptAndItsFields)
{
    // The script asset has to exist before the behaviour is given its class, because that is when
    // the behaviour looks for it. In the clone test below no asset is made, and the script
    // reference stays 0.
    MonoScript* script = CreateMonoScriptFromClass(TestClass("StoredValueProbe"));
    m_Made.push_back(script->GetInstanceID());
    MonoBehaviour& source = NewBehaviour("StoredValueProbe", nullptr);
    EXPECT_EQ(source.GetScript().GetInstanceID(), script->GetInstanceID());  // found through its script asset
    StoredValue(source) = 25;
    const std::vector<UInt8> bytes = WriteStream(source);

    // Starts out with a different class, so that both the class and the 25 found afterwards can
    // only have come from the stream.
    MonoBehaviour& copy = NewBehaviour("LifecycleProbe", nullptr);
    // The count read must equal the count written, which catches a field that is skipped or read
    // twice even where the values happen to agree.
    EXPECT_EQ(ReadStream(bytes, copy), bytes.size());
    ASSERT_NE(copy.GetInstance(), nullptr);
    EXPECT_EQ(copy.GetClass(), TestClass("StoredValueProbe"));
    EXPECT_EQ(StoredValue(copy), 25);

    // The script asset is deleted: the read finds no class and makes no instance.
    DestroyObjectByInstanceID(script->GetInstanceID());
    // Has an instance of LifecycleProbe before the read; the null checked below therefore shows
    // that a failed script lookup also removes an instance that was there.
    MonoBehaviour& orphan = NewBehaviour("LifecycleProbe", nullptr);
    LogCapture log;
    ReadStream(bytes, orphan);
    EXPECT_EQ(orphan.GetInstance(), nullptr);
    ASSERT_NE(orphan.GetScriptCache(), nullptr);
    EXPECT_EQ(orphan.GetScriptType(), kScriptTypeClassMissing);
    EXPECT_EQ(ScriptCacheKey(orphan.GetScriptCache()->scriptClass), "ClassNotFound");
    // The read may log other warnings too, so the entries are searched for one that has both the
    // text and this behaviour's ID.
    bool warned = false;
    for (const CapturedLog& entry : log.WithMode(kScriptingLogWarning))
        warned |= entry.text.rfind("The referenced script on this Behaviour is missing!", 0) == 0 &&
                  entry.instanceID == orphan.GetInstanceID();
    EXPECT_TRUE(warned);
}

TEST_F(MonoBehaviourTest, AbstractClassIsWarnedAboutWithItsFullName)
{
    LogCapture log;
    MonoBehaviour& abstract = NewBehaviour("AbstractProbe", &NewGameObject(true));
    auto warnings = log.WithMode(kScriptingLogWarning);
    // Stops the test when nothing was logged, as the lines below read warnings[0]. Further
    // warnings after the first are allowed.
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0].text.rfind("The class named 'KyvexTests.AbstractProbe' is abstract. The script class can't be abstract!", 0), 0u);
    EXPECT_EQ(warnings[0].instanceID, abstract.GetInstanceID());
}

// A behaviour on a game object that is given no class warns with the text
// alone; the entry's context (its instance ID) says which behaviour.
TEST_F(MonoBehaviourTest, MissingScriptWarningIsTheTextItself)
{
    auto& behaviour = *static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    behaviour.ResetToDefaults();
    NewGameObject(true).AddComponentInternal(&behaviour);
    // Starts only after the component was added, so that the single warning counted below must
    // come from SetClass.
    LogCapture log;
    behaviour.SetClass(nullptr);
    auto warnings = log.WithMode(kScriptingLogWarning);
    ASSERT_EQ(warnings.size(), 1u);
    // Compares the first line only. If the text has no line break, find returns npos and substr
    // keeps all of it.
    EXPECT_EQ(warnings[0].text.substr(0, warnings[0].text.find('\n')), "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(warnings[0].instanceID, behaviour.GetInstanceID());
}

// The script a behaviour already has, set again, keeps its instance and
// runs nothing; only a behaviour whose script is missing warns again.
TEST_F(MonoBehaviourTest, SettingTheSameScriptAgainOnlyChecksForAMissingScript)
{
    MonoScript* script = CreateMonoScriptFromClass(TestClass("LifecycleProbe"));
    m_Made.push_back(script->GetInstanceID());
    MonoBehaviour& behaviour = NewBehaviour("LifecycleProbe", &NewGameObject(true));
    // This first assignment and the frame bring the behaviour into its settled state; the steps
    // are cleared afterwards, so only the repeated assignment is measured.
    behaviour.SetScript(PPtr<MonoScript>(script));
    RunFrame();
    gSteps.clear();
    // The object itself is compared, since a rebuilt instance would have the same class and could
    // not be told apart by that.
    const ScriptingObjectPtr instance = behaviour.GetInstance();
    LogCapture log;
    behaviour.SetScript(PPtr<MonoScript>(script));
    EXPECT_EQ(behaviour.GetInstance(), instance);
    EXPECT_TRUE(gSteps.empty());
    EXPECT_TRUE(log.Entries().empty());

    // Built without NewBehaviour, which would give it a class and so a script that is not missing.
    auto& missing = *static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    missing.ResetToDefaults();
    NewGameObject(true).AddComponentInternal(&missing);
    // A new behaviour refers to no script, so the empty reference is a repeat as well; unlike the
    // repeat above, it has to warn.
    missing.SetScript(PPtr<MonoScript>());
    auto warnings = log.WithMode(kScriptingLogWarning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text.substr(0, warnings[0].text.find('\n')), "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(missing.GetInstance(), nullptr);
}

TEST_F(MonoBehaviourTest, CloneWithoutScriptAssetKeepsTheClass)
{
    Kyvex::GameObject& gameObject = NewGameObject(true);
    MonoBehaviour& source = NewBehaviour("StoredValueProbe", &gameObject);  // no script asset
    StoredValue(source) = 7;
    // Forgets the steps of the source, so that the log holds those of the clone alone.
    gSteps.clear();
    Object* clone = CloneObject(source);
    ASSERT_NE(clone, nullptr);
    auto& copy = static_cast<MonoBehaviour&>(*clone);
    // Cloning a component copies its game object too. That new object is the one to record:
    // destroying it takes the copied component along.
    m_Made.push_back(copy.GetGameObject()->GetInstanceID());
    EXPECT_EQ(copy.GetScript().GetInstanceID(), 0);
    EXPECT_EQ(copy.GetClass(), TestClass("StoredValueProbe"));
    EXPECT_EQ(StoredValue(copy), 7);
    // The step carries the value that Awake saw: 7 shows that the fields were copied before the
    // clone was woken.
    EXPECT_EQ(Joined(gSteps), "Awake 7");
}

TEST_F(MonoBehaviourTest, EngineMessages)
{
    Kyvex::GameObject& gameObject = NewGameObject(true);
    MonoBehaviour& behaviour = NewBehaviour("ControllerHitProbe", &gameObject);
    // Sends through the game object, as the engine does, rather than to the behaviour itself. The
    // data takes its type from the message's own parameter type, so the two agree even when the
    // argument is null.
    auto send = [&](const MessageIdentifier& message, ScriptingObjectPtr argument) {
        MessageData data;
        data.type = message.parameterType;
        data.managedObject = argument;
        gameObject.SendMessage(message, data);
    };
    send(kOnControllerColliderHit, nullptr);
    send(kOnControllerColliderHit, ScriptingObjectNew(TestClass("ScriptComponentArgument")));
    send(kOnPreCull, nullptr);
    behaviour.SetEnabled(false);
    send(kOnPreCull, nullptr);                  // not sent to disabled behaviours
    send(kOnControllerColliderHit, nullptr);    // sent to them too
    EXPECT_EQ(Joined(gSteps), "Hit null Hit object OnPreCull Hit null");

    LogCapture log;
    // The behaviour is disabled by now but still receives this message, so it is the class of the
    // argument that stops the call. The error names the expected and the given class, and the
    // steps stay as they were.
    send(kOnControllerColliderHit, ScriptingObjectNew(TestClass("OtherArgument")));
    auto errors = log.WithMode(kScriptingLogError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind("OnControllerColliderHit couldn't be called because the expected parameter "
                                   "ScriptComponentArgument doesn't match OtherArgument.", 0), 0u);
    EXPECT_EQ(errors[0].instanceID, behaviour.GetInstanceID());
    EXPECT_EQ(Joined(gSteps), "Hit null Hit object OnPreCull Hit null");
}

TEST_F(MonoBehaviourTest, CreatedScriptableObjectWakesAndDisablesForUnloadWithItsScript)
{
    auto* asset = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    m_Made.push_back(asset->GetInstanceID());
    asset->SetClass(TestClass("AssetProbe"));
    // Wakes the object the way a script-created one is woken; without this call neither Awake nor
    // OnEnable would have been reported.
    InitializeCreatedObject(*asset);
    EXPECT_TRUE(asset->DisableForUnload());  // no script asset: nothing runs
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable");

    MonoScript* script = CreateMonoScriptFromClass(TestClass("AssetProbe"));
    m_Made.push_back(script->GetInstanceID());
    asset->SetScript(PPtr<MonoScript>(script));
    // Whatever setting the script reports is left out, so the OnDisable below belongs to
    // DisableForUnload.
    gSteps.clear();
    // The same call as above, with a different effect: now that a script asset is set, OnDisable
    // runs. The result is true both times, so only the steps tell the two apart.
    EXPECT_TRUE(asset->DisableForUnload());
    EXPECT_EQ(Joined(gSteps), "OnDisable");
}

// Global because CaptureConsole, a plain function, has nowhere else to put the lines it is given.
std::vector<std::string> gConsole;

// Formats a console message into one entry of gConsole. Text beyond 511 characters is cut, as
// vsnprintf leaves room for the terminating zero; the checks here look only at the beginning of a
// line.
int CaptureConsole(int, const char* format, va_list arguments)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    gConsole.emplace_back(line);
    return 0;
}

// A script-object asset (a script component without a game object) with
// its script, held by a script static or by nothing; the collection
// follows script references or not.
TEST_F(MonoBehaviourTest, AScriptObjectAssetHeldByAStaticSurvivesOnlyWhenScriptReferencesAreFollowed)
{
    // The asset survives only when both conditions hold. With the static set but script references
    // not followed, the reference goes unseen and the asset is unloaded like one that nobody
    // holds.
    struct Case
    {
        const char* what;
        bool heldByStatic;
        bool followScripts;
        bool survives;
    } cases[] = {
        {"held, followed", true, true, true},
        {"held, not followed", true, false, false},
        {"not held", false, true, false},
    };
    SetConsolePrintfHook(CaptureConsole);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* asset = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
        asset->SetClass(TestClass("AssetProbe"));
        InitializeCreatedObject(*asset);
        MonoScript* script = CreateMonoScriptFromClass(TestClass("AssetProbe"));
        asset->SetScript(PPtr<MonoScript>(script));
        // Both IDs are taken while the objects exist. After the unload the pointers may be stale,
        // so the checks go through the IDs.
        const int assetID = asset->GetInstanceID();
        const int scriptID = script->GetInstanceID();
        m_Made.push_back(assetID);
        m_Made.push_back(scriptID);
        if (c.heldByStatic)
            CallStatic("AssetKeeper", "Keep", {ScriptingWrapperForInstanceID(assetID), nullptr});
        // Clears the steps from waking the asset, so that an OnDisable found below can only come
        // from the unload.
        gSteps.clear();
        gConsole.clear();

        UnloadUnusedAssets(c.followScripts);
        ShutdownBatchDelete();  // what was unloaded is freed

        // The lookup may find nothing, and that is the expected result for two of the three rows.
        EXPECT_EQ(FindLoadedObject(assetID) != nullptr, c.survives);
        EXPECT_EQ(Joined(gSteps), c.survives ? "" : "OnDisable") << "disabled before it is unloaded";
        // The two lines are expected in each row, also in the one where the asset survives.
        // Asserted first because both entries are read below.
        ASSERT_EQ(gConsole.size(), 2u);
        EXPECT_EQ(gConsole[0].rfind("\nUnloading ", 0), 0u) << gConsole[0];
        EXPECT_EQ(gConsole[1].rfind("Total: ", 0), 0u) << gConsole[1];
        // Lets go of the asset, so that the static does not hold an object of one row during the
        // next.
        CallStatic("AssetKeeper", "Clear");
        DestroyMade();
    }
    // Takes the capture out again, so that console output of later tests does not end up in
    // gConsole.
    SetConsolePrintfHook(nullptr);
}

namespace
{
// Appends a copy of `node` and its children under `parent`.
void CopyTypeTreeNode(const TypeTreeIterator& node, TypeTree& tree, int parent)
{
    // Kept as an index, since the recursion adds further nodes to the same tree. The reference
    // `to` is used only before that recursion starts.
    const int copy = tree.AddChildNode(TypeTreeIterator(&tree, parent)).Index();
    const TypeTreeNode& from = node.GetNode();
    TypeTreeNode& to = tree.GetNode(copy);
    to.m_Version = from.m_Version;
    to.m_IsArray = from.m_IsArray;
    to.m_ByteSize = from.m_ByteSize;
    to.m_Index = from.m_Index;
    to.m_MetaFlag = from.m_MetaFlag;
    tree.SetName(copy, node.Name());
    tree.SetType(copy, node.Type());
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        CopyTypeTreeNode(child, tree, copy);
}

// A file holding one script component (local ID 1) of the script with the given stored layout.
std::vector<UInt8> SceneFile(const TypeTree& tree, std::vector<UInt8> bytes, int scriptInstanceID)
{
    SerializedFileWriter writer;
    writer.AddType(kClassID_MonoBehaviour, &tree);
    writer.AddScriptType(0, scriptInstanceID);
    writer.AddObjectBytes(1, kClassID_MonoBehaviour, kClassID_MonoBehaviour, std::move(bytes), 0);
    return writer.Write();
}

// Replaces the loading thread's find path, for its lifetime, by one that
// records the instance IDs asked of it (the test runs on the main thread, so
// the recorder may look the object up directly).
class ThreadedFindRecorder
{
public:
    // Changes one entry in a copy of the present services, so all the other services go on working
    // while the recorder lives.
    ThreadedFindRecorder() : m_Saved(GetPersistenceServices())
    {
        PersistenceServices recording = m_Saved;
        // Captures nothing and so cannot reach the recorder object, which is why the IDs go into a
        // static member.
        recording.findOrProduceObjectThreaded = [](int instanceID) {
            s_Asked.push_back(instanceID);
            return InstanceIDToObject(instanceID);
        };
        SetPersistenceServices(recording);
    }
    ~ThreadedFindRecorder() { SetPersistenceServices(m_Saved); }
    ThreadedFindRecorder(const ThreadedFindRecorder&) = delete;
    ThreadedFindRecorder& operator=(const ThreadedFindRecorder&) = delete;

    // Forgets what was asked so far and returns it.
    static std::vector<int> TakeAsked() { return std::exchange(s_Asked, {}); }

private:
    // Shared by all recorders and not emptied when one ends, so a reader first calls TakeAsked to
    // start from an empty list.
    static inline std::vector<int> s_Asked;
    const PersistenceServices m_Saved;
};
}

// A scene stored with its script's current layout is read by the stream
// reader; one stored with an older layout of the script, field by field. Read
// by the persistent manager (mode 1, its loading thread), the script is found
// through the thread-safe path.
TEST_F(MonoBehaviourTest, SceneOfTheCurrentScriptLayoutStreamsAndAnOlderOneIsReadByName)
{
    // Registered only when there are none yet, as another test in the same process may have done
    // it before.
    if (BasicTypeConverterCount() == 0)
        RegisterBasicTypeConverters();
    ScriptingClassPtr mover = ScriptingFindClass("TestScriptsV2.dll", "KyvexSafeRead", "Mover");
    ASSERT_NE(mover, nullptr);
    MonoScript* script = CreateMonoScriptFromClass(mover);
    m_Made.push_back(script->GetInstanceID());
    auto* source = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    source->ResetToDefaults();
    source->SetScript(PPtr<MonoScript>::FromInstanceID(script->GetInstanceID()));
    m_Made.push_back(source->GetInstanceID());
    ASSERT_NE(source->GetInstance(), nullptr);
    // Reaches the field inside the managed object by its offset, and returns a reference so that
    // it serves both for setting the source and for checking what was loaded.
    auto speed = [](MonoBehaviour& behaviour) -> float& {
        ScriptingObjectPtr instance = behaviour.GetInstance();
        return *reinterpret_cast<float*>(reinterpret_cast<char*>(instance) +
                                         ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(ScriptingObjectGetClass(instance), "speed")));
    };
    // Differs from the 3.0 in the stored first version, so the speed read back tells which of the
    // two files it came from.
    speed(*source) = 4.5f;

    // The current layout, and the older one: the same native fields, then the first layout's script fields.
    ObjectTransferTarget sourceTarget(*source);
    TypeTree current;
    sourceTarget.BuildTypeTree(current, 0);
    const std::vector<UInt8> currentBytes = WriteStream(*source, kReadWriteFromSerializedFile);
    // The script fields written on their own, only to learn how many bytes they take up at the end
    // of currentBytes.
    std::vector<UInt8> scriptFieldBytes;
    {
        MemoryCacheWriter writer(scriptFieldBytes);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        TransferScriptFields(transfer, source->GetInstance(), mover, nullptr);
        transfer.CompleteWriting();
    }
    // Supplies both the tree and the data of the script's first version; they are used as a pair
    // to build the older file.
    const StoredObject& first = V1Fixture("Mover");
    TypeTree older;
    older.SetName(0, "Base");
    older.SetType(0, current.Root().Type());
    int nativeFields = 0;
    for (TypeTreeIterator child = current.Root().Children(); !child.IsNull(); child = child.Next())
        ++nativeFields;
    // Counts all children of the root and takes off the two script fields, which come last. A
    // field added to or removed from the current Mover changes this number, and with a wrong one
    // the older tree would no longer fit its bytes.
    nativeFields -= 2;  // speed, newName
    TypeTreeIterator child = current.Root().Children();
    for (int i = 0; i < nativeFields; ++i, child = child.Next())
        CopyTypeTreeNode(child, older, 0);
    for (TypeTreeIterator stored = first.tree->Root().Children(); !stored.IsNull(); stored = stored.Next())
        CopyTypeTreeNode(stored, older, 0);
    // Keeps the native part by cutting the measured script bytes off the end, then appends the
    // first version's data. This is the same order in which the older tree was put together above.
    std::vector<UInt8> olderBytes(currentBytes.begin(), currentBytes.end() - scriptFieldBytes.size());
    olderBytes.insert(olderBytes.end(), first.data.begin(), first.data.end());

    // Holds references, so the trees and byte vectors must outlive the loop. `mode` is handed to
    // ReadObjectData, and `safeRead` says whether the field-by-field reader is expected.
    struct Case
    {
        const TypeTree& tree;
        const std::vector<UInt8>& bytes;
        bool safeRead;
        float speed;
        int mode;
    };
    ThreadedFindRecorder threadedFinds;
    // Both files are read in both modes, which shows that the choice of reader depends on the
    // layout alone and the way the script is found on the mode alone.
    for (const Case& c : {Case{current, currentBytes, false, 4.5f, 0}, Case{older, olderBytes, true, 3.0f, 0},
                          Case{current, currentBytes, false, 4.5f, 1}, Case{older, olderBytes, true, 3.0f, 1}})
    {
        SCOPED_TRACE(testing::Message() << "safe read " << c.safeRead << ", mode " << c.mode);
        // Empties the record, so that the list checked after the read holds only what this read
        // asked for.
        ThreadedFindRecorder::TakeAsked();
        SerializedFile* file = new SerializedFile();
        ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(SceneFile(c.tree, c.bytes, script->GetInstanceID())), 0),
                  kSerializedFileOpened);
        auto* loaded = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
        m_Made.push_back(loaded->GetInstanceID());
        ObjectTransferTarget target(*loaded);
        // Starts as the opposite of the expected answer, so the check also fails when
        // ReadObjectData leaves it unset.
        bool safeRead = !c.safeRead;
        file->ReadObjectData(1, c.mode, true, nullptr, &safeRead, target);
        file->Release();
        EXPECT_EQ(safeRead, c.safeRead);
        // In mode 1 the script must be asked for exactly once, and nothing else; in mode 0 the
        // threaded path must not be used at all.
        EXPECT_EQ(ThreadedFindRecorder::TakeAsked(), c.mode == 1 ? std::vector<int>{script->GetInstanceID()} : std::vector<int>{});
        ASSERT_NE(loaded->GetInstance(), nullptr);
        // Comparing floats exactly is fine here, as 4.5 and 3.0 have exact binary forms and are
        // copied, not computed.
        EXPECT_EQ(speed(*loaded), c.speed);
    }
}

// A load produces a script component it has not read yet for a reference
// stored before it; the reference reads as null until that component gets
// its script instance, and then holds it (a field, array elements, a
// struct's field). A reference to one of the wrong class stays null, and
// one to a component destroyed before it got an instance is dropped.
TEST_F(MonoBehaviourTest, StoredReferencesToABehaviourWithoutItsInstanceHoldItOnceItHasOne)
{
    // Has an instance ID but neither class nor managed instance, like a component that a load has
    // produced and not read yet.
    auto bareBehaviour = [this] {
        auto* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
        m_Made.push_back(behaviour->GetInstanceID());
        return behaviour;
    };
    MonoBehaviour* later = bareBehaviour();
    MonoBehaviour* other = bareBehaviour();
    MonoBehaviour* gone = bareBehaviour();
    // Turns the words into a byte stream and reads a new holder from it. A reference takes three
    // words, the instance ID and two zeros, and an array is preceded by its element count. The
    // words must match the holder's fields exactly, in their order.
    auto read = [](std::initializer_list<int> words) {
        std::vector<UInt8> stored;
        for (int word : words)
            stored.insert(stored.end(), reinterpret_cast<const UInt8*>(&word), reinterpret_cast<const UInt8*>(&word) + 4);
        ScriptingObjectPtr holder = ScriptingObjectNew(TestClass("BehaviourReferenceHolder"));
        MemoryCacheReader reader(stored);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(reader, 0, stored.size());
        TransferScriptFields(transfer, holder, ScriptingObjectGetClass(holder), nullptr);
        transfer.GetReader().EndRead();
        return ScriptingGCHandleNew(holder);  // the holder outlives the read only through a handle
    };
    // Looks the object up through its handle each time and returns the raw address of the named
    // field, so the result is meant for immediate use.
    auto field = [](ScriptingGCHandle holder, const char* name) {
        ScriptingObjectPtr object = ScriptingGCHandleGetTarget(holder);
        ScriptingClassPtr klass = ScriptingObjectGetClass(object);
        return reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(klass, name));
    };
    auto reference = [&](ScriptingGCHandle holder, const char* name) { return *reinterpret_cast<ScriptingObjectPtr*>(field(holder, name)); };
    auto element = [&](ScriptingGCHandle holder, size_t i) { return ScriptingArrayGetObject(reference(holder, "many"), i); };
    // The struct's only field lies where the struct lies in its holder.
    auto slot = [&](ScriptingGCHandle holder) { return *reinterpret_cast<ScriptingObjectPtr*>(field(holder, "slot")); };

    const int l = later->GetInstanceID(), o = other->GetInstanceID(), g = gone->GetInstanceID();
    // The 13 words are `one` = l, a count of 2 with the elements l and o, and `slot` = o.
    const ScriptingGCHandle first = read({l, 0, 0, 2, l, 0, 0, o, 0, 0, o, 0, 0});
    // The 10 words are `one` = o, which will prove to be of the wrong class, a count of 1 with the
    // element g, and `slot` = g.
    const ScriptingGCHandle second = read({o, 0, 0, 1, g, 0, 0, g, 0, 0});
    // The component itself is loaded, but a managed field can hold only an instance, and there is
    // none yet.
    EXPECT_EQ(reference(first, "one"), nullptr);
    EXPECT_EQ(element(first, 1), nullptr);

    // Destroyed before the other two get their classes, so that the references waiting for it are
    // dropped and not filled along with theirs.
    DestroyObjectWithChecks(gone);
    // Setting the class makes the instance, and that is the moment when the waiting references to
    // this component are filled in; nothing is read again.
    later->SetClass(TestClass("MainProbe"));
    other->SetClass(TestClass("StoredValueProbe"));
    ASSERT_NE(later->GetInstance(), nullptr);
    ASSERT_NE(other->GetInstance(), nullptr);
    EXPECT_EQ(reference(first, "one"), later->GetInstance());
    EXPECT_EQ(element(first, 0), later->GetInstance());
    EXPECT_EQ(element(first, 1), other->GetInstance());
    EXPECT_EQ(slot(first), other->GetInstance());
    EXPECT_EQ(reference(second, "one"), nullptr);  // a StoredValueProbe is no MainProbe
    EXPECT_EQ(element(second, 0), nullptr);
    EXPECT_EQ(slot(second), nullptr);
    // The handles keep the holders alive, so they are freed only after the last check.
    ScriptingGCHandleFree(first);
    ScriptingGCHandleFree(second);
}
