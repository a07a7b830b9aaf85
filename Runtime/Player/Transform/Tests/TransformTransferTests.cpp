// The stored form of a Transform: links written as instance IDs outside
// files, in-memory copies that leave the hierarchy alone, and the load
// repair of stored child lists, hostile counts included.
#include <cstdio>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"
#include "Runtime/Player/Transform/Tests/StoredTransformLinks.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace
{
class TransformTransferTest : public ObjectModelTest
{
protected:
    // Takes the Transform of a fresh game object from the fixture. The result is a reference, so
    // the tests link and read into the live objects.
    Transform& NewTransform(const char* name) { return TransformOf(NewGameObject(name)); }
};
}

// Pins the byte layout after the local values: a four-byte child count, one reference per child,
// then the father reference at the very end.
TEST_F(TransformTransferTest, LinksAreWrittenAsInstanceIDsAndANullParentAsZero)
{
    Transform& parent = NewTransform("Parent");
    Transform& child = NewTransform("Child");
    ASSERT_TRUE(child.SetParent(&parent, kLocalPositionStays));

    const std::vector<UInt8> parentBytes = WriteStream(parent);
    // One child gives 4 bytes of count plus two references, the child's and the father's. A field
    // added to or dropped from the links changes this size.
    ASSERT_EQ(parentBytes.size(), kLocalPartSize + 4 + 2 * kReferenceSize);
    EXPECT_EQ(Int32At(parentBytes, kLocalPartSize), 1);
    EXPECT_EQ(Int32At(parentBytes, kLocalPartSize + 4), child.GetInstanceID());
    const std::vector<UInt8> nullFather(kReferenceSize, 0);
    // The father reference is the last one in the stream, so the check counts back from the end.
    // All its bytes must be zero, not just the leading ID.
    EXPECT_TRUE(std::equal(nullFather.begin(), nullFather.end(), parentBytes.end() - kReferenceSize));

    const std::vector<UInt8> childBytes = WriteStream(child);
    // Counting from the end finds the father whatever the number of children; here the child's own
    // list is empty.
    EXPECT_EQ(Int32At(childBytes, childBytes.size() - kReferenceSize), parent.GetInstanceID());
}

// The meta flags each stored field carries in files with type trees
// (children inherit their field's flags).
TEST_F(TransformTransferTest, TheTypeTreeFlagsTheStoredFields)
{
    TypeTree tree;
    NewTransform("Typed").BuildTypeTree(tree, 0);
    std::vector<std::string> fields;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        // Each node becomes one string: a leading space per level, the name, a colon and the flags
        // in hex. A field one level below Base with flags 0x10041 reads " m_GameObject:10041".
        TypeTreeIterator node(&tree, i);
        char flags[16];
        std::snprintf(flags, sizeof(flags), "%x", unsigned(node.GetNode().m_MetaFlag));
        fields.push_back(std::string(node.GetNode().m_Level, ' ') + node.Name() + ":" + flags);
    }
    // Comparing the whole list fixes order and nesting as well as flags, so a moved, renamed or
    // added field fails too. m_Father differs from m_Children only in lacking the 0x40 bit.
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "Base:0",
                          " m_GameObject:10041", "  m_FileID:10041", "  m_PathID:10041",
                          " m_LocalRotation:200800", "  x:200800", "  y:200800", "  z:200800", "  w:200800",
                          " m_LocalPosition:200800", "  x:200800", "  y:200800", "  z:200800",
                          " m_LocalScale:200800", "  x:200800", "  y:200800", "  z:200800",
                          " m_Children:10041", "  Array:10041", "   size:10041", "   data:10041",
                          "    m_FileID:10041", "    m_PathID:10041",
                          " m_Father:10001", "  m_FileID:10001", "  m_PathID:10001",
                      }));
}

