/*
 * Reads script fields from stored data whose layout may differ from the current class, finding
 * each field by name. A routine opens the stored node with BeginField, leaves the field's value
 * alone if there is none, and otherwise reads and closes the node with EndTransfer. Numbers and
 * value types are read in place or copied as raw bytes, while strings, wrappers and references go
 * through native temporaries. Arrays are lent to their element routine through context.arrayRef.
 * The commands of nested classes and class arrays follow their parent in one flat list, so
 * context.current must be moved past them even when nothing is stored.
 */
#include "Runtime/Mono/Serialization/SafeReadScriptFields.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Serialization/PendingScriptReferences.h"
#include "Runtime/Mono/Serialization/SafeReadStoredValues.h"
#include "Runtime/Mono/Serialization/ScriptFieldConversions.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
// These routines may only run with a context whose transfer is a SafeReadTransfer.
SafeReadTransfer& Transfer(const SerializationExecutionContext& context) { return context.GetTransfer<SafeReadTransfer>(); }
ScriptingObjectPtr* ReferenceSlot(const SerializationCommand& command, const SerializationExecutionContext& context)
{
    return reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(command.descriptor));
}

// The field's stored node, by its name or else by the first of its former names stored.
int BeginField(SafeReadTransfer& transfer, const ScriptFieldDescriptor& descriptor, const char* typeName,
               ConversionFunction** converter, bool ignoreTypeName)
{
    int match = transfer.BeginTransfer(descriptor.name, typeName, converter, ignoreTypeName);
    // The list of former names ends with a null pointer and may itself be null. With former names
    // "a" and "b", "b" is tried only if neither the current name nor "a" is stored. Any result
    // other than kFieldNotFound has opened a node, which the caller must close with EndTransfer.
    for (const char* const* former = descriptor.formerNames; match == kFieldNotFound && former && *former; ++former)
        match = transfer.BeginTransfer(*former, typeName, converter, ignoreTypeName);
    return match;
}

// The native form each field kind is read into (an element of its arrays).
template<ScriptFieldKind kKind> struct SafeReadNative;
template<> struct SafeReadNative<kScriptFieldSInt8> { typedef SInt8 Type; };
template<> struct SafeReadNative<kScriptFieldUInt8> { typedef UInt8 Type; };
template<> struct SafeReadNative<kScriptFieldSInt16> { typedef SInt16 Type; };
template<> struct SafeReadNative<kScriptFieldUInt16> { typedef UInt16 Type; };
template<> struct SafeReadNative<kScriptFieldSInt32> { typedef SInt32 Type; };
template<> struct SafeReadNative<kScriptFieldUInt32> { typedef UInt32 Type; };
template<> struct SafeReadNative<kScriptFieldSInt64> { typedef SInt64 Type; };
template<> struct SafeReadNative<kScriptFieldUInt64> { typedef UInt64 Type; };
template<> struct SafeReadNative<kScriptFieldFloat> { typedef float Type; };
template<> struct SafeReadNative<kScriptFieldDouble> { typedef double Type; };
template<> struct SafeReadNative<kScriptFieldString> { typedef std::string Type; };
template<> struct SafeReadNative<kScriptFieldVector3> { typedef Vector3f Type; };
template<> struct SafeReadNative<kScriptFieldVector2> { typedef Vector2f Type; };
template<> struct SafeReadNative<kScriptFieldVector4> { typedef Vector4f Type; };
template<> struct SafeReadNative<kScriptFieldRect> { typedef Rectf Type; };
template<> struct SafeReadNative<kScriptFieldQuaternion> { typedef Quaternionf Type; };
template<> struct SafeReadNative<kScriptFieldMatrix4x4> { typedef StoredMatrix4x4 Type; };
template<> struct SafeReadNative<kScriptFieldBounds> { typedef AABB Type; };
template<> struct SafeReadNative<kScriptFieldColor> { typedef StoredColor Type; };
template<> struct SafeReadNative<kScriptFieldColor32> { typedef StoredColor32 Type; };
template<> struct SafeReadNative<kScriptFieldLayerMask> { typedef StoredBitFieldValue Type; };
template<> struct SafeReadNative<kScriptFieldAnimationCurve> { typedef AnimationCurve Type; };
template<> struct SafeReadNative<kScriptFieldGradient> { typedef GradientNEW Type; };
template<> struct SafeReadNative<kScriptFieldRectOffset> { typedef RectOffset Type; };
template<> struct SafeReadNative<kScriptFieldGUIStyle> { typedef GUIStyle Type; };
template<> struct SafeReadNative<kScriptFieldObjectReference> { typedef ManagedPPtrRef Type; };

