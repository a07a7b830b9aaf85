/*
 * Turns an object's fields into a byte stream. SetupWrite attaches the output first, the
 * SerializeTraits routines of the field types then call back into the array, reference and
 * basic-value methods, and CompleteWriting ends the write and returns the writer's result. Byte
 * order is settled in TransferBasicData, except for element arrays copied as one block.
 */
#pragma once
// StreamWriteTransfer: writes object data in declaration order through a
// BlockWriter, with nothing between fields but explicit alignment. The swapped
// variant writes the other byte order (used by the data-folder builder to make
// big-endian files). Lives for one object's write. Single-threaded.
#include "Runtime/Serialize/ByteSwap.h"
#include "Runtime/Serialize/Cache/BlockReader.h"
#include "Runtime/Serialize/Transfer/PPtrFileMapping.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

template<bool kSwap>
class StreamWriteTransferT : public StreamFieldTransfer<StreamWriteTransferT<kSwap>>
{
public:
    explicit StreamWriteTransferT(UInt32 options, int targetPlatform = -2)
        : StreamFieldTransfer<StreamWriteTransferT<kSwap>>(options), m_TargetPlatform(targetPlatform), m_Mapping(GetGlobalPPtrFileMapping()) {}

    void SetupWrite(CacheWriterBase& cacher) { m_Writer.InitWrite(cacher); }
    bool CompleteWriting() { return m_Writer.FinishWriting(); }
    BlockWriter& GetWriter() { return m_Writer; }
    // Replaces the global mapping taken at construction; the pointer is not owned and must stay
    // valid while references are written.
    void SetPPtrFileMapping(PPtrFileMapping* mapping) { m_Mapping = mapping; }
    bool IsWriting() const { return true; }
    int GetTargetPlatform() const { return m_TargetPlatform; }

    using StreamFieldTransfer<StreamWriteTransferT<kSwap>>::Transfer;
    using StreamFieldTransfer<StreamWriteTransferT<kSwap>>::TransferWithTypeString;

    // Swaps a copy, so the object being written keeps its values.
    template<class T>
    void TransferBasicData(const T& data) { m_Writer.WriteValue(SwapIf(kSwap, data)); }

    template<class Container>
    void TransferSTLStyleArray(Container& data, UInt32 = 0)
    {
        typedef typename Container::value_type Element;
        SInt32 count = static_cast<SInt32>(data.size());
        TransferBasicData(count);
        if (data.empty())
            return;
        // A block copy is right only when no element needs its bytes reversed. Three SInt32 values
        // take 4 + 3 * 4 = 16 bytes either way, but the swapped variant writes them one by one,
        // while chars still go as one block.
        if constexpr (SerializeTraits<Element>::kIsBasicType && (!kSwap || sizeof(Element) == 1))
            m_Writer.Write(data.data(), data.size() * sizeof(Element));
        else
            for (auto& element : data)
                Transfer(element, "data");
    }

    // Writes the count alone; TransferTypelessData must follow with the same count, because a
    // reader takes that many bytes next.
    void TransferTypeless(SInt32* byteCount, const char* = nullptr, UInt32 = 0) { TransferBasicData(*byteCount); }
    void TransferTypelessData(SInt32 byteCount, const void* source)
    {
        if (byteCount > 0)
            m_Writer.Write(source, byteCount);
        Align();
    }

    void TransferPPtrData(SInt32& instanceID)
    {
        SInt32 fileID;
        SInt64 pathID;
        // File ID before path ID, 4 + 8 bytes without padding, is the order StreamReadTransferT
        // reads.
        EncodePPtr(m_Mapping, this->m_Flags, instanceID, fileID, pathID);
        TransferBasicData(fileID);
        TransferBasicData(pathID);
    }

    void Align() { m_Writer.Align(); }

private:
    int m_TargetPlatform; // -2: the running platform
    PPtrFileMapping* m_Mapping;
    BlockWriter m_Writer;
};

typedef StreamWriteTransferT<false> StreamWriteTransfer;
typedef StreamWriteTransferT<true> StreamWriteTransferSwap;
