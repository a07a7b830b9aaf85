#pragma once
// The script-component fixture: the object-model classes (the physics
// components among them), a delayed-call manager and a time manager in
// their slots, test behaviours on probe game objects, and frames run
// through the behaviour and delayed-call passes in the player loop's
// order; a physics world on request. Probe scripts report steps through
// KyvexTests.LifecycleHooks.Step, which the test may make throw.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer/GUILayer.h"
#include "Runtime/Camera/GUILayer/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Tests/ScriptingManagerTestSupport.h"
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

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/Transform/Transform.h"

// What the probes reported, and what the test makes a step do (true: throw).
extern std::vector<std::string> gSteps;
extern std::map<std::string, std::function<bool(MonoBehaviour&)>> gActions;

// The native operation behind CoroutineHooks.QueuedOperation (the test keeps it alive).
extern AsyncOperation* gQueuedOperation;

std::string Joined(const std::vector<std::string>& steps);

// Empties the handles made over the test's operations (PendingOperation,
// QueuedOperation), so that their finalisers release nothing.
void ForgetOperationHandles();

// What a collected KyvexEngine.Coroutine does: lets go of its record, once.
void ReleaseCoroutineHandle(ScriptingObjectPtr handle);

// The one native operation behind CoroutineHooks.PendingOperation: never
// done; the test process keeps it (its creation reference is never given up).
class PendingOperation : public AsyncOperation
{
public:
    static PendingOperation& Get()
    {
        static PendingOperation* operation = new PendingOperation;
        return *operation;
    }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }
};

// Registers each class that is not registered yet: the suites of one test
// binary share the class registry, and a second registration of an ID is an
// error.
inline void RegisterClassesOnce(std::initializer_list<std::pair<int, ClassCallback>> classes)
{
    for (auto [classID, registerClass] : classes)
    {
        if (!FindClassInfo(classID))
            RegisterClassCallbacks(classID, registerClass, nullptr, nullptr, nullptr);
    }
}

class MonoBehaviourTest : public ScriptingManagerTest
{
protected:
    static void SetUpTestSuite()
    {
        static bool registered = false;
        if (!registered)
        {
            RegisterClassesOnce({{kClassID_GameObject, &Kyvex::GameObject::RegisterClass},
                                 {kClassID_Behaviour, &Behaviour::RegisterClass},
                                 {kClassID_MonoBehaviour, &MonoBehaviour::RegisterClass},
                                 {kClassID_Transform, &Transform::RegisterClass},
                                 {Camera::kClassID, &Camera::RegisterClass},
                                 {GUILayer::kClassID, &GUILayer::RegisterClass},
                                 {GUITexture::kClassID, &GUITexture::RegisterClass},
                                 {DelayedCallManager::kClassID, &DelayedCallManager::RegisterClass},
                                 {TimeManager::kClassID, &TimeManager::RegisterClass},
                                 {Rigidbody::kClassID, &Rigidbody::RegisterClass},
                                 {SphereCollider::kClassID, &SphereCollider::RegisterClass},
                                 {PhysicsManager::kClassID, &PhysicsManager::RegisterClass},
                                 {ParticleSystem::kClassID, &ParticleSystem::RegisterClass}});
        }
        ScriptingManagerTest::SetUpTestSuite();
        if (!registered)
        {
            registered = true;
            Kyvex::GameObject::InitializeClass();
            Behaviour::InitializeClass();
            MonoBehaviour::InitializeClass();
            Transform::InitializeClass();
            Camera::InitializeClass();
            RenderManager::InitializeClass();
            GUILayer::InitializeClass();
            Collider::InitializeClass();
            Rigidbody::InitializeClass();
            InitializeMessageForwarders();
        }
    }

    // Every suite starts with a new message handler (the scripting
    // manager's set-up makes one), whose handlers only the first suite
    // enters: a later suite that needs script and physics messages enters
    // them again.
    static void EnterScriptAndPhysicsMessages()
    {
        MonoBehaviour::InitializeClass();
        Collider::InitializeClass();
        Rigidbody::InitializeClass();
        InitializeMessageForwarders();
    }

    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        gSteps.clear();
        gActions.clear();
        m_DelayedCalls = static_cast<DelayedCallManager*>(Object::CreateByClassID(DelayedCallManager::kClassID, 0, kMemBaseObject));
        GetManagerContext().SetManager(kDelayedCallManagerSlot, m_DelayedCalls);
        sHostNow = 0.0;
        TimeManager::SetHostClock([] { return sHostNow; });
        m_Time = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        m_Time->ResetToDefaults();
        GetManagerContext().SetManager(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
        m_Frame = 0;
    }

    void TearDown() override
    {
        DestroyMade();
        GetManagerContext().SetManager(kDelayedCallManagerSlot, nullptr);
        DeleteSingleObject(m_DelayedCalls);
        GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
        DeleteSingleObject(m_Time);
        TimeManager::SetHostClock(nullptr);
        ForgetOperationHandles();
        EXPECT_EQ(Coroutine::GetLiveCount(), 0) << "a coroutine record outlived its behaviour";
        EXPECT_FALSE(PendingOperation::Get().HasCompletionCallback());
        ScriptingManagerTest::TearDown();
    }

