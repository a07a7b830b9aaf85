/*
 * Gives the lighting tests a working object system and lights to work on. A global test
 * environment registers the classes and starts the registry and message system once, before the
 * first test. After that, NewLight and NewProbe build game objects and note their instance IDs,
 * and TearDown destroys whatever is still loaded.
 */
#include "Runtime/Lighting/Tests/LightingTestSupport.h"

#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/UmbraModule.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
class LightingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The classes have to be registered before InitializeClassRegistry, and the message
        // handler is created before the class callbacks run. The forwarders come last, when
        // classes and handler are both there.
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Kyvex::Material::RegisterClass();
        Texture::RegisterClass();
        Texture2D::RegisterClass();
        Cubemap::RegisterClass();
        RenderTexture::RegisterClass();
        RegisterLightingClasses();
        RegisterOcclusionCullingClasses();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LightingEnvironment);
} // namespace

void LightSceneTest::TearDown()
{
    // Goes from newest to oldest. IDs are kept rather than pointers, so an object that a test has
    // already destroyed is simply not found and is skipped.
    for (auto id = m_GameObjects.rbegin(); id != m_GameObjects.rend(); ++id)
        if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(FindLoadedObject(*id)))
            DestroyGameObjectHierarchy(*gameObject);
    // An empty list makes a second call harmless, so a test may run TearDown early itself.
    m_GameObjects.clear();
}

Light& LightSceneTest::NewLight(int type, const Vector3f& position, const Quaternionf& rotation)
{
    // The component names form a list that the nullptr ends.
    Kyvex::GameObject& gameObject = CreateGameObject("light", "Transform", "Light", nullptr);
    m_GameObjects.push_back(gameObject.GetInstanceID());
    auto* transform = static_cast<Transform*>(gameObject.QueryTransform());
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    Light& light = *gameObject.QueryComponent<Light>();
    light.SetType(type);
    // Both refreshes come after the type and transform are set, so the caller gets a light whose
    // cached values match them. The light belongs to its game object and the reference ends with
    // it.
    light.UpdateTransformCache();
    light.UpdateDerivedValues();
    return light;
}

ReflectionProbe& LightSceneTest::NewProbe(const Vector3f& position)
{
    Kyvex::GameObject& gameObject = CreateGameObject("probe", "Transform", "ReflectionProbe", nullptr);
    m_GameObjects.push_back(gameObject.GetInstanceID());
    static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(position);
    return *gameObject.QueryComponent<ReflectionProbe>();
}
