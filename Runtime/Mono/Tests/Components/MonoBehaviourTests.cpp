// Script components in a process of their own: the other scripting tests
// register stand-ins for class 114 and for the component classes.
#include <cmath>

#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"

namespace
{
bool Destroy(MonoBehaviour& behaviour)
{
    DestroyObjectWithChecks(&behaviour);
    return false;
}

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
             MonoBehaviour& behaviour = make(true, false);
             test.RunFrame();
             gSteps.push_back("|");
             behaviour.SetEnabled(true);
             test.RunFrame();
         },
         "Awake | OnEnable Start FixedUpdate Update LateUpdate"},
        {"inactive object", "LifecycleProbe",
         [](auto& test, auto make) {
             MonoBehaviour& behaviour = make(false, true);
             test.RunFrame();
             gSteps.push_back("|");
             behaviour.GetGameObject()->Activate();
             test.RunFrame();
         },
         "| Awake OnEnable Start FixedUpdate Update LateUpdate"},
        {"Awake throws", "LifecycleProbe",
         [](auto& test, auto make) {
             gActions["Awake"] = [](MonoBehaviour&) { return true; };
             MonoBehaviour& behaviour = make(true, true);
             test.RunFrame();
             EXPECT_FALSE(behaviour.GetEnabled());
         },
         "Awake OnDisable"},
        {"destroyed in Awake", "LifecycleProbe",
         [](auto& test, auto make) {
             gActions["Awake"] = Destroy;
             make(true, true);
             test.RunFrame();
         },
         "Awake OnDisable OnDestroy"},
        {"Main before Start", "MainProbe", [](auto& test, auto make) { make(true, true); test.RunFrame(); },
         "Awake OnEnable Main Start FixedUpdate Update LateUpdate"},
        {"disabled and enabled before the first update", "LifecycleProbe",
         [](auto& test, auto make) {
             MonoBehaviour& behaviour = make(true, true);
             behaviour.SetEnabled(false);
             behaviour.SetEnabled(true);
             test.RunFrame();
             test.RunFrame();
         },
         "Awake OnEnable OnDisable OnEnable Start FixedUpdate Update LateUpdate FixedUpdate Update LateUpdate"},
        {"destroyed again in OnDestroy", "LifecycleProbe",
         [](auto& test, auto make) {
             gActions["OnDestroy"] = [](MonoBehaviour& behaviour) {
                 behaviour.WillDestroy();
                 return false;
             };
             MonoBehaviour& behaviour = make(true, true);
             LogCapture log;
             DestroyObjectWithChecks(&behaviour);
             auto errors = log.WithMode(kScriptingLogError);
             ASSERT_EQ(errors.size(), 1u);
             EXPECT_EQ(errors[0].text.rfind("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", 0), 0u);
         },
         "Awake OnEnable OnDisable OnDestroy"},
    };
    for (const LifecycleCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        gSteps.clear();
        gActions.clear();
        row.actions(*this, [&](bool active, bool enabled) -> MonoBehaviour& {
            return NewBehaviour(row.script, &NewGameObject(active), enabled);
        });
        EXPECT_EQ(Joined(gSteps), row.expected);
        gActions.clear();
        DestroyMade();
    }
}

TEST_F(MonoBehaviourTest, ScriptableObjectWakesAndIsDestroyedWithoutUpdates)
{
    MonoBehaviour& asset = NewBehaviour("AssetProbe", nullptr);
    RunFrame();
    DestroyObjectWithChecks(&asset);
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable OnDisable OnDestroy");
}

TEST_F(MonoBehaviourTest, UnsharedStateMachineBehaviourInAnAssetRunsNothing)
{
    auto* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    m_Made.push_back(behaviour->GetInstanceID());
    behaviour->SetPersistentFlag(true);
    behaviour->SetClass(TestClass("StateProbe"));
    behaviour->AwakeAfterLoad(kDidLoadFromFile);
    RunFrame();
    EXPECT_FALSE(behaviour->IsRunnable());
    EXPECT_EQ(Joined(gSteps), "");
}

TEST_F(MonoBehaviourTest, ThrowingUpdateLogsOneExceptionPerFrameAndTheFrameGoesOn)
{
    gActions["Update"] = [](MonoBehaviour&) { return true; };
    MonoBehaviour& behaviour = NewBehaviour("LifecycleProbe", &NewGameObject(true));
    LogCapture log;
    RunFrame();
    RunFrame();
    auto exceptions = log.WithMode(kScriptingLogException);
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_EQ(exceptions[0].instanceID, behaviour.GetInstanceID());
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable Start FixedUpdate Update LateUpdate FixedUpdate Update LateUpdate");
}

