/*
 * Exercises type tree building, string interning, tree comparison, path lookup and cursor
 * movement, along with the tick conversion. Small structs with a templated Transfer method serve
 * as fixtures: BuildTypeTreeOf runs over an instance, and the assertions then read the resulting
 * nodes by index or through Child. Each test builds its own trees, so no state passes between
 * tests and their order does not matter.
 */
#include "Runtime/Serialize/TimeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"
#include "Runtime/Foundation/Strings/CommonStrings.h"

#include <gtest/gtest.h>

namespace
{
struct AlignedByte
{
    // One byte followed by an alignment call: the smallest case in which serialized alignment
    // shows up in flags but not in a size.
    UInt8 value = 0;
    static const char* GetTypeString() { return "AlignedByte"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(value, "m_Value");
        // Applies to the field transferred just before it, so m_Value gets the align flag and the
        // enclosing node only the any-child flag.
        transfer.Align();
    }
};

// Puts the aligned field two levels below the root, next to a plain sibling that must stay
// unflagged.
struct Outer
{
    SInt32 first = 0;
    AlignedByte inner;
    static const char* GetTypeString() { return "Outer"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(inner, "m_Inner");
    }
};

struct WithArray
{
    std::vector<float> values;
    static const char* GetTypeString() { return "WithArray"; }
    template<class T> void Transfer(T& transfer) { transfer.Transfer(values, "m_Values"); }
};

struct WithHidden
{
    SInt32 a = 0, hidden = 0, b = 0;
    static const char* GetTypeString() { return "WithHidden"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        // The mask takes effect on numbering only when the tree is built with
        // kIgnoreDebugPropertiesForIndex; the field still gets a node either way.
        transfer.Transfer(hidden, "hidden", kIgnoreWithIndexMask);
        transfer.Transfer(b, "b");
    }
};

// Paths start below the root, so they leave out "Base"; a path without a match yields a null
// iterator.
TypeTreeIterator Child(const TypeTree& tree, const char* path) { return FindTypeTreeNodeByPath(tree.Root(), path); }
}

TEST(TypeTreeBuilder, AlignedByteGivesFlagsButNoPaddingInSize)
{
    AlignedByte object;
    TypeTree tree;
    BuildTypeTreeOf(object, "AlignedByte", tree, 0);
    ASSERT_EQ(tree.NodeCount(), 2);
    // The root is named "Base" whatever type string was passed to the build.
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, 1);
    EXPECT_EQ(tree.GetNode(0).m_MetaFlag, UInt32(kAnyChildUsesAlignBytesFlag));
    EXPECT_EQ(tree.GetNode(1).m_MetaFlag, UInt32(kAlignBytesFlag));
    EXPECT_STREQ(Child(tree, "m_Value").Type(), "UInt8");
    EXPECT_EQ(Child(tree, "m_Value").GetByteOffset(), 0);
}

// The any-child flag must reach m_Inner and the root, while "first", a sibling and not an
// ancestor, keeps 0.
TEST(TypeTreeBuilder, NestedAlignmentClimbsToEveryAncestorOnly)
{
    Outer object;
    TypeTree tree;
    BuildTypeTreeOf(object, "Outer", tree, 0);
    EXPECT_EQ(tree.GetNode(0).m_MetaFlag, UInt32(kAnyChildUsesAlignBytesFlag));
    TypeTreeIterator inner = Child(tree, "m_Inner");
    EXPECT_EQ(inner.GetNode().m_MetaFlag, UInt32(kAnyChildUsesAlignBytesFlag));
    EXPECT_EQ(Child(tree, "m_Inner.m_Value").GetNode().m_MetaFlag, UInt32(kAlignBytesFlag));
    EXPECT_EQ(Child(tree, "first").GetNode().m_MetaFlag, 0u);
    // Sizes add up the serialized fields, 4 + 1 = 5, without the padding that the compiler puts at
    // the end of Outer.
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, 5);
    EXPECT_EQ(inner.GetByteOffset(), static_cast<SInt32>(offsetof(Outer, inner)));
}

// A size of -1 means variable, and one array makes each node above it variable too. The nodes
// below the array keep fixed sizes: 4 for the count and 4 for a single float element.
TEST(TypeTreeBuilder, ArrayMakesItselfAndAncestorsVariable)
{
    WithArray object;
    TypeTree tree;
    BuildTypeTreeOf(object, "WithArray", tree, 0);
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, -1);
    EXPECT_EQ(Child(tree, "m_Values").GetNode().m_ByteSize, -1);
    TypeTreeIterator array = Child(tree, "m_Values.Array");
    EXPECT_EQ(array.GetNode().m_IsArray, 1);
    EXPECT_EQ(array.GetNode().m_ByteSize, -1);
    EXPECT_EQ(Child(tree, "m_Values.Array.size").GetNode().m_ByteSize, 4);
    EXPECT_EQ(Child(tree, "m_Values.Array.data").GetNode().m_ByteSize, 4);
    EXPECT_STREQ(Child(tree, "m_Values.Array.data").Type(), "float");
    // The element lies outside the object: no byte offset.
    EXPECT_EQ(Child(tree, "m_Values.Array.data").GetByteOffset(), -1);
}

