/*
 * Checks the order of the canvas list, the player-loop hooks that walk it and the lists of
 * renderers waiting for a sync, all on the one global CanvasManager. Most cases build canvases
 * through the UITest fixture, change something the order depends on and compare ListedNames() or
 * GetRenderOrder() with an order written out by hand. The hook cases call the functions in
 * GetPlayerLoopHooks().slots directly, so they exercise what the loop would call without running a
 * frame. Global state such as the shader property, the loop services and the callback array is put
 * into a known state by the case that reads it.
 */
#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
using UI::Canvas;
using UI::CanvasManager;

// Gives -1 when the global sheet has no such property. The hook test writes -1 as its "left alone"
// marker, so an absent and an untouched property read the same there.
float GUIZTestMode()
{
    const Quillform::PropertySheet& sheet = *GetGlobalShaderState().properties;
    const int offset = sheet.FindFloat(FastPropertyName("kyvex_GUIZTestMode").index);
    return offset < 0 ? -1.0f : *sheet.GetFloat(offset);
}

void SetGUIZTestMode(float value)
{
    GetGlobalShaderState().properties->SetFloat(FastPropertyName("kyvex_GUIZTestMode").index, value);
}

class CanvasManagerTest : public UITest
{
};
} // namespace

TEST_F(CanvasManagerTest, InsertionOrdersOverlaysBySortingOrder)
{
    // The canvas of order 5 is created before the one of order 1, so creation order alone would
    // give the wrong list.
    NewCanvas("5a", UI::kRenderModeOverlay, nullptr, 5);
    NewCanvas("1", UI::kRenderModeOverlay, nullptr, 1);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"1", "5a"}));
    // Equal orders keep their creation order: the second canvas of order 5 goes behind the first.
    NewCanvas("5b", UI::kRenderModeOverlay, nullptr, 5);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"1", "5a", "5b"}));
    // World canvases follow the overlays, and their sorting order does not place them: 10 is
    // created before 0 and stays ahead of it.
    NewCanvas("world 10", UI::kRenderModeWorld, nullptr, 10);
    NewCanvas("world 0", UI::kRenderModeWorld, nullptr, 0);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"1", "5a", "5b", "world 10", "world 0"}));
    Canvas& three = NewCanvas("3", UI::kRenderModeOverlay, nullptr, 3);
    Canvas& eight = NewCanvas("8", UI::kRenderModeOverlay, nullptr, 8);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"1", "3", "5a", "5b", "8", "world 10", "world 0"}));
    EXPECT_EQ(three.GetRenderOrder(), 1u);
    // Deactivating takes the canvas off the list. Seven were listed and six remain at indices 0 to
    // 5, so the 6 expected next can't be mistaken for a real position.
    ObjectOf(eight).SetActive(false);
    EXPECT_EQ(eight.GetRenderOrder(), 6u);  // unlisted: the list's length
}

TEST_F(CanvasManagerTest, CameraCanvasesSortFartherFirstOnlyWhenResorted)
{
    Camera& camera = NewCamera("camera");
    Canvas& near = NewCanvas("50", UI::kRenderModeCamera);
    Canvas& far = NewCanvas("100", UI::kRenderModeCamera);
    for (Canvas* canvas : {&near, &far})
        canvas->SetCamera(&camera);
    // The distances are set after both canvases are listed, and setting them moves nothing: the
    // list still reads 50, 100 until the explicit sort below.
    near.SetPlaneDistance(50);
    far.SetPlaneDistance(100);
    far.SetSortingOrder(-5);  // not an overlay: no re-sort
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"50", "100"}));
    UI::GetCanvasManager().SortCanvases();
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"100", "50"}));
    EXPECT_EQ(far.GetRenderOrder(), 0u);
}

