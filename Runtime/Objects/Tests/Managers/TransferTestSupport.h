#pragma once
// Writing and reading objects and plain stored records through the stream
// transfers, the safe reader and the type-tree builder, for tests that build
// stored data by hand or compare layouts with a table.

#include <string>
#include <vector>

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializeLog.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

// Collects the serialization layer's messages while alive.
struct SerializeMessages
{
    SerializeMessages()
    {
        previous = SetSerializeLogSink([this](SerializeLogKind, const std::string& text) { texts.push_back(text); });
    }
    ~SerializeMessages() { SetSerializeLogSink(previous); }
    std::vector<std::string> texts;
    SerializeLogSink previous;
};

// The stream form of a record with a Transfer routine (or of an object), in
// native or swapped byte order.
template<class T, bool kSwap = false>
std::vector<UInt8> WriteStream(T& data, UInt32 options = 0)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransferT<kSwap> transfer(options);
    transfer.SetupWrite(writer);
    if constexpr (!std::is_base_of_v<Object, T>)
        data.Transfer(transfer);
    else if constexpr (kSwap)
        ObjectTransferTarget(data).TransferStreamWriteSwap(transfer);
    else
        ObjectTransferTarget(data).TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Reads an object's stream form; answers the bytes consumed.
template<bool kSwap = false>
size_t ReadStream(const std::vector<UInt8>& bytes, Object& object, UInt32 options = 0)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransferT<kSwap> transfer(options);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    if constexpr (kSwap)
        ObjectTransferTarget(object).TransferStreamReadSwap(transfer);
    else
        ObjectTransferTarget(object).TransferStreamRead(transfer);
    return transfer.GetReader().EndRead();
}

// Reads an object from a record stored with another layout (older data),
// through the safe reader guided by the record's own type tree, as a file
// with type trees carries it.
template<class Stored>
void SafeReadStored(Stored& stored, const char* className, Object& object, UInt32 options = 0)
{
    TypeTree tree;
    BuildTypeTreeOf(stored, className, tree, 0);
    const std::vector<UInt8> bytes = WriteStream(stored);
    MemoryCacheReader reader(bytes);
    SafeReadTransfer transfer;
    transfer.SetupReadFrom(tree.Root(), 0, bytes.size(), options);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    ObjectTransferTarget(object).TransferSafeRead(transfer);
    transfer.GetReader().EndRead();
}

// One line per node in pre-order: indentation by depth, name, type, byte
// size, "align" when the stream is aligned after the node, and other meta
// flags in hex.
inline std::vector<std::string> DescribeTypeTree(const TypeTree& tree)
{
    std::vector<std::string> lines;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        const TypeTreeNode& n = node.GetNode();
        std::string line(n.m_Level * 2, ' ');
        line += std::string(node.Name()) + " " + node.Type() + " " + std::to_string(n.m_ByteSize);
        if (n.m_MetaFlag & kAlignBytesFlag)
            line += " align";
        const UInt32 other = n.m_MetaFlag & ~UInt32(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag);
        if (other != 0)
        {
            char hex[16];
            snprintf(hex, sizeof(hex), " 0x%x", other);
            line += hex;
        }
        lines.push_back(line);
    }
    return lines;
}
