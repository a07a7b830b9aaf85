// Mouse messages to the objects under the pointer (the engine assembly's
// SendMouseEvents), as tables of frames over real cameras, the input
// manager's mouse, a GUI layer with one element, and picking physics that
// answers with fixed hits per camera. Targets carry MouseProbe scripts
// (GUIScriptScripts.cs), which report "<object> <message>".
#include "Runtime/Camera/GUILayer/GUIElement.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
constexpr int kPrimaryButtonKey = 323;
constexpr uint32_t kClearSkybox = 1, kClearSolidColor = 2, kClearDepthOnly = 3;

// Answers every 3D picking ray with the hit set for the camera it came
// from (cameras stand 1000 apart along x); 2D rays hit nothing.
struct FixedHits : IRaycast, IPhysics2D
{
    Kyvex::GameObject* hits[2] = {nullptr, nullptr};
    int rays = 0;

    bool Raycast(const Ray& ray, uint32_t, int, RaycastHit& hit, float) override
    {
        ++rays;
        hit.point = ray.origin;
        return hits[ray.origin.x < 500.0f ? 0 : 1] != nullptr;
    }
    Kyvex::GameObject* GetHitObjectGameObject(const RaycastHit& hit) const override
    {
        return hits[hit.point.x < 500.0f ? 0 : 1];
    }
    Kyvex::GameObject* PickGameObject(const Ray&, float, uint32_t) override
    {
        ++rays;
        return nullptr;
    }
};

class SendMouseEventsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{InputManager::kClassID, &InputManager::RegisterClass},
                             {RenderTexture::kClassID, &RenderTexture::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        m_Input = static_cast<InputManager*>(Object::CreateByClassID(InputManager::kClassID, 0, kMemBaseObject));
        m_Input->ResetToDefaults();
        GetManagerContext().SetManager(kInputManagerSlot, m_Input);
        SetIRaycast(&m_Physics);
        SetIPhysics2D(&m_Physics);
        Frame(-1, -1, false);  // forgets a claim of the mouse by earlier GUI tests
    }

    void TearDown() override
    {
        // The managed state remembers last frame's hits: a frame off every
        // camera, unpressed, empties it for the next test.
        DestroyMade();
        Frame(-1, -1, false);
        SetIRaycast(nullptr);
        SetIPhysics2D(nullptr);
        GetManagerContext().SetManager(kInputManagerSlot, nullptr);
        DeleteSingleObject(m_Input);
        MonoBehaviourTest::TearDown();
    }

    // A 100 x 100 camera looking along +z from x = 1000 * index.
    Camera& NewCamera(int index, float depth, uint32_t clearFlags)
    {
        Kyvex::GameObject& gameObject = CreateGameObject(index == 0 ? "CameraA" : "CameraB", "Transform", "Camera", nullptr);
        m_Made.push_back(gameObject.GetInstanceID());
        static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(Vector3f(1000.0f * index, 0, -10));
        Camera& camera = *gameObject.QueryComponent<Camera>();
        camera.SetTargetSurfaceSize(100, 100);
        camera.SetDepth(depth);
        camera.SetClearFlags(clearFlags);
        return camera;
    }

    // A game object whose MouseProbe reports the messages it gets.
    Kyvex::GameObject& NewTarget(const char* name)
    {
        Kyvex::GameObject& target = NewPlacedGameObject(name);
        NewBehaviour("MouseProbe", &target);
        return target;
    }

    // One frame: the pointer at (x, y) (screen pixels, origin bottom left),
    // the primary button pressed or not, then the frame's mouse step; the
    // answer is the messages of that frame.
    std::string Frame(float x, float y, bool pressed, int skipRenderTextureCameras = 1)
    {
        gSteps.clear();
        m_Input->mousePosition = Vector2f(x, y);
        m_Input->SetKeyState(kPrimaryButtonKey, pressed);
        ScriptingInvocation invocation(GetCommonScriptingClasses().doSendMouseEvents);
        invocation.arguments.AddInt(skipRenderTextureCameras);
        InvokeDiscardingException(invocation);
        m_Input->ClearFrameState();
        return Joined(gSteps);
    }

    InputManager* m_Input = nullptr;
    FixedHits m_Physics;
};
}

TEST_F(SendMouseEventsTest, PressMoveOffAndReleaseDragsAndExitsWithoutAClick)
{
    NewCamera(0, 0, kClearSolidColor);
    m_Physics.hits[0] = &NewTarget("T");
    EXPECT_EQ(Frame(50, 50, true), "T down T enter T over");
    EXPECT_EQ(Frame(50, 50, true), "T drag T over");
    m_Physics.hits[0] = nullptr;  // the pointer left the object
    EXPECT_EQ(Frame(60, 50, true), "T drag T exit");
    EXPECT_EQ(Frame(60, 50, true), "T drag");
    EXPECT_EQ(Frame(60, 50, false), "T up");
    EXPECT_EQ(Frame(60, 50, false), "");
}

