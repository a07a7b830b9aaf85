#pragma once
// SafeReadTransfer: reads data whose stored layout differs from the running
// code's, guided by the stored TypeTree. Fields are matched by name (and by
// registered former names), fields stored under another basic type go through
// the converter table, stored fields nobody asks for are skipped by their
// stored size, and fields not stored keep their values.
// Every stored count is checked against the bytes of the object before it is
// used to allocate or to loop; a count that cannot fit marks the stream
// corrupted and reads as empty.
// Lives for one object's read. Single-threaded.
#include "Runtime/Serialize/ByteSwap.h"
#include "Runtime/Serialize/Cache/BlockReader.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Serialize/Transfer/PPtrFileMapping.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

#include <type_traits>
#include <vector>

class SafeReadTransfer;

// Reads the stored value of the current field and stores it converted into
// data, in the requested type's width. Returns true.
typedef bool ConversionFunction(void* data, SafeReadTransfer& transfer);

// Answers of BeginTransfer.
enum SafeReadMatch
{
    kFieldConverted = -1,    // stored under another type
    kFieldNotFound = 0,
    kFieldMatched = 1,       // read it, or transfer its children
    kFieldFastPath = 2,      // fixed size, no alignment inside: positions can be computed
};

class SafeReadTransfer : public TransferBase
{
public:
    SafeReadTransfer();

    void SetupReadFrom(const TypeTreeIterator& storedRoot, size_t start, size_t storedSize, UInt32 options);
    BlockReader& GetReader() { return m_Reader; }
    void SetPPtrFileMapping(PPtrFileMapping* mapping) { m_Mapping = mapping; }
    // A rename table searched before the global one (not owned; may be null).
    void SetRenameTable(const FieldRenameMap* renames) { m_Renames = renames; }
    bool IsReading() const { return true; }

    int BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter, bool allowTypeMismatch);
    void EndTransfer();
    int BeginArrayTransfer(const char* name, const char* typeName, SInt32& size);
    void EndArrayTransfer();
    bool DidReadLastField() const { return m_FieldDone; }
    // Inside BeginArrayTransfer: whether `count` stored elements fit in the
    // object's bytes after the count (each takes at least its stored byte
    // size, or 1); a count that does not marks the object corrupted
    // (reported once).
    bool ArrayCountFits(SInt64 count);
    // Bytes of the stored object from the next field to its end: at most
    // what the rest of the read can take.
    size_t BytesLeftToRead() const;
    // Stops the read: the object counts as corrupted (reported once) and
    // every later field reads as absent.
    void AbortRead() { MarkCorrupted(); }
    bool IsReadAborted() const { return m_Corrupted; }

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    void Align() {}

    template<class T>
    void Transfer(T& data, const char* name, UInt32 = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString());
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, UInt32 = 0)
    {
        ConversionFunction* converter = nullptr;
        int match = BeginTransfer(name, typeName, &converter, false);
        if (match == kFieldNotFound)
            return;
        if (match > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (converter != nullptr)
            converter(&data, *this);
        EndTransfer();
    }

    // The value of the current field, read at its stored position.
    template<class T>
    void TransferBasicData(T& data) { ReadStoredValue(CurrentPosition(), data); }

    // A position before the stream (from hostile stored sizes) reads as 0
    // and marks the object corrupted.
    template<class T>
    void ReadStoredValue(SInt64 position, T& data)
    {
        if (position < 0)
        {
            data = T();
            MarkCorrupted();
            return;
        }
        if constexpr (std::is_same<T, bool>::value)
        {
            // A stored bool byte may hold any value: every non-zero byte reads as true.
            UInt8 stored = 0;
            m_Reader.ReadAt(static_cast<size_t>(position), &stored, 1);
            data = stored != 0;
        }
        else
        {
            m_Reader.ReadAt(static_cast<size_t>(position), &data, sizeof(T));
            data = SwapIf(ConvertEndianess(), data);
        }
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, UInt32 = 0);

    void TransferTypeless(SInt32* byteCount, const char* name, UInt32 = 0);
    void TransferTypelessData(SInt32 byteCount, void* destination);
    void TransferPPtrData(SInt32& instanceID);

    // The stored node and position of the field being read (for converters).
    const TypeTreeIterator& CurrentStoredNode() const { return m_Stack.back().node; }
    SInt64 CurrentPosition() const { return m_Stack.back().position; }

private:
    struct StackEntry
    {
        TypeTreeIterator node;      // the stored node matched to the field
        const char* requestedType;
        SInt64 position;            // where the stored field starts
        int expectedVersion;
        SInt64 cursorPosition;      // where the cursor child starts
        TypeTreeIterator cursor;    // the next child expected to be asked for
    };
    struct ArrayRecord
    {
        SInt32 elementIndex;
        SInt64 cachedPosition;
        SInt32 cachedElementIndex;
    };

    bool MatchesName(const TypeTreeIterator& child, const char* name, const std::vector<const char*>* local,
                     const std::vector<const char*>* global) const;
    SInt64 StoredEnd(const TypeTreeIterator& node, SInt64 position);
    SInt64 ElementPosition(const TypeTreeIterator& element, SInt64 firstPosition);
    bool CountFits(SInt64 count, size_t minimumSize, SInt64 position);
    void MarkCorrupted();
    template<class Container>
    void ReadFixedElements(Container& data);

    PPtrFileMapping* m_Mapping;
    BlockReader m_Reader;
    SInt64 m_Start;
    SInt64 m_StoredSize;
    TypeTreeIterator m_StoredRoot;
    std::vector<StackEntry> m_Stack;
    std::vector<ArrayRecord> m_Arrays;
    bool m_FieldDone;
    bool m_Corrupted;
    SInt64 m_TypelessPosition; // -1 when the last typeless block was not stored
    const FieldRenameMap* m_Renames;
};

