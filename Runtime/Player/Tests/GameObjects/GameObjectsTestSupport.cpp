#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"

#include <algorithm>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Player/GameObjects/ComponentRequirements.h"
#include "Runtime/Player/GameObjects/DeletionBatch.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Transform.h"

std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

void StandInComponent::AwakeAfterLoad(int mode)
{
    // Entries read as callback, class name and mode, so class 54 deactivated with mode 1 gives
    // "Deactivate:Rigidbody:1".
    Journal().push_back("Awake:" + std::string(GetClassName()) + ":" + std::to_string(mode));
}

void StandInComponent::Deactivate(int mode)
{
    Journal().push_back("Deactivate:" + std::string(GetClassName()) + ":" + std::to_string(mode));
    // Has to stay the last step: the callback may destroy this very component, after which no
    // member may be touched. The entry above is written first, so anything the callback causes is
    // journaled after it.
    if (onDeactivate)
        onDeactivate();
}

void StandInComponent::WillDestroy()
{
    Journal().push_back("WillDestroy:" + std::string(GetClassName()));
    // Same order as in Deactivate: the entry first, then the callback, so nested entries follow
    // their cause.
    if (onWillDestroy)
        onWillDestroy();
}

namespace
{
// A stored asset class (not a component).
template<int ID>
class StandInAsset : public EditorExtension
{
public:
    static constexpr int kClassID = ID;
    using EditorExtension::EditorExtension;
    int GetClassID() const override { return ID; }
};

struct StandInRow
{
    int classID;
    const char* name;
    // Must be registered already, by an earlier row or by the calls at the start of SetUp.
    int baseClassID;
    ObjectFactory factory;  // ProduceNothing for abstract classes
};

template<int ID>
constexpr ObjectFactory kComponent = ProduceObjectOfClass<StandIn<ID>>;

// A concrete class whose instances cannot be made.
Object* ProduceFailure(MemLabelIdentifier, int)
{
    // Differs from ProduceNothing in how the class is registered: ParticleSystem counts as
    // concrete, so making one is attempted and yields null.
    return nullptr;
}

// Bases come before the classes derived from them.
const StandInRow kStandIns[] = {
    {25, "Renderer", 2, ProduceNothing},
    {23, "MeshRenderer", 25, kComponent<23>},
    {212, "SpriteRenderer", 25, kComponent<212>},
    {33, "MeshFilter", 2, kComponent<33>},
    {102, "TextMesh", 2, kComponent<102>},
    {20, "Camera", 8, ProduceObjectOfClass<TestCamera>},
    {124, "FlareLayer", 8, kComponent<124>},
    {54, "Rigidbody", 2, kComponent<54>},
    {56, "Collider", 2, ProduceNothing},
    {65, "BoxCollider", 56, kComponent<65>},
    {136, "CapsuleCollider", 56, kComponent<136>},
    {64, "MeshCollider", 56, kComponent<64>},
    {57, "Joint", 2, ProduceNothing},
    {59, "HingeJoint", 57, kComponent<59>},
    {50, "Rigidbody2D", 2, kComponent<50>},
    {53, "Collider2D", 8, ProduceNothing},
    {58, "CircleCollider2D", 53, kComponent<58>},
    {248, "Effector2D", 8, ProduceNothing},
    {249, "AreaEffector2D", 248, kComponent<249>},
    {250, "PointEffector2D", 248, kComponent<250>},
    {180, "AudioBehaviour", 8, ProduceNothing},
    {81, "AudioListener", 180, kComponent<81>},
    {82, "AudioSource", 180, kComponent<82>},
    {169, "AudioLowPassFilter", 8, kComponent<169>},
    {223, "Canvas", 8, kComponent<223>},
    {198, "ParticleSystem", 2, ProduceFailure},
    {114, "MonoBehaviour", 8, ProduceObjectOfClass<TestScriptComponent>},
    {28, "Texture2D", 18, ProduceObjectOfClass<StandInAsset<28>>},
    {142, "AssetBundle", 18, ProduceObjectOfClass<StandInAsset<142>>},
};

// The object model and the player's classes started as the engine starts
// them, with the stand-ins in place of the engine classes of their IDs.
class GameObjectsEnvironment : public ::testing::Environment
{
public:
    // Run once by the test framework before the first test. All classes are registered before the
    // registry is initialised, and the message handler, class callbacks, forwarders and component
    // rules follow in that order.
    void SetUp() override
    {
        // Keeps registration messages out of the test output; the earlier sink is put back at the
        // end.
        ObjectLogSink previous = SetObjectLogSink([](int, const std::string&, int) {});
        // Asked before anything is registered here, since the next call could make the lookup
        // succeed in any case. The answer decides below whether the object model's own classes
        // still need registering.
        bool objectModelRegistered = FindClassInfo(kClassID_GameObject) != nullptr;
        Kyvex::GameObject::RegisterClass();
        Behaviour::RegisterClass();
        Transform::RegisterClass();
        UI::RectTransform::RegisterClass();
        for (const StandInRow& row : kStandIns)
        {
            // The last argument marks the class as abstract: true for Renderer, whose factory is
            // ProduceNothing, and false for ParticleSystem, whose factory merely fails.
            RegisterClassInfo(row.classID, row.baseClassID, row.name, 0, row.factory,
                              row.factory == ProduceNothing);
        }
        if (!objectModelRegistered)
        {
            RegisterObjectModelClasses();
            RegisterTransformClasses();
        }
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
        InstallComponentRules();
        SetObjectLogSink(previous);
    }

    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GameObjectsEnvironment);

// The innermost FakeScripting alive and its classes.
FakeScripting* gCurrent = nullptr;
// Points at a member of that FakeScripting and is null while none is alive, so the lookups below
// need one in scope.
std::vector<FakeClass*>* gClasses = nullptr;
// Raised by two before use, so the first script created gets 50002. It isn't reset between tests,
// so the exact number depends on what ran earlier.
int gNextScriptID = 50000;

// The reverse of Handle: a class pointer here is simply the address of a FakeClass. It must not be
// null or come from anywhere else.
FakeClass& Fake(ScriptingClassPtr klass)
{
    return *reinterpret_cast<FakeClass*>(klass);
}

// Returns the first match in the order the classes were given, or null.
template<class Match>
FakeClass* FindFake(Match match)
{
    auto found = std::find_if(gClasses->begin(), gClasses->end(), match);
    return found == gClasses->end() ? nullptr : *found;
}

// An unchecked cast, valid for objects of class 114, which the table above builds as
// TestScriptComponent.
TestScriptComponent& AsScript(Object& object)
{
    return static_cast<TestScriptComponent&>(object);
}
}

