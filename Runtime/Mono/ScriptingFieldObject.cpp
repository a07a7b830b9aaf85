/*
 * Reads an object reference straight from a field's memory and, if it is null, creates and
 * constructs an object, storing it on request.
 */
#include "Runtime/Mono/ScriptingFieldObject.h"

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"

ScriptingFieldObject GetOrCreateFieldObject(ScriptingFieldPtr field, const ScriptingFieldOwner& owner, bool store)
{
    ScriptingFieldObject result;
    if (owner.data == nullptr)
        return result;

    // Field offsets count from the object's start, header included. With the 16-byte header, a
    // value-type field at offset 24 lies at byte 8 of the raw data.
    int offset = ScriptingFieldGetOffset(field);
    if (!owner.isObject)
        offset -= kScriptingObjectHeaderSize;
    auto* slot = reinterpret_cast<ScriptingObjectPtr*>(static_cast<char*>(owner.data) + offset);
    result.object = *slot;
    result.klass = ScriptingClassFromType(ScriptingFieldGetType(field));
    if (result.object != nullptr)
        return result;

    result.object = ScriptingObjectNewOrNull(result.klass);
    ScriptingObjectInvokeDefaultConstructor(result.object);
    // The field stays null here, so another call would create another object.
    if (!store)
        return result;
    // The reference goes in through the collector's write barrier.
    if (owner.isObject)
        mono_gc_wbarrier_set_field(static_cast<MonoObject*>(owner.data), slot, result.object);
    else
        mono_gc_wbarrier_generic_store(slot, result.object);
    return result;
}
