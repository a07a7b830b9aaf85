/*
 * Checks a UI canvas in two settings: as a lone object that is written to and read from streams,
 * and as a component of a game object that is nested, sorted, sized and placed. The stored-form
 * tests make canvases without a game object and must delete them themselves. The fixture tests
 * build small hierarchies, change one setting and read the effect from the canvas, its parent or
 * its rect transform. Two of them run tables of rows on a single fixture, so objects made by one
 * row can still exist while the next one runs.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
using UI::Canvas;

// Returns a reference, which hides that the caller owns the object: each test that calls this ends
// with DeleteSingleObject. The canvas has no game object, so code that needs a hierarchy or a rect
// transform cannot be tested with it.
Canvas& MakeDetachedCanvas()
{
    return *static_cast<Canvas*>(Object::CreateByClassID(Canvas::kClassID, 0, kMemDefault));
}

// A canvas record of the current layout, with m_SortingOrder stored as an int
// and m_PlaneDistance left out.
struct StoredOlderCanvas
{
    PPtr<Kyvex::GameObject> m_GameObject;
    UInt8 m_Enabled = 1;
    int m_RenderMode = UI::kRenderModeCamera;
    PPtr<Camera> m_Camera;
    bool m_PixelPerfect = true;
    bool m_ReceivesEvents = false;
    bool m_OverrideSorting = true;
    bool m_OverridePixelPerfect = true;
    int m_SortingLayerID = 9;
    // Negative, so the conversion from int to the 16-bit field has to keep the sign as well as the
    // value.
    int m_SortingOrder = -7;

    // The order and names of these calls form the stored layout. Apart from the missing distance
    // and the wider order they must match the current type tree, or the safe read test would cover
    // other differences than the two it is about.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same version as the current layout, so the two differences have to be found by
        // comparing the fields, not by the version number.
        transfer.SetVersion(2);
        transfer.Transfer(m_GameObject, "m_GameObject");
        transfer.Transfer(m_Enabled, "m_Enabled");
        // Pads the single m_Enabled byte to four, so the int after it starts on a 4-byte boundary.
        // The four bools further down already fill four bytes.
        transfer.Align();
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(m_Camera, "m_Camera");
        transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
        transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
        transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
        transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID");
        transfer.Transfer(m_SortingOrder, "m_SortingOrder");
    }
};

class CanvasTest : public UITest
{
};
} // namespace

TEST(CanvasStoredForm, TypeTreeIsVersionTwoWithTheSortingFieldsLast)
{
    Canvas& canvas = MakeDetachedCanvas();
    TypeTree tree;
    canvas.BuildTypeTree(tree, 0);
    // Indentation shows the depth; then come name, type and byte size. The root's 43 is the sum of
    // its direct fields without padding: 12 + 1 + 4 + 12 + 4 + 4 x 1 + 4 + 2. A stream is longer,
    // because the field marked "align" after one byte adds three.
    const std::vector<std::string> expected = {
        "Base Canvas 43",
        "  m_GameObject PPtr<GameObject> 12 0x10041",
        "    m_FileID int 4 0x10041",
        "    m_PathID SInt64 8 0x10041",
        "  m_Enabled UInt8 1 align 0x101",
        "  m_RenderMode int 4",
        "  m_Camera PPtr<Camera> 12 0x800",
        "    m_FileID int 4 0x801",
        "    m_PathID SInt64 8 0x801",
        "  m_PlaneDistance float 4",
        "  m_PixelPerfect bool 1",
        "  m_ReceivesEvents bool 1",
        "  m_OverrideSorting bool 1",
        "  m_OverridePixelPerfect bool 1 align",
        "  m_SortingLayerID int 4 0x1",
        "  m_SortingOrder SInt16 2 0x1",
    };
    EXPECT_EQ(DescribeTypeTree(tree), expected);
    // The version is not part of the described lines, so it needs its own check.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    DeleteSingleObject(&canvas);
}

// kSwap selects the byte order for both writing and reading. The size must be the same either way,
// since swapping reorders bytes within a field and adds none.
template<bool kSwap>
void ExpectStreamRoundTrip()
{
    Canvas& written = MakeDetachedCanvas();
    written.SetRenderMode(UI::kRenderModeCamera);
    written.SetPlaneDistance(12.5f);
    written.SetPixelPerfect(true);
    written.SetOverridePixelPerfect(true);
    // As 16 bits, -300 is 0xFED4. Its two bytes differ, so an order that was swapped on one side
    // and not on the other would come back as another number.
    written.SetSortingOrder(-300);
    // The terms of the expected size follow the stored order: game object pointer, m_Enabled with
    // its padding, render mode, camera pointer, plane distance, four bools, layer ID and order, 46
    // bytes in all.
    const std::vector<UInt8> bytes = WriteStream<Canvas, kSwap>(written);
    // No padding follows the 16-bit order.
    EXPECT_EQ(bytes.size(), 12u + 4u + 4u + 12u + 4u + 4u + 4u + 2u);
    Canvas& read = MakeDetachedCanvas();
    // The count returned has to equal the whole stream; a smaller one would mean that the reader
    // and the writer disagree about the layout.
    EXPECT_EQ(ReadStream<kSwap>(bytes, read), bytes.size());
    EXPECT_EQ(read.GetOwnRenderMode(), UI::kRenderModeCamera);
    EXPECT_EQ(read.GetPlaneDistance(), 12.5f);
    EXPECT_TRUE(read.GetPixelPerfect());
    EXPECT_EQ(read.GetSortingOrder(), -300);
    // Never set on the written canvas, so this also shows that a new canvas receives events by
    // default.
    EXPECT_TRUE(read.GetReceivesEvents());
    DeleteSingleObject(&read);
    DeleteSingleObject(&written);
}

TEST(CanvasStoredForm, NativeAndSwappedStreamsRoundTrip)
{
    ExpectStreamRoundTrip<false>();
    ExpectStreamRoundTrip<true>();
}

TEST(CanvasStoredForm, SafeReadKeepsMissingFieldsAndConvertsAnIntOrder)
{
    Canvas& canvas = MakeDetachedCanvas();
    // Set before the read, so that a distance left untouched can be told from one reset to a
    // default.
    canvas.SetPlaneDistance(42.0f);
    StoredOlderCanvas stored;
    SafeReadStored(stored, canvas);
    EXPECT_EQ(canvas.GetPlaneDistance(), 42.0f);  // absent: kept
    EXPECT_EQ(canvas.GetOwnRenderMode(), UI::kRenderModeCamera);
    EXPECT_TRUE(canvas.GetPixelPerfect());
    // The stored record holds false where a new canvas has true, so this value must have come from
    // the stream.
    EXPECT_FALSE(canvas.GetReceivesEvents());
    EXPECT_TRUE(canvas.GetOverrideSorting());
    EXPECT_EQ(canvas.GetSortingLayerID(), 9);
    EXPECT_EQ(canvas.GetSortingOrder(), -7);
    DeleteSingleObject(&canvas);
}

TEST_F(CanvasTest, Examples)
{
    struct Case
    {
        const char* name;
        // Each lambda has its own type; std::function lets them share one table.
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"a middle canvas that activates takes the lower canvas",
         [&] {
             Canvas& top = NewCanvas("top", UI::kRenderModeWorld);
             Canvas& middle = NewCanvas("middle", UI::kRenderModeWorld, &ObjectOf(top));
             // Disabled before the bottom canvas is made, so the bottom one looks past it and
             // attaches to the top canvas. Enabling it later must move the bottom canvas from the
             // top one's nested list to its own.
             middle.SetEnabled(false);
             Canvas& bottom = NewCanvas("bottom", UI::kRenderModeWorld, &ObjectOf(middle));
             EXPECT_EQ(bottom.GetParentCanvas(), &top);
             EXPECT_EQ(top.GetNestedCanvases(), std::vector<Canvas*>{&bottom});
             middle.SetEnabled(true);
             EXPECT_EQ(bottom.GetParentCanvas(), &middle);
             EXPECT_EQ(middle.GetParentCanvas(), &top);
             EXPECT_EQ(top.GetNestedCanvases(), std::vector<Canvas*>{&middle});
             EXPECT_EQ(middle.GetNestedCanvases(), std::vector<Canvas*>{&bottom});
         }},
        {"override sorting on a root is ignored",
         [&] {
             Canvas& root = NewCanvas("root", UI::kRenderModeWorld);
             root.SetOverrideSorting(true);
             EXPECT_FALSE(root.GetOverrideSorting());
         }},
        {"a sorting order keeps its low 16 bits; a nested canvas reads its sorting canvas's",
         [&] {
             Canvas& root = NewCanvas("root", UI::kRenderModeWorld);
             // The low 16 bits of 40000, read as a signed number, are 40000 - 65536 = -25536.
             root.SetSortingOrder(40000);
             EXPECT_EQ(root.GetSortingOrder(), -25536);
             Canvas& nested = NewCanvas("nested", UI::kRenderModeWorld, &ObjectOf(root));
             // The nested canvas does not override sorting, so the getter still gives the root's
             // order and the 3 does not show.
             nested.SetSortingOrder(3);
             EXPECT_EQ(nested.GetSortingOrder(), -25536);
             // Compared with the manager's current count instead of a fixed number, because the
             // rows before this one do not remove their canvases.
             EXPECT_EQ(nested.GetRenderOrder(), UI::GetCanvasManager().GetCanvases().size());
         }},
        {"a sorting layer on an overlay canvas is ignored",
         [&] {
             Canvas& world = NewCanvas("world", UI::kRenderModeWorld);
             Canvas& overlay = NewCanvas("overlay", UI::kRenderModeOverlay);
             world.SetSortingLayerID(77);
             overlay.SetSortingLayerID(77);
             EXPECT_EQ(world.GetSortingLayerID(), 77);
             // The cached value is the layer's position in the list set up before the loop, not
             // its ID: 77 is the second entry, hence 1.
             EXPECT_EQ(world.GetCachedSortingLayerValue(), 1);
             EXPECT_EQ(overlay.GetSortingLayerID(), 0);
             world.SetSortingLayerID(12345);  // unknown: stored as 0
             EXPECT_EQ(world.GetSortingLayerID(), 0);
         }},
        {"an overlay root fits the screen at its scale factor",
         [&] {
             Canvas& overlay = NewCanvas("overlay", UI::kRenderModeOverlay);
             // The size is the screen divided by the factor, and the local scale multiplies it
             // back: 568 x 2 = 1136 by 320 x 2 = 640 pixels. The position stays in unscaled
             // pixels, so with the pivot in the middle it is half the screen, 568 by 320.
             overlay.SetScaleFactor(2.0f);
             UI::RectTransform& rect = RectOf(ObjectOf(overlay));
             EXPECT_EQ(rect.GetSizeDelta(), Vector2f(568, 320));
             EXPECT_EQ(rect.GetLocalScale(), Vector3f(2, 2, 2));
             EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(568, 320));
             EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0, 0));
             EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
         }},
        {"a camera canvas whose camera is its child is sized, never moved",
         [&] {
             Canvas& canvas = NewCanvas("camera canvas", UI::kRenderModeCamera);
             Camera& camera = NewCamera("child camera", &ObjectOf(canvas));
             // Moving this canvas would carry its child camera along, and the place in front of
             // the camera would move with it. Placement therefore reports no change (0), while the
             // size still follows the camera's pixel rectangle.
             canvas.SetCamera(&camera);
             UI::RectTransform& rect = RectOf(ObjectOf(canvas));
             rect.SetPosition(Vector3f(5, 6, 7));
             canvas.UpdateCanvasRectTransform(true);
             EXPECT_EQ(canvas.PlaceInFrontOfCamera(), 0u);
             EXPECT_EQ(rect.GetPosition(), Vector3f(5, 6, 7));
             const Rectf pixels = camera.GetPixelRect();
             EXPECT_EQ(rect.GetSizeDelta(), Vector2f(pixels.width, pixels.height));
         }},
        {"a camera canvas is placed its plane distance in front of its camera",
         [&] {
             Canvas& canvas = NewCanvas("placed canvas", UI::kRenderModeCamera);
             Camera& camera = NewCamera("camera");
             canvas.SetCamera(&camera);
             canvas.SetPlaneDistance(10);
             // The camera is not rotated and looks along +z, so a distance of 10 adds to z alone:
             // 3 + 10 = 13.
             static_cast<Transform*>(ObjectOf(camera).QueryTransform())->SetPosition(Vector3f(1, 2, 3));
             EXPECT_EQ(canvas.PlaceInFrontOfCamera(), unsigned(kPositionChanged));
             EXPECT_EQ(RectOf(ObjectOf(canvas)).GetPosition(), Vector3f(1, 2, 13));
             EXPECT_EQ(canvas.GetRenderMode(), UI::kRenderModeCamera);
         }},
    };
    // Must exist before the rows run: the sorting layer row needs 77 to be a known ID and 12345 to
    // be an unknown one.
    ScopedSortingLayers layers({{"Default", 0}, {"Front", 77}});
    for (const Case& example : cases)
    {
        SCOPED_TRACE(example.name);
        example.run();
    }
}

// A camera canvas covers what its camera shows at its plane distance: from
// the field of view or orthographic size while the camera computes its
// projection, from the projection itself once one was set on it (an AR
// camera's is made from its lens and does not follow the field of view).
TEST_F(CanvasTest, ACameraCanvasCoversTheViewOfTheProjectionItsCameraDrawsWith)
{
    constexpr float kDistance = 10.0f;
    const double kDegrees = 3.14159265358979 / 180.0;
    struct Case
    {
        const char* name;
        std::function<void(Camera&)> set;
        double viewHeight;  // world units at the plane distance
    };
    // Expected heights at distance 10: 2 x 10 x tan(30 degrees) is about 11.55 for the 60 degree
    // view and 2 x 10 x tan(20 degrees) about 7.28 for the 40 degree projection. An orthographic
    // size is half the height, so 3 gives 6, and the planes at -2 and 2 give 4.
    const Case cases[] = {
        {"the field of view", [](Camera& c) { c.SetFov(60); }, 2 * kDistance * std::tan(30 * kDegrees)},
        {"the orthographic size", [](Camera& c) { c.SetOrthographic(true); c.SetOrthographicSize(3); }, 6},
        {"a perspective projection set on the camera",
         [](Camera& c) {
             Matrix4x4f projection;
             projection.SetPerspective(40, c.GetAspect(), c.GetNear(), c.GetFar());
             c.SetProjectionMatrix(projection);
         },
         2 * kDistance * std::tan(20 * kDegrees)},
        {"an orthographic projection set on the camera",
         [](Camera& c) {
             Matrix4x4f projection;
             projection.SetOrtho(-4, 4, -2, 2, c.GetNear(), c.GetFar());
             c.SetProjectionMatrix(projection);
         },
         4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas& canvas = NewCanvas("camera canvas", UI::kRenderModeCamera);
        Camera& camera = NewCamera("camera");
        // Comes before the row's own setting, because the perspective row reads the camera's
        // aspect to build its projection.
        camera.SetTargetSurfaceSize(320, 480);
        camera.SetFov(60);  // a projection set later does not change it
        c.set(camera);
        canvas.SetCamera(&camera);
        canvas.SetPlaneDistance(kDistance);
        canvas.UpdateCanvasRectTransform(true);
        const float pixelHeight = camera.GetPixelRect().height;
        // The rect is sized in pixels, so its local scale is world units per pixel and scale times
        // pixel height gives the world height covered. The tolerance absorbs the mix of float and
        // double arithmetic.
        EXPECT_NEAR(RectOf(ObjectOf(canvas)).GetLocalScale().y * pixelHeight, c.viewHeight, 1e-4);
    }
}

// Values below the floor, zero and negative ones included, are raised to it;
// NaN and +infinity leave the old value (either would make the canvas's
// transforms NaN).
TEST_F(CanvasTest, ScaleSettersRaiseSmallValuesAndRefuseNaNAndInfinity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        float expected;
    };
    // Negative infinity counts as a small value and is raised to the floor, unlike NaN and
    // positive infinity, which leave the 3 set before each case. The 2.5 shows that an ordinary
    // value is stored unchanged.
    const Case cases[] = {{0.0f, Canvas::kMinimumScale},      {-1.0f, Canvas::kMinimumScale}, {nan, 3.0f},
                          {inf, 3.0f},                        {-inf, Canvas::kMinimumScale},
                          {0.00001f, Canvas::kMinimumScale}, {2.5f, 2.5f}};
    Canvas& root = NewCanvas("root", UI::kRenderModeOverlay);
    Canvas& nested = NewCanvas("nested", UI::kRenderModeOverlay, &ObjectOf(root));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Restores a known old value for each case; without it a refused value would show the
        // result of the case before.
        root.SetScaleFactor(3.0f);
        root.SetReferencePixelsPerUnit(3.0f);
        nested.SetScaleFactor(c.value);  // writes the root's
        nested.SetReferencePixelsPerUnit(c.value);
        EXPECT_EQ(root.GetScaleFactor(), c.expected);
        EXPECT_EQ(root.GetReferencePixelsPerUnit(), c.expected);
        // The root's size is the screen divided by the factor, so a zero or NaN that got through
        // would show up here.
        EXPECT_TRUE(std::isfinite(RectOf(ObjectOf(root)).GetSizeDelta().x));
    }
}

TEST_F(CanvasTest, TheConsistencyCheckRaisesTheScaleFactorToItsLoadedFloor)
{
    Canvas& root = NewCanvas("root", UI::kRenderModeOverlay);
    // Goes through the setter, which has its own floor, kMinimumScale. The consistency check then
    // applies the separate floor for loaded values.
    root.SetScaleFactor(0.0005f);
    root.CheckConsistency();
    EXPECT_EQ(root.GetScaleFactor(), Canvas::kMinimumLoadedScale);
    // Above the loaded floor, so the check must leave it alone: it raises small values and does
    // not reset the factor.
    root.SetScaleFactor(0.5f);
    root.CheckConsistency();
    EXPECT_EQ(root.GetScaleFactor(), 0.5f);
}
