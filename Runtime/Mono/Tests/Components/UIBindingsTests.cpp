// The UI module's bindings over real canvases, canvas groups and canvas
// renderers, driven from script code (UIBindingScripts.cs).
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingStartup.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;
using UI::RectTransform;

// Gives the tests a fixed 1136 x 640 screen and helpers that build small canvas trees. Only root
// objects are noted for destruction, so an object made under a parent depends on its root for
// cleanup.
class UIBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{RectTransform::kClassID, &RectTransform::RegisterClass},
                             {CanvasRenderer::kClassID, &CanvasRenderer::RegisterClass},
                             {CanvasGroup::kClassID, &CanvasGroup::RegisterClass},
                             {Canvas::kClassID, &Canvas::RegisterClass},
                             {Kyvex::Material::kClassID, &Kyvex::Material::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
        // The suite setup can run more than once in a process, for example when the tests are
        // repeated, but the class initialisation and the finishing of the forwarders must happen
        // once.
        static bool initialized = false;
        if (!initialized)
        {
            initialized = true;
            // The UI classes are initialised before the forwarders are finished below, so that
            // their message handlers are among those the forwarders are built from.
            RectTransform::InitializeClass();
            CanvasRenderer::InitializeClass();
            CanvasGroup::InitializeClass();
            Canvas::InitializeClass();
            // Finishing the forwarders again starts from what was registered
            // since the last finish: the script components' handler joins
            // the UI's message handlers once more.
            RegisterAllMessagesHandler(kClassID_MonoBehaviour, &MonoBehaviour::HandleEngineMessage,
                                       &MonoBehaviour::CanHandleEngineMessage);
            InitializeMessageForwarders();
        }
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        m_SavedServices = GetPlayerLoopServices();
        // A copy is changed, so every service other than the two screen sizes keeps working as
        // before, and the saved set can be put back whole in TearDown.
        PlayerLoopServices services = m_SavedServices;
        services.getScreenWidth = [] { return 1136; };
        services.getScreenHeight = [] { return 640; };
        SetPlayerLoopServices(services);
    }

    void TearDown() override
    {
        SetPlayerLoopServices(m_SavedServices);
        MonoBehaviourTest::TearDown();
    }

    // An active game object with a rect transform; a root is destroyed after the test.
    Kyvex::GameObject& NewUIObject(const char* name, Kyvex::GameObject* parent = nullptr)
    {
        Kyvex::GameObject& gameObject = CreateGameObject(name, "RectTransform", nullptr);
        if (parent)
        {
            // The parent must have a transform too, since its result is used unchecked in the same
            // way. Resetting the scale matters under a scaled canvas: with a parent scaled by 2,
            // keeping the world scale would leave a local scale of 0.5.
            auto* transform = static_cast<Transform*>(gameObject.QueryTransform());
            transform->SetParent(static_cast<Transform*>(parent->QueryTransform()));
            transform->SetLocalScale(Vector3f(1, 1, 1));  // parenting kept the world scale
        }
        else
            m_Made.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    Canvas& NewCanvas(const char* name, Kyvex::GameObject* parent = nullptr)
    {
        Kyvex::GameObject& gameObject = NewUIObject(name, parent);
        // The object is inactive while the canvas is added and given its mode, so the canvas first
        // becomes active with the overlay mode already set.
        gameObject.SetActive(false);
        auto& canvas = *static_cast<Canvas*>(AddComponentWithChecks(gameObject, Canvas::kClassID));
        canvas.SetRenderMode(UI::kRenderModeOverlay);
        gameObject.SetActive(true);
        return canvas;
    }

    // The cast holds because the component is created from T's own class ID; T has to be a
    // registered component class.
    template <typename T>
    static T& Add(Kyvex::GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentWithChecks(gameObject, T::kClassID));
    }

    // A 100 x 50 rectangle starting at its pivot, at the parent's origin.
    static RectTransform& Place(Kyvex::GameObject& gameObject)
    {
        RectTransform& rect = *static_cast<RectTransform*>(gameObject.QueryTransform());
        // With both anchors at one point the size delta is the size itself, 100 x 50, whatever the
        // size of the parent. The pivot at (0, 0) then makes the local rectangle 0,0,100,50, which
        // the expected strings below rely on.
        rect.SetAnchorMin(Vector2f(0.5f, 0.5f));
        rect.SetAnchorMax(Vector2f(0.5f, 0.5f));
        rect.SetSizeDelta(Vector2f(100, 50));
        rect.SetPivot(Vector2f(0, 0));
        rect.SetAnchoredPosition(Vector2f(0, 0));
        return rect;
    }

    static ScriptingObjectPtr W(Object& object) { return ScriptingWrapperFor(&object); }

