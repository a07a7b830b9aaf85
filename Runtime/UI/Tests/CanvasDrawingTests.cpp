#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Quillform/Tests/RuntimeTestSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Tests/CanvasBatchTestSupport.h"

namespace
{
using UI::Canvas;
using UI::CanvasManager;

// Materials of a two-pass shader on the recording device; the one-frame
// renderers of the scene and of the cameras are dropped after each test.
class CanvasDrawingTest : public CanvasBatchTest
{
protected:
    void SetUp() override
    {
        CanvasBatchTest::SetUp();
        ReportGLES3ProgramsInCaps();
        using QuillformTesting::ProgramPass;
        m_Shader = &NewShader("Shader \"Test/UI\" { SubShader { " + ProgramPass("", {{"", "first"}}) +
                              ProgramPass("", {{"", "second"}}) + "} }");
        m_A = &NewShadedMaterial();
        m_B = &NewShadedMaterial();
        // Batches of equal depth go by material: A's first.
        if (m_B->GetInstanceID() < m_A->GetInstanceID())
            std::swap(m_A, m_B);
    }
    void TearDown() override
    {
        GetRendererScene().GetIntermediateRenderers().Clear(0);
        // The shaders' programs go back to the device, while there is one.
        for (auto id = m_Owned.rbegin(); id != m_Owned.rend(); ++id)
            DestroyObjectByInstanceID(*id);
        Shader::ProcessQueuedShaders();
        CanvasBatchTest::TearDown();
        ClearGLES3ProgramsFromCaps();
    }
    Shader& NewShader(const std::string& text)
    {
        auto& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        m_Owned.push_back(shader.GetInstanceID());
        shader.SetScriptText(text);
        return shader;
    }
    Kyvex::Material& NewShadedMaterial()
    {
        Kyvex::Material* material = Kyvex::Material::CreateMaterial(*m_Shader, 0);
        m_Owned.push_back(material->GetInstanceID());
        return *material;
    }
    // A canvas with two batches: two images of A side by side, one of B.
    Canvas& NewTwoBatchCanvas(const char* name, UI::CanvasRenderMode mode, int sortingOrder = 0)
    {
        Canvas& canvas = NewCanvas(name, mode, nullptr, sortingOrder);
        NewImage(ObjectOf(canvas), {{0, 0, 10, 10}}, {m_A});
        NewImage(ObjectOf(canvas), {{20, 0, 30, 10}}, {m_A});
        NewImage(ObjectOf(canvas), {{40, 0, 50, 10}}, {m_B});
        return canvas;
    }
    static void RebuildAll() { GetPlayerLoopHooks().slots[kHookCanvasWillRender](); }
    // The canvas batch renderers of a list, in order.
    static std::vector<CanvasBatchIntermediateRenderer*> CanvasRenderers(IntermediateRenderers& list)
    {
        std::vector<CanvasBatchIntermediateRenderer*> renderers;
        for (const SceneNode& node : list.GetSceneNodes())
            renderers.push_back(dynamic_cast<CanvasBatchIntermediateRenderer*>(node.renderer));
        return renderers;
    }
    static std::vector<int> CanvasDepths(IntermediateRenderers& list)
    {
        std::vector<int> depths;
        for (CanvasBatchIntermediateRenderer* renderer : CanvasRenderers(list))
            depths.push_back(renderer ? renderer->GetCanvasDepth() : -1);
        return depths;
    }

    Shader* m_Shader = nullptr;
    Kyvex::Material* m_A = nullptr;
    Kyvex::Material* m_B = nullptr;

private:
    std::vector<int> m_Owned;
};
} // namespace

