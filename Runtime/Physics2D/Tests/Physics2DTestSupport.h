#pragma once
// 2D physics test fixture: the object model and the 2D physics classes
// registered once for the run, with the class initialisation (which creates
// the one 2D world record) run; each test gets a 2D manager as IPhysics2D,
// fresh settings in slot 16 and a time manager in slot 7, and deletes the
// objects it made.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

class Physics2DManager;
class Physics2DSettings;
class TimeManager;
class b2World;

class Physics2DTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    template<class T>
    T& New()
    {
        T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        object.ResetToDefaults();
        objects.push_back(object.GetInstanceID());
        return object;
    }
    static b2World& World();

    // An active game object with a Transform, destroyed after the test.
    Kyvex::GameObject& NewGameObject(const char* name = "Object");
    template<class T>
    T& Add(Kyvex::GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentUnchecked(gameObject, T::kClassID, nullptr, nullptr));
    }
    static Transform& TransformOf(Kyvex::GameObject& gameObject)
    {
        return *static_cast<Transform*>(gameObject.QueryTransform());
    }
    static void SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent);
    // A turn of `degrees` about the world z axis.
    static Quaternionf AboutZ(float degrees)
    {
        const float half = degrees * 0.017453292f * 0.5f;
        return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
    }

    Physics2DManager* manager = nullptr;
    Physics2DSettings* settings = nullptr;
    TimeManager* time = nullptr;
    std::vector<int> objects;
    std::vector<int> gameObjects;
};

// Reads a record stored with another layout into the object, the way a
// file with type trees is read, with the registered field renames.
template<class Stored>
void SafeReadWithRenames(Stored& stored, Object& object)
{
    const TypeTree tree = StoredTypeTree(stored, object.GetClassName());
    const std::vector<UInt8> bytes = WriteStream(stored);
    MemoryCacheReader reader(bytes);
    SafeReadTransfer transfer;
    transfer.SetRenameTable(&GetFieldRenames());
    transfer.SetupReadFrom(tree.Root(), 0, bytes.size(), 0);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    ObjectTransferTarget(object).TransferSafeRead(transfer);
    transfer.GetReader().EndRead();
}
