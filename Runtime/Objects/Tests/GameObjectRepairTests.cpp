#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"

namespace
{
struct UnpersistCall
{
    int instanceID;
    int mode;
    bool operator==(const UnpersistCall&) const = default;
};
std::vector<UnpersistCall> gUnpersisted;

// A persistence layer whose files hold none of the referenced objects.
class EmptyFiles
{
public:
    EmptyFiles() : m_Previous(GetPersistenceServices())
    {
        PersistenceServices services;
        services.loadObject = [](int) -> Object* { return nullptr; };
        services.isObjectAvailable = [](int) { return false; };
        services.makeObjectUnpersistent = [](int instanceID, int mode) { gUnpersisted.push_back({instanceID, mode}); };
        SetPersistenceServices(services);
        gUnpersisted.clear();
    }
    ~EmptyFiles() { SetPersistenceServices(m_Previous); }

private:
    PersistenceServices m_Previous;
};

class GameObjectRepairTest : public ObjectModelTest
{
protected:
    // The stored component list: a count, then per entry the class ID and
    // the reference (an instance ID in memory, then 8 bytes of path ID).
    static void SetStoredEntry(std::vector<UInt8>& bytes, int index, SInt32 classID, SInt32 instanceID)
    {
        const size_t entry = 4 + 16 * size_t(index);
        std::memcpy(&bytes[entry], &classID, 4);
        std::memcpy(&bytes[entry + 4], &instanceID, 4);
    }
};
}

// A stored game object may still list a component of a class this engine no
// longer has: that entry is dropped without a message and its object is
// forgotten by its file, unlike a component that is merely missing.
TEST_F(GameObjectRepairTest, EntriesOfTheRetiredClassAreDroppedSilentlyAndForgotten)
{
    Kyvex::GameObject& gameObject = NewGameObject("Old");
    gameObject.AppendComponentRaw(&New<TestComponent>());
    gameObject.AppendComponentRaw(&New<TestRigidbody>());
    std::vector<UInt8> bytes = WriteStream(gameObject);
    SetStoredEntry(bytes, 1, kClassID_RetiredComponent, 90010);
    SetStoredEntry(bytes, 2, kClassID_Rigidbody, 90012);

    EmptyFiles files;
    ReadStream(bytes, gameObject);
    ASSERT_EQ(gameObject.GetComponentCount(), 3);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(1), kClassID_RetiredComponent);

    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_EQ(log.messages, std::vector<std::string>{"Component Rigidbody could not be loaded when loading game object. Cleaning up!"});
    EXPECT_EQ(gUnpersisted, (std::vector<UnpersistCall>{{90010, 0}}));
    ASSERT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(0), kClassID_Transform);
}

// Faults the repair mends without a message, each beside an otherwise
// well-formed game object: a Transform that does not lead the list, and an
// entry stored under another class than its component's.
TEST_F(GameObjectRepairTest, SilentFaultsAreMendedWithoutAMessage)
{
    auto classIDs = [](const Kyvex::GameObject& gameObject) {
        std::vector<int> ids;
        for (const auto& entry : gameObject.GetComponentContainer())
            ids.push_back(entry.classID);
        return ids;
    };

    Kyvex::GameObject& trailing = NewBareGameObject("Trailing");
    trailing.AppendComponentRaw(&New<TestComponent>());
    trailing.AppendComponentRaw(&New<Transform>());

    Kyvex::GameObject& relabelled = NewGameObject("Relabelled");
    TestComponent& component = New<TestComponent>();
    relabelled.AppendComponentRaw(&component);
    std::vector<UInt8> bytes = WriteStream(relabelled);
    SetStoredEntry(bytes, 1, kClassID_Rigidbody, component.GetInstanceID());
    ReadStream(bytes, relabelled);
    ASSERT_EQ(classIDs(relabelled), (std::vector<int>{kClassID_Transform, kClassID_Rigidbody}));

    for (Kyvex::GameObject* gameObject : {&trailing, &relabelled})
    {
        LogCapture log;
        gameObject->CheckConsistency();
        EXPECT_TRUE(log.messages.empty()) << gameObject->GetName();
        EXPECT_EQ(classIDs(*gameObject), (std::vector<int>{kClassID_Transform, TestComponent::kClassID})) << gameObject->GetName();
    }
}
