/*
 * Fills the fields of a managed object from a binary stream through two tables of routines, one
 * for data in this machine's byte order and one for the other order. A routine gets a command,
 * whose descriptor locates and types the field, and a context holding the transfer, the owner and
 * the position in the command list. Array fields take two steps: ReadArrayField publishes a
 * ScriptingArrayRef in the context, and the command's element routine sizes and fills it. Stored
 * sizes pass through ReadStoredCount before any memory is sized by them. Routines must consume
 * bytes exactly as the write kind lays them out, since the stream carries no names or types to
 * recover by.
 */
#include "Runtime/Mono/Serialization/StreamReadScriptFields.h"

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Serialization/PendingScriptReferences.h"
#include "Runtime/Mono/Serialization/ScriptFieldConversions.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"

namespace
{
// kSwap selects the transfer type too, so a table made with kSwap set may only run on a context
// that holds the swapped transfer.
template<bool kSwap>
StreamReadTransferT<kSwap>& Transfer(const SerializationExecutionContext& context)
{
    return context.GetTransfer<StreamReadTransferT<kSwap>>();
}
template<bool kSwap>
BlockReader& Reader(const SerializationExecutionContext& context) { return Transfer<kSwap>(context).GetReader(); }
ScriptingObjectPtr* ReferenceSlot(const SerializationCommand& command, const SerializationExecutionContext& context)
{
    return reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(command.descriptor));
}

// Damaged data: the rest of the object reads as zeros, and the file is reported once.
void RejectStoredSize(BlockReader& reader)
{
    // Skipping comes first in effect as well as in order: with nothing left in the range, later
    // counts find no bytes to back them and later values have nothing to read.
    reader.Skip(reader.RemainingInRange());
    reader.ReportCorrupted();
}

// An element count or byte length whose elements of at least `minimumSize`
// bytes fit in what is left (0: elements that store no bytes); 0 for
// anything else (and in resource-image mode, which stores a count and an
// offset and yields nothing here).
template<bool kSwap>
int ReadStoredCount(BlockReader& reader, size_t minimumSize)
{
    SInt32 count = 0;
    reader.ReadValue(count);
    // Swapped before any test: a 3 stored in the other byte order arrives as 0x03000000, or
    // 50331648, and would fail the size check below.
    count = SwapIf(kSwap, count);
    // Both numbers are consumed so that the stream stands behind the pair, and the image is
    // cleared so that the next count is taken as an ordinary one. The offset is thrown away, which
    // is why it is not swapped.
    if (reader.GetActiveResourceImage() != nullptr)
    {
        UInt32 offset = 0;
        reader.ReadValue(offset);
        reader.ClearActiveResourceImage();
        return 0;
    }
    // Callers size strings, vectors and managed arrays with the result unchecked, so the test must
    // come before they allocate. With 100 bytes left and a minimum of 4, a count of 25 passes and
    // 26 is rejected.
    if (!StoredCountFits(count, minimumSize, reader.RemainingInRange()))
    {
        RejectStoredSize(reader);
        return 0;
    }
    return count;
}

// Reads a length, that many bytes and the padding behind them. A 5-byte string takes 4 + 5 bytes
// and 3 of padding, 12 in all. The padding step also runs for an empty or rejected string, so one
// path serves every length.
template<bool kSwap>
ScriptingStringPtr ReadString(StreamReadTransferT<kSwap>& transfer)
{
    BlockReader& reader = transfer.GetReader();
    std::string bytes(ReadStoredCount<kSwap>(reader, 1), '\0');
    if (!bytes.empty())
        reader.Read(bytes.data(), bytes.size());
    reader.Align();
    return ConvertNativeStringToManaged(bytes.data(), bytes.size());
}

// The owner is the managed object or array that contains the slot, not the object referred to. The
// slot is handed over with it because the store may happen later than this call, so nothing here
// may assume that the slot is already filled.
template<bool kSwap>
void ReadReference(StreamReadTransferT<kSwap>& transfer, ScriptingObjectPtr owner, void* slot, ScriptingClassPtr expectedClass)
{
    SInt32 instanceID = 0;
    transfer.TransferPPtrData(instanceID);
    StoreScriptFieldReference(owner, slot, instanceID, transfer.GetFlags(), expectedClass);
}

