#pragma once
// WeakPtrSharedData: the reference-counted control block behind weak
// pointers. Users derive a record that adds the pointer to the watched object;
// the watched object clears that pointer when it dies, and holders see null.
// Threading: see ThreadSharedObject.

#include "Runtime/Foundation/Types/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemLabelIdentifier label) : ThreadSharedObject(label) {}
    ~WeakPtrSharedData() override = default;
};