private:
    PlayerLoopServices m_SavedServices;
};

TEST_F(UIBindingsTest, CanvasReadsTheRootAndKeepsSixteenBitOrders)
{
    Canvas& root = NewCanvas("Root");
    Canvas& nested = NewCanvas("Nested", root.GetGameObject());
    // Orders are kept in sixteen signed bits: -32768 is the smallest value they hold, and 4464 is
    // what remains of 70000 after taking off 65536. Only the first canvas answers that it is a
    // root.
    EXPECT_EQ(CallStaticForString("UICalls", "Canvases", {W(root), W(nested)}),
              "mode 0 roots True,False camera none scale 3,3 order -32768,4464 nested order 4464");
}

TEST_F(UIBindingsTest, CanvasGroupValuesAndRaycastFilter)
{
    Canvas& root = NewCanvas("Root");
    CanvasGroup& group = Add<CanvasGroup>(*root.GetGameObject());
    EXPECT_EQ(CallStaticForString("UICalls", "Group", {W(group)}), "alpha 0.25 interactable True blocks True ignores False valid True");
}

TEST_F(UIBindingsTest, CanvasRendererSettersAndTheTwoArgumentMaterialForm)
{
    Canvas& root = NewCanvas("Root");
    CanvasRenderer& renderer = Add<CanvasRenderer>(NewUIObject("Element", root.GetGameObject()));
    // The material is not a component, so destroying the canvas tree does not remove it and the
    // test has to destroy it itself.
    auto* material = static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject));
    material->ResetToDefaults();
    EXPECT_EQ(CallStaticForString("UICalls", "Renderer", {W(renderer), W(*material)}), "colour 1,0.5,0.25,1 slots 1,3 cull True");
    // The second slot count reported by the script, 3, must also be what the native renderer
    // holds.
    EXPECT_EQ(renderer.GetMaterialCount(), 3);
    DestroyObjectWithChecks(material);
}

// hasMoved answers for the bounds, matrix, local-bounds and cleared bits only.
TEST_F(UIBindingsTest, HasMovedIgnoresColourChanges)
{
    Canvas& root = NewCanvas("Root");
    CanvasRenderer& renderer = Add<CanvasRenderer>(NewUIObject("Element", root.GetGameObject()));
    // A new renderer starts with dirty flags from its own creation. The rebuild and the sync use
    // them up; otherwise HasMoved could answer True before the test has changed anything.
    root.RebuildElements();
    renderer.SyncRenderElements();
    ASSERT_EQ(renderer.GetDirtyFlags(), 0);
    CallStatic("UICalls", "SetColor", {W(renderer)});
    // The colour change must have set some flag, or the False that follows would prove nothing.
    ASSERT_NE(renderer.GetDirtyFlags(), 0);
    EXPECT_EQ(CallStaticForString("UICalls", "HasMoved", {W(renderer)}), "False");
    CallStatic("UICalls", "Clear", {W(renderer)});
    EXPECT_EQ(CallStaticForString("UICalls", "HasMoved", {W(renderer)}), "True");
}

TEST_F(UIBindingsTest, DestroyedReceiversRaiseWithAnEmptyMessage)
{
    Canvas& root = NewCanvas("Root");
    Kyvex::GameObject& element = NewUIObject("Element", root.GetGameObject());
    CanvasRenderer& renderer = Add<CanvasRenderer>(element);
    Canvas& nested = Add<Canvas>(NewUIObject("Nested", root.GetGameObject()));
    // The wrappers are fetched while the components live. After the destruction the native
    // references may no longer be used, and the managed objects are all that is left to call on.
    ScriptingObjectPtr rendererWrapper = W(renderer);
    ScriptingObjectPtr canvasWrapper = W(nested);
    DestroyObjectWithChecks(&renderer);
    DestroyObjectWithChecks(&nested);
    // The message between the quotes is empty, unlike the full null reference text that a missing
    // canvas gives in the mask test.
    EXPECT_EQ(CallStaticForString("UICalls", "DestroyedReceiver", {rendererWrapper, canvasWrapper}),
              "NullReferenceException '' NullReferenceException ''");
}

