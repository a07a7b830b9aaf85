#pragma once
// Memory of Transforms (and RectTransforms), laid out for the writers of many
// poses a frame. The objects live in blocks of 64 KB aligned to 64 KB: the
// first 7 KB of a block hold one 32-byte pose record per object slot, the
// rest the slots, 256 bytes apart (each on a cache line's start). A record
// holds what setting a local pose and announcing it read and write, so
// transforms made one after another (the bones of a hierarchy as it is
// built or instantiated) have their records two to a cache line, and a
// record is found from the object's address by arithmetic alone, without
// reading the object. A slot and its record belong to one object for its
// whole life: reparenting moves nothing, and freeing the object frees both.
// Freed slots are reused, most recently freed first; blocks are kept for
// reuse until the process ends.
//
// Threading: Allocate and Free from any thread (they take a lock);
// RecordOf reads no memory.

#include <cstddef>
#include <cstdint>

namespace TransformMemory
{
constexpr unsigned kSource = 1;  // the object-memory source number (ObjectMemory.h)
constexpr size_t kBlockBytes = size_t(1) << 16;
constexpr size_t kSlotBytes = 256;  // the largest object a slot holds
constexpr size_t kRecordBytes = 32;
constexpr size_t kSlotsPerBlock = kBlockBytes / (kSlotBytes + kRecordBytes);  // 227
// The records, then the first slot on the next cache line.
constexpr size_t kFirstSlotOffset = (kSlotsPerBlock * kRecordBytes + 63) / 64 * 64;
static_assert(kFirstSlotOffset + kSlotsPerBlock * kSlotBytes <= kBlockBytes);
static_assert(kSlotBytes % kRecordBytes == 0 && kFirstSlotOffset % (kSlotBytes / kRecordBytes) == 0);

// A slot of at least `size` bytes (at most kSlotBytes, else the process stops).
void* Allocate(size_t size);
void Free(void* memory);

// The record of the object in the slot at `object`: slot i of a block has
// record i, so its offset is the slot's offset from the first slot scaled
// down by kSlotBytes / kRecordBytes.
inline void* RecordOf(const void* object)
{
    constexpr unsigned kScale = __builtin_ctz(kSlotBytes / kRecordBytes);
    static_assert(kSlotBytes / kRecordBytes == 1u << kScale);
    const uintptr_t address = reinterpret_cast<uintptr_t>(object);
    const uintptr_t block = address & ~uintptr_t(kBlockBytes - 1);
    const uintptr_t offset = address & uintptr_t(kBlockBytes - 1);
    return reinterpret_cast<char*>(block) + (offset >> kScale) - (kFirstSlotOffset >> kScale);
}
} // namespace TransformMemory
