/*
 * Keeps a stack of open areas over one growing byte array. Pushing an area reserves zeroed bytes
 * at the array's end, values are stored at the top area's write offset, and popping returns to the
 * enclosing area where it left off. The pending flag links a pointer to its pointee:
 * WriteOffsetPtr sets it, and the next PushArea clears it.
 */
#include "Runtime/Serialize/Transfer/BlobWriter.h"

#include <cstring>

namespace
{
SInt64 RoundUp(SInt64 value, int alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

bool TargetHasWidePointers(int targetPlatform)
{
    return targetPlatform == kBlobRunningPlatform || targetPlatform == 19 || targetPlatform == 24 ||
           targetPlatform == 25;
}
} // namespace

BlobWriter::BlobWriter(dynamic_array<UInt8>& output, UInt32 options, int targetPlatform)
    : m_Options(options), m_Output(output), m_TargetPlatform(targetPlatform),
      m_WidePointers(TargetHasWidePointers(targetPlatform)), m_Swap((options & kSwapEndianess) != 0)
{
}

void BlobWriter::ResizeOutput(SInt64 size)
{
    // Exactly the size asked for: a blob is copied away once written.
    m_Output.resize_initialized(size_t(size), 0);
}

void BlobWriter::PushArea(SInt64 size, const void* source, int alignment)
{
    // With 13 bytes of output and alignment 8 the area starts at 16; the 3 bytes between stay
    // zero.
    const SInt64 start = RoundUp(SInt64(m_Output.size()), alignment);
    m_Areas.push_back(Area{start, 0, source, size});
    ResizeOutput(start + size);
    m_PendingArea = false;
}

void BlobWriter::PopArea()
{
    // Drops only the bookkeeping; the area's bytes stay in the output.
    m_Areas.pop_back();
}

bool BlobWriter::OpenPendingArea(SInt64 size, const void* source, int alignment)
{
    if (!m_PendingArea)
        return false;
    PushArea(size, source, alignment);
    return true;
}

void BlobWriter::ClosePushedArea(bool pushed)
{
    if (pushed)
        PopArea();
}

void BlobWriter::AlignArea(int mask)
{
    Area& area = m_Areas.back();
    // Rounds the absolute position, not the offset: start 4, offset 1 and mask 7 give position 8,
    // hence offset 4.
    area.offset = RoundUp(area.start + area.offset, mask + 1) - area.start;
}

void BlobWriter::StoreAt(SInt64 position, const void* bytes, size_t count)
{
    // A routine whose measured size was too small still gets its bytes.
    if (position + SInt64(count) > SInt64(m_Output.size()))
        ResizeOutput(position + SInt64(count));
    std::memcpy(m_Output.data() + position, bytes, count);
}

void BlobWriter::StoreOffset(SInt64 field, SInt64 offset)
{
    if (m_WidePointers)
    {
        const SInt64 stored = SwapIf(m_Swap, offset);
        StoreAt(field, &stored, sizeof stored);
    }
    else
    {
        const SInt32 stored = SwapIf(m_Swap, SInt32(offset));
        StoreAt(field, &stored, sizeof stored);
    }
}

void BlobWriter::WriteOffsetPtr(bool nonNull, OffsetPtrRecord* record, int alignment)
{
    m_PendingArea = nonNull;
    const SInt64 outputSize = SInt64(m_Output.size());
    // Must match the rounding in PushArea, because the offset is stored before the pointee's area
    // exists. With field 8, output size 24 and alignment 16, the target is 32 and the stored
    // offset 24.
    const SInt64 target = RoundUp(outputSize, alignment);
    Area& area = m_Areas.back();
    const SInt64 field = area.start + area.offset;
    StoreOffset(field, nonNull ? target - field : 0);
    if (record)
        *record = nonNull ? OffsetPtrRecord{field, target, outputSize}
                          : OffsetPtrRecord{kNullOffsetPtrRecord, kNullOffsetPtrRecord, kNullOffsetPtrRecord};
    // On the running platform this advances 16 bytes although only 8 were stored.
    area.offset += GetPointerFieldSize();
}

void BlobWriter::ReduceCopy(const OffsetPtrRecord& record, int alignment)
{
    if (!m_ReduceCopies || record.target == 0 || record.target == kNullOffsetPtrRecord)
        return;
    // The pointee runs to the output's end, so this length includes whatever it appended through
    // its own pointers.
    const SInt64 length = SInt64(m_Output.size()) - record.target;
    const UInt8* copy = m_Output.data() + record.target;
    const SInt64 step = alignment < 1 ? 1 : alignment;
    for (SInt64 position = 0; position < record.target; position += step)
    {
        if (std::memcmp(m_Output.data() + position, copy, size_t(length)) != 0)
            continue;
        StoreOffset(record.field, position - record.field);
        // Returns to the size before the pointee, which also removes its alignment padding.
        ResizeOutput(record.outputSize);
        return;
    }
}