// These ranges depend on the order of the enum. A kind inserted between the bounds of the first
// two is read straight into the field and copied as raw bytes in arrays, so it must have the same
// layout in native and managed memory.
constexpr bool IsNumber(ScriptFieldKind kind) { return kind >= kScriptFieldSInt8 && kind <= kScriptFieldDouble; }
constexpr bool IsValueType(ScriptFieldKind kind) { return kind >= kScriptFieldVector3 && kind <= kScriptFieldLayerMask; }
constexpr bool IsWrapper(ScriptFieldKind kind) { return kind >= kScriptFieldAnimationCurve && kind <= kScriptFieldGUIStyle; }

// Numbers and engine value types are read straight into the field.
template<ScriptFieldKind kKind>
void ReadInPlace(const SerializationCommand& command, SerializationExecutionContext& context)
{
    typedef typename SafeReadNative<kKind>::Type Native;
    SafeReadTransfer& transfer = Transfer(context);
    // The managed field's memory is treated as the native type itself, so there is no temporary
    // and no separate store.
    Native& field = *reinterpret_cast<Native*>(context.FieldAddress(command.descriptor));
    ConversionFunction* converter = nullptr;
    // For numbers the stored type name counts, so a number stored as another type can be noticed
    // and get a converter. For the value types the name is ignored.
    const int match = BeginField(transfer, command.descriptor, SerializeTraits<Native>::GetTypeString(), &converter, !IsNumber(kKind));
    if (match == kFieldNotFound)
        return;
    // A positive match is read directly. Any other match goes through the converter if there is
    // one; if not, the field keeps its value, but the node is still closed below.
    if (match > 0)
        SerializeTraits<Native>::Transfer(field, transfer);
    else if (converter != nullptr)
        converter(&field, transfer);
    transfer.EndTransfer();
}

template<class Native>
void StoreWrapperValue(ScriptingObjectPtr* slot, ScriptingClassPtr wrapperClass, Native& value)
{
    // An existing wrapper is kept and only its native value replaced, so other managed references
    // to that wrapper see the loaded value too.
    ScriptingObjectPtr wrapper = *slot;
    if (wrapper == nullptr)
    {
        wrapper = NewDefaultConstructedObject(wrapperClass);
        ScriptingStoreReference(slot, wrapper);
    }
    // The value is moved, so the caller's temporary must not be used afterwards.
    if (Native* native = WrapperNativeValue<Native>(wrapper))
        *native = std::move(value);
    if constexpr (std::is_same_v<Native, GUIStyle>)
        CallInternalOnAfterDeserialize(wrapper);
}

