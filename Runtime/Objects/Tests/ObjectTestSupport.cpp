/*
 * Supplies what the object-model tests run on: a started object model whose classes carry the
 * engine's IDs, plus the means to build and destroy hierarchies. A global test environment
 * registers the classes, the message handlers and the scripting callback once, before the first
 * test, in an order where base classes precede derived ones. Creation by class ID then yields the
 * recording test classes through the factories chosen here. What those classes do ends up in
 * shared static logs, which tests compare with expected text. The fixture notes the instance ID of
 * each object it makes and uses those IDs to free them after the test.
 */
#include "Runtime/Objects/Tests/ObjectTestSupport.h"

#include <algorithm>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"
#include "Runtime/Player/Transform/RectTransform.h"

// Built on the first call and kept for the whole run, so the reference and pointers to its rows
// stay valid. A row may name a base that comes later, as 1 does with base 18, because registration
// looks bases up by ID rather than relying on row order. A base ID has to be -1, already
// registered, or the ID of another row.
const std::vector<ClassTableRow>& EngineClassTable()
{
    static const std::vector<ClassTableRow> table = {
    {0, "Object", -1, true},
    {1, "GameObject", 18, false},
    {2, "Component", 18, false},
    {3, "LevelGameManager", 9, true},
    {4, "Transform", 2, false},
    {5, "TimeManager", 6, false},
    {6, "GlobalGameManager", 9, true},
    {8, "Behaviour", 2, true},
    {9, "GameManager", 0, true},
    {11, "AudioManager", 6, false},
    {12, "ParticleAnimator", 2, false},
    {13, "InputManager", 6, false},
    {15, "EllipsoidParticleEmitter", 88, false},
    {18, "EditorExtension", 0, false},
    {19, "Physics2DSettings", 6, false},
    {20, "Camera", 8, false},
    {21, "Material", 130, false},
    {23, "MeshRenderer", 25, false},
    {25, "Renderer", 2, true},
    {26, "ParticleRenderer", 25, false},
    {27, "Texture", 130, true},
    {28, "Texture2D", 27, false},
    {29, "SceneSettings", 3, false},
    {30, "GraphicsSettings", 6, false},
    {33, "MeshFilter", 2, false},
    {41, "OcclusionPortal", 2, false},
    {43, "Mesh", 130, false},
    {45, "Skybox", 8, false},
    {47, "QualitySettings", 6, false},
    {48, "Shader", 49, false},
    {49, "TextAsset", 130, false},
    {50, "Rigidbody2D", 2, false},
    {53, "Collider2D", 8, true},
    {54, "Rigidbody", 2, false},
    {55, "PhysicsManager", 6, false},
    {56, "Collider", 2, true},
    {57, "Joint", 2, true},
    {58, "CircleCollider2D", 53, false},
    {59, "HingeJoint", 57, false},
    {60, "PolygonCollider2D", 53, false},
    {61, "BoxCollider2D", 53, false},
    {62, "PhysicsMaterial2D", 130, false},
    {64, "MeshCollider", 56, false},
    {65, "BoxCollider", 56, false},
    {68, "EdgeCollider2D", 53, false},
    {72, "ComputeShader", 130, false},
    {74, "AnimationClip", 207, false},
    {75, "ConstantForce", 8, false},
    {76, "WorldParticleCollider", 2, false},
    {78, "TagManager", 6, false},
    {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false},
    {83, "AudioClip", 271, false},
    {84, "RenderTexture", 27, false},
    {87, "MeshParticleEmitter", 88, false},
    {88, "ParticleEmitter", 2, true},
    {89, "Cubemap", 28, false},
    {90, "Avatar", 130, false},
    {91, "AnimatorController", 93, false},
    {92, "GUILayer", 8, false},
    {93, "RuntimeAnimatorController", 130, true},
    {94, "ScriptMapper", 6, false},
    {95, "Animator", 320, false},
    {96, "TrailRenderer", 25, false},
    {98, "DelayedCallManager", 6, false},
    {102, "TextMesh", 2, false},
    {104, "RenderSettings", 3, false},
    {108, "Light", 8, false},
    {109, "CGProgram", 49, false},
    {111, "Animation", 8, false},
    {114, "MonoBehaviour", 8, false},
    {115, "MonoScript", 49, false},
    {116, "MonoManager", 6, false},
    {117, "Texture3D", 27, false},
    {119, "Projector", 8, false},
    {120, "LineRenderer", 25, false},
    {121, "Flare", 130, false},
    {122, "Halo", 8, false},
    {123, "LensFlare", 8, false},
    {124, "FlareLayer", 8, false},
    {125, "HaloLayer", 8, false},
    {126, "NavMeshAreas", 6, false},
    {128, "Font", 130, false},
    {129, "PlayerSettings", 6, false},
    {130, "NamedObject", 18, true},
    {131, "GUITexture", 133, false},
    {132, "GUIText", 133, false},
    {133, "GUIElement", 8, true},
    {134, "PhysicMaterial", 130, false},
    {135, "SphereCollider", 56, false},
    {136, "CapsuleCollider", 56, false},
    {137, "SkinnedMeshRenderer", 25, false},
    {138, "FixedJoint", 57, false},
    {141, "BuildSettings", 6, false},
    {142, "AssetBundle", 130, false},
    {143, "CharacterController", 56, false},
    {144, "CharacterJoint", 57, false},
    {145, "SpringJoint", 57, false},
    {146, "WheelCollider", 56, false},
    {147, "ResourceManager", 6, false},
    {148, "NetworkView", 8, false},
    {149, "NetworkManager", 6, false},
    {150, "PreloadData", 130, false},
    {153, "ConfigurableJoint", 57, false},
    {154, "TerrainCollider", 56, false},
    {155, "MasterServerInterface", 6, false},
    {156, "TerrainData", 130, false},
    {157, "LightmapSettings", 3, false},
    {158, "WebCamTexture", 27, false},
    {164, "AudioReverbFilter", 181, false},
    {165, "AudioHighPassFilter", 181, false},
    {166, "AudioChorusFilter", 181, false},
    {167, "AudioReverbZone", 8, false},
    {168, "AudioEchoFilter", 181, false},
    {169, "AudioLowPassFilter", 181, false},
    {170, "AudioDistortionFilter", 181, false},
    {171, "SparseTexture", 27, false},
    {180, "AudioBehaviour", 8, true},
    {181, "AudioFilter", 8, true},
    {182, "WindZone", 8, false},
    {183, "Cloth", 8, false},
    {184, "SubstanceArchive", 130, false},
    {185, "ProceduralMaterial", 21, false},
    {186, "ProceduralTexture", 27, false},
    {191, "OffMeshLink", 8, false},
    {192, "OcclusionArea", 2, false},
    {193, "Tree", 2, false},
    {194, "NavMeshObsolete", 130, false},
    {195, "NavMeshAgent", 8, false},
    {196, "NavMeshSettings", 3, false},
    {198, "ParticleSystem", 2, false},
    {199, "ParticleSystemRenderer", 25, false},
    {200, "ShaderVariantCollection", 130, false},
    {205, "LODGroup", 2, false},
    {207, "Motion", 130, true},
    {208, "NavMeshObstacle", 8, false},
    {212, "SpriteRenderer", 25, false},
    {213, "Sprite", 130, false},
    {215, "ReflectionProbe", 8, false},
    {218, "Terrain", 8, false},
    {220, "LightProbeGroup", 8, false},
    {221, "AnimatorOverrideController", 93, false},
    {222, "CanvasRenderer", 2, false},
    {223, "Canvas", 8, false},
    {224, "RectTransform", 4, false},
    {225, "CanvasGroup", 8, false},
    {226, "BillboardAsset", 130, false},
    {227, "BillboardRenderer", 25, false},
    {228, "SpeedTreeWindAsset", 130, false},
    {229, "AnchoredJoint2D", 230, true},
    {230, "Joint2D", 8, true},
    {231, "SpringJoint2D", 229, false},
    {232, "DistanceJoint2D", 229, false},
    {233, "HingeJoint2D", 229, false},
    {234, "SliderJoint2D", 229, false},
    {235, "WheelJoint2D", 229, false},
    {237, "BaseVideoTexture", 27, true},
    {238, "NavMeshData", 130, false},
    {240, "AudioMixer", 130, false},
    {246, "PhysicsUpdateBehaviour2D", 8, true},
    {247, "ConstantForce2D", 246, false},
    {248, "Effector2D", 8, true},
    {249, "AreaEffector2D", 248, false},
    {250, "PointEffector2D", 248, false},
    {251, "PlatformEffector2D", 248, false},
    {252, "SurfaceEffector2D", 248, false},
    {258, "LightProbes", 130, false},
    {271, "SampleClip", 130, false},
    {272, "AudioMixerSnapshot", 130, false},
    {273, "AudioMixerGroup", 130, false},
    {290, "AssetBundleManifest", 130, false},
    {292, "KyvexAdsSettings", 6, false},
    {300, "RuntimeInitializeOnLoadManager", 6, false},
    {301, "CloudWebServicesManager", 6, false},
    {303, "KyvexAnalyticsManager", 6, false},
    {320, "DirectorPlayer", 8, true},
    };
    return table;
}

