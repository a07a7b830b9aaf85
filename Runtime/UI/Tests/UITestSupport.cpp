/*
 * Hooks the UI object model into the test run and supplies the helpers that build hierarchies for
 * each test. A global environment starts the runtime once, while the fixture swaps the screen size
 * services per test and records the instance IDs of the root objects it creates. Tear-down
 * destroys those roots, restores the services and checks that no canvas is left, because the
 * canvas manager is shared by all the tests of the run.
 */
#include "Runtime/UI/Tests/UITestSupport.h"

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/UI/Tests/UITestRuntime.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Registered from a namespace-scope initialiser below, so it is in place before the tests run; the
// test framework owns and deletes it.
class UIEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartUITestRuntime();
        RegisterBasicTypeConverters();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the converters go while the object model still exists.
        ClearBasicTypeConverters();
        StopUITestRuntime();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new UIEnvironment);
} // namespace

namespace
{
// A stand-alone holder that writes the layers in stored form, so that the tag manager gets them by
// loading rather than through setters.
struct StoredSortingLayers
{
    std::vector<SortingLayerEntry> m_SortingLayers;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
};
} // namespace

ScopedSortingLayers::ScopedSortingLayers(const std::vector<SortingLayerEntry>& layers)
    : m_Tags(static_cast<TagManager*>(Object::CreateByClassID(TagManager::kClassID, 0, kMemDefault)))
{
    StoredSortingLayers stored{layers};
    // Writes the holder and reads the result into the new manager before it is installed, so the
    // context is not given a manager without its layers.
    SafeReadStored(stored, *m_Tags);
    GetManagerContext().SetManager(kTagManagerSlot, m_Tags);
}

ScopedSortingLayers::~ScopedSortingLayers()
{
    // The slot is emptied before the delete, so the context does not point at a destroyed manager.
    // It becomes null rather than going back to an earlier manager, so these scopes should not be
    // nested.
    GetManagerContext().SetManager(kTagManagerSlot, nullptr);
    DeleteSingleObject(m_Tags);
}

void UITest::SetUp()
{
    m_SavedServices = GetPlayerLoopServices();
    // Only the two screen size entries of the copy change; the other services keep working as they
    // were.
    PlayerLoopServices services = m_SavedServices;
    services.getScreenWidth = [] { return 1136; };
    services.getScreenHeight = [] { return 640; };
    SetPlayerLoopServices(services);
}

void UITest::TearDown()
{
    // Roots are looked up by instance ID, not held by pointer, so one that a test already
    // destroyed, directly or under another object, is skipped. Children need no entry because they
    // go with their root.
    for (auto id = m_Roots.rbegin(); id != m_Roots.rend(); ++id)
        if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(FindLoadedObject(*id)))
            DestroyGameObjectHierarchy(*gameObject);
    SetPlayerLoopServices(m_SavedServices);
    // A canvas left behind would show up in the next test's list.
    EXPECT_TRUE(UI::GetCanvasManager().GetCanvases().empty());
}

Kyvex::GameObject& UITest::NewUIObject(const char* name, Kyvex::GameObject* parent)
{
    Kyvex::GameObject& gameObject = CreateGameObject(name, "RectTransform", nullptr);
    // Only parentless objects are recorded; TearDown reaches the others through the hierarchy.
    if (parent)
        SetParent(gameObject, *parent);
    else
        m_Roots.push_back(gameObject.GetInstanceID());
    return gameObject;
}

UI::Canvas& UITest::NewCanvas(const char* name, UI::CanvasRenderMode mode, Kyvex::GameObject* parent, int sortingOrder)
{
    Kyvex::GameObject& gameObject = NewUIObject(name, parent);
    // Activation is held back until the mode and sorting order are set, so the canvas joins the
    // manager with its final values.
    gameObject.SetActive(false);
    auto& canvas = *static_cast<UI::Canvas*>(AddComponentWithChecks(gameObject, UI::Canvas::kClassID));
    canvas.SetRenderMode(mode);
    canvas.SetSortingOrder(sortingOrder);
    gameObject.SetActive(true);
    return canvas;
}

