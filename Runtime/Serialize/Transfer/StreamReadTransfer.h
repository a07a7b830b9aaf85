#pragma once
// StreamReadTransfer: reads object data in declaration order, trusting that
// the stored layout is the one the running routines write; the swapped variant
// reverses every value of 2, 4 or 8 bytes. Stored counts are checked against
// the bytes left in the object before anything is allocated; a count that
// cannot fit marks the stream corrupted and reads as empty.
// Lives for one object's read. Single-threaded.
#include "Runtime/Serialize/ByteSwap.h"
#include "Runtime/Serialize/Cache/BlockReader.h"
#include "Runtime/Serialize/Transfer/PPtrFileMapping.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

#include <algorithm>
#include <type_traits>

// Elements that store no bytes (a script class without fields, or with only
// its callbacks) take no room, so their count cannot be checked against the
// bytes left: up to this many are taken, so that damaged data cannot ask for
// a container that no memory holds.
constexpr UInt64 kMaxBytelessStoredElements = 1 << 20;

// True when count elements of at least minimumSize bytes fit in the bytes
// left (minimumSize 0: elements of no bytes, as many as the bytes left or
// kMaxBytelessStoredElements).
inline bool StoredCountFits(SInt64 count, size_t minimumSize, size_t bytesLeft)
{
    if (count < 0)
        return false;
    if (minimumSize == 0)
        return static_cast<UInt64>(count) <= std::max<UInt64>(bytesLeft, kMaxBytelessStoredElements);
    return static_cast<UInt64>(count) <= bytesLeft / minimumSize;
}

template<bool kSwap>
class StreamReadTransferT : public StreamFieldTransfer<StreamReadTransferT<kSwap>>
{
public:
    explicit StreamReadTransferT(UInt32 options) : StreamFieldTransfer<StreamReadTransferT<kSwap>>(options), m_Mapping(GetGlobalPPtrFileMapping()) {}

    BlockReader& GetReader() { return m_Reader; }
    void SetPPtrFileMapping(PPtrFileMapping* mapping) { m_Mapping = mapping; }
    bool IsReading() const { return true; }

    using StreamFieldTransfer<StreamReadTransferT<kSwap>>::Transfer;
    using StreamFieldTransfer<StreamReadTransferT<kSwap>>::TransferWithTypeString;

    template<class T>
    void TransferBasicData(T& data)
    {
        m_Reader.ReadValue(data);
        data = SwapIf(kSwap, data);
    }
    // A stored bool byte may hold any value: every non-zero byte reads as true.
    void TransferBasicData(bool& data)
    {
        UInt8 stored = 0;
        m_Reader.ReadValue(stored);
        data = stored != 0;
    }

    void ReadDirect(void* destination, size_t n) { m_Reader.Read(destination, n); }

    // Bytes of the object not read yet: at most what the rest of the read can take.
    size_t BytesLeftToRead() const { return m_Reader.RemainingInRange(); }
    // Stops the read: the stream counts as corrupted (reported once) and
    // every later value reads as zero.
    void AbortRead() { m_Reader.StopAsCorrupted(); }
    bool IsReadAborted() const { return m_Reader.IsOutOfBounds(); }

    template<class Container>
    void TransferSTLStyleArray(Container& data, UInt32 = 0)
    {
        typedef typename Container::value_type Element;
        SInt32 count = 0;
        TransferBasicData(count);
        if constexpr (SerializeTraits<Element>::kIsBasicType)
        {
            if (m_Reader.GetActiveResourceImage() != nullptr)
            {
                ReadFromResourceImage(data, count);
                return;
            }
        }
        if (!StoredCountFits(count, MinimumStoredElementSize<Element>(), m_Reader.RemainingInRange()))
        {
            MarkCorrupted();
            data.clear();
            return;
        }
        data.resize(count);
        if (data.empty())
            return;
        if constexpr (SerializeTraits<Element>::kIsBasicType && !std::is_same<Element, bool>::value)
        {
            m_Reader.Read(data.data(), data.size() * sizeof(Element));
            if constexpr (kSwap && sizeof(Element) > 1)
                for (auto& element : data)
                    element = SwapEndianBytes(element);
        }
        else
            for (auto& element : data)
                Transfer(element, "data");
    }

    void TransferTypeless(SInt32* byteCount, const char* = nullptr, UInt32 = 0)
    {
        TransferBasicData(*byteCount);
        if (!StoredCountFits(*byteCount, 1, m_Reader.RemainingInRange()))
        {
            MarkCorrupted();
            *byteCount = 0;
        }
    }

    void TransferTypelessData(SInt32 byteCount, void* destination)
    {
        if (byteCount <= 0)
            return;
        if (destination != nullptr)
            m_Reader.Read(destination, byteCount);
        else
            m_Reader.Skip(byteCount);
        Align();
    }

    void TransferPPtrData(SInt32& instanceID)
    {
        SInt32 fileID = 0;
        SInt64 pathID = 0;
        TransferBasicData(fileID);
        TransferBasicData(pathID);
        instanceID = DecodePPtr(m_Mapping, this->m_Flags, fileID, pathID);
    }

    void Align() { m_Reader.Align(); }

private:
    void MarkCorrupted() { m_Reader.ReportCorrupted(); }

    template<class Container>
    void ReadFromResourceImage(Container& data, SInt32 count)
    {
        typedef typename Container::value_type Element;
        UInt32 offset = 0;
        TransferBasicData(offset);
        const UInt8* bytes = count < 0 ? nullptr : m_Reader.GetResourceImageData(offset, UInt64(count) * sizeof(Element));
        m_Reader.ClearActiveResourceImage();
        if (bytes == nullptr)
        {
            data.clear();
            return;
        }
        data.resize(count);
        if (!data.empty())
            std::memcpy(data.data(), bytes, data.size() * sizeof(Element));
    }

    PPtrFileMapping* m_Mapping;
    BlockReader m_Reader;
};

typedef StreamReadTransferT<false> StreamReadTransfer;
typedef StreamReadTransferT<true> StreamReadTransferSwap;