// Owns nothing, so the FakeClass has to outlive every use of the handle.
ScriptingClassPtr Handle(FakeClass& klass)
{
    return reinterpret_cast<ScriptingClassPtr>(&klass);
}

FakeScripting::FakeScripting(std::vector<FakeClass*> classes)
    : m_Previous(GetScriptingServices()), m_Classes(std::move(classes)), m_PreviousClasses(gClasses),
      m_PreviousCurrent(gCurrent)
{
    // The initialiser list has already saved the old pointers, which is what allows one
    // FakeScripting to be nested in another.
    gClasses = &m_Classes;
    gCurrent = this;

    // Begins with the table in force, so services not replaced below keep their earlier behaviour.
    ScriptingServices services = m_Previous;
    services.wrapperFor = [](Object* object) { return reinterpret_cast<ScriptingObjectPtr>(object); };
    services.derivesFromScriptBase = [](ScriptingClassPtr klass) { return Fake(klass).isScript; };
    // Walks up the parents starting with the class itself, so a class counts as its own subclass.
    // Boss with parent Enemy matches Enemy on the second step.
    services.isSubclassOf = [](ScriptingClassPtr klass, ScriptingClassPtr parent) {
        for (FakeClass* walk = &Fake(klass); walk; walk = walk->parent)
        {
            if (walk == &Fake(parent))
                return true;
        }
        return false;
    };
    services.getClassName = [](ScriptingClassPtr klass) { return Fake(klass).name.c_str(); };
    services.getClassNamespace = [](ScriptingClassPtr klass) { return Fake(klass).nameSpace.c_str(); };
    services.classIDToScriptingClass = [](int classID) {
        FakeClass* found = FindFake([&](FakeClass* c) { return c->engineClassID == classID; });
        return found ? Handle(*found) : nullptr;
    };
    services.findScriptOfClass = [](ScriptingClassPtr klass, bool create) {
        FakeClass& fake = Fake(klass);
        // An ID is assigned only on request and only to script classes without one. Otherwise the
        // stored ID is returned, which is 0 when there is no script asset.
        if (fake.scriptID == 0 && create && fake.isScript)
        {
            fake.scriptID = gNextScriptID += 2;
            gCurrent->createdScripts.push_back(fake.name);
        }
        return fake.scriptID;
    };
    services.findScriptClassByName = [](const char* name) {
        FakeClass* found = FindFake([&](FakeClass* c) { return c->isScript && c->scriptID != 0 && c->name == name; });
        return found ? Handle(*found) : nullptr;
    };
    services.getScriptClass = [](int scriptID) {
        // Zero is ruled out explicitly, because classes without a script asset carry that ID and
        // would match.
        FakeClass* found = FindFake([&](FakeClass* c) { return scriptID != 0 && c->scriptID == scriptID; });
        return found ? Handle(*found) : nullptr;
    };
    services.describeScript = [](int scriptID, ScriptDescription& out) {
        FakeClass* found = FindFake([&](FakeClass* c) { return c->scriptID == scriptID; });
        // When nothing matches, the description is left untouched and the result is false.
        if (found)
            out = found->script;
        return found != nullptr;
    };
    services.getParentTypeDisallowingMultipleInclusion = [](ScriptingClassPtr klass) {
        return Fake(klass).singleInstance ? Handle(*Fake(klass).singleInstance) : nullptr;
    };
    services.getRequiredComponents = [](ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out) {
        // A null entry is passed on as a null handle, so a test can list a requirement that has no
        // class.
        for (FakeClass* required : Fake(klass).required)
            out.push_back(required ? Handle(*required) : nullptr);
    };
    services.getScriptComponentClass = [](Object& component) { return AsScript(component).scriptClass; };
    services.setScriptComponentScript = [](Object& component, int scriptID, ScriptingClassPtr klass, bool) {
        TestScriptComponent& script = AsScript(component);
        // A non-zero ID decides the class and klass is ignored; klass counts only when the ID is
        // 0. An ID that no fake carries leaves the component with a null class.
        FakeClass* fake = scriptID ? FindFake([&](FakeClass* c) { return c->scriptID == scriptID; }) : &Fake(klass);
        script.scriptInstanceID = scriptID;
        script.scriptClass = fake ? Handle(*fake) : nullptr;
        // Called last, so the hook sees the script ID and class already set.
        if (fake && fake->onSetScript)
            fake->onSetScript(script);
    };
    // Unlike getScriptComponentClass, this gives null when the component has no managed object,
    // which is how a test makes a script without an instance.
    services.getScriptComponentInstanceClass = [](Object& component) {
        return AsScript(component).hasManagedObject ? AsScript(component).scriptClass : nullptr;
    };
    services.raiseNullReferenceException = [](const char* message) {
        // Recorded rather than thrown, so the calling code carries on; the innermost FakeScripting
        // collects it.
        gCurrent->raisedExceptions.push_back(std::string("NullReferenceException: ") + message);
    };
    services.raiseKyvexException = [](const char* message) {
        gCurrent->raisedExceptions.push_back(std::string("KyvexException: ") + message);
    };
    services.isScriptComponentBeingDestroyed = [](Object& component) { return AsScript(component).beingDestroyed; };
    SetScriptingServices(services);
}

