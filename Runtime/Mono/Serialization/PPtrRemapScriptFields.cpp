/*
 * Sends the engine object references in a script instance's fields through a remap functor and
 * stores the answers. A routine pushes its command's meta flags, turns each managed reference into
 * an instance ID, lets the transfer replace that ID and looks up the managed object for the
 * result. Arrays take two stages: RemapArrayField fetches the array and lends it to the element
 * routine through context.arrayRef, then decides whether to set the field. GetPPtrRemapPlugins
 * gives the command executor the table of these routines.
 */
#include "Runtime/Mono/Serialization/PPtrRemapScriptFields.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace
{
PPtrRemapTransfer& Transfer(const SerializationExecutionContext& context) { return context.GetTransfer<PPtrRemapTransfer>(); }

// Pushes a command's meta flags (when any) for the functor calls made for it.
class ScopedMetaFlags
{
public:
    // Remembers whether anything was pushed, so that the destructor pops exactly then and the
    // transfer's flag stack stays balanced on every way out of the scope.
    ScopedMetaFlags(PPtrRemapTransfer& transfer, UInt32 flags) : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlag(flags);
    }
    ~ScopedMetaFlags()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlag();
    }
    // A copy would pop the same flags a second time.
    ScopedMetaFlags(const ScopedMetaFlags&) = delete;
    ScopedMetaFlags& operator=(const ScopedMetaFlags&) = delete;

private:
    PPtrRemapTransfer& m_Transfer;
    bool m_Pushed;
};

ScriptingObjectPtr* ReferenceSlot(const SerializationCommand& command, const SerializationExecutionContext& context)
{
    return reinterpret_cast<ScriptingObjectPtr*>(context.FieldAddress(command.descriptor));
}

// One reference through the functor; the stored object is that of the answer.
ScriptingObjectPtr RemapReference(PPtrRemapTransfer& transfer, ScriptingObjectPtr reference, ScriptingClassPtr expectedClass)
{
    SInt32 instanceID = ScriptingObjectGetInstanceID(reference);
    // The ID is passed by reference and may come back changed. The lookup below runs even when it
    // does not, so the class check applies to unchanged references as well.
    transfer.TransferPPtrData(instanceID);
    return InstanceIDToScriptingObject(instanceID, transfer.GetFlags(), expectedClass);
}

void RemapReferenceField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    PPtrRemapTransfer& transfer = Transfer(context);
    ScopedMetaFlags flags(transfer, command.descriptor.metaFlags);
    ScriptingObjectPtr* slot = ReferenceSlot(command, context);
    ScriptingStoreReference(slot, RemapReference(transfer, *slot, command.descriptor.fieldClass));
}

void RemapReferenceArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    PPtrRemapTransfer& transfer = Transfer(context);
    ScopedMetaFlags flags(transfer, command.descriptor.metaFlags);
    // RemapArrayField has replaced a missing array by an empty one before this runs, so the count
    // is not -1 here. One push of the flags serves all elements.
    const ScriptingArrayRef& ref = *context.arrayRef;
    for (int i = 0; i < ref.count; ++i)
        ScriptingArraySetObject(ref.array, i,
                                RemapReference(transfer, ScriptingArrayGetObject(ref.array, i), command.descriptor.classifiedClass));
}

// The style's nine references through the functor, then the style back into
// its wrapper (a new one for null) and told of its new values.
ScriptingObjectPtr RemapStyle(PPtrRemapTransfer& transfer, ScriptingObjectPtr wrapper, ScriptingClassPtr styleClass)
{
    // The functor works on a native copy. For a null wrapper that copy is a default style, whose
    // references still go through the functor.
    GUIStyle style;
    if (const GUIStyle* current = WrapperNativeValue<GUIStyle>(wrapper))
        style = *current;
    transfer.Transfer(style);
    // Made only after the transfer; the remapped style is then moved into it in the same way as
    // into an existing wrapper.
    if (wrapper == nullptr)
        wrapper = NewDefaultConstructedObject(styleClass);
    if (GUIStyle* native = WrapperNativeValue<GUIStyle>(wrapper))
        *native = std::move(style);
    return wrapper;
}

