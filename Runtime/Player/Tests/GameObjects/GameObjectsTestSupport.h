#pragma once
// Shared fixtures of the game-object operation tests: stand-in classes for
// the engine classes the component rules name (one small class per class
// ID, registered under the engine's names and bases), a fake scripting layer
// with managed classes and script assets as plain records, and a fixture
// that frees everything a test built.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/ObjectServices.h"

// Calls recorded by the stand-ins, in order: "Awake:<class>:<mode>",
// "Deactivate:<class>:<mode>", "WillDestroy:<class>".
std::vector<std::string>& Journal();

class StandInComponent : public Kyvex::Component
{
public:
    using Kyvex::Component::Component;
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void WillDestroy() override;

    std::function<void()> onDeactivate;  // runs after the journal entry
    std::function<void()> onWillDestroy;
};

template<int ID>
class StandIn : public StandInComponent
{
public:
    static constexpr int kClassID = ID;
    using StandInComponent::StandInComponent;
    int GetClassID() const override { return ID; }
};

// The camera: a behaviour, so that it can be switched off.
class TestCamera : public Behaviour
{
public:
    static constexpr int kClassID = 20;
    using Behaviour::Behaviour;
    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The script component: the fake scripting layer keeps its script here.
class TestScriptComponent : public StandIn<kClassID_MonoBehaviour>
{
public:
    using StandIn<kClassID_MonoBehaviour>::StandIn;
    ScriptingClassPtr scriptClass = nullptr;
    int scriptInstanceID = 0;  // the script asset it was given, 0 when set up by class
    bool beingDestroyed = false;
    bool hasManagedObject = true;  // false: as if its managed object were never made
};

// A managed class of the fake scripting layer.
struct FakeClass
{
    std::string name{};
    std::string nameSpace{};
    FakeClass* parent = nullptr;
    bool isScript = true;          // derives from the script base class
    int scriptID = 0;              // its script asset (0: none yet)
    ScriptDescription script{};    // what the asset says of itself
    FakeClass* singleInstance = nullptr;  // the type allowing one component
    std::vector<FakeClass*> required{};
    int engineClassID = -1;        // the engine class it wraps, -1 for none
    // Runs when a script component is given this class (may destroy things).
    std::function<void(TestScriptComponent&)> onSetScript{};
};
ScriptingClassPtr Handle(FakeClass& klass);

// Installs the fake scripting layer while alive; knows the classes it is
// given. Script assets made on request get IDs from 50000 up.
class FakeScripting
{
public:
    explicit FakeScripting(std::vector<FakeClass*> classes);
    ~FakeScripting();
    std::vector<std::string> createdScripts;  // classes whose asset was made on request
    // Exceptions raised into scripts, "<exception class>: <message>"; the raisers return.
    std::vector<std::string> raisedExceptions;

private:
    ScriptingServices m_Previous;
    std::vector<FakeClass*> m_Classes;
    std::vector<FakeClass*>* m_PreviousClasses;
    FakeScripting* m_PreviousCurrent;
};

// Frees, after each test, every game object hierarchy the test made.
class GameObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override { Journal().clear(); }
    void TearDown() override;

    // An active game object with a Transform.
    Kyvex::GameObject& NewGameObject(const char* name);
    // Keeps the game object for the tear-down (for objects made otherwise).
    Kyvex::GameObject& Track(Kyvex::GameObject& gameObject);
    // A component of the class, reset, attached to nothing.
    Kyvex::Component& NewDetached(int classID);
    static void SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent);
    // The class IDs of the component list, in order.
    static std::vector<int> ClassIDs(const Kyvex::GameObject& gameObject);

private:
    std::vector<int> m_GameObjects;
    std::vector<int> m_Loose;
};
