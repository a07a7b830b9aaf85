/*
 * Backs camera tests with a scene that is built and emptied around each test. SetUp swaps the
 * render manager's camera hook for one that only logs the camera's name, so a test reads the draw
 * order from Drawn() instead of from pixels. Objects made through the fixture are remembered by
 * instance ID, and TearDown uses those IDs to free them and then checks that no scene node or
 * camera is left.
 */
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"

#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
void RunHook(Object* receiver, int messageID, MessageData&)
{
    auto* probe = static_cast<CameraProbe*>(receiver);
    // Both messages share this callback, so the ID picks the hook: OnPreCull takes the first,
    // anything else the second. A probe may leave either unset, and calling an empty std::function
    // would throw.
    const std::function<void()>& hook =
        messageID == kOnPreCull.messageID ? probe->onPreCull : probe->onWillRenderObject;
    if (hook)
        hook();
}

void RecordDraw(Camera& camera, CullResults&, int) { CameraSceneTest::Drawn().push_back(camera.GetName()); }
} // namespace

void CameraProbe::RegisterClass()
{
    RegisterClassAfterBase<CameraProbe, Kyvex::Component>("CameraProbe", false);
}

void RegisterCameraTestClasses() { CameraProbe::RegisterClass(); }

void RegisterCameraTestMessages()
{
    for (const MessageIdentifier* message : {&kOnPreCull, &kOnWillRenderObject})
        RegisterMessageCallback(CameraProbe::kClassID, *message, RunHook, 0);
}

void HiddenTexturesEnvironment::TearDown()
{
    std::vector<Object*> textures;
    Object::FindObjectsOfType(Texture::kClassID, textures, false);
    for (Object* texture : textures)
        if (texture->GetHideFlags() == 61)
            DestroyObjectByInstanceID(texture->GetInstanceID());
}

std::vector<std::string>& CameraSceneTest::Drawn()
{
    // One list serves the whole process, which is why SetUp clears it before each test.
    static std::vector<std::string> drawn;
    return drawn;
}

void CameraSceneTest::SetUp()
{
    Drawn().clear();
    GetRenderManagerHooks() = RenderManagerHooks();
    GetRenderManagerHooks().renderCamera = RecordDraw;
}

void CameraSceneTest::TearDown()
{
    Renderer::UpdateAllRenderers(true);
    GetRendererScene().ProcessPendingRemovals(); // those of a cull without a render
    // Newest first: with A made before B, B is freed first. An object the test has already
    // destroyed is looked up as null and skipped.
    for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
    {
        Object* object = FindLoadedObject(*id);
        if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(object))
            DestroyGameObjectHierarchy(*gameObject);
        else if (object != nullptr)
            DeleteSingleObject(object);
    }
    GetRenderManagerHooks() = RenderManagerHooks();
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 0);
    EXPECT_EQ(GetRenderManager().GetAllCamerasCount(), 0);
}

Kyvex::GameObject& CameraSceneTest::NewGameObject(const char* name, const char* component, const char* second)
{
    // A null second ends the class list one place early.
    Kyvex::GameObject& gameObject = CreateGameObject(name, "Transform", component, second, nullptr);
    m_Objects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

Camera& CameraSceneTest::NewCamera(const char* name, float depth)
{
    Camera& camera = Get<Camera>(NewGameObject(name, "Camera"));
    // The depth counts when the camera joins the render manager.
    camera.SetEnabled(false);
    camera.SetDepth(depth);
    camera.SetEnabled(true);
    return camera;
}

std::vector<std::string> CameraSceneTest::NamesOf(const std::list<int>& cameraIDs) const
{
    std::vector<std::string> names;
    // Each ID must belong to a loaded Camera, as the lookup is dereferenced directly; names keep
    // the list's order.
    for (int id : cameraIDs)
        names.push_back(static_cast<Camera*>(FindLoadedObject(id))->GetName());
    return names;
}