void UITest::LoadIgnoreParentGroups(UI::CanvasGroup& group)
{
    // Stored as alpha, interactable, blocks raycasts, ignore parent groups, then padding.
    std::vector<UInt8> bytes = WriteStream(group);
    // Counts from the end so that fields stored before alpha do not matter: a 4-byte alpha, three
    // 1-byte flags and one padding byte make a tail of 8, with this flag at offset 6, which is
    // size - 2.
    bytes[bytes.size() - 2] = 1;
    ReadStream(bytes, group);
}

UI::CanvasGroup& UITest::AddGroup(Kyvex::GameObject& gameObject, float alpha, bool ignoreParentGroups)
{
    // Unchecked: stored data may carry two groups on one game object.
    auto& group = *static_cast<UI::CanvasGroup*>(
        AddComponentUnchecked(gameObject, UI::CanvasGroup::kClassID, nullptr, nullptr));
    // Set before the optional reload, which writes out the group's current state and so carries
    // this alpha through.
    group.SetAlpha(alpha);
    if (ignoreParentGroups)
        LoadIgnoreParentGroups(group);
    return group;
}

Camera& UITest::NewCamera(const char* name, Kyvex::GameObject* parent)
{
    Kyvex::GameObject& gameObject = CreateGameObject(name, "Transform", "Camera", nullptr);
    if (parent)
        SetParent(gameObject, *parent);
    else
        m_Roots.push_back(gameObject.GetInstanceID());
    return *static_cast<Camera*>(gameObject.QueryComponentOfClass(Camera::kClassID));
}

UI::CanvasRenderer& UITest::NewRenderer(const char* name, Kyvex::GameObject& parent)
{
    Kyvex::GameObject& gameObject = NewUIObject(name, &parent);
    return *static_cast<UI::CanvasRenderer*>(AddComponentWithChecks(gameObject, UI::CanvasRenderer::kClassID));
}

SharedMeshData* UITest::NewMeshData(const std::vector<std::pair<int, int>>& subMeshes)
{
    SharedMeshData* data = KYVEX_NEW(SharedMeshData, kMemDefault)(kMemDefault);
    // Only the counts are filled in: {{4, 6}, {3, 3}} gives two sub-meshes, of 4 vertices and 6
    // indices, then 3 and 3. An empty list gives mesh data without sub-meshes.
    for (const auto& [vertices, indices] : subMeshes)
    {
        SubMesh subMesh;
        subMesh.vertexCount = UInt32(vertices);
        subMesh.indexCount = UInt32(indices);
        data->m_SubMeshes.push_back(subMesh);
    }
    return data;
}

void UITest::GiveMesh(UI::CanvasRenderer& renderer, const std::vector<std::pair<int, int>>& subMeshes)
{
    // The box is given as centre and half-size, so it runs from -0.5 to 0.5 in x and y and has no
    // depth. The reference from NewMeshData is handed on here.
    renderer.SetSharedMesh(NewMeshData(subMeshes), AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0)));
}

UI::RectTransform& UITest::RectOf(Kyvex::GameObject& gameObject)
{
    // The cast is unchecked and holds for objects from NewUIObject; those from NewCamera have a
    // plain Transform.
    return *static_cast<UI::RectTransform*>(gameObject.QueryTransform());
}

void UITest::SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent)
{
    // The world position is kept, so the child's local position changes when the parent is away
    // from the origin.
    static_cast<Transform*>(child.QueryTransform())
        ->SetParent(static_cast<Transform*>(parent.QueryTransform()), kWorldPositionStays);
}

std::vector<std::string> UITest::ListedNames()
{
    std::vector<std::string> names;
    // Keeps the manager's own order, so tests can compare sorting as well as membership.
    for (UI::Canvas* canvas : UI::GetCanvasManager().GetCanvases())
        names.push_back(canvas->GetName());
    return names;
}
