#include "Runtime/Mono/Serialization/StreamReadScriptFields.h"

#include <vector>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Serialization/ScriptFieldConversions.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"

namespace
{
StreamReadTransfer& Transfer(const SerializationExecutionContext& context) { return context.GetTransfer<StreamReadTransfer>(); }
BlockReader& Reader(const SerializationExecutionContext& context) { return Transfer(context).GetReader(); }
ScriptingObjectPtr* ReferenceSlot(const SerializationCommand& command, const SerializationExecutionContext& context)
{
    return reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(command.descriptor));
}

// Damaged data: the rest of the object reads as zeros, and the file is reported once.
void RejectStoredSize(BlockReader& reader)
{
    reader.Skip(reader.RemainingInRange());
    reader.ReportCorrupted();
}

// An element count or byte length whose elements of at least `minimumSize`
// bytes fit in what is left; 0 for anything else (and in resource-image
// mode, which stores a count and an offset and yields nothing here).
int ReadStoredCount(BlockReader& reader, size_t minimumSize)
{
    SInt32 count = 0;
    reader.ReadValue(count);
    if (reader.GetActiveResourceImage() != nullptr)
    {
        UInt32 offset = 0;
        reader.ReadValue(offset);
        reader.ClearActiveResourceImage();
        return 0;
    }
    if (!StoredCountFits(count, minimumSize, reader.RemainingInRange()))
    {
        RejectStoredSize(reader);
        return 0;
    }
    return count;
}

ScriptingStringPtr ReadString(StreamReadTransfer& transfer)
{
    BlockReader& reader = transfer.GetReader();
    std::string bytes(ReadStoredCount(reader, 1), '\0');
    if (!bytes.empty())
        reader.Read(bytes.data(), bytes.size());
    reader.Align();
    return ConvertNativeStringToManaged(bytes.data(), bytes.size());
}

ScriptingObjectPtr ReadReference(StreamReadTransfer& transfer, ScriptingClassPtr expectedClass)
{
    SInt32 instanceID = 0;
    transfer.TransferPPtrData(instanceID);
    return InstanceIDToScriptingObject(instanceID, transfer.GetFlags(), expectedClass);
}

void ReadMatrices(BlockReader& reader, float* matrices, int count)
{
    for (int i = 0; i < count; ++i)
    {
        float rows[16];
        reader.Read(rows, sizeof(rows));
        TransposeMatrix4x4(rows, matrices + i * 16);
    }
}

template<class Native>
void StoreWrapperValue(ScriptingObjectPtr& wrapper, ScriptingClassPtr wrapperClass, Native& value)
{
    if (wrapper == nullptr)
        wrapper = NewDefaultConstructedObject(wrapperClass);
    if (Native* native = WrapperNativeValue<Native>(wrapper))
        *native = std::move(value);
}

template<ScriptFieldKind kKind>
void ReadField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    BlockReader& reader = Reader(context);
    char* field = context.FieldAddress(command.descriptor);
    if constexpr (kKind == kScriptFieldMatrix4x4)
        ReadMatrices(reader, reinterpret_cast<float*>(field), 1);
    else
    {
        constexpr int kSize = ScriptFieldRawSize(kKind);
        reader.Read(field, kSize);
        if (kSize < 4)
            reader.Align();
    }
}

void ReadStringField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScriptingStoreReference(ReferenceSlot(command, context), ReadString(Transfer(context)));
}

void ReadReferenceField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScriptingStoreReference(ReferenceSlot(command, context), ReadReference(Transfer(context), command.descriptor.fieldClass));
}

template<class Native>
void ReadWrapperField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    Native value;
    Transfer(context).Transfer(value);
    ScriptingObjectPtr* slot = ReferenceSlot(command, context);
    ScriptingObjectPtr wrapper = *slot;
    StoreWrapperValue(wrapper, command.descriptor.fieldClass, value);
    ScriptingStoreReference(slot, wrapper);
    if constexpr (std::is_same_v<Native, GUIStyle>)
        CallInternalOnAfterDeserialize(wrapper);
}

// Array element routines: they leave the ref holding exactly the stored elements.
template<ScriptFieldKind kKind>
void ReadArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    BlockReader& reader = Reader(context);
    constexpr int kSize = ScriptFieldRawSize(kKind);
    const int count = ReadStoredCount(reader, kSize);
    ScriptingArrayRef& ref = *context.arrayRef;
    ResizeScriptingArrayRef(ref, command.descriptor.classifiedClass, count);
    void* first = count > 0 ? ScriptingArrayElementAddress(ref.array, 0, kSize) : nullptr;
    if constexpr (kKind == kScriptFieldMatrix4x4)
        ReadMatrices(reader, static_cast<float*>(first), count);
    else if (count > 0)
        reader.Read(first, size_t(count) * kSize);
    if (kSize < 4)
        reader.Align();
}

template<ScriptingObjectPtr (*ReadElement)(StreamReadTransfer&, ScriptingClassPtr)>
void ReadObjectArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    StreamReadTransfer& transfer = Transfer(context);
    const int count = ReadStoredCount(transfer.GetReader(), 4);  // an empty string or half a reference
    ScriptingArrayRef& ref = *context.arrayRef;
    ResizeScriptingArrayRef(ref, command.descriptor.classifiedClass, count);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetObject(ref.array, i, ReadElement(transfer, command.descriptor.classifiedClass));
}

