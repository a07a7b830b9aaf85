/*
 * Moves the freeing of objects to a background thread. Both public queueing functions go through
 * WriteBatches, which starts the thread if needed and writes counted batches of pointers into the
 * stream; DeleteBatches reads them in the same order until it meets a count of zero.
 */
#include "Runtime/Assets/BatchDelete.h"

#include <algorithm>

#include "Runtime/Foundation/Jobs/CrossThreadStreamBuffer.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/Object.h"

namespace
{
struct BatchDeleter
{
    Thread thread;
    CrossThreadStreamBuffer stream;
};

BatchDeleter* gDeleter = nullptr;

// The writer and the reader must use the same alignment, or the reader would look for the pointers
// in the wrong place.
constexpr uint32_t kPointerAlignment = 8;

void* DeleteBatches(void* userData)
{
    CrossThreadStreamBuffer& stream = static_cast<BatchDeleter*>(userData)->stream;
    for (;;)
    {
        const uint32_t count = stream.ReadValue<uint32_t>();
        if (count == 0)
        {
            stream.ReleaseRead();
            return nullptr;
        }
        Object* const* objects =
            static_cast<Object* const*>(stream.GetReadPointer(count * sizeof(Object*), kPointerAlignment));
        for (uint32_t i = 0; i < count; ++i)
        {
            if (objects[i])
                DestroyAndFreeObject(objects[i]);
        }
        // The pointer array lies in the stream's own memory, so the space is handed back only
        // after the last object of the batch is destroyed.
        stream.ReleaseRead();
    }
}
}

void InitializeBatchDelete()
{
    if (gDeleter)
        return;
    gDeleter = KYVEX_NEW(BatchDeleter, kMemGarbageCollector)();
    // The stream must exist before the thread runs, because the thread starts by reading from it.
    gDeleter->stream.Create(CrossThreadStreamBuffer::kModeThreadedRing, kBatchDeleteStreamBytes);
    gDeleter->thread.SetName("BatchDeleteObjects");
    gDeleter->thread.SetPriority(kBelowNormalPriority);
    gDeleter->thread.Run(DeleteBatches, gDeleter);
}

void ShutdownBatchDelete()
{
    if (!gDeleter)
        return;
    // The zero is queued behind all earlier batches, so the thread frees those first. The stream
    // is released only after the thread has exited.
    gDeleter->stream.WriteValue<uint32_t>(0);
    gDeleter->stream.CommitWrite();
    gDeleter->thread.WaitForExit(false);
    gDeleter->stream.Release();
    KYVEX_DELETE(gDeleter, kMemGarbageCollector);
    gDeleter = nullptr;
}

namespace
{
// Writes `count` objects as batches of at most kBatchDeleteMaxBatch; fill
// puts the objects from position `first` into the batch's pointer slots.
template<class Fill>
void WriteBatches(size_t count, Fill fill)
{
    // A batch written with a count of zero would end the thread, so an empty request must write
    // nothing.
    if (count == 0)
        return;
    InitializeBatchDelete();
    CrossThreadStreamBuffer& stream = gDeleter->stream;
    for (size_t first = 0; first < count;)
    {
        // 600 objects go out as batches of 256, 256 and 88. Each is committed by itself, so the
        // thread can start freeing before the rest is written.
        const uint32_t batch = uint32_t(std::min<size_t>(count - first, kBatchDeleteMaxBatch));
        stream.WriteValue<uint32_t>(batch);
        fill(static_cast<Object**>(stream.GetWritePointer(batch * sizeof(Object*), kPointerAlignment)), first, batch);
        stream.CommitWrite();
        first += batch;
    }
}
}

void BatchDeleteObjects(const int32_t* instanceIDs, size_t count)
{
    WriteBatches(count, [instanceIDs](Object** slots, size_t first, uint32_t batch) {
        // Each object is looked up right before its release, so an ID listed
        // twice, or an object a clean-up destroyed meanwhile, is skipped
        // instead of being freed twice.
        Object::LockInstanceIDMap();
        for (uint32_t i = 0; i < batch; ++i)
        {
            // An ID without a loaded object leaves a null in its slot, which keeps the count
            // right; the deleting thread passes over it.
            slots[i] = FindLoadedObject(instanceIDs[first + i]);
            if (slots[i])
                Object::ReleaseBeforeDelete(slots[i]);
        }
        Object::UnlockInstanceIDMap();
    });
}

void DeleteReleasedObjects(std::vector<Object*>& releasedObjects)
{
    WriteBatches(releasedObjects.size(), [&releasedObjects](Object** slots, size_t first, uint32_t batch) {
        std::copy_n(releasedObjects.begin() + ptrdiff_t(first), batch, slots);
    });
}
