/*
 * Walks the managed object graph from static fields and given roots and hands matching objects to
 * a callback. Reach marks an object and puts it on a work list, Drain empties that list, and
 * ScanObject reports a match and reaches the objects it refers to. Where references lie is worked
 * out once per class from its field metadata and cached. Calculations on one state share the
 * visited set, so an object found from one root is not reported again from another.
 */
#include "Runtime/Mono/ScriptingLiveness.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/tokentype.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"

namespace
{
constexpr size_t kBatchSize = 256;

// Where references lie inside one value of a class: byte offsets from the
// start of the value's data (for reference types: from the object itself).
using ReferenceOffsets = std::vector<int>;

// A struct whose fields are walked: not a primitive, an enum or a pointer.
bool IsStructType(MonoType* type)
{
    const int kind = mono_type_get_type(type);
    // Generic structs and generic classes share the generic-instance kind, so that kind alone
    // decides nothing and the class is asked below.
    if (kind != MONO_TYPE_VALUETYPE && kind != MONO_TYPE_GENERICINST)
        return false;
    MonoClass* klass = mono_class_from_mono_type(type);
    return klass && mono_class_is_valuetype(klass) && !mono_class_is_enum(klass);
}

// A generic instance is missing here because its kind does not tell a class from a struct; callers
// also ask mono_type_is_reference, which does.
bool IsReferenceKind(int kind)
{
    switch (kind)
    {
    case MONO_TYPE_CLASS:
    case MONO_TYPE_OBJECT:
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_ARRAY:
    case MONO_TYPE_STRING:
        return true;
    default:
        return false;
    }
}
}

struct ScriptingLivenessState
{
    MonoClass* filterClass;
    ScriptingLivenessCallback callback;
    void* userData;
    std::unordered_set<MonoObject*> visited;
    std::vector<MonoObject*> pending;
    std::vector<MonoObject*> batch;
    std::unordered_map<MonoClass*, ReferenceOffsets> offsetsByClass;

    // Offsets of every reference in one value of `klass`, its base classes'
    // fields and nested structs' included. `base` is subtracted from each
    // field offset: the header size for values stored unboxed, 0 for objects.
    const ReferenceOffsets& OffsetsOf(MonoClass* klass)
    {
        auto found = offsetsByClass.find(klass);
        if (found != offsetsByClass.end())
            return found->second;
        ReferenceOffsets offsets;
        // Mono counts field offsets from the object header even for structs, but a struct inside
        // an array, an object or a static has no header of its own. With a 16-byte header, a
        // reference at offset 24 is stored as 8.
        const int base = mono_class_is_valuetype(klass) ? kScriptingObjectHeaderSize : 0;
        for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
            AppendFieldOffsets(current, -base, offsets);
        // Map elements do not move when the table grows, so references returned earlier stay valid
        // while other classes are added.
        return offsetsByClass.emplace(klass, std::move(offsets)).first->second;
    }

