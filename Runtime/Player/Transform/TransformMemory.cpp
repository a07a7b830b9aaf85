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

void PushFreeSlot(void* memory)
{
    FreeSlot* slot = static_cast<FreeSlot*>(memory);
    slot->next = gFreeSlots;
    gFreeSlots = slot;
    KYVEX_POISON_SLOT(reinterpret_cast<char*>(slot) + sizeof(FreeSlot), TransformMemory::kSlotBytes - sizeof(FreeSlot));
}

// A new block's slots join the free list so that they are handed out in
// address order.
void AddBlock()
{
    char* block = static_cast<char*>(AllocateMemoryAligned(TransformMemory::kBlockBytes, kMemTransform,
                                                           TransformMemory::kBlockBytes, __FILE__, __LINE__));
    for (size_t slot = TransformMemory::kSlotsPerBlock; slot-- > 0;)
        PushFreeSlot(block + TransformMemory::kFirstSlotOffset + slot * TransformMemory::kSlotBytes);
}
}

void* TransformMemory::Allocate(size_t size)
{
    static const bool registered = (RegisterObjectMemorySource(kSource, &TransformMemory::Free), true);
    (void)registered;
    if (size > kSlotBytes)
    {
        std::fprintf(stderr, "TransformMemory: an object of %zu bytes does not fit a %zu-byte slot\n", size, kSlotBytes);
        std::abort();
    }
    std::lock_guard<std::mutex> lock(gTransformMemoryLock);
    if (gFreeSlots == nullptr)
        AddBlock();
    FreeSlot* slot = gFreeSlots;
    KYVEX_UNPOISON_SLOT(slot, kSlotBytes);
    gFreeSlots = slot->next;
    return slot;
}

void TransformMemory::Free(void* memory)
{
    std::lock_guard<std::mutex> lock(gTransformMemoryLock);
    PushFreeSlot(memory);
}
