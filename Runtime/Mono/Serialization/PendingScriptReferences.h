#pragma once
// References in script fields to a script component that the same load has
// produced but not read yet (one stored later in the file). Such a component
// has no script instance yet, so there is no managed object to store: the
// read holds the reference here, and the component fills it in as soon as
// its script instance exists, which happens while the same load reads it,
// before any behaviour of that load wakes.
//
// A held reference names its slot by a weak GC handle of the managed object
// that contains it (the holder, a nested class object or an array) and the
// slot's byte offset in that object: valid wherever the collector puts the
// object, and it never keeps the holder alive.
//
// Threading: any thread attached to the runtime (the loading thread reads,
// the main thread integrates); the held references share one mutex.
#include <cstdint>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

class Object;

// Stores into `slot` (inside the managed object `owner`) the managed object
// of the stored reference (null for 0, a missing object or one not of
// `expectedClass`); a reference to a script component without its instance
// yet is held until it has one.
void StoreScriptFieldReference(ScriptingObjectPtr owner, void* slot, int instanceID, uint32_t transferFlags,
                               ScriptingClassPtr expectedClass);

// Fills every reference held to the behaviour, now that it has its instance.
void ResolveReferencesHeldFor(Object& behaviour);
// Forgets the references held to an object that is going away.
void ForgetReferencesHeldFor(int instanceID);