// The viewport over the screen, then per batch the overlay matrices and each
// pass of its material with a property block and a draw per sub-batch.
TEST_F(CanvasDrawingTest, OverlayCanvasesDrawEveryPassOfEachBatch)
{
    Canvas& canvas = NewTwoBatchCanvas("overlay", UI::kRenderModeOverlay);
    RebuildAll();
    device.calls.clear();
    GetPlayerLoopHooks().slots[kHookCanvasOverlayDrawing]();
    const std::vector<std::string> batch = {"projection", "world", "view", "properties", "draw", "properties", "draw"};
    std::vector<std::string> expected = {"viewport"};
    expected.insert(expected.end(), batch.begin(), batch.end());
    expected.insert(expected.end(), batch.begin(), batch.end());
    EXPECT_EQ(device.calls, expected);
    EXPECT_EQ(device.viewport.width, 1136);
    EXPECT_EQ(device.viewport.height, 640);
    ASSERT_EQ(device.drawnRanges.size(), 4u);
    EXPECT_EQ(device.drawnRanges[0].indexCount, 12u);
    EXPECT_EQ(device.drawnRanges[2].firstIndexByte, 24u);
    EXPECT_EQ(device.drawnRanges[2].baseVertex, 8u);
    EXPECT_EQ(device.drawnStreams[0].buffer, canvas.GetBatchData().vertexBuffer);
    EXPECT_EQ(device.drawnStreams[0].stride, 60u);
    // The canvas centre (its origin) lands on the screen centre.
    const Matrix4x4f& projection = device.GetProjectionMatrix();
    EXPECT_NEAR(projection.Get(0, 3), 0.0f, 1e-6f);
    EXPECT_NEAR(projection.Get(1, 3), 0.0f, 1e-6f);
    EXPECT_NEAR(projection.Get(0, 0), 2.0f / 1136, 1e-7f);
    // The first sub-batch's properties: its texture (none), no sample add, no clipping.
    const float* useClipRect = device.blocks[0].GetFloat(FastPropertyName("_UseClipRect").index);
    ASSERT_NE(useClipRect, nullptr);
    EXPECT_EQ(*useClipRect, 0.0f);
}

TEST_F(CanvasDrawingTest, AnOverlaysPlaceholderDrawsItsNestedCanvasBeforeTheNextBatch)
{
    Canvas& root = NewCanvas("overlay", UI::kRenderModeOverlay);
    Canvas& nested = NewCanvas("nested", UI::kRenderModeOverlay, &ObjectOf(root));
    NewImage(ObjectOf(nested), {{0, 0, 10, 10}}, {m_A});
    NewImage(ObjectOf(root), {{20, 0, 30, 10}}, {m_A});
    RebuildAll();
    ASSERT_EQ(SummariseBatches(root).size(), 2u);
    GetPlayerLoopHooks().slots[kHookCanvasOverlayDrawing]();
    std::vector<VertexBuffer*> drawn;
    for (const VertexStreamSource& stream : device.drawnStreams)
        if (drawn.empty() || drawn.back() != stream.buffer)
            drawn.push_back(stream.buffer);
    EXPECT_EQ(drawn,
              (std::vector<VertexBuffer*>{nested.GetBatchData().vertexBuffer, root.GetBatchData().vertexBuffer}));
}

// World canvases number their batches on through the canvas list; each pass
// starts again at 1. The sorting key holds the sorting canvas's layer value
// and order; the renderer draws each sub-batch after its properties.
TEST_F(CanvasDrawingTest, WorldCanvasesNumberTheirBatchesAcrossCanvases)
{
    NewTwoBatchCanvas("first", UI::kRenderModeWorld, 5);
    NewTwoBatchCanvas("second", UI::kRenderModeWorld, -3);
    RebuildAll();
    IntermediateRenderers& scene = GetRendererScene().GetIntermediateRenderers();
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        GetPlayerLoopHooks().slots[kHookCanvasWorldSubmission]();
        EXPECT_EQ(CanvasDepths(scene), (std::vector<int>{1, 2, 3, 4}));
        const std::vector<CanvasBatchIntermediateRenderer*> renderers = CanvasRenderers(scene);
        EXPECT_EQ(renderers[0]->GetSortingKey(), MakeSortingKey(0, 5));
        EXPECT_EQ(renderers[3]->GetSortingKey(), MakeSortingKey(0, -3));
        EXPECT_EQ(renderers[1]->GetMaterial(0), m_B->GetInstanceID());
        scene.Clear(0);
    }
    GetPlayerLoopHooks().slots[kHookCanvasWorldSubmission]();
    device.calls.clear();
    VertexChannelBindings channels;
    CanvasRenderers(scene)[0]->Render(device, 0, channels);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"properties", "draw"}));
    EXPECT_EQ(device.drawnRanges.back().indexCount, 12u);
}

