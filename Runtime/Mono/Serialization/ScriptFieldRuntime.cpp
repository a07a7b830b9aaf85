/*
 * Finds the managed memory that serialization commands work on: each nested field or class-array
 * element gets a copy of the current context, pointed at its own instance. To replace an array,
 * the accessor reads it into a ref, the caller resizes or fills that ref, and the accessor stores
 * it back. Stored references go from instance ID to engine object to wrapper, with the wrapper's
 * class checked last.
 */
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"

#include <algorithm>

#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingFieldObject.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/SerializeTypes.h"

namespace
{
ScriptingObjectPtr& ReferenceAt(void* address) { return *static_cast<ScriptingObjectPtr*>(address); }

// Offsets count from the start of an object, header included, while a struct's address is that of
// its bare data. With a 16-byte header, offset 24 means byte 24 of an object but byte 8 of a
// struct.
char* HolderAddress(void* holder, bool isObject, int offset)
{
    return static_cast<char*>(holder) + offset - (isObject ? 0 : kScriptingObjectHeaderSize);
}

bool IsListField(const ScriptFieldDescriptor& descriptor) { return descriptor.typeCode != kScriptingTypeSZArray; }

}

// A null `expectedClass` turns the class check off.
ScriptingObjectPtr ScriptingWrapperOfClass(Object* object, ScriptingClassPtr expectedClass)
{
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
    if (wrapper == nullptr || expectedClass == nullptr || ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), expectedClass))
        return wrapper;
    return nullptr;
}

// A plain assignment would hide the new reference from a generational collector, which could then
// free or move the object while the slot still points at it.
void ScriptingStoreReference(void* slot, ScriptingObjectPtr value)
{
    mono_gc_wbarrier_generic_store(slot, value);
}

ScriptingObjectPtr NewDefaultConstructedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNewOrNull(klass);
    if (object != nullptr)
        ScriptingObjectInvokeDefaultConstructor(object);
    return object;
}

// Descriptor and context are kept by reference, so both must outlive the accessor. The list object
// is fetched once and shared by GetArray and SetArray, so a list created here for a null field is
// the one stored later.
ScriptFieldArrayAccessor::ScriptFieldArrayAccessor(const ScriptFieldDescriptor& descriptor,
                                                   const SerializationExecutionContext& context)
    : m_Descriptor(descriptor), m_Context(context)
{
    if (IsListField(descriptor) && context.instance != nullptr)
        m_List = GetOrCreateFieldObject(descriptor.field, ScriptingFieldOwner{context.isObject, context.instance}, false).object;
}

ScriptingArrayRef ScriptFieldArrayAccessor::GetArray() const
{
    const ScriptingLayout& layout = GetScriptingLayout();
    ScriptingArrayRef ref;
    if (m_Context.instance == nullptr || (IsListField(m_Descriptor) && m_List == nullptr))
        return ref;
    const char* slot = m_List != nullptr ? HolderAddress(m_List, true, layout.listItemsOffset)
                                         : m_Context.FieldAddress(m_Descriptor);
    ScriptingArrayPtr array = ReferenceAt(const_cast<char*>(slot));
    if (array == nullptr)
        return ref;
    const int length = static_cast<int>(ScriptingArrayLengthUnchecked(array));
    ref.array = array;
    // A list's items array can be longer than the list: size 3 over an array of 8 gives 3. The
    // clamp keeps the count inside the array, so size 12 over 8 gives 8.
    ref.count = m_List != nullptr ? std::clamp(*reinterpret_cast<const int*>(HolderAddress(m_List, true, layout.listSizeOffset)), 0, length)
                                  : length;
    return ref;
}

void ScriptFieldArrayAccessor::SetArray(const ScriptingArrayRef& ref) const
{
    if (m_Context.instance == nullptr)
        return;
    char* fieldSlot = m_Context.FieldAddress(m_Descriptor);
    if (m_List == nullptr)
    {
        ScriptingStoreReference(fieldSlot, ref.array);
        return;
    }
    const ScriptingLayout& layout = GetScriptingLayout();
    // The count is stored as the ref gives it, so it must not exceed the length of the ref's
    // array.
    ScriptingStoreReference(HolderAddress(m_List, true, layout.listItemsOffset), ref.array);
    *reinterpret_cast<int*>(HolderAddress(m_List, true, layout.listSizeOffset)) = ref.count;
    ScriptingStoreReference(fieldSlot, m_List);
}

ScriptingClassPtr ScriptFieldArrayElementClass(ScriptingClassPtr arrayOrListClass)
{
    if (ScriptingTypeGetKind(ScriptingClassGetType(arrayOrListClass)) == kScriptingTypeSZArray)
        return ScriptingClassGetElementClass(arrayOrListClass);
    // A list's items field is itself an array: for a list of int its type is int[], whose element
    // class is int.
    ScriptingFieldPtr items = ScriptingGenericListItemsField(arrayOrListClass);
    return items != nullptr ? ScriptingClassGetElementClass(ScriptingClassFromType(ScriptingFieldGetType(items))) : nullptr;
}

// Old elements are not copied, and only the ref changes, so the caller still has to store it with
// SetArray. A list of 3 in an array of 8 keeps that array for a count of 3, but gets a new array
// of 4 for a count of 4.
void ResizeScriptingArrayRef(ScriptingArrayRef& ref, ScriptingClassPtr elementClass, int count)
{
    if (ref.count == count && ref.array != nullptr)
        return;
    ref.array = ScriptingArrayNew(elementClass, ScriptingClassValueSizeInArray(elementClass), count);
    ref.count = count;
}