// Each stored unit of `unit` bytes of the read values back in this machine's order.
template<bool kSwap>
void SwapStoredUnits(void* values, size_t byteCount, int unit)
{
    if constexpr (kSwap)
    {
        unsigned char* bytes = static_cast<unsigned char*>(values);
        // A 12-byte Vector3 with unit 4 has the bytes at 0, 4 and 8 reversed as three separate
        // floats; reversing all 12 at once would also exchange x and z. A unit of 1 never enters
        // the loop.
        for (size_t i = 0; unit > 1 && i + unit <= byteCount; i += unit)
            std::reverse(bytes + i, bytes + i + unit);
    }
}

// Stream and memory order differ by a transpose: the float at stream index 1 lands at index 4 of
// the matrix. The temporary keeps source and target apart, and the floats are put in machine order
// before they are moved. With a count of 0 the target pointer may be null, as it is never used.
template<bool kSwap>
void ReadMatrices(BlockReader& reader, float* matrices, int count)
{
    for (int i = 0; i < count; ++i)
    {
        float rows[16];
        reader.Read(rows, sizeof(rows));
        SwapStoredUnits<kSwap>(rows, sizeof(rows), 4);
        TransposeMatrix4x4(rows, matrices + i * 16);
    }
}

// The wrapper is passed by reference because a null one is replaced here; the caller must then
// store it in the field or array, or the new object is lost. The value is moved from and must not
// be used afterwards. A wrapper without a native record stays as it is.
template<class Native>
void StoreWrapperValue(ScriptingObjectPtr& wrapper, ScriptingClassPtr wrapperClass, Native& value)
{
    if (wrapper == nullptr)
        wrapper = NewDefaultConstructedObject(wrapperClass);
    if (Native* native = WrapperNativeValue<Native>(wrapper))
        *native = std::move(value);
}

// A raw value of kSize bytes, stored in units of `unit` bytes.
template<bool kSwap, int kSize>
void ReadRawValue(BlockReader& reader, char* field, int unit)
{
    reader.Read(field, kSize);
    SwapStoredUnits<kSwap>(field, kSize, unit);
    // Padding follows each small value on its own, so a 1-byte field takes 4 stream bytes.
    // ReadArray pads differently, once behind the whole block.
    if (kSize < 4)
        reader.Align();
}

template<bool kSwap, ScriptFieldKind kKind>
void ReadField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    BlockReader& reader = Reader<kSwap>(context);
    char* field = context.FieldAddress(command.descriptor);
    // The matrix is the one raw kind that cannot be copied straight into its field, because its
    // floats also change places.
    if constexpr (kKind == kScriptFieldMatrix4x4)
        ReadMatrices<kSwap>(reader, reinterpret_cast<float*>(field), 1);
    else
        ReadRawValue<kSwap, ScriptFieldRawSize(kKind)>(reader, field, ScriptFieldStoredUnitSize(kKind));
}

// Each field of the run as its own command reads it, without a call each.
template<bool kSwap>
void ReadFieldRun(const SerializationCommand& command, SerializationExecutionContext& context)
{
    BlockReader& reader = Reader<kSwap>(context);
    // The commands of a run lie side by side in the list, and the run length includes this first
    // one. A run of 3 therefore ends at &command + 3, one past its last field.
    const SerializationCommand* const end = &command + command.fieldRunLength;
    for (const SerializationCommand* at = &command; at != end; ++at)
    {
        char* field = context.FieldAddress(at->descriptor);
        const ScriptFieldKind kind = at->descriptor.kind;
        const int unit = ScriptFieldStoredUnitSize(kind);
        // The switch turns a size known at run time into a template constant, so each copy has a
        // fixed length. A size without a case consumes nothing, so a run must not contain a
        // 64-byte matrix.
        switch (ScriptFieldRawSize(kind))
        {
            case 1: ReadRawValue<kSwap, 1>(reader, field, unit); break;
            case 2: ReadRawValue<kSwap, 2>(reader, field, unit); break;
            case 4: ReadRawValue<kSwap, 4>(reader, field, unit); break;
            case 8: ReadRawValue<kSwap, 8>(reader, field, unit); break;
            case 12: ReadRawValue<kSwap, 12>(reader, field, unit); break;
            case 16: ReadRawValue<kSwap, 16>(reader, field, unit); break;
            case 24: ReadRawValue<kSwap, 24>(reader, field, unit); break;
        }
    }
    // The context's position is the next command to run. Without this step the remaining fields of
    // the run would be read a second time, from bytes that belong to later fields.
    context.current = end;
}

