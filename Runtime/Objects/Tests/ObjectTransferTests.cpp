/*
 * Checks that game objects, components and transforms keep their state when written to bytes and
 * read into another object. Most tests build a source with the fixture's helpers, pass it through
 * WriteStream, and read the bytes with ReadStream or, together with a type tree, SafeReadObject.
 * The object read into then refers to the same components, children or owner as the source, so
 * several tests undo such links by hand before they end.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace
{
class ObjectTransferTest : public ObjectModelTest
{
protected:
    // "name:type" of every node, indented by level.
    static std::vector<std::string> Describe(const TypeTree& tree)
    {
        // Nodes are visited in index order, parents before their children, so indentation alone
        // shows the nesting: a node at level 2 named "size" with type "int" becomes "  size:int".
        std::vector<std::string> lines;
        for (int i = 0; i < tree.NodeCount(); ++i)
        {
            TypeTreeIterator node(&tree, i);
            lines.push_back(std::string(node.GetNode().m_Level, ' ') + node.Name() + ":" + node.Type());
        }
        return lines;
    }
};
}

TEST_F(ObjectTransferTest, GameObjectRoundTripsItsComponentsAndFields)
{
    Kyvex::GameObject& original = NewGameObject("Hero");
    TestComponent& component = Add<TestComponent>(original);
    original.SetLayer(5);
    original.SetTag(3);
    std::vector<UInt8> bytes = WriteStream(original);

    Kyvex::GameObject& copy = NewBareGameObject("");
    ReadStream(bytes, copy);
    EXPECT_STREQ(copy.GetName(), "Hero");
    EXPECT_EQ(copy.GetLayer(), 5u);
    EXPECT_EQ(copy.GetTag(), 3);
    EXPECT_TRUE(copy.IsSelfActive());
    ASSERT_EQ(copy.GetComponentCount(), 2);
    // Addresses are compared, not contents: the stream holds references to the components, so the
    // copy ends up listing the very Transform and TestComponent of the original.
    EXPECT_EQ(&copy.GetComponentAtIndex(0), &TransformOf(original));
    EXPECT_EQ(copy.GetComponentClassIDAtIndex(1), 33);
    EXPECT_EQ(&copy.GetComponentAtIndex(1), &component);
    copy.SetLayer(0);
    while (copy.GetComponentCount() > 0)
        copy.RemoveComponentAtIndex(0);  // they belong to the original
}

TEST_F(ObjectTransferTest, ComponentOwnerIsStoredUnlessCopyingInMemory)
{
    Kyvex::GameObject& owner = NewGameObject("Owner");
    TestScript& script = Add<TestScript>(owner);
    script.SetEnabled(false);
    std::vector<UInt8> bytes = WriteStream(script);
    EXPECT_EQ(bytes.size(), 16u);  // reference (4 + 8), enabled byte, padding to 4

    TestScript& loaded = New<TestScript>();
    ReadStream(bytes, loaded);
    EXPECT_EQ(loaded.GetGameObject(), &owner);
    EXPECT_FALSE(loaded.GetEnabled());

    TestScript& copied = New<TestScript>();
    std::vector<UInt8> copyBytes = WriteStream(script, kPerformCopy);
    // A memory copy leaves out the 12-byte owner reference, so what remains is the enabled byte
    // and its padding: 16 - 12 = 4.
    EXPECT_EQ(copyBytes.size(), 4u);
    // Reader and writer need the same flag, because the two layouts differ; a plain read would
    // look for an owner reference these 4 bytes don't hold.
    ReadStream(copyBytes, copied, kPerformCopy);
    EXPECT_EQ(copied.GetGameObject(), nullptr);
    EXPECT_FALSE(copied.GetEnabled());
}

TEST_F(ObjectTransferTest, TransformRoundTripsItsLinksExceptInMemoryCopies)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    Transform& source = TransformOf(parent);
    source.SetLocalPosition(Vector3f(1, 2, 3));
    source.SetLocalScale(Vector3f(1, 2, 3));

    Transform& loaded = New<Transform>();
    ReadStream(WriteStream(source), loaded);
    EXPECT_EQ(loaded.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(loaded.GetScaleType(), kNonUniformScaleTransform);
    EXPECT_EQ(loaded.GetGameObject(), &parent);
    // The entry is the source's own child, so two Transforms list the same child from here on.
    EXPECT_EQ(loaded.GetChildren(), Transform::TransformList{&TransformOf(child)});

    Transform& copied = New<Transform>();
    ReadStream(WriteStream(source, kPerformCopy), copied, kPerformCopy);
    EXPECT_EQ(copied.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_TRUE(copied.GetChildren().empty());
    EXPECT_EQ(copied.GetGameObject(), nullptr);
    // The source still holds these same links, so they are taken off the loaded Transform one by
    // one. The memory copy needs no such step, having received neither owner nor children.
    loaded.SetGameObjectInternal(nullptr);
    loaded.RemoveChildEntry(&TransformOf(child));
}

TEST_F(ObjectTransferTest, GameObjectTypeTreeNamesTheStoredFields)
{
    Kyvex::GameObject& gameObject = NewGameObject("Typed");
    TypeTree tree;
    gameObject.BuildTypeTree(tree, 0);
    EXPECT_EQ(Describe(tree), (std::vector<std::string>{
                                  "Base:GameObject",
                                  " m_Component:vector",
                                  "  Array:Array",
                                  "   size:int",
                                  "   data:pair",
                                  "    first:int",
                                  "    second:PPtr<Component>",
                                  "     m_FileID:int",
                                  "     m_PathID:SInt64",
                                  " m_Layer:unsigned int",
                                  " m_Name:string",
                                  "  Array:Array",
                                  "   size:int",
                                  "   data:char",
                                  " m_Tag:UInt16",
                                  " m_IsActive:bool",
                              }));
    EXPECT_EQ(tree.GetNode(0).m_Version, 4);
    // The mask limits the check to the low 16 bits; flags above them can change without failing
    // this test.
    EXPECT_EQ(tree.GetNode(1).m_MetaFlag & 0xFFFFu, 0x0041u);
}

TEST_F(ObjectTransferTest, RemappingWithWriteBackMovesTheReferences)
{
    Kyvex::GameObject& first = NewGameObject("First");
    Kyvex::GameObject& second = NewGameObject("Second");
    TestComponent& component = Add<TestComponent>(first);

    struct ToSecond : GenerateIDFunctor
    {
        int from, to;
        // Just the ID of the first object is swapped. Any other ID comes back as it was, so an
        // unrelated reference would keep its target.
        SInt32 GenerateInstanceID(SInt32 id, UInt32) override { return id == from ? to : id; }
    } functor;
    functor.from = first.GetInstanceID();
    functor.to = second.GetInstanceID();
    PPtrRemapTransfer transfer(0, true);
    // The transfer is given the address of a local functor, which therefore has to outlive the
    // remap below.
    transfer.SetGenerateIDFunctor(&functor);
    ObjectTransferTarget(component).TransferRemapPPtrs(transfer);
    EXPECT_EQ(component.GetGameObject(), &second);
    // The component was added to the first object and now names the second as its owner; setting
    // the owner back makes both sides agree again.
    component.SetGameObjectInternal(&first);
}

TEST_F(ObjectTransferTest, StoredGameObjectsOfOlderVersionsReadAsActive)
{
    Kyvex::GameObject& stored = NewGameObject("Stored", false);
    std::vector<UInt8> bytes = WriteStream(stored);
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);

    struct Case
    {
        SInt16 storedVersion;
        bool persistent;
        // The stored object is inactive, so "true" can't come from the bytes. Version 3 read into
        // a persistent object gives active, version 4 gives the stored value, and version 3 read
        // into a non-persistent object also stays inactive.
        bool active;
    } cases[] = {{3, true, true}, {4, true, false}, {3, false, false}};
    for (const Case& c : cases)
    {
        // Nothing but the version number in the root node changes between rows; fields and bytes
        // stay the same, so a different result comes from the version or the persistent flag.
        tree.GetNode(0).m_Version = c.storedVersion;
        Kyvex::GameObject& loaded = NewBareGameObject("");
        loaded.SetPersistentFlag(c.persistent);
        SafeReadObject(tree, bytes, loaded);
        EXPECT_STREQ(loaded.GetName(), "Stored");
        EXPECT_EQ(loaded.IsSelfActive(), c.active) << c.storedVersion << " " << c.persistent;
        EXPECT_EQ(loaded.GetComponentCount(), 1);
        while (loaded.GetComponentCount() > 0)
            loaded.RemoveComponentAtIndex(0);  // the Transform belongs to the stored object
        loaded.SetPersistentFlag(false);
    }
}
