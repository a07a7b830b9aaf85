#pragma once
// Script-field serialization: the fields of a script instance (a behaviour or
// scriptable object and the serializable classes and structs nested in it)
// are transferred by running a flat list of commands built once per managed
// class and transfer kind. A command is a routine plus the description of
// one field; nested classes are inlined after their command with a count, so
// running a list never recurses into another list.
//
// Each transfer kind supplies its routines as a SerializationKindPlugins
// table; which fields get a command and of which of the 26 field kinds is
// decided once for all kinds (ScriptFieldSelection.h).
//
// Threading: a built list is read-only and may be run by any thread attached
// to the runtime (main and loading thread). Lists are owned by their builder
// or, for the cached kinds, by the script cache's command table.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

// Names one command list of a class: low byte the transfer code, high byte
// set when only fields that can hold engine object references are kept.
enum SerializationTransferKey : uint16_t
{
    kTransferKeyNativeOrderRead = 1,
    kTransferKeySwappedOrderRead = 2,
    kTransferKeyWrite = 3,
    kTransferKeySafeRead = 5,
    kTransferKeyTypeTree = 6,
    kTransferKeyRemap = 7 | 0x100,
};
inline bool ObjectReferencesOnly(SerializationTransferKey key) { return (key >> 8) != 0; }

// The 26 field kinds; every transfer kind has one routine per kind for a
// single field and one for an array of it.
enum ScriptFieldKind : int
{
    kScriptFieldNone = 0,
    kScriptFieldSInt8,
    kScriptFieldUInt8,           // also Boolean and byte enums
    kScriptFieldSInt16,
    kScriptFieldUInt16,          // also Char
    kScriptFieldSInt32,          // also int enums
    kScriptFieldUInt32,
    kScriptFieldSInt64,
    kScriptFieldUInt64,
    kScriptFieldFloat,
    kScriptFieldDouble,
    kScriptFieldString,
    kScriptFieldVector3,
    kScriptFieldVector2,
    kScriptFieldVector4,
    kScriptFieldRect,
    kScriptFieldQuaternion,
    kScriptFieldMatrix4x4,
    kScriptFieldBounds,
    kScriptFieldColor,
    kScriptFieldColor32,
    kScriptFieldLayerMask,
    kScriptFieldAnimationCurve,
    kScriptFieldGradient,
    kScriptFieldRectOffset,
    kScriptFieldGUIStyle,
    kScriptFieldObjectReference,
    kScriptFieldKindCount
};

// Meta flags of script fields.
enum : uint32_t
{
    kScriptFieldMetaSerialized = 0x800,   // every serialized script field
    kScriptFieldMetaBoolean = 0x100,      // an integer field holding a Boolean
    kScriptFieldMetaChar = 0x2000000,     // a 16-bit field holding a character
};

// One field as its command describes it.
struct ScriptFieldDescriptor
{
    ScriptingFieldPtr field = nullptr;
    const char* name = nullptr;
    const char* className = nullptr;        // of the field's type (for arrays: of the array or list type)
    ScriptingClassPtr fieldClass = nullptr;
    int typeCode = 0;                       // ScriptingTypeKind of the field's type
    int offset = 0;                         // bytes from the object start, header included
    uint32_t metaFlags = 0;
    ScriptingClassPtr classifiedClass = nullptr;  // what the classifier looked at (arrays: the element class)
    int classifiedTypeCode = 0;
    ScriptFieldKind kind = kScriptFieldNone;
    // Safe-read lists: the names the field was stored under before it was
    // renamed, null-terminated (tried in order after its own name); or null.
    const char* const* formerNames = nullptr;
};

struct SerializationCommand;
struct SerializationExecutionContext;
typedef void (*SerializationRoutine)(const SerializationCommand& command, SerializationExecutionContext& context);

// A command stored by value. By type:
// - field: routine of the field kind; descriptor.
// - array field: the kind's array-field routine; descriptor; elementRoutine
//   (the element kind's array routine, or the kind's class-array routine,
//   then subCommandCount commands of the element class follow).
// - nested class: the kind's nested-class routine; descriptor; the nested
//   class's subCommandCount commands follow.
// - callback: the kind's callback routine; method and the two flags.
// - the first of a run of plain value fields (two or more in a row at one
//   class level, ScriptFieldIsPlainValue kinds), where the kind has a
//   field-run routine: that routine; the field's descriptor; fieldRunLength
//   (the run's fields, this one first, each followed by the next as its own
//   command; the routine transfers them all and moves past them).
struct SerializationCommand
{
    SerializationRoutine routine = nullptr;
    ScriptFieldDescriptor descriptor;
    SerializationRoutine elementRoutine = nullptr;
    const char* elementClassName = nullptr;
    int subCommandCount = 0;
    int fieldRunLength = 0;
    ScriptingMethodPtr method = nullptr;
    bool isBeforeSerialize = false;
    bool isAfterDeserialize = false;
};

