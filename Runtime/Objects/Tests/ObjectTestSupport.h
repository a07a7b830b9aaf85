#pragma once
// Shared fixtures of the object-model tests: the engine's class table, a few
// recording classes standing in for engine classes, and helpers that build
// and tear down game-object hierarchies.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Player/Transform/Transform.h"

// One row of the engine's class table.
struct ClassTableRow
{
    int classID;
    const char* name;
    int baseClassID;  // -1 for none
    bool isAbstract;
};
const std::vector<ClassTableRow>& EngineClassTable();

// Calls recorded by the test classes, in order ("Awake:<label>:<mode>",
// "Deactivate:<label>:<mode>", "Update:<label>", ...).
std::vector<std::string>& Journal();

// The supported-messages masks the recording components were told of, in
// order ("<label>:<mask>"); cleared with the journal before each test.
std::vector<std::string>& ToldMasks();

// Log messages logged while the test environment started the object model.
const std::vector<std::string>& StartupLog();

// Records its awakes (and, for components, deactivations) in the journal.
template<int ID, class Base>
class RecordingObject : public Base
{
public:
    static constexpr int kClassID = ID;
    using Base::Base;
    int GetClassID() const override { return ID; }
    void AwakeAfterLoad(int mode) override
    {
        Base::AwakeAfterLoad(mode);
        Journal().push_back("Awake:" + label + ":" + std::to_string(mode));
        if (onAwake)
            onAwake();
    }
    void CheckConsistency() override
    {
        if (repairsBase)
            Base::CheckConsistency();
        Journal().push_back("Check:" + label);
        if (onCheck)
            onCheck();
    }
    std::string label;
    std::function<void()> onAwake;
    std::function<void()> onCheck;
    bool repairsBase = true;  // false: its repair leaves the base class's out, as some engine classes' do
};

template<int ID, class Base = Kyvex::Component>
class RecordingComponent : public RecordingObject<ID, Base>
{
public:
    using RecordingObject<ID, Base>::RecordingObject;
    void Deactivate(int mode) override
    {
        Base::Deactivate(mode);
        Journal().push_back("Deactivate:" + this->label + ":" + std::to_string(mode));
        if (onDeactivate)
            onDeactivate();
    }
    // Reports `reportedMessages` as its supported messages and records every
    // mask its game object tells it of.
    unsigned GetSupportedMessages() override { return reportedMessages; }
    void SupportedMessagesDidChange(unsigned mask) override { ToldMasks().push_back(this->label + ":" + std::to_string(mask)); }
    std::function<void()> onDeactivate;
    unsigned reportedMessages = 0;
};

// A behaviour that joins no list (stands in for 2D colliders).
class ListlessBehaviour : public Behaviour
{
public:
    using Behaviour::Behaviour;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// A script component: joins the Update and/or LateUpdate lists under its
// execution order, runs an optional action in Update, and answers the
// general message handler for the methods it lists.
class TestScript : public RecordingComponent<kClassID_MonoBehaviour, Behaviour>
{
public:
    TestScript(MemLabelIdentifier label, int mode);
    void Update() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int executionOrder = 0;
    bool hasUpdate = true;
    bool hasLateUpdate = false;
    std::set<std::string> methods;         // script methods it has
    std::function<void()> onUpdate;
    std::vector<std::string> received;     // messages delivered to it
    std::function<void()> onMessage;       // runs after each delivery

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_LateUpdateNode;
};

// A native behaviour of the Update list with key -1.
class TestNativeBehaviour : public RecordingComponent<75, Behaviour>
{
public:
    TestNativeBehaviour(MemLabelIdentifier label, int mode);
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_UpdateNode;
};

// Records the hierarchy messages its game object receives.
class TransformListener : public RecordingComponent<102>
{
public:
    using RecordingComponent<102>::RecordingComponent;
    std::vector<std::string> received;  // "<message>" or "<message>:<int>"
};

// Abstract collider base with a handler, and a concrete subclass without one.
class TestCollider : public RecordingComponent<56>
{
public:
    using RecordingComponent<56>::RecordingComponent;
    virtual void Abstract() = 0;
    int triggers = 0;
};
class TestBoxCollider : public TestCollider
{
public:
    static constexpr int kClassID = 65;
    using TestCollider::TestCollider;
    int GetClassID() const override { return kClassID; }
    void Abstract() override {}
};

typedef RecordingComponent<33> TestComponent;                       // "MeshFilter"
typedef RecordingObject<5, EditorExtension> TestManager;            // "TimeManager"
typedef RecordingObject<28, EditorExtension> TestTexture;           // "Texture2D"
typedef RecordingComponent<54> TestRigidbody;                       // "Rigidbody"
typedef RecordingComponent<58, ListlessBehaviour> TestCircleCollider2D;  // "CircleCollider2D"

// Builds hierarchies and frees everything it built when it is destroyed.
class ObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        ToldMasks().clear();
    }
    void TearDown() override;

    // A game object with a Transform, activated unless `active` is false.
    Kyvex::GameObject& NewGameObject(const char* name, bool active = true);
    // A bare game object without components, not awake and not active.
    Kyvex::GameObject& NewBareGameObject(const char* name);
    // An object of class T, reset, not attached.
    template<class T> T& New(const std::string& label = "")
    {
        T* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        object->ResetToDefaults();
        if constexpr (requires { object->label; })
            object->label = label;
        m_Loose.push_back(object->GetInstanceID());
        return *object;
    }
    // A new component of class T added to the game object.
    template<class T> T& Add(Kyvex::GameObject& gameObject, const std::string& label = "")
    {
        T& component = New<T>(label);
        gameObject.AddComponentInternal(&component);
        return component;
    }
    static Transform& TransformOf(Kyvex::GameObject& gameObject);
    static void SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent);

private:
    std::vector<int> m_GameObjects;  // instance IDs of the roots built here
    std::vector<int> m_Loose;        // instance IDs of objects made by New
};