    Kyvex::GameObject& NewGameObject(bool active)
    {
        auto* gameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
        gameObject->ResetToDefaults();
        gameObject->SetName("Probe");
        m_Made.push_back(gameObject->GetInstanceID());
        if (active)
            gameObject->Activate();
        return *gameObject;
    }

    // An active game object with a transform, under `parent` when given.
    Kyvex::GameObject& NewPlacedGameObject(const char* name, Kyvex::GameObject* parent = nullptr)
    {
        Kyvex::GameObject& gameObject = NewGameObject(false);
        gameObject.SetName(name);
        auto* transform = static_cast<Transform*>(Object::CreateByClassID(kClassID_Transform, 0, kMemBaseObject));
        transform->ResetToDefaults();
        gameObject.AddComponentInternal(transform);
        if (parent)
            transform->SetParent(parent->QueryComponent<Transform>());
        gameObject.Activate();
        return gameObject;
    }

    // A script component of the test class on a game object (or none), woken as made by code.
    MonoBehaviour& NewBehaviour(const char* className, Kyvex::GameObject* gameObject, bool enabled = true)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
        behaviour->ResetToDefaults();
        behaviour->SetClass(TestClass(className));
        behaviour->SetEnabled(enabled);
        if (gameObject)
        {
            gameObject->AddComponentInternal(behaviour);  // wakes it
            return *behaviour;
        }
        m_Made.push_back(behaviour->GetInstanceID());
        behaviour->AwakeAfterLoad(kDidLoadFilledByCode);
        return *behaviour;
    }

public:
    void DestroyMade()
    {
        for (int id : m_Made)
            DestroyObjectWithChecks(FindLoadedObject(id));
        m_Made.clear();
    }

    // One frame's behaviour passes, in the player loop's order.
    // Each frame is 1/50 s, one fixed step of 0.02 s (none in the very
    // first frame after the reset). With `marked`, gSteps gets "fN" at the
    // frame's start and "fixed", "update", "late", "end" after those passes.
    void RunFrame(bool marked = false)
    {
        auto mark = [marked](const std::string& text) {
            if (marked)
                gSteps.push_back(text);
        };
        sHostNow += 0.02;
        m_Time->Update();
        mark("f" + std::to_string(++m_Frame));
        m_DelayedCalls->Update(kDelayedCallFrameStart);
        while (m_Time->StepFixedTime())
        {
            GetFixedBehaviourManager().Update();
            m_DelayedCalls->Update(kDelayedCallFixedStep);
            mark("fixed");
        }
        GetBehaviourManager().Update();
        m_DelayedCalls->Update(kDelayedCallFrame);
        mark("update");
        GetLateBehaviourManager().Update();
        m_DelayedCalls->Update(kDelayedCallFrame);
        mark("late");
        m_DelayedCalls->Update(kDelayedCallEndOfFrame);
        mark("end");
    }

    // Coroutine probes (CoroutineScripts.cs).
    MonoBehaviour& NewProbe(const char* className = "CoroutineProbe")
    {
        return NewBehaviour(className, &NewGameObject(true));
    }

    // Starts the named coroutine from the probe's next Update.
    void StartInUpdate(const char* coroutine)
    {
        gActions["Update"] = [coroutine](MonoBehaviour& behaviour) {
            // As a sent message would: the returned enumerator becomes a coroutine.
            behaviour.InvokeMethodOrCoroutineChecked(behaviour.FindMessageMethod(coroutine), nullptr);
            gActions.erase("Update");
            return false;
        };
    }

    // Runs marked frames; the answer is every step so far except the probe's Update.
    std::string RunFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            RunFrame(true);
        std::vector<std::string> steps;
        for (const std::string& step : gSteps)
        {
            if (step != "Update")
                steps.push_back(step);
        }
        return Joined(steps);
    }

    std::string RunFrames(const char* coroutine, int frames)
    {
        StartInUpdate(coroutine);
        return RunFrames(frames);
    }

protected:
    // The physics kit and scene, the engine's physics module and a physics
    // manager in its slot, for as long as it lives; the game objects the
    // test made go before the kit does.
    class PhysicsWorld
    {
    public:
        explicit PhysicsWorld(MonoBehaviourTest& test) : m_Test(test)
        {
            InitializePhysics();
            CreatePhysicsModule();
            m_Manager = static_cast<PhysicsManager*>(Object::CreateByClassID(PhysicsManager::kClassID, 0, kMemBaseObject));
            GetManagerContext().SetManager(kPhysicsManagerSlot, m_Manager);
            m_Manager->AwakeAfterLoad(0);
        }
        ~PhysicsWorld()
        {
            m_Test.DestroyMade();
            GetManagerContext().SetManager(kPhysicsManagerSlot, nullptr);
            DeleteSingleObject(m_Manager);
            DestroyPhysicsModule();
            CleanupPhysics();
        }
        PhysicsWorld(const PhysicsWorld&) = delete;
        PhysicsWorld& operator=(const PhysicsWorld&) = delete;
        PhysicsManager& Manager() const { return *m_Manager; }

    private:
        MonoBehaviourTest& m_Test;
        PhysicsManager* m_Manager;
    };

    static inline double sHostNow = 0.0;  // seconds: the clock the time manager reads
    TimeManager* m_Time = nullptr;
    int m_Frame = 0;
    DelayedCallManager* m_DelayedCalls = nullptr;
    std::vector<int> m_Made;
};

