// Building command lists (base classes first, callbacks around a class's own
// commands, nested classes and class arrays inlined with their count) and
// running them.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Serialization/ScriptFieldConversions.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Mono/Serialization/ScriptFieldSelection.h"
#include "Runtime/Mono/Serialization/SerializationCommands.h"

namespace
{
// What stays the same through one whole build; it is handed down unchanged through all nested
// classes. The plug-in table is held by reference and must outlive the build.
struct BuildState
{
    const SerializationKindPlugins& plugins;
    SerializationTransferKey key;
};

// Declared early because the recursion is mutual: Build handles fields, and class fields and class
// arrays call Build again for their own class.
void Build(const BuildState& state, ScriptingClassPtr klass, int depth, SerializationCommandList& list, bool isBaseClassLevel);

// Every command enters a list through here. Resetting the open run means that any command other
// than a plain field, such as a string or a nested class, ends the run before it.
void Append(SerializationCommandList& list, const SerializationCommand& command, const SerializationCommandList* subCommands)
{
    list.commands.push_back(command);
    // Counts and run lengths inside the copied commands are relative to their own position, so
    // they stay valid at the new place. The sub-list must be a different list from the target,
    // since its range is inserted while the target grows.
    if (subCommands != nullptr)
        list.commands.insert(list.commands.end(), subCommands->commands.begin(), subCommands->commands.end());
    list.openFieldRun = SIZE_MAX;
}

// A plain value field joins the run the field before it opened, where the
// kind transfers runs: the run's first command then carries the run.
void AppendPlainField(const BuildState& state, SerializationCommandList& list, const SerializationCommand& command)
{
    // Read before appending, because Append clears it.
    const size_t open = list.openFieldRun;
    Append(list, command, nullptr);
    if (state.plugins.fieldRunRoutine == nullptr)
        return;
    // A field alone keeps its own routine and a run length of 0; it only becomes the head of a run
    // when a second one follows.
    if (open == SIZE_MAX)
    {
        list.openFieldRun = list.commands.size() - 1;
        return;
    }
    // Looked up by index after the append, as growing the vector may have moved the commands. With
    // three ints in a row the head's run length goes from 0 to 2 to 3; the other two keep their
    // own commands behind it, which the run routine has to step over.
    SerializationCommand& first = list.commands[open];
    first.fieldRunLength = std::max(first.fieldRunLength, 1) + 1;
    first.routine = state.plugins.fieldRunRoutine;
    list.openFieldRun = open;
}

// A renamed field's former names (FormerlySerializedAs), null-terminated, or
// null. Lists are interned for the life of the process: cached command lists
// keep the pointer.
const char* const* FormerFieldNames(const ScriptFieldBuildInfo& info)
{
    static std::mutex mutex;
    static std::map<std::vector<std::string>, std::vector<const char*>> lists;
    std::vector<std::string> former =
        ScriptingFieldGetAttributeTexts(info.field, GetCommonScriptingClasses().formerlySerializedAsAttribute, "m_oldName");
    if (former.empty())
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // Fields with the same former names share one entry. Map nodes do not move and entries are not
    // erased, so the pointers to the key's strings and to the filled vector stay valid after the
    // lock is released.
    auto [entry, added] = lists.try_emplace(std::move(former));
    if (added)
    {
        for (const std::string& name : entry->first)
            entry->second.push_back(name.c_str());
        // The terminator is added before the list is handed out; the vector is not changed after
        // that, so readers need no lock.
        entry->second.push_back(nullptr);
    }
    return entry->second.data();
}

ScriptFieldDescriptor FillFieldDescriptor(const ScriptFieldBuildInfo& info)
{
    ScriptFieldDescriptor descriptor;
    descriptor.field = info.field;
    descriptor.name = info.name;
    descriptor.fieldClass = info.klass;
    descriptor.className = ScriptingClassGetName(info.klass);
    descriptor.typeCode = info.typeCode;
    descriptor.offset = ScriptingFieldGetOffset(info.field);
    descriptor.metaFlags = info.metaFlags;
    // By default the classified class is the field's own; array fields overwrite both values with
    // those of the element.
    descriptor.classifiedClass = info.klass;
    descriptor.classifiedTypeCode = info.typeCode;
    // The attribute lookup is made for safe-read lists alone; other keys leave the pointer null.
    if (info.key == kTransferKeySafeRead)
        descriptor.formerNames = FormerFieldNames(info);
    return descriptor;
}

// Appends `command` unless the key keeps only reference fields and it has none.
void AppendClassified(const BuildState& state, SerializationCommandList& list, SerializationCommand& command)
{
    // The remap key is 0x107, whose high byte is 1, so it keeps just GUIStyle and object reference
    // fields; the write key 3 has a high byte of 0 and keeps all kinds.
    if (!ObjectReferencesOnly(state.key) || ScriptFieldKindMarksReferences(command.descriptor.kind))
        Append(list, command, nullptr);
}

// Finishes the array command begun by the caller, whose routine and descriptor are already set.
// The element class is built once into a separate list, and its commands serve every element of
// the array.
void AddClassArrayCommands(const BuildState& state, const ScriptFieldBuildInfo& elementInfo, SerializationCommand& command,
                           SerializationCommandList& list)
{
    if (!IsSerializableNestedClass(elementInfo.klass))
        return;
    SerializationCommandList elements;
    Build(state, elementInfo.klass, elementInfo.depth, elements, false);
    // An element class without any reference has nothing to do under a reference-only key. Under
    // other keys an empty element class still gets its command, with a count of 0.
    if (ObjectReferencesOnly(state.key) && elements.commands.empty())
        return;
    command.elementRoutine = state.plugins.classArrayRoutine;
    // Counts the flattened commands, deeper levels included. An element class with an int and a
    // nested class of two floats gives 4: the int, the nested-class command and the two floats.
    command.subCommandCount = static_cast<int>(elements.commands.size());
    command.elementClassName = ScriptingClassGetName(elementInfo.klass);
    Append(list, command, &elements);
}

void AddArrayFieldCommand(const BuildState& state, const ScriptFieldBuildInfo& info, SerializationCommandList& list)
{
    // The copy keeps the field's name and key but describes the element. An element that is itself
    // an array, as in int[][], matches no kind and is neither a value type nor a class, so the
    // field gets no command.
    ScriptFieldBuildInfo elementInfo = info;
    elementInfo.klass = ScriptFieldArrayElementClass(info.klass);
    if (elementInfo.klass == nullptr)
        return;
    elementInfo.typeCode = ScriptingTypeGetKind(ScriptingClassGetType(elementInfo.klass));
    elementInfo.depth = info.depth + 1;

    SerializationCommand command;
    command.routine = state.plugins.arrayFieldRoutine;
    command.descriptor = FillFieldDescriptor(info);
    command.descriptor.classifiedClass = elementInfo.klass;
    command.descriptor.classifiedTypeCode = elementInfo.typeCode;
    // Element flags are added to the field's own: for bool[] the result is 0x800 | 0x100 = 0x900.
    command.descriptor.kind = ClassifyScriptField(elementInfo, command.descriptor.metaFlags);
    if (command.descriptor.kind != kScriptFieldNone)
    {
        command.elementRoutine = state.plugins.arrayRoutines[command.descriptor.kind];
        // A kind without an array routine drops the field here; it does not fall back to being
        // treated as a class array.
        if (command.elementRoutine != nullptr)
            AppendClassified(state, list, command);
    }
    else if (elementInfo.typeCode == kScriptingTypeValueType || elementInfo.typeCode == kScriptingTypeClass)
        AddClassArrayCommands(state, elementInfo, command, list);
}

void AddFieldCommands(const BuildState& state, const ScriptFieldBuildInfo& info, SerializationCommandList& list)
{
    if (IsArrayOrGenericList(info.klass))
    {
        AddArrayFieldCommand(state, info, list);
        return;
    }
    SerializationCommand command;
    command.descriptor = FillFieldDescriptor(info);
    command.descriptor.kind = ClassifyScriptField(info, command.descriptor.metaFlags);
    if (command.descriptor.kind != kScriptFieldNone)
    {
        command.routine = state.plugins.fieldRoutines[command.descriptor.kind];
        // Plain values hold no references, so a reference-only key sends them to AppendClassified,
        // which drops them instead of starting a run.
        if (command.routine != nullptr && ScriptFieldIsPlainValue(command.descriptor.kind) && !ObjectReferencesOnly(state.key))
            AppendPlainField(state, list, command);
        else if (command.routine != nullptr)
            AppendClassified(state, list, command);
        return;
    }
    if ((info.typeCode != kScriptingTypeValueType && info.typeCode != kScriptingTypeClass) || !IsSerializableNestedClass(info.klass))
        return;
    SerializationCommandList nested;
    // The flag goes into the nested list and comes back after the build, so a depth message
    // already logged is not repeated for later nested fields.
    nested.depthErrorReported = list.depthErrorReported;
    Build(state, info.klass, info.depth + 1, nested, false);
    list.depthErrorReported |= nested.depthErrorReported;
    // A nested class with a callback command is not empty, so it is kept even without reference
    // fields.
    if (ObjectReferencesOnly(state.key) && nested.commands.empty())
        return;
    command.routine = state.plugins.nestedClassRoutine;
    command.subCommandCount = static_cast<int>(nested.commands.size());
    Append(list, command, &nested);
}

// One command at the start (before) or end (after) of a class implementing
// the callback interface, holding the class's override of the method.
void AddSerializationCallbackCommand(const BuildState& state, ScriptingMethodPtr interfaceMethod, ScriptingClassPtr klass,
                                     SerializationCommandList& list, bool isAfterDeserialize)
{
    ScriptingClassPtr receiver = GetCommonScriptingClasses().iSerializationCallbackReceiver;
    if (receiver == nullptr || interfaceMethod == nullptr || !ScriptingClassIsSubclassOf(klass, receiver))
        return;
    // An object made only to ask the runtime for the override.
    ScriptingObjectPtr probe = ScriptingObjectNew(klass);
    // The override is looked up on an instance of the concrete class, so the command holds the
    // most derived implementation even when the interface is implemented by a base class.
    ScriptingMethodPtr method = probe != nullptr ? ScriptingObjectGetVirtualMethod(probe, interfaceMethod) : nullptr;
    if (method == nullptr)
        return;
    SerializationCommand command;
    command.routine = state.plugins.callbackRoutine;
    command.method = method;
    command.isBeforeSerialize = !isAfterDeserialize;
    command.isAfterDeserialize = isAfterDeserialize;
    Append(list, command, nullptr);
}

// For a class D with field y, derived from B with field x and implementing the callbacks, the list
// is: before-callback, x, y, after-callback. Base levels skip the callbacks, since the virtual
// method found for D would otherwise run once more per level.
void Build(const BuildState& state, ScriptingClassPtr klass, int depth, SerializationCommandList& list, bool isBaseClassLevel)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (!isBaseClassLevel)
        AddSerializationCallbackCommand(state, common.onBeforeSerialize, klass, list, false);
    ScriptingClassPtr parent = ScriptingClassGetParent(klass);
    // The walk ends below the engine base classes and the root object, so their own fields are not
    // selected. Depth stays the same because inheritance is not nesting, and the shared list lets
    // a run of plain fields continue from base to derived class.
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject && parent != common.systemObject)
        Build(state, parent, depth, list, true);
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        ScriptFieldBuildInfo info = MakeScriptFieldBuildInfo(field, state.key, depth);
        if (ShouldSerializeScriptField(list, klass, info))
            AddFieldCommands(state, info, list);
    }
    if (!isBaseClassLevel)
        AddSerializationCallbackCommand(state, common.onAfterDeserialize, klass, list, true);
}
}

