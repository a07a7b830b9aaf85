/*
 * Hands out records with a small header in front and recycles them through free lists. Allocate
 * cuts a new record from the blocks only when the list for that size and alignment is empty.
 * Deallocate reads the header to find the same list and pushes the record there.
 */
#include "Runtime/Animation/Playables/SubGraphArena.h"

#include <algorithm>

namespace subgrapharena
{
constexpr uint64_t kLinkSize = sizeof(void*);  // the least a record holds: the free list's link

void* NextOf(void* record)
{
    return *static_cast<void**>(record);
}

void SetNext(void* record, void* next)
{
    *static_cast<void**>(record) = next;
}
} // namespace subgrapharena

SubGraphArena::FreeList& SubGraphArena::FreeListFor(uint64_t size, uint64_t alignment)
{
    for (FreeList& list : m_FreeLists)
        if (list.size == size && list.alignment == alignment)
            return list;
    m_FreeLists.push_back({size, alignment, nullptr});
    // The reference points into the vector, so it holds only until the next list is added.
    return m_FreeLists.back();
}

void* SubGraphArena::Allocate(uint64_t size, uint64_t alignment)
{
    using namespace subgrapharena;
    // Raised before the lookup and stored in the header, so a 1-byte request uses the link-sized
    // list both when made and when given back.
    size = std::max(size, kLinkSize);
    FreeList& list = FreeListFor(size, alignment);
    if (void* record = list.head)
    {
        list.head = NextOf(record);
        return record;
    }
    // The header sits in the alignment's worth of bytes before the record.
    const uint64_t recordAlignment = std::max<uint64_t>(alignment, alignof(RecordHeader));
    // Alignment 8 gives 16 bytes; alignment 64 gives 64 with the header in the last 16, so the
    // record itself stays aligned.
    const uint64_t headerSpace = std::max<uint64_t>(recordAlignment, sizeof(RecordHeader));
    char* memory = static_cast<char*>(m_Blocks.Allocate(headerSpace + size, recordAlignment));
    if (memory == nullptr)
        return nullptr;
    char* record = memory + headerSpace;
    *reinterpret_cast<RecordHeader*>(record - sizeof(RecordHeader)) = {size, alignment};
    return record;
}

void SubGraphArena::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    const RecordHeader& header =
        *reinterpret_cast<const RecordHeader*>(static_cast<char*>(pointer) - sizeof(RecordHeader));
    FreeList& list = FreeListFor(header.size, header.alignment);
    subgrapharena::SetNext(pointer, list.head);
    list.head = pointer;
}
