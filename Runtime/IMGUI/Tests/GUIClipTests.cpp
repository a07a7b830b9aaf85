// The clip stack: entries as groups push them, the mouse re-expressed in
// local coordinates, the GUI matrix, unbalanced stacks, and the device's
// matrices during repaint.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIState.h"

namespace
{
class GUIClipTest : public testing::Test
{
protected:
    GUIClipTest()
    {
        // A drag, because its delta is re-expressed in local coordinates along with the position;
        // the wheel's delta is not.
        event().type = InputEvent::kMouseDrag;
        Restart();
    }
    InputEvent& event() { return *state.currentEvent; }
    // Begins again with the mouse at (120, 130), moved by (4, -2).
    void Restart()
    {
        // Position and delta are written anew each time because the clip calls overwrite them in
        // the event with local values. Beginning from those leftovers would shift the numbers of
        // the next case.
        event().mousePosition[0] = 120.0f;
        event().mousePosition[1] = 130.0f;
        event().delta[0] = 4.0f;
        event().delta[1] = -2.0f;
        clip().Begin(event());
    }
    GUIClipState& clip() { return state.clipState; }
    Vector2f Mouse() { return Vector2f(event().mousePosition[0], event().mousePosition[1]); }
    Vector2f Delta() { return Vector2f(event().delta[0], event().delta[1]); }

    GUIControlState controls;
    // Holds on to the controls it is given, so it is declared after them.
    GUIState state{controls};
};

void ExpectRect(const Rectf& actual, const Rectf& expected, const char* name)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << name;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << name;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << name;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << name;
}

void ExpectVector(const Vector2f& actual, const Vector2f& expected, const char* name)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << name;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << name;
}
}

TEST_F(GUIClipTest, BeginPushesTheRootWhoseChildrenUseScreenCoordinates)
{
    ASSERT_EQ(clip().GetStack().size(), 1u);
    // The root reaches from -10000 to 30000 on both axes, but its corner is not the origin of its
    // children: the mouse stays at (120, 130) and does not become (10120, 10130).
    ExpectRect(clip().GetStack()[0].visibleRect, Rectf(-10000, -10000, 40000, 40000), "root");
    ExpectVector(Mouse(), Vector2f(120, 130), "mouse");
    ExpectVector(Delta(), Vector2f(4, -2), "delta");
    EXPECT_TRUE(clip().IsMouseInsideClip());
}

TEST_F(GUIClipTest, PushedEntries)
{
    struct Case
    {
        const char* name;
        bool hasParent;
        Rectf parent;  // pushed first, inside the root (screen coordinates)
        Rectf rect;    // pushed inside the parent
        Vector2f scroll;
        Rectf visible;
        Vector2f childOffset;
        Vector2f childOrigin;  // where the children's (0, 0) lies on the screen
        bool mouseInside;      // the mouse is at (120, 130)
    };
    // A rectangle is placed from its parent's child origin and cut to the parent's visible part;
    // what is cut off at the left or top goes into childOffset together with the scroll. In the
    // second case x = -30 in a parent at 100 starts at 70, is cut to 100 with width 80 - 30 = 50,
    // and the offset -30 leads from 100 back to 70. In the third, y runs from 80 to 130 and is cut
    // to 100, and the offset is -20 - 5 = -25.
    const Case cases[] = {
        {"inside the root at (-50, 20, 100, 30)", false, Rectf(), Rectf(-50, 20, 100, 30), Vector2f(5, 7),
         Rectf(-50, 20, 100, 30), Vector2f(5, 7), Vector2f(-45, 27), false},
        {"partly left of its parent", true, Rectf(100, 100, 200, 200), Rectf(-30, 10, 80, 50), Vector2f(0, 0),
         Rectf(100, 110, 50, 50), Vector2f(-30, 0), Vector2f(70, 110), true},
        {"partly above its parent, scrolled", true, Rectf(100, 100, 200, 200), Rectf(10, -20, 50, 50),
         Vector2f(0, -5), Rectf(110, 100, 50, 30), Vector2f(0, -25), Vector2f(110, 75), false},
        {"entirely outside its parent", true, Rectf(100, 100, 50, 50), Rectf(200, 0, 10, 10), Vector2f(0, 0),
         Rectf(300, 100, 0, 10), Vector2f(0, 0), Vector2f(300, 100), false},
    };
    for (const Case& c : cases)
    {
        Restart();
        if (c.hasParent)
            clip().Push(c.parent, Vector2f(), Vector2f(), false);
        clip().Push(c.rect, c.scroll, Vector2f(), false);
        const GUIClipEntry& top = clip().GetStack().back();
        ExpectRect(top.visibleRect, c.visible, c.name);
        ExpectRect(top.rect, c.rect, c.name);
        ExpectVector(top.childOffset, c.childOffset, c.name);
        ExpectVector(clip().Unclip(Vector2f(0, 0)), c.childOrigin, c.name);
        // The right and bottom edges do not belong to the clip: in the third case the visible part
        // runs from y = 100 to 130, and the mouse at y = 130 is outside.
        EXPECT_EQ(clip().IsMouseInsideClip(), c.mouseInside) << c.name;
        ExpectVector(Mouse(), Vector2f(120, 130) - c.childOrigin, c.name);
        // In local coordinates the visible part begins at minus the child offset: in the second
        // case at x = 30, because the first 30 units of the group are cut off.
        ExpectRect(clip().GetVisibleRectLocal(),
                   Rectf(-c.childOffset.x, -c.childOffset.y, c.visible.width, c.visible.height), c.name);
    }
}

