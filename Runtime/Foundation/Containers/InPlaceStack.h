#pragma once
// InPlaceStack: a stack of plain records kept inside the object itself for
// the usual depth (kInPlace entries) and moved to the heap, in one piece,
// past that. For walks over hierarchies that run every frame: a walk of the
// usual depth allocates nothing, and a push is a store and a count; a walk
// of any depth still works (hierarchies may be far deeper than the call
// stack allows).
// Threading: none; it lives in the frame of the walk that owns it.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>

template<class Entry, size_t kInPlace>
class InPlaceStack
{
    static_assert(std::is_trivially_copyable_v<Entry> && std::is_trivially_default_constructible_v<Entry>,
                  "entries are copied as they are when the stack moves to the heap");

public:
    InPlaceStack() = default;
    InPlaceStack(const InPlaceStack&) = delete;
    InPlaceStack& operator=(const InPlaceStack&) = delete;

    bool empty() const { return m_Size == 0; }
    Entry& back() { return m_Data[m_Size - 1]; }
    void pop_back() { --m_Size; }
    void push_back(const Entry& entry)
    {
        if (m_Size == m_Capacity)
            Grow();
        m_Data[m_Size++] = entry;
    }
    template<class Iterator>
    void append(Iterator first, Iterator last)
    {
        const size_t count = size_t(std::distance(first, last));
        while (m_Capacity - m_Size < count)
            Grow();
        std::copy(first, last, m_Data + m_Size);
        m_Size += count;
    }
    const Entry* begin() const { return m_Data; }
    const Entry* end() const { return m_Data + m_Size; }

private:
    void Grow()
    {
        std::unique_ptr<Entry[]> heap(new Entry[m_Capacity * 2]);
        std::copy(m_Data, m_Data + m_Size, heap.get());
        m_Heap = std::move(heap);
        m_Data = m_Heap.get();
        m_Capacity *= 2;
    }

    Entry m_InPlace[kInPlace];
    std::unique_ptr<Entry[]> m_Heap;  // once the entries outgrow m_InPlace
    Entry* m_Data = m_InPlace;
    size_t m_Size = 0;
    size_t m_Capacity = kInPlace;
};
