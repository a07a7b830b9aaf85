#pragma once
// ThreadSharedObject: base of objects shared between threads by reference
// count. The count starts at 1 (the creator's reference); the last Release
// destroys the object and frees its memory under the label it was made with,
// so such objects must be created with KYVEX_NEW(Type, label)(label, ...).
//
// Threading: AddRef and Release may race from any threads (atomic, full
// barriers); everything else follows the derived type's rules.

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryManager.h"

class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(MemLabelIdentifier label) : m_RefCount(1), m_Label(label) {}
    virtual ~ThreadSharedObject() = default;

    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release() const
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            KYVEX_DELETE(const_cast<ThreadSharedObject*>(this), m_Label);
    }

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

private:
    mutable std::atomic<int32_t> m_RefCount;
    MemLabelIdentifier m_Label;
};
