#pragma once
// WeakPtr<T>::SharedData: the control block that an object of type T makes
// for its weak handles. The block holds a pointer back to the object; the
// object keeps one reference to the block and clears the pointer when it
// dies, so handles that outlive it read null. Handles add and drop
// references of their own (AddRef / Release); the last one frees the block.
//
// Threading: counts change atomically from any thread; the back pointer is
// written and read by the thread that owns the object.

#include "Runtime/Foundation/Types/WeakPtrSharedData.h"

template<class T>
class WeakPtr
{
public:
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(MemLabelIdentifier label, T* object) : WeakPtrSharedData(label), m_Object(object) {}
        T* Get() const { return m_Object; }
        // The object is gone: every handle reads null from now on.
        void Clear() { m_Object = nullptr; }

    private:
        T* m_Object;
    };

    // A block for `object`, with the object's own reference (count 1).
    static SharedData* MakeSharedData(T* object, MemLabelIdentifier label)
    {
        return KYVEX_NEW(SharedData, label)(label, object);
    }
};
