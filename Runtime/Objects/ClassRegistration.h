#pragma once
// The per-class registration pattern: a class registers its base first when
// that is missing, then itself, with a factory that makes an instance under
// the requested memory label (or, for abstract classes, makes nothing).

#include <type_traits>

#include "Runtime/Objects/ClassRegistry.h"

template<class T>
Object* ProduceObjectOfClass(MemLabelIdentifier label, int mode)
{
    if constexpr (std::is_abstract_v<T>)
        return nullptr;
    else
        return NewObject<T>(label, mode);
}

inline Object* ProduceNothing(MemLabelIdentifier, int) { return nullptr; }

// Registers class T (T::kClassID) under `name` after its base class Base.
template<class T, class Base>
void RegisterClassAfterBase(const char* name, bool isAbstract)
{
    if (!FindClassInfo(Base::kClassID))
        Base::RegisterClass();
    RegisterClassInfo(T::kClassID, Base::kClassID, name, int(sizeof(T)),
                      isAbstract ? ProduceNothing : ProduceObjectOfClass<T>, isAbstract);
}