TEST_F(UIBindingsTest, ScreenPointsThroughTheBindings)
{
    Canvas& root = NewCanvas("Root");
    root.SetScaleFactor(2);
    // This rectangle has no canvas above it, while the next one sits under a canvas scaled by 2.
    RectTransform& free = Place(NewUIObject("Free"));
    RectTransform& rect = Place(NewUIObject("Box", root.GetGameObject()));
    // At a scale factor of 2 a pixel is half a canvas unit, so an adjusted value such as 10.5
    // still lies on a pixel. The canvas rectangle stays 100 x 50 because it is measured in canvas
    // units, not pixels.
    EXPECT_EQ(CallStaticForString("UICalls", "ScreenPoints", {W(free), W(rect), W(root)}),
              "contains True,False adjusted 10.5,4 rect 0,0,100,50 canvas rect 0,0,100,50");
}

// Canvas rectangles of rect masks and their overlap, in the canvas's space.
TEST_F(UIBindingsTest, RectMasksClipToTheOverlapOfTheirCanvasRectangles)
{
    Canvas& root = NewCanvas("Root");
    RectTransform& outer = Place(NewUIObject("Outer", root.GetGameObject()));
    RectTransform& inner = Place(NewUIObject("Inner", outer.GetGameObject()));
    // The inner rectangle starts at (50, 25 - 15) = (50, 10) and covers 50..150 by 10..60. Cut by
    // the outer one, 0..100 by 0..50, it leaves 50..100 by 10..50, the 50,10,50,40 expected below.
    inner.SetAnchoredPosition(Vector2f(0, -15));  // anchored at the outer's centre (50, 25)
    RectTransform& apart = Place(NewUIObject("Apart", root.GetGameObject()));
    // It covers 300..400 on the x axis, clear of the outer rectangle's 0..100, so the overlap is
    // empty and the clip is reported as not valid.
    apart.SetAnchoredPosition(Vector2f(300, 0));
    RectTransform& thin = Place(NewUIObject("Thin", root.GetGameObject()));
    // A width of zero gives a rectangle without area, which counts as no valid clip just like a
    // disjoint pair.
    thin.SetSizeDelta(Vector2f(0, 50));
    EXPECT_EQ(CallStaticForString("UICalls", "MaskRects", {W(outer), W(inner), W(apart), W(thin)}),
              "none 0,0,0,0 False one 0,0,100,50 True nested 50,10,50,40 True disjoint 0,0,0,0 False "
              "thin 0,0,0,0 False");
    RectTransform& free = Place(NewUIObject("Free"));
    EXPECT_EQ(CallStaticForString("UICalls", "MaskWithoutCanvas", {W(free)}),
              "NullReferenceException 'Object reference not set to an instance of an object'");
}

// The engine sends the UI messages by name; the base's hooks are what a UI
// component overrides.
TEST_F(UIBindingsTest, UIBehaviourHooksReceiveTheEnginesMessages)
{
    Canvas& root = NewCanvas("Root");
    Kyvex::GameObject& holder = NewUIObject("Holder", root.GetGameObject());
    // The element starts as a root of its own, so that moving it under the holder later is a real
    // change of parent.
    Kyvex::GameObject& element = NewUIObject("Element");
    MonoBehaviour& probe = NewBehaviour("UIMessageProbe", &element);
    // Take hands over the messages gathered so far and starts afresh, so each expectation sees
    // only what the step just before it caused.
    EXPECT_EQ(CallStaticForString("UIMessageProbe", "Take"), "enable ");
    static_cast<RectTransform*>(element.QueryTransform())->SetSizeDelta(Vector2f(30, 40));
    EXPECT_EQ(CallStaticForString("UIMessageProbe", "Take"), "dimensions ");
    static_cast<Transform*>(element.QueryTransform())->SetParent(static_cast<Transform*>(holder.QueryTransform()));
    EXPECT_EQ(CallStaticForString("UIMessageProbe", "Take"), "before-parent parent ");
    Add<Canvas>(holder);
    // Adding a canvas may send the probe other messages as well, so only the presence of this one
    // is checked; the group check below does the same.
    EXPECT_NE(CallStaticForString("UIMessageProbe", "Take").find("canvas "), std::string::npos);
    Add<CanvasGroup>(holder).SetAlpha(0.5f);
    EXPECT_NE(CallStaticForString("UIMessageProbe", "Take").find("group "), std::string::npos);
    // Fetched while the probe is alive, because the last check uses it after the native component
    // has been destroyed.
    ScriptingObjectPtr wrapper = W(probe);
    EXPECT_EQ(CallStaticForString("UIMessageProbe", "Liveness", {wrapper}), "True,False");
    // Switching off the root, two levels above the probe, turns the first answer False while the
    // second stays False: the behaviour is inactive but not destroyed.
    root.GetGameObject()->SetActive(false);
    EXPECT_EQ(CallStaticForString("UIMessageProbe", "Liveness", {wrapper}), "False,False");
    root.GetGameObject()->SetActive(true);
    DestroyObjectWithChecks(&probe);
    EXPECT_EQ(CallStaticForString("UIMessageProbe", "Destroyed", {wrapper}), "True");
}

