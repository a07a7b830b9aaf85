#pragma once
// Managed classes that own a native object which is not an engine object
// (WWW, AsyncOperation, ComputeBuffer, Coroutine, TouchScreenKeyboard, ...)
// keep its address in their first field, right after the object header.
// These helpers read and write that field, and make the managed
// AsyncOperation that the bindings starting an operation return.
//
// Threading: whichever thread the binding runs on (the finaliser's for the
// release bindings); the field is not locked.
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

class AsyncOperation;

// The first field of a non-null managed object.
template <typename T>
T*& ManagedNativePointerField(ScriptingObjectPtr managed)
{
    return *reinterpret_cast<T**>(reinterpret_cast<char*>(managed) + kScriptingObjectHeaderSize);
}

// The leading fields of a non-null managed object, laid out as `Fields`
// (the class declares them first, in that order, with sequential layout).
template <typename Fields>
Fields& ManagedLeadingFields(ScriptingObjectPtr managed)
{
    return *reinterpret_cast<Fields*>(reinterpret_cast<char*>(managed) + kScriptingObjectHeaderSize);
}

// The first field, or null for a null managed object.
template <typename T>
T* ManagedNativePointer(ScriptingObjectPtr managed)
{
    return managed != nullptr ? ManagedNativePointerField<T>(managed) : nullptr;
}

// A new managed KyvexEngine.AsyncOperation (no constructor run) holding
// `operation`, whose reference it takes over; null may be held.
ScriptingObjectPtr NewManagedAsyncOperation(AsyncOperation* operation);