template<bool kSwap>
void ReadStringField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScriptingStoreReference(ReferenceSlot(command, context), ReadString(Transfer<kSwap>(context)));
}

template<bool kSwap>
void ReadReferenceField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // The field's owner is the object being filled, and the declared class travels along so that a
    // target of another class can be refused.
    ReadReference(Transfer<kSwap>(context), context.owner, ReferenceSlot(command, context), command.descriptor.fieldClass);
}

template<bool kSwap, class Native>
void ReadWrapperField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // The record is read in full before the slot is looked at, so the stream advances by the same
    // amount whether the field held an object or not.
    Native value;
    Transfer<kSwap>(context).Transfer(value);
    ScriptingObjectPtr* slot = ReferenceSlot(command, context);
    ScriptingObjectPtr wrapper = *slot;
    StoreWrapperValue(wrapper, command.descriptor.fieldClass, value);
    // Stored back even when the object was already there, since StoreWrapperValue may have put a
    // new one in the local variable. The style callback follows the store, so it finds the field
    // complete.
    ScriptingStoreReference(slot, wrapper);
    if constexpr (std::is_same_v<Native, GUIStyle>)
        CallInternalOnAfterDeserialize(wrapper);
}

// Array element routines: they leave the ref holding exactly the stored elements.
template<bool kSwap, ScriptFieldKind kKind>
void ReadArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    BlockReader& reader = Reader<kSwap>(context);
    constexpr int kSize = ScriptFieldRawSize(kKind);
    const int count = ReadStoredCount<kSwap>(reader, kSize);
    ScriptingArrayRef& ref = *context.arrayRef;
    // Resizing may replace the array, so the element address is taken only afterwards. For an
    // empty array no address is asked for, as there is no element 0.
    ResizeScriptingArrayRef(ref, command.descriptor.classifiedClass, count);
    void* first = count > 0 ? ScriptingArrayElementAddress(ref.array, 0, kSize) : nullptr;
    if constexpr (kKind == kScriptFieldMatrix4x4)
        ReadMatrices<kSwap>(reader, static_cast<float*>(first), count);
    else if (count > 0)
    {
        // All elements come in as one block and are then swapped unit by unit in place, which
        // works because the stream holds them as tightly packed as the managed array.
        reader.Read(first, size_t(count) * kSize);
        SwapStoredUnits<kSwap>(first, size_t(count) * kSize, ScriptFieldStoredUnitSize(kKind));
    }
    // One alignment for the whole array: five bytes take 4 for the count, 5 for the elements and 3
    // of padding. It also runs for an empty array, matching WriteArray.
    if (kSize < 4)
        reader.Align();
}

// An array of managed objects: each element is read into its place by
// `ReadElement` (a reference may be held there until its target has its
// script instance, so the element routine stores it itself).
template<bool kSwap, void (*ReadElement)(StreamReadTransferT<kSwap>&, ScriptingArrayPtr, int, ScriptingClassPtr)>
void ReadObjectArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    StreamReadTransferT<kSwap>& transfer = Transfer<kSwap>(context);
    const int count = ReadStoredCount<kSwap>(transfer.GetReader(), 4);  // an empty string or half a reference
    ScriptingArrayRef& ref = *context.arrayRef;
    // The array must have its final length before the loop, because each element is stored
    // straight into its place in it.
    ResizeScriptingArrayRef(ref, command.descriptor.classifiedClass, count);
    for (int i = 0; i < count; ++i)
        ReadElement(transfer, ref.array, i, command.descriptor.classifiedClass);
}

template<bool kSwap>
void ReadReferenceElement(StreamReadTransferT<kSwap>& transfer, ScriptingArrayPtr array, int index,
                          ScriptingClassPtr elementClass)
{
    // Here the array itself is the owner, as the slot lies inside its storage and not in the
    // object whose field holds the array.
    ReadReference(transfer, array, ScriptingArrayElementAddress(array, size_t(index), sizeof(ScriptingObjectPtr)),
                  elementClass);
}

