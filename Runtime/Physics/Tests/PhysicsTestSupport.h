#pragma once
// Physics test fixture: the object model, the Transform, the renderer and
// the physics classes registered once for the run (the physics manager's
// class initialisation, which starts the kit, left out); each test starts
// the kit (with a job scheduler of one worker), may put a physics manager
// into slot 9, and shuts the kit down after itself, destroying the game
// objects and deleting the objects it made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Physics/CollisionRecord.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/BoundsRenderer.h"
#include "Runtime/Serialize/SerializeTypes.h"

// A component that reports the supported-messages bits it is given (the
// script handlers a game object would have).
class MessageProbe : public Kyvex::Component
{
public:
    static constexpr int kClassID = 310;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    unsigned GetSupportedMessages() override { return bits; }
    unsigned bits = 0;
};

// A component that records the physics messages its game object receives,
// one line each: "OnCollisionEnter Ground" (the other side's game object,
// "none" without one), "OnTriggerStay Zone" (the argument's game object),
// "OnJointBreak 12.5", "OnDidVelocityChange", "OnControllerColliderHit";
// collision records are kept as the receiver saw them (side included), and
// the managed objects of managed-object messages.
class MessageRecorder : public Kyvex::Component
{
public:
    static constexpr int kClassID = 312;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // Before the message forwarders are built.
    static void RegisterHandlers();
    unsigned GetSupportedMessages() override { return bits; }

    unsigned bits = 0;  // the supported-messages bits it reports
    std::vector<std::string> lines;
    std::vector<CollisionRecord> collisions;
    std::vector<Vector3f> velocities;
    std::vector<void*> managedObjects;
    // Runs inside each recorded message (a script's handler would).
    std::function<void(MessageRecorder&)> onMessage;
};

// A component that counts the transform-changed messages its game object
// receives and keeps the last change mask.
class TransformListener : public Kyvex::Component
{
public:
    static constexpr int kClassID = 314;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // Before the message forwarders are built.
    static void RegisterHandlers();

    int heard = 0;
    int lastMask = 0;
};

inline Transform& TransformOf(Kyvex::GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.QueryTransform());
}

// Fixed steps of the physics manager in slot 9.
void Step(int count = 1);

// The recorder on the game object (added when missing), reporting `bits`.
MessageRecorder& RecorderOn(Kyvex::GameObject& gameObject, unsigned bits = 0);
// The recorded lines with runs of equal lines counted: "OnTriggerStay Zone x5".
std::vector<std::string> Runs(const std::vector<std::string>& lines);

// A joint whose kit constraint last held a given force.
class TestJoint : public Kyvex::Joint
{
public:
    static constexpr int kClassID = 313;
    using Kyvex::Joint::Joint;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    void GetCurrentForces(Vector3f& outForce, Vector3f& outTorque) const override
    {
        outForce = force;
        outTorque = Vector3f::zero;
    }
    Vector3f force;
};

// The stored form of the physics settings, of any version (version 1 names
// the query flag "m_RaycastsHitTriggers").
struct StoredPhysicsManager
{
    int version = 2;
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    SInt32 defaultMaterial = 0;
    SInt64 defaultMaterialPath = 0;
    float bounceThreshold = 2.0f;
    float sleepThreshold = 0.005f;
    float contactOffset = 0.01f;
    SInt32 solverIterations = 6;
    bool queriesHitTriggers = true;
    bool adaptiveForce = false;
    std::vector<UInt32> matrix = std::vector<UInt32>(32, 0xFFFFFFFF);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(bounceThreshold, "m_BounceThreshold");
        transfer.Transfer(sleepThreshold, "m_SleepThreshold");
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        transfer.Transfer(solverIterations, "m_SolverIterationCount");
        transfer.Transfer(queriesHitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(adaptiveForce, "m_EnableAdaptiveForce");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

class PhysicsManager;
class PhysicMaterial;

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the kit (InitializePhysics); a test may hold a foundation first
    // to make it fail.
    void StartPhysics();
    PhysicsManager& InstallManager();
    // A manager read (safely) from stored settings, then installed.
    PhysicsManager& InstallManager(StoredPhysicsManager stored);

    template<class T>
    T& New()
    {
        T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        objects.push_back(object.GetInstanceID());
        return object;
    }

    // An active game object with a Transform, destroyed after the test.
    Kyvex::GameObject& NewGameObject(const char* name = "Object");
    template<class T>
    T& Add(Kyvex::GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentUnchecked(gameObject, T::kClassID, nullptr, nullptr));
    }
    static void SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent);
    // Gives the game object script handlers with these supported-messages bits.
    static void SetHandlers(Kyvex::GameObject& gameObject, unsigned bits);

    std::vector<int> objects;
    std::vector<int> gameObjects;
    bool started = false;
};

// A started kit with a physics manager in slot 9.
class PhysicsSceneTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        StartPhysics();
        InstallManager();
    }
};
