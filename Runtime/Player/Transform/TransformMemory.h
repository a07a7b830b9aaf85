#pragma once
// Memory of Transforms (and RectTransforms), laid out for the writers of many
// poses a frame. Each object has a 32-byte pose record beside it, holding
// what setting its local pose and announcing it read and write, and found
// from the object's address by arithmetic alone, without reading the object.
//
// The objects live in blocks of 2 MB aligned to 2 MB. A block's slots,
// 256 bytes apart (each on a cache line's start), fill it from its 256 KB
// mark on; the slot at offset X has its record at offset X / 8, so the
// records are one run from 32 KB to 256 KB (the first 32 KB stay unused and
// untouched). Transforms made one after another (the bones of a hierarchy
// as it is built or instantiated) have their records two to a cache line.
// The long run spreads the records over the caches' sets: in a last-level
// cache whose sets repeat every 512 KB (8 or 10 MB at 16 or 20 ways) over
// nearly half of them, in a 512 KB L2 over all. (Blocks repeat one layout,
// so blocks much smaller than the set period would crowd every record into
// the same few sets.)
//
// A slot and its record belong to one object for its whole life:
// reparenting moves nothing, and freeing the object frees both. Slots are
// handed out in address order from a block's untouched part (so memory is
// touched only as transforms are made), and freed ones reused before that,
// most recently freed first; blocks are kept until the process ends.
//
// Threading: Allocate and Free from any thread (they take a lock);
// RecordOf reads no memory.

#include <cstddef>
#include <cstdint>

namespace TransformMemory
{
constexpr unsigned kSource = 1;  // the object-memory source number (ObjectMemory.h)
constexpr size_t kBlockBytes = size_t(1) << 21;
constexpr size_t kSlotBytes = 256;  // the largest object a slot holds
constexpr size_t kRecordBytes = 32;
constexpr size_t kFirstSlotOffset = kBlockBytes / (kSlotBytes / kRecordBytes);
constexpr size_t kSlotsPerBlock = (kBlockBytes - kFirstSlotOffset) / kSlotBytes;  // 7,168
static_assert(kSlotBytes % kRecordBytes == 0 && kFirstSlotOffset % kSlotBytes == 0);

// A slot of at least `size` bytes (at most kSlotBytes, else the process stops).
void* Allocate(size_t size);
void Free(void* memory);

// The record of the object in the slot at `object`.
inline void* RecordOf(const void* object)
{
    constexpr unsigned kScale = __builtin_ctz(kSlotBytes / kRecordBytes);
    static_assert(kSlotBytes / kRecordBytes == 1u << kScale);
    const uintptr_t address = reinterpret_cast<uintptr_t>(object);
    const uintptr_t block = address & ~uintptr_t(kBlockBytes - 1);
    return reinterpret_cast<void*>(block | (address & uintptr_t(kBlockBytes - 1)) >> kScale);
}
} // namespace TransformMemory
