#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/UI/ScreenPointUtility.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
using UI::RectTransform;

class ScreenPointUtilityTest : public UITest
{
protected:
    // A rect transform at the origin whose rectangle is (x, y, width, height).
    RectTransform& NewRect(const char* name, const Rectf& r, Kyvex::GameObject* parent = nullptr)
    {
        RectTransform& rect = RectOf(NewUIObject(name, parent));
        rect.SetAnchorMin(Vector2f(0.5f, 0.5f));
        rect.SetAnchorMax(Vector2f(0.5f, 0.5f));
        rect.SetSizeDelta(Vector2f(r.width, r.height));
        rect.SetPivot(Vector2f(-r.x / r.width, -r.y / r.height));
        rect.SetAnchoredPosition(Vector2f(0, 0));
        rect.SetLocalScale(Vector3f(1, 1, 1));  // parenting kept the world scale
        return rect;
    }

    // A screen canvas at the origin with the scale factor, and an element
    // directly below it at local position 0.
    UI::Canvas& NewScreenCanvas(float scaleFactor)
    {
        UI::Canvas& canvas = NewCanvas("Canvas", UI::kRenderModeOverlay);
        canvas.SetScaleFactor(scaleFactor);
        return canvas;
    }
};

TEST_F(ScreenPointUtilityTest, OverlayContainmentIncludesTheBorderOnEverySide)
{
    RectTransform& rect = NewRect("Box", Rectf(0, 0, 100, 50));
    ASSERT_EQ(rect.GetRect(), Rectf(0, 0, 100, 50));
    const struct
    {
        Vector2f point;
        bool contained;
    } cases[] = {
        {{0, 0}, true}, {{100, 50}, true}, {{50, 50}, true}, {{100, 25}, true},
        {{100.01f, 25}, false}, {{-0.01f, 10}, false}, {{50, 25}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UI::RectangleContainsScreenPoint(&rect, c.point, nullptr), c.contained)
            << c.point.x << ", " << c.point.y;
}

// Rotated 45 degrees about its pivot (the rectangle's centre), the quad's
// corners stick out of the unrotated box and its box corners fall outside.
TEST_F(ScreenPointUtilityTest, OverlayContainmentFollowsTheRotatedQuad)
{
    RectTransform& rect = NewRect("Box", Rectf(-50, -25, 100, 50));
    rect.SetLocalEulerAngles(Vector3f(0, 0, 45));
    const struct
    {
        Vector2f point;
        bool contained;
    } cases[] = {
        {{0, 0}, true},
        {{30, 30}, true},     // on the long axis, outside the unrotated box's height
        {{45, -20}, false},   // inside the unrotated box, outside the rotated quad
        {{-30, -30}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UI::RectangleContainsScreenPoint(&rect, c.point, nullptr), c.contained)
            << c.point.x << ", " << c.point.y;
}

// With a camera the ray through the point must meet the quad in front of it.
TEST_F(ScreenPointUtilityTest, CameraContainmentHitsTheQuadAlongTheRay)
{
    Camera& camera = NewCamera("Camera");
    camera.SetTargetSurfaceSize(1136, 640);
    RectTransform& ahead = NewRect("Ahead", Rectf(-50, -25, 100, 50));
    ahead.SetPosition(Vector3f(0, 0, 100));
    RectTransform& behind = NewRect("Behind", Rectf(-50, -25, 100, 50));
    behind.SetPosition(Vector3f(0, 0, -100));
    const Vector2f centre(568, 320);
    EXPECT_TRUE(UI::RectangleContainsScreenPoint(&ahead, centre, &camera));
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(&ahead, Vector2f(0, 0), &camera));  // aims at about (-103, -58)
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(&behind, centre, &camera));
}

// A null rect transform reaches the utility from script unguarded: it
// contains nothing instead of crashing.
TEST_F(ScreenPointUtilityTest, NullRectTransformContainsNothing)
{
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(nullptr, Vector2f(0, 0), nullptr));
}

TEST_F(ScreenPointUtilityTest, PixelAdjustPointSnapsToTheCanvasPixelGrid)
{
    UI::Canvas& canvas = NewScreenCanvas(2);
    Kyvex::GameObject& canvasObject = ObjectOf(canvas);
    RectTransform& element = NewRect("Element", Rectf(0, 0, 10, 10), &canvasObject);
    const Vector2f snapped = UI::PixelAdjustPoint(Vector2f(10.3f, 4.2f), &element, &canvas);
    EXPECT_FLOAT_EQ(snapped.x, 10.5f);
    EXPECT_FLOAT_EQ(snapped.y, 4.0f);

    // An ancestor at x 10.25 is half a pixel off at scale 2: it rounds down
    // there (-0.25 canvas units) before the final snap.
    RectTransform& holder = NewRect("Holder", Rectf(0, 0, 10, 10), &canvasObject);
    holder.SetAnchoredPosition(Vector2f(10.25f, 0));
    ASSERT_FLOAT_EQ(holder.GetLocalPosition().x, 10.25f);
    RectTransform& inner = NewRect("Inner", Rectf(0, 0, 10, 10), &ObjectOf(holder));
    const Vector2f shifted = UI::PixelAdjustPoint(Vector2f(0, 0), &inner, &canvas);
    // (0 - 0.25) + 10.25 = 10 in the canvas is a whole pixel, so the point
    // comes back at 10 - 10.25 = -0.25 in the element.
    EXPECT_FLOAT_EQ(shifted.x, -0.25f);
    EXPECT_FLOAT_EQ(shifted.y, 0.0f);
}

TEST_F(ScreenPointUtilityTest, PixelAdjustPointLeavesPointsAloneWhereThereIsNoGrid)
{
    UI::Canvas& world = NewCanvas("World", UI::kRenderModeWorld);
    RectTransform& element = NewRect("Element", Rectf(0, 0, 10, 10), &ObjectOf(world));
    const Vector2f point(10.3f, 4.2f);
    const Vector2f onWorld = UI::PixelAdjustPoint(point, &element, &world);
    EXPECT_EQ(onWorld.x, point.x);
    EXPECT_EQ(onWorld.y, point.y);
    const Vector2f noCanvas = UI::PixelAdjustPoint(point, &element, nullptr);
    EXPECT_EQ(noCanvas.x, point.x);
    const Vector2f noElement = UI::PixelAdjustPoint(point, nullptr, &world);
    EXPECT_EQ(noElement.y, point.y);
}

TEST_F(ScreenPointUtilityTest, PixelAdjustRectSnapsEachSide)
{
    UI::Canvas& canvas = NewScreenCanvas(1);
    RectTransform& element = NewRect("Element", Rectf(-50.3f, -20.2f, 100.6f, 40.4f), &ObjectOf(canvas));
    EXPECT_EQ(UI::PixelAdjustRect(&element, &canvas), Rectf(-50, -20, 100, 40));
    const Rectf plain = element.GetRect();
    EXPECT_EQ(UI::PixelAdjustRect(&element, nullptr), plain);
    EXPECT_EQ(UI::PixelAdjustRect(nullptr, &canvas), Rectf(0, 0, 0, 0));
}
}
