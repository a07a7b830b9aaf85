#include "Runtime/Serialize/TypeTree/TypeTree.h"

#include "Runtime/Foundation/Strings/CommonStrings.h"

#include <cstring>
#include <string>
#include <string_view>

namespace
{
TypeTreeNode DefaultNode(UInt8 level)
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Level = level;
    node.m_IsArray = 0;
    node.m_TypeStrOffset = 0;
    node.m_NameStrOffset = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return node;
}

template<class T>
void Append(std::vector<UInt8>& out, T value, bool swap)
{
    value = SwapIf(swap, value);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void AppendString(std::vector<UInt8>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}
}

// ---- iterator ---------------------------------------------------------------

const TypeTreeNode& TypeTreeIterator::GetNode() const { return m_Tree->GetNode(m_Index); }

TypeTreeIterator TypeTreeIterator::Children() const
{
    if (IsNull())
        return *this;
    int next = m_Index + 1;
    if (next < m_Tree->NodeCount() && m_Tree->GetNode(next).m_Level == GetNode().m_Level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    if (IsNull())
        return *this;
    int level = GetNode().m_Level;
    for (int i = m_Index + 1; i < m_Tree->NodeCount(); ++i)
    {
        int other = m_Tree->GetNode(i).m_Level;
        if (other == level)
            return TypeTreeIterator(m_Tree, i);
        if (other < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    if (IsNull())
        return *this;
    int level = GetNode().m_Level;
    for (int i = m_Index - 1; i >= 0; --i)
        if (m_Tree->GetNode(i).m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator child = Children();
    if (child.IsNull())
        return child;
    for (TypeTreeIterator next = child.Next(); !next.IsNull(); next = next.Next())
        child = next;
    return child;
}

const char* TypeTreeIterator::Name() const { return m_Tree->ResolveString(GetNode().m_NameStrOffset); }
const char* TypeTreeIterator::Type() const { return m_Tree->ResolveString(GetNode().m_TypeStrOffset); }

SInt32 TypeTreeIterator::GetByteOffset() const
{
    const std::vector<SInt32>& offsets = m_Tree->ByteOffsets();
    return m_Index < static_cast<int>(offsets.size()) ? offsets[m_Index] : -1;
}

// ---- tree -------------------------------------------------------------------

TypeTree::TypeTree() { Clear(); }

void TypeTree::Clear()
{
    m_Nodes.assign(1, DefaultNode(0));
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
}

TypeTreeIterator TypeTree::AddChildNode(const TypeTreeIterator& parent)
{
    m_Nodes.push_back(DefaultNode(static_cast<UInt8>(GetNode(parent.Index()).m_Level + 1)));
    return TypeTreeIterator(this, NodeCount() - 1);
}

void TypeTree::SetType(int nodeIndex, const char* type) { m_Nodes[nodeIndex].m_TypeStrOffset = Intern(type); }
void TypeTree::SetName(int nodeIndex, const char* name) { m_Nodes[nodeIndex].m_NameStrOffset = Intern(name); }

void TypeTree::SetByteOffset(int nodeIndex, SInt32 offset)
{
    if (static_cast<int>(m_ByteOffsets.size()) <= nodeIndex)
        m_ByteOffsets.resize(nodeIndex + 1, -1);
    m_ByteOffsets[nodeIndex] = offset;
}

UInt32 TypeTree::Intern(const char* text)
{
    if (const char* common = FindCommonStringAnyTime(GetCommonStringTable(), text))
        return kCommonStringOffsetBit | static_cast<UInt32>(common - CommonStringBufferBegin());
    std::string_view wanted(text);
    for (size_t offset = 0; offset < m_StringBuffer.size();)
    {
        std::string_view existing(m_StringBuffer.data() + offset);
        if (existing == wanted)
            return static_cast<UInt32>(offset);
        offset += existing.size() + 1;
    }
    UInt32 offset = static_cast<UInt32>(m_StringBuffer.size());
    m_StringBuffer.insert(m_StringBuffer.end(), wanted.begin(), wanted.end());
    m_StringBuffer.push_back('\0');
    return offset;
}

const char* TypeTree::ResolveString(UInt32 offset) const
{
    if (offset & kCommonStringOffsetBit)
    {
        size_t common = offset & ~kCommonStringOffsetBit;
        const char* begin = CommonStringBufferBegin();
        return common < static_cast<size_t>(CommonStringBufferEnd() - begin) ? begin + common : "";
    }
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : "";
}

// A stored tree is trusted by every reader afterwards, so its shape is checked
// once here: one root at level 0, each level at most one deeper than the node
// before it, depth below the limit, and every array node with a "size" child
// followed by an element child.
bool TypeTree::ValidateStructure() const
{
    if (m_Nodes.empty() || m_Nodes[0].m_Level != 0)
        return false;
    if (!m_StringBuffer.empty() && m_StringBuffer.back() != '\0')
        return false;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = m_Nodes[i];
        if (i > 0 && (node.m_Level == 0 || node.m_Level > m_Nodes[i - 1].m_Level + 1))
            return false;
        if (node.m_Level >= kMaxTypeTreeDepth)
            return false;
        for (UInt32 offset : {node.m_TypeStrOffset, node.m_NameStrOffset})
        {
            bool common = offset & kCommonStringOffsetBit;
            size_t limit = common ? static_cast<size_t>(CommonStringBufferEnd() - CommonStringBufferBegin()) : m_StringBuffer.size();
            if ((offset & ~kCommonStringOffsetBit) >= limit)
                return false;
        }
        if (node.m_IsArray)
        {
            if (TypeTreeIterator(this, static_cast<int>(i)).Children().Next().IsNull())
                return false;
        }
    }
    return true;
}

bool TypeTree::ReadBlob(BoundedByteReader& reader)
{
    SInt32 nodeCount = 0, stringSize = 0;
    if (!reader.Read(nodeCount) || !reader.Read(stringSize))
        return false;
    // Sizes are checked in 64 bits against the bytes present before anything is allocated.
    if (nodeCount <= 0 || stringSize < 0 ||
        static_cast<UInt64>(nodeCount) * sizeof(TypeTreeNode) + static_cast<UInt64>(stringSize) > reader.Remaining())
        return reader.Fail();

    m_Nodes.resize(nodeCount);
    m_ByteOffsets.clear();
    for (TypeTreeNode& node : m_Nodes)
    {
        reader.Read(node.m_Version);
        reader.Read(node.m_Level);
        reader.Read(node.m_IsArray);
        reader.Read(node.m_TypeStrOffset);
        reader.Read(node.m_NameStrOffset);
        reader.Read(node.m_ByteSize);
        reader.Read(node.m_Index);
        reader.Read(node.m_MetaFlag);
    }
    m_StringBuffer.resize(stringSize);
    reader.ReadBytes(m_StringBuffer.data(), stringSize);
    if (reader.Failed() || !ValidateStructure())
    {
        Clear();
        return reader.Fail();
    }
    return true;
}

bool TypeTree::ReadNested(BoundedByteReader& reader, int formatVersion)
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    if (!ReadNestedNode(reader, formatVersion, 0) || !ValidateStructure())
    {
        Clear();
        return reader.Fail();
    }
    return true;
}

bool TypeTree::ReadNestedNode(BoundedByteReader& reader, int formatVersion, int level)
{
    if (level >= kMaxTypeTreeDepth)
        return reader.Fail();
    std::string type, name;
    SInt32 byteSize = 0, index = -1, isArray = 0, version = 1, childCount = 0, skipped = 0;
    UInt32 metaFlag = 0;
    reader.ReadString(type);
    reader.ReadString(name);
    reader.Read(byteSize);
    if (formatVersion == 3)
    {
        reader.Read(isArray);
        reader.Read(version);
    }
    else
    {
        if (formatVersion == 2)
            reader.Read(skipped);
        reader.Read(index);
        reader.Read(isArray);
        reader.Read(version);
        reader.Read(metaFlag);
    }
    reader.Read(childCount);
    // Every nested node takes at least two one-byte names, its size and its
    // integer fields, which bounds the count by the bytes left.
    const UInt64 minimumNodeSize = 2 + 4 + (formatVersion == 3 ? 12 : formatVersion == 2 ? 24 : 20);
    if (reader.Failed() || childCount < 0 || childCount > kMaxTypeTreeChildren ||
        static_cast<UInt64>(childCount) * minimumNodeSize > reader.Remaining())
        return reader.Fail();

    if (type == "SInt32")
        type = "int";
    else if (type == "UInt32")
        type = "unsigned int";

    TypeTreeNode node = DefaultNode(static_cast<UInt8>(level));
    node.m_ByteSize = byteSize;
    node.m_Index = index;
    node.m_IsArray = static_cast<UInt8>(isArray);
    node.m_Version = static_cast<SInt16>(version);
    node.m_MetaFlag = metaFlag;
    m_Nodes.push_back(node);
    int nodeIndex = NodeCount() - 1;
    SetType(nodeIndex, type.c_str());
    SetName(nodeIndex, name.c_str());

    for (SInt32 i = 0; i < childCount; ++i)
        if (!ReadNestedNode(reader, formatVersion, level + 1))
            return false;
    return true;
}

void TypeTree::WriteBlob(std::vector<UInt8>& out, bool swap) const
{
    Append(out, static_cast<SInt32>(m_Nodes.size()), swap);
    Append(out, static_cast<SInt32>(m_StringBuffer.size()), swap);
    for (const TypeTreeNode& node : m_Nodes)
    {
        Append(out, node.m_Version, swap);
        Append(out, node.m_Level, swap);
        Append(out, node.m_IsArray, swap);
        Append(out, node.m_TypeStrOffset, swap);
        Append(out, node.m_NameStrOffset, swap);
        Append(out, node.m_ByteSize, swap);
        Append(out, node.m_Index, swap);
        Append(out, node.m_MetaFlag, swap);
    }
    out.insert(out.end(), m_StringBuffer.begin(), m_StringBuffer.end());
}

void TypeTree::WriteNested(std::vector<UInt8>& out, bool swap, int formatVersion) const
{
    WriteNestedNode(out, swap, formatVersion, 0);
}

void TypeTree::WriteNestedNode(std::vector<UInt8>& out, bool swap, int formatVersion, int index) const
{
    const TypeTreeNode& node = m_Nodes[index];
    TypeTreeIterator it(this, index);
    AppendString(out, it.Type());
    AppendString(out, it.Name());
    Append(out, node.m_ByteSize, swap);
    if (formatVersion != 3)
    {
        if (formatVersion == 2)
            Append(out, SInt32(0), swap);
        Append(out, node.m_Index, swap);
    }
    Append(out, SInt32(node.m_IsArray), swap);
    Append(out, SInt32(node.m_Version), swap);
    if (formatVersion != 3)
        Append(out, node.m_MetaFlag, swap);
    SInt32 childCount = 0;
    for (TypeTreeIterator child = it.Children(); !child.IsNull(); child = child.Next())
        ++childCount;
    Append(out, childCount, swap);
    for (TypeTreeIterator child = it.Children(); !child.IsNull(); child = child.Next())
        WriteNestedNode(out, swap, formatVersion, child.Index());
}

// ---- comparison and lookup --------------------------------------------------

bool TypeTreesEqual(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    if (na.m_ByteSize != nb.m_ByteSize || na.m_Version != nb.m_Version ||
        ((na.m_MetaFlag ^ nb.m_MetaFlag) & kAlignBytesFlag) ||
        !CommonStringNamesEqual(a.Name(), b.Name()) || !CommonStringNamesEqual(a.Type(), b.Type()))
        return false;
    TypeTreeIterator ca = a.Children(), cb = b.Children();
    for (; !ca.IsNull() && !cb.IsNull(); ca = ca.Next(), cb = cb.Next())
        if (!TypeTreesEqual(ca, cb))
            return false;
    return ca.IsNull() && cb.IsNull();
}

TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& start, const char* path)
{
    TypeTreeIterator current = start;
    std::string_view rest(path);
    while (!current.IsNull())
    {
        size_t dot = rest.find('.');
        std::string component(rest.substr(0, dot));
        TypeTreeIterator child = current.Children();
        while (!child.IsNull() && component != child.Name())
            child = child.Next();
        if (dot == std::string_view::npos || child.IsNull())
            return child;
        current = child;
        rest.remove_prefix(dot + 1);
    }
    return current;
}
