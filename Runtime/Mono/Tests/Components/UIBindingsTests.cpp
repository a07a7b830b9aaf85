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
        static bool initialized = false;
        if (!initialized)
        {
            initialized = true;
            RectTransform::InitializeClass();
            CanvasRenderer::InitializeClass();
            CanvasGroup::InitializeClass();
            Canvas::InitializeClass();
            InitializeMessageForwarders();  // the UI's message handlers
        }
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        m_SavedServices = GetPlayerLoopServices();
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
        gameObject.SetActive(false);
        auto& canvas = *static_cast<Canvas*>(AddComponentWithChecks(gameObject, Canvas::kClassID));
        canvas.SetRenderMode(UI::kRenderModeOverlay);
        gameObject.SetActive(true);
        return canvas;
    }

    template <typename T>
    static T& Add(Kyvex::GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentWithChecks(gameObject, T::kClassID));
    }

    // A 100 x 50 rectangle starting at its pivot, at the parent's origin.
    static RectTransform& Place(Kyvex::GameObject& gameObject)
    {
        RectTransform& rect = *static_cast<RectTransform*>(gameObject.QueryTransform());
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
    auto* material = static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject));
    material->ResetToDefaults();
    EXPECT_EQ(CallStaticForString("UICalls", "Renderer", {W(renderer), W(*material)}), "colour 1,0.5,0.25,1 slots 1,3 cull True");
    EXPECT_EQ(renderer.GetMaterialCount(), 3);
    DestroyObjectWithChecks(material);
}

// hasMoved answers for the bounds, matrix, local-bounds and cleared bits only.
TEST_F(UIBindingsTest, HasMovedIgnoresColourChanges)
{
    Canvas& root = NewCanvas("Root");
    CanvasRenderer& renderer = Add<CanvasRenderer>(NewUIObject("Element", root.GetGameObject()));
    root.RebuildElements();
    renderer.SyncRenderElements();
    ASSERT_EQ(renderer.GetDirtyFlags(), 0);
    CallStatic("UICalls", "SetColor", {W(renderer)});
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
    ScriptingObjectPtr rendererWrapper = W(renderer);
    ScriptingObjectPtr canvasWrapper = W(nested);
    DestroyObjectWithChecks(&renderer);
    DestroyObjectWithChecks(&nested);
    EXPECT_EQ(CallStaticForString("UICalls", "DestroyedReceiver", {rendererWrapper, canvasWrapper}),
              "NullReferenceException '' NullReferenceException ''");
}

TEST_F(UIBindingsTest, ScreenPointsThroughTheBindings)
{
    Canvas& root = NewCanvas("Root");
    root.SetScaleFactor(2);
    RectTransform& free = Place(NewUIObject("Free"));
    RectTransform& rect = Place(NewUIObject("Box", root.GetGameObject()));
    EXPECT_EQ(CallStaticForString("UICalls", "ScreenPoints", {W(free), W(rect), W(root)}),
              "contains True,False adjusted 10.5,4 rect 0,0,100,50 canvas rect 0,0,100,50");
}

TEST_F(UIBindingsTest, ScreenPointsOnARectanglesPlane)
{
    RectTransform& rect = Place(NewUIObject("Plane"));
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
    root.SetDirty(UI::kHierarchyDirty);
    CallStatic("UIWillRender", "Subscribe");
    {
        LogCapture log;
        UI::CanvasManager::WillRenderCanvases();
        const std::vector<CapturedLog> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].text.find("will-render subscriber failed"), std::string::npos);
    }
    CallStatic("UIWillRender", "Unsubscribe");
    EXPECT_EQ(CallStaticForString("UIWillRender", "Take"), "fail ");
    EXPECT_FALSE(root.GetRenderData().IsDirty(UI::kHierarchyDirty | UI::kRebatchDirty));
}
} // namespace