TEST_F(GUIClipTest, AGroupOutsideItsParentNeverHoldsTheMouse)
{
    // The inner group keeps x = 300 but has a visible width of 0. The three positions are on its
    // left edge, within the 10 units it would cover uncut, and just left of it; y = 105 is within
    // its height, so x alone decides.
    for (float x : {300.0f, 305.0f, 299.0f})
    {
        Restart();
        // Restart has already begun a stack with its own mouse position. That stack is ended
        // before the new position goes into the event, because End writes the event's mouse
        // position too.
        clip().End(event());
        event().mousePosition[0] = x;
        event().mousePosition[1] = 105.0f;
        clip().Begin(event());
        clip().Push(Rectf(100, 100, 50, 50), Vector2f(), Vector2f(), false);
        clip().Push(Rectf(200, 0, 10, 10), Vector2f(), Vector2f(), false);
        EXPECT_FALSE(clip().IsMouseInsideClip()) << x;
    }
}

TEST_F(GUIClipTest, RenderOriginFollowsTheParentOrResets)
{
    clip().Push(Rectf(10, 20, 100, 100), Vector2f(3, 4), Vector2f(1, 1), true);
    ExpectVector(clip().GetStack().back().renderOrigin, Vector2f(3 + 10 + 1, 4 + 20 + 1), "reset");
    // Without a reset the origin is the parent's plus the render offset, (15 - 1 + 2, 25 + 2) =
    // (16, 27); the group's own position (5, 5) does not enter it.
    clip().Push(Rectf(5, 5, 10, 10), Vector2f(), Vector2f(2, 2), false);
    ExpectVector(clip().GetStack().back().renderOrigin, Vector2f(16, 27), "from the parent");
}

TEST_F(GUIClipTest, ClipAndUnclipGoThroughTheMatrixAndTheTopEntry)
{
    // Unclip applies the matrix to the local point and then adds the children's origin, giving
    // (55, 79). Clip first undoes the matrix and then subtracts the origin, giving (17, 7). Under
    // this scale the one is therefore not the inverse of the other.
    clip().Push(Rectf(40, 50, 100, 100), Vector2f(-7, 3), Vector2f(), false);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clip().SetMatrix(scale);
    // The children's origin lies at (40 - 7, 50 + 3) = (33, 53).
    ExpectVector(clip().Unclip(Vector2f(11, 13)), Vector2f(22 + 33, 26 + 53), "unclip");
    ExpectVector(clip().Clip(Vector2f(100, 120)), Vector2f(50 - 33, 60 - 53), "clip");
    // SetMatrix re-expresses the mouse at once, with no push in between: (120, 130) halves to (60,
    // 65), which is (27, 12) in the group.
    ExpectVector(Mouse(), Vector2f(60 - 33, 65 - 53), "the mouse follows");
    // Reset removes the root as well, so there is no top entry to convert with, and both
    // directions answer (0, 0).
    clip().Reset();
    ExpectVector(clip().Unclip(Vector2f(11, 13)), Vector2f(0, 0), "empty stack");
    ExpectVector(clip().Clip(Vector2f(11, 13)), Vector2f(0, 0), "empty stack");
}

