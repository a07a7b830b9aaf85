/*
 * Follows a CanvasRenderer's changes from the setter to the element its canvas draws. A setter
 * records dirty bits on the renderer, a rebuild through UpdateBatches or a direct
 * SyncRenderElements carries them into the element, and the bits are cleared. Most cases attach a
 * renderer with one rebuild so that it starts clean, make a change and then read the bits, the
 * element or the canvas's vertex and index totals. The last cases check which canvases and which
 * bits a change marks.
 */
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
using UI::Canvas;
using UI::CanvasRenderer;

constexpr const char* kIndexError = "Failed setting material. Index is out of bounds.";

class CanvasRendererTest : public UITest
{
protected:
    // No game object owns these assets, so the fixture deletes them itself before the base class
    // cleans up.
    void TearDown() override
    {
        for (Object* object : m_Assets)
            DeleteSingleObject(object);
        UITest::TearDown();
    }
    // The class ID decides what is created and T only how it is seen. The cast is unchecked, so T
    // must be that class or a base of it.
    template<class T>
    T& NewAsset(int classID)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemDefault);
        m_Assets.push_back(object);
        return *static_cast<T*>(object);
    }
    // Only for an attached renderer: a detached slot has a null render data and the index -1,
    // which would become a huge size_t here.
    static const UI::CanvasRenderElement& MainElement(const CanvasRenderer& renderer)
    {
        const UI::CanvasRendererSlot& slot = renderer.GetMainSlot();
        return slot.renderData->m_Elements[size_t(slot.elementIndex)];
    }
    // A renderer on a world canvas, attached by one rebuild.
    CanvasRenderer& AttachedRenderer()
    {
        // Each call makes a new canvas and points m_Canvas at it, so a case that loops starts each
        // round with fresh totals.
        m_Canvas = &NewCanvas("canvas", UI::kRenderModeWorld);
        CanvasRenderer& renderer = NewRenderer("item", ObjectOf(*m_Canvas));
        // The rebuild gives the renderer its element; until then MainElement has nothing to read.
        m_Canvas->UpdateBatches(false);
        return renderer;
    }
    Canvas* m_Canvas = nullptr;

private:
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(CanvasRendererTest, MaterialIndicesOutOfBoundsLogAndChangeNothing)
{
    CanvasRenderer& renderer = AttachedRenderer();
    auto& material = NewAsset<Kyvex::Material>(Kyvex::Material::kClassID);
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(&material, 1);
    m_Canvas->UpdateBatches(false);
    // The flags must be clean here, or the check at the end could not tell that setting the same
    // material again marks nothing.
    ASSERT_EQ(renderer.GetDirtyFlags(), 0);
    // With two materials the valid indices are 0 and 1, so these are the first one past the end
    // and one below zero.
    for (int index : {2, -1})
    {
        ConsoleCapture console;
        renderer.SetMaterial(&material, index);
        // The pop materials are a list of their own whose count was never set. This call has to
        // log the same error a second time, which the search from first + 1 looks for.
        renderer.SetPopMaterial(&material, index);
        const std::string text = console.Text();
        const size_t first = text.find(kIndexError);
        ASSERT_NE(first, std::string::npos) << index;
        EXPECT_NE(text.find(kIndexError, first + 1), std::string::npos) << index;  // once per list
    }
    renderer.SetMaterial(&material, 1);  // already there
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
}

// A negative count would be a huge resize: it acts as 0, with an error.
TEST_F(CanvasRendererTest, ANegativeMaterialCountActsAsZero)
{
    CanvasRenderer& renderer = AttachedRenderer();
    // Starts from 3, so that the 0 expected below is a visible change.
    renderer.SetMaterialCount(3);
    ConsoleCapture console;
    renderer.SetMaterialCount(-4);
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
    EXPECT_NE(console.Text().find("negative"), std::string::npos);
    renderer.SetPopMaterialCount(-1);
    EXPECT_EQ(renderer.GetPopMaterialCount(), 0);
}

