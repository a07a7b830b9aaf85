/*
 * Measures where the runtime places data inside managed objects and fills the global offset record
 * from what it finds. One check compares freshly made string, array and boxed objects with the
 * fixed constants, then looks up the list and type handle fields; the other binds the engine
 * object's fields. Both report a mismatch through one logging helper and return false.
 */
#include "Runtime/Mono/ScriptingLayout.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/ScriptingLog.h"

ScriptingLayout g_ScriptingLayout;

namespace
{

// Its result is false in every case, so a check can log and bail out in one return statement.
bool Fail(const std::string& what)
{
    ErrorString("Managed runtime layout mismatch: " + what);
    return false;
}

// Offset of the field `name` of `klass` whose type kind is `kind`; -1 when absent or of another type.
int FindFieldOffset(MonoClass* klass, const char* name, int kind)
{
    // The lookup goes by name, so the type kind is compared too: a field that kept its name but
    // changed type yields -1 instead of an offset that would be read at the wrong width.
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    if (field == nullptr || mono_type_get_type(mono_field_get_type(field)) != kind)
        return -1;
    return static_cast<int>(mono_field_get_offset(field));
}

int ByteDistance(const void* from, const void* to)
{
    return static_cast<int>(static_cast<const char*>(to) - static_cast<const char*>(from));
}
}

bool ScriptingCheckRuntimeLayout()
{
    MonoDomain* domain = mono_domain_get();
    MonoString* text = mono_string_new(domain, "x");
    if (ByteDistance(text, mono_string_chars(text)) != kScriptingStringCharsOffset)
        return Fail("string characters");
    MonoArray* array = mono_array_new(domain, mono_get_int32_class(), 1);
    // 4 is the byte size of an int32 element and 0 the index, so this is the address of the first
    // element.
    if (ByteDistance(array, mono_array_addr_with_size(array, 4, 0)) != kScriptingArrayDataOffset)
        return Fail("array elements");
    int value = 7;
    MonoObject* boxed = mono_value_box(domain, mono_get_int32_class(), &value);
    if (ByteDistance(boxed, mono_object_unbox(boxed)) != kScriptingObjectHeaderSize)
        return Fail("boxed value");

    MonoClass* list = mono_class_from_name(mono_get_corlib(), "System.Collections.Generic", "List`1");
    const int kindClass = MONO_TYPE_SZARRAY;
    g_ScriptingLayout.listItemsOffset = list ? FindFieldOffset(list, "_items", kindClass) : -1;
    g_ScriptingLayout.listSizeOffset = list ? FindFieldOffset(list, "_size", MONO_TYPE_I4) : -1;
    g_ScriptingLayout.listVersionOffset = list ? FindFieldOffset(list, "_version", MONO_TYPE_I4) : -1;
    // Field offsets count from the object's start, header included, so a real one is at least 16;
    // this also catches the -1 of a missing class or field.
    if (g_ScriptingLayout.listItemsOffset < kScriptingObjectHeaderSize || g_ScriptingLayout.listSizeOffset < kScriptingObjectHeaderSize ||
        g_ScriptingLayout.listVersionOffset < kScriptingObjectHeaderSize)
        return Fail("System.Collections.Generic.List`1 fields _items, _size, _version");

    MonoClass* type = mono_class_from_name(mono_get_corlib(), "System", "Type");
    g_ScriptingLayout.typeHandleOffset = type ? FindFieldOffset(type, "_impl", MONO_TYPE_VALUETYPE) : -1;
    MonoType* int32 = mono_class_get_type(mono_get_int32_class());
    MonoReflectionType* int32Object = mono_type_get_object(domain, int32);
    // The range test must come first: it keeps an offset of -1 from being dereferenced.
    if (g_ScriptingLayout.typeHandleOffset < kScriptingObjectHeaderSize ||
        *reinterpret_cast<MonoType**>(reinterpret_cast<char*>(int32Object) + g_ScriptingLayout.typeHandleOffset) != int32)
        return Fail("System.Type field _impl holding the runtime type");
    return true;
}

bool ScriptingBindEngineObjectLayout(ScriptingClassPtr engineObjectClass)
{
    if (engineObjectClass == nullptr)
        return Fail("no managed engine object class");
    const int instanceID = FindFieldOffset(engineObjectClass, "instanceID", MONO_TYPE_I4);
    const int cachedPtr = FindFieldOffset(engineObjectClass, "cachedPtr", MONO_TYPE_I);
    if (instanceID < kScriptingObjectHeaderSize)
        return Fail("KyvexEngine.Object has no int instanceID field");
    if (cachedPtr < kScriptingObjectHeaderSize || cachedPtr % alignof(void*) != 0)
        return Fail("KyvexEngine.Object has no aligned IntPtr cachedPtr field");
    // Stored only after both fields pass, so a failed bind leaves the record unchanged.
    g_ScriptingLayout.instanceIDOffset = instanceID;
    g_ScriptingLayout.cachedPtrOffset = cachedPtr;
    return true;
}