FakeScripting::~FakeScripting()
{
    // Puts back exactly what the constructor saved, so nested instances have to end in reverse
    // order, as scopes do.
    SetScriptingServices(m_Previous);
    gClasses = m_PreviousClasses;
    gCurrent = m_PreviousCurrent;
}

void GameObjectsTest::TearDown()
{
    // A test that stopped halfway must not pass the ban on to the next one.
    SetDestroyImmediateForbidden(false);
    // A full pass before anything is destroyed: destroying one root notifies components of its
    // children too, and their callbacks may refer to locals of the finished test.
    for (int id : m_GameObjects)
    {
        auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(id));
        for (int i = 0; gameObject && i < gameObject->GetComponentCount(); ++i)
        {
            if (auto* standIn = dynamic_cast<StandInComponent*>(&gameObject->GetComponentAtIndex(i)))
                standIn->onDeactivate = standIn->onWillDestroy = nullptr;
        }
    }
    for (int id : m_GameObjects)
    {
        auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(id));
        if (!gameObject)
            continue;
        auto* transform = static_cast<Transform*>(gameObject->QueryTransform());
        // Children go with their root. If the root came first, the child's ID no longer resolves
        // and the check above has skipped it.
        if (transform && transform->GetParent())
            continue;
        if (!gameObject->IsBeingDestroyed())
        {
            DestroyGameObjectHierarchy(*gameObject);
            continue;
        }
        // A test marked it without destroying it: free it directly.
        DeletionBatch batch(gameObject->GetComponentCount() + 1);
        // Components are added before their game object; the batch is sized for all of them plus
        // that one.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            batch.Add(gameObject->GetComponentAtIndex(i));
        batch.Add(*gameObject);
    }
    // Loose components belong to no game object, so the hierarchy pass can't reach them.
    for (int id : m_Loose)
        DeleteSingleObject(FindLoadedObject(id));
}

Kyvex::GameObject& GameObjectsTest::NewGameObject(const char* name)
{
    return Track(CreateGameObject(name, "Transform", nullptr));
}

Kyvex::GameObject& GameObjectsTest::Track(Kyvex::GameObject& gameObject)
{
    // Keeps the ID, not the pointer, because a test is free to destroy the object before TearDown.
    m_GameObjects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

// The class must be a component that can be instantiated, since the result is cast and used
// unchecked. Destroying it in the test is allowed, because it too is tracked by ID.
Kyvex::Component& GameObjectsTest::NewDetached(int classID)
{
    auto* component = static_cast<Kyvex::Component*>(Object::CreateByClassID(classID, 0, kMemBaseObject));
    component->ResetToDefaults();
    m_Loose.push_back(component->GetInstanceID());
    return *component;
}

void GameObjectsTest::SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent)
{
    auto& transform = static_cast<Transform&>(*child.QueryTransform());
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the child
    // unattached.
    ASSERT_TRUE(transform.SetParent(static_cast<Transform*>(parent.QueryTransform()), kLocalPositionStays));
}

// Reads the IDs from the list entries in list order, so comparing two results also compares the
// order.
std::vector<int> GameObjectsTest::ClassIDs(const Kyvex::GameObject& gameObject)
{
    std::vector<int> ids;
    for (const auto& entry : gameObject.GetComponentContainer())
        ids.push_back(entry.classID);
    return ids;
}