void RemapStyleField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    PPtrRemapTransfer& transfer = Transfer(context);
    ScriptingObjectPtr* slot = ReferenceSlot(command, context);
    // Declared outside the block so that the flags are popped before the callback below runs. The
    // field is stored before that as well, so managed code called from there finds the final
    // wrapper in it.
    ScriptingObjectPtr wrapper;
    {
        ScopedMetaFlags flags(transfer, command.descriptor.metaFlags);
        wrapper = RemapStyle(transfer, *slot, command.descriptor.fieldClass);
    }
    ScriptingStoreReference(slot, wrapper);
    CallInternalOnAfterDeserialize(wrapper);
}

void RemapStyleArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    PPtrRemapTransfer& transfer = Transfer(context);
    const ScriptingArrayRef& ref = *context.arrayRef;
    {
        ScopedMetaFlags flags(transfer, command.descriptor.metaFlags);
        for (int i = 0; i < ref.count; ++i)
            ScriptingArraySetObject(ref.array, i,
                                    RemapStyle(transfer, ScriptingArrayGetObject(ref.array, i), command.descriptor.classifiedClass));
    }
    // A second pass, after the last element is stored: no style is told of its new values while
    // later elements still wait for theirs.
    for (int i = 0; i < ref.count; ++i)
        CallInternalOnAfterDeserialize(ScriptingArrayGetObject(ref.array, i));
}

// A missing array or list is remapped as an empty one, which only a remap
// with write-back stores.
void RemapArrayField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScriptFieldArrayAccessor accessor(command.descriptor, context);
    ScriptingArrayRef ref;
    // Without an instance there is no field to read, and the array counts as missing, which a
    // count of -1 marks.
    if (context.instance != nullptr)
        ref = accessor.GetArray();
    if (ref.count == -1)
    {
        ScriptingClassPtr elementClass = command.descriptor.classifiedClass;
        ref = ScriptingArrayRef{ScriptingArrayNew(elementClass, ScriptingClassValueSizeInArray(elementClass), 0), 0};
    }
    // Points to a local variable, so it has to be cleared before this function returns.
    context.arrayRef = &ref;
    command.elementRoutine(command, context);
    context.arrayRef = nullptr;
    // The element routines have already stored into the array itself. This only decides whether
    // the field is set to it, which matters when the empty array above took the place of a missing
    // one.
    if (Transfer(context).IsWriteBack())
        accessor.SetArray(ref);
}

void RemapNestedClass(const SerializationCommand& command, SerializationExecutionContext& context)
{
    const SerializationExecutionContext nested = GetNestedObjectContext(command, context);
    // Stays in force while the subcommands run, so their own flags are added to these.
    ScopedMetaFlags flags(Transfer(context), command.descriptor.metaFlags);
    ExecuteSubCommands(context, command.subCommandCount, nested);
}

void RemapClassArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScopedMetaFlags flags(Transfer(context), command.descriptor.metaFlags);
    RunClassArrayElements(command, context);
}

// OnBeforeSerialize always; OnAfterDeserialize only when references may have changed.
void RemapCallback(const SerializationCommand& command, SerializationExecutionContext& context)
{
    if (command.isBeforeSerialize || Transfer(context).IsWriteBack())
        InvokeSerializationCallback(command, context);
}

SerializationKindPlugins MakePPtrRemapPlugins()
{
    // Only object references and styles get field and array routines; the entries of the other
    // kinds stay as the default construction leaves them.
    SerializationKindPlugins plugins;
    plugins.fieldRoutines[kScriptFieldObjectReference] = &RemapReferenceField;
    plugins.arrayRoutines[kScriptFieldObjectReference] = &RemapReferenceArray;
    plugins.fieldRoutines[kScriptFieldGUIStyle] = &RemapStyleField;
    plugins.arrayRoutines[kScriptFieldGUIStyle] = &RemapStyleArray;
    plugins.nestedClassRoutine = &RemapNestedClass;
    plugins.arrayFieldRoutine = &RemapArrayField;
    plugins.classArrayRoutine = &RemapClassArray;
    plugins.callbackRoutine = &RemapCallback;
    return plugins;
}
}

const SerializationKindPlugins& GetPPtrRemapPlugins()
{
    // Built on the first call; the language guarantees a single initialisation even if several
    // threads come at once.
    static const SerializationKindPlugins plugins = MakePPtrRemapPlugins();
    return plugins;
}
