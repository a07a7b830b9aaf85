/*
 * Writes the fields of a managed object to a binary stream through one table of routines indexed
 * by field kind. Each routine finds its field through the command's descriptor and sends the value
 * to the context's StreamWriteTransfer or that transfer's BlockWriter. For an array field,
 * WriteArrayField places a ScriptingArrayRef in the context, and the element routine writes the
 * count and then the elements. The field reads have no side effect on the object: nulls are
 * written as empty or default values and stay null. Sizes, padding and order must match the read
 * kind step for step, because the stream does not describe itself.
 */
#include "Runtime/Mono/Serialization/StreamWriteScriptFields.h"

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Serialization/ScriptFieldConversions.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"

namespace
{
StreamWriteTransfer& Transfer(const SerializationExecutionContext& context) { return context.GetTransfer<StreamWriteTransfer>(); }
BlockWriter& Writer(const SerializationExecutionContext& context) { return Transfer(context).GetWriter(); }
// Returns the reference held in the field, not the field's address, so the callers cannot replace
// it by accident.
ScriptingObjectPtr ReferenceField(const SerializationCommand& command, const SerializationExecutionContext& context)
{
    return *reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(command.descriptor));
}

void WriteRawValues(BlockWriter& writer, const void* values, int size, int count)
{
    writer.Write(values, size_t(size) * count);
    // Padding comes once, after the whole block: three 2-byte values take 6 bytes and 2 of
    // padding. Values of 4 bytes and more keep the stream aligned by themselves.
    if (size < 4)
        writer.Align();
}

void WriteMatrices(BlockWriter& writer, const float* matrices, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Transposed into a temporary, so the matrix in the object stays untouched. ReadMatrices
        // applies the same transpose again, which restores the original order.
        float rows[16];
        TransposeMatrix4x4(matrices + i * 16, rows);
        writer.Write(rows, sizeof(rows));
    }
}

// The string is converted into a local copy first, and the transfer then writes the length, the
// bytes and the padding that ReadString expects.
void WriteString(StreamWriteTransfer& transfer, ScriptingStringPtr string)
{
    std::string utf8 = ConvertManagedStringToNative(string);
    transfer.Transfer(utf8);
}

// Only the instance ID is taken from the object; the transfer turns it into the stored form of a
// reference.
void WriteReference(StreamWriteTransfer& transfer, ScriptingObjectPtr object)
{
    SInt32 instanceID = ScriptingObjectGetInstanceID(object);
    transfer.TransferPPtrData(instanceID);
}

// The native record behind a wrapper; a null wrapper (or one without a
// record) writes the record a new object of the class would have.
template<class Native>
void WriteWrapperValue(StreamWriteTransfer& transfer, ScriptingObjectPtr wrapper)
{
    // Exactly one record is written on either path. Leaving one out for a null element would make
    // the reader take the following bytes for the missing record.
    if (Native* native = WrapperNativeValue<Native>(wrapper))
    {
        transfer.Transfer(*native);
        return;
    }
    Native fresh;
    transfer.Transfer(fresh);
}

template<ScriptFieldKind kKind>
void WriteField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // Decided at compile time: matrices need their floats reordered, while the other raw kinds go
    // out as they lie in the field.
    if constexpr (kKind == kScriptFieldMatrix4x4)
        WriteMatrices(Writer(context), reinterpret_cast<const float*>(context.FieldAddress(command.descriptor)), 1);
    else
        WriteRawValues(Writer(context), context.FieldAddress(command.descriptor), ScriptFieldRawSize(kKind), 1);
}