// The class parameter is unnamed because strings need no class check; it is there to fit the
// signature ReadObjectArray expects.
template<bool kSwap>
void ReadStringElement(StreamReadTransferT<kSwap>& transfer, ScriptingArrayPtr array, int index, ScriptingClassPtr)
{
    ScriptingArraySetObject(array, size_t(index), ReadString(transfer));
}

// The least number of stream bytes one stored record takes.
template<class Native> constexpr size_t kMinimumStoredSize = 0;
// These minimums bound the vector in ReadWrapperArray: with 100 bytes left, 8 curves (96 bytes)
// pass and 9 (108) do not. A value above the true minimum would reject good data, and a type
// without its own line keeps 0, which puts no such limit on the count.
template<> constexpr size_t kMinimumStoredSize<AnimationCurve> = 12;  // key count, two wrap modes
template<> constexpr size_t kMinimumStoredSize<GradientNEW> = 68;
template<> constexpr size_t kMinimumStoredSize<RectOffset> = 16;
template<> constexpr size_t kMinimumStoredSize<GUIStyle> = 344;       // empty name, no padding

// Wrapper arrays: all values are read first, then stored, then (styles)
// told of their new values in index order.
template<bool kSwap, class Native>
void ReadWrapperArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    StreamReadTransferT<kSwap>& transfer = Transfer<kSwap>(context);
    std::vector<Native> values(ReadStoredCount<kSwap>(transfer.GetReader(), kMinimumStoredSize<Native>));
    for (Native& value : values)
        transfer.Transfer(value);
    ScriptingArrayRef& ref = *context.arrayRef;
    ScriptingClassPtr wrapperClass = command.descriptor.classifiedClass;
    ResizeScriptingArrayRef(ref, wrapperClass, static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        // An object already in the array is filled in place; only an empty place gets a new one,
        // which is why the wrapper is stored back below.
        ScriptingObjectPtr wrapper = ScriptingArrayGetObject(ref.array, i);
        StoreWrapperValue(wrapper, wrapperClass, values[i]);
        ScriptingArraySetObject(ref.array, i, wrapper);
    }
    // A second loop, so that every place in the array is filled before the first style is
    // notified.
    if constexpr (std::is_same_v<Native, GUIStyle>)
        for (size_t i = 0; i < values.size(); ++i)
            CallInternalOnAfterDeserialize(ScriptingArrayGetObject(ref.array, i));
}

void ReadArrayField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScriptFieldArrayAccessor accessor(command.descriptor, context);
    ScriptingArrayRef ref = accessor.GetArray();
    // The element routine finds its array only through this pointer to a local variable, so it is
    // cleared before the function returns. An array field inside a class element passes through
    // here again and leaves the pointer null, so outer code must rely on its own ref.
    context.arrayRef = &ref;
    command.elementRoutine(command, context);
    context.arrayRef = nullptr;
    // A count of -1 stands for no array at all, and then there is nothing to put in the field.
    if (ref.count != -1)
        accessor.SetArray(ref);
}

// Whether a command puts bytes in the stream: fields and arrays do; nested
// classes only through their own commands, callbacks never.
bool CommandStoresBytes(const SerializationCommand& command)
{
    return command.descriptor.kind != kScriptFieldNone || command.elementRoutine != nullptr;
}

template<bool kSwap>
void ReadClassArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    BlockReader& reader = Reader<kSwap>(context);
    // At this point the context stands on the first command of the element class, and
    // subCommandCount commands from there describe one element.
    const SerializationCommand* first = context.current;
    const bool elementsStoreBytes = std::any_of(first, first + command.subCommandCount, CommandStoresBytes);
    // Elements that hold no stored fields take no bytes, so a count of 5 at the very end of the
    // data is valid for them. Otherwise each element needs at least one byte.
    const int count = ReadStoredCount<kSwap>(reader, elementsStoreBytes ? 1 : 0);
    ResizeScriptingArrayRef(*context.arrayRef, command.descriptor.classifiedClass, count);
    RunClassArrayElements(command, context);
}

