/*
 * Builds small canvas trees and checks how a root canvas flattens its hierarchy into a list of
 * elements in drawing order. Each test finishes its tree first, then calls UpdateBatches on the
 * root, since the element list, the depths and the nested canvas order are read as that update
 * left them. Two helpers turn the results into a string of kinds and a list of depths, so that one
 * comparison covers both content and order.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
using UI::Canvas;
using UI::CanvasRenderer;

class CanvasElementsTest : public UITest
{
protected:
    // One letter per element: 'R' a renderer's element, 'C' a nested-canvas placeholder.
    static std::string Kinds(Canvas& canvas)
    {
        std::string kinds;
        for (const UI::CanvasRenderElement& element : canvas.GetRenderData().m_Elements)
            kinds += element.isNestedCanvas ? 'C' : 'R';
        return kinds;
    }
    static std::vector<int> Depths(std::initializer_list<const CanvasRenderer*> renderers)
    {
        std::vector<int> depths;
        for (const CanvasRenderer* renderer : renderers)
            depths.push_back(renderer->GetAbsoluteDepth());
        return depths;
    }
};
} // namespace

// A renderer with a pop instruction takes two elements: its own, and a second one after its last
// descendant. Here parent, first and second have depths 0, 1 and 2, so the pop lands at index 3
// with depth 3. Kinds shows it as a fourth 'R', because it is no nested canvas.
TEST_F(CanvasElementsTest, APopInstructionFollowsTheRenderersDescendants)
{
    Canvas& canvas = NewCanvas("canvas", UI::kRenderModeWorld);
    CanvasRenderer& parent = NewRenderer("parent", ObjectOf(canvas));
    CanvasRenderer& first = NewRenderer("first", ObjectOf(parent));
    CanvasRenderer& second = NewRenderer("second", ObjectOf(parent));
    parent.SetHasPopInstruction(true);
    canvas.UpdateBatches(false);
    EXPECT_EQ(Kinds(canvas), "RRRR");
    EXPECT_EQ(parent.GetPopSlot().elementIndex, 3);
    EXPECT_EQ(Depths({&parent, &first, &second}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(parent.GetPopSlot().absoluteDepth, 3);
    EXPECT_FALSE(canvas.GetRenderData().IsDirty(UI::kHierarchyDirty | UI::kRebatchDirty));
}

// The root holds a single 'C' for the nested canvas however many renderers are inside, but depths
// count on through it: the two inner ones take 1 and 2, so "after" gets 3, not 2.
TEST_F(CanvasElementsTest, ANestedCanvasDrawsBetweenItsNeighbours)
{
    Canvas& root = NewCanvas("root", UI::kRenderModeWorld);
    CanvasRenderer& before = NewRenderer("before", ObjectOf(root));
    Canvas& nested = NewCanvas("nested", UI::kRenderModeWorld, &ObjectOf(root));
    CanvasRenderer& inner1 = NewRenderer("inner 1", ObjectOf(nested));
    CanvasRenderer& inner2 = NewRenderer("inner 2", ObjectOf(nested));
    CanvasRenderer& after = NewRenderer("after", ObjectOf(root));
    Canvas& empty = NewCanvas("empty", UI::kRenderModeWorld, &ObjectOf(root));
    root.UpdateBatches(false);
    EXPECT_EQ(Kinds(root), "RCR");
    EXPECT_EQ(Depths({&before, &inner1, &inner2, &after}), (std::vector<int>{0, 1, 2, 3}));
    // Without renderers a nested canvas gets no placeholder and sorts last.
    EXPECT_EQ(empty.GetHierarchyOrder(), -1);
    // The empty canvas is still a member of this list, so the list can be longer than the number
    // of placeholders.
    EXPECT_EQ(root.GetNestedCanvases(), (std::vector<Canvas*>{&nested, &empty}));
}

// "two" is created before "one", so hierarchy order alone would give the reverse of the expected
// list.
TEST_F(CanvasElementsTest, NestedCanvasesSortByTheirLayerValue)
{
    ScopedSortingLayers layers({{"Default", 0}, {"One", 11}, {"Two", 22}});

    Canvas& root = NewCanvas("root", UI::kRenderModeWorld);
    Canvas& two = NewCanvas("two", UI::kRenderModeWorld, &ObjectOf(root));
    Canvas& one = NewCanvas("one", UI::kRenderModeWorld, &ObjectOf(root));
    for (auto [canvas, layer] : {std::pair{&two, 22}, std::pair{&one, 11}})
    {
        // The override must end up off, as a canvas that sorts on its own is left out of the
        // root's nested list.
        canvas->SetOverrideSorting(true);
        canvas->SetSortingLayerID(layer);
        canvas->SetOverrideSorting(false);
        NewRenderer("item", ObjectOf(*canvas));
    }
    // The value is the layer's position in the list above, not its ID: 22 gives 2.
    EXPECT_EQ(two.GetCachedSortingLayerValue(), 2);
    root.UpdateBatches(false);
    EXPECT_EQ(root.GetNestedCanvases(), (std::vector<Canvas*>{&one, &two}));
}

// Placeholders only for the nested list's canvases: neither a disabled
// canvas nor one that sorts on its own shifts the pairing.
TEST_F(CanvasElementsTest, OnlyNestedListMembersGetPlaceholders)
{
    Canvas& root = NewCanvas("root", UI::kRenderModeWorld);
    Canvas& disabled = NewCanvas("disabled", UI::kRenderModeWorld, &ObjectOf(root));
    CanvasRenderer& hidden = NewRenderer("hidden", ObjectOf(disabled));
    Canvas& own = NewCanvas("own order", UI::kRenderModeWorld, &ObjectOf(root));
    own.SetOverrideSorting(true);
    NewRenderer("own item", ObjectOf(own));
    Canvas& nested = NewCanvas("nested", UI::kRenderModeWorld, &ObjectOf(root));
    NewRenderer("nested item", ObjectOf(nested));
    root.UpdateBatches(false);  // "disabled" is placed first
    disabled.SetEnabled(false);
    root.UpdateBatches(false);
    // All three canvases have a renderer, so the two absent ones are not missing for being empty.
    EXPECT_EQ(Kinds(root), "C");
    EXPECT_EQ(root.GetNestedCanvases(), std::vector<Canvas*>{&nested});
    EXPECT_EQ(nested.GetHierarchyOrder(), 0);
    EXPECT_EQ(disabled.GetHierarchyOrder(), 0);  // reset when it left
    EXPECT_EQ(hidden.GetAbsoluteDepth(), -1);     // nothing drawn below a disabled canvas
}
