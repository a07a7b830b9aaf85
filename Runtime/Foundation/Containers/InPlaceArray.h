#pragma once
// InPlaceArray: an array of plain records whose first kInPlace entries are
// kept inside the array itself (so inside whatever holds it) and moved, in
// one piece, to the memory manager under the array's label once there are
// more. For the short lists and stacks that are made or walked all the
// time: a game object's components (one allocation for the game object with
// the usual few, and its entries on its own cache lines), a hierarchy
// walk's pending entries (nothing allocated for the usual depth, any depth
// still works). Entries keep their order through every change.
//
// Threading: none; one owner at a time.
// Ownership: the array owns its heap storage; it never owns what entries
// point to.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"

template<class Entry, uint32_t kInPlace>
class InPlaceArray
{
    static_assert(std::is_trivially_copyable_v<Entry> && std::is_trivially_destructible_v<Entry>,
                  "entries move between the in-place room and the heap as plain bytes");

public:
    typedef Entry value_type;
    typedef Entry* iterator;
    typedef const Entry* const_iterator;

    explicit InPlaceArray(MemLabelIdentifier label = kMemDefault) : m_Label(label) {}
    InPlaceArray(const InPlaceArray& other) : m_Label(other.m_Label) { append(other.begin(), other.end()); }
    InPlaceArray& operator=(const InPlaceArray&) = delete;
    ~InPlaceArray() { FreeHeap(); }

    Entry& operator[](size_t i) { return m_Data[i]; }
    const Entry& operator[](size_t i) const { return m_Data[i]; }
    Entry& back() { return m_Data[m_Size - 1]; }
    Entry* data() { return m_Data; }
    const Entry* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity; }
    bool is_in_place() const { return m_Data == InPlace(); }
    MemLabelIdentifier get_memory_label() const { return m_Label; }

    void reserve(size_t count)
    {
        if (count > m_Capacity)
            MoveToHeap(count);
    }
    void push_back(const Entry& entry)
    {
        if (m_Size == m_Capacity)
        {
            const Entry copy = entry;  // entry may live in this array
            MoveToHeap(size_t(m_Capacity) * 2);
            new (m_Data + m_Size) Entry(copy);
        }
        else
        {
            new (m_Data + m_Size) Entry(entry);
        }
        ++m_Size;
    }
    void pop_back() { --m_Size; }
    // Appends [first, last), which must not lie in this array.
    template<class Iterator>
    void append(Iterator first, Iterator last)
    {
        const size_t count = size_t(std::distance(first, last));
        if (m_Size + count > m_Capacity)
            MoveToHeap(std::max(size_t(m_Capacity) * 2, m_Size + count));
        for (; first != last; ++first)
            new (m_Data + m_Size++) Entry(*first);
    }
    iterator erase(iterator position)
    {
        std::memmove(static_cast<void*>(position), position + 1, size_t(end() - position - 1) * sizeof(Entry));
        --m_Size;
        return position;
    }
    // Exchanges contents and labels; in-place entries are copied across.
    void swap(InPlaceArray& other)
    {
        if (!is_in_place() && !other.is_in_place())
        {
            std::swap(m_Data, other.m_Data);
            std::swap(m_Capacity, other.m_Capacity);
        }
        else
        {
            InPlaceArray held(std::move(*this));
            TakeFrom(other);
            other.TakeFrom(held);
        }
        std::swap(m_Size, other.m_Size);
        std::swap(m_Label, other.m_Label);
    }

private:
    InPlaceArray(InPlaceArray&& other) noexcept : m_Label(other.m_Label)
    {
        TakeFrom(other);
        m_Size = other.m_Size;
    }
    // Takes other's storage (its heap block, or a copy of its in-place
    // entries); this array must hold no heap block. Sizes are the caller's.
    void TakeFrom(InPlaceArray& other)
    {
        if (other.is_in_place())
        {
            m_Data = InPlace();
            m_Capacity = kInPlace;
            std::memcpy(static_cast<void*>(m_Data), other.m_Data, other.m_Size * sizeof(Entry));
        }
        else
        {
            m_Data = other.m_Data;
            m_Capacity = other.m_Capacity;
            other.m_Data = other.InPlace();
            other.m_Capacity = kInPlace;
        }
    }
    void MoveToHeap(size_t capacity)
    {
        Entry* heap = static_cast<Entry*>(AllocateMemory(capacity * sizeof(Entry), alignof(Entry) < 16 ? 16 : alignof(Entry),
                                                         m_Label, 0, __FILE__, __LINE__));
        std::memcpy(static_cast<void*>(heap), m_Data, m_Size * sizeof(Entry));
        FreeHeap();
        m_Data = heap;
        m_Capacity = uint32_t(capacity);
    }
    void FreeHeap()
    {
        if (!is_in_place())
            FreeMemory(m_Data, m_Label);
    }
    Entry* InPlace() { return reinterpret_cast<Entry*>(m_InPlace); }
    const Entry* InPlace() const { return reinterpret_cast<const Entry*>(m_InPlace); }

    Entry* m_Data = InPlace();
    uint32_t m_Size = 0;                // entries
    uint32_t m_Capacity = kInPlace;     // entries the storage holds
    MemLabelIdentifier m_Label;         // the heap storage's label
    alignas(Entry) unsigned char m_InPlace[kInPlace * sizeof(Entry)];
};