// Basic-type converters, consulted for fields stored under another basic type.
void RegisterBasicTypeConverters();
void ClearBasicTypeConverters();
ConversionFunction* FindBasicTypeConverter(const char* storedType, const char* requestedType);
size_t BasicTypeConverterCount();

template<class Container>
void SafeReadTransfer::ReadFixedElements(Container& data)
{
    typedef typename Container::value_type Element;
    size_t top = m_Stack.size() - 1;
    const SInt64 first = m_Stack[top].position;
    const SInt64 elementSize = m_Stack[top].node.GetNode().m_ByteSize;
    if constexpr (SerializeTraits<Element>::kIsBasicType && !std::is_same<Element, bool>::value)
    {
        // Same basic type at consecutive positions: one copy, then the byte order.
        if (elementSize == static_cast<SInt64>(sizeof(Element)))
        {
            m_Reader.ReadAt(static_cast<size_t>(first), data.data(), data.size() * sizeof(Element));
            if (ConvertEndianess())
                for (auto& element : data)
                    element = SwapEndianBytes(element);
            m_Arrays.back().elementIndex = static_cast<SInt32>(data.size());
            return;
        }
    }
    for (size_t e = 0; e < data.size(); ++e)
    {
        StackEntry& entry = m_Stack[top];
        entry.position = first + static_cast<SInt64>(e) * elementSize;
        entry.cursorPosition = entry.position;
        entry.cursor = entry.node.Children();
        m_Arrays.back().elementIndex++;
        SerializeTraits<Element>::Transfer(data[e], *this);
    }
}

template<class Container>
void SafeReadTransfer::TransferSTLStyleArray(Container& data, UInt32)
{
    typedef typename Container::value_type Element;
    SInt32 count = 0;
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    if (!ArrayCountFits(count))
        count = 0;
    data.resize(count);
    if (count != 0)
    {
        ConversionFunction* converter = nullptr;
        int match = BeginTransfer("data", SerializeTraits<Element>::GetTypeString(), &converter, false);
        m_Arrays.back().elementIndex = 0;
        if (match == kFieldFastPath)
        {
            ReadFixedElements(data);
            EndTransfer();
        }
        else if (match != kFieldNotFound)
        {
            EndTransfer();
            for (auto& element : data)
                Transfer(element, "data");
        }
    }
    EndArrayTransfer();
}
