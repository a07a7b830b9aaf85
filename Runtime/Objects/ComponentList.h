#pragma once
// ComponentList: a game object's component entries in order, the first
// kInPlace of them kept inside the list itself (so inside the game object)
// and moved, in one piece, to the memory manager under the list's label
// once there are more. A game object with the usual few components then
// costs one allocation, not two, and its entries share the game object's
// cache lines. Entries keep their order through every change.
//
// Threading: none; one owner at a time (the game object, main thread).
// Ownership: the list owns its heap storage; it never owns what entries
// point to.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"

template<class Entry, uint32_t kInPlace>
class ComponentList
{
    static_assert(std::is_trivially_copyable_v<Entry> && std::is_trivially_destructible_v<Entry>,
                  "entries move between the in-place room and the heap as plain bytes");

public:
    typedef Entry value_type;
    typedef Entry* iterator;
    typedef const Entry* const_iterator;

    explicit ComponentList(MemLabelIdentifier label) : m_Label(label) {}
    ComponentList(const ComponentList& other) : m_Label(other.m_Label) { Append(other.begin(), other.size()); }
    ComponentList& operator=(const ComponentList&) = delete;
    ~ComponentList() { FreeHeap(); }

    Entry& operator[](size_t i) { return m_Data[i]; }
    const Entry& operator[](size_t i) const { return m_Data[i]; }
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
            const Entry copy = entry;  // entry may live in this list
            MoveToHeap(size_t(m_Capacity) * 2);
            new (m_Data + m_Size) Entry(copy);
        }
        else
        {
            new (m_Data + m_Size) Entry(entry);
        }
        ++m_Size;
    }
    iterator erase(iterator position)
    {
        std::memmove(static_cast<void*>(position), position + 1, size_t(end() - position - 1) * sizeof(Entry));
        --m_Size;
        return position;
    }
    // Exchanges contents and labels; in-place entries are copied across.
    void swap(ComponentList& other)
    {
        if (!is_in_place() && !other.is_in_place())
        {
            std::swap(m_Data, other.m_Data);
            std::swap(m_Capacity, other.m_Capacity);
        }
        else
        {
            ComponentList held(std::move(*this));
            TakeFrom(other);
            other.TakeFrom(held);
        }
        std::swap(m_Size, other.m_Size);
        std::swap(m_Label, other.m_Label);
    }

private:
    ComponentList(ComponentList&& other) noexcept : m_Label(other.m_Label)
    {
        TakeFrom(other);
        m_Size = other.m_Size;
    }
    // Takes other's storage (its heap block, or a copy of its in-place
    // entries); this list must hold no heap block. Sizes are the caller's.
    void TakeFrom(ComponentList& other)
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
    void Append(const Entry* first, size_t count)
    {
        reserve(count);
        std::memcpy(static_cast<void*>(m_Data), first, count * sizeof(Entry));
        m_Size = uint32_t(count);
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
