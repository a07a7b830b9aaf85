/*
 * Registers the classes and message callbacks the renderer tests need, once per process through a
 * GoogleTest environment, and implements the fixture that creates and frees their objects. The
 * environment is added during static initialization, so its set-up runs before the first test. The
 * fixture remembers instance IDs rather than pointers; its tear-down resolves each ID again, frees
 * what is still loaded and then checks that the shared renderer scene is empty, because tests
 * expect handles to start at 0.
 */
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"

#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite.h"

namespace
{
// The cast is unchecked and holds because the callback is registered for VisibilityProbe's class
// ID only.
void RecordMessage(Object* receiver, int messageID, MessageData&)
{
    static_cast<VisibilityProbe*>(receiver)->received.push_back(GetMessageHandler().GetMessageName(messageID));
}

class RendererEnvironment : public ::testing::Environment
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
        LightmapSettings::RegisterClass();
        RegisterRendererClasses();
        VisibilityProbe::RegisterClass();
        HookedMeshRenderer::RegisterClass();
        BoundsRenderer::RegisterClass();
        FakeAnimator::RegisterClass();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        for (const MessageIdentifier* message : {&kOnBecameVisible, &kOnBecameInvisible})
            RegisterMessageCallback(VisibilityProbe::kClassID, *message, RecordMessage, 0);
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
        InstallMeshRendererBatchingServices();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RendererEnvironment);
} // namespace

void VisibilityProbe::RegisterClass()
{
    RegisterClassAfterBase<VisibilityProbe, Kyvex::Component>("VisibilityProbe", false);
}

void HookedMeshRenderer::RegisterClass()
{
    RegisterClassAfterBase<HookedMeshRenderer, MeshRenderer>("HookedMeshRenderer", false);
}


void RendererTest::TearDown()
{
    // Runs the update with pending renderers included, so queued work is handled while the objects
    // still exist.
    Renderer::UpdateAllRenderers(true);
    for (int id : m_Objects)
    {
        // A test may have destroyed an object itself, in which case the lookup gives null and the
        // entry is skipped.
        Object* object = FindLoadedObject(id);
        if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(object))
            DestroyGameObjectHierarchy(*gameObject);
        else if (object != nullptr)
            DeleteSingleObject(object);
    }
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 0);
    // The hidden identity transform a statically batched renderer may have made.
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(Kyvex::GameObject::kClassID, gameObjects, false);
    for (Object* object : gameObjects)
        if (object->GetHideFlags() == 61)
            DestroyGameObjectHierarchy(*static_cast<Kyvex::GameObject*>(object));
}

Kyvex::GameObject& RendererTest::NewGameObject(const char* componentClass, const char* second)
{
    Kyvex::GameObject& gameObject = CreateGameObject("Object", "Transform", componentClass, second, nullptr);
    m_Objects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

Mesh& RendererTest::NewMeshWithSubMeshes(int count, const char* name)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemDefault));
    mesh->SetName(name);
    // Meshes go to the front of the list, so tear-down deletes them before the game objects whose
    // renderers may still refer to them.
    m_Objects.insert(m_Objects.begin(), mesh->GetInstanceID());
    std::vector<Vector3f> positions;
    // One vertex more than the sub-mesh count: for 2 sub-meshes the vertices are (0, 0, 0), (1, 1,
    // 1) and (2, 2, 2).
    for (int s = 0; s <= count; ++s)
        positions.emplace_back(float(s), float(s), float(s));
    mesh->SetVertices(positions.data(), UInt32(positions.size()));
    mesh->SetSubMeshCount(UInt32(count));
    for (int s = 0; s < count; ++s)
    {
        // The triangle repeats its last vertex, so it has no area but still spans two corners:
        // sub-mesh 1 uses vertices 1, 2, 2.
        const UInt32 line[3] = {UInt32(s), UInt32(s + 1), UInt32(s + 1)};
        mesh->SetIndices(line, 3, UInt32(s), kPrimitiveTriangles, 0);
    }
    return *mesh;
}