TEST_F(TransformTransferTest, AnInMemoryCopyChangesLocalValuesOnly)
{
    Transform& source = NewTransform("Source");
    Transform& parent = NewTransform("Parent");
    Transform& target = NewTransform("Target");
    Transform& targetChild = NewTransform("TargetChild");
    // The target gets a parent and a child, so a copy that touched either direction of the
    // hierarchy would show up below.
    ASSERT_TRUE(target.SetParent(&parent, kLocalPositionStays));
    ASSERT_TRUE(targetChild.SetParent(&target, kLocalPositionStays));
    source.SetLocalPosition(Vector3f(1, 2, 3));
    source.SetLocalScale(Vector3f(2, 2, 2));

    // A copy holds the ten local floats only: no game object, no links.
    const std::vector<UInt8> bytes = WriteStream(source, kPerformCopy);
    // Four rotation, three position and three scale floats of four bytes each make 40. The read
    // must consume the same 40 bytes, or the two directions disagree on the layout.
    EXPECT_EQ(bytes.size(), 40u);
    EXPECT_EQ(ReadStream(bytes, target, kPerformCopy), 40u);

    EXPECT_EQ(target.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(target.GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(target.GetParent(), &parent);
    EXPECT_EQ(target.GetChildren(), Transform::TransformList{&targetChild});
}

TEST_F(TransformTransferTest, StoredChildListsAreRepairedWithOneMessagePerChild)
{
    const std::string kTwice =
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
    const std::string kOtherParent = "CheckConsistency: Transform child has another parent";
    Transform& parent = NewTransform("Parent");
    Transform& child = NewTransform("Child");
    Transform& elsewhere = NewTransform("Elsewhere");
    Transform& foreign = NewTransform("Foreign");
    ASSERT_TRUE(child.SetParent(&parent, kLocalPositionStays));
    ASSERT_TRUE(foreign.SetParent(&elsewhere, kLocalPositionStays));
    const int id = child.GetInstanceID();
    const int foreignID = foreign.GetInstanceID();

    // The expected messages and instance IDs run in parallel: each message is reported against the
    // child at the same index in messageIDs.
    struct Case
    {
        const char* what;
        std::vector<int> stored;
        std::vector<std::string> messages;
        std::vector<int> messageIDs;
    };
    // Three links to one child give a single message, although two links go. In the second case
    // the foreign child comes first, so the repair must drop an entry and still keep the one after
    // it.
    const Case cases[] = {
        {"listed three times", {id, id, id}, {kTwice}, {id}},
        {"listed once beside a foreign child", {foreignID, id}, {kOtherParent}, {foreignID}},
    };
    for (const Case& c : cases)
    {
        // The child's own father link is not touched by this read, and each repair leaves the
        // parent listing just that child, so the next case starts from a sound state.
        ReadStream(StoredLinks(parent, SInt32(c.stored.size()), c.stored, 0), parent);
        // The read takes the list as stored, duplicates and foreign children included; mending it
        // is left to CheckConsistency.
        ASSERT_EQ(parent.GetChildrenCount(), int(c.stored.size())) << c.what;
        LogCapture log;
        parent.CheckConsistency();
        EXPECT_EQ(parent.GetChildren(), Transform::TransformList{&child}) << c.what;
        EXPECT_EQ(log.messages, c.messages) << c.what;
        EXPECT_EQ(log.instanceIDs, c.messageIDs) << c.what;
        // Dropping the foreign child from this list must not detach it from the parent it really
        // has.
        EXPECT_EQ(foreign.GetParent(), &elsewhere) << c.what;
    }
}

// Stored links that disagree between a child and its parent: a parent that
// does not list its child lists it again, silently; a parent chain that loops
// is cut where the walk up from the repaired transform closes it.
TEST_F(TransformTransferTest, StoredParentLinksAreRepaired)
{
    Transform& parent = NewTransform("Parent");
    Transform& child = NewTransform("Child");
    ASSERT_TRUE(child.SetParent(&parent, kLocalPositionStays));
    // Empties the parent's list while the child still names it as father, the one-sided link that
    // the child's check has to mend.
    ReadStream(StoredLinks(parent, 0, {}, 0), parent);
    ASSERT_TRUE(parent.GetChildren().empty());
    {
        LogCapture log;
        child.CheckConsistency();
        EXPECT_TRUE(log.messages.empty());
        EXPECT_EQ(parent.GetChildren(), Transform::TransformList{&child});
    }

    Transform& a = NewTransform("A");
    Transform& b = NewTransform("B");
    // A names B as father and B names A, but only B lists its child. A walk up from A goes to B
    // and then back to A.
    ReadStream(StoredLinks(a, 0, {}, b.GetInstanceID()), a);
    ReadStream(StoredLinks(b, 1, {a.GetInstanceID()}, a.GetInstanceID()), b);
    ASSERT_EQ(a.GetParent(), &b);
    ASSERT_EQ(b.GetParent(), &a);
    {
        LogCapture log;
        a.CheckConsistency();
        EXPECT_EQ(log.messages, std::vector<std::string>{"CheckConsistency: Transform is its own ancestor; detached from its parent"});
        // B's father link is the one that closes the walk, so B is reported and becomes the root,
        // while A stays its child.
        EXPECT_EQ(log.instanceIDs, std::vector<int>{b.GetInstanceID()});
        EXPECT_EQ(b.GetParent(), nullptr);
        EXPECT_EQ(a.GetParent(), &b);
        EXPECT_EQ(b.GetChildren(), Transform::TransformList{&a});
    }
    {
        // A second pass must find nothing to report: one repair leaves both transforms consistent.
        LogCapture log;
        a.CheckConsistency();
        b.CheckConsistency();
        EXPECT_TRUE(log.messages.empty());
    }
}

TEST_F(TransformTransferTest, AHostileChildCountFailsTheRead)
{
    Transform& parent = NewTransform("Parent");
    Transform& child = NewTransform("Child");
    ASSERT_TRUE(child.SetParent(&parent, kLocalPositionStays));
    // The count claims 2147483647 children but only one reference follows, so the bytes run out
    // long before the list is complete.
    const std::vector<UInt8> bytes = StoredLinks(parent, 0x7fffffff, {child.GetInstanceID()}, 0);

    // The read is driven by hand because the test needs the reader afterwards, to ask whether it
    // ran out of bounds.
    MemoryCacheReader reader(bytes);
    StreamReadTransfer transfer(0);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    parent.TransferStreamRead(transfer);
    transfer.GetReader().EndRead();
    EXPECT_TRUE(transfer.GetReader().IsOutOfBounds());
    // The child linked before the read is gone too: a refused list ends up empty, neither partly
    // filled nor left at its old content.
    EXPECT_TRUE(parent.GetChildren().empty());

    // The refused read leaves links a load's repair would mend; put them back
    // as stored before so that the fixture can take the hierarchy apart.
    ReadStream(StoredLinks(parent, 1, {child.GetInstanceID()}, 0), parent);
}

// Whether a transform has children is kept beside its flags for the walks:
// it follows the stored child list as read and as the load repair leaves it.
TEST_F(TransformTransferTest, TheHasChildrenBitFollowsLoadsAndTheirRepair)
{
    Transform& parent = NewTransform("Parent");
    Transform& child = NewTransform("Child");
    Transform& foreign = NewTransform("Foreign");
    Transform& elsewhere = NewTransform("Elsewhere");
    ASSERT_TRUE(child.SetParent(&parent, kLocalPositionStays));
    ASSERT_TRUE(foreign.SetParent(&elsewhere, kLocalPositionStays));
    Transform* all[] = {&parent, &child, &foreign, &elsewhere};
    struct Case
    {
        const char* what;
        std::function<void()> apply;
    };
    // The steps run in order on the same four transforms, each starting from the links the
    // previous one left, so they can't be reordered or run alone.
    const Case cases[] = {
        {"an empty list read", [&] { ReadStream(StoredLinks(parent, 0, {}, 0), parent); }},
        {"a parent re-listing its child", [&] { child.CheckConsistency(); }},
        {"a foreign child read", [&] { ReadStream(StoredLinks(parent, 1, {foreign.GetInstanceID()}, 0), parent); }},
        {"the foreign child repaired away", [&] { parent.CheckConsistency(); }},
        {"a loop read", [&] {
             // Parent and child each list the other and name the other as father, so both have a
             // child until the loop is cut.
             ReadStream(StoredLinks(parent, 1, {child.GetInstanceID()}, child.GetInstanceID()), parent);
             ReadStream(StoredLinks(child, 1, {parent.GetInstanceID()}, parent.GetInstanceID()), child);
         }},
        {"the loop cut", [&] {
             parent.CheckConsistency();
             child.CheckConsistency();
         }},
        {"the stored hierarchy back", [&] {
             ReadStream(StoredLinks(child, 0, {}, parent.GetInstanceID()), child);
             ReadStream(StoredLinks(parent, 1, {child.GetInstanceID()}, 0), parent);
         }},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        c.apply();
        // All four are checked after each step, since a repair called on one transform can change
        // another's list, as when the child's check fills the parent's.
        for (const Transform* transform : all)
            EXPECT_EQ(transform->HasChildren(), transform->GetChildrenCount() > 0) << c.what;
    }
    // The last step must restore the links the test began with, in both directions.
    EXPECT_EQ(parent.GetChildren(), Transform::TransformList{&child});
    EXPECT_EQ(child.GetParent(), &parent);
}
