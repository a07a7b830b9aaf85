#pragma once
// The end of an object the kit's C interface handed out (a context or a
// handle): every Destroy call checks and deletes alike.
//
// Threading: the object's thread. Ownership: takes the object.
#include "Kits/Procedural/Procedural.h"

namespace ProceduralApi
{
// Deletes `object`; Substance_Error_InvalidArgument, deleting nothing, for none.
template<class T>
unsigned int DestroyChecked(T* object)
{
    if (!object)
        return Substance_Error_InvalidArgument;
    delete object;
    return Substance_Error_None;
}
} // namespace ProceduralApi