// Sorting groups the render modes, orders each mode by its own key and keeps
// equal canvases in place, however often the list is re-sorted.
TEST_F(CanvasManagerTest, MixedModesSortIntoAStrictOrderRepeatedly)
{
    Camera& camera = NewCamera("camera");
    // The fixed seed repeats the same sequence in each run, so a failing round can be reproduced.
    std::mt19937 random(97);
    std::vector<Canvas*> canvases;
    for (int i = 0; i < 60; ++i)
    {
        const auto mode = UI::CanvasRenderMode(random() % 3);
        // Three modes and five orders make at most 15 combinations for 60 canvases, so ties are
        // certain to occur.
        Canvas& canvas = NewCanvas(std::to_string(i).c_str(), mode, nullptr, int(random() % 5));
        canvas.SetCamera(&camera);
        canvases.push_back(&canvas);
    }
    for (int round = 0; round < 200; ++round)
    {
        Canvas& changed = *canvases[random() % canvases.size()];
        changed.SetPlaneDistance(float(random() % 4));
        changed.SetSortingOrder(int(random() % 5));
        // This has to be a copy taken before the sort, because the world check below needs the
        // positions the canvases held earlier.
        const std::vector<Canvas*> before = UI::GetCanvasManager().GetCanvases();
        UI::GetCanvasManager().SortCanvases();
        const std::vector<Canvas*>& after = UI::GetCanvasManager().GetCanvases();
        // A sort may only reorder: a lost or doubled canvas would change the size.
        ASSERT_EQ(after.size(), canvases.size());
        // Comparing neighbours is enough, since each relation checked here is transitive and so
        // holds for the whole list once it holds for each pair.
        for (size_t i = 1; i < after.size(); ++i)
        {
            const Canvas& a = *after[i - 1];
            const Canvas& b = *after[i];
            // The comparison relies on the numeric values of the render modes ascending in list
            // order, overlay before camera before world.
            ASSERT_LE(a.GetRenderMode(), b.GetRenderMode());
            if (a.GetRenderMode() != b.GetRenderMode())
                continue;
            if (a.GetRenderMode() == UI::kRenderModeOverlay)
            {
                // Ties are allowed, so this is "not greater" and not "less". The same goes for the
                // plane distances below, which run the other way: farther canvases come first.
                ASSERT_LE(a.GetSortingOrder(), b.GetSortingOrder());
            }
            else if (a.GetRenderMode() == UI::kRenderModeCamera)
            {
                ASSERT_GE(a.GetPlaneDistance(), b.GetPlaneDistance());
            }
            else  // world canvases are equal: stable, so list order is kept
            {
                ASSERT_LT(std::find(before.begin(), before.end(), &a), std::find(before.begin(), before.end(), &b));
            }
        }
    }
}

// The slots share one function type, so two swapped entries would still compile. Comparing the
// addresses is what catches that.
TEST_F(CanvasManagerTest, TheCanvasClassFillsTheLoopsCanvasSlots)
{
    const PlayerLoopHookFunction* slots = GetPlayerLoopHooks().slots;
    EXPECT_EQ(slots[kHookCanvasWorldSubmission], &CanvasManager::SubmitWorldCanvases);
    EXPECT_EQ(slots[kHookCanvasCameraSubmission], &CanvasManager::SubmitCameraCanvases);
    EXPECT_EQ(slots[kHookCanvasOverlayDrawing], &CanvasManager::DrawOverlayCanvases);
    EXPECT_EQ(slots[kHookCanvasScreenUpdate], &CanvasManager::UpdateScreenCanvases);
    EXPECT_EQ(slots[kHookCanvasCameraPlacement], &CanvasManager::PlaceCameraCanvases);
    EXPECT_EQ(slots[kHookCanvasWillRender], &CanvasManager::WillRenderCanvases);
}