// Strings, wrappers and references are read into a temporary that goes
// into the field whenever the stored field exists.
template<ScriptFieldKind kKind>
void ReadThroughTemporary(const SerializationCommand& command, SerializationExecutionContext& context)
{
    typedef typename SafeReadNative<kKind>::Type Native;
    SafeReadTransfer& transfer = Transfer(context);
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    // Starts from the default value. If the node is found but its type does not match, nothing is
    // read and this default replaces what the field held.
    Native value{};
    // No converter is requested, so there is no conversion for these kinds. Only strings have
    // their stored type name compared.
    const int match = BeginField(transfer, descriptor, SerializeTraits<Native>::GetTypeString(), nullptr, kKind != kScriptFieldString);
    if (match == kFieldNotFound)
        return;
    if (match > 0)
        SerializeTraits<Native>::Transfer(value, transfer);
    transfer.EndTransfer();
    // Reached only when a node was found, so a field missing from the data keeps the value its
    // constructor or an earlier load gave it.
    ScriptingObjectPtr* slot = ReferenceSlot(command, context);
    if constexpr (kKind == kScriptFieldString)
        ScriptingStoreReference(slot, ConvertNativeStringToManaged(value.data(), value.size()));
    else if constexpr (kKind == kScriptFieldObjectReference)
        StoreScriptFieldReference(context.owner, slot, value.instanceID, transfer.GetFlags(), descriptor.fieldClass);
    else
        StoreWrapperValue(slot, descriptor.fieldClass, value);
}

template<ScriptFieldKind kKind>
void ReadField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // Decided at compile time: the branch not taken is never instantiated for that kind, so
    // ReadInPlace need not compile for strings or wrappers.
    if constexpr (IsNumber(kKind) || IsValueType(kKind))
        ReadInPlace<kKind>(command, context);
    else
        ReadThroughTemporary<kKind>(command, context);
}

// The stored elements into the managed array: the same array when its count
// is the stored count, else a new one.
template<ScriptFieldKind kKind, class Native>
void StoreElements(ScriptingArrayRef& ref, ScriptingClassPtr elementClass, std::vector<Native>& values, UInt32 transferFlags)
{
    const int count = static_cast<int>(values.size());
    // From here on the count is the stored one, even when it is 0, and ReadArrayField takes that
    // as its sign to set the field.
    ResizeScriptingArrayRef(ref, elementClass, count);
    if constexpr (IsNumber(kKind) || IsValueType(kKind))
    {
        // The copy below is right only if native and managed elements have the same size; a
        // mismatch stops the build instead of shifting every element after the first.
        static_assert(sizeof(Native) == ScriptFieldRawSize(kKind), "stored elements are copied bit for bit");
        // An empty array has no element 0 whose address could be taken.
        if (count > 0)
            std::memcpy(ScriptingArrayElementAddress(ref.array, 0, sizeof(Native)), values.data(), sizeof(Native) * count);
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            if constexpr (kKind == kScriptFieldString)
                ScriptingArraySetObject(ref.array, i, ConvertNativeStringToManaged(values[i].data(), values[i].size()));
            else if constexpr (kKind == kScriptFieldObjectReference)
                StoreScriptFieldReference(ref.array, ScriptingArrayElementAddress(ref.array, i, sizeof(ScriptingObjectPtr)),
                                          values[i].instanceID, transferFlags, elementClass);
            else
            {
                // When the array was kept, its wrappers are reused: three stored curves read into
                // an array of three change the values inside the existing objects. Null elements
                // get a new wrapper first.
                ScriptingObjectPtr wrapper = ScriptingArrayGetObject(ref.array, i);
                if (wrapper == nullptr)
                {
                    wrapper = NewDefaultConstructedObject(elementClass);
                    ScriptingArraySetObject(ref.array, i, wrapper);
                }
                if (Native* native = WrapperNativeValue<Native>(wrapper))
                    *native = std::move(values[i]);
            }
        }
    }
    // Waits until the loop above has filled the whole array, so managed code called for one style
    // does not meet unread ones.
    if constexpr (kKind == kScriptFieldGUIStyle)
        for (int i = 0; i < count; ++i)
            CallInternalOnAfterDeserialize(ScriptingArrayGetObject(ref.array, i));
}