TEST_F(CanvasRendererTest, AnElementUsesAtMostFiveSubMeshesWithTheirMaterials)
{
    struct Case
    {
        int subMeshes;
        int materials;
        int used;
    };
    // The first case hits the limit of five, the second is held back by its single material, and
    // the third has no material at all.
    const Case cases[] = {{7, 7, 5}, {3, 1, 1}, {3, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subMeshes);
        CanvasRenderer& renderer = AttachedRenderer();
        GiveMesh(renderer, std::vector<std::pair<int, int>>(size_t(c.subMeshes), {4, 6}));
        renderer.SetMaterialCount(c.materials);
        m_Canvas->UpdateBatches(false);
        EXPECT_EQ(MainElement(renderer).materialCount, c.used);
        // The totals count sub-meshes whether or not a material draws them: 7 sub-meshes give 5 *
        // 4 = 20 vertices and 5 * 6 = 30 indices, while 3 sub-meshes with one material still give
        // 12 and 18.
        const int counted = std::min(c.subMeshes, 5);
        EXPECT_EQ(m_Canvas->GetRenderData().m_VertexTotal, 4 * counted);
        EXPECT_EQ(m_Canvas->GetRenderData().m_IndexTotal, 6 * counted);
        // The element keeps its mesh even when no material is used.
        EXPECT_NE(MainElement(renderer).sharedMesh, nullptr);
    }
}

TEST_F(CanvasRendererTest, ClearResetsMeshColourMaterialsAndTextureOnly)
{
    CanvasRenderer& renderer = AttachedRenderer();
    GiveMesh(renderer, {{4, 6}});
    // Green is 0 here and 1 after a reset, so that one channel shows which colour the renderer and
    // its element hold.
    renderer.SetColor(ColorRGBAf(1, 0, 0, 0.5f));
    renderer.SetMaterialCount(2);
    renderer.SetPopMaterialCount(1);
    renderer.EnableRectClipping(Rectf(1, 2, 3, 4));
    renderer.SetCull(true);
    renderer.SetHasPopInstruction(true);
    m_Canvas->UpdateBatches(false);
    // Deactivated before Clear, because an inactive renderer normally holds its changes back. The
    // sync below shows that clearing is the exception.
    ObjectOf(renderer).SetActive(false);
    renderer.Clear();
    EXPECT_EQ(renderer.GetColor().g, 1.0f);
    // Clear empties the materials but leaves the pop materials, culling, the pop instruction and
    // the clip rectangle as they were.
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
    EXPECT_EQ(renderer.GetPopMaterialCount(), 1);
    EXPECT_TRUE(renderer.GetCull());
    EXPECT_TRUE(renderer.GetHasPopInstruction());
    EXPECT_TRUE(renderer.HasMoved());
    // A cleared renderer syncs even while its game object is inactive.
    renderer.SyncRenderElements();
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    EXPECT_EQ(MainElement(renderer).sharedMesh, nullptr);
    EXPECT_EQ(MainElement(renderer).rectClipping, 1);
    EXPECT_EQ(MainElement(renderer).color.g, 1.0f);
}

// While its game object is inactive a renderer's changes wait: its element
// keeps what it drew, and whether it moved is answered from what waits.
TEST_F(CanvasRendererTest, AnInactiveRendererKeepsItsChangesPendingUntilItIsActiveAgain)
{
    CanvasRenderer& renderer = AttachedRenderer();
    ObjectOf(renderer).SetActive(false);
    // The new colour has green 0, so a green of 1 in the element means that it still shows the old
    // colour.
    renderer.SetColor(ColorRGBAf(1, 0, 0, 1));
    RectOf(ObjectOf(renderer)).SetPosition(Vector3f(5, 0, 0));
    // A direct sync must do nothing while the object is inactive: the colour bit stays set and the
    // element is unchanged.
    renderer.SyncRenderElements();
    EXPECT_NE(renderer.GetDirtyFlags() & CanvasRenderer::kColorDirty, 0);
    EXPECT_TRUE(renderer.HasMoved());
    EXPECT_EQ(MainElement(renderer).color.g, 1.0f);
    // Activating again lets the next rebuild deliver what waited, and only then is the renderer no
    // longer reported as moved.
    ObjectOf(renderer).SetActive(true);
    m_Canvas->UpdateBatches(false);
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    EXPECT_FALSE(renderer.HasMoved());
    EXPECT_EQ(MainElement(renderer).color.g, 0.0f);
}