TEST_F(SendMouseEventsTest, PressAndReleaseOnOneObjectClicksIt)
{
    NewCamera(0, 0, kClearSolidColor);
    m_Physics.hits[0] = &NewTarget("T");
    EXPECT_EQ(Frame(50, 50, true), "T down T enter T over");
    EXPECT_EQ(Frame(50, 50, false), "T upAsButton T up T over");
}

TEST_F(SendMouseEventsTest, NoCameraUnderThePointerSendsExitToLastFramesHits)
{
    NewCamera(0, 0, kClearSolidColor);
    m_Physics.hits[0] = &NewTarget("T");
    EXPECT_EQ(Frame(50, 50, false), "T enter T over");
    EXPECT_EQ(Frame(150, 50, false), "T exit") << "outside the camera's pixel rectangle";
    EXPECT_EQ(Frame(150, 50, false), "");
}

// A later camera that paints only depth and hits nothing keeps an earlier
// camera's hit; one that paints its whole background hides it.
TEST_F(SendMouseEventsTest, LaterCamerasOverrideEarlierOnesByTheirClearFlags)
{
    for (auto [flags, expected] : {std::pair{kClearDepthOnly, "T enter T over"}, {kClearSolidColor, ""}, {kClearSkybox, ""}})
    {
        NewCamera(0, 0, kClearSolidColor);
        NewCamera(1, 1, flags);
        m_Physics.hits[0] = &NewTarget("T");
        EXPECT_EQ(Frame(50, 50, false), expected) << "clear flags " << flags;
        DestroyMade();
        Frame(-1, -1, false);
    }
}

TEST_F(SendMouseEventsTest, EventMaskZeroKeepsGUIElementHitsOnly)
{
    Camera& camera = NewCamera(0, 0, kClearSolidColor);
    AddComponentsByName(*camera.GetGameObject(), "GUILayer", nullptr);
    camera.SetEventMask(0);
    Kyvex::GameObject& panel = NewTarget("Panel");
    AddComponentsByName(panel, "GUITexture", nullptr);
    static_cast<Transform*>(panel.QueryTransform())->SetPosition(Vector3f(0.5f, 0.5f, 0));
    GetGUIElementRegistry()->ApplyPending();
    m_Physics.hits[0] = &NewTarget("T");
    EXPECT_EQ(Frame(50, 50, false), "Panel enter Panel over");
    EXPECT_EQ(m_Physics.rays, 0) << "no physics ray through a camera without event layers";
}

TEST_F(SendMouseEventsTest, CamerasRenderingIntoTexturesNeverHitWhenSkipped)
{
    Camera& camera = NewCamera(0, 0, kClearSolidColor);
    auto* texture = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    texture->SetWidth(100);
    texture->SetHeight(100);
    m_Made.push_back(texture->GetInstanceID());
    camera.SetTargetTexture(texture);
    m_Physics.hits[0] = &NewTarget("T");
    EXPECT_EQ(Frame(50, 50, false, 1), "");
    EXPECT_EQ(Frame(50, 50, false, 0), "T enter T over") << "the same camera, not skipped";
}

// The GUI used the mouse (a button took the press): the next mouse step
// hits nothing, so every hovered object gets exit.
TEST_F(SendMouseEventsTest, AfterTheGUIUsedTheMouseHoveredObjectsExit)
{
    InitializeIMGUIModule();
    NewCamera(0, 0, kClearSolidColor);
    m_Physics.hits[0] = &NewTarget("T");
    EXPECT_EQ(Frame(50, 50, false), "T enter T over");
    CallStatic("GUIScenes", "SetScene", {ScriptingStringNew("hold")});
    NewBehaviour("GUIControlProbe", &NewGameObject(true));
    InputEvent press;
    press.type = InputEvent::kMouseDown;
    press.mousePosition[0] = press.mousePosition[1] = 10;
    GetGUIEventManager().QueueEvent(press);
    GetPlayerLoopHooks().slots[kHookGUIProcessEvents]();
    GetGUIEventManager().Clear();
    EXPECT_EQ(Frame(50, 50, false), "T exit");
    EXPECT_EQ(Frame(50, 50, false), "T enter T over") << "only the step after the GUI pass";
    CallStatic("GUIScenes", "SetScene", {ScriptingStringNew("")});
    DestroyMade();
    CleanupIMGUIModule();
}
