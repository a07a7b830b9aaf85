#pragma once
// Making an engine object from code (not from a file): a new object of T's
// class with a new runtime instance ID, reset to its defaults, then woken
// with the given awake mode. The class must be registered.
//
// Threading: main thread only.
#include "Runtime/Objects/Object.h"

template <class T>
T* CreateObjectFromCode(int awakeMode = kDidLoadFilledByCode, MemLabelIdentifier label = kMemBaseObject)
{
    T* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, label));
    object->ResetToDefaults();
    object->AwakeAfterLoad(awakeMode);
    return object;
}