// The list is a function-local static, created on first use, so code that runs during static
// initialization could already write to it. It is shared by all tests in the process; the
// fixture's SetUp empties it, and a test that does not use the fixture sees what earlier tests
// left.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// Kept apart from the journal so that tests comparing the journal exactly are not disturbed by
// mask notifications.
std::vector<std::string>& ToldMasks()
{
    static std::vector<std::string> told;
    return told;
}

namespace
{
// The writable list stays private to this source file, where the environment's log sink fills it.
// Tests get the const view from StartupLog.
std::vector<std::string>& MutableStartupLog()
{
    static std::vector<std::string> log;
    return log;
}
}

const std::vector<std::string>& StartupLog()
{
    return MutableStartupLog();
}

// Test classes.

TestScript::TestScript(MemLabelIdentifier label, int mode)
    : RecordingComponent(label, mode), m_UpdateNode(this), m_LateUpdateNode(this)
{
}

// The journal entry is written before the action runs, so whatever the action itself records comes
// after this script's own entry.
void TestScript::Update()
{
    Journal().push_back("Update:" + label);
    if (onUpdate)
        onUpdate();
}

void TestScript::LateUpdate()
{
    Journal().push_back("LateUpdate:" + label);
}

// The flags and the execution order are read at the moment of joining. A test has to set them
// before the script is added to its lists; changing executionOrder later does not move a node that
// has already joined.
void TestScript::AddToManager()
{
    if (hasUpdate)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);
    if (hasLateUpdate)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, executionOrder);
}

