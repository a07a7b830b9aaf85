#pragma once
// Reachability of managed objects, for the collection of unused assets.
//
// The collector offers no heap walk, so this pass walks the managed object
// graph itself over the type metadata: from the static fields of the loaded
// script assemblies, then from each root the caller names. Every object
// reached whose class derives from the filter class is handed to the
// callback, in batches, once per pass. Reference fields of value types are
// followed too: struct fields, arrays of structs, structs in structs.
//
// Limits: static fields of generic type instances and thread-static fields
// cannot be enumerated, and the core library's statics are not walked.
// Main thread only; the pass allocates no managed memory.
#include <cstddef>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

struct ScriptingLivenessState;

// Receives reached objects; `objects` is valid only during the call.
using ScriptingLivenessCallback = void (*)(ScriptingObjectPtr* objects, size_t count, void* userData);

ScriptingLivenessState* ScriptingLivenessBeginCalculation(ScriptingClassPtr filterClass, size_t expectedObjectCount,
                                                          ScriptingLivenessCallback callback, void* userData);
void ScriptingLivenessCalculateFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessCalculateFromStatics(ScriptingLivenessState* state);
// Ends the pass and frees the state.
void ScriptingLivenessFinalize(ScriptingLivenessState* state);