void ReadCallback(const SerializationCommand& command, SerializationExecutionContext& context)
{
    // The same routine is called for both kinds of callback command; those meant for before
    // serialization do nothing on a read.
    if (command.isAfterDeserialize)
        InvokeSerializationCallback(command, context);
}

// Sets the field and array routine of each listed kind together, so that a raw kind cannot end up
// with only one of them.
template<bool kSwap, ScriptFieldKind... kKinds>
void SetRawRoutines(SerializationKindPlugins& plugins)
{
    ((plugins.fieldRoutines[kKinds] = &ReadField<kSwap, kKinds>, plugins.arrayRoutines[kKinds] = &ReadArray<kSwap, kKinds>), ...);
}

template<bool kSwap>
SerializationKindPlugins MakeStreamReadPlugins()
{
    SerializationKindPlugins plugins;
    // The same kinds as in the write table. A kind treated as raw on one side only would shift
    // every value behind it.
    SetRawRoutines<kSwap, kScriptFieldSInt8, kScriptFieldUInt8, kScriptFieldSInt16, kScriptFieldUInt16, kScriptFieldSInt32,
                   kScriptFieldUInt32, kScriptFieldSInt64, kScriptFieldUInt64, kScriptFieldFloat, kScriptFieldDouble,
                   kScriptFieldVector3, kScriptFieldVector2, kScriptFieldVector4, kScriptFieldRect, kScriptFieldQuaternion,
                   kScriptFieldMatrix4x4, kScriptFieldBounds, kScriptFieldColor, kScriptFieldColor32, kScriptFieldLayerMask>(plugins);
    plugins.fieldRoutines[kScriptFieldString] = &ReadStringField<kSwap>;
    plugins.arrayRoutines[kScriptFieldString] = &ReadObjectArray<kSwap, &ReadStringElement<kSwap>>;
    plugins.fieldRoutines[kScriptFieldObjectReference] = &ReadReferenceField<kSwap>;
    plugins.arrayRoutines[kScriptFieldObjectReference] = &ReadObjectArray<kSwap, &ReadReferenceElement<kSwap>>;
    plugins.fieldRoutines[kScriptFieldAnimationCurve] = &ReadWrapperField<kSwap, AnimationCurve>;
    plugins.arrayRoutines[kScriptFieldAnimationCurve] = &ReadWrapperArray<kSwap, AnimationCurve>;
    plugins.fieldRoutines[kScriptFieldGradient] = &ReadWrapperField<kSwap, GradientNEW>;
    plugins.arrayRoutines[kScriptFieldGradient] = &ReadWrapperArray<kSwap, GradientNEW>;
    plugins.fieldRoutines[kScriptFieldRectOffset] = &ReadWrapperField<kSwap, RectOffset>;
    plugins.arrayRoutines[kScriptFieldRectOffset] = &ReadWrapperArray<kSwap, RectOffset>;
    plugins.fieldRoutines[kScriptFieldGUIStyle] = &ReadWrapperField<kSwap, GUIStyle>;
    plugins.arrayRoutines[kScriptFieldGUIStyle] = &ReadWrapperArray<kSwap, GUIStyle>;
    plugins.nestedClassRoutine = &RunNestedClassCommand;
    // This routine and the callback routine need no byte-order variant, as they take nothing from
    // the stream themselves.
    plugins.arrayFieldRoutine = &ReadArrayField;
    plugins.classArrayRoutine = &ReadClassArray<kSwap>;
    plugins.callbackRoutine = &ReadCallback;
    plugins.fieldRunRoutine = &ReadFieldRun<kSwap>;
    return plugins;
}
}

// Built on the first call and shared from then on; the language makes that first call thread-safe,
// and the reference stays valid until the program ends.
const SerializationKindPlugins& GetStreamReadPlugins()
{
    static const SerializationKindPlugins plugins = MakeStreamReadPlugins<false>();
    return plugins;
}

// For use with a StreamReadTransferT<true> only, as each stream routine in this table asks the
// context for that type.
const SerializationKindPlugins& GetStreamReadSwapPlugins()
{
    static const SerializationKindPlugins plugins = MakeStreamReadPlugins<true>();
    return plugins;
}