TEST(TypeTreeBuilder, UnnumberedNodesWithOption)
{
    WithHidden object;
    TypeTree tree;
    BuildTypeTreeOf(object, "WithHidden", tree, kIgnoreDebugPropertiesForIndex);
    EXPECT_EQ(Child(tree, "a").GetNode().m_Index, 1);
    // An unnumbered node uses up no index: a is 1, hidden is -1 and b follows directly with 2.
    EXPECT_EQ(Child(tree, "hidden").GetNode().m_Index, -1);
    EXPECT_EQ(Child(tree, "b").GetNode().m_Index, 2);

    TypeTree numbered;
    BuildTypeTreeOf(object, "WithHidden", numbered, 0);
    // Without the option the same field is numbered in sequence, after the root's 0 and a's 1.
    EXPECT_EQ(Child(numbered, "hidden").GetNode().m_Index, 2);
}

TEST(TypeTree, InterningUsesCommonStringsAndStoresOthersOnce)
{
    TypeTree tree;
    tree.SetName(0, "m_Name");
    // A common string is stored as its offset in the shared table plus a marker bit, so the tree's
    // own buffer stays empty.
    EXPECT_EQ(tree.GetNode(0).m_NameStrOffset, kCommonStringOffsetBit | 427u);
    EXPECT_TRUE(tree.StringBuffer().empty());
    TypeTreeIterator child = tree.AddChildNode(tree.Root());
    tree.SetName(child.Index(), "m_Special");
    tree.SetType(child.Index(), "m_Special");
    // Offset 0 without the marker bit points into the tree's own buffer. Name and type share that
    // entry, which takes 9 characters and a terminator, 10 bytes in all.
    EXPECT_EQ(tree.GetNode(child.Index()).m_NameStrOffset, 0u);
    EXPECT_EQ(tree.GetNode(child.Index()).m_TypeStrOffset, 0u);
    EXPECT_EQ(tree.StringBuffer().size(), std::strlen("m_Special") + 1);
    EXPECT_EQ(child.GetNode().m_Level, 1);
}

// Offsets count terminators: "AABB" takes 5 bytes, so "AnimationClip" starts at 5, and "Array" at
// 49 takes 6, so "Base" starts at 55. Inserting or reordering a string shifts the later offsets
// and breaks these numbers.
TEST(TypeTree, CommonStringOffsetsMatchTheStoredTable)
{
    struct Case { const char* text; UInt32 offset; };
    const Case cases[] = {{"AABB", 0}, {"AnimationClip", 5}, {"Array", 49}, {"Base", 55}, {"char", 81}, {"data", 106},
                          {"int", 222}, {"m_Name", 427}, {"size", 795}, {"string", 840}};
    for (const Case& c : cases)
        EXPECT_EQ(FindCommonStringAnyTime(GetCommonStringTable(), c.text) - CommonStringBufferBegin(), static_cast<ptrdiff_t>(c.offset)) << c.text;
    EXPECT_EQ(CommonStringBufferEnd() - CommonStringBufferBegin(), 1043);
    EXPECT_EQ(FindCommonStringAnyTime(GetCommonStringTable(), "m_FileID"), nullptr);
}

TEST(TypeTree, EqualityIgnoresIndexAndOtherFlagsButNotAlignment)
{
    Outer object;
    TypeTree a, b;
    BuildTypeTreeOf(object, "Outer", a, 0);
    BuildTypeTreeOf(object, "Outer", b, 0);
    // Index and editor flag differ from here on, yet the trees must compare equal; only the align
    // flag added afterwards separates them.
    b.GetNode(1).m_Index = 77;
    b.GetNode(1).m_MetaFlag |= kHideInEditorMask;
    EXPECT_TRUE(TypeTreesEqual(a.Root(), b.Root()));
    b.GetNode(1).m_MetaFlag |= kAlignBytesFlag;
    EXPECT_FALSE(TypeTreesEqual(a.Root(), b.Root()));
}

TEST(TypeTree, PathLookupStaysBelowTheFirstComponent)
{
    Outer object;
    TypeTree tree;
    BuildTypeTreeOf(object, "Outer", tree, 0);
    EXPECT_STREQ(Child(tree, "m_Inner.m_Value").Name(), "m_Value");
    // "first" exists, but not below m_Inner.
    EXPECT_TRUE(Child(tree, "m_Inner.first").IsNull());
    EXPECT_TRUE(Child(tree, "missing").IsNull());
}

TEST(TypeTree, CursorNavigation)
{
    WithArray object;
    TypeTree tree;
    BuildTypeTreeOf(object, "WithArray", tree, 0);
    TypeTreeIterator array = Child(tree, "m_Values.Array");
    EXPECT_STREQ(array.Children().Name(), "size");
    EXPECT_STREQ(array.Last().Name(), "data");
    EXPECT_TRUE(array.Last().Next().IsNull());
    EXPECT_EQ(array.Last().Parent(), array);
    EXPECT_TRUE(tree.Root().Parent().IsNull());
    // Moving from the null iterator stays null, so chains need no check between steps.
    const TypeTreeIterator none;
    // The last entry starts from a real node: "data" is a float without children, so the chain
    // turns null at Children and Next must tolerate that.
    for (const TypeTreeIterator& moved : {none.Children(), none.Next(), none.Parent(), none.Last(),
                                          array.Last().Children().Next()})
        EXPECT_TRUE(moved.IsNull());
}

TEST(TicksToNanoseconds, ScalesByTheTimebaseAndGuardsAZeroDenominator)
{
    // 1000 * 125 / 3 is 41666.67, and integer division drops the fraction.
    EXPECT_EQ(TicksToNanoseconds(1000, 125, 3), 41666u);
    EXPECT_EQ(TicksToNanoseconds(1000, 1, 0), 0u);
    EXPECT_EQ(TicksToNanoseconds(77), 77u);
}
