/*
 * Checks how a CanvasGroup is stored and read back, and how its alpha reaches the renderers below
 * it. The stored-form tests use groups without a game object, which each test deletes itself. The
 * fixture tests build small hierarchies, first asking for the inherited alpha directly, then
 * following it into a canvas's batched elements. In that last test a change shows in the elements
 * only after the next UpdateBatches.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
using UI::CanvasGroup;

// The caller owns the result and must end it with DeleteSingleObject, since no game object holds
// it.
CanvasGroup& MakeDetachedGroup()
{
    return *static_cast<CanvasGroup*>(Object::CreateByClassID(CanvasGroup::kClassID, 0, kMemDefault));
}

// A group record with the alpha stored as a double and the flags left out.
struct StoredGroupWithDoubleAlpha
{
    PPtr<Kyvex::GameObject> m_GameObject;
    UInt8 m_Enabled = 1;
    // Above 1, so that a plain conversion (1.7) can be told from a clamped value (1.0).
    double m_Alpha = 1.7;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject");
        transfer.Transfer(m_Enabled, "m_Enabled");
        // Pads the single enabled byte to a four-byte boundary, so the alpha starts where the
        // reader expects it.
        transfer.Align();
        transfer.Transfer(m_Alpha, "m_Alpha");
    }
};

class CanvasGroupTest : public UITest
{
protected:
    // The walk upwards ends at the canvas, so a group on the canvas's own game object is not part
    // of the result.
    static float RendererAlpha(Kyvex::GameObject& renderer, UI::Canvas& canvas)
    {
        return CanvasGroup::ComputeInheritedAlpha(RectOf(renderer), &RectOf(ObjectOf(canvas)), 1.0f);
    }
};
} // namespace

// Writing and reading use the same kSwap, so each instantiation covers one byte order end to end.
template<bool kSwap>
void ExpectGroupRoundTrip()
{
    CanvasGroup& written = MakeDetachedGroup();
    written.SetAlpha(0.25f);
    std::vector<UInt8> bytes = WriteStream<CanvasGroup, kSwap>(written);
    // The pointer takes 12 bytes, the enabled byte with its padding 4, the alpha 4, and the three
    // flags with their padding 4.
    EXPECT_EQ(bytes.size(), 12u + 4u + 4u + 4u);
    // The flags are single bytes, so this offset holds in the swapped stream too.
    bytes[bytes.size() - 4] = 0;  // interactable off
    CanvasGroup& read = MakeDetachedGroup();
    EXPECT_EQ(ReadStream<kSwap>(bytes, read), bytes.size());
    EXPECT_EQ(read.GetAlpha(), 0.25f);
    EXPECT_FALSE(read.GetInteractable());
    EXPECT_TRUE(read.GetBlocksRaycasts());
    EXPECT_FALSE(read.GetIgnoreParentGroups());
    DeleteSingleObject(&read);
    DeleteSingleObject(&written);
}

TEST(CanvasGroupStoredForm, NativeAndSwappedStreamsRoundTrip)
{
    ExpectGroupRoundTrip<false>();
    ExpectGroupRoundTrip<true>();
}

TEST(CanvasGroupStoredForm, SafeReadConvertsTheAlphaAndTheConsistencyCheckClampsIt)
{
    CanvasGroup& group = MakeDetachedGroup();
    StoredGroupWithDoubleAlpha stored;
    SafeReadStored(stored, group);
    // Reading alone leaves the value out of range; only CheckConsistency brings it into 0 to 1.
    EXPECT_FLOAT_EQ(group.GetAlpha(), 1.7f);
    EXPECT_TRUE(group.GetInteractable());  // absent: kept
    group.CheckConsistency();
    EXPECT_EQ(group.GetAlpha(), 1.0f);
    stored.m_Alpha = -3;
    SafeReadStored(stored, group);
    group.CheckConsistency();
    EXPECT_EQ(group.GetAlpha(), 0.0f);
    DeleteSingleObject(&group);
}

TEST_F(CanvasGroupTest, AlphaIsClampedWhenSet)
{
    CanvasGroup& group = AddGroup(NewUIObject("group"), 1.5f);
    EXPECT_EQ(group.GetAlpha(), 1.0f);
    group.SetAlpha(-0.2f);
    EXPECT_EQ(group.GetAlpha(), 0.0f);
}

TEST_F(CanvasGroupTest, InheritedAlphaRules)
{
    struct Case
    {
        const char* name;
        // Runs inside the loop below, under its case's trace. The cases share one fixture, so each
        // builds a canvas of its own.
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"a disabled group does not count",
         [&] {
             UI::Canvas& canvas = NewCanvas("canvas", UI::kRenderModeWorld);
             Kyvex::GameObject& panel = NewUIObject("panel", &ObjectOf(canvas));
             Kyvex::GameObject& item = NewUIObject("item", &panel);
             AddGroup(panel, 0.5f).SetEnabled(false);
             EXPECT_EQ(RendererAlpha(item, canvas), 1.0f);
         }},
        {"of two groups on one game object only the first counts",
         [&] {
             UI::Canvas& canvas = NewCanvas("canvas", UI::kRenderModeWorld);
             Kyvex::GameObject& item = NewUIObject("item", &ObjectOf(canvas));
             AddGroup(item, 0.5f);
             AddGroup(item, 0.1f);
             EXPECT_EQ(RendererAlpha(item, canvas), 0.5f);
         }},
        {"a group that ignores parent groups cuts off the groups above it",
         [&] {
             UI::Canvas& canvas = NewCanvas("canvas", UI::kRenderModeWorld);
             Kyvex::GameObject& outer = NewUIObject("outer", &ObjectOf(canvas));
             Kyvex::GameObject& inner = NewUIObject("inner", &outer);
             Kyvex::GameObject& item = NewUIObject("item", &inner);
             AddGroup(outer, 0.5f);
             AddGroup(inner, 0.5f, true);
             // The starting alpha of 0.25 is cut off along with the outer group: multiplying
             // everything would give 0.5 x 0.5 x 0.25 = 0.0625.
             EXPECT_TRUE(CanvasGroup::ComputeInheritedAlpha(RectOf(item), nullptr, 0.25f) == 0.5f);
             EXPECT_EQ(RendererAlpha(item, canvas), 0.5f);
         }},
        {"a group on a nested canvas counts for the canvas, not for its renderers",
         [&] {
             UI::Canvas& root = NewCanvas("root", UI::kRenderModeWorld);
             AddGroup(ObjectOf(root), 0.5f);
             UI::Canvas& nested = NewCanvas("nested", UI::kRenderModeWorld, &ObjectOf(root));
             AddGroup(ObjectOf(nested), 0.5f);
             Kyvex::GameObject& item = NewUIObject("item", &ObjectOf(nested));
             EXPECT_EQ(root.GetInheritedAlpha(), 0.5f);
             // 0.5 of the root's group x 0.5 of its own.
             EXPECT_EQ(nested.GetInheritedAlpha(), 0.25f);
             EXPECT_EQ(RendererAlpha(item, nested), 1.0f);
         }},
    };
    for (const Case& example : cases)
    {
        SCOPED_TRACE(example.name);
        example.run();
    }
}

// What the renderer below a group draws with follows the group: a new alpha,
// disabling and enabling it, and moving it under another group; the same
// alpha again sends nothing.
TEST_F(CanvasGroupTest, RenderersBelowResyncTheirAlphaWhenTheGroupChanges)
{
    UI::Canvas& canvas = NewCanvas("canvas", UI::kRenderModeWorld);
    Kyvex::GameObject& panel = NewUIObject("panel", &ObjectOf(canvas));
    CanvasGroup& group = AddGroup(panel, 0.5f);
    UI::CanvasRenderer& renderer = NewRenderer("item", panel);
    GiveMesh(renderer, {{4, 6}});
    Kyvex::GameObject& other = NewUIObject("other", &ObjectOf(canvas));
    AddGroup(other, 0.5f);
    // The first update fills the slot that drawnAlpha reads and leaves the renderer's dirty flags
    // at 0, which the check after the unchanged alpha relies on.
    canvas.UpdateBatches(false);
    const UI::CanvasRendererSlot& slot = renderer.GetMainSlot();
    // Looks the element up again on each call, so it still finds the right one if an update
    // changes its index.
    auto drawnAlpha = [&] { return slot.renderData->m_Elements[size_t(slot.elementIndex)].groupAlpha; };
    EXPECT_EQ(drawnAlpha(), 0.5f);

    group.SetAlpha(0.5f);
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    group.SetAlpha(0.25f);
    EXPECT_EQ(renderer.GetDirtyFlags(), UI::CanvasRenderer::kGroupAlphaDirty | UI::CanvasRenderer::kRebatchDirty);
    canvas.UpdateBatches(false);
    EXPECT_EQ(drawnAlpha(), 0.25f);
    group.SetEnabled(false);
    canvas.UpdateBatches(false);
    // With the only group above it disabled, the renderer is back at full alpha.
    EXPECT_EQ(drawnAlpha(), 1.0f);
    group.SetEnabled(true);
    canvas.UpdateBatches(false);
    EXPECT_EQ(drawnAlpha(), 0.25f);
    SetParent(panel, other);
    canvas.UpdateBatches(false);
    // The panel's own 0.25 x 0.5 of its new parent's group.
    EXPECT_EQ(drawnAlpha(), 0.125f);
}