struct SerializationCommandList
{
    std::vector<SerializationCommand> commands;
    bool depthErrorReported = false;
    // While a list is built: the first command of the run of plain value
    // fields the next such field joins, or none.
    size_t openFieldRun = SIZE_MAX;
};

// A managed array and the number of its elements in use (a generic list's
// backing array may be longer). A count of -1 means there is no array.
struct ScriptingArrayRef
{
    ScriptingArrayPtr array = nullptr;
    int count = -1;
};

// What a running routine gets besides its command.
struct SerializationExecutionContext
{
    bool isObject = true;                 // false: instance is raw value-type data (offsets 16 lower)
    void* instance = nullptr;             // null while a type tree is built
    ScriptingObjectPtr owner = nullptr;   // the managed object (holder, nested object, array) whose memory instance is in
    ScriptingClassPtr klass = nullptr;
    const SerializationCommand* current = nullptr;  // already past the running command
    const SerializationCommand* end = nullptr;
    void* transfer = nullptr;             // the transfer object of the kind
    ScriptingArrayRef* arrayRef = nullptr;  // element routines of array-field commands

    template<class Transfer>
    Transfer& GetTransfer() const { return *static_cast<Transfer*>(transfer); }
    char* FieldAddress(const ScriptFieldDescriptor& descriptor) const
    {
        return static_cast<char*>(instance) + descriptor.offset - (isObject ? 0 : kScriptingObjectHeaderSize);
    }
};

// The routines one transfer kind plugs into the framework. A null routine
// for a field kind gives fields of that kind no command.
struct SerializationKindPlugins
{
    SerializationRoutine fieldRoutines[kScriptFieldKindCount] = {};
    SerializationRoutine arrayRoutines[kScriptFieldKindCount] = {};
    SerializationRoutine nestedClassRoutine = nullptr;
    SerializationRoutine arrayFieldRoutine = nullptr;
    SerializationRoutine classArrayRoutine = nullptr;
    SerializationRoutine callbackRoutine = nullptr;
    // A run of plain value fields in one pass; null: each field is its own command.
    SerializationRoutine fieldRunRoutine = nullptr;
};

// Calls set.template operator()<kKind>() for each of the 26 field kinds,
// for kinds whose routines are instances of one template:
//   ForEachScriptFieldKind([&]<ScriptFieldKind kKind>() { plugins.fieldRoutines[kKind] = &Read<kKind>; });
template<class Setter>
void ForEachScriptFieldKind(Setter&& set)
{
    [&]<int... kIndices>(std::integer_sequence<int, kIndices...>) {
        (set.template operator()<ScriptFieldKind(kIndices + 1)>(), ...);
    }(std::make_integer_sequence<int, kScriptFieldKindCount - 1>{});
}

// The plug-ins of a key, or null for a kind whose routines are not present:
// such a kind builds empty lists and transfers nothing.
const SerializationKindPlugins* GetSerializationKindPlugins(SerializationTransferKey key);

// Appends the commands of `klass` (its serialized base classes first) built
// for `key` at nesting depth `depth`.
void BuildSerializationCommands(ScriptingClassPtr klass, SerializationTransferKey key, int depth,
                                SerializationCommandList& list, bool isBaseClassLevel = false);

// Runs a whole list over one instance.
void ExecuteSerializationCommands(const SerializationCommandList& list, void* transfer,
                                  const SerializationExecutionContext& start);
// Runs the commands [first, end) with the instance of `context` (its cursor
// and array fields are replaced).
void ExecuteCommandRange(const SerializationCommand* first, const SerializationCommand* end,
                         SerializationExecutionContext context);
// Runs the `count` commands that follow the running command of `context` on
// the instance of `nested` and moves the cursor of `context` past them.
void ExecuteSubCommands(SerializationExecutionContext& context, int count, const SerializationExecutionContext& nested);