TEST_F(GUIClipTest, PopOnTheRootIsRefused)
{
    ConsoleCapture console;
    // Only the root is on the stack here. Pop logs and leaves it in place, so later conversions
    // still have an entry to work from.
    clip().Pop();
    EXPECT_NE(console.Text().find("Invalid GUIClip stack popping"), std::string::npos);
    EXPECT_EQ(clip().GetStack().size(), 1u);
}

TEST_F(GUIClipTest, PushOnAnEmptyStackIsRefused)
{
    ConsoleCapture console;
    // Takes away even the root, which Pop would refuse to do; a push then has no parent to be cut
    // to.
    clip().Reset();
    clip().Push(Rectf(0, 0, 10, 10), Vector2f(), Vector2f(), false);
    EXPECT_NE(console.Text().find("GUIClip pushing empty stack not allowed."), std::string::npos);
    EXPECT_TRUE(clip().GetStack().empty());
}

TEST_F(GUIClipTest, EndReportsAnUnbalancedStack)
{
    const char* pushingMore =
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    const char* poppingMore =
        "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    struct Case
    {
        const char* name;
        int pushes;  // -1: the stack is emptied before End
        int64_t type;
        const char* message;  // null: nothing logged
    };
    // End expects to find exactly the root. The last two cases are just as unbalanced as the two
    // reported ones, so it is the event's type alone that silences the check.
    const Case cases[] = {
        {"balanced", 0, InputEvent::kMouseDown, nullptr},
        {"one push too many", 1, InputEvent::kMouseDown, pushingMore},
        {"one pop too many", -1, InputEvent::kRepaint, poppingMore},
        {"ignored events are not checked", 1, InputEvent::kIgnore, nullptr},
        {"used events are not checked", -1, InputEvent::kUsed, nullptr},
    };
    for (const Case& c : cases)
    {
        // The type is set for Begin and End alike, because End reads it to decide whether to check
        // the stack.
        event().type = c.type;
        clip().Begin(event());
        for (int i = 0; i < c.pushes; ++i)
            clip().Push(Rectf(10, 10, 50, 50), Vector2f(), Vector2f(), false);
        if (c.pushes < 0)
            clip().Reset();
        // Starts after the pushes, so that only the output of End is examined. Both messages
        // contain the word "GUIClip", which is why its absence shows that neither was logged.
        ConsoleCapture console;
        clip().End(event());
        if (c.message)
            EXPECT_NE(console.Text().find(c.message), std::string::npos) << c.name;
        else
            EXPECT_EQ(console.Text().find("GUIClip"), std::string::npos) << c.name;
    }
}

TEST_F(GUIClipTest, AfterEndTheMouseIsInScreenCoordinatesAgain)
{
    clip().Push(Rectf(40, 50, 100, 100), Vector2f(), Vector2f(), false);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 3, 1));
    clip().SetMatrix(scale);
    // The group is popped but the matrix is never set back, so End itself has to undo the scale of
    // 2 and 3 to return the mouse to (120, 130).
    clip().Pop();
    clip().End(event());
    ExpectVector(Mouse(), Vector2f(120, 130), "mouse");
    ExpectVector(Delta(), Vector2f(4, -2), "delta");
}