    void AppendFieldOffsets(MonoClass* klass, int shift, ReferenceOffsets& offsets)
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            // Static fields lie in the class's static storage, so their offsets mean nothing
            // inside an object.
            if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                continue;
            const int offset = static_cast<int>(mono_field_get_offset(field)) + shift;
            MonoType* type = mono_field_get_type(field);
            if (mono_type_is_reference(type) || IsReferenceKind(mono_type_get_type(type)))
                offsets.push_back(offset);
            else if (IsStructType(type))
                for (int inner : OffsetsOf(mono_class_from_mono_type(type)))
                    offsets.push_back(offset + inner);
        }
    }

    void Reach(MonoObject* object)
    {
        // Objects are marked on entry to the list, not on removal, so each is queued at most once
        // and reference cycles end.
        if (object != nullptr && visited.insert(object).second)
            pending.push_back(object);
    }

    void ReachReferencesIn(const char* data, const ReferenceOffsets& offsets)
    {
        for (int offset : offsets)
            Reach(*reinterpret_cast<MonoObject* const*>(data + offset));
    }

    void ScanObject(MonoObject* object)
    {
        MonoClass* klass = mono_object_get_class(object);
        // The filter class itself matches too; false leaves interfaces out of the test.
        if (mono_class_is_subclass_of(klass, filterClass, false))
            Emit(object);
        if (mono_class_get_rank(klass) == 0)
        {
            ReachReferencesIn(reinterpret_cast<const char*>(object), OffsetsOf(klass));
            return;
        }
        MonoArray* array = reinterpret_cast<MonoArray*>(object);
        MonoClass* elementClass = mono_class_get_element_class(klass);
        const uintptr_t length = mono_array_length(array);
        const int elementSize = mono_array_element_size(klass);
        const char* data = mono_array_addr_with_size(array, elementSize, 0);
        if (!mono_class_is_valuetype(elementClass))
        {
            for (uintptr_t i = 0; i < length; ++i)
                Reach(reinterpret_cast<MonoObject* const*>(data)[i]);
            return;
        }
        const ReferenceOffsets& offsets = OffsetsOf(elementClass);
        if (offsets.empty())
            return;
        // With 24-byte elements and a reference at 8, element 2 is read at 2 * 24 + 8 = 56.
        for (uintptr_t i = 0; i < length; ++i)
            ReachReferencesIn(data + i * elementSize, offsets);
    }

    void Drain()
    {
        // An explicit stack in place of recursion keeps a long linked list from exhausting the
        // call stack.
        while (!pending.empty())
        {
            MonoObject* object = pending.back();
            pending.pop_back();
            ScanObject(object);
        }
        // Sends the last partial batch: 600 matches arrive as 256, 256 and 88.
        Flush();
    }

    void Emit(MonoObject* object)
    {
        batch.push_back(object);
        if (batch.size() == kBatchSize)
            Flush();
    }

    void Flush()
    {
        if (!batch.empty())
            callback(batch.data(), batch.size(), userData);
        batch.clear();
    }

    void ReachStaticsOf(MonoClass* klass)
    {
        if (ScriptingClassIsGeneric(klass))
            return;
        MonoVTable* vtable = nullptr;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            const uint32_t flags = mono_field_get_flags(field);
            // Literal fields are compile-time constants with no storage to read.
            if (!(flags & MONO_FIELD_ATTR_STATIC) || (flags & MONO_FIELD_ATTR_LITERAL))
                continue;
            MonoType* type = mono_field_get_type(field);
            MonoClass* fieldClass = mono_class_from_mono_type(type);
            const bool isReference = mono_type_is_reference(type) || IsReferenceKind(mono_type_get_type(type));
            const bool isStruct = !isReference && IsStructType(type);
            if (!isReference && !(isStruct && !OffsetsOf(fieldClass).empty()))
                continue;
            // The vtable is asked for only once a field can hold a reference; if none can be had,
            // the rest of the class is skipped.
            if (vtable == nullptr && (vtable = mono_class_vtable(mono_domain_get(), klass)) == nullptr)
                return;
            if (isReference)
            {
                MonoObject* value = nullptr;
                mono_field_static_get_value(vtable, field, &value);
                Reach(value);
                continue;
            }
            // The copy holds the bare struct without a header, which is what the offsets of a
            // value type expect.
            std::vector<char> value(mono_class_value_size(fieldClass, nullptr));
            mono_field_static_get_value(vtable, field, value.data());
            ReachReferencesIn(value.data(), OffsetsOf(fieldClass));
        }
    }
};

ScriptingLivenessState* ScriptingLivenessBeginCalculation(ScriptingClassPtr filterClass, size_t expectedObjectCount,
                                                          ScriptingLivenessCallback callback, void* userData)
{
    auto* state = new ScriptingLivenessState{filterClass, callback, userData, {}, {}, {}, {}};
    state->visited.reserve(expectedObjectCount);
    return state;
}

void ScriptingLivenessCalculateFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    state->Reach(root);
    state->Drain();
}

void ScriptingLivenessCalculateFromStatics(ScriptingLivenessState* state)
{
    for (ScriptingImagePtr image : ScriptingGetLoadedImages())
    {
        if (image == nullptr)
            continue;
        const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        // Row 1 is the module's pseudo-class; type tokens count from 1.
        for (int row = 2; row <= rows; ++row)
            if (MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | row))
                state->ReachStaticsOf(klass);
    }
    state->Drain();
}

void ScriptingLivenessFinalize(ScriptingLivenessState* state)
{
    delete state;
}
