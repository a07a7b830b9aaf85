#pragma once
// The two transfer kinds used only for relocatable blobs (OffsetPtr.h).
//
// BlobSizeTransfer, the layout pass: the bytes a record takes in a blob.
// Every field is placed at its alignment and adds its size; an OffsetPtr
// takes the writer's pointer field (16 bytes at 8 on the running platform),
// an array its 32-bit count and a pointer field, a static vector its N
// elements, a nested record its own measure; a record's end is rounded up
// to its alignment (the widest of its fields' and its own).
//
// BlobWriteTransfer, the blob writer: writes a record tree through a
// BlobWriter as one contiguous block laid out depth first in field order:
// the root first, each OffsetPtr's target at the block's end as soon as the
// pointer is written (before the field after it), each array's elements as
// one run. A null OffsetPtr is written as 0. On the running platform's
// layout the block is the records as they lie in memory, with
// self-relative offsets, so a copy of it is a valid blob wherever it is
// placed.
//
// Records take part with their ordinary Transfer routine; alignment calls
// of the stream kinds do nothing here (a blob keeps the records' own
// padding). One transfer, one thread.
#include <algorithm>

#include "Runtime/Serialize/Transfer/BlobWriter.h"
#include "Runtime/Serialize/Transfer/OffsetPtr.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

// Where a field goes in a blob: its bytes and alignment.
struct BlobFieldLayout
{
    SInt64 size;
    int alignment;
};

class BlobSizeTransfer : public TransferBase
{
public:
    // pointerFieldSize: the bytes of an OffsetPtr field (BlobWriter::GetPointerFieldSize).
    explicit BlobSizeTransfer(int pointerFieldSize = 16, UInt32 options = 0)
        : TransferBase(options), m_PointerFieldSize(pointerFieldSize)
    {
    }

    template<class T>
    void Transfer(T& data, const char* = nullptr, UInt32 = 0)
    {
        Add(LayoutOf(data));
    }
    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, UInt32 = 0)
    {
        Transfer(data);
    }
    void Align() {}

    // The layout of one field of type T.
    template<class T>
    BlobFieldLayout LayoutOf(T& data) const
    {
        if constexpr (SerializeTraits<T>::kIsBasicType)
            return {SInt64(sizeof(T)), int(alignof(T))};
        else if constexpr (IsOffsetPtr<T>::value)
            return {m_PointerFieldSize, PointerAlignment()};
        else if constexpr (IsOffsetPtrArray<T>::value)
            return {RoundUp(4, PointerAlignment()) + m_PointerFieldSize, PointerAlignment()};
        else if constexpr (IsStaticVector<T>::value)
        {
            const BlobFieldLayout element = LayoutOf(data.m_Data[0]);
            return {element.size * SInt64(T::kCapacity), element.alignment};
        }
        else
        {
            BlobSizeTransfer nested(m_PointerFieldSize, m_Flags);
            data.Transfer(nested);
            const int alignment = std::max(nested.m_Alignment, int(alignof(T)));
            return {RoundUp(nested.m_Size, alignment), alignment};
        }
    }

    SInt64 GetSize() const { return RoundUp(m_Size, m_Alignment); }
    int GetAlignment() const { return m_Alignment; }

    static SInt64 RoundUp(SInt64 value, int alignment) { return (value + alignment - 1) / alignment * alignment; }

private:
    int PointerAlignment() const { return m_PointerFieldSize >= 8 ? 8 : 4; }
    void Add(const BlobFieldLayout& field)
    {
        m_Size = RoundUp(m_Size, field.alignment) + field.size;
        m_Alignment = std::max(m_Alignment, field.alignment);
    }

    int m_PointerFieldSize;
    SInt64 m_Size = 0;
    int m_Alignment = 1;
};

class BlobWriteTransfer : public TransferBase
{
public:
    // options: kSwapEndianess writes the other byte order; targetPlatform as
    // BlobWriter's (kBlobRunningPlatform: this process's layout).
    BlobWriteTransfer(dynamic_array<UInt8>& output, UInt32 options, int targetPlatform)
        : TransferBase(options), m_Writer(output, options, targetPlatform), m_Sizes(m_Writer.GetPointerFieldSize(), options)
    {
    }

    template<class T>
    void Transfer(T& data, const char* = nullptr, UInt32 = 0)
    {
        if constexpr (SerializeTraits<T>::kIsBasicType)
            m_Writer.TransferValue(data);
        else if constexpr (IsOffsetPtr<T>::value)
            WritePointer(data);
        else if constexpr (IsOffsetPtrArray<T>::value)
            WriteCompound(data, [&] { WriteArray(data); });
        else if constexpr (IsStaticVector<T>::value)
            WriteCompound(data, [&] {
                for (auto& element : data)
                    Transfer(element);
            });
        else
            WriteCompound(data, [&] { data.Transfer(*this); });
    }
    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, UInt32 = 0)
    {
        Transfer(data);
    }
    void Align() {}

    BlobWriter& GetWriter() { return m_Writer; }

private:
    // A record, array or static vector: its own area when it is the target
    // of a pointer just written, else in place; padded to its alignment at
    // both ends.
    template<class T, class Body>
    void WriteCompound(T& data, Body body)
    {
        const BlobFieldLayout layout = m_Sizes.LayoutOf(data);
        const bool pushed = m_Writer.HasPendingArea();
        if (pushed)
            m_Writer.PushArea(layout.size, &data, layout.alignment);
        m_Writer.AlignArea(layout.alignment - 1);
        body();
        m_Writer.AlignArea(layout.alignment - 1);
        if (pushed)
            m_Writer.PopArea();
    }

    template<class T>
    void WritePointer(OffsetPtr<T>& pointer)
    {
        T* target = pointer.Get();
        const int alignment = target ? Alignment(*target) : 1;
        m_Writer.TransferOffsetPtr(target, alignment, [&] { Transfer(*target); });
    }

    template<class T>
    void WriteArray(OffsetPtrArray<T>& array)
    {
        UInt32 count = array.m_Count;
        T* elements = count != 0 ? array.data() : nullptr;
        m_Writer.TransferValue(count);
        const int alignment = elements ? Alignment(elements[0]) : 1;
        m_Writer.TransferOffsetPtr(elements, alignment, [&] {
            m_Writer.PushArea(m_Sizes.LayoutOf(elements[0]).size * SInt64(count), elements, alignment);
            for (UInt32 i = 0; i < count; ++i)
                Transfer(elements[i]);
            m_Writer.PopArea();
        });
    }

    template<class T>
    int Alignment(T& data) const
    {
        return m_Sizes.LayoutOf(data).alignment;
    }

    BlobWriter m_Writer;
    BlobSizeTransfer m_Sizes;
};