TEST_F(UIBindingsTest, ScreenPointsOnARectanglesPlane)
{
    RectTransform& rect = Place(NewUIObject("Plane"));
    // Moving the plane to z = 5 makes the world answer differ from the local one: the point
    // 10,20,5 in the world is 10,20 on the rectangle, whose pivot is its lower left corner. A
    // parallel ray never meets the plane and gives False with a zero point.
    rect.SetPosition(Vector3f(0, 0, 5));
    EXPECT_EQ(CallStaticForString("UICalls", "PlanePoints", {W(rect)}),
              "facing True 10,20,5 local True 10,20 parallel False 0,0,0");
}
// The frame's will-render step: a throwing subscriber ends the managed
// dispatch (later subscribers wait for the next frame), the exception is
// logged, and the canvases still rebuild.
TEST_F(UIBindingsTest, AThrowingWillRenderSubscriberIsLoggedAndTheCanvasesStillRebuild)
{
    RegisterScriptingModule();
    Canvas& root = NewCanvas("Root");
    // The canvas is made dirty on purpose, so that the clean flags checked at the end show that
    // the rebuild ran despite the exception.
    root.SetDirty(UI::kHierarchyDirty);
    CallStatic("UIWillRender", "Subscribe");
    {
        LogCapture log;
        UI::CanvasManager::WillRenderCanvases();
        const std::vector<CapturedLog> entries = log.Entries();
        // This must stop the test on failure, since the next line reads the first entry.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].text.find("will-render subscriber failed"), std::string::npos);
    }
    // The subscription is held by managed code and outlives the canvas, so a throwing subscriber
    // left in place would also fail in later will-render steps.
    CallStatic("UIWillRender", "Unsubscribe");
    // Only the failing subscriber left a trace; the one after it was not reached in this frame.
    EXPECT_EQ(CallStaticForString("UIWillRender", "Take"), "fail ");
    EXPECT_FALSE(root.GetRenderData().IsDirty(UI::kHierarchyDirty | UI::kRebatchDirty));
}

// The canvas update registry subscribes to the engine's will-render step and
// runs its five stages there.
TEST_F(UIBindingsTest, TheRegistryRebuildsInTheEnginesWillRenderStep)
{
    RegisterScriptingModule();
    CallStatic("UIRegistryProbe", "Register");
    UI::CanvasManager::WillRenderCanvases();
    EXPECT_EQ(CallStaticForString("UIRegistryProbe", "Take"), "0 1 2 3 4 ");
    UI::CanvasManager::WillRenderCanvases();
    // An element is rebuilt once per registration: the second step finds nothing waiting and
    // records no stage.
    EXPECT_EQ(CallStaticForString("UIRegistryProbe", "Take"), "");
}
// A loaded or cloned RectTransform, and one whose component alone goes,
// ask the layout scripts to apply their driven values again; without a
// scripting manager nothing is asked.
TEST_F(UIBindingsTest, RectTransformsAskScriptsToReapplyDrivenProperties)
{
    Canvas& root = NewCanvas("Root");
    RectTransform& panel = *static_cast<RectTransform*>(NewUIObject("Panel", root.GetGameObject()).QueryTransform());
    CallStatic("ReapplyProbe", "Listen");
    // Each of the two calls asks once, which gives the name twice in the result.
    panel.AwakeAfterLoad(0);
    panel.Deactivate(Kyvex::kDeprecatedDeactivateToggleForLevelLoad);
    EXPECT_EQ(CallStaticForString("ReapplyProbe", "Take"), "Panel Panel ");

    // The slot is emptied only around this one call and refilled before the next script call,
    // which needs the manager again.
    GetManagerContext().SetManager(kMonoManagerSlot, nullptr);
    panel.AwakeAfterLoad(0);
    GetManagerContext().SetManager(kMonoManagerSlot, manager);
    EXPECT_EQ(CallStaticForString("ReapplyProbe", "Take"), "");
}
} // namespace
