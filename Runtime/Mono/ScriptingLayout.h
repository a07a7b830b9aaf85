#pragma once
// Byte offsets inside managed objects that the engine reads and writes
// directly, found by field name and checked once at start-up.
//
// Nothing in the engine may assume an offset that is not in this record
// (an object's first word, for one, is the runtime's vtable, not its class).
// Written on the main thread at start-up; read-only afterwards.
#include "Runtime/Foundation/Types/ScriptingTypes.h"

struct ScriptingLayout
{
    // Managed engine object (KyvexEngine.Object and everything derived from it).
    int instanceIDOffset = 0;   // bytes; 32-bit instance ID
    int cachedPtrOffset = 0;    // bytes; pointer to the native object, 8-aligned
    // The core library's generic list.
    int listItemsOffset = 0;    // bytes; the backing array reference
    int listSizeOffset = 0;     // bytes; 32-bit element count
    int listVersionOffset = 0;  // bytes; 32-bit change counter
    // The core library's System.Type: its runtime type handle, which for a
    // type object made by the runtime holds the runtime's type pointer.
    int typeHandleOffset = 0;   // bytes; pointer-sized
};

// Inline: bindings read these offsets on every call.
extern ScriptingLayout g_ScriptingLayout;
inline const ScriptingLayout& GetScriptingLayout() { return g_ScriptingLayout; }

// Byte offsets that the runtime itself guarantees (checked by ScriptingCheckRuntimeLayout).
enum : int
{
    kScriptingObjectHeaderSize = 16,  // the boxed value's data starts here
    kScriptingStringCharsOffset = 20,
    kScriptingArrayDataOffset = 32,
};

// Checks the string, array and boxed-value layouts and finds the generic
// list's fields and the type handle; logs and returns false when the
// runtime differs.
bool ScriptingCheckRuntimeLayout();

// Finds the instance ID and cached pointer fields of the managed engine
// object class by name and checks their types; logs and returns false when
// they are missing or misplaced.
bool ScriptingBindEngineObjectLayout(ScriptingClassPtr engineObjectClass);
