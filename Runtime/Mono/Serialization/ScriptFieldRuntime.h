#pragma once
// What the routines of every transfer kind share while a command list runs:
// reaching the array behind an array or generic-list field, the instance of
// a nested class or struct field and of a class-array element, the engine
// object of a stored reference, the serialization callbacks, and the native
// value behind a wrapper (AnimationCurve, Gradient, RectOffset, GUIStyle).
//
// Threading: the thread running the list, attached to the runtime. Managed
// references are stored through the collector's write barrier.
#include "Runtime/Mono/Serialization/SerializationCommands.h"

class Object;

// Stores a managed reference into managed memory (a field or array slot).
void ScriptingStoreReference(void* slot, ScriptingObjectPtr value);

// A new object of the class with its parameterless constructor run (an
// exception is logged); null when the runtime refuses the allocation.
ScriptingObjectPtr NewDefaultConstructedObject(ScriptingClassPtr klass);

// The array behind an array field (held by the instance) or a generic list
// field (held by the list object; a null list field yields a new list that
// is stored into the field only by SetArray).
class ScriptFieldArrayAccessor
{
public:
    ScriptFieldArrayAccessor(const ScriptFieldDescriptor& descriptor, const SerializationExecutionContext& context);
    // {null, -1} without a holder or array; a list's count is its element count.
    ScriptingArrayRef GetArray() const;
    // Stores the array (and, for a list, the count and the list object).
    void SetArray(const ScriptingArrayRef& ref) const;

private:
    const ScriptFieldDescriptor& m_Descriptor;
    const SerializationExecutionContext& m_Context;
    ScriptingObjectPtr m_List = nullptr;  // list fields only
};

// The element class of an array or generic list class.
ScriptingClassPtr ScriptFieldArrayElementClass(ScriptingClassPtr arrayOrListClass);

// Makes the ref hold `count` elements: unchanged when its count is already
// that, else a new array of the element class (null or zeroed elements).
void ResizeScriptingArrayRef(ScriptingArrayRef& ref, ScriptingClassPtr elementClass, int count);

// The instance of a nested class or struct field; a null class field gets a
// new default-constructed object stored into it.
SerializationExecutionContext GetNestedObjectContext(const SerializationCommand& command,
                                                     const SerializationExecutionContext& context);
// The context of class-array element i: structs in place, class elements as
// objects (a null element gets a new default-constructed one, stored).
SerializationExecutionContext GetClassArrayElementContext(const ScriptingArrayRef& ref, ScriptingClassPtr elementClass,
                                                          int index, const SerializationExecutionContext& context);
// Runs the element class's sub-commands once per element of the context's
// array and moves the cursor past them.
void RunClassArrayElements(const SerializationCommand& command, SerializationExecutionContext& context);

// The nested-class routine of the streamed kinds.
void RunNestedClassCommand(const SerializationCommand& command, SerializationExecutionContext& context);
// Invokes the command's callback method on the context's instance (a managed
// exception is logged and the run goes on).
void InvokeSerializationCallback(const SerializationCommand& command, const SerializationExecutionContext& context);
// GUIStyle's "InternalOnAfterDeserialize" on one managed style.
void CallInternalOnAfterDeserialize(ScriptingObjectPtr guiStyle);

// The wrapper object of an instance ID, or null for 0, for an object that
// cannot be found or loaded, and for one that is not of `expectedClass`
// (a stored reference never puts an object of another class in a field).
// With the threaded-load transfer flag the map lookup and the wrapper
// happen under the instance-ID map lock; an object the load has read but
// not integrated is taken as it is; only one not read yet is loaded.
ScriptingObjectPtr InstanceIDToScriptingObject(int instanceID, uint32_t transferFlags, ScriptingClassPtr expectedClass);
// The engine object of a stored reference, found, taken or produced as
// above (null for 0 and for one that cannot be found or loaded).
Object* StoredReferenceObject(int instanceID, uint32_t transferFlags);
// The object's wrapper, or null when it has none or is not of `expectedClass`.
ScriptingObjectPtr ScriptingWrapperOfClass(Object* object, ScriptingClassPtr expectedClass);

// The native value a wrapper's first field points at (null for null).
template<class Native>
Native* WrapperNativeValue(ScriptingObjectPtr wrapper)
{
    return wrapper == nullptr ? nullptr
                              : *reinterpret_cast<Native**>(reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize);
}