// Each field of the run as its own command writes it, without a call each
// (each size a copy of known length).
void WriteFieldRun(const SerializationCommand& command, SerializationExecutionContext& context)
{
    BlockWriter& writer = Writer(context);
    // The run length counts this command too, and the commands lie side by side, so the end
    // pointer is one past the last field of the run.
    const SerializationCommand* const end = &command + command.fieldRunLength;
    for (const SerializationCommand* at = &command; at != end; ++at)
    {
        const char* field = context.FieldAddress(at->descriptor);
        // Sizes without a case write nothing, so a run must not contain a 64-byte matrix.
        // ReadFieldRun has the same cases, which keeps both sides in step.
        switch (ScriptFieldRawSize(at->descriptor.kind))
        {
            case 1: WriteRawValues(writer, field, 1, 1); break;
            case 2: WriteRawValues(writer, field, 2, 1); break;
            case 4: WriteRawValues(writer, field, 4, 1); break;
            case 8: WriteRawValues(writer, field, 8, 1); break;
            case 12: WriteRawValues(writer, field, 12, 1); break;
            case 16: WriteRawValues(writer, field, 16, 1); break;
            case 24: WriteRawValues(writer, field, 24, 1); break;
        }
    }
    // Moves on to the command behind the run; otherwise the fields after the first would be
    // written twice.
    context.current = end;
}

void WriteStringField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    WriteString(Transfer(context), ReferenceField(command, context));
}

void WriteReferenceField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    WriteReference(Transfer(context), ReferenceField(command, context));
}

template<class Native>
void WriteWrapperField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScriptingObjectPtr wrapper = ReferenceField(command, context);
    // A null field takes its defaults from a newly constructed managed object, whereas a null
    // array element gets a default native record in WriteWrapperValue.
    if (wrapper == nullptr)
        wrapper = NewDefaultConstructedObject(command.descriptor.fieldClass);  // written, never stored
    WriteWrapperValue<Native>(Transfer(context), wrapper);
}

// Array element routines: the count, then the first `count` elements.
template<ScriptFieldKind kKind>
void WriteArray(const SerializationCommand&, SerializationExecutionContext& context)
{
    const ScriptingArrayRef& ref = *context.arrayRef;
    BlockWriter& writer = Writer(context);
    // The count comes from the ref and not from the array's length, because a list's backing array
    // can be longer than the list: 3 items in an array of 4 are written as 3.
    const SInt32 count = ref.count;
    writer.WriteValue(count);
    const int size = ScriptFieldRawSize(kKind);
    // An empty array has no element 0 to take an address from. For sizes below 4 it still aligns
    // at the end, as the reader does for every count.
    const void* first = count > 0 ? ScriptingArrayElementAddress(ref.array, 0, size) : nullptr;
    if constexpr (kKind == kScriptFieldMatrix4x4)
        WriteMatrices(writer, static_cast<const float*>(first), count);
    else if (count > 0)
        WriteRawValues(writer, first, size, count);
    else if (size < 4)
        writer.Align();
}

template<void (*WriteElement)(StreamWriteTransfer&, ScriptingObjectPtr)>
void WriteObjectArray(const SerializationCommand&, SerializationExecutionContext& context)
{
    const ScriptingArrayRef& ref = *context.arrayRef;
    StreamWriteTransfer& transfer = Transfer(context);
    // Held in a local variable that serves both as the stored number and as the loop limit, so the
    // stream cannot announce a different number of elements than follow.
    SInt32 count = ref.count;
    transfer.TransferBasicData(count);
    for (int i = 0; i < count; ++i)
        WriteElement(transfer, ScriptingArrayGetObject(ref.array, i));
}

void WriteArrayField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // The ref is a local copy and is not handed back to the accessor, so replacing it below has no
    // effect on the object's field.
    ScriptingArrayRef ref = ScriptFieldArrayAccessor(command.descriptor, context).GetArray();
    if (ref.count < 0)
        ref = ScriptingArrayRef{nullptr, 0};  // a null array or list is written empty and stays null
    // The element routine receives the array only through this pointer. It refers to a local
    // variable and is therefore cleared before returning.
    context.arrayRef = &ref;
    command.elementRoutine(command, context);
    context.arrayRef = nullptr;
}

void WriteClassArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // The count is written first, since the reader must size its array before it can fill any
    // element. The element commands then run through the same function as on the read side.
    SInt32 count = context.arrayRef->count;
    Transfer(context).TransferBasicData(count);
    RunClassArrayElements(command, context);
}

void WriteCallback(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // Callback commands for after deserialization also arrive here and are passed over.
    if (command.isBeforeSerialize)
        InvokeSerializationCallback(command, context);
}

// Registers the field and array routine of each kind as a pair, so a kind added to the list gets
// both.
template<ScriptFieldKind... kKinds>
void SetRawRoutines(SerializationKindPlugins& plugins)
{
    ((plugins.fieldRoutines[kKinds] = &WriteField<kKinds>, plugins.arrayRoutines[kKinds] = &WriteArray<kKinds>), ...);
}

SerializationKindPlugins MakeStreamWritePlugins()
{
    SerializationKindPlugins plugins;
    SetRawRoutines<kScriptFieldSInt8, kScriptFieldUInt8, kScriptFieldSInt16, kScriptFieldUInt16, kScriptFieldSInt32,
                   kScriptFieldUInt32, kScriptFieldSInt64, kScriptFieldUInt64, kScriptFieldFloat, kScriptFieldDouble,
                   kScriptFieldVector3, kScriptFieldVector2, kScriptFieldVector4, kScriptFieldRect, kScriptFieldQuaternion,
                   kScriptFieldMatrix4x4, kScriptFieldBounds, kScriptFieldColor, kScriptFieldColor32, kScriptFieldLayerMask>(plugins);
    plugins.fieldRoutines[kScriptFieldString] = &WriteStringField;
    plugins.arrayRoutines[kScriptFieldString] = &WriteObjectArray<&WriteString>;
    plugins.fieldRoutines[kScriptFieldObjectReference] = &WriteReferenceField;
    plugins.arrayRoutines[kScriptFieldObjectReference] = &WriteObjectArray<&WriteReference>;
    plugins.fieldRoutines[kScriptFieldAnimationCurve] = &WriteWrapperField<AnimationCurve>;
    // Wrapper arrays need no routine of their own here: each element is written directly, without
    // the intermediate vector that ReadWrapperArray uses.
    plugins.arrayRoutines[kScriptFieldAnimationCurve] = &WriteObjectArray<&WriteWrapperValue<AnimationCurve>>;
    plugins.fieldRoutines[kScriptFieldGradient] = &WriteWrapperField<GradientNEW>;
    plugins.arrayRoutines[kScriptFieldGradient] = &WriteObjectArray<&WriteWrapperValue<GradientNEW>>;
    plugins.fieldRoutines[kScriptFieldRectOffset] = &WriteWrapperField<RectOffset>;
    plugins.arrayRoutines[kScriptFieldRectOffset] = &WriteObjectArray<&WriteWrapperValue<RectOffset>>;
    plugins.fieldRoutines[kScriptFieldGUIStyle] = &WriteWrapperField<GUIStyle>;
    plugins.arrayRoutines[kScriptFieldGUIStyle] = &WriteObjectArray<&WriteWrapperValue<GUIStyle>>;
    // Shared with the read tables: walking into a nested class depends on the commands and not on
    // the direction of the transfer.
    plugins.nestedClassRoutine = &RunNestedClassCommand;
    plugins.arrayFieldRoutine = &WriteArrayField;
    plugins.classArrayRoutine = &WriteClassArray;
    plugins.fieldRunRoutine = &WriteFieldRun;
    plugins.callbackRoutine = &WriteCallback;
    return plugins;
}
}

// One table is enough, as output is always in the machine's byte order. It is built on the first
// call, which the language makes thread-safe, and lives until the program ends.
const SerializationKindPlugins& GetStreamWritePlugins()
{
    static const SerializationKindPlugins plugins = MakeStreamWritePlugins();
    return plugins;
}