TEST_F(CanvasDrawingTest, CameraCanvasesGoToTheirCameraWhileItIsActive)
{
    Camera& camera = NewCamera("camera");
    Canvas& canvas = NewTwoBatchCanvas("placed", UI::kRenderModeCamera);
    canvas.SetCamera(&camera);
    RebuildAll();
    GetPlayerLoopHooks().slots[kHookCanvasCameraSubmission]();
    EXPECT_EQ(CanvasDepths(camera.GetIntermediateRenderers()), (std::vector<int>{1, 2}));
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().size(), 0u);
    camera.GetIntermediateRenderers().Clear(0);
    camera.SetEnabled(false);
    GetPlayerLoopHooks().slots[kHookCanvasCameraSubmission]();
    EXPECT_EQ(camera.GetIntermediateRenderers().size(), 0u);
}

// An explicit render of a camera hands it the world canvases and its own
// camera canvases, numbered as one pass.
TEST_F(CanvasDrawingTest, AnExplicitRenderSubmitsTheWorldAndItsOwnCanvasesToTheCamera)
{
    Camera& camera = NewCamera("camera");
    Camera& other = NewCamera("other");
    NewTwoBatchCanvas("world", UI::kRenderModeWorld);
    NewTwoBatchCanvas("mine", UI::kRenderModeCamera).SetCamera(&camera);
    NewTwoBatchCanvas("theirs", UI::kRenderModeCamera).SetCamera(&other);
    RebuildAll();
    GlobalCallbacks::Get().beforeManualRender.Invoke(&camera);
    EXPECT_EQ(CanvasDepths(camera.GetIntermediateRenderers()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(other.GetIntermediateRenderers().size(), 0u);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().size(), 0u);
    camera.GetIntermediateRenderers().Clear(0);
}

TEST_F(CanvasDrawingTest, ACanvasWithEmptyBoundsSubmitsNothing)
{
    Canvas& canvas = NewCanvas("world", UI::kRenderModeWorld);
    NewImage(ObjectOf(canvas), {{0, 0, 10, 10}}, {}).SetCull(true);
    RebuildAll();
    GetPlayerLoopHooks().slots[kHookCanvasWorldSubmission]();
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().size(), 0u);
}

// A shader map without "UI/Default": no material, said once, whatever
// default material an earlier shader map gave.
TEST_F(CanvasDrawingTest, AMissingDefaultShaderIsSaidOnce)
{
    auto& mapper = *static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    GetManagerContext().SetManager(kScriptMapperSlot, &mapper);
    ConsoleCapture capture;
    EXPECT_EQ(Canvas::GetDefaultCanvasMaterial(), nullptr);
    EXPECT_EQ(Canvas::GetDefaultCanvasMaterial(), nullptr);
    const std::string text = capture.Text();
    const std::string message = "The UI's default shader \"UI/Default\" is not in the project's shader map";
    EXPECT_NE(text.find(message), std::string::npos) << text;
    EXPECT_EQ(text.find(message), text.rfind(message)) << text;
    GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
    DestroyObjectByInstanceID(mapper.GetInstanceID());
}

TEST_F(CanvasDrawingTest, TheDefaultMaterialUsesTheShaderNamedUIDefault)
{
    // The material lives for the process, and so does the shader it was made from.
    static Shader& shader = [] {
        auto& made = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        made.SetScriptText("Shader \"UI/Default\" { SubShader { " + QuillformTesting::SimplePass("") + "} }");
        return std::ref(made);
    }();
    auto& mapper = *static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    mapper.AddShader(shader, "UI/Default");
    GetManagerContext().SetManager(kScriptMapperSlot, &mapper);
    Kyvex::Material* material = Canvas::GetDefaultCanvasMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Default UI Material");
    EXPECT_EQ(material->GetShader(), &shader);
    EXPECT_EQ(material->GetHideFlags(), 61u);
    EXPECT_EQ(Canvas::GetDefaultCanvasMaterial(), material);
    GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
    DestroyObjectByInstanceID(mapper.GetInstanceID());
}