TEST_F(CanvasRendererTest, OnlyAnAlpha8Texture2DSetsTheAlphaFlag)
{
    CanvasRenderer& renderer = AttachedRenderer();
    auto& alpha8 = NewAsset<Texture2D>(Texture2D::kClassID);
    alpha8.InitTexture(4, 4, 1, 0);
    auto& rgba = NewAsset<Texture2D>(Texture2D::kClassID);
    rgba.InitTexture(4, 4, 4, 0);
    // Has the same format argument as alpha8 but is created from another class ID, so the format
    // alone must not set the flag.
    auto& cubeAlpha8 = NewAsset<Texture2D>(89);
    cubeAlpha8.InitTexture(4, 4, 1, 0, 6);
    renderer.SetTexture(&alpha8);
    EXPECT_TRUE(renderer.IsAlphaTexture());
    renderer.SetTexture(&rgba);
    EXPECT_FALSE(renderer.IsAlphaTexture());
    renderer.SetTexture(&cubeAlpha8);
    EXPECT_FALSE(renderer.IsAlphaTexture());
    renderer.SetTexture(nullptr);
    EXPECT_FALSE(renderer.IsAlphaTexture());
}

TEST_F(CanvasRendererTest, FlatnessAllowsAThousandthOfDepth)
{
    // The limit itself still counts as flat: 0.001 passes and 0.0011 does not.
    for (auto [depth, flat] : {std::pair{0.001f, true}, std::pair{0.0011f, false}})
    {
        SCOPED_TRACE(depth);
        CanvasRenderer& renderer = AttachedRenderer();
        renderer.SetSharedMesh(NewMeshData({{4, 6}}), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, depth)));
        m_Canvas->UpdateBatches(false);
        EXPECT_EQ(MainElement(renderer).isFlat, flat ? 1 : 0);
    }
}

// After any sequence of mesh, cull, pop and material changes, each canvas's
// totals are the sum of what its renderers count.
TEST_F(CanvasRendererTest, CanvasTotalsFollowTheRenderersContributions)
{
    std::mt19937 random(111);
    Canvas& first = NewCanvas("first", UI::kRenderModeWorld);
    Canvas& second = NewCanvas("second", UI::kRenderModeWorld);
    std::vector<CanvasRenderer*> renderers;
    // The renderers alternate between the canvases, six on each, so a change counted on the wrong
    // canvas would show in both sums.
    for (int i = 0; i < 12; ++i)
        renderers.push_back(&NewRenderer("item", ObjectOf(i % 2 ? first : second)));
    for (int step = 0; step < 300; ++step)
    {
        CanvasRenderer& renderer = *renderers[random() % renderers.size()];
        switch (random() % 4)
        {
        case 0:
            // Draws 0 to 7 sub-meshes with up to 8 vertices and 11 indices each, which covers
            // empty meshes as well as more than the five sub-meshes an element uses.
            GiveMesh(renderer, std::vector<std::pair<int, int>>(random() % 8, {int(random() % 9), int(random() % 12)}));
            break;
        case 1: renderer.SetCull(!renderer.GetCull()); break;
        case 2: renderer.SetHasPopInstruction(!renderer.GetHasPopInstruction()); break;
        default: renderer.SetMaterialCount(int(random() % 7)); break;
        }
        for (Canvas* canvas : {&first, &second})
        {
            // Both canvases are rebuilt and summed afresh after each change, so a total that
            // drifts fails at the step that caused it.
            canvas->UpdateBatches(false);
            int vertices = 0, indices = 0;
            for (CanvasRenderer* r : renderers)
                if (r->GetCanvas() == canvas)
                {
                    vertices += r->GetCountedVertices();
                    indices += r->GetCountedIndices();
                }
            ASSERT_EQ(canvas->GetRenderData().m_VertexTotal, vertices) << step;
            ASSERT_EQ(canvas->GetRenderData().m_IndexTotal, indices) << step;
        }
    }
}

TEST_F(CanvasRendererTest, AbsoluteDepthIsMinusOneWhileDetached)
{
    // This object is made without a canvas above it, so the renderer has nothing to attach to.
    Kyvex::GameObject& loose = NewUIObject("loose");
    auto& renderer = *static_cast<CanvasRenderer*>(AddComponentWithChecks(loose, CanvasRenderer::kClassID));
    EXPECT_EQ(renderer.GetAbsoluteDepth(), -1);
    renderer.SetColor(ColorRGBAf(0, 0, 0, 1));  // no canvas: pending only
    // Nothing can sync a renderer without a canvas, so the change has to stay recorded on it.
    EXPECT_NE(renderer.GetDirtyFlags(), 0);
}

