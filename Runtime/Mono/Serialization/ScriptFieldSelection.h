#pragma once
// Which fields of a managed class are serialized and as which field kind;
// one decision for every transfer kind.
//
// Selected: public fields; private ones only with SerializeField or when the
// declaring class carries SerializePrivateVariables. Never: static, constant,
// read-only or not-serialized fields, names containing '.', delegates, a
// class's own type in a field of a class that is not an engine object, and
// (from nesting depth 8 on) class, array and list fields, which also logs
// the depth message once per list build. Field kinds are told by element
// type, then by engine value class, enum base type, wrapper class and engine
// object class; what maps to none is a nested class when it passes
// IsSerializableNestedClass, or nothing.
//
// Threading: any thread attached to the runtime; the common-class table
// must be filled (read-only).
#include "Runtime/Mono/Serialization/SerializationCommands.h"

constexpr int kScriptFieldMaxDepth = 8;

// One field (or array element) while a list is built.
struct ScriptFieldBuildInfo
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr klass = nullptr;     // the field's class, or the element class
    int typeCode = 0;                      // ScriptingTypeKind of that class's type
    uint32_t fieldFlags = 0;
    const char* name = nullptr;
    SerializationTransferKey key = kTransferKeyWrite;
    uint32_t metaFlags = 0;
    int depth = 0;
};

ScriptFieldBuildInfo MakeScriptFieldBuildInfo(ScriptingFieldPtr field, SerializationTransferKey key, int depth);

bool ShouldSerializeScriptField(SerializationCommandList& list, ScriptingClassPtr declaringClass,
                                ScriptFieldBuildInfo& info);

// The field kind of the info's class and type code, with the meta flags it
// adds; none for everything else. An enum of another base type than Int32
// or Byte logs "Unsupported enum type ..." and gives none.
ScriptFieldKind ClassifyScriptField(const ScriptFieldBuildInfo& info, uint32_t& metaFlags);
// GUIStyle and engine object references.
inline bool ScriptFieldKindMarksReferences(ScriptFieldKind kind)
{
    return kind == kScriptFieldGUIStyle || kind == kScriptFieldObjectReference;
}

bool IsArrayOrGenericList(ScriptingClassPtr klass);
// Serializable, not abstract, not generic, not from the core library, and
// from one of the loaded script assemblies.
bool IsSerializableNestedClass(ScriptingClassPtr klass);