// Both nodes are taken out whatever the flags say now. A test may therefore clear hasUpdate while
// the script is in the list without leaving a node behind that still points to it.
void TestScript::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

TestNativeBehaviour::TestNativeBehaviour(MemLabelIdentifier label, int mode)
    : RecordingComponent(label, mode), m_UpdateNode(this)
{
}

void TestNativeBehaviour::Update()
{
    Journal().push_back("Update:" + label);
}

// The key is fixed, unlike that of TestScript, whose default is 0, so tests can mix behaviours
// with different keys in one list.
void TestNativeBehaviour::AddToManager()
{
    GetBehaviourManager().AddBehaviour(m_UpdateNode, -1);
}

void TestNativeBehaviour::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
}

// Fixture helpers.

namespace
{
// Destroys a game object depth first: the children's hierarchies, then the link to the parent,
// then the components, and the game object itself last. The references passed in are dangling
// afterwards.
void DestroyHierarchy(Kyvex::GameObject& gameObject)
{
    if (Kyvex::Component* component = gameObject.QueryTransform())
    {
        Transform& transform = static_cast<Transform&>(*component);
        // This has to be a copy. Each recursive call removes the child's entry from this
        // transform's list, which would upset a loop running over the list itself.
        Transform::TransformList children = transform.GetChildren();
        for (Transform* child : children)
        {
            if (child->GetGameObject())
                DestroyHierarchy(*child->GetGameObject());
        }
        // Unlinking keeps the parent from holding a pointer to a transform that is about to be
        // deleted. For a child reached by recursion the parent is still alive here, since its
        // components go only after its children.
        if (transform.GetParent())
            transform.GetParent()->RemoveChildEntry(&transform);
    }
    // Also a copy, so the loop does not depend on the game object's own container while the
    // components in it are being deleted.
    Kyvex::GameObject::Container components = gameObject.GetComponentContainer();
    for (const auto& entry : components)
        DeleteSingleObject(entry.component);
    DeleteSingleObject(&gameObject);
}
}

