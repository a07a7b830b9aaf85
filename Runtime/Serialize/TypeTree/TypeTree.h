#pragma once
// TypeTree: the flat description of one serialized layout, stored in files and
// compared on load to choose between the fast stream reader and the safe reader.
// Nodes are in pre-order; names are offsets into the common-string buffer (bit 31
// set) or into the tree's own string buffer. A tree owns its arrays; iterators
// borrow the tree and are invalidated by adding nodes. Not thread-safe.
#include "Runtime/Serialize/BoundedByteReader.h"
#include "Runtime/Serialize/SerializeTypes.h"

#include <vector>

// 24 bytes; also the node layout of the blob form inside serialized files.
struct TypeTreeNode
{
    SInt16 m_Version;        // layout version of this field's type (default 1)
    UInt8 m_Level;           // depth; root 0
    UInt8 m_IsArray;         // 1 for array nodes
    UInt32 m_TypeStrOffset;  // string offset of the type name
    UInt32 m_NameStrOffset;  // string offset of the field name
    SInt32 m_ByteSize;       // bytes in a stream; -1 when variable
    SInt32 m_Index;          // running field number; -1 when unnumbered
    UInt32 m_MetaFlag;       // TransferMetaFlags
};
static_assert(sizeof(TypeTreeNode) == 24, "the node is a stored layout");

const UInt32 kCommonStringOffsetBit = 0x80000000u;
const int kMaxTypeTreeDepth = 50;        // no node may sit at this depth
const int kMaxTypeTreeChildren = 5000;   // per node, in the nested stored form

class TypeTree;

// A position in a tree: {tree, node index}; the null iterator has no tree.
// Moving from the null iterator gives the null iterator, so chains such as
// Children().Next() need no check between steps; only GetNode, Name and
// Type require a position.
class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, int index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    const TypeTree* Tree() const { return m_Tree; }
    int Index() const { return m_Index; }

    const TypeTreeNode& GetNode() const;
    TypeTreeIterator Children() const;   // first child or null
    TypeTreeIterator Next() const;       // next sibling or null
    TypeTreeIterator Parent() const;
    TypeTreeIterator Last() const;       // last child or null
    const char* Name() const;
    const char* Type() const;
    SInt32 GetByteOffset() const;        // -1 when not recorded

    bool operator==(const TypeTreeIterator& other) const { return m_Tree == other.m_Tree && (m_Tree == nullptr || m_Index == other.m_Index); }

private:
    const TypeTree* m_Tree;
    int m_Index;
};

class TypeTree
{
public:
    TypeTree(); // exactly one root node with the defaults

    void Clear(); // back to one root node
    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    TypeTreeIterator AddChildNode(const TypeTreeIterator& parent);

    void SetType(int nodeIndex, const char* type);
    void SetName(int nodeIndex, const char* name);
    void SetByteOffset(int nodeIndex, SInt32 offset);

    TypeTreeNode& GetNode(int index) { return m_Nodes[index]; }
    const TypeTreeNode& GetNode(int index) const { return m_Nodes[index]; }
    int NodeCount() const { return static_cast<int>(m_Nodes.size()); }
    const std::vector<TypeTreeNode>& Nodes() const { return m_Nodes; }
    const std::vector<char>& StringBuffer() const { return m_StringBuffer; }
    const std::vector<SInt32>& ByteOffsets() const { return m_ByteOffsets; }

    // The name an offset stands for ("" when the offset points nowhere).
    const char* ResolveString(UInt32 offset) const;

    // Stored forms. Reading validates everything against the bytes present:
    // counts, string offsets, levels and array shapes; on failure the tree is
    // left as a single root and false is returned.
    bool ReadBlob(BoundedByteReader& reader);
    bool ReadNested(BoundedByteReader& reader, int formatVersion);
    void WriteBlob(std::vector<UInt8>& out, bool swap) const;
    void WriteNested(std::vector<UInt8>& out, bool swap, int formatVersion) const;

private:
    UInt32 Intern(const char* text);
    bool ValidateStructure() const;
    bool ReadNestedNode(BoundedByteReader& reader, int formatVersion, int level);
    void WriteNestedNode(std::vector<UInt8>& out, bool swap, int formatVersion, int index) const;

    std::vector<TypeTreeNode> m_Nodes;
    std::vector<char> m_StringBuffer;
    std::vector<SInt32> m_ByteOffsets;
};

// Same byte size, version, name and type and the same 0x4000 bit, with children
// pairwise equal in order and count.
bool TypeTreesEqual(const TypeTreeIterator& a, const TypeTreeIterator& b);

// path: a field name, or names joined by '.', looked up child by child.
TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& start, const char* path);
