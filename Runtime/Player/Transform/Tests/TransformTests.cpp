/*
 * Exercises the transform hierarchy from outside: each test builds a few game objects, acts on
 * their transforms, then checks stored values, world poses, the messages that listeners received,
 * pending change bits and the validity of world matrix caches. Messages are compared as text
 * ending in a decimal bit mask, in which 1 stands for position, 2 for rotation, 8 for scale and 32
 * for a new parent. New transforms carry unsent construction bits, and linking objects sends
 * messages too, so most tests that count messages first send what is pending and clear the
 * listeners. Several later tests build the same hierarchy twice, drive each twin by a different
 * route and require the same end state. Tables of cases often share one transform or hierarchy, so
 * their rows depend on the order in which they stand.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "Runtime/Objects/HierarchyStructureVersion.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Adds to the object fixture the two steps the message tests share: making an object whose next
// message holds just the bits of the test's own action, and picking one kind of message out of a
// listener's record.
class TransformTest : public ObjectModelTest
{
protected:
    // A game object with a listener for the hierarchy messages, its
    // construction changes already announced.
    Kyvex::GameObject& Listened(const char* name, TransformListener** listener)
    {
        // The listener must be attached before the pending bits go out, and its record cleared
        // after. Without this, the first message a test provoked would also carry the position,
        // rotation and scale bits of construction, 11 instead of 1 for a plain move.
        Kyvex::GameObject& gameObject = NewGameObject(name);
        *listener = &Add<TransformListener>(gameObject);
        // A mask of 0 adds nothing of its own; the call sends and clears the bits already pending.
        TransformOf(gameObject).SendTransformChanged(0);
        (*listener)->received.clear();
        return gameObject;
    }

    // Returns the received messages that start with the prefix, in the order they came, and an
    // empty list if none do. The default prefix does not match "OnTransformChildrenChanged" or
    // "OnTransformParentChanged", so messages about structure stay out of a check on change masks.
    static std::vector<std::string> Changes(TransformListener& listener, const char* prefix = "OnTransformChanged")
    {
        std::vector<std::string> found;
        for (const std::string& message : listener.received)
        {
            // Searching backwards from position 0 can match at the very start alone, which makes
            // this a test for "starts with".
            if (message.rfind(prefix, 0) == 0)
                found.push_back(message);
        }
        return found;
    }
};

const float kEpsilon = 1e-4f;

// Takes +x to -z and +z to +x. The expected positions in the tests below rest on this direction of
// turn.
Quaternionf QuarterTurnAroundY()
{
    return AxisAngleToQuaternion(Vector3f::yAxis, float(M_PI / 2));
}
}

TEST_F(TransformTest, AFirstNotificationCarriesTheConstructionBits)
{
    // Made without Listened on purpose, as the unsent construction bits are what this test is
    // about.
    Kyvex::GameObject& gameObject = NewGameObject("New");
    TransformListener& listener = Add<TransformListener>(gameObject);
    TransformOf(gameObject).SetLocalPosition(Vector3f(1, 0, 0));
    // 11 is 1 + 2 + 8: the move's position bit is already among the construction bits, so one
    // message carries all three.
    EXPECT_EQ(Changes(listener), std::vector<std::string>{"OnTransformChanged:11"});
    // The first message cleared the construction bits, so this move reports its position bit
    // alone.
    TransformOf(gameObject).SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(Changes(listener).back(), "OnTransformChanged:1");
}

TEST_F(TransformTest, ReparentingAnnouncesItsMaskToTheObjectAndItsSubtree)
{
    // Keeping the local values may change the whole world pose, so the moved object gets position,
    // rotation and scale with the parent bit: 1 + 2 + 8 + 32 = 43. Keeping the world pose leaves
    // just 32. Descendants get 0x100 on top, and in the second case the position bit as well: 43 +
    // 256 = 299, and 32 + 256 + 1 = 289.
    struct Case
    {
        int option;
        const char* moved;
        const char* descendant;
    } cases[] = {
        {kLocalPositionStays, "OnTransformChanged:43", "OnTransformChanged:299"},  // 0x2b, 0x12b
        {kWorldPositionStays, "OnTransformChanged:32", "OnTransformChanged:289"},  // 0x20, 0x121
    };
    for (const Case& c : cases)
    {
        TransformListener *movedListener, *childListener, *oldListener, *newListener;
        Kyvex::GameObject& oldParent = Listened("Old", &oldListener);
        Kyvex::GameObject& newParent = Listened("New", &newListener);
        Kyvex::GameObject& moved = Listened("Moved", &movedListener);
        Kyvex::GameObject& child = Listened("Child", &childListener);
        // The child is linked before its parent moves, so that it is a descendant at the time of
        // the reparenting under test.
        SetParent(child, moved);
        SetParent(moved, oldParent);
        // The two links above sent messages of their own, which would otherwise be counted with
        // those of the reparenting.
        for (TransformListener* listener : {movedListener, childListener, oldListener, newListener})
            listener->received.clear();

        ASSERT_TRUE(TransformOf(moved).SetParent(&TransformOf(newParent), c.option));
        EXPECT_EQ(Changes(*movedListener), std::vector<std::string>{c.moved});
        EXPECT_EQ(Changes(*childListener), std::vector<std::string>{c.descendant});
        // The messages before and after a parent change go to the whole moved subtree, once each,
        // although the child's direct parent stays the same.
        for (TransformListener* listener : {movedListener, childListener})
        {
            EXPECT_EQ(Changes(*listener, "OnBeforeTransformParentChanged").size(), 1u);
            EXPECT_EQ(Changes(*listener, "OnTransformParentChanged").size(), 1u);
        }
        // The full record is compared, not a filtered one: both parents hear that their children
        // changed and get no transform change, since their own poses are untouched.
        EXPECT_EQ(oldListener->received, std::vector<std::string>{"OnTransformChildrenChanged"});
        EXPECT_EQ(newListener->received, std::vector<std::string>{"OnTransformChildrenChanged"});
        EXPECT_EQ(TransformOf(moved).GetParent(), &TransformOf(newParent));
        EXPECT_TRUE(TransformOf(oldParent).GetChildren().empty());
    }
}

// Tells two outcomes apart that both leave the hierarchy alone: asking for the present parent
// succeeds without doing anything, while a link that would close a cycle, to a descendant or to
// itself, answers false.
TEST_F(TransformTest, RefusedReparentingChangesNothing)
{
    TransformListener* listener;
    Kyvex::GameObject& parent = Listened("Parent", &listener);
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    listener->received.clear();

    EXPECT_TRUE(TransformOf(child).SetParent(&TransformOf(parent)));  // already its parent
    EXPECT_FALSE(TransformOf(parent).SetParent(&TransformOf(child)));  // own descendant
    EXPECT_FALSE(TransformOf(parent).SetParent(&TransformOf(parent)));
    // The empty record covers all three calls above, so neither the accepted request nor the
    // refused ones may send anything, not even to announce a change that is then dropped.
    EXPECT_TRUE(listener->received.empty());
    EXPECT_EQ(TransformOf(parent).GetParent(), nullptr);
    EXPECT_EQ(TransformOf(child).GetParent(), &TransformOf(parent));
}

TEST_F(TransformTest, ReparentingDuringActivationIsRefused)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    Kyvex::GameObject& elsewhere = NewGameObject("Elsewhere");
    SetParent(child, parent);
    TestComponent& component = Add<TestComponent>(child);
    // Starts as true so that the check below also fails if the callback did not run at all.
    bool moved = true;
    // Runs while the parent's deactivation is passing through the child, the moment at which the
    // hierarchy must not change under the walk.
    component.onDeactivate = [&] { moved = TransformOf(child).SetParent(&TransformOf(elsewhere)); };
    LogCapture log;
    parent.SetActive(false);
    // The callback holds references to this test's locals, so it is dropped here; a later
    // deactivation of the component could otherwise reach them after they are gone.
    component.onDeactivate = nullptr;
    EXPECT_FALSE(moved);
    EXPECT_EQ(log.messages, std::vector<std::string>{"Cannot change GameObject hierarchy while activating or deactivating the parent."});
    // The message is logged against the transform that was asked to move, not against the parent
    // being deactivated.
    EXPECT_EQ(log.instanceIDs, std::vector<int>{TransformOf(child).GetInstanceID()});
    EXPECT_EQ(TransformOf(child).GetParent(), &TransformOf(parent));
}

TEST_F(TransformTest, MovingUnderAnInactiveParentDeactivatesTheSubtree)
{
    Kyvex::GameObject& inactive = NewGameObject("Inactive");
    inactive.SetActive(false);
    Kyvex::GameObject& moved = NewGameObject("Moved");
    Add<TestComponent>(moved, "moved");
    // Cleared after the component was added, so that the journal below holds just what the
    // reparenting causes.
    Journal().clear();
    SetParent(moved, inactive);
    // The moved object was not switched off itself; it counts as inactive because its new parent
    // is, and its component is told so once.
    EXPECT_FALSE(moved.IsActive());
    EXPECT_EQ(Journal(), std::vector<std::string>{"Deactivate:moved:0"});
}

// A local point is scaled, then rotated, then offset by the parent; setting a world position
// undoes these steps in reverse order.
TEST_F(TransformTest, WorldPositionFollowsParentRotationAndScale)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    TransformOf(parent).SetLocalPosition(Vector3f(10, 0, 0));
    TransformOf(parent).SetLocalRotation(QuarterTurnAroundY());
    TransformOf(parent).SetLocalScale(Vector3f(2, 2, 2));
    SetParent(child, parent);
    TransformOf(child).SetLocalPosition(Vector3f(1, 0, 0));

    // Scaling (1, 0, 0) by 2 gives (2, 0, 0), the quarter turn takes it to (0, 0, -2), and the
    // parent's position adds 10 on x.
    EXPECT_TRUE(CompareApproximately(TransformOf(child).GetPosition(), Vector3f(10, 0, -2), kEpsilon));
    TransformOf(child).SetPosition(Vector3f(10, 4, 0));
    // (10, 4, 0) less the parent's position is (0, 4, 0); the turn around y leaves it as it is,
    // and dividing by the scale of 2 gives (0, 2, 0).
    EXPECT_TRUE(CompareApproximately(TransformOf(child).GetLocalPosition(), Vector3f(0, 2, 0), kEpsilon));
    EXPECT_TRUE(CompareApproximately(TransformOf(child).GetPosition(), Vector3f(10, 4, 0), kEpsilon));
}

// The local values are recomputed so that the new parent's pose cancels out. Here the local
// position becomes (-1.5, 1, -2): doubled to (-3, 2, -4), turned to (-4, 2, 3) and moved by 5 on
// x, it is (1, 2, 3) again.
TEST_F(TransformTest, KeepingTheWorldPoseRestoresPositionRotationAndScale)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    TransformOf(parent).SetLocalPosition(Vector3f(5, 0, 0));
    TransformOf(parent).SetLocalRotation(QuarterTurnAroundY());
    TransformOf(parent).SetLocalScale(Vector3f(2, 2, 2));
    TransformOf(child).SetLocalPosition(Vector3f(1, 2, 3));
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(parent), kWorldPositionStays));

    EXPECT_TRUE(CompareApproximately(TransformOf(child).GetPosition(), Vector3f(1, 2, 3), kEpsilon));
    EXPECT_TRUE(CompareApproximately(TransformOf(child).GetRotation(), Quaternionf::identity(), kEpsilon));
    // A world scale of 1 under a parent scaled by 2 needs a local scale of 0.5.
    EXPECT_TRUE(CompareApproximately(TransformOf(child).GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f), kEpsilon));
}

// The child's tilt around x under unequal y and z scales of the parent shears its world matrix.
// Transposing the rotation part would not invert such a matrix, so the check tells a real inverse
// from that shortcut.
TEST_F(TransformTest, WorldMatricesInvertEachOther)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    TransformOf(parent).SetLocalPosition(Vector3f(3, -1, 2));
    TransformOf(parent).SetLocalRotation(QuarterTurnAroundY());
    TransformOf(parent).SetLocalScale(Vector3f(1, 2, 4));
    SetParent(child, parent);
    TransformOf(child).SetLocalPosition(Vector3f(1, 1, 1));
    TransformOf(child).SetLocalRotation(AxisAngleToQuaternion(Vector3f::xAxis, 0.3f));

    Matrix4x4f toWorld = TransformOf(child).GetLocalToWorldMatrix();
    // The matrix and GetPosition must place the child's origin at the same world point.
    EXPECT_TRUE(CompareApproximately(toWorld.MultiplyPoint3(Vector3f::zero), TransformOf(child).GetPosition(), kEpsilon));
    EXPECT_TRUE((TransformOf(child).GetWorldToLocalMatrix() * toWorld).IsIdentity(kEpsilon));

    TransformOf(parent).SetLocalScale(Vector3f(0, 2, 4));  // a flattened axis inverts to 0, not infinity
    Matrix4x4f toLocal = TransformOf(parent).GetWorldToLocalMatrix();
    // Just finiteness is asked for here, over all 16 elements, so that a division by the zero
    // scale cannot slip into any of them.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(toLocal[i])) << i;
}

// The rotation given is in world space: the local one must be worked out against the parent's
// quarter turn for the world rotation to come out as the target.
TEST_F(TransformTest, SetRotationSafeSetsTheWorldRotation)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    TransformOf(parent).SetLocalRotation(QuarterTurnAroundY());
    SetParent(child, parent);
    Quaternionf target = AxisAngleToQuaternion(Vector3f::xAxis, 0.5f);
    TransformOf(child).SetRotationSafe(target);
    EXPECT_TRUE(CompareApproximately(TransformOf(child).GetRotation(), target, kEpsilon));
    // A quaternion of length zero has no direction to normalise. The identity that replaces it
    // becomes the local rotation, so the child then has its parent's world rotation rather than a
    // world rotation of identity.
    TransformOf(child).SetRotationSafe(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(TransformOf(child).GetLocalRotation(), Quaternionf::identity());
}

TEST(TransformScale, ScaleTypesFollowTheLocalScale)
{
    // The type depends on whether the axes are within tolerance of 1, whether they are equal, and
    // how many are negative. 1.00005 still counts as 1. Two negative axes cancel as mirrors and
    // give the plain non-uniform type; one or three leave a mirror, and that outranks uniformity,
    // as (-2, -2, -2) shows.
    struct Case
    {
        Vector3f scale;
        int type;
    } cases[] = {
        {{1, 1, 1}, kNoScaleTransform},
        {{1.00005f, 1, 1}, kNoScaleTransform},
        {{2, 2, 2}, kUniformScaleTransform},
        {{1, 2, 3}, kNonUniformScaleTransform},
        {{-1, -2, 3}, kNonUniformScaleTransform},
        {{-1, 2, 3}, kOddNegativeScaleTransform},
        {{-2, -2, -2}, kOddNegativeScaleTransform},
    };
    // Made without the fixture or a game object, so the test has to destroy it itself at the end.
    Transform& transform = *NewObject<Transform>(kMemBaseObject, 0);
    for (const Case& c : cases)
    {
        transform.SetLocalScale(c.scale);
        EXPECT_EQ(transform.GetScaleType(), c.type) << c.scale.x << "," << c.scale.y << "," << c.scale.z;
    }
    DestroyAndFreeObject(&transform);
}

// Covers root, depth, ancestry and sibling order on one small tree, Root over A and B, with C
// below A.
TEST_F(TransformTest, HierarchyQueries)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& a = NewGameObject("A");
    Kyvex::GameObject& b = NewGameObject("B");
    Kyvex::GameObject& c = NewGameObject("C");
    SetParent(a, root);
    SetParent(b, root);
    SetParent(c, a);
    // Depth counts the links up to the root: C to A to Root is 2, and the root itself is at 0.
    EXPECT_EQ(TransformOf(c).GetHierarchyDepth(), 2);
    EXPECT_EQ(TransformOf(root).GetHierarchyDepth(), 0);
    EXPECT_EQ(&TransformOf(c).GetRoot(), &TransformOf(root));
    // A transform counts as a child of itself, and any ancestor will do, not just the direct
    // parent.
    EXPECT_TRUE(TransformOf(c).IsChildOf(TransformOf(c)));
    EXPECT_TRUE(TransformOf(c).IsChildOf(TransformOf(root)));
    EXPECT_FALSE(TransformOf(c).IsChildOf(TransformOf(b)));

    // B was linked second, so moving it to index 0 shifts A back by one; the list's order is the
    // sibling order.
    TransformOf(b).SetSiblingIndex(0, true);
    EXPECT_EQ(TransformOf(root).GetChildren(), (Transform::TransformList{&TransformOf(b), &TransformOf(a)}));
    TransformOf(b).SetSiblingIndex(-1, true);  // past the end: last
    EXPECT_EQ(TransformOf(root).GetChildren(), (Transform::TransformList{&TransformOf(a), &TransformOf(b)}));

    // Takes the entry out of A's list alone; C's own link to A stays until the next call replaces
    // it.
    TransformOf(c).RemoveFromParent();
    EXPECT_TRUE(TransformOf(a).GetChildren().empty());
    TransformOf(c).SetParent(nullptr);  // RemoveFromParent keeps the old link for destruction
}

// The setters store the broken values as given, and CheckConsistency then repairs them. The repair
// works per component: one infinite axis becomes 0 while the two finite ones keep their values.
TEST_F(TransformTest, LoadRepairZeroesNonFiniteValuesAndNormalisesTheRotation)
{
    Transform& transform = TransformOf(NewGameObject("Stored"));
    transform.SetLocalScale(Vector3f(std::nanf(""), 1, 1));
    transform.SetLocalPosition(Vector3f(INFINITY, 2, 3));
    transform.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    transform.CheckConsistency();
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(0, 1, 1));
    EXPECT_EQ(transform.GetScaleType(), 2);
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(0, 2, 3));
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf(0, 0, 0, 1));

    // The zero quaternion above has nothing to normalise and becomes identity. This one has a
    // length of 2 and is divided by it, which gives the same result by another path.
    transform.SetLocalRotation(Quaternionf(0, 0, 0, 2));
    transform.CheckConsistency();
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf(0, 0, 0, 1));
}

// Compares two kinds of silent write. Deferred ones compare the new value with the stored one and
// skip differences within a threshold; pending ones mark their bit whatever the value. Neither
// sends a message, so the pending bits are the result to check.
TEST_F(TransformTest, DeferredWritesIgnoreTinyChangesPendingWritesAlwaysMark)
{
    Transform& transform = TransformOf(NewGameObject("Animated"));
    // Clears the construction bits, which would otherwise be in every mask read below.
    transform.SendTransformChanged(0);
    transform.SetLocalRotation(QuarterTurnAroundY());
    transform.SendTransformChanged(0);
    const Quaternionf q = transform.GetLocalRotation();
    // Negating all four components gives the same rotation, so a deferred write of it must count
    // as no change even though every stored number differs.
    const Quaternionf negated(-q.x, -q.y, -q.z, -q.w);

    struct Case
    {
        const char* what;
        std::function<void(Transform&)> write;
        unsigned pending;
    };
    // The rows run in order on one transform, so their order matters. The -q row needs the quarter
    // turn still in place, before the next row writes identity, and the last row calls (2, 2, 2)
    // unchanged because an earlier row wrote it.
    const Case cases[] = {
        {"position within 1e-5", [](Transform& t) { t.SetLocalPositionDeferred(Vector3f(0.000005f, 0, 0)); }, 0},
        {"position beyond 1e-5", [](Transform& t) { t.SetLocalPositionDeferred(Vector3f(0.001f, 0, 0)); }, kPositionChanged},
        {"rotation -q over q", [&](Transform& t) { t.SetLocalRotationDeferred(negated); }, 0},
        {"rotation changed", [](Transform& t) { t.SetLocalRotationDeferred(Quaternionf::identity()); }, kRotationChanged},
        {"scale within 1e-5", [](Transform& t) { t.SetLocalScaleDeferred(Vector3f(1, 1.000001f, 1)); }, 0},
        {"scale changed", [](Transform& t) { t.SetLocalScaleDeferred(Vector3f(2, 2, 2)); }, kScaleChanged},
        // Pending writes have no threshold: an unchanged value still marks its bit.
        {"pending position unchanged", [](Transform& t) { t.SetLocalPositionPending(t.GetLocalPosition()); }, kPositionChanged},
        {"pending rotation unchanged", [](Transform& t) { t.SetLocalRotationPending(t.GetLocalRotation()); }, kRotationChanged},
        {"pending scale unchanged", [](Transform& t) { t.SetLocalScalePending(Vector3f(2, 2, 2)); }, kScaleChanged},
    };
    for (const Case& c : cases)
    {
        c.write(transform);
        EXPECT_EQ(transform.GetPendingChanges(), c.pending) << c.what;
        // Clears the bits this row left, so that the next row's mask starts from 0.
        transform.SendTransformChanged(0);
    }
    // Deferred writes must keep the scale type in step with the scale; the rows have left (2, 2,
    // 2) behind.
    EXPECT_EQ(transform.GetScaleType(), kUniformScaleTransform);
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf::identity());
}

// Deferred writes gather bits without a message; a flush from the root then tells each affected
// transform once, with its own bits and those from its ancestors joined in one mask.
TEST_F(TransformTest, FlushingSendsOneNotificationPerChangedSubtree)
{
    TransformListener *rootListener, *movedListener, *belowListener, *siblingListener;
    Kyvex::GameObject& root = Listened("Root", &rootListener);
    Kyvex::GameObject& moved = Listened("Moved", &movedListener);
    Kyvex::GameObject& below = Listened("Below", &belowListener);
    Kyvex::GameObject& sibling = Listened("Sibling", &siblingListener);
    SetParent(moved, root);
    SetParent(below, moved);
    SetParent(sibling, root);
    for (TransformListener* listener : {rootListener, movedListener, belowListener, siblingListener})
        listener->received.clear();

    TransformOf(moved).SetLocalPositionDeferred(Vector3f(1, 0, 0));
    TransformOf(below).SetLocalRotationDeferred(QuarterTurnAroundY());
    TransformOf(sibling).SetLocalScaleDeferred(Vector3f(3, 3, 3));
    // Nothing is sent before the flush, but reads that walk the chain already see the new values.
    EXPECT_TRUE(Changes(*movedListener).empty());
    // Point conversions see the deferred values at once.
    EXPECT_TRUE(CompareApproximately(TransformOf(below).GetPosition(), Vector3f(1, 0, 0), kEpsilon));

    TransformOf(root).FlushPendingChanges();
    // The root has no change of its own, and changes below it do not travel up.
    EXPECT_TRUE(Changes(*rootListener).empty());
    EXPECT_EQ(Changes(*movedListener), std::vector<std::string>{"OnTransformChanged:1"});
    // Its own rotation joins what reached it through the parent; 0x100 dropped.
    EXPECT_EQ(Changes(*belowListener), std::vector<std::string>{"OnTransformChanged:3"});
    EXPECT_EQ(Changes(*siblingListener), std::vector<std::string>{"OnTransformChanged:8"});
    // A flush must leave no bits behind on any transform, or the next one would announce the same
    // change again.
    for (Kyvex::GameObject* gameObject : {&root, &moved, &below, &sibling})
        EXPECT_EQ(TransformOf(*gameObject).GetPendingChanges(), 0u);

    // With no bits pending the second flush sends nothing, so the count stays at the one message
    // of the first.
    TransformOf(root).FlushPendingChanges();
    EXPECT_EQ(Changes(*movedListener).size(), 1u);
}

// The walks keep a short stack in their own frame; a hierarchy wider and
// deeper than that must still be walked whole.
TEST_F(TransformTest, FlushingReachesEveryTransformOfAWideAndDeepHierarchy)
{
    constexpr int kWidth = 150;
    constexpr int kDepth = 150;
    Kyvex::GameObject& root = NewGameObject("Root");
    std::vector<TransformListener*> wide(kWidth);
    std::vector<Kyvex::GameObject*> children;
    for (int i = 0; i < kWidth; ++i)
    {
        children.push_back(&Listened("Wide", &wide[size_t(i)]));
        SetParent(*children.back(), root);
    }
    // The deep chain hangs below the first of the wide children, so a single hierarchy has both a
    // long row and a long descent.
    Kyvex::GameObject* end = children.front();
    for (int i = 0; i < kDepth; ++i)
    {
        Kyvex::GameObject& next = NewGameObject("Deep");
        SetParent(next, *end);
        end = &next;
    }
    TransformListener& deepest = Add<TransformListener>(*end);
    // Sends the construction bits of the deep objects, which were made without Listened, and
    // anything the links left pending; the records are cleared afterwards.
    TransformOf(root).FlushPendingChanges();
    for (TransformListener* listener : wide)
        listener->received.clear();
    deepest.received.clear();

    // All 150 children are written before the one flush, so every one of them is a changed subtree
    // of its own.
    for (Kyvex::GameObject* child : children)
        TransformOf(*child).SetLocalPositionDeferred(Vector3f(1, 0, 0));
    TransformOf(root).FlushPendingChanges();
    for (int i = 0; i < kWidth; ++i)
    {
        EXPECT_EQ(Changes(*wide[size_t(i)]), std::vector<std::string>{"OnTransformChanged:1"}) << "child " << i;
        EXPECT_EQ(TransformOf(*children[size_t(i)]).GetPendingChanges(), 0u) << "child " << i;
    }
    // The listener 150 levels down hears of the first child's move exactly once, however far the
    // walk had to descend.
    EXPECT_EQ(Changes(deepest).size(), 1u);
    // The deep transforms have no local offset, so the x of 1 comes entirely from the wide child
    // at the top of the chain.
    EXPECT_TRUE(CompareApproximately(TransformOf(*end).GetPosition(), Vector3f(1, 0, 0), kEpsilon));
}

// A flush passes a quiet leaf without a notification of its own: twin
// hierarchies, one flushed, the other notified transform by transform
// (parents first) with each one's pending bits, must end alike: pending
// bits, caches and every message.
TEST_F(TransformTest, AFlushLeavesEachLeafAsItsOwnNotificationWould)
{
    // Root > {Quiet, Heard, Arm > Hand}, in this order.
    enum Node { kRoot, kQuiet, kHeard, kArm, kHand, kNodes };
    // Gives each node's parent by index, -1 for none. A parent stands before its children, so each
    // node can be linked as soon as it is made, and the plain loop over a twin below visits
    // parents first.
    const int parents[kNodes] = {-1, kRoot, kRoot, kRoot, kArm};
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, unsigned>> pending;  // node, bits added
    };
    const Case cases[] = {
        {"positions of leaves", {{kQuiet, kPositionChanged}, {kHeard, kPositionChanged}, {kHand, kPositionChanged}}},
        {"a parent change on a quiet and on a heard leaf", {{kQuiet, kParentChanged}, {kHeard, kParentChanged}}},
        {"a sibling order change", {{kQuiet, kSiblingOrderChanged}, {kHeard, kSiblingOrderChanged}}},
        {"a transform with children", {{kArm, kRotationChanged}, {kQuiet, kScaleChanged}}},
        {"the root", {{kRoot, kPositionChanged}, {kQuiet, kPositionChanged}}},
    };
    for (const Case& c : cases)
    {
        // Twin 0 is flushed from its root, twin 1 is notified one transform at a time.
        std::vector<Kyvex::GameObject*> twins[2];
        std::vector<TransformListener*> listeners[2];
        for (int twin = 0; twin < 2; ++twin)
        {
            for (int node = 0; node < kNodes; ++node)
            {
                TransformListener* listener = nullptr;
                // The quiet node gets no listener, and its entry in the listener list stays null;
                // later loops test for that before they use it.
                twins[twin].push_back(node == kQuiet ? &NewGameObject("Node") : &Listened("Node", &listener));
                listeners[twin].push_back(listener);
                if (parents[node] >= 0)
                    SetParent(*twins[twin].back(), *twins[twin][size_t(parents[node])]);
            }
            TransformOf(*twins[twin][kRoot]).FlushPendingChanges();
            for (size_t node = 0; node < kNodes; ++node)
            {
                Matrix4x4f world;
                // Reading the matrix fills the cache. With all caches valid at the start, the
                // comparison at the end shows which of them each route invalidated.
                TransformOf(*twins[twin][node]).GetLocalToWorldMatrix(world);
                if (listeners[twin][node] != nullptr)
                    listeners[twin][node]->received.clear();
            }
            // Sets the bits directly without altering a value, so both twins start from the same
            // masks whatever the setters would do.
            for (const auto& [node, bits] : c.pending)
                TransformOf(*twins[twin][size_t(node)]).AddPendingChanges(bits);
        }
        TransformOf(*twins[0][kRoot]).FlushPendingChanges();
        // The bits are read at each node's turn, after its ancestors were notified, so a node left
        // with none by then gets no call of its own.
        for (Kyvex::GameObject* node : twins[1])
            if (unsigned bits = TransformOf(*node).GetPendingChanges())
                TransformOf(*node).SendTransformChanged(bits);
        for (size_t node = 0; node < kNodes; ++node)
        {
            const Transform& flushed = TransformOf(*twins[0][node]);
            const Transform& notified = TransformOf(*twins[1][node]);
            EXPECT_EQ(flushed.GetPendingChanges(), 0u) << c.what << ", node " << node;
            EXPECT_EQ(notified.GetPendingChanges(), 0u) << c.what << ", node " << node;
            // The cache is compared as well as the bits and messages, since a quiet leaf has no
            // listener that could reveal a skipped invalidation.
            EXPECT_EQ(flushed.HasValidWorldMatrixCache(), notified.HasValidWorldMatrixCache()) << c.what << ", node " << node;
            if (listeners[0][node] != nullptr)
            {
                EXPECT_EQ(listeners[0][node]->received, listeners[1][node]->received) << c.what << ", node " << node;
            }
        }
    }
}

// A silent flush must leave each transform as the message walk would:
// twin hierarchies, one flushed each way, compared transform by transform;
// a flush that would send a message changes nothing and answers false.
TEST_F(TransformTest, ASilentFlushLeavesWhatTheMessageFlushLeaves)
{
    // Root > {Arm > {Hand, Finger > Tip}, Leg}, in this order.
    enum Node { kRoot, kArm, kHand, kFinger, kTip, kLeg, kNodes };
    // Parent indices again, with each parent before its children so that the links can be made in
    // one pass.
    const int parents[kNodes] = {-1, kRoot, kArm, kArm, kFinger, kRoot};
    struct Case
    {
        const char* what;
        std::vector<int> written;  // pending position writes
        int listening;             // a listener's node, -1 for none
        int reparented;            // a pending parent change's node, -1 for none
        // Makes the callback passed to the flush answer true for Tip.
        bool refuseTip;
        // The answer expected from the flush: true if it went through, false if it had to leave
        // all as it was.
        bool silent;
    };
    // A listener spoils the silence when a change reaches it, not when the walk merely passes it:
    // writing Tip leaves a listener on Arm unconcerned, while writing Finger reaches one on Tip. A
    // parent change refuses with no listener present. The last row refuses too, although Tip has
    // no change and lies beside the written Hand, not below it.
    const Case cases[] = {
        {"nothing pending", {}, -1, -1, false, true},
        {"the root and what is below it", {kRoot}, -1, -1, false, true},
        {"two subtrees", {kHand, kTip, kLeg}, -1, -1, false, true},
        {"a listener on a transform passed through", {kTip}, kArm, -1, false, true},
        {"a listener below a written transform", {kFinger}, kTip, -1, false, false},
        {"a listener on the written transform", {kHand}, kHand, -1, false, false},
        {"a parent change", {kHand}, -1, kLeg, false, false},
        {"a refused transform", {kHand}, -1, -1, true, false},
    };
    for (const Case& c : cases)
    {
        std::vector<Kyvex::GameObject*> twins[2];
        for (auto& nodes : twins)
        {
            for (int node = 0; node < kNodes; ++node)
            {
                nodes.push_back(&NewGameObject("Node"));
                if (parents[node] >= 0)
                    SetParent(*nodes.back(), *nodes[size_t(parents[node])]);
            }
            if (c.listening >= 0)
                Add<TransformListener>(*nodes[size_t(c.listening)]);
            // Comes after the listener is added and the links are made, so that all nodes start
            // without pending bits.
            TransformOf(*nodes[kRoot]).FlushPendingChanges();
            for (Kyvex::GameObject* node : nodes)
            {
                Matrix4x4f world;
                TransformOf(*node).GetLocalToWorldMatrix(world);
            }
            // The pending setter marks its bit without a threshold, so each node named in the row
            // is sure to have a change.
            for (int node : c.written)
                TransformOf(*nodes[size_t(node)]).SetLocalPositionPending(Vector3f(1, 2, 3));
            if (c.reparented >= 0)
                TransformOf(*nodes[size_t(c.reparented)]).AddPendingChanges(kParentChanged);
        }
        // Reduces a hierarchy to what the flush may alter, the pending bits and the cache validity
        // of each node, so that two of them can be compared as plain lists.
        auto state = [](const std::vector<Kyvex::GameObject*>& nodes) {
            std::vector<std::pair<unsigned, bool>> found;
            for (Kyvex::GameObject* node : nodes)
                found.push_back({TransformOf(*node).GetPendingChanges(), TransformOf(*node).HasValidWorldMatrixCache()});
            return found;
        };
        const auto before = state(twins[0]);
        // Static, so that the lambda below can read it without a capture. A static keeps its value
        // between rows, hence the assignment in each round; it names Tip of twin 0, the twin that
        // is flushed silently.
        static Transform* refused = nullptr;
        refused = c.refuseTip ? &TransformOf(*twins[0][kTip]) : nullptr;
        const bool flushed =
            TransformOf(*twins[0][kRoot]).FlushPendingChangesIfSilent([](const Transform& t) { return &t == refused; });
        EXPECT_EQ(flushed, c.silent) << c.what;
        // The second twin takes the ordinary flush and serves as the model for a successful silent
        // one. After a refusal it is not needed, as the first twin is compared with its own
        // earlier state.
        if (c.silent)
            TransformOf(*twins[1][kRoot]).FlushPendingChanges();
        EXPECT_EQ(state(twins[0]), c.silent ? state(twins[1]) : before) << c.what;
    }
}

// However many transforms a silent flush notifies (the records it gathers
// before clearing them have room for a set number; past it the flush walks
// again), it leaves each as the message walk does: a root over a row of
// leaves, two in three written, twins flushed each way.
TEST_F(TransformTest, ASilentFlushOfManyLeavesLeavesWhatTheMessageFlushLeaves)
{
    // Two in three leaves are written, so the number of changed leaves differs from the number of
    // leaves. 62 to 65 step across 64 leaves, and 96, 97 and 98 give 64, 65 and 66 written ones,
    // which steps across 64 changes.
    for (const int leaves : {1, 62, 63, 64, 65, 96, 97, 98, 200})
    {
        std::vector<Kyvex::GameObject*> twins[2];
        for (auto& nodes : twins)
        {
            nodes.push_back(&NewGameObject("Root"));
            for (int i = 0; i < leaves; ++i)
            {
                nodes.push_back(&NewGameObject("Leaf"));
                SetParent(*nodes.back(), *nodes.front());
            }
            // Starts both twins without pending bits, and the loop below gives them valid caches,
            // so any difference at the end comes from the flushes.
            TransformOf(*nodes.front()).FlushPendingChanges();
            for (Kyvex::GameObject* node : nodes)
            {
                Matrix4x4f world;
                TransformOf(*node).GetLocalToWorldMatrix(world);
            }
            // Begins at 1 to leave out the root, then skips each third leaf: leaves 1 and 2 are
            // written, 3 is not.
            for (size_t i = 1; i < nodes.size(); ++i)
                if (i % 3 != 0)
                    TransformOf(*nodes[i]).SetLocalPositionPending(Vector3f(1, 2, 3));
        }
        // With no callback and no listeners there is nothing to refuse, so the answer must be true
        // for every size.
        EXPECT_TRUE(TransformOf(*twins[0].front()).FlushPendingChangesIfSilent(nullptr)) << leaves;
        TransformOf(*twins[1].front()).FlushPendingChanges();
        for (size_t i = 0; i < twins[0].size(); ++i)
        {
            const Transform& flushed = TransformOf(*twins[0][i]);
            const Transform& notified = TransformOf(*twins[1][i]);
            EXPECT_EQ(flushed.GetPendingChanges(), notified.GetPendingChanges()) << leaves << " leaves, node " << i;
            EXPECT_EQ(flushed.HasValidWorldMatrixCache(), notified.HasValidWorldMatrixCache())
                << leaves << " leaves, node " << i;
            // Checks against a fixed expectation, not just the twin, so that both flushes being
            // wrong in the same way would show. The root and each third leaf were not written and
            // had no change above them, so their caches must still be valid.
            EXPECT_EQ(flushed.HasValidWorldMatrixCache(), i % 3 == 0) << leaves << " leaves, node " << i;
        }
    }
}

// The silent flush's walk outgrows its own frame on a wide and deep
// hierarchy (every wide transform has children, so all of them wait in the
// walk at once): every transform is still cleared, and a listener on the
// transform reached last (the first wide one's child: the walk takes the
// waiting transforms last in first out) still leaves everything as it was.
TEST_F(TransformTest, ASilentFlushOfAWideAndDeepHierarchyClearsAllOrNothing)
{
    constexpr int kWidth = 150;
    constexpr int kDepth = 150;
    // The first round expects every change to be cleared, the second that a single listener, found
    // at the end of the walk, keeps everything as it was.
    for (const bool listenerReachedLast : {false, true})
    {
        Kyvex::GameObject& root = NewGameObject("Root");
        // The indices matter below: 0 is the root, 1 to 150 the wide transforms, 151 to 300 the
        // deep chain and 301 to 449 the leaves.
        std::vector<Kyvex::GameObject*> nodes{&root};
        for (int i = 0; i < kWidth; ++i)
        {
            nodes.push_back(&NewGameObject("Wide"));
            SetParent(*nodes.back(), root);
        }
        // The chain starts at the last wide transform, the one a last in first out walk takes up
        // first.
        Kyvex::GameObject* end = nodes.back();
        for (int i = 0; i < kDepth; ++i)
        {
            nodes.push_back(&NewGameObject("Deep"));
            SetParent(*nodes.back(), *end);
            end = nodes.back();
        }
        Kyvex::GameObject* reachedLast = nullptr;
        // Gives a leaf to each wide transform but the last, which already has the deep chain below
        // it, so that none of the 150 is a leaf itself.
        for (int i = 1; i < kWidth; ++i)
        {
            nodes.push_back(&NewGameObject("Leaf"));
            SetParent(*nodes.back(), *nodes[size_t(i)]);
            // Keeps the first leaf made, the child of wide transform 1, which such a walk comes to
            // last.
            reachedLast = reachedLast ? reachedLast : nodes.back();
        }
        // Added before the flush and the cache reads, so that the listener's own setup leaves no
        // pending bits behind.
        if (listenerReachedLast)
            Add<TransformListener>(*reachedLast);
        TransformOf(root).FlushPendingChanges();
        for (Kyvex::GameObject* node : nodes)
        {
            Matrix4x4f world;
            TransformOf(*node).GetLocalToWorldMatrix(world);
        }
        // Writes the wide transforms alone; those below them are affected through their parents
        // and have no bits of their own.
        for (size_t i = 1; i <= size_t(kWidth); ++i)
            TransformOf(*nodes[i]).SetLocalPositionPending(Vector3f(1, 0, 0));

        EXPECT_EQ(TransformOf(root).FlushPendingChangesIfSilent(nullptr), !listenerReachedLast);
        for (size_t i = 1; i < nodes.size(); ++i)
        {
            const bool written = i <= size_t(kWidth);
            // After a refusal the 150 written transforms must still have their position bit,
            // including those the walk had passed before it met the listener. In every other case
            // the bits are 0.
            EXPECT_EQ(TransformOf(*nodes[i]).GetPendingChanges(), listenerReachedLast && written ? unsigned(kPositionChanged) : 0u) << "node " << i;
            // Each node but the root is written or lies below a written one, so a completed flush
            // invalidates all these caches and a refused one leaves all of them valid.
            EXPECT_EQ(TransformOf(*nodes[i]).HasValidWorldMatrixCache(), listenerReachedLast) << "node " << i;
        }
        if (!listenerReachedLast)
        {
            EXPECT_TRUE(CompareApproximately(TransformOf(*end).GetPosition(), Vector3f(1, 0, 0), kEpsilon));
        }
    }
}

// A path names the objects below the given ancestor down to the transform itself. If the argument
// is null or not an ancestor, the path begins at the root and includes its name.
TEST_F(TransformTest, TransformPathsAndChildEntries)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& arm = NewGameObject("Arm");
    Kyvex::GameObject& hand = NewGameObject("Hand");
    Kyvex::GameObject& other = NewGameObject("Other");
    SetParent(arm, root);
    SetParent(hand, arm);
    Transform& rootTransform = TransformOf(root);
    EXPECT_EQ(TransformOf(hand).CalculateTransformPath(&rootTransform), "Arm/Hand");
    EXPECT_EQ(TransformOf(arm).CalculateTransformPath(&TransformOf(arm)), "");
    EXPECT_EQ(TransformOf(hand).CalculateTransformPath(&TransformOf(other)), "Root/Arm/Hand");
    EXPECT_EQ(TransformOf(hand).CalculateTransformPath(nullptr), "Root/Arm/Hand");

    EXPECT_EQ(rootTransform.FindChildEntry(&TransformOf(arm)), rootTransform.GetChildren().begin());
    // A transform that is not a child gives the list's end, so a caller must compare with that
    // before using the result.
    EXPECT_EQ(rootTransform.FindChildEntry(&TransformOf(other)), rootTransform.GetChildren().end());
    rootTransform.RemoveChildEntry(&TransformOf(other));  // absent: nothing
    EXPECT_EQ(rootTransform.GetChildrenCount(), 1);
    rootTransform.RemoveChildEntry(&TransformOf(arm));
    EXPECT_TRUE(rootTransform.GetChildren().empty());
    TransformOf(arm).SetParent(nullptr);  // the entry alone was removed; drop the link too
}

// The tolerance on scale is not applied everywhere. Forward point conversion uses the stored
// 1.00005, while the inverse conversion and both matrices treat it as exactly 1. A coordinate of
// 10000 makes the gap visible: 10000 * 1.00005 = 10000.5.
TEST_F(TransformTest, ScalesWithinToleranceOfOneAreIgnoredByMatricesAndInversePoints)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    Transform& p = TransformOf(parent);
    p.SetLocalScale(Vector3f(1.00005f, 1, 1));
    ASSERT_EQ(p.GetScaleType(), kNoScaleTransform);
    TransformOf(child).SetLocalPosition(Vector3f(10000, 0, 0));

    EXPECT_FLOAT_EQ(p.TransformPoint(Vector3f(10000, 0, 0)).x, 10000.5f);
    // The child's position goes through the parent's point conversion, so it shows the stored
    // scale as well.
    EXPECT_FLOAT_EQ(TransformOf(child).GetPosition().x, 10000.5f);
    EXPECT_FLOAT_EQ(p.InverseTransformPoint(Vector3f(10000, 0, 0)).x, 10000.0f);
    EXPECT_FLOAT_EQ(p.GetLocalToWorldMatrix().MultiplyPoint3(Vector3f(10000, 0, 0)).x, 10000.0f);
    EXPECT_FLOAT_EQ(p.GetWorldToLocalMatrix().MultiplyPoint3(Vector3f(10000, 0, 0)).x, 10000.0f);

    // A zero scale axis maps to 0 on the way back.
    p.SetLocalScale(Vector3f(0, 2, 1));
    // x is cleared by the flattened axis, 4 / 2 gives 2 and 3 / 1 stays 3. The matrix in the next
    // line must map the point in the same way.
    EXPECT_EQ(p.InverseTransformPoint(Vector3f(5, 4, 3)), Vector3f(0, 2, 3));
    EXPECT_EQ(p.GetWorldToLocalMatrix().MultiplyPoint3(Vector3f(5, 4, 3)), Vector3f(0, 2, 3));
}

// The point conversion and the world-to-local matrix undo a transform the
// same way: by the conjugate of the stored rotation (which engine code may
// leave unnormalised) and with an axis of scale 1e-5 or less mapped to 0.
TEST_F(TransformTest, InversePointsAgreeWithTheWorldToLocalMatrix)
{
    // The lengths of 2 and 0.5 check that neither route normalises the rotation on its own. The
    // second row has an axis exactly at the limit, the third a negative one, so the limit has to
    // apply to the size of the scale without its sign.
    struct Case
    {
        const char* name;
        Quaternionf rotation;
        Vector3f scale;
    } cases[] = {
        {"unnormalised rotation", QuarterTurnAroundY() * 2.0f, Vector3f(1, 1, 1)},
        {"scale at the flattening limit", Quaternionf::identity(), Vector3f(1e-5f, 2, 1)},
        {"both", AxisAngleToQuaternion(Vector3f::xAxis, 0.4f) * 0.5f, Vector3f(2, -1e-5f, 3)},
    };
    for (const Case& c : cases)
    {
        Kyvex::GameObject& gameObject = NewGameObject(c.name);
        Transform& t = TransformOf(gameObject);
        t.SetLocalPosition(Vector3f(1, -2, 0.5f));
        t.SetLocalRotation(c.rotation);
        t.SetLocalScale(c.scale);
        const Vector3f world(5, 4, 3);
        // In the second row the point less the position is (4, 6, 2.5). The x axis is at the limit
        // and gives 0, and dividing by the other scales gives (0, 3, 2.5).
        const Vector3f local = t.InverseTransformPoint(world);
        EXPECT_TRUE(CompareApproximately(local, t.GetWorldToLocalMatrix().MultiplyPoint3(world), kEpsilon)) << c.name;
        for (int axis = 0; axis < 3; ++axis)
        {
            // The limit itself counts as flat, and the expected 0 is exact, not within a
            // tolerance.
            if (std::fabs(c.scale[axis]) <= 1e-5f)
            {
                EXPECT_EQ(local[axis], 0.0f) << c.name << " axis " << axis;
            }
        }
    }
}

// The three local setters compare with the stored value and stay silent when it is the same,
// whereas the world pose setter sends its message either way.
TEST_F(TransformTest, SettingTheSameValueSendsNothing)
{
    TransformListener* listener;
    Transform& transform = TransformOf(Listened("Moved", &listener));
    transform.SetLocalPosition(Vector3f(1, 2, 3));
    transform.SetLocalRotation(QuarterTurnAroundY());
    transform.SetLocalScale(Vector3f(2, 2, 2));
    listener->received.clear();

    transform.SetLocalPosition(Vector3f(1, 2, 3));
    transform.SetLocalRotation(QuarterTurnAroundY());
    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_TRUE(Changes(*listener).empty());

    // The world pose is always announced, changed or not.
    transform.SetPositionAndRotation(Vector3f(1, 2, 3), transform.GetLocalRotation());
    // The zero rotation is replaced by identity before it is stored, and the message carries
    // position and rotation together, 1 + 2 = 3.
    transform.SetPositionAndRotation(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Changes(*listener), (std::vector<std::string>{"OnTransformChanged:3", "OnTransformChanged:3"}));
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf::identity());

    // A non-unit rotation is stored as given.
    transform.SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf(0, 0, 0, 2));
}

// The component that set the pose is not told of it; the game object's
// other listeners and every descendant are, as without a source.
TEST_F(TransformTest, ThePoseSourceAloneIsNotTold)
{
    TransformListener* source;
    TransformListener* child;
    Kyvex::GameObject& gameObject = Listened("Body", &source);
    // A second listener on the same object shows that leaving out the source does not silence its
    // neighbours.
    TransformListener& neighbour = Add<TransformListener>(gameObject);
    Kyvex::GameObject& below = Listened("Child", &child);
    SetParent(below, gameObject);
    // Attaching the second listener and linking the child may have left bits pending; sending them
    // here keeps them out of the masks compared below.
    TransformOf(gameObject).SendTransformChanged(0);
    for (TransformListener* listener : {source, &neighbour, child})
        listener->received.clear();

    // The first run names no source, and what the child hears in it is the reference for the
    // second run.
    TransformOf(gameObject).SetPositionAndRotation(Vector3f(1, 2, 3), Quaternionf::identity());
    const std::vector<std::string> childHeard = Changes(*child);
    ASSERT_EQ(1u, childHeard.size());
    for (TransformListener* listener : {source, &neighbour, child})
        listener->received.clear();

    // The third argument names the component to leave out; the position differs from the first
    // run's, so there is a real change to announce.
    TransformOf(gameObject).SetPositionAndRotation(Vector3f(4, 5, 6), Quaternionf::identity(), source);
    EXPECT_TRUE(Changes(*source).empty());
    EXPECT_EQ(Changes(neighbour), std::vector<std::string>{"OnTransformChanged:3"});
    EXPECT_EQ(Changes(*child), childHeard);
    EXPECT_EQ(Vector3f(4, 5, 6), TransformOf(gameObject).GetPosition());
}

// The axis must be long enough to be normalised. Below the limit the call does nothing at all: no
// rotation and no message.
TEST_F(TransformTest, RotateAroundIgnoresAShortAxis)
{
    TransformListener* listener;
    Transform& transform = TransformOf(Listened("Turned", &listener));
    transform.RotateAround(Vector3f(0, 0.003f, 0), float(M_PI / 2));  // squared length 9e-6
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf::identity());
    EXPECT_TRUE(Changes(*listener).empty());

    // The axis has length 5 and still gives a plain quarter turn, so its length does not enter
    // into the angle, which is in radians.
    transform.RotateAround(Vector3f(0, 5, 0), float(M_PI / 2));
    EXPECT_TRUE(CompareApproximately(transform.GetLocalRotation(), QuarterTurnAroundY(), kEpsilon));
    EXPECT_EQ(Changes(*listener), std::vector<std::string>{"OnTransformChanged:2"});
    EXPECT_TRUE(CompareApproximately(transform.TransformDirection(Vector3f(1, 0, 0)), Vector3f(0, 0, -1), kEpsilon));
    EXPECT_TRUE(CompareApproximately(transform.InverseTransformDirection(Vector3f(0, 0, -1)), Vector3f(1, 0, 0), kEpsilon));
}

namespace
{
// Compares element by element with an absolute tolerance of 1e-3. It uses an expectation, not an
// assertion, so every differing element is reported with its index.
void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m_Data[i], b.m_Data[i], 1e-3f) << "element " << i;
}
}

// Two kinds of read differ between a deferred write and its flush: the cached matrix still shows
// the old pose, while the position and point conversions walk the chain and see the new one at
// once.
TEST_F(TransformTest, DeferredWritesLeaveTheCachedMatrixUntilFlushed)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    Matrix4x4f before;
    // Fills the child's cache, without which the next matrix read would be computed afresh and
    // would not be stale.
    TransformOf(child).GetLocalToWorldMatrix(before);

    TransformOf(parent).SetLocalPositionDeferred(Vector3f(5, 0, 0));
    Matrix4x4f stale;
    TransformOf(child).GetLocalToWorldMatrix(stale);
    EXPECT_EQ(stale.GetPosition(), before.GetPosition());
    EXPECT_EQ(TransformOf(child).GetPosition(), Vector3f(5, 0, 0));
    EXPECT_EQ(TransformOf(child).TransformPoint(Vector3f(0, 1, 0)), Vector3f(5, 1, 0));

    // The flush starts at the parent but must invalidate the child's cache too, as the child's
    // world matrix contains the parent's position.
    TransformOf(parent).FlushPendingChanges();
    Matrix4x4f fresh;
    TransformOf(child).GetLocalToWorldMatrix(fresh);
    EXPECT_EQ(fresh.GetPosition(), Vector3f(5, 0, 0));
}

TEST_F(TransformTest, WorldMatrixTypesFollowTheScalesOfTheChain)
{
    struct Case
    {
        const char* what;
        std::vector<Vector3f> scales;  // root first
        int type;
    };
    // One non-uniform scale makes the whole chain non-uniform. Mirrors are counted over the chain:
    // two cancel and leave the mirror flag unset, three leave one over and set it. The near-1
    // scale in the first row counts as none.
    const Case cases[] = {
        {"no scale", {{1, 1, 1}, {1.00005f, 1, 1}}, 0},
        {"uniform", {{1, 1, 1}, {2, 2, 2}}, kTransformTypeUniformScale},
        {"uniform under non-uniform", {{1, 2, 3}, {2, 2, 2}}, kTransformTypeNonUniformScale},
        {"two mirrors", {{-1, 1, 1}, {1, -1, 1}}, kTransformTypeNonUniformScale},
        {"three mirrors", {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}},
         kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale},
    };
    for (const Case& c : cases)
    {
        Kyvex::GameObject* above = nullptr;
        Kyvex::GameObject* last = nullptr;
        for (const Vector3f& scale : c.scales)
        {
            last = &NewGameObject("Scaled");
            TransformOf(*last).SetLocalScale(scale);
            // The scales are set before linking, so the link has to keep the local values; keeping
            // the world pose would rewrite the very scale the row asks for.
            if (above)
            {
                ASSERT_TRUE(TransformOf(*last).SetParent(&TransformOf(*above), kLocalPositionStays));
            }
            above = last;
        }
        Matrix4x4f world;
        EXPECT_EQ(TransformOf(*last).GetLocalToWorldMatrix(world), c.type) << c.what;
        Vector3f position;
        Quaternionf rotation;
        // The position and rotation query finds the type by its own route and must agree with the
        // matrix.
        EXPECT_EQ(TransformOf(*last).GetPositionAndRotationWithTransformType(position, rotation), c.type) << c.what;
    }
}

// The cached matrix's type is kept with the cache: a scale change above
// a cached transform gives the type of the new chain, and a change back
// the old one.
TEST_F(TransformTest, ACachedMatrixsTypeFollowsTheScalesAboveIt)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    TransformOf(child).SetLocalScale(Vector3f(2, 2, 2));
    // The child's scale stays (2, 2, 2) throughout, so each step's type follows from the parent's
    // scale alone. The last step repeats the first, to show that no flag of the mirrored step
    // lingers.
    const struct
    {
        Vector3f parentScale;
        int type;
    } steps[] = {
        {{1, 1, 1}, kTransformTypeUniformScale},
        {{1, 2, 3}, kTransformTypeNonUniformScale},
        {{-1, 1, 1}, kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale},
        {{1, 1, 1}, kTransformTypeUniformScale},
    };
    for (const auto& step : steps)
    {
        // Changes the parent while the child's cache is valid, so the child's cached type has to
        // be dropped along with its matrix.
        TransformOf(parent).SetLocalScale(step.parentScale);
        Matrix4x4f world;
        EXPECT_EQ(TransformOf(child).GetLocalToWorldMatrix(world), step.type);
        EXPECT_TRUE(TransformOf(child).HasValidWorldMatrixCache());
        // The cache is valid by now, so the type must come back from it the same as when it was
        // just computed.
        EXPECT_EQ(TransformOf(child).GetLocalToWorldMatrix(world), step.type) << "from the cache";
        EXPECT_EQ(world.GetPosition(), Vector3f::zero);
    }
}

TEST_F(TransformTest, WorldScaleIsTakenFromTheWorldMatrixNotTheLocalScales)
{
    // A quarter turn under a stretched parent: the stretch lands on the
    // child's own z axis, which multiplying the local scales would miss.
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    TransformOf(parent).SetLocalPosition(Vector3f(1, 2, 3));
    TransformOf(parent).SetLocalScale(Vector3f(2, 1, 1));
    SetParent(child, parent);
    TransformOf(child).SetLocalPosition(Vector3f(1, 0, 0));
    TransformOf(child).SetLocalRotation(QuarterTurnAroundY());

    const Transform& transform = TransformOf(child);
    // The child's z axis points along world x, where the parent stretches by 2, so the result is
    // (1, 1, 2); multiplying the local scales would give (2, 1, 1).
    EXPECT_TRUE(CompareApproximately(transform.GetWorldScaleLossy(), Vector3f(1, 1, 2), kEpsilon));
    const Matrix3x3f scale = transform.GetWorldScale();
    // Elements 0, 4 and 8 are the diagonal. The others sum to about zero because the child's axes
    // still meet at right angles after this stretch.
    EXPECT_NEAR(scale[1] + scale[2] + scale[3] + scale[5] + scale[6] + scale[7], 0.0f, kEpsilon);

    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    // The child's offset of 1 on x is doubled by the parent and added to (1, 2, 3), which gives
    // (3, 2, 3).
    EXPECT_TRUE(CompareApproximately(position, Vector3f(3, 2, 3), kEpsilon));
    EXPECT_TRUE(CompareApproximately(position, transform.GetPosition(), kEpsilon));
    EXPECT_TRUE(CompareApproximately(rotation, transform.GetRotation(), kEpsilon));
}

// A matrix read on a stale chain also refreshes the caches of ancestors, but just up to a limit.
// Those further up still enter the result while their caches stay stale.
TEST_F(TransformTest, ALongStaleChainRebuildsThirtyAncestorsAndClosesWithTheThirtyFirst)
{
    std::vector<Transform*> chain;  // root first, 41 transforms: the last has 40 ancestors
    for (int i = 0; i < 41; ++i)
    {
        Transform& t = TransformOf(NewGameObject("Link"));
        t.SetLocalPosition(Vector3f(1, 0, 0.5f));
        t.SetLocalRotation(AxisAngleToQuaternion(Vector3f::yAxis, 0.05f));
        t.SetLocalScale(Vector3f(1.01f, 1.01f, 1.01f));
        if (!chain.empty())
        {
            ASSERT_TRUE(t.SetParent(chain.back(), kLocalPositionStays));
        }
        chain.push_back(&t);
    }
    Matrix4x4f cached;
    // In this order each read finds its parent's cache valid, so the limit under test plays no
    // part in the reference matrix.
    for (Transform* t : chain)
        t->GetLocalToWorldMatrix(cached);  // root down: every cache valid

    // Makes the whole chain stale from the root, with no value changed, so the rebuilt matrix must
    // equal the reference.
    chain.front()->InvalidateCacheRecursive();
    Matrix4x4f rebuilt;
    EXPECT_EQ(chain.back()->GetLocalToWorldMatrix(rebuilt), kTransformTypeUniformScale);
    ExpectMatrixNear(rebuilt, cached);
    for (int i = 0; i < 41; ++i)
    {
        const int distance = 40 - i;  // levels above the last transform
        // Index 9 is 31 levels above the last, so 9 to 40 are valid and 0 to 8 remain stale.
        const bool expected = distance <= 31;  // itself, its 30 nearest ancestors, then the 31st
        EXPECT_EQ(chain[i]->HasValidWorldMatrixCache(), expected) << distance << " above the last";
    }
    // Reads again, now with a valid cache at the end of the chain, and must get the same matrix.
    ExpectMatrixNear(chain.back()->GetLocalToWorldMatrix(), cached);
}

TEST_F(TransformTest, KeepingTheWorldPoseUnderASingularParentLeavesZeroScale)
{
    Kyvex::GameObject& flat = NewGameObject("Flat");
    Kyvex::GameObject& moved = NewGameObject("Moved");
    TransformOf(flat).SetLocalScale(Vector3f(1, 0, 1));
    TransformOf(moved).SetLocalScale(Vector3f(2, 3, 4));
    // With the parent's y scale at 0, no local scale can give a world height of 3. The link is
    // still made, and the scale becomes zero on all three axes, not on the flattened one alone.
    ASSERT_TRUE(TransformOf(moved).SetParent(&TransformOf(flat), kWorldPositionStays));
    EXPECT_EQ(TransformOf(moved).GetLocalScale(), Vector3f(0, 0, 0));

    // Under a rotated, scaled parent the world scale comes back.
    Kyvex::GameObject& turned = NewGameObject("Turned");
    TransformOf(turned).SetLocalRotation(QuarterTurnAroundY());
    TransformOf(turned).SetLocalScale(Vector3f(2, 2, 2));
    Kyvex::GameObject& kept = NewGameObject("Kept");
    TransformOf(kept).SetLocalScale(Vector3f(2, 3, 4));
    ASSERT_TRUE(TransformOf(kept).SetParent(&TransformOf(turned), kWorldPositionStays));
    // The local rotation cancels the parent's turn, so the axes line up with the world again and
    // each is just halved: (2, 3, 4) becomes (1, 1.5, 2).
    EXPECT_TRUE(CompareApproximately(TransformOf(kept).GetLocalScale(), Vector3f(1, 1.5f, 2), kEpsilon));
}

TEST_F(TransformTest, LocalTRSNotifiesOnceWithTheMaskOfWhatChanged)
{
    TransformListener* listener;
    Transform& transform = TransformOf(Listened("Synchronised", &listener));
    struct Case
    {
        const char* what;
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
        std::vector<std::string> sent;
    };
    // The rows run in order on one transform. The first rotation normalises to the identity
    // already stored, yet the moved position brings both bits, 1 + 2 = 3. The third row alters the
    // scale alone and still carries position and rotation, 3 + 8 = 11.
    const Case cases[] = {
        {"position and rotation", {1, 0, 0}, {0, 0, 0, 2}, {1, 1, 1}, {"OnTransformChanged:3"}},
        {"nothing changed (rotation normalised first)", {1, 0, 0}, {0, 0, 0, 5}, {1, 1, 1}, {}},
        {"scale", {1, 0, 0}, {0, 0, 0, 1}, {2, 2, 2}, {"OnTransformChanged:11"}},
    };
    for (const Case& c : cases)
    {
        listener->received.clear();
        transform.SetLocalTRS(c.position, c.rotation, c.scale);
        EXPECT_EQ(Changes(*listener), c.sent) << c.what;
    }
    EXPECT_EQ(transform.GetScaleType(), kUniformScaleTransform);

    // Too short to normalise, so identity is stored in its place.
    transform.SetLocalRotationSafe(Quaternionf(0, 0, 0, 0.000001f));
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf::identity());
    // The angles are in degrees: 90 here must match the quarter turn that the helper builds from
    // radians.
    transform.SetLocalEulerAngles(Vector3f(0, 90, 0));
    EXPECT_TRUE(CompareApproximately(transform.GetLocalRotation(), QuarterTurnAroundY(), kEpsilon));
    // Unlike the safe variant, this setter stores a rotation of length 3 without normalising it.
    transform.SetRotation(Quaternionf(0, 0, 0, 3));
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf(0, 0, 0, 3));
}

TEST_F(TransformTest, ScaleMatricesAndPlacingByALocalPoint)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    TransformOf(parent).SetLocalPosition(Vector3f(3, 0, 0));
    TransformOf(child).SetLocalPosition(Vector3f(0, 1, 0));

    Matrix4x4f scaleMatrix;
    // Translations alone give type 0 and leave no mark on the scale matrix.
    EXPECT_EQ(TransformOf(child).GetWorldScaleMatrix(scaleMatrix), 0);
    ExpectMatrixNear(scaleMatrix, Matrix4x4f());

    TransformOf(parent).SetLocalScale(Vector3f(2, 3, 4));
    TransformOf(parent).SetLocalRotation(QuarterTurnAroundY());
    EXPECT_EQ(TransformOf(child).GetWorldScaleMatrix(scaleMatrix), kTransformTypeNonUniformScale);
    // Parent and child both have offsets, and neither may appear in a matrix that holds scale
    // alone.
    EXPECT_EQ(scaleMatrix.GetPosition(), Vector3f(0, 0, 0));
    // The parent's quarter turn is taken out as well, so (1, 1, 1) maps straight to the parent's
    // scale.
    EXPECT_TRUE(CompareApproximately(scaleMatrix.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4), kEpsilon));

    // Putting the child's local point (1, 0, 0) on the world point (10, 10, 10).
    TransformOf(child).SetPositionOfLocalPoint(Vector3f(10, 10, 10), Vector3f(1, 0, 0));
    // The local point lies at an offset of (2, 0, 0) scaled and (0, 0, -2) turned, so the child's
    // origin has to end up at (10, 10, 12), not at the target itself.
    EXPECT_TRUE(CompareApproximately(TransformOf(child).TransformPoint(Vector3f(1, 0, 0)), Vector3f(10, 10, 10), kEpsilon));
}

// The hierarchies' count grows with every change of their shape and with
// nothing else, so that a reader holding the count it saw may skip its walk.
TEST_F(TransformTest, TheHierarchyCountGrowsWithEveryChangeOfShapeOnly)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& first = NewGameObject("First");
    Kyvex::GameObject& second = NewGameObject("Second");
    Kyvex::GameObject& elsewhere = NewGameObject("Elsewhere");
    SetParent(first, parent);
    SetParent(second, parent);
    struct Case
    {
        const char* name;
        std::function<void()> apply;
        bool grows;
    };
    // The rows run in order on one hierarchy. The same-place row repeats the index set by the row
    // before it, and the removal takes out the component just added. The silent sibling move
    // counts although it sends no message, while poses and refused or needless requests do not.
    const Case cases[] = {
        {"reparent", [&] { SetParent(second, elsewhere); }, true},
        {"back again", [&] { SetParent(second, parent); }, true},
        {"silent sibling move", [&] { TransformOf(second).SetSiblingIndex(0, false); }, true},
        {"same sibling place", [&] { TransformOf(second).SetSiblingIndex(0, true); }, false},
        {"to no parent", [&] { TransformOf(second).SetParent(nullptr); }, true},
        {"deactivate", [&] { first.SetActive(false); }, true},
        {"activate", [&] { first.SetActive(true); }, true},
        {"parent deactivated", [&] { parent.SetActive(false); }, true},
        {"parent activated", [&] { parent.SetActive(true); }, true},
        {"add a component", [&] { Add<TestComponent>(first); }, true},
        {"remove it", [&] { first.RemoveComponentAtIndex(first.GetComponentCount() - 1); }, true},
        {"move", [&] { TransformOf(first).SetLocalPosition(Vector3f(1, 2, 3)); }, false},
        {"rotate and scale", [&] {
             TransformOf(first).SetLocalRotation(QuarterTurnAroundY());
             TransformOf(first).SetLocalScale(Vector3f(2, 2, 2));
         }, false},
        {"same parent", [&] { SetParent(first, parent); }, false},
        {"active already", [&] { first.SetActive(true); }, false},
        {"own parent refused", [&] { TransformOf(parent).SetParent(&TransformOf(first)); }, false},
    };
    for (const Case& change : cases)
    {
        SCOPED_TRACE(change.name);
        const uint64_t before = Kyvex::GetHierarchyStructureVersion();
        change.apply();
        // Asks whether the count grew, not by how much, so one change may raise it more than once.
        EXPECT_EQ(Kyvex::GetHierarchyStructureVersion() > before, change.grows);
    }
}

// The walks read whether a transform has children from its flag byte, not
// from its child list: the bit must follow the list through every way the
// list changes.
TEST_F(TransformTest, TheHasChildrenBitFollowsTheChildList)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& first = NewGameObject("First");
    Kyvex::GameObject& second = NewGameObject("Second");
    Kyvex::GameObject& elsewhere = NewGameObject("Elsewhere");
    Kyvex::GameObject& merged = NewGameObject("Merged");
    Kyvex::GameObject& mergedChild = NewGameObject("MergedChild");
    Kyvex::GameObject* all[] = {&parent, &first, &second, &elsewhere, &merged, &mergedChild};
    struct Case
    {
        const char* name;
        std::function<void()> apply;
    };
    // Each step starts from what the one before it left, so a step cannot be moved or dropped
    // alone. Between them they take lists from empty to filled and back, and also remove one of
    // two children, where the bit must stay set.
    const Case cases[] = {
        {"add a child", [&] { SetParent(first, parent); }},
        {"add a second", [&] { SetParent(second, parent); }},
        {"reparent to another parent", [&] { SetParent(second, elsewhere); }},
        {"reparent the last child away", [&] { SetParent(first, elsewhere); }},
        {"reparent back", [&] { SetParent(first, parent); }},
        {"sibling reorder", [&] {
             SetParent(second, parent);
             TransformOf(second).SetSiblingIndex(0, true);
         }},
        {"to no parent", [&] { TransformOf(second).SetParent(nullptr); }},
        {"unlink on the way to destruction, the last child", [&] {
             // The parent has this one child left, so the bit must clear here although the child's
             // own link outlives the call; the next line then drops that link for the steps that
             // follow.
             TransformOf(first).RemoveFromParent();
             TransformOf(first).SetParent(nullptr);
         }},
        {"unlink on the way to destruction, not the last child", [&] {
             SetParent(first, parent);
             SetParent(second, parent);
             TransformOf(first).RemoveFromParent();
             TransformOf(first).SetParent(nullptr);
         }},
        {"take a child entry out", [&] { TransformOf(parent).RemoveChildEntry(&TransformOf(second)); }},
        {"merge into a leaf", [&] {
             // The step before removed the parent's entry for this object but not the object's
             // link, so the link is dropped first.
             TransformOf(second).SetParent(nullptr);
             SetParent(mergedChild, merged);
             // The children of the first transform move to the second, which is a leaf at this
             // point, so its bit must become set and the first one's must clear.
             Transform::MergeTransform(TransformOf(merged), TransformOf(elsewhere), false);
         }},
    };
    for (const Case& change : cases)
    {
        SCOPED_TRACE(change.name);
        change.apply();
        // Checks all six objects after every step, since one change can touch two lists, the one a
        // child leaves and the one it joins.
        for (Kyvex::GameObject* gameObject : all)
        {
            const Transform& transform = TransformOf(*gameObject);
            EXPECT_EQ(transform.HasChildren(), transform.GetChildrenCount() > 0) << gameObject->GetName();
        }
    }
    // Confirms that the merge really moved the child; the loop above would also pass if the merge
    // had done nothing.
    EXPECT_EQ(TransformOf(mergedChild).GetParent(), &TransformOf(elsewhere));
}