ScriptingObjectPtr ReadStringElement(StreamReadTransfer& transfer, ScriptingClassPtr) { return ReadString(transfer); }

// The least number of stream bytes one stored record takes.
template<class Native> constexpr size_t kMinimumStoredSize = 0;
template<> constexpr size_t kMinimumStoredSize<AnimationCurve> = 12;  // key count, two wrap modes
template<> constexpr size_t kMinimumStoredSize<GradientNEW> = 68;
template<> constexpr size_t kMinimumStoredSize<RectOffset> = 16;
template<> constexpr size_t kMinimumStoredSize<GUIStyle> = 344;       // empty name, no padding

// Wrapper arrays: all values are read first, then stored, then (styles)
// told of their new values in index order.
template<class Native>
void ReadWrapperArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    StreamReadTransfer& transfer = Transfer(context);
    std::vector<Native> values(ReadStoredCount(transfer.GetReader(), kMinimumStoredSize<Native>));
    for (Native& value : values)
        transfer.Transfer(value);
    ScriptingArrayRef& ref = *context.arrayRef;
    ScriptingClassPtr wrapperClass = command.descriptor.classifiedClass;
    ResizeScriptingArrayRef(ref, wrapperClass, static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        ScriptingObjectPtr wrapper = ScriptingArrayGetObject(ref.array, i);
        StoreWrapperValue(wrapper, wrapperClass, values[i]);
        ScriptingArraySetObject(ref.array, i, wrapper);
    }
    if constexpr (std::is_same_v<Native, GUIStyle>)
        for (size_t i = 0; i < values.size(); ++i)
            CallInternalOnAfterDeserialize(ScriptingArrayGetObject(ref.array, i));
}

void ReadArrayField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScriptFieldArrayAccessor accessor(command.descriptor, context);
    ScriptingArrayRef ref = accessor.GetArray();
    context.arrayRef = &ref;
    command.elementRoutine(command, context);
    context.arrayRef = nullptr;
    if (ref.count != -1)
        accessor.SetArray(ref);
}

void ReadClassArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    BlockReader& reader = Reader(context);
    // Elements without stored fields take no bytes: only their count is bounded by nothing.
    const int count = ReadStoredCount(reader, command.subCommandCount > 0 ? 1 : 0);
    ResizeScriptingArrayRef(*context.arrayRef, command.descriptor.classifiedClass, count);
    RunClassArrayElements(command, context);
}

void ReadCallback(const SerializationCommand& command, SerializationExecutionContext& context)
{
    if (command.isAfterDeserialize)
        InvokeSerializationCallback(command, context);
}

template<ScriptFieldKind... kKinds>
void SetRawRoutines(SerializationKindPlugins& plugins)
{
    ((plugins.fieldRoutines[kKinds] = &ReadField<kKinds>, plugins.arrayRoutines[kKinds] = &ReadArray<kKinds>), ...);
}

SerializationKindPlugins MakeStreamReadPlugins()
{
    SerializationKindPlugins plugins;
    SetRawRoutines<kScriptFieldSInt8, kScriptFieldUInt8, kScriptFieldSInt16, kScriptFieldUInt16, kScriptFieldSInt32,
                   kScriptFieldUInt32, kScriptFieldSInt64, kScriptFieldUInt64, kScriptFieldFloat, kScriptFieldDouble,
                   kScriptFieldVector3, kScriptFieldVector2, kScriptFieldVector4, kScriptFieldRect, kScriptFieldQuaternion,
                   kScriptFieldMatrix4x4, kScriptFieldBounds, kScriptFieldColor, kScriptFieldColor32, kScriptFieldLayerMask>(plugins);
    plugins.fieldRoutines[kScriptFieldString] = &ReadStringField;
    plugins.arrayRoutines[kScriptFieldString] = &ReadObjectArray<&ReadStringElement>;
    plugins.fieldRoutines[kScriptFieldObjectReference] = &ReadReferenceField;
    plugins.arrayRoutines[kScriptFieldObjectReference] = &ReadObjectArray<&ReadReference>;
    plugins.fieldRoutines[kScriptFieldAnimationCurve] = &ReadWrapperField<AnimationCurve>;
    plugins.arrayRoutines[kScriptFieldAnimationCurve] = &ReadWrapperArray<AnimationCurve>;
    plugins.fieldRoutines[kScriptFieldGradient] = &ReadWrapperField<GradientNEW>;
    plugins.arrayRoutines[kScriptFieldGradient] = &ReadWrapperArray<GradientNEW>;
    plugins.fieldRoutines[kScriptFieldRectOffset] = &ReadWrapperField<RectOffset>;
    plugins.arrayRoutines[kScriptFieldRectOffset] = &ReadWrapperArray<RectOffset>;
    plugins.fieldRoutines[kScriptFieldGUIStyle] = &ReadWrapperField<GUIStyle>;
    plugins.arrayRoutines[kScriptFieldGUIStyle] = &ReadWrapperArray<GUIStyle>;
    plugins.nestedClassRoutine = &RunNestedClassCommand;
    plugins.arrayFieldRoutine = &ReadArrayField;
    plugins.classArrayRoutine = &ReadClassArray;
    plugins.callbackRoutine = &ReadCallback;
    return plugins;
}
}

const SerializationKindPlugins& GetStreamReadPlugins()
{
    static const SerializationKindPlugins plugins = MakeStreamReadPlugins();
    return plugins;
}
