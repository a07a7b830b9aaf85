#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite.h"

namespace
{
class PhysicsClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Mesh::RegisterClass();
        Kyvex::Material::RegisterClass();
        Sprite::RegisterClass();
        Shader::RegisterClass();
        RegisterRendererClasses();
        MessageProbe::RegisterClass();
        BoundsRenderer::RegisterClass();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        RegisterPhysicsComponentClasses();
        RegisterManagerClassInfos();
        PhysicsManager::RegisterClass();
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PhysicsClassesEnvironment);
} // namespace

void PhysicsTest::SetUp()
{
    CreateJobScheduler(1);
}

void PhysicsTest::StartPhysics()
{
    InitializePhysics();
    started = true;
}

PhysicsManager& PhysicsTest::InstallManager()
{
    PhysicsManager& manager = New<PhysicsManager>();
    GetManagerContext().SetManager(kPhysicsManagerSlot, &manager);
    manager.AwakeAfterLoad(0);
    return manager;
}

PhysicsManager& PhysicsTest::InstallManager(StoredPhysicsManager stored)
{
    PhysicsManager& manager = New<PhysicsManager>();
    SafeReadStored(stored, manager);
    GetManagerContext().SetManager(kPhysicsManagerSlot, &manager);
    manager.AwakeAfterLoad(0);
    return manager;
}

void MessageProbe::RegisterClass()
{
    RegisterClassAfterBase<MessageProbe, Kyvex::Component>("MessageProbe", false);
}

void BoundsRenderer::RegisterClass()
{
    RegisterClassAfterBase<BoundsRenderer, MeshRenderer>("BoundsRenderer", false);
}

Kyvex::GameObject& PhysicsTest::NewGameObject(const char* name)
{
    Kyvex::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

void PhysicsTest::SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent)
{
    auto& transform = static_cast<Transform&>(*child.QueryTransform());
    ASSERT_TRUE(transform.SetParent(static_cast<Transform*>(parent.QueryTransform()), kWorldPositionStays));
}

void PhysicsTest::SetHandlers(Kyvex::GameObject& gameObject, unsigned bits)
{
    auto* probe = static_cast<MessageProbe*>(gameObject.QueryComponentExact(MessageProbe::kClassID));
    if (!probe)
        probe = static_cast<MessageProbe*>(AddComponentUnchecked(gameObject, MessageProbe::kClassID, nullptr, nullptr));
    probe->bits = bits;
    gameObject.UpdateSupportedMessages();
}

void PhysicsTest::TearDown()
{
    for (int id : gameObjects)
    {
        auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(id));
        auto* transform = gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
        if (transform && !transform->GetParent())
            DestroyGameObjectHierarchy(*gameObject);
    }
    GetManagerContext().SetManager(kPhysicsManagerSlot, nullptr);
    for (auto id = objects.rbegin(); id != objects.rend(); ++id)
        if (Object* object = FindLoadedObject(*id))
            DeleteSingleObject(object);
    if (started)
        CleanupPhysics();
    DestroyJobScheduler();
}