// The loop's order: the early screen update, then after LateUpdate the
// screen update, placement and will-render; inside will-render the managed
// event comes before the canvases' rebuild.
TEST_F(CanvasManagerTest, FrameHooksRunInTheLoopsOrder)
{
    // Both variables are static so that the lambda below can use them without a capture. Static
    // values survive a repeated run in the same process, which is why the list is cleared and the
    // pointer set again each time.
    static std::vector<std::string> calls;
    static Canvas* overlay = nullptr;
    calls.clear();
    overlay = &NewCanvas("overlay", UI::kRenderModeOverlay);
    Camera& camera = NewCamera("camera");
    Canvas& placed = NewCanvas("placed", UI::kRenderModeCamera);
    placed.SetCamera(&camera);
    // Gives the will-render step something to rebuild. The lambda records whether the flag is
    // still set when the managed event arrives, which tells the order of event and rebuild.
    overlay->SetDirty(UI::kHierarchyDirty);
    // The services are copied, one entry is replaced and the whole set is written back, so the
    // other services stay as they were.
    PlayerLoopServices services = GetPlayerLoopServices();
    services.sendWillRenderCanvases = [] {
        calls.push_back(overlay->GetRenderData().IsDirty(UI::kHierarchyDirty) ? "managed (dirty)" : "managed (clean)");
    };
    SetPlayerLoopServices(services);

    const PlayerLoopHookFunction* slots = GetPlayerLoopHooks().slots;
    // A size that is plainly wrong, so the 1136 by 640 expected after the hook can only come from
    // the hook.
    RectOf(ObjectOf(*overlay)).SetSizeDelta(Vector2f(1, 1));
    slots[kHookCanvasScreenUpdate]();  // early in the frame
    EXPECT_EQ(RectOf(ObjectOf(*overlay)).GetSizeDelta(), Vector2f(1136, 640));
    // The camera moves after the early update, as a script could do during the frame. Placement
    // has to use the new position: the expected z of 105 is the camera's 5 plus a plane distance
    // of 100, which this test never sets.
    static_cast<Transform*>(ObjectOf(camera).QueryTransform())->SetPosition(Vector3f(0, 0, 5));
    for (PlayerLoopHook hook : {kHookCanvasScreenUpdate, kHookCanvasCameraPlacement, kHookCanvasWillRender})
        slots[hook]();  // after LateUpdate
    EXPECT_EQ(RectOf(ObjectOf(placed)).GetPosition(), Vector3f(0, 0, 105));
    // A single entry means that the event was sent once over all four hook calls, and "dirty"
    // means it came ahead of the rebuild.
    EXPECT_EQ(calls, std::vector<std::string>{"managed (dirty)"});
    EXPECT_FALSE(overlay->GetRenderData().IsDirty(UI::kHierarchyDirty | UI::kRebatchDirty));
}

TEST_F(CanvasManagerTest, WithoutCanvasesTheHooksOnlySetTheDepthTestMode)
{
    struct Case
    {
        PlayerLoopHook hook;
        float mode;  // -1: left alone
    };
    const Case cases[] = {{kHookCanvasWorldSubmission, 4},  {kHookCanvasCameraSubmission, 4},
                          {kHookCanvasOverlayDrawing, 8},   {kHookCanvasScreenUpdate, -1},
                          {kHookCanvasCameraPlacement, -1}, {kHookCanvasWillRender, -1}};
    // With no canvas listed the hooks have nothing to submit, so a changed property comes from the
    // hook itself.
    ASSERT_TRUE(UI::GetCanvasManager().GetCanvases().empty());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hook);
        // Needed before each case: the 8 left by overlay drawing would otherwise still be there
        // when the screen update is expected to change nothing.
        SetGUIZTestMode(-1);
        GetPlayerLoopHooks().slots[c.hook]();
        EXPECT_EQ(GUIZTestMode(), c.mode);
    }
    SetGUIZTestMode(-1);
    // The callback gets a null camera here and still has to set the mode.
    GlobalCallbacks::Get().beforeManualRender.Invoke(nullptr);
    EXPECT_EQ(GUIZTestMode(), 4);
}

// Runs without the UITest fixture, because it destroys and recreates the global manager itself. It
// has to end with a manager that exists and is registered.
TEST(CanvasManagerRegistration, AFullPerCameraCallbackArrayLogsAndStoresNothing)
{
    auto& callbacks = GlobalCallbacks::Get().beforeManualRender;
    CanvasManager::Destroy();
    // Counted after Destroy, so the manager's own entry is among the free ones. If kMaxCallback
    // were 16 and two others were registered, free would be 14, and the count at the end 16 - 14 +
    // 1 = 3.
    const int free = callbacks.kMaxCallback - callbacks.GetCount();
    // One function pointer serves both loops: each Register takes one more entry for it, and each
    // Unregister has to give one back.
    static void (*const filler)(Camera*) = [](Camera*) {};
    for (int i = 0; i < free; ++i)
        callbacks.Register(filler);
    {
        ConsoleCapture console;
        CanvasManager::Create();
        EXPECT_NE(console.Text().find("Callback registration failed. Increase kMaxCallback."), std::string::npos);
    }
    // The failed registration stored nothing, so this Destroy must not take out somebody else's
    // entry. The final count would come out too low if it did.
    CanvasManager::Destroy();
    for (int i = 0; i < free; ++i)
        callbacks.Unregister(filler);
    CanvasManager::Create();
    EXPECT_EQ(callbacks.GetCount(), callbacks.kMaxCallback - free + 1);
}

