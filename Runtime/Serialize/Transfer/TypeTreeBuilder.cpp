#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

TypeTreeBuilder::TypeTreeBuilder(TypeTree& tree, UInt32 options, const void* objectBase, size_t objectSize)
    : TransferBase(options), m_Tree(tree), m_Current(-1), m_ObjectBase(static_cast<const char*>(objectBase)),
      m_ObjectSize(objectSize), m_InstanceBase(nullptr), m_InstanceSize(0), m_IndexCounter(0), m_BytePosition(0),
      m_TypelessPending(false)
{
}

void TypeTreeBuilder::SetScriptInstance(const void* instanceBase, size_t instanceSize)
{
    m_InstanceBase = static_cast<const char*>(instanceBase);
    m_InstanceSize = instanceSize;
}

void TypeTreeBuilder::BeginTransfer(const char* name, const char* typeName, const void* data, UInt32 metaFlags)
{
    int node;
    if (m_Current < 0)
    {
        node = 0;
        m_Tree.GetNode(0).m_MetaFlag = metaFlags;
    }
    else
    {
        UInt32 inherited = CurrentNode().m_MetaFlag;
        node = m_Tree.AddChildNode(TypeTreeIterator(&m_Tree, m_Current)).Index();
        m_Tree.GetNode(node).m_MetaFlag = (metaFlags | inherited) & ~UInt32(kAnyChildUsesAlignBytesFlag);
    }
    m_Tree.SetType(node, typeName);
    m_Tree.SetName(node, name);
    TypeTreeNode& added = m_Tree.GetNode(node);
    added.m_ByteSize = 0;
    if ((added.m_MetaFlag & kIgnoreWithIndexMask) && (m_Flags & kIgnoreDebugPropertiesForIndex))
        added.m_Index = -1;
    else
        added.m_Index = m_IndexCounter++;

    const char* address = static_cast<const char*>(data);
    if (address != nullptr)
    {
        if (address >= m_ObjectBase && address < m_ObjectBase + m_ObjectSize)
            m_Tree.SetByteOffset(node, static_cast<SInt32>(address - m_ObjectBase));
        else if (m_InstanceBase != nullptr && address >= m_InstanceBase && address < m_InstanceBase + m_InstanceSize)
            m_Tree.SetByteOffset(node, static_cast<SInt32>((address - m_InstanceBase) | 0x80000000u));
    }
    m_Current = node;
}

void TypeTreeBuilder::EndTransfer()
{
    TypeTreeIterator child(&m_Tree, m_Current);
    TypeTreeIterator parent = child.Parent();
    if (parent.IsNull())
    {
        m_Current = -1; // the root is closed; a new build starts over at node 0
        return;
    }
    const TypeTreeNode& childNode = m_Tree.GetNode(m_Current);
    TypeTreeNode& parentNode = m_Tree.GetNode(parent.Index());
    if (parentNode.m_ByteSize == -1 || childNode.m_ByteSize == -1)
        parentNode.m_ByteSize = -1;
    else
        parentNode.m_ByteSize += childNode.m_ByteSize;
    if (childNode.m_MetaFlag & kAnyChildUsesAlignBytesFlag)
        parentNode.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
    m_Current = parent.Index();
}

void TypeTreeBuilder::BeginArrayTransfer(const char* name, const char* typeName, const SInt32* sizeRef, UInt32 metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    CurrentNode().m_IsArray = 1;
    BeginTransfer("size", "int", sizeRef, 0);
    CurrentNode().m_ByteSize = 4;
    EndTransfer();
}

void TypeTreeBuilder::EndArrayTransfer()
{
    CurrentNode().m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeBuilder::SetVersion(int version)
{
    if (m_Current >= 0)
        CurrentNode().m_Version = static_cast<SInt16>(version);
}

void TypeTreeBuilder::Align()
{
    m_BytePosition = (m_BytePosition + 3) & ~size_t(3);
    if (m_Current < 0)
        return;
    TypeTreeIterator last = TypeTreeIterator(&m_Tree, m_Current).Last();
    if (last.IsNull())
        return;
    m_Tree.GetNode(last.Index()).m_MetaFlag |= kAlignBytesFlag;
    CurrentNode().m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeBuilder::TransferTypeless(SInt32* byteCount, const char* name, UInt32 metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", byteCount, metaFlags);
    UInt8 element = 0;
    BeginTransfer("data", "UInt8", &element, metaFlags);
    CurrentNode().m_ByteSize = 1;
    EndTransfer();
    m_TypelessPending = true;
    CurrentNode().m_ByteSize = -1;
    EndTransfer();
    Align();
}

void TypeTreeBuilder::TransferPPtrData(SInt32& instanceID)
{
    SInt32 fileID = 0;
    SInt64 pathID = 0;
    Transfer(fileID, "m_FileID", kHideInEditorMask);
    Transfer(pathID, "m_PathID", kHideInEditorMask);
}
