#pragma once
// Engine-side handle types of the managed runtime.
//
// The engine reaches the runtime only through the Scripting* functions of
// the scripting layer (Runtime/Mono); these handles are what those functions
// take and return, and what the hook tables of the lower layers pass through
// without looking inside (so they live here, below every layer). They
// are plain pointers to the runtime's own structures (forward-declared here
// so that no engine header pulls in the runtime's headers); null means
// "none". Handles are not owned: the runtime keeps classes, methods, fields,
// types, images and the domain alive for the whole process, and managed
// objects live as long as the collector sees a reference to them (a stack
// slot, a managed field or a GC handle).
#include <cstdint>

struct _MonoObject;
struct _MonoClass;
struct _MonoMethod;
struct _MonoClassField;
struct _MonoType;
struct _MonoImage;
struct _MonoDomain;
struct _MonoThread;
struct _MonoException;
struct _MonoString;
struct _MonoArray;

using ScriptingObjectPtr = _MonoObject*;
using ScriptingClassPtr = _MonoClass*;
using ScriptingMethodPtr = _MonoMethod*;
using ScriptingFieldPtr = _MonoClassField*;
using ScriptingTypePtr = _MonoType*;
using ScriptingImagePtr = _MonoImage*;
using ScriptingDomainPtr = _MonoDomain*;
using ScriptingThreadPtr = _MonoThread*;
using ScriptingExceptionPtr = _MonoObject*;  // exceptions are handled as plain objects
using ScriptingStringPtr = _MonoObject*;
using ScriptingArrayPtr = _MonoObject*;
using ScriptingGCHandle = uint32_t;          // 0 is no handle

// ECMA-335 element-type codes as returned by ScriptingTypeGetKind.
enum ScriptingTypeKind : int
{
    kScriptingTypeBoolean = 2,
    kScriptingTypeChar = 3,
    kScriptingTypeI1 = 4,
    kScriptingTypeU1 = 5,
    kScriptingTypeI2 = 6,
    kScriptingTypeU2 = 7,
    kScriptingTypeI4 = 8,
    kScriptingTypeU4 = 9,
    kScriptingTypeI8 = 10,
    kScriptingTypeU8 = 11,
    kScriptingTypeR4 = 12,
    kScriptingTypeR8 = 13,
    kScriptingTypeString = 14,
    kScriptingTypeValueType = 17,
    kScriptingTypeClass = 18,
    kScriptingTypeArray = 20,
    kScriptingTypeGenericInstance = 21,
    kScriptingTypeObject = 28,
    kScriptingTypeSZArray = 29,
};

// Flags of ScriptingFindMethod and the searches built on it.
enum ScriptingMethodSearchFlags : int
{
    kScriptingMethodInstanceOnly = 1,   // reject static methods
    kScriptingMethodStaticOnly = 2,     // reject instance methods
    kScriptingMethodNoParameters = 4,   // reject methods that take parameters
    kScriptingMethodThisClassOnly = 8,  // do not continue into base classes
};
