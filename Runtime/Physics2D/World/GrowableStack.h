#pragma once
// A stack of ints for the tree walks: 256 entries inline, doubling onto the
// C heap beyond that, so walks of trees of ordinary depth allocate nothing.

#include <cstring>

#include "Runtime/Physics2D/World/Settings.h"

class b2GrowableStack
{
public:
    b2GrowableStack() : m_stack(m_array), m_count(0), m_capacity(kInlineCapacity) {}
    ~b2GrowableStack()
    {
        if (m_stack != m_array)
            b2Free(m_stack);
    }
    b2GrowableStack(const b2GrowableStack&) = delete;
    b2GrowableStack& operator=(const b2GrowableStack&) = delete;

    void Push(int element)
    {
        if (m_count == m_capacity)
        {
            int* old = m_stack;
            m_capacity *= 2;
            m_stack = static_cast<int*>(b2Alloc(m_capacity * sizeof(int)));
            std::memcpy(m_stack, old, m_count * sizeof(int));
            if (old != m_array)
                b2Free(old);
        }
        m_stack[m_count++] = element;
    }

    int Pop()
    {
        b2Assert(m_count > 0);
        return m_stack[--m_count];
    }

    int GetCount() const { return m_count; }

private:
    static constexpr int kInlineCapacity = 256;

    int* m_stack;
    int m_array[kInlineCapacity];
    int m_count;
    int m_capacity;
};