// Works from IDs instead of pointers because a test, or an earlier step of this loop, may already
// have destroyed an object. If A and its child B were both built here, destroying A takes B along,
// and the later lookup of B's ID finds nothing. Hierarchies go before loose objects, so that
// components made by Add are deleted together with their game object rather than from under it.
void ObjectModelTest::TearDown()
{
    for (int id : m_GameObjects)
    {
        if (Object* object = FindLoadedObject(id))
            DestroyHierarchy(static_cast<Kyvex::GameObject&>(*object));
    }
    for (int id : m_Loose)
        DeleteSingleObject(FindLoadedObject(id));
}

// Passing 0 as the instance ID lets the object model assign one. The ID is recorded for TearDown
// even if the object is later parented to another, so the list can hold children as well as roots.
Kyvex::GameObject& ObjectModelTest::NewBareGameObject(const char* name)
{
    auto* gameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
    gameObject->ResetToDefaults();
    gameObject->SetName(name);
    m_GameObjects.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

// The game object is woken and, if asked, activated before its Transform exists, so the Transform
// is added to an object that is already in its final state.
Kyvex::GameObject& ObjectModelTest::NewGameObject(const char* name, bool active)
{
    Kyvex::GameObject& gameObject = NewBareGameObject(name);
    gameObject.AwakeAfterLoad(kDidLoadFilledByCode);
    if (active)
        gameObject.Activate();
    auto* transform = static_cast<Transform*>(Object::CreateByClassID(kClassID_Transform, 0, kMemBaseObject));
    transform->ResetToDefaults();
    gameObject.AddComponentInternal(transform);
    return gameObject;
}

// The game object must have a Transform, because the query result is dereferenced unchecked.
// Objects from NewBareGameObject do not qualify until one is added.
Transform& ObjectModelTest::TransformOf(Kyvex::GameObject& gameObject)
{
    return static_cast<Transform&>(*gameObject.QueryTransform());
}

// A failed ASSERT_TRUE leaves only this helper, not the calling test. The test is marked as failed
// but carries on with the child still unparented.
void ObjectModelTest::SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent)
{
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(parent), kLocalPositionStays));
}

// The environment: the object model started the way the engine starts it,
// with the test classes standing in for engine classes of the same IDs.