TEST_F(MonoBehaviourTest, InstancesOfUnusableAndFailingClasses)
{
    {
        LogCapture log;
        MonoBehaviour& abstract = NewBehaviour("AbstractProbe", &NewGameObject(true));
        EXPECT_EQ(abstract.GetInstance(), nullptr);
        EXPECT_EQ(abstract.GetScriptType(), kScriptTypeClassIsAbstract);
    }
    LogCapture log;
    MonoBehaviour& throwing = NewBehaviour("ThrowingConstructorProbe", &NewGameObject(true));
    ASSERT_EQ(log.WithMode(kScriptingLogException).size(), 1u);
    EXPECT_NE(throwing.GetInstance(), nullptr);
    EXPECT_EQ(throwing.GetScript().GetInstanceID(), 0);  // no script asset: m_Script stays 0
    RunFrame();
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable Start FixedUpdate Update LateUpdate");
}

TEST_F(MonoBehaviourTest, MissingClassHasTheClassNotFoundCacheAndNoInstance)
{
    MonoBehaviour& behaviour = NewBehaviour("LifecycleProbe", &NewGameObject(true));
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
    gSteps.clear();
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
        std::function<ScriptingObjectPtr()> argument;
        const char* expected;
    };
    const double nan = std::nan("");
    auto boxed = [](const char* klass, auto value) {
        ScriptingObjectPtr object = ScriptingObjectNew(ScriptingFindClass("mscorlib.dll", "System", klass));
        *reinterpret_cast<decltype(value)*>(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize) = value;
        return object;
    };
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
        EXPECT_EQ(exception != nullptr, *row.expected == 0);
        EXPECT_EQ(Joined(gSteps), row.expected);
    }
    ScriptingExceptionPtr exception = nullptr;
    LogCapture log;
    EXPECT_EQ(behaviour.InvokeMessageMethod(behaviour.FindMessageMethod("TakeInt"), nullptr, &exception), nullptr);
    auto errors = log.WithMode(kScriptingLogError);
    ASSERT_EQ(errors.size(), 1u);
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
    void RegisterCustomBinding(int classID, int bindingType, IAnimationBinding* binding) override
    {
        registered.push_back({classID, bindingType, binding});
    }
    struct Registration
    {
        int classID;
        int bindingType;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registered;
};

// An audio module that records what script components ask of their filters.
class FakeAudio : public IAudio
{
public:
    void SetPaused(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void Quit() override {}
    void UpdateVideoTextures() override {}
    void* CreateCustomFilter(Kyvex::Component&) override
    {
        calls.push_back("create");
        return &filter;
    }
    void DestroyCustomFilter(void* destroyed) override { calls.push_back(destroyed ? "destroy" : "destroy null"); }
    void* GetCustomFilterDSP(void*) override { return &dsp; }
    void* GetFilterDSP(void*) override { return &dsp; }
    void SetDSPBypass(void*, bool bypass) override { calls.push_back(bypass ? "bypass" : "through"); }
    int filter = 0;
    int dsp = 0;
    std::vector<std::string> calls;
};
}

TEST_F(MonoBehaviourTest, AudioFilterIsMadeOnEnableAndBypassedOnDisable)
{
    FakeAudio audio;
    SetIAudio(&audio);
    MonoBehaviour& filtered = NewBehaviour("AudioFilterProbe", &NewGameObject(true));
    EXPECT_EQ(filtered.GetAudioFilterDSP(), &audio.dsp);
    filtered.SetEnabled(false);
    MonoBehaviour& plain = NewBehaviour("LifecycleProbe", &NewGameObject(true));
    EXPECT_EQ(plain.GetAudioFilterDSP(), nullptr);  // no OnAudioFilterRead: no filter
    DestroyObjectWithChecks(&plain);
    DestroyObjectWithChecks(filtered.GetGameObject());
    SetIAudio(nullptr);
    EXPECT_EQ(Joined(audio.calls), "create through bypass destroy null destroy");
}

TEST_F(MonoBehaviourTest, EnabledAnimationBinding)
{
    MonoBehaviour& behaviour = NewBehaviour("LifecycleProbe", &NewGameObject(true));
    FakeAnimation animation;
    SetIAnimation(&animation);
    RegisterEnabledPropertyBinding();
    SetIAnimation(nullptr);
    ASSERT_EQ(animation.registered.size(), 1u);
    EXPECT_EQ(animation.registered[0].classID, kClassID_MonoBehaviour);
    EXPECT_EQ(animation.registered[0].bindingType, 24);
    const IAnimationBinding& binding = *animation.registered[0].binding;
    const std::vector<std::pair<float, bool>> rows = {{0.5f, true}, {0.0005f, false}, {-1.0f, true}, {0.0f, false}};
    for (auto [value, enabled] : rows)
    {
        binding.SetFloatValue(behaviour, value);
        EXPECT_EQ(behaviour.GetEnabled(), enabled) << value;
        EXPECT_EQ(binding.GetFloatValue(behaviour), enabled ? 1.0f : 0.0f);
    }
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false));
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true));
    EXPECT_EQ(binding.BindValueType(behaviour), 100001);
    DestroyEnabledPropertyBinding();
}