template<ScriptFieldKind kKind>
void ReadArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    typedef typename SafeReadNative<kKind>::Type Native;
    SafeReadTransfer& transfer = Transfer(context);
    std::vector<Native> values;
    // Returning here leaves context.arrayRef untouched, so ReadArrayField still sees the array as
    // it was, or as missing.
    if (BeginField(transfer, command.descriptor, "vector", nullptr, true) == kFieldNotFound)
        return;
    SafeReadStoredArray(transfer, values);
    // The stored elements are all in native memory by now. The node is closed first, and only then
    // is the managed array resized and filled.
    transfer.EndTransfer();
    StoreElements<kKind>(*context.arrayRef, command.descriptor.classifiedClass, values, transfer.GetFlags());
}

void ReadArrayField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScriptFieldArrayAccessor accessor(command.descriptor, context);
    ScriptingArrayRef ref;
    // Without an instance there is no array to start from, and the element routine has to supply
    // one.
    if (context.instance != nullptr)
        ref = accessor.GetArray();
    context.arrayRef = &ref;
    command.elementRoutine(command, context);
    // The pointer refers to the local above and must not outlive this call.
    context.arrayRef = nullptr;
    // The count is still -1 when the field was null and nothing was stored for it; the field then
    // stays null. Otherwise the array is set, since the element routine may have replaced it by
    // one of another length.
    if (ref.count != -1)
        accessor.SetArray(ref);
}

void ReadClassArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    const SerializationCommand* first = context.current;
    // Done before the early return below. With the first subcommand at index 7 and three of them,
    // the caller goes on at index 10; otherwise it would run the element's commands against the
    // outer object.
    context.current = first + command.subCommandCount;
    SafeReadTransfer& transfer = Transfer(context);
    if (BeginField(transfer, command.descriptor, command.elementClassName, nullptr, true) == kFieldNotFound)
        return;
    // The subcommands are passed as a half-open range, to be applied to the elements and not to
    // the object that holds the array.
    SafeReadStoredClassArray(transfer, *context.arrayRef, command.descriptor.classifiedClass, command.elementClassName,
                             first, first + command.subCommandCount, context);
    transfer.EndTransfer();
}

// The nested object exists (a null class field gets a new one) whether or not its data is stored.
void ReadNestedClass(const SerializationCommand& command, SerializationExecutionContext& context)
{
    const SerializationExecutionContext nested = GetNestedObjectContext(command, context);
    const SerializationCommand* first = context.current;
    // Skips the subcommands for the caller whether or not the node is found, as ReadClassArray
    // does.
    context.current = first + command.subCommandCount;
    SafeReadTransfer& transfer = Transfer(context);
    if (BeginField(transfer, command.descriptor, command.descriptor.className, nullptr, true) == kFieldNotFound)
        return;
    // Runs the skipped range with the nested context, so field addresses are taken in the nested
    // object, and before EndTransfer, while names are looked up inside its node.
    ExecuteCommandRange(first, context.current, nested);
    transfer.EndTransfer();
}

void ReadCallback(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // Reading has no use for the callback before serialization, so such a command does nothing
    // here.
    if (command.isAfterDeserialize)
        InvokeSerializationCallback(command, context);
}

SerializationKindPlugins MakeSafeReadPlugins()
{
    SerializationKindPlugins plugins;
    // Creates both routines for each kind it is called with. SafeReadNative has no general
    // definition, so a kind without its own specialization fails to compile here rather than at
    // load time.
    ForEachScriptFieldKind([&]<ScriptFieldKind kKind>() {
        plugins.fieldRoutines[kKind] = &ReadField<kKind>;
        plugins.arrayRoutines[kKind] = &ReadArray<kKind>;
    });
    plugins.nestedClassRoutine = &ReadNestedClass;
    plugins.arrayFieldRoutine = &ReadArrayField;
    plugins.classArrayRoutine = &ReadClassArray;
    plugins.callbackRoutine = &ReadCallback;
    return plugins;
}
}

const SerializationKindPlugins& GetSafeReadPlugins()
{
    // Built once, on the first call; later calls return the same table.
    static const SerializationKindPlugins plugins = MakeSafeReadPlugins();
    return plugins;
}
