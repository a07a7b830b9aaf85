/*
 * Checks the rectangle and local position that a RectTransform derives from its anchors, pivot,
 * size delta and anchored position, and the messages sent when they change. The fixture gives each
 * rect a script that appends to one shared list; tests of messages build their rects, clear the
 * list, then make the change. In the cases here a side is the parent's side times the anchor span
 * plus the size delta, and the rectangle, measured from the pivot, starts at minus pivot times
 * size.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"
#include "Runtime/Player/Transform/RectTransform.h"

namespace
{
using UI::RectTransform;

class RectTransformTest : public ObjectModelTest
{
protected:
    // A game object whose hierarchy component is a RectTransform, with a
    // script that records the layout messages it receives.
    RectTransform& NewRect(const char* name, RectTransform* parent = nullptr)
    {
        Kyvex::GameObject& gameObject = NewBareGameObject(name);
        RectTransform& rect = Add<RectTransform>(gameObject);
        TestScript& script = Add<TestScript>(gameObject, name);
        script.methods = {"OnRectTransformDimensionsChange", "OnRectTransformRemoved"};
        // received.back() on the script is the message it just got; names outside the two methods
        // are skipped. The lambda holds the script by reference, so the script must outlive its
        // use.
        script.onMessage = [this, &script] {
            if (script.methods.count(script.received.back()))
                received.push_back(script.label + ":" + script.received.back());
        };
        // The script is added first, so messages sent by the parenting are recorded too, until a
        // test clears the list.
        if (parent)
            rect.SetParent(parent, kLocalPositionStays);
        return rect;
    }

    // A root of rectangle (0, 0, 200, 100) in its own space.
    RectTransform& NewParent()
    {
        RectTransform& parent = NewRect("parent");
        // With this pivot the local origin is the rectangle's lower left corner, so child
        // positions count from that corner.
        parent.SetPivot(Vector2f(0, 0));
        parent.SetSizeDelta(Vector2f(200, 100));
        return parent;
    }

    static void ExpectRect(const Rectf& rect, float x, float y, float width, float height)
    {
        EXPECT_FLOAT_EQ(rect.x, x);
        EXPECT_FLOAT_EQ(rect.y, y);
        EXPECT_FLOAT_EQ(rect.width, width);
        EXPECT_FLOAT_EQ(rect.height, height);
    }

    std::vector<std::string> received;
};
}

TEST_F(RectTransformTest, DefaultRectangleIsTheSizeDeltaAroundThePivot)
{
    RectTransform& rect = NewRect("rect");
    ExpectRect(rect.GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(RectTransformTest, StretchedChildFillsItsParent)
{
    RectTransform& parent = NewParent();
    ExpectRect(parent.GetRect(), 0, 0, 200, 100);
    RectTransform& child = NewRect("child", &parent);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetSizeDelta(Vector2f(0, 0));
    ExpectRect(child.GetRect(), -100, -50, 200, 100);
    // The local position is the child's pivot in the parent's space: (0.5 * 200, 0.5 * 100) =
    // (100, 50).
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(100, 50, 0));
}

// Keeping the world pose on re-parenting keeps a stretched rectangle's world
// size and place, although its anchors now stretch over another parent.
TEST_F(RectTransformTest, ReparentingWithTheWorldPoseKeepsTheWorldRectangle)
{
    RectTransform& parent = NewParent();
    RectTransform& child = NewRect("child", &parent);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetSizeDelta(Vector2f(0, 0));
    RectTransform& larger = NewRect("larger");
    larger.SetPivot(Vector2f(0, 0));
    larger.SetSizeDelta(Vector2f(400, 300));
    larger.SetLocalPosition(Vector3f(-30, -20, 0));
    // The child's pivot is at (100, 50) in the world; under larger, placed at (-30, -20), the same
    // point is local (130, 70).
    const Vector3f worldPosition = child.GetPosition();

    child.SetParent(&larger, kWorldPositionStays);
    ExpectRect(child.GetRect(), -100, -50, 200, 100);
    EXPECT_TRUE(CompareApproximately(child.GetPosition(), worldPosition, 1e-4f));
    // The size delta takes up the difference between the parents: 200 - 400 = -200 and 100 - 300 =
    // -200.
    EXPECT_EQ(child.GetSizeDelta(), Vector2f(-200, -200));

    // Keeping the local values instead lets the anchors stretch a rectangle
    // over its new parent.
    RectTransform& other = NewRect("other", &parent);
    other.SetAnchorMin(Vector2f(0, 0));
    other.SetAnchorMax(Vector2f(1, 1));
    other.SetSizeDelta(Vector2f(0, 0));
    other.SetParent(&larger, kLocalPositionStays);
    ExpectRect(other.GetRect(), -200, -150, 400, 300);
}

TEST_F(RectTransformTest, CornerAnchoredChildSitsAtItsAnchor)
{
    RectTransform& parent = NewParent();
    RectTransform& child = NewRect("child", &parent);
    child.SetAnchorMin(Vector2f(1, 1));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetPivot(Vector2f(1, 1));
    child.SetSizeDelta(Vector2f(20, 10));
    child.SetAnchoredPosition(Vector2f(-5, -5));
    // The anchor is the parent's corner (200, 100), and the offset of -5 puts the pivot at (195,
    // 95). That pivot is the child's own upper right corner, so its rectangle runs from (-20, -10)
    // to (0, 0).
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(195, 95, 0));
    ExpectRect(child.GetRect(), -20, -10, 20, 10);
}

TEST_F(RectTransformTest, ChangesBelowTheToleranceAreIgnored)
{
    RectTransform& rect = NewRect("rect");
    // Computes the rectangle now, so that a message from the first computation cannot be taken for
    // one from the changes below.
    rect.GetRect();
    received.clear();
    // Floats near 100 are about 0.0000076 apart, so this value does differ from 100 and is dropped
    // by the tolerance, not by rounding.
    rect.SetSizeDelta(Vector2f(100.00007f, 100.0f));
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100, 100));
    EXPECT_TRUE(received.empty());
    rect.SetSizeDelta(Vector2f(100.5f, 100.0f));
    EXPECT_EQ(received, std::vector<std::string>{"rect:OnRectTransformDimensionsChange"});
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition)
{
    RectTransform& rect = NewRect("rect");
    rect.GetRect();
    rect.SetLocalPosition(Vector3f(3, 4, 0));
    // A rect without a parent has its anchor at the origin here, so both positions agree. The
    // rectangle is measured from the pivot and does not move.
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(3, 4));
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100, 100));
    ExpectRect(rect.GetRect(), -50, -50, 100, 100);
}

TEST_F(RectTransformTest, ParentResizeUpdatesStretchedChildrenFirstAndMovesAnchoredOnes)
{
    RectTransform& parent = NewParent();
    RectTransform& stretched = NewRect("stretched", &parent);
    stretched.SetAnchorMin(Vector2f(0, 0));
    stretched.SetAnchorMax(Vector2f(1, 1));
    RectTransform& grandchild = NewRect("grandchild", &stretched);
    grandchild.SetAnchorMin(Vector2f(0, 0));
    grandchild.SetAnchorMax(Vector2f(1, 0));
    RectTransform& pinned = NewRect("pinned", &parent);
    pinned.SetAnchorMin(Vector2f(1, 1));
    pinned.SetAnchorMax(Vector2f(1, 1));
    // All four are computed before the clear, so the list then holds just what the resize sends.
    for (RectTransform* rect : {&parent, &stretched, &grandchild, &pinned})
        rect->GetRect();
    received.clear();

    parent.SetSizeDelta(Vector2f(300, 100));
    // The deepest rect reports first and the resized parent last. pinned sends nothing: its
    // anchors coincide, so its size does not depend on the parent and it only moves to the new
    // corner (300, 100). stretched becomes 300 * 1 + 100 = 400 wide, with the default size delta
    // of 100.
    EXPECT_EQ(received, (std::vector<std::string>{"grandchild:OnRectTransformDimensionsChange",
                                                  "stretched:OnRectTransformDimensionsChange",
                                                  "parent:OnRectTransformDimensionsChange"}));
    EXPECT_EQ(pinned.GetLocalPosition(), Vector3f(300, 100, 0));
    EXPECT_FLOAT_EQ(stretched.GetRect().width, 400.0f);
}

TEST_F(RectTransformTest, RemovingTheComponentTellsTheWholeHierarchy)
{
    RectTransform& parent = NewParent();
    NewRect("child", &parent);
    received.clear();
    // A normal deactivation sends nothing. The second reason reaches the child as well, although
    // only the parent is deactivated, and here the parent is told first.
    parent.Deactivate(Kyvex::kNormalDeactivate);
    EXPECT_TRUE(received.empty());
    parent.Deactivate(Kyvex::kDeprecatedDeactivateToggleForLevelLoad);
    EXPECT_EQ(received, (std::vector<std::string>{"parent:OnRectTransformRemoved", "child:OnRectTransformRemoved"}));
}

TEST_F(RectTransformTest, EmptyRectangleIsRecomputedOnEveryRead)
{
    RectTransform& rect = NewRect("rect");
    rect.SetSizeDelta(Vector2f(0, 0));
    ExpectRect(rect.GetRect(), 0, 0, 0, 0);
    rect.SetLocalPosition(Vector3f(0, 0, 0));
    ExpectRect(rect.GetRect(), 0, 0, 0, 0);
}

TEST_F(RectTransformTest, LayoutFieldsFollowTheTransformInTheStream)
{
    RectTransform& source = NewRect("source");
    source.SetAnchorMin(Vector2f(0.1f, 0.2f));
    source.SetAnchorMax(Vector2f(0.3f, 0.4f));
    source.SetAnchoredPosition(Vector2f(5, 6));
    source.SetSizeDelta(Vector2f(7, 8));
    source.SetPivot(Vector2f(0.9f, 1));
    std::vector<UInt8> bytes = WriteStream(source);
    // Ten floats of 4 bytes make 40: anchor min, anchor max, anchored position, size delta and
    // pivot. Comparing raw bytes fixes their order and that nothing follows them.
    std::vector<UInt8> tail(bytes.end() - 40, bytes.end());
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 8, 0.9f, 1};
    EXPECT_EQ(0, std::memcmp(tail.data(), expected, sizeof(expected)));
}

namespace
{
// Layout data as older files stored it: the anchored position under its
// former name "m_Position", without the size delta.
struct OldLayout
{
    Vector2f anchorMin{0, 0};
    Vector2f position{12, -3};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(anchorMin, "m_AnchorMin");
        transfer.Transfer(position, "m_Position");
    }
};
}

TEST_F(RectTransformTest, OlderDataFillsTheAnchoredPositionAndKeepsAbsentFields)
{
    RectTransform& rect = NewRect("old");
    rect.SetSizeDelta(Vector2f(30, 40));
    OldLayout stored;
    SafeReadStored(stored, "RectTransform", rect);
    // The record supplies these two values; the size delta set before the read and the default
    // pivot are absent from it and stay.
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0, 0));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(12, -3));
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(30, 40));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
}