namespace
{
// Maps a class ID to the test class that stands in for it. New casts the created object to T after
// creating it by T::kClassID, so each case must produce exactly the class with that ID; a wrong
// pairing would make the cast invalid. Classes without a case are registered with ProduceNothing,
// so they take part in type checks but yield no instance.
ObjectFactory TestFactoryFor(int classID)
{
    switch (classID)
    {
        case 5: return ProduceObjectOfClass<TestManager>;
        case 28: return ProduceObjectOfClass<TestTexture>;
        case 33: return ProduceObjectOfClass<TestComponent>;
        case 54: return ProduceObjectOfClass<TestRigidbody>;
        case 58: return ProduceObjectOfClass<TestCircleCollider2D>;
        case 65: return ProduceObjectOfClass<TestBoxCollider>;
        case 75: return ProduceObjectOfClass<TestNativeBehaviour>;
        case 102: return ProduceObjectOfClass<TransformListener>;
        case 114: return ProduceObjectOfClass<TestScript>;
        default: return ProduceNothing;
    }
}

// Registers the base chain first by recursion, then the class itself. For 89 the chain is 89, 28,
// 27, 130, 18, 0 and then -1, where it stops; registration then happens from 0 back up to 89. An
// ID already known returns at once, so each class is registered once however many classes derive
// from it, and classes registered by their own code beforehand keep that registration.
void RegisterFromTable(int classID)
{
    if (classID < 0 || FindClassInfo(classID))
        return;
    const auto& table = EngineClassTable();
    auto row = std::find_if(table.begin(), table.end(), [&](const ClassTableRow& r) { return r.classID == classID; });
    RegisterFromTable(row->baseClassID);
    RegisterClassInfo(row->classID, row->baseClassID, row->name, 0, TestFactoryFor(classID), row->isAbstract);
}

// Installed for class 102 only, which makes the cast to TransformListener valid. Only an integer
// parameter is added to the text: a message M carrying 3 is recorded as "M:3", while one with
// another kind of parameter is recorded as plain "M".
void RecordListenerMessage(Object* receiver, int messageID, MessageData& data)
{
    std::string text = GetMessageHandler().GetMessageName(messageID);
    if (data.type == kMessageParameterInt)
        text += ":" + std::to_string(data.data.intValue);
    static_cast<TransformListener*>(receiver)->received.push_back(text);
}

// Needs the message handler to exist already, and has to finish before InitializeMessageForwarders
// is called.
void RegisterTestMessageHandlers()
{
    for (const MessageIdentifier* message : {&kOnTransformChanged, &kOnTransformParentChanged,
                                             &kOnTransformChildrenChanged, &kOnBeforeTransformParentChanged,
                                             &kOnLayersChanged, &kOnDidAddComponent, &kOnDidRemoveComponent})
    {
        // Each message is registered with the parameter type it declares itself, so these
        // registrations match by construction.
        RegisterMessageCallback(102, *message, RecordListenerMessage, message->parameterType);
    }
    // Registered on the abstract collider class, not on the concrete box collider with ID 65, so
    // tests can observe whether a derived class gets its base's handler.
    RegisterMessageCallback(
        56, kOnTriggerEnter, [](Object* receiver, int, MessageData&) { ++static_cast<TestCollider*>(receiver)->triggers; },
        56);
    // Registered with the wrong parameter type: reported, and not delivered.
    RegisterMessageCallback(33, kOnJointBreak, [](Object*, int, MessageData&) {}, kMessageParameterInt);
    RegisterMessageCallback(
        33, kOnBecameVisible,
        [](Object* receiver, int, MessageData&) { Journal().push_back("OnBecameVisible:" + static_cast<TestComponent*>(receiver)->label); },
        0);
    // Class 114 gets one pair of callbacks for all messages instead of one per message. The second
    // answers whether the script handles a message, by looking for its name in the script's
    // methods; the first records a delivery and then runs the optional action, which therefore
    // already sees the new entry.
    RegisterAllMessagesHandler(
        kClassID_MonoBehaviour,
        [](Object* receiver, int messageID, MessageData&) {
            TestScript* script = static_cast<TestScript*>(receiver);
            script->received.push_back(GetMessageHandler().GetMessageName(messageID));
            if (script->onMessage)
                script->onMessage();
        },
        [](Object* receiver, int messageID, MessageData&) {
            return static_cast<TestScript*>(receiver)->methods.count(GetMessageHandler().GetMessageName(messageID)) != 0;
        });
}

// Starts the object model once for the whole test program. The order of the calls in SetUp
// matters: classes come before handlers, and handlers before the forwarders.
class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // From here until the previous sink is put back at the end of SetUp, log messages are
        // collected for StartupLog, so tests can check what startup reported.
        ObjectLogSink previous = SetObjectLogSink(
            [](int, const std::string& message, int) { MutableStartupLog().push_back(message); });

        Kyvex::GameObject::RegisterClass();
        Behaviour::RegisterClass();
        UI::RectTransform::RegisterClass();
        RegisterManagerClassesForTests();
        // Runs after the calls above because the table skips IDs that are already registered.
        // Placed earlier, it would claim those IDs with table rows and the factories of this file.
        for (const ClassTableRow& row : EngineClassTable())
            RegisterFromTable(row.classID);
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        InitializeClassRegistry();

        CreateMessageHandler();
        RegisterTestMessageHandlers();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();

        ScriptingServices scripting;
        // The cast relies on being asked only about script components, which TestFactoryFor
        // creates as TestScript.
        scripting.getScriptExecutionOrder = [](Object& script) { return static_cast<TestScript&>(script).executionOrder; };
        SetScriptingServices(scripting);
        SetObjectLogSink(previous);
    }

    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
}