TEST_F(MonoBehaviourTest, SupportedMessageMask)
{
    EXPECT_EQ(NewBehaviour("CollisionExitProbe", &NewGameObject(true)).GetSupportedMessages(),
              unsigned(Kyvex::kHasCollisionEnterExit));
    EXPECT_EQ(NewBehaviour("LifecycleProbe", &NewGameObject(true)).GetSupportedMessages(), 0u);
}

namespace
{
int& StoredValue(MonoBehaviour& behaviour)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(behaviour.GetClass(), "m_Value");
    return *reinterpret_cast<int*>(reinterpret_cast<char*>(behaviour.GetInstance()) + ScriptingFieldGetOffset(field));
}
}

TEST_F(MonoBehaviourTest, StreamedFormCarriesTheScriptAndItsFields)
{
    MonoScript* script = CreateMonoScriptFromClass(TestClass("StoredValueProbe"));
    m_Made.push_back(script->GetInstanceID());
    MonoBehaviour& source = NewBehaviour("StoredValueProbe", nullptr);
    EXPECT_EQ(source.GetScript().GetInstanceID(), script->GetInstanceID());  // found through its script asset
    StoredValue(source) = 25;
    const std::vector<UInt8> bytes = WriteStream(source);

    MonoBehaviour& copy = NewBehaviour("LifecycleProbe", nullptr);
    EXPECT_EQ(ReadStream(bytes, copy), bytes.size());
    ASSERT_NE(copy.GetInstance(), nullptr);
    EXPECT_EQ(copy.GetClass(), TestClass("StoredValueProbe"));
    EXPECT_EQ(StoredValue(copy), 25);

    // The script asset is deleted: the read finds no class and makes no instance.
    DestroyObjectByInstanceID(script->GetInstanceID());
    MonoBehaviour& orphan = NewBehaviour("LifecycleProbe", nullptr);
    LogCapture log;
    ReadStream(bytes, orphan);
    EXPECT_EQ(orphan.GetInstance(), nullptr);
    ASSERT_NE(orphan.GetScriptCache(), nullptr);
    EXPECT_EQ(orphan.GetScriptType(), kScriptTypeClassMissing);
    EXPECT_EQ(ScriptCacheKey(orphan.GetScriptCache()->scriptClass), "ClassNotFound");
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
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0].text.rfind("The class named 'KyvexTests.AbstractProbe' is abstract. The script class can't be abstract!", 0), 0u);
    EXPECT_EQ(warnings[0].instanceID, abstract.GetInstanceID());
}

TEST_F(MonoBehaviourTest, CloneWithoutScriptAssetKeepsTheClass)
{
    Kyvex::GameObject& gameObject = NewGameObject(true);
    MonoBehaviour& source = NewBehaviour("StoredValueProbe", &gameObject);  // no script asset
    StoredValue(source) = 7;
    gSteps.clear();
    Object* clone = CloneObject(source);
    ASSERT_NE(clone, nullptr);
    auto& copy = static_cast<MonoBehaviour&>(*clone);
    m_Made.push_back(copy.GetGameObject()->GetInstanceID());
    EXPECT_EQ(copy.GetScript().GetInstanceID(), 0);
    EXPECT_EQ(copy.GetClass(), TestClass("StoredValueProbe"));
    EXPECT_EQ(StoredValue(copy), 7);
    EXPECT_EQ(Joined(gSteps), "Awake 7");
}

TEST_F(MonoBehaviourTest, EngineMessages)
{
    Kyvex::GameObject& gameObject = NewGameObject(true);
    MonoBehaviour& behaviour = NewBehaviour("ControllerHitProbe", &gameObject);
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
    InitializeCreatedObject(*asset);
    EXPECT_TRUE(asset->DisableForUnload());  // no script asset: nothing runs
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable");

    MonoScript* script = CreateMonoScriptFromClass(TestClass("AssetProbe"));
    m_Made.push_back(script->GetInstanceID());
    asset->SetScript(PPtr<MonoScript>(script));
    gSteps.clear();
    EXPECT_TRUE(asset->DisableForUnload());
    EXPECT_EQ(Joined(gSteps), "OnDisable");
}
