/*
 * Runs the transfer classes over byte vectors in memory, so a test can write a value, look at its
 * bytes and read it back. A type takes part through a type string and one Transfer template, which
 * serves writing, reading and tree building alike; its field order is therefore the stored order.
 * WriteValue and ReadValue work on the plain stream, which describes nothing about itself, while
 * SafeReadValue also needs the tree of the stored type. LogCapture stands beside them and gathers
 * the messages they cause.
 */
#pragma once
// Shared helpers of the serialization tests: message capture, a reference type
// standing in for PPtr, small objects, and write/read helpers over memory.
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializeLog.h"
#include "Runtime/Serialize/SerializedFile/TransferTarget.h"

#include <string>
#include <vector>

// Collects every serialization message while alive.
class LogCapture
{
public:
    // The sink holds a pointer to this object, so a capture must not be copied or moved. It
    // replaces the earlier sink: with nested captures only the inner one receives messages, and
    // they must end in reverse order for the right sink to be restored.
    LogCapture()
    {
        m_Previous = SetSerializeLogSink([this](SerializeLogKind, const std::string& text) { messages.push_back(text); });
    }
    ~LogCapture() { SetSerializeLogSink(m_Previous); }
    bool Contains(const std::string& part) const
    {
        for (const std::string& message : messages)
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> messages;

private:
    SerializeLogSink m_Previous;
};

// An object reference as the object model's PPtr transfers it.
struct TestRef
{
    SInt32 instanceID = 0;
};

template<>
struct SerializeTraits<TestRef>
{
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = true;
    // Passes on only the id and leaves its treatment to the transfer class, which may store it,
    // load it or remap it.
    template<class TransferFunction>
    static void Transfer(TestRef& data, TransferFunction& transfer) { transfer.TransferPPtrData(data.instanceID); }
};

// The component base with its enabled flag: reference, one byte, alignment.
struct TestBehaviour
{
    TestRef gameObject;
    UInt8 enabled = 0;
    static const char* GetTypeString() { return "Behaviour"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject", 0x10041);
        transfer.Transfer(enabled, "m_Enabled", 0x101);
        transfer.Align();
    }
};

// Exercises every shape: basic values, string, arrays of values, of strings and
// of structures, and a reference.
struct TestItem
{
    std::string name;
    SInt16 weight = 0;
    static const char* GetTypeString() { return "Item"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(weight, "weight");
        // weight takes two bytes, so without this the next item in an array could start unaligned.
        transfer.Align();
    }
    bool operator==(const TestItem& o) const { return name == o.name && weight == o.weight; }
};

struct TestEverything
{
    bool flag = false;
    SInt8 tiny = 0;
    UInt16 half = 0;
    SInt32 count = 0;
    UInt32 mask = 0;
    float ratio = 0;
    SInt64 big = 0;
    UInt64 huge = 0;
    double precise = 0;
    std::string name;
    std::vector<float> values;
    std::vector<std::string> tags;
    std::vector<TestItem> items;
    TestRef target;
    static const char* GetTypeString() { return "Everything"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(flag, "flag");
        transfer.Transfer(tiny, "tiny");
        transfer.Transfer(half, "half");
        transfer.Align();
        transfer.Transfer(count, "count");
        transfer.Transfer(mask, "mask");
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(big, "big");
        transfer.Transfer(huge, "huge");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(values, "values");
        transfer.Transfer(tags, "tags");
        transfer.Transfer(items, "items");
        transfer.Transfer(target, "target");
    }
    static TestEverything Sample()
    {
        TestEverything e;
        e.flag = true;
        e.tiny = -5;
        // The top bit is set and the two bytes differ, so a wrong sign extension or a missed swap
        // changes the value.
        e.half = 0x8001;
        e.count = -123456;
        e.mask = 0xDEADBEEF;
        e.ratio = 1.5f;
        e.big = -0x123456789LL;
        e.huge = 0xFEDCBA9876543210ULL;
        e.precise = 3.25;
        e.name = "abcde";
        e.values = {1.f, 2.f, 3.f};
        // Lengths 1, 2 and 0, so an empty string is covered as well.
        e.tags = {"x", "yz", ""};
        e.items = {{"sword", 3}, {"shield", -7}};
        e.target.instanceID = 42;
        return e;
    }
    // Floating-point values are compared exactly, which is right for a round trip that moves bits
    // and does no arithmetic.
    bool operator==(const TestEverything& o) const
    {
        return flag == o.flag && tiny == o.tiny && half == o.half && count == o.count && mask == o.mask &&
               ratio == o.ratio && big == o.big && huge == o.huge && precise == o.precise && name == o.name &&
               values == o.values && tags == o.tags && items == o.items && target.instanceID == o.target.instanceID;
    }
};

// value is not const because the same Transfer also serves readers and takes its fields by
// reference.
template<bool kSwap, class T>
std::vector<UInt8> WriteValue(T& value, UInt32 options = 0)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransferT<kSwap> transfer(options);
    transfer.SetupWrite(writer);
    SerializeTraits<T>::Transfer(value, transfer);
    // Ends the write; bytes should not be used before this.
    transfer.CompleteWriting();
    return bytes;
}

// kSwap must match the one used for writing, since the bytes do not record their order.
template<bool kSwap, class T>
size_t ReadValue(const std::vector<UInt8>& bytes, T& value, UInt32 options = 0)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransferT<kSwap> transfer(options);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    SerializeTraits<T>::Transfer(value, transfer);
    return transfer.GetReader().EndRead();
}

// Reads bytes written for storedTree (of a type named className) into value
// through the safe reader.
template<class T>
void SafeReadValue(const TypeTree& storedTree, const std::vector<UInt8>& bytes, T& value, const char* className,
                   UInt32 options = 0, const FieldRenameMap* renames = nullptr)
{
    MemoryCacheReader reader(bytes);
    SafeReadTransfer transfer;
    // Byte order is chosen at run time here, by kSwapEndianess in options, and not by a template
    // argument as in the two helpers above.
    transfer.SetupReadFrom(storedTree.Root(), 0, bytes.size(), options);
    // With null the reader uses the registered renames.
    transfer.SetRenameTable(renames);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    // Needs both the tree position and the byte range set above.
    TransferRootSafeRead(transfer, value, className);
    transfer.GetReader().EndRead();
}

// Gives two lowercase digits per byte, high half first, in memory order: the bytes 0x0A and 0xFF
// become 0aff.
inline std::string Hex(const std::vector<UInt8>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (UInt8 b : bytes)
    {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}