// Which changes mark the renderer, and with which bits: a colour is sent
// again even when equal, an unchanged clip rectangle is not; a canvas that
// moves as a whole moves its elements without a new batch, unless the
// canvas snaps to pixels on the screen.
TEST_F(CanvasRendererTest, ChangesMarkOnlyWhatTheyChange)
{
    using R = CanvasRenderer;
    struct Case
    {
        const char* name;
        UI::CanvasRenderMode mode;
        bool pixelPerfect;
        std::function<void(CanvasRenderer&, Canvas&)> change;
        uint16_t bits;
    };
    const Rectf clip(1, 2, 3, 4);
    // The two cases that move the canvas both ask for pixel-perfect drawing and differ only in
    // render mode. The world canvas ignores the setting, and only the overlay adds kRebatchDirty.
    const std::vector<Case> cases = {
        {"the same colour again", UI::kRenderModeWorld, false,
         [](CanvasRenderer& r, Canvas&) { r.SetColor(r.GetColor()); }, R::kColorDirty | R::kRebatchDirty},
        {"the same clip rectangle again", UI::kRenderModeWorld, false,
         [&](CanvasRenderer& r, Canvas& c) {
             // The first call is a real change, and the rebuild clears its bits. What is left to
             // measure is the second, identical call.
             r.EnableRectClipping(clip);
             c.UpdateBatches(false);
             r.EnableRectClipping(clip);
         },
         0},
        {"clipping switched off while off", UI::kRenderModeWorld, false,
         [](CanvasRenderer& r, Canvas&) { r.DisableRectClipping(); }, 0},
        {"the canvas moved", UI::kRenderModeWorld, true,
         [](CanvasRenderer&, Canvas& c) { RectOf(ObjectOf(c)).SetPosition(Vector3f(5, 0, 0)); },
         R::kBoundsDirty | R::kMatrixDirty | R::kClippingDirty},
        {"a pixel-perfect screen canvas moved", UI::kRenderModeOverlay, true,
         [](CanvasRenderer&, Canvas& c) { RectOf(ObjectOf(c)).SetPosition(Vector3f(5, 0, 0)); },
         R::kBoundsDirty | R::kMatrixDirty | R::kClippingDirty | R::kRebatchDirty},
    };
    for (const Case& example : cases)
    {
        SCOPED_TRACE(example.name);
        Canvas& canvas = NewCanvas("canvas", example.mode);
        // Set before the rebuild, so that whatever this marks is cleared before the change under
        // test.
        canvas.SetPixelPerfect(example.pixelPerfect);
        CanvasRenderer& renderer = NewRenderer("item", ObjectOf(canvas));
        canvas.UpdateBatches(false);
        ASSERT_EQ(renderer.GetDirtyFlags(), 0);
        example.change(renderer, canvas);
        // Compares the whole set of bits, so a bit too many fails just like a missing one.
        EXPECT_EQ(renderer.GetDirtyFlags(), example.bits);
    }
}

// A new renderer marks its canvas and the parent canvas for an element
// rebuild, and canvases further up only while the one just marked has no
// elements yet.
TEST_F(CanvasRendererTest, ANewRendererMarksItsCanvasAndTheParentCanvas)
{
    Canvas& root = NewCanvas("root", UI::kRenderModeWorld);
    // Each of the three canvases needs an item of its own: marking goes on upwards only past a
    // canvas without elements, so an empty one would change the outcome.
    NewRenderer("root item", ObjectOf(root));
    Canvas& middle = NewCanvas("middle", UI::kRenderModeWorld, &ObjectOf(root));
    NewRenderer("middle item", ObjectOf(middle));
    Canvas& inner = NewCanvas("inner", UI::kRenderModeWorld, &ObjectOf(middle));
    NewRenderer("inner item", ObjectOf(inner));
    // Rebuilding the root also rebuilds the canvases nested in it, as the check that all three are
    // clean confirms.
    root.UpdateBatches(false);
    auto marked = [](Canvas& canvas) { return canvas.GetRenderData().IsDirty(UI::kHierarchyDirty); };
    ASSERT_FALSE(marked(root) || marked(middle) || marked(inner));

    // The marks go from the inner canvas to its parent without condition. The middle canvas has
    // elements, so they stop there and the root stays clean.
    NewRenderer("added", ObjectOf(inner));
    EXPECT_TRUE(marked(inner));
    EXPECT_TRUE(marked(middle));
    EXPECT_FALSE(marked(root));  // the middle canvas has elements
    // Clears the marks again, so the second half starts from the same clean state.
    root.UpdateBatches(false);

    // One level up, the same rule now reaches the root. Marks never go downwards, so the inner
    // canvas stays clean.
    NewRenderer("added", ObjectOf(middle));
    EXPECT_TRUE(marked(middle));
    EXPECT_TRUE(marked(root));
    EXPECT_FALSE(marked(inner));
}
