/*
 * Gives out fixed-size slots under one process-wide lock. A request pops the free list first, then
 * steps through the untouched part of the newest block, and opens another block only when both are
 * used up. Freed slots go back on the list, linked through their own first bytes, so the list
 * needs no memory of its own.
 */
#include "Runtime/Player/Transform/TransformMemory.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KYVEX_POISON_SLOT(slot, bytes) ASAN_POISON_MEMORY_REGION(slot, bytes)
#define KYVEX_UNPOISON_SLOT(slot, bytes) ASAN_UNPOISON_MEMORY_REGION(slot, bytes)
#else
#define KYVEX_POISON_SLOT(slot, bytes) ((void)(slot), (void)(bytes))
#define KYVEX_UNPOISON_SLOT(slot, bytes) ((void)(slot), (void)(bytes))
#endif

namespace
{
// A free slot starts with the next free slot; the rest of it is poisoned
// under the address sanitizer, so a use after free is still caught.
struct FreeSlot
{
    FreeSlot* next;
};

std::mutex gTransformMemoryLock;
FreeSlot* gFreeSlots = nullptr;
// The untouched slots of the newest block.
char* gUntouchedSlots = nullptr;
char* gUntouchedEnd = nullptr;

// Call with the lock held and the untouched range empty, since both pointers are overwritten. The
// alignment equals the block size because RecordOf finds the block by masking the address.
void OpenBlock()
{
    char* block = static_cast<char*>(AllocateMemoryAligned(TransformMemory::kBlockBytes, kMemTransform,
                                                           TransformMemory::kBlockBytes, __FILE__, __LINE__));
    gUntouchedSlots = block + TransformMemory::kFirstSlotOffset;
    gUntouchedEnd = gUntouchedSlots + TransformMemory::kSlotsPerBlock * TransformMemory::kSlotBytes;
    KYVEX_POISON_SLOT(gUntouchedSlots, size_t(gUntouchedEnd - gUntouchedSlots));
}

void* TakeSlot()
{
    if (FreeSlot* slot = gFreeSlots)
    {
        KYVEX_UNPOISON_SLOT(slot, TransformMemory::kSlotBytes);
        gFreeSlots = slot->next;
        return slot;
    }
    // Both pointers start null, so the first request opens the first block here.
    if (gUntouchedSlots == gUntouchedEnd)
        OpenBlock();
    char* slot = gUntouchedSlots;
    gUntouchedSlots += TransformMemory::kSlotBytes;
    KYVEX_UNPOISON_SLOT(slot, TransformMemory::kSlotBytes);
    return slot;
}
}

void* TransformMemory::Allocate(size_t size)
{
    // Runs once, before the first slot is given out, so Free is registered by the time an object
    // can need it.
    static const bool registered = (RegisterObjectMemorySource(kSource, &TransformMemory::Free), true);
    (void)registered;
    if (size > kSlotBytes)
    {
        std::fprintf(stderr, "TransformMemory: an object of %zu bytes does not fit a %zu-byte slot\n", size, kSlotBytes);
        std::abort();
    }
    std::lock_guard<std::mutex> lock(gTransformMemoryLock);
    return TakeSlot();
}

void TransformMemory::Free(void* memory)
{
    std::lock_guard<std::mutex> lock(gTransformMemoryLock);
    FreeSlot* slot = static_cast<FreeSlot*>(memory);
    slot->next = gFreeSlots;
    gFreeSlots = slot;
    KYVEX_POISON_SLOT(reinterpret_cast<char*>(slot) + sizeof(FreeSlot), kSlotBytes - sizeof(FreeSlot));
}