SerializationExecutionContext GetNestedObjectContext(const SerializationCommand& command,
                                                     const SerializationExecutionContext& context)
{
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    SerializationExecutionContext nested = context;
    nested.klass = descriptor.fieldClass;
    nested.isObject = true;
    const bool isStruct = descriptor.typeCode == kScriptingTypeValueType;
    // Without a holder, a class field gets an object that is stored in no field, so its
    // sub-commands still have an instance; a struct stays without one.
    if (context.instance == nullptr)
        nested.instance = isStruct ? nullptr : ScriptingObjectNew(descriptor.fieldClass);
    else if (isStruct)
    {
        // The owner stays the one copied from the holder, because a struct is no managed object of
        // its own.
        nested.isObject = false;
        nested.instance = context.FieldAddress(descriptor);
        return nested;  // a struct lives in its holder's memory
    }
    else
        nested.instance = GetOrCreateFieldObject(descriptor.field, ScriptingFieldOwner{context.isObject, context.instance}, true).object;
    nested.owner = static_cast<ScriptingObjectPtr>(nested.instance);
    return nested;
}

SerializationExecutionContext GetClassArrayElementContext(const ScriptingArrayRef& ref, ScriptingClassPtr elementClass,
                                                          int index, const SerializationExecutionContext& context)
{
    SerializationExecutionContext element = context;
    element.klass = elementClass;
    element.arrayRef = nullptr;
    if (ScriptingClassIsValueType(elementClass))
    {
        element.isObject = false;
        element.instance = ScriptingArrayElementAddress(ref.array, index, ScriptingClassValueSizeInArray(elementClass));
        // The struct's memory lies inside the array, so the array is the managed object that owns
        // it.
        element.owner = ref.array;
        return element;
    }
    ScriptingObjectPtr object = ScriptingArrayGetObject(ref.array, index);
    if (object == nullptr)
    {
        object = NewDefaultConstructedObject(elementClass);
        ScriptingArraySetObject(ref.array, index, object);
    }
    element.isObject = true;
    element.instance = object;
    element.owner = object;
    return element;
}

void RunClassArrayElements(const SerializationCommand& command, SerializationExecutionContext& context)
{
    const SerializationCommand* first = context.current;
    const SerializationCommand* last = first + command.subCommandCount;
    // Moving the cursor before the loop lets an empty or missing array (count 0 or -1) still skip
    // the sub-commands. With the cursor at command 5 and three sub-commands, each element runs 5
    // to 7 and the list goes on at 8.
    context.current = last;
    const ScriptingArrayRef& ref = *context.arrayRef;
    for (int i = 0; i < ref.count; ++i)
        ExecuteCommandRange(first, last, GetClassArrayElementContext(ref, command.descriptor.classifiedClass, i, context));
}

void RunNestedClassCommand(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // The nested context is built before the call, so a null class field has its object when the
    // first sub-command runs.
    ExecuteSubCommands(context, command.subCommandCount, GetNestedObjectContext(command, context));
}

void InvokeSerializationCallback(const SerializationCommand& command, const SerializationExecutionContext& context)
{
    if (context.instance == nullptr)
        return;
    // A struct's method takes the address of its data as its target.
    ScriptingInvocationNoArgs invocation(command.method);
    invocation.target = static_cast<ScriptingObjectPtr>(context.instance);
    InvokeDiscardingException(invocation);
}

void CallInternalOnAfterDeserialize(ScriptingObjectPtr guiStyle)
{
    ScriptingClassPtr styleClass = GetCommonScriptingClasses().guiStyle;
    // A missing class, style or method all end in a null method, and the call is then left out
    // silently.
    ScriptingMethodPtr method = styleClass != nullptr && guiStyle != nullptr
                                    ? ScriptingFindMethod(styleClass, "InternalOnAfterDeserialize", 0, kScriptingMethodInstanceOnly)
                                    : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.target = guiStyle;
    InvokeDiscardingException(invocation);
}

Object* StoredReferenceObject(int instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    if ((transferFlags & kLoadedByPersistentManager) == 0)
        return InstanceIDToObject(instanceID);
    {
        // The braces end the lock's scope before the steps below, so an object is never produced
        // under this lock.
        InstanceIDMapLock lock;
        if (Object* loaded = FindLoadedObject(instanceID))
            return loaded;
    }
    // An object this load has read already is taken as it is: loading it
    // here would integrate it on the loading thread, running its awake there
    // (a sprite's, which loads its texture, whose upload needs the main
    // thread's graphics context). The main thread integrates it later.
    if (Object* read = InstanceIDToObjectThreadSafe(instanceID, kInstanceIDThreadSafeLookup))
        return read;
    // One it has not read yet (stored later in the same file, or in another
    // file) is produced now, as a native reference's is, and read by the
    // same load: loading it from inside this read is refused as recursive.
    return ResolveInstanceIDForRead(instanceID, true);
}

ScriptingObjectPtr InstanceIDToScriptingObject(int instanceID, uint32_t transferFlags, ScriptingClassPtr expectedClass)
{
    // The object is resolved before its class is checked, so a reference of the wrong class may
    // still load its object although the result is null.
    return ScriptingWrapperOfClass(StoredReferenceObject(instanceID, transferFlags), expectedClass);
}