// A renderer waits once however often it changes, and leaves the list it
// waits in even when the canvas it names is another (it moved since).
TEST_F(CanvasManagerTest, DirtyRenderersSyncOnceAndLeaveTheListTheyWaitIn)
{
    // Stands in for a renderer and counts how often the manager syncs it.
    struct Counting : UI::CanvasSyncTarget
    {
        void SyncRenderElements() override { ++syncs; }
        int syncs = 0;
    };
    CanvasManager& manager = UI::GetCanvasManager();
    Canvas& a = NewCanvas("a", UI::kRenderModeWorld);
    Canvas& b = NewCanvas("b", UI::kRenderModeWorld);
    Counting once, moved, gone;
    // `once` is queued twice on purpose. After the loop and the two calls below, the list of a
    // holds only `once`, the list of b holds `moved`, and `gone` waits nowhere, although its
    // removal named b while it waited in a.
    for (Counting* renderer : {&once, &once, &moved, &gone})
        manager.AddDirtyRenderer(&a, *renderer);
    manager.AddDirtyRenderer(&b, moved);
    manager.RemoveDirtyRenderer(&b, gone);
    EXPECT_TRUE(manager.HasDirtyRenderers(a));
    manager.SyncDirtyRenderers(&a);
    EXPECT_EQ(once.syncs, 1);
    EXPECT_EQ(moved.syncs, 0);
    EXPECT_EQ(gone.syncs, 0);
    EXPECT_FALSE(manager.HasDirtyRenderers(a));
    manager.SyncDirtyRenderers(&b);
    EXPECT_EQ(moved.syncs, 1);
    // Queues `once` again after its first sync, so that it is waiting when its canvas leaves. The
    // list that is dropped must also release its renderers: if `once` still counted as waiting,
    // the add to b would be ignored and the count would stay at 1. Had the dropped list been
    // synced, the count would be 3.
    manager.AddDirtyRenderer(&a, once);
    ObjectOf(a).SetActive(false);  // the canvas leaves: its list goes unsynced
    manager.AddDirtyRenderer(&b, once);
    manager.SyncDirtyRenderers(&b);
    EXPECT_EQ(once.syncs, 2);
}

// A canvas that moves to another parent joins the list by its new render
// mode and sorting order, not by those it had through its old parent.
TEST_F(CanvasManagerTest, AMovedCanvasIsInsertedByItsNewSortingCanvas)
{
    struct Case
    {
        const char* name;
        // Builds the canvases, performs the move and returns the order expected afterwards.
        std::function<std::vector<std::string>()> run;
    };
    const std::vector<Case> cases = {
        {"a nested canvas of an order-5 overlay that becomes a root of order 0",
         [&] {
             Canvas& five = NewCanvas("5", UI::kRenderModeOverlay, nullptr, 5);
             NewCanvas("3", UI::kRenderModeOverlay, nullptr, 3);
             Canvas& moved = NewCanvas("moved", UI::kRenderModeOverlay, &ObjectOf(five));
             // Loses the overlay of order 5 above it and counts with its own order 0, ahead of 3
             // and 5. Inserted by its former parent's order it would land behind "3".
             SetParent(ObjectOf(moved), NewUIObject("holder"));
             return std::vector<std::string>{"moved", "3", "5"};
         }},
        {"a sorting canvas of order 5 moved from a world canvas into an overlay",
         [&] {
             Canvas& world = NewCanvas("world", UI::kRenderModeWorld);
             NewCanvas("4", UI::kRenderModeOverlay, nullptr, 4);
             Canvas& seven = NewCanvas("7", UI::kRenderModeOverlay, nullptr, 7);
             Canvas& moved = NewCanvas("sorting", UI::kRenderModeWorld, &ObjectOf(world));
             // Overriding the sorting gives the nested canvas a place of its own in the list.
             // Inside the overlay its order 5 falls between 4 and 7; with the world mode it had
             // before, it would stand behind both.
             moved.SetOverrideSorting(true);
             moved.SetSortingOrder(5);
             SetParent(ObjectOf(moved), ObjectOf(seven));
             return std::vector<std::string>{"4", "sorting", "7"};
         }},
    };
    for (const Case& example : cases)
    {
        SCOPED_TRACE(example.name);
        const std::vector<std::string> expected = example.run();
        // The cases share one list, so the second also sees the canvases of the first. The filter
        // goes by name and keeps the relative order of what remains, so the names must differ
        // between cases.
        std::vector<std::string> listed = ListedNames();
        // Only this case's canvases, in list order.
        listed.erase(std::remove_if(listed.begin(), listed.end(),
                                    [&](const std::string& name) {
                                        return std::find(expected.begin(), expected.end(), name) == expected.end();
                                    }),
                     listed.end());
        EXPECT_EQ(listed, expected);
    }
}
