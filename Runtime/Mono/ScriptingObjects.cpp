/*
 * Wraps the Mono embedding API for objects, strings and arrays. Allocation and construction are
 * separate steps: a new object has run no constructor until one of the default-constructor calls
 * is made. Instance ID and native pointer are reached by raw offsets from the shared scripting
 * layout, which must be filled in before they are used. References stored into managed memory go
 * through the collector's write barriers, while plain values are written directly.
 */
#include "Runtime/Mono/ScriptingObjects.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingUTF.h"

namespace
{
// The offset counts bytes from the start of the object, header included. Neither the object nor
// the type is checked, so callers must rule out null and pass the field's real type.
template <typename T>
T& FieldAt(ScriptingObjectPtr object, int offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}

MonoArray* AsMonoArray(ScriptingArrayPtr array) { return reinterpret_cast<MonoArray*>(array); }

ScriptingStringPtr NewStringFromUTF16(const std::u16string& text)
{
    // The length is passed in UTF-16 units, so zeros inside the text do not end it.
    return reinterpret_cast<MonoObject*>(mono_string_new_utf16(
        mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()), static_cast<int32_t>(text.size())));
}
}

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    return mono_object_new(mono_domain_get(), klass);
}

ScriptingObjectPtr ScriptingObjectNewOrNull(ScriptingClassPtr klass)
{
    return klass ? ScriptingObjectNew(klass) : nullptr;
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return mono_object_get_class(object);
}

// Hands a constructor's exception to the caller. `*exception` is cleared first, so it is also null
// for a null object or when no parameterless constructor is found.
void ScriptingObjectInvokeDefaultConstructorWithException(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (object == nullptr)
        return;
    // Invoked rather than run through the runtime's object-init call, which
    // ends the process when the constructor throws.
    if (MonoMethod* constructor = mono_class_get_method_from_name(mono_object_get_class(object), ".ctor", 0))
        mono_runtime_invoke(constructor, object, nullptr, exception);
}

void ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectInvokeDefaultConstructorWithException(object, &exception);
    if (exception)
        ScriptingLogException(exception, 0, "");
}

int ScriptingObjectGetInstanceID(ScriptingObjectPtr object)
{
    return object ? FieldAt<int32_t>(object, GetScriptingLayout().instanceIDOffset) : 0;
}

// Unlike the getter, which answers 0 for null, this needs a real object.
void ScriptingObjectSetInstanceID(ScriptingObjectPtr object, int instanceID)
{
    FieldAt<int32_t>(object, GetScriptingLayout().instanceIDOffset) = instanceID;
}

void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, void* nativeObject)
{
    // A plain store is enough, because a native pointer is no managed reference and the collector
    // need not hear of it.
    FieldAt<void*>(object, GetScriptingLayout().cachedPtrOffset) = nativeObject;
}

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    // Null text becomes an empty managed string, not a null reference.
    return ScriptingStringNewLength(utf8, utf8 ? std::strlen(utf8) : 0);
}

// The count is in UTF-8 bytes, not characters: "é" has a count of 2 and becomes one UTF-16 unit.
// It is ignored for null text.
ScriptingStringPtr ScriptingStringNewLength(const char* utf8, size_t byteCount)
{
    return NewStringFromUTF16(ConvertUTF8ToUTF16(utf8 ? utf8 : "", utf8 ? byteCount : 0));
}

std::string ScriptingStringToUTF8(ScriptingStringPtr string)
{
    if (string == nullptr)
        return std::string();
    MonoString* text = reinterpret_cast<MonoString*>(string);
    return ConvertUTF16ToUTF8Lenient(reinterpret_cast<const uint16_t*>(mono_string_chars(text)),
                                     static_cast<size_t>(mono_string_length(text)));
}

UTF16String ScriptingStringToUTF16(ScriptingStringPtr string)
{
    // Refers to the characters inside the managed string, which the collector may free later, so
    // it must not be returned itself. For null it stays empty.
    UTF16String borrowed;
    if (MonoString* text = reinterpret_cast<MonoString*>(string))
        borrowed.SetFromManagedString(reinterpret_cast<const uint16_t*>(mono_string_chars(text)),
                                      mono_string_length(text));
    UTF16String owned;
    owned = borrowed;  // a copy owns its units
    return owned;
}

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int /*elementSize*/, int length)
{
    // Must come before the cast below, which would turn -1 into an enormous unsigned length. The
    // element size goes unused, since Mono takes it from the class.
    if (length < 0)
        ScriptingRaiseException("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    return reinterpret_cast<MonoObject*>(mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(length)));
}

uint32_t ScriptingArrayLength(ScriptingArrayPtr array)
{
    return array ? ScriptingArrayLengthUnchecked(array) : 0;
}

// For callers that have already ruled out null; Mono reads the length from the array itself.
uint32_t ScriptingArrayLengthUnchecked(ScriptingArrayPtr array)
{
    return static_cast<uint32_t>(mono_array_length(AsMonoArray(array)));
}

void* ScriptingArrayElementAddress(ScriptingArrayPtr array, size_t index, int elementSize)
{
    // Does no bounds check. The size must be that of the array's elements: index 3 with size 12
    // lies 36 bytes behind the first element.
    return mono_array_addr_with_size(AsMonoArray(array), elementSize, index);
}

void ScriptingObjectSetFieldObject(ScriptingObjectPtr owner, int offset, ScriptingObjectPtr value)
{
    void* slot = reinterpret_cast<char*>(owner) + offset;
    // The barrier tells the collector about the new reference. After a plain store, a young object
    // held only by an old one could be missed and freed.
    mono_gc_wbarrier_set_field(static_cast<MonoObject*>(owner), slot, static_cast<MonoObject*>(value));
}

void ScriptingStoreReference(ScriptingObjectPtr* slot, ScriptingObjectPtr value)
{
    // For slots whose owning object is not at hand; the barrier works from the address alone.
    mono_gc_wbarrier_generic_store(slot, static_cast<MonoObject*>(value));
}

void ScriptingArraySetObject(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object)
{
    // The pointer-sized step fits arrays of references only, not arrays of structs or numbers.
    void* slot = ScriptingArrayElementAddress(array, index, sizeof(void*));
    mono_gc_wbarrier_set_arrayref(AsMonoArray(array), slot, object);
}

ScriptingObjectPtr ScriptingArrayGetObject(ScriptingArrayPtr array, size_t index)
{
    return ScriptingArrayElement<ScriptingObjectPtr>(array, index);
}

ScriptingArrayPtr ScriptingArrayFromObjects(const ScriptingObjectPtr* objects, size_t count, ScriptingClassPtr elementClass)
{
    // Elements start as null and are then stored one by one through the barrier, not copied as a
    // block. A count of 0 gives an empty array and never reads `objects`.
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(void*), static_cast<int>(count));
    for (size_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, objects[i]);
    return array;
}