void BuildSerializationCommands(ScriptingClassPtr klass, SerializationTransferKey key, int depth, SerializationCommandList& list,
                                bool isBaseClassLevel)
{
    const SerializationKindPlugins* plugins = GetSerializationKindPlugins(key);
    // The list is left as it was, which callers see as a class with nothing to transfer.
    if (plugins == nullptr || klass == nullptr)
        return;
    Build(BuildState{*plugins, key}, klass, depth, list, isBaseClassLevel);
}

// The context is taken by value, so the cursor of the caller does not move.
void ExecuteCommandRange(const SerializationCommand* first, const SerializationCommand* end, SerializationExecutionContext context)
{
    context.current = first;
    context.end = end;
    // Cleared so that the fields of an array element do not see the array that contains them.
    context.arrayRef = nullptr;
    // Compared for equality, so a routine that moves the cursor past its sub-commands or its run
    // must not go beyond the end.
    while (context.current != context.end)
    {
        // The cursor advances before the call: a routine finds its sub-commands at context.current
        // and may skip them by moving it.
        const SerializationCommand& command = *context.current++;
        command.routine(command, context);
    }
}

void ExecuteSerializationCommands(const SerializationCommandList& list, void* transfer, const SerializationExecutionContext& start)
{
    SerializationExecutionContext context = start;
    context.transfer = transfer;
    // For an empty list both ends are equal and no routine is called.
    const SerializationCommand* first = list.commands.data();
    ExecuteCommandRange(first, first + list.commands.size(), context);
}

// Meant for one pass per running command, with the count stored in that command. A second call
// would start at the commands after the sub-commands, so repeating the same range for several
// elements needs ExecuteCommandRange with a saved start.
void ExecuteSubCommands(SerializationExecutionContext& context, int count, const SerializationExecutionContext& nested)
{
    const SerializationCommand* first = context.current;
    context.current = first + count;
    SerializationExecutionContext sub = nested;
    // The nested context supplies the instance; the transfer object is always that of the running
    // list, whatever the nested context holds.
    sub.transfer = context.transfer;
    ExecuteCommandRange(first, first + count, sub);
}
