#include "Runtime/Loading/FileLoadBatch.h"

namespace
{
// Slots beyond the objects loaded: local IDs may skip numbers (destroyed or
// unlisted objects), but a sparse numbering would make the array larger
// than the work it saves.
const SInt64 kSpareSlotsPerObject = 3;
const SInt64 kSpareSlots = 4096;
}

bool FileLoadBatch::IsDenseEnough(SInt64 maxLocalID, size_t count)
{
    return maxLocalID >= 0 && maxLocalID <= SInt64(count) * (1 + kSpareSlotsPerObject) + kSpareSlots;
}

FileLoadBatch::FileLoadBatch(SerializedFile& file, SInt32 fileIndex, SInt32 firstInstanceID, SInt64 maxLocalID)
    : m_File(file), m_FileIndex(fileIndex), m_FirstInstanceID(firstInstanceID), m_Slots(size_t(maxLocalID) + 1)
{
}

PendingObject FileLoadBatch::Publish(PendingObject& slot)
{
    const PendingObject entry = slot;
    slot.instanceID = kPublished;
    --m_Held;
    ++m_Published;
    return entry;
}