TEST_F(GUIClipTest, ASingularMatrixIsRefused)
{
    clip().Push(Rectf(40, 50, 100, 100), Vector2f(), Vector2f(), false);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clip().SetMatrix(scale);
    // Copies taken while the valid matrix is in force; a refused matrix must leave the matrix, its
    // inverse and the event exactly at these values.
    const Matrix4x4f inverse = clip().GetInverseMatrix();
    const Vector2f mouse = Mouse();
    const Vector2f delta = Delta();
    // A 0 on the z axis alone would still map x and y one to one, yet it is refused like a 0 on x,
    // since either leaves the matrix without an inverse.
    for (Vector3f zeroAxis : {Vector3f(1, 1, 0), Vector3f(0, 1, 1)})
    {
        Matrix4x4f singular;
        singular.SetScale(zeroAxis);
        ConsoleCapture console;
        clip().SetMatrix(singular);
        EXPECT_NE(console.Text().find("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                      "invertible. Did you scale by 0 on Z-axis?"),
                  std::string::npos);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(clip().GetMatrix()[i], scale[i]);
            EXPECT_EQ(clip().GetInverseMatrix()[i], inverse[i]);
        }
        ExpectVector(Mouse(), mouse, "mouse kept");
        ExpectVector(Delta(), delta, "delta kept");
    }
}

TEST_F(GUIClipTest, TheWheelKeepsItsDeltaOtherEventsGetTheirsReExpressed)
{
    struct Case
    {
        int64_t type;
        Vector2f delta;
    };
    // Under a matrix scaling by 2 the drag's movement halves; the wheel's scroll amount stays.
    for (const Case& c : {Case{6, Vector2f(4, -2)}, Case{InputEvent::kMouseDrag, Vector2f(2, -1)}})
    {
        event().type = c.type;
        event().delta[0] = 4.0f;
        event().delta[1] = -2.0f;
        clip().Begin(event());
        Matrix4x4f scale;
        scale.SetScale(Vector3f(2, 2, 1));
        clip().SetMatrix(scale);
        // A group only moves the origin, and a movement does not depend on the origin, so this
        // push changes neither expected delta.
        clip().Push(Rectf(10, 10, 100, 100), Vector2f(), Vector2f(), false);
        ExpectVector(Delta(), c.delta, c.type == 6 ? "wheel" : "drag");
    }
}

TEST(GUIClipTextureMatrix, MapsTheRectangleOntoTheOpaqueTexels)
{
    // The rectangle fills the texture except for a margin of 1/16 on each side. On x the scale is
    // (14/16) / 100 = 0.00875 and the offset 1/16 - 10 * 0.00875 = -0.025, so x = 10 gives 1/16
    // and x = 110 gives 15/16.
    const Matrix4x4f m = ComputeGUIClipTextureMatrix(Rectf(10, 20, 100, 50));
    const Vector3f corner = m.MultiplyPoint3(Vector3f(10, 20, 0));
    const Vector3f opposite = m.MultiplyPoint3(Vector3f(110, 70, 0));
    EXPECT_FLOAT_EQ(corner.x, 1.0f / 16);
    EXPECT_FLOAT_EQ(corner.y, 1.0f / 16);
    EXPECT_FLOAT_EQ(opposite.x, 15.0f / 16);
    EXPECT_FLOAT_EQ(opposite.y, 15.0f / 16);
    // Depth must not influence the texture lookup.
    EXPECT_EQ(m.Get(2, 2), 0.0f);
}

TEST(GUIClipTextureMatrix, AnEmptyRectangleLandsOnTheTransparentFrameWithoutNaN)
{
    struct Case
    {
        Rectf rect;
        int emptyAxis;
    };
    // A negative width, -4 in the last case, counts as empty just like 0.
    for (const Case& c : {Case{Rectf(10, 20, 100, 0), 1}, Case{Rectf(0, 0, 0, 30), 0}, Case{Rectf(0, 5, -4, 30), 0}})
    {
        const Matrix4x4f m = ComputeGUIClipTextureMatrix(c.rect);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(m[i])) << i;
        EXPECT_EQ(m.Get(c.emptyAxis, c.emptyAxis), 0.0f);
        // The offset has to be 0 as well as the scale: an offset of 1/16 would put every point on
        // the edge of the opaque part.
        EXPECT_EQ(m.Get(c.emptyAxis, 3), 0.0f);
        // Every point reads texel 0 on that axis: the transparent frame.
        EXPECT_EQ(m.MultiplyPoint3(Vector3f(37, 41, 0))[c.emptyAxis], 0.0f);
    }
}
