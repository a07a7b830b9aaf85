#pragma once
// Managed objects, strings and arrays as the engine creates and reads them.
//
// Any thread attached to the runtime may call these. References returned
// here are kept alive only by the caller's stack (the collector scans it) or
// by a GC handle; a reference stored only in engine heap memory is invisible
// to the collector.
#include <cstddef>
#include <string>

#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/Foundation/Types/UTF16String.h"

// Objects
// Stores a reference into the object's field at `offset` (bytes, header
// included) through the collector's write barrier.
void ScriptingObjectSetFieldObject(ScriptingObjectPtr owner, int offset, ScriptingObjectPtr value);
// Stores a reference into a slot anywhere (the stack, a value-type record
// handed in by address, an object's or an array's storage) through the
// collector's write barrier for slots of unknown owner.
void ScriptingStoreReference(ScriptingObjectPtr* slot, ScriptingObjectPtr value);
// A new object of the class without running a constructor; null when the runtime refuses.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingObjectNewOrNull(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
// Runs the parameterless constructor; a managed exception is logged and swallowed.
void ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object);
// Runs the parameterless constructor; a managed exception comes back through `exception`.
void ScriptingObjectInvokeDefaultConstructorWithException(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
inline ScriptingObjectPtr ScriptingNull() { return nullptr; }

// Fields of a managed engine object (offsets from the start-up layout check).
int ScriptingObjectGetInstanceID(ScriptingObjectPtr object);           // 0 for null
void ScriptingObjectSetInstanceID(ScriptingObjectPtr object, int instanceID);
inline void* ScriptingObjectGetCachedPtr(ScriptingObjectPtr object)    // null for null
{
    return object ? *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + GetScriptingLayout().cachedPtrOffset)
                  : nullptr;
}
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, void* nativeObject);

// Strings
ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewLength(const char* utf8, size_t byteCount);
std::string ScriptingStringToUTF8(ScriptingStringPtr string);           // "" for null
// The string's UTF-16 code units, copied; the empty text for null.
UTF16String ScriptingStringToUTF16(ScriptingStringPtr string);

// One-dimensional arrays. Element i of an array with s-byte elements lies at
// byte kScriptingArrayDataOffset + i * s.
// A negative length raises System.OverflowException into the calling script.
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int elementSize, int length);
uint32_t ScriptingArrayLength(ScriptingArrayPtr array);                 // 0 for null
uint32_t ScriptingArrayLengthUnchecked(ScriptingArrayPtr array);
void* ScriptingArrayElementAddress(ScriptingArrayPtr array, size_t index, int elementSize);
template <typename T>
T& ScriptingArrayElement(ScriptingArrayPtr array, size_t index)
{
    return *static_cast<T*>(ScriptingArrayElementAddress(array, index, sizeof(T)));
}
void ScriptingArraySetObject(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingArrayGetObject(ScriptingArrayPtr array, size_t index);
inline ScriptingArrayPtr ScriptingObjectAsArray(ScriptingObjectPtr object) { return object; }
ScriptingArrayPtr ScriptingArrayFromObjects(const ScriptingObjectPtr* objects, size_t count, ScriptingClassPtr elementClass);
