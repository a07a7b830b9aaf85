#pragma once
// BlobWriter: the transfer kind that lays live structures out as a blob, one
// contiguous, relocatable byte block in which a root structure is followed
// by everything it points to and every pointer is an offset from the
// pointer field itself (an OffsetPtr). The animation runtime keeps its
// constant data this way; its routines hand the writer values, pointers and
// pointees in declaration order, with area sizes measured beforehand.
//
// Layout: the root occupies the first area, at the start of the output.
// Fields go into the current area at its write offset, each first aligned so
// that its absolute position is a multiple of its alignment (padding is
// zero). A non-null pointer's pointee is placed at the output's end at the
// time the pointer is written and written completely (depth first) before
// the field after the pointer. Pointer fields are 8 bytes wide for the
// running platform and the targets 19, 24 and 25, else 4; for the running
// platform (target -2) 8 zero bytes follow each one. With the swap option
// (0x200) every 2-, 4- and 8-byte value and every offset is byte-reversed.
//
// Calling pattern of a routine for one field: when HasPendingArea, push an
// area sized for the field at its alignment; align; write; pop what was
// pushed. For a pointer field then write the pointee (which opens its own
// area, a non-null pointer having set the pending flag) and call ReduceCopy.
// TransferValue and TransferOffsetPtr follow it.
//
// Threading: one writer, one thread, one blob. The output array is the
// caller's; the writer only grows and shrinks it.
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Serialize/ByteSwap.h"
#include "Runtime/Serialize/SerializeTypes.h"

// Where one pointer was written, for ReduceCopy: the field's position, the
// pointee's position and the output size when the pointer was written; all
// three kNullOffsetPtrRecord for a null pointer.
struct OffsetPtrRecord
{
    SInt64 field;
    SInt64 target;
    SInt64 outputSize;
};
constexpr SInt64 kNullOffsetPtrRecord = 0xFFFFF;
// The target platform number of the running platform.
constexpr int kBlobRunningPlatform = -2;

class BlobWriter
{
public:
    BlobWriter(dynamic_array<UInt8>& output, UInt32 options, int targetPlatform);

    // An area of `size` bytes at the output's end raised to a multiple of
    // alignment, grown with zero bytes; clears the pending-area flag.
    void PushArea(SInt64 size, const void* source, int alignment);
    void PopArea();
    // Aligns the current area's write offset so that its absolute position
    // is a multiple of mask + 1 (mask 3, 7 or 15).
    void AlignArea(int mask);

    // A 1-, 2-, 4- or 8-byte value at the current write position (byte-
    // reversed when swapping); advances the offset by its size.
    template<class T>
    void WriteValue(const T& value)
    {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "plain values only");
        WriteBytes(SwapIf(m_Swap, value));
    }

    // Stores the offset to where a pointee would be placed now (0 when
    // null), fills the record (may be null) and sets the pending-area flag
    // to nonNull.
    void WriteOffsetPtr(bool nonNull, OffsetPtrRecord* record, int alignment);
    // With reduce-copies on, after a pointee was written: when the bytes of
    // the pointee equal bytes at a multiple of alignment below it, points the
    // pointer there and drops the copy.
    void ReduceCopy(const OffsetPtrRecord& record, int alignment);

    UInt32 GetFlags() const { return m_Options; }
    bool IsRunningPlatform() const { return m_TargetPlatform == kBlobRunningPlatform; }
    bool HasPendingArea() const { return m_PendingArea; }
    bool HasWidePointers() const { return m_WidePointers; }
    void SetReduceCopies(bool reduce) { m_ReduceCopies = reduce; }
    // Bytes a pointer field takes in its area (16, 8 or 4).
    int GetPointerFieldSize() const { return (m_WidePointers ? 8 : 4) + (IsRunningPlatform() ? 8 : 0); }
    // Areas open (0 once the root's routine has finished).
    size_t GetAreaDepth() const { return m_Areas.size(); }

    // One value field, by the calling pattern.
    template<class T>
    void TransferValue(const T& value)
    {
        const bool pushed = OpenPendingArea(sizeof(T), &value, int(alignof(T)));
        AlignArea(int(alignof(T)) - 1);
        WriteValue(value);
        ClosePushedArea(pushed);
    }

    // One pointer field by the calling pattern: the field, then (non-null)
    // the pointee through writePointee, then ReduceCopy.
    template<class WritePointee>
    void TransferOffsetPtr(const void* pointee, int pointeeAlignment, WritePointee writePointee)
    {
        const int fieldAlignment = m_WidePointers ? 8 : 4;
        const bool pushed = OpenPendingArea(IsRunningPlatform() ? 16 : 8, pointee, fieldAlignment);
        AlignArea(fieldAlignment - 1);
        OffsetPtrRecord record;
        WriteOffsetPtr(pointee != nullptr, &record, pointeeAlignment);
        ClosePushedArea(pushed);
        if (pointee != nullptr)
            writePointee();
        ReduceCopy(record, pointeeAlignment);
    }

private:
    struct Area
    {
        SInt64 start;       // position of the area in the output
        SInt64 offset;      // write position inside the area
        const void* source; // the structure being written
        SInt64 size;        // bytes reserved
    };

    template<class T>
    void WriteBytes(const T& value)
    {
        Area& area = m_Areas.back();
        StoreAt(area.start + area.offset, &value, sizeof(T));
        area.offset += sizeof(T);
    }
    void StoreAt(SInt64 position, const void* bytes, size_t count);
    // Stores an offset with the pointer width and swap rule.
    void StoreOffset(SInt64 field, SInt64 offset);
    void ResizeOutput(SInt64 size);
    bool OpenPendingArea(SInt64 size, const void* source, int alignment);
    void ClosePushedArea(bool pushed);

    UInt32 m_Options;
    dynamic_array<UInt8>& m_Output;
    int m_TargetPlatform;
    bool m_PendingArea = true;
    bool m_ReduceCopies = false;
    bool m_WidePointers;
    bool m_Swap;
    std::vector<Area> m_Areas;
};
